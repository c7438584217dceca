#pragma once
// The Tumble Run console: the family's console layout whose fields stay dark whatever they are
// given, whose `disable` leaves SPIN (and the auto button) usable, and whose boost button stands
// hidden at (game_r - 550, -screen_h + 150).

#include <memory>

#include "engine/slot_core/console.hpp"

namespace app::engine::drovel_slot::tumble_run::lib {

// The layout on a screen `screen_h` points high.
slot_core::ConsoleLayout console_layout(float screen_h);

// Builds the console's group at (x, y) for a screen whose right edge is at `game_r` and whose
// height is `screen_h`.
std::unique_ptr<slot_core::Console> new_console(slot_core::ConsoleMain main, float game_r,
                                                float screen_h, float x, float y);

}  // namespace app::engine::drovel_slot::tumble_run::lib
