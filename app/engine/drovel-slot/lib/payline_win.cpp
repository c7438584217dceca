/*
 * Builds the shared win display on the same line table as the preview, so wins follow the
 * previewed paths. The policy hides the tags and limits captions to iteration, and `mode` decides
 * whether the lines take turns.
 */
#include "engine/drovel-slot/lib/payline_win.hpp"

#include "engine/drovel-slot/5x5_generic/config.hpp"

namespace app::engine::drovel_slot::lib {

std::unique_ptr<slot_core::PaylineWin> new_payline_win(const generic_5x5::Config& c,
                                                       const slot_core::GameRecord& game,
                                                       const slot_core::Results& result,
                                                       slot_core::WinDisplay mode) {
  slot_core::WinPolicy policy;
  policy.caption = slot_core::Caption::WhenIterating;
  policy.tags = slot_core::Tags::Hidden;
  return std::make_unique<slot_core::PaylineWin>(generic_5x5::line_table(c), game, result, mode,
                                                 std::move(policy));
}

}  // namespace app::engine::drovel_slot::lib
