/*
 * Fits the shared reel to this family by supplying its track, speed, art and stop hooks. The hooks
 * play sounds as symbols land and then report the reel's stop to SlotMain. Once a result is there,
 * play_complete() animates the winning symbols or hands them over for collection. The hooks hold a
 * reference to SlotMain, so it must outlive the reels.
 */
#include "engine/drovel-slot/lib/reel.hpp"

#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "engine/drovel-slot/lib/slot_main.hpp"
#include "engine/drovel-slot/lib/symbol.hpp"
#include "platform/audio.hpp"

namespace app::engine::drovel_slot::lib {

namespace {

void play_sound(const platform::audio::SoundPtr& sound) {
  if (sound) platform::audio::play(sound);
}

// Symbol ids count from 1; an id outside the title's table gives null.
const generic_5x5::TitleSymbol* art_entry(const generic_5x5::Config& c, int index) {
  if (!c.symbol || index < 1 || index > static_cast<int>(c.symbol->size())) return nullptr;
  return &(*c.symbol)[static_cast<std::size_t>(index - 1)];
}

slot_core::ReelTrack track(const generic_5x5::Config& c) {
  return {{-c.SYMBOL_EXIT, c.SYMBOL_LINE_1, c.SYMBOL_LINE_2, c.SYMBOL_LINE_3, c.SYMBOL_EXIT},
          c.SYMBOL_EXIT,
          c.SYMBOL_ENTER,
          c.stop_position - 1};
}

// Cells count from 1. Cell 0 wraps to a huge index and fails the bounds test, so it reads as not
// flagged.
bool flagged(const std::vector<std::uint8_t>& cells, int cell) {
  const auto i = static_cast<std::size_t>(cell - 1);
  return i < cells.size() && cells[i] == 1;
}

slot_core::ReelHooks hooks(SlotMain& main) {
  // The stop sound leads its stop's symbol sounds.
  auto sounded = std::make_shared<bool>(false);
  slot_core::ReelHooks h;
  h.symbol_stopped = [&main, sounded](slot_core::Symbol& s) {
    const generic_5x5::Config& c = *main.config;
    // The two hooks share this flag, so the first symbol to land plays the stop sound and the
    // others do not repeat it.
    if (!*sounded) {
      play_sound(c.audio.reelstop);
      *sounded = true;
    }
    const auto* art = art_entry(c, s.id);
    if (!art) return;
    if (art->filename == kWildFile) play_sound(c.audio.wild);
    if (art->scatter && art->filename == kSafeFile) play_sound(c.audio.any_safe_stop);
  };
  h.stopped = [&main, sounded] {
    // Plays the stop sound if no symbol did, then rearms the flag for the next spin.
    if (!*sounded) play_sound(main.config->audio.reelstop);
    *sounded = false;
    if (main.reel_complete) main.reel_complete();
  };
  return h;
}

}  // namespace

slot_core::SpeedLaw speed_law(int id) {
  // A double keeps 1 / n fractional, and id must not be 0. Reel 1 gets 51 and 15, reel 2 gets 77
  // and 15.5.
  const double n = id;
  return {-28, 50 * (2 - 1 / n) + n, 15 + (1 - 1 / n)};
}

std::unique_ptr<slot_core::Reel> new_reel(SlotMain& main, platform::Group& parent, int id,
                                          std::vector<int> strip, float x, float y,
                                          int target_count) {
  return std::make_unique<slot_core::Reel>(parent, id, std::move(strip), x, y, target_count,
                                           track(*main.config), speed_law(id), symbol_art(main),
                                           hooks(main), slot_core::Feed::Backward);
}

void play_complete(SlotMain& main, slot_core::Reel& reel) {
  if (!main.result) return;
  const slot_core::Results& r = *main.result;
  for (auto& s : reel.symbol_list) {
    if (!s || s->identity_index <= 0) continue;
    if (flagged(r.payline_win_reel, s->identity_index)) s->animate_start();
    // Scatter flags count only when the scatter paid; a symbol on a winning line has already been
    // started above.
    if (!flagged(r.scatter_win_reel, s->identity_index) || r.scatter_win <= 0) continue;
    const auto* art = art_entry(*main.config, s->id);
    // A winning safe goes to collect_safe, if set, instead of getting the scatter animation.
    if (art && art->filename == kSafeFile) {
      if (main.collect_safe) main.collect_safe(*s, *reel.view);
    } else {
      s->animate_start();
    }
  }
}

}  // namespace app::engine::drovel_slot::lib
