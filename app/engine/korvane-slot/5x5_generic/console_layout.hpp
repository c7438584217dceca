#pragma once
// Where the default engine's console puts its pieces, left to right; x follows the screen's
// right edge `game_r`.

#include "engine/slot_core/console.hpp"

namespace app::engine::korvane_slot::generic_5x5 {

inline constexpr slot_core::ConsoleLayout kConsoleLayout{
    .bet_line = {"bet_line", 3, {-0.5f, 130, 40}},
    .payline = {"payline", 2, {-0.25f, 65, 40}},
    .bet_total = {"bet_total", 4, {0.25f, -100, 40}},
    .win = {"win", 6, {0.25f, 30, 40}},
    .bet_button = {-0.5f, 185, 0},
    .payline_button = {-0.25f, 105, 0},
    .bet_max_button = {0, -45, 0},
    .play_button = {0.5f, -135, 0},  // the auto button stands on the same corner
    .boost_button = {1, -560, -470},
    .auto_timeout = 1000,
};

}  // namespace app::engine::korvane_slot::generic_5x5
