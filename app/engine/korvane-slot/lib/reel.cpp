/*
 * Fits the shared reel to this engine by handing it a track, a speed law, symbol art and hooks.
 * The art and hook closures all read the same SlotMain by reference, so they see its current
 * config, game and result whenever the reel calls them. As reels stop, the hooks play symbol
 * sounds, keep the bonus chain in bonus_valid and report each stop through reel_complete.
 */
#include "engine/korvane-slot/lib/reel.hpp"

#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "engine/korvane-slot/5x5_generic/gui.hpp"
#include "engine/korvane-slot/lib/slot_main.hpp"
#include "platform/audio.hpp"

namespace app::engine::korvane_slot::lib {

namespace {

namespace gui = generic_5x5::gui;

void play_sound(const platform::audio::SoundPtr& sound) {
  if (sound) platform::audio::play(sound);
}

// Art entries count from 1, so 0, a negative index or one past the end gives null, which callers
// treat as no art.
const generic_5x5::TitleSymbol* art_entry(const generic_5x5::Config& c, int index) {
  if (!c.symbol || index < 1 || index > static_cast<int>(c.symbol->size())) return nullptr;
  return &(*c.symbol)[static_cast<std::size_t>(index - 1)];
}

slot_core::SymbolArt symbol_art(SlotMain& main) {
  slot_core::SymbolArt art;
  art.file = [&main](int index, int reel) {
    const auto* e = art_entry(*main.config, index);
    return e ? e->file_for_reel(reel) : std::string();
  };
  art.name = [&main](int index) {
    // The game record may hold fewer symbols than the art table, so it has its own bounds check
    // and falls back to an empty name.
    if (main.game && index >= 1 && index <= static_cast<int>(main.game->symbol_list.size()))
      return main.game->symbol_list[static_cast<std::size_t>(index - 1)].id;
    return std::string();
  };
  art.still = [&main](int index, const std::string& file, float x, float y) {
    return platform::ObjectPtr(gui::symbol_image(*main.config, index, file, x, y));
  };
  art.sprite = [&main](int index, const std::string& file, float x, float y,
                       slot_core::SpritePlay play) {
    return gui::symbol_sprite(*main.config, index, file, x, y, play);
  };
  return art;
}

slot_core::ReelTrack track(const generic_5x5::Config& c) {
  // Five slot heights, from the exit height mirrored above through the three rows to the exit
  // below.
  return {{-c.SYMBOL_EXIT, c.SYMBOL_LINE_1, c.SYMBOL_LINE_2, c.SYMBOL_LINE_3, c.SYMBOL_EXIT},
          c.SYMBOL_EXIT,
          c.SYMBOL_ENTER,
          c.stop_position - 1};
}

// Whether reel `id` can show the title's bonus symbol at all.
bool can_show_bonus(const SlotMain& main, int id) {
  if (main.bonus_symbol == 0 || !main.game ||
      main.bonus_symbol > static_cast<int>(main.game->symbol_list.size()))
    return false;
  // A distribution of zero on this reel means the bonus symbol cannot land there, so its absence
  // must not break the chain.
  return main.game->symbol_list[static_cast<std::size_t>(main.bonus_symbol - 1)]
             .distribution[static_cast<std::size_t>(id - 1)] > 0;
}

slot_core::ReelHooks hooks(SlotMain& main, int id) {
  // Shared by the two closures below, since symbol_stopped sets it and stopped reads and clears
  // it.
  auto landed = std::make_shared<bool>(false);  // a bonus symbol came into this stop's window
  slot_core::ReelHooks h;
  h.symbol_stopped = [&main, id, landed](slot_core::Symbol& s) {
    const generic_5x5::Config& c = *main.config;
    const auto* art = art_entry(c, s.id);
    if (!art) return;
    // One sound per symbol: wild goes before scatter and scatter before bonus if an entry has
    // several flags.
    if (art->wild) {
      play_sound(c.audio.wild);
    } else if (art->scatter) {
      play_sound(c.audio.scatter);
    } else if (art->bonus) {
      *landed = true;
      // The landing is recorded either way, but sound and animation need an unbroken chain; the
      // sound is chosen by reel number.
      if (main.bonus_valid) {
        play_sound(c.audio.bonus_list[static_cast<std::size_t>(id - 1)]);
        s.animate_start();
      }
    }
  };
  h.stopped = [&main, id, landed] {
    // If only reels 1, 3 and 5 carry the bonus symbol, reels 2 and 4 leave the chain alone, while
    // a miss on reel 3 silences a bonus symbol on reel 5. This is settled before reel_complete, so
    // that handler sees the updated chain.
    if (can_show_bonus(main, id) && !*landed) main.bonus_valid = false;
    *landed = false;
    if (main.reel_complete) main.reel_complete();
  };
  h.winning_cell = [&main](int cell) {
    if (!main.result) return false;
    const auto& r = *main.result;
    const auto i = static_cast<std::size_t>(cell - 1);
    // Cells count from 1 and the lists from 0; a list too short for the cell counts as no win.
    const bool line = i < r.payline_win_reel.size() && r.payline_win_reel[i] == 1;
    const bool scatter =
        i < r.scatter_win_reel.size() && r.scatter_win_reel[i] == 1 && r.scatter_win > 0;
    return line || scatter;
  };
  return h;
}

}  // namespace

slot_core::SpeedLaw speed_law(int id) {
  // A double keeps 1 / n from being cut to 0. Reel 1 gets 51 and 15, reel 2 gets 77 and 15.5, reel
  // 5 gets 95 and 15.8, so later reels have a higher top speed.
  const double n = id;
  return {-28, 50 * (2 - 1 / n) + n, 15 + (1 - 1 / n)};
}

std::unique_ptr<slot_core::Reel> new_reel(SlotMain& main, platform::Group& parent, int id,
                                          std::vector<int> strip, float x, float y,
                                          int target_count) {
  return std::make_unique<slot_core::Reel>(parent, id, std::move(strip), x, y, target_count,
                                           track(*main.config), speed_law(id), symbol_art(main),
                                           hooks(main, id));
}

}  // namespace app::engine::korvane_slot::lib
