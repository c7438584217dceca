#pragma once
// The family's symbols: the title's still picture, and once won its sheet played once, resting on
// its last frame (a single-frame entry keeps its still picture).

#include "engine/slot_core/symbol.hpp"

namespace app::engine::drovel_slot::lib {

struct SlotMain;

// The symbol art of the scene's title; `main` outlives every symbol drawn with it.
slot_core::SymbolArt symbol_art(SlotMain& main);

}  // namespace app::engine::drovel_slot::lib
