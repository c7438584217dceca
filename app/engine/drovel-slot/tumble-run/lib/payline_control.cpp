/*
 * Gathers the configuration's line tables and builds the shared line preview from them with the
 * lift set to zero.
 */
#include "engine/drovel-slot/tumble-run/lib/payline_control.hpp"

#include "engine/drovel-slot/5x5_generic/config.hpp"

namespace app::engine::drovel_slot::tumble_run::lib {

slot_core::LineTable line_table(const drovel_slot::generic_5x5::Config& c) {
  return {c.payline_position, c.symbol_position, c.line_color, c.font_result};
}

std::unique_ptr<slot_core::PaylineControl> new_payline_control(slot_core::LineTable table,
                                                               const slot_core::GameRecord& game) {
  // The table is taken by value, so a caller's own copy keeps its lift.
  table.lift = 0;
  return std::make_unique<slot_core::PaylineControl>(std::move(table), game);
}

}  // namespace app::engine::drovel_slot::tumble_run::lib
