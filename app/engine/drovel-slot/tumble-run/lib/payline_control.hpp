#pragma once
// The Tumble Run line preview: each line from its label point with the family's stub, through the
// centres of its cells (no lift).

#include <memory>

#include "engine/slot_core/payline.hpp"

namespace app::engine::drovel_slot {
namespace generic_5x5 {
struct Config;
}
namespace tumble_run::lib {

// The tables of the configuration's lines, drawn through the cell centres; they live as long as
// the configuration.
slot_core::LineTable line_table(const drovel_slot::generic_5x5::Config& c);

std::unique_ptr<slot_core::PaylineControl> new_payline_control(slot_core::LineTable table,
                                                               const slot_core::GameRecord& game);

}  // namespace tumble_run::lib
}  // namespace app::engine::drovel_slot
