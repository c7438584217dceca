#pragma once
// The Tumble Run symbols: the family's symbols, whose animation is the Tumble Run skin's sheet,
// repeating without end.

#include "engine/slot_core/symbol.hpp"

namespace app::engine::drovel_slot {
namespace lib {
struct SlotMain;
}
namespace tumble_run::lib {

// The symbol art of the screen's title; `main` outlives every symbol drawn with it.
slot_core::SymbolArt symbol_art(drovel_slot::lib::SlotMain& main);

}  // namespace tumble_run::lib
}  // namespace app::engine::drovel_slot
