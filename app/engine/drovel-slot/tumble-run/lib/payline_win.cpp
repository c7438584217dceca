/*
 * Builds the shared win-line display with this screen's caption and tag policy, over lines with no
 * lift.
 */
#include "engine/drovel-slot/tumble-run/lib/payline_win.hpp"

namespace app::engine::drovel_slot::tumble_run::lib {

std::unique_ptr<slot_core::PaylineWin> new_payline_win(slot_core::LineTable table,
                                                       const slot_core::GameRecord& game,
                                                       const slot_core::Results& result,
                                                       slot_core::WinDisplay mode) {
  // Matches the preview, which also zeroes the lift, so a win is drawn along the same path as its
  // preview.
  table.lift = 0;
  slot_core::WinPolicy policy;
  policy.caption = slot_core::Caption::WhenIterating;
  policy.tags = slot_core::Tags::Shown;
  return std::make_unique<slot_core::PaylineWin>(std::move(table), game, result, mode,
                                                 std::move(policy));
}

}  // namespace app::engine::drovel_slot::tumble_run::lib
