#pragma once
// The family's win lines: the preview's lines without tags; one line at a time with its caption
// ("3x Ace pays 1,250") every 1500 ms (WinDisplay::Iterate), or all at once without caption.

#include <memory>

#include "engine/slot_core/payline.hpp"

namespace app::engine::drovel_slot {
namespace generic_5x5 {
struct Config;
}
namespace lib {

std::unique_ptr<slot_core::PaylineWin> new_payline_win(const generic_5x5::Config& c,
                                                       const slot_core::GameRecord& game,
                                                       const slot_core::Results& result,
                                                       slot_core::WinDisplay mode);

}  // namespace lib
}  // namespace app::engine::drovel_slot
