#pragma once
// The Tumble Run reels: the shared reel fed in rising strip order (the window shows s+1, s, s-1
// from the top), on the family's track, speed law and art, with stop sounds by the art's flags
// (wild, else scatter, else a paying bonus) and a win step that animates every winning symbol.

#include <memory>
#include <vector>

#include "engine/drovel-slot/lib/slot_main.hpp"
#include "engine/slot_core/reel.hpp"
#include "platform/display.hpp"

namespace app::engine::drovel_slot::tumble_run::lib {

// What the Tumble Run reels read of the screen's main object besides the family's fields.
struct ReelMain : drovel_slot::lib::SlotMain {
  int bonus_symbol = 0;     // the 1-based art entry flagged `bonus`; 0: none
  bool bonus_valid = true;  // bonus symbols may still animate as their reel stops
};

// Builds reel `id` at (x, y) in `parent` with its fresh layout: strip entries 1 to 5 on slots 1
// to 5. The strip must hold at least 5 entries; `main` outlives the reel. Its `play_complete`
// animates each window symbol on a winning line, or on a winning scatter cell while the scatter
// pays (a safe too); one already animating is not started again.
std::unique_ptr<slot_core::Reel> new_reel(ReelMain& main, platform::Group& parent, int id,
                                          std::vector<int> strip, float x, float y,
                                          int target_count);

}  // namespace app::engine::drovel_slot::tumble_run::lib
