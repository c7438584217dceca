/*
 * Makes the shared line preview from the title's line table and the game record; the caller owns
 * the returned control.
 */
#include "engine/drovel-slot/lib/payline_control.hpp"

#include "engine/drovel-slot/5x5_generic/config.hpp"

namespace app::engine::drovel_slot::lib {

std::unique_ptr<slot_core::PaylineControl> new_payline_control(const generic_5x5::Config& c,
                                                               const slot_core::GameRecord& game) {
  return std::make_unique<slot_core::PaylineControl>(generic_5x5::line_table(c), game);
}

}  // namespace app::engine::drovel_slot::lib
