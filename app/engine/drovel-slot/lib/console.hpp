#pragma once
// The family's console: the shared reel console on this family's layout, its boost button at
// (game_r - 550, -470). `disable` and `enable` leave the auto button alone.

#include <memory>

#include "engine/slot_core/console.hpp"

namespace app::engine::drovel_slot::lib {

// Where the console puts its pieces, left to right; x follows the screen's right edge `game_r`.
inline constexpr slot_core::ConsoleLayout kConsoleLayout{
    .bet_line = {"bet_line", 3, {-0.5f, 130, 40}},
    .payline = {"payline", 2, {-0.25f, 65, 40}},
    .bet_total = {"bet_total", 4, {0.25f, -100, 40}},
    .win = {"win", 6, {0.25f, 30, 40}},
    .bet_button = {-0.5f, 185, 0},
    .payline_button = {-0.25f, 105, 0},
    .bet_max_button = {0, -45, 0},
    .play_button = {0.5f, -135, 0},  // the auto button stands on the same corner
    .boost_button = {1, -550, -470},
    .auto_timeout = 1000,
};

// Builds the console's group at (x, y) for a screen whose right edge is at `game_r`.
std::unique_ptr<slot_core::Console> new_console(slot_core::ConsoleMain main, float game_r, float x,
                                                float y);

}  // namespace app::engine::drovel_slot::lib
