#pragma once
// The family's line preview: each line from its anchor with a 20-point stub, through its cells
// 18 points above their centres.

#include <memory>

#include "engine/slot_core/payline.hpp"

namespace app::engine::drovel_slot {
namespace generic_5x5 {
struct Config;
}
namespace lib {

std::unique_ptr<slot_core::PaylineControl> new_payline_control(const generic_5x5::Config& c,
                                                               const slot_core::GameRecord& game);

}  // namespace lib
}  // namespace app::engine::drovel_slot
