#pragma once
// The Tumble Run win lines: the preview's lines (through the cell centres), each with its win
// tag; one line at a time with its caption every 1500 ms (WinDisplay::Iterate), the tag going
// with its line, or every line at once, each keeping its tag (WinDisplay::All).

#include <memory>

#include "engine/slot_core/payline.hpp"

namespace app::engine::drovel_slot::tumble_run::lib {

std::unique_ptr<slot_core::PaylineWin> new_payline_win(slot_core::LineTable table,
                                                       const slot_core::GameRecord& game,
                                                       const slot_core::Results& result,
                                                       slot_core::WinDisplay mode);

}  // namespace app::engine::drovel_slot::tumble_run::lib
