/*
 * Builds the shared reel and supplies the hooks that give it this screen's sounds and bonus
 * behaviour. As symbols stop, the hooks look up their art flags, play sounds and start paying
 * bonus symbols; when the reel has stopped they decide whether later bonus symbols may still
 * animate, then report to the main object. The reels share `bonus_valid` in the main object, which
 * is set to true at the start of a spin.
 */
#include "engine/drovel-slot/tumble-run/lib/reel.hpp"

#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "engine/drovel-slot/lib/reel.hpp"
#include "engine/drovel-slot/tumble-run/lib/symbol.hpp"
#include "platform/audio.hpp"

namespace app::engine::drovel_slot::tumble_run::lib {

namespace {

using drovel_slot::generic_5x5::Config;
using drovel_slot::generic_5x5::TitleSymbol;

void play_sound(const platform::audio::SoundPtr& sound) {
  if (sound) platform::audio::play(sound);
}

// Art indexes count from 1; 0, a negative index, one past the end or an unset list gives null.
const TitleSymbol* art_entry(const Config& c, int index) {
  if (!c.symbol || index < 1 || index > static_cast<int>(c.symbol->size())) return nullptr;
  return &(*c.symbol)[static_cast<std::size_t>(index - 1)];
}

// The stop slot is counted from 0 here, so a `stop_position` of 3 becomes 2.
slot_core::ReelTrack track(const Config& c) {
  return {{-c.SYMBOL_EXIT, c.SYMBOL_LINE_1, c.SYMBOL_LINE_2, c.SYMBOL_LINE_3, c.SYMBOL_EXIT},
          c.SYMBOL_EXIT,
          c.SYMBOL_ENTER,
          c.stop_position - 1};
}

// Cells count from 1. Cell 0 wraps to a huge unsigned index and fails the bound test, so it reads
// as not flagged.
bool flagged(const std::vector<std::uint8_t>& cells, int cell) {
  const auto i = static_cast<std::size_t>(cell - 1);
  return i < cells.size() && cells[i] == 1;
}

// Whether reel `id` can show the bonus symbol at all.
bool bonus_reel(const ReelMain& main, int id) {
  if (main.bonus_symbol < 1 || !main.game ||
      main.bonus_symbol > static_cast<int>(main.game->symbol_list.size()) || id < 1 ||
      id > slot_core::kReelCount)
    return false;
  const auto& symbol = main.game->symbol_list[static_cast<std::size_t>(main.bonus_symbol - 1)];
  return symbol.distribution[static_cast<std::size_t>(id - 1)] > 0;
}

slot_core::ReelHooks hooks(ReelMain& main, int id) {
  // The stop sound leads its stop's symbol sounds; a bonus reel remembers a paying bonus stop.
  struct Stop {
    bool sounded = false;
    bool bonus_hit = false;
  };
  // Shared by both hooks below, so it lives as long as either of them does.
  auto stop = std::make_shared<Stop>();
  slot_core::ReelHooks h;
  h.symbol_stopped = [&main, stop](slot_core::Symbol& s) {
    const Config& c = *main.config;
    if (!stop->sounded) {
      play_sound(c.audio.reelstop);
      stop->sounded = true;
    }
    const TitleSymbol* art = art_entry(c, s.id);
    if (!art) return;
    if (art->wild) {
      play_sound(c.audio.wild);
    } else if (art->scatter) {
      play_sound(c.audio.scatter);
    } else if (art->bonus && main.result &&
               flagged(main.result->scatter_win_reel, s.identity_index)) {
      // Noted before the `bonus_valid` test, so the hit counts even when its sound and animation
      // are skipped.
      stop->bonus_hit = true;
      if (!main.bonus_valid) return;
      if (s.reel_id >= 1 && s.reel_id <= static_cast<int>(c.audio.bonus_list.size()))
        play_sound(c.audio.bonus_list[static_cast<std::size_t>(s.reel_id - 1)]);
      s.animate_start();
    }
  };
  // A window cell won: on a line, or on a scatter while the scatter pays.
  h.winning_cell = [&main](int cell) {
    if (!main.result) return false;
    const slot_core::Results& r = *main.result;
    return flagged(r.payline_win_reel, cell) ||
           (r.scatter_win > 0 && flagged(r.scatter_win_reel, cell));
  };
  h.stopped = [&main, stop, id] {
    if (!stop->sounded) play_sound(main.config->audio.reelstop);
    // A bonus reel that stops without a paying bonus ends the chain. With bonus reels 1, 3 and 5,
    // a miss on 3 leaves the bonus on 5 silent and still. The flags are then reset for the next
    // spin, before the completion callback runs.
    if (bonus_reel(main, id) && !stop->bonus_hit) main.bonus_valid = false;
    *stop = Stop{};
    if (main.reel_complete) main.reel_complete();
  };
  return h;
}

}  // namespace

std::unique_ptr<slot_core::Reel> new_reel(ReelMain& main, platform::Group& parent, int id,
                                          std::vector<int> strip, float x, float y,
                                          int target_count) {
  return std::make_unique<slot_core::Reel>(
      parent, id, std::move(strip), x, y, target_count, track(*main.config),
      drovel_slot::lib::speed_law(id), symbol_art(main), hooks(main, id), slot_core::Feed::Forward);
}

}  // namespace app::engine::drovel_slot::tumble_run::lib
