/*
 * Makes the shared reel console on this family's layout; `main` is moved in and the caller owns
 * the result.
 */
#include "engine/drovel-slot/lib/console.hpp"

namespace app::engine::drovel_slot::lib {

std::unique_ptr<slot_core::Console> new_console(slot_core::ConsoleMain main, float game_r, float x,
                                                float y) {
  return std::make_unique<slot_core::Console>(std::move(main), kConsoleLayout, game_r, x, y);
}

}  // namespace app::engine::drovel_slot::lib
