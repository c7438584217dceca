#pragma once
// The default engine's reels: the shared reel on this engine's track, speed law and art, with
// its stop sounds (wild, scatter, the rising bonus sounds) and the scene's bonus chain.

#include <memory>
#include <vector>

#include "engine/slot_core/reel.hpp"
#include "platform/display.hpp"

namespace app::engine::korvane_slot::lib {

struct SlotMain;

// Reel `id`'s (1 ... 5) speed law: from -28 up to 50 (2 - 1/id) + id, gaining 15 + (1 - 1/id).
slot_core::SpeedLaw speed_law(int id);

// Builds reel `id` at (x, y) in `parent` with its fresh layout: ring entry i shows strip entry i
// (1-based) at slot point i. The strip must hold at least 5 entries; `main` outlives the reel.
std::unique_ptr<slot_core::Reel> new_reel(SlotMain& main, platform::Group& parent, int id,
                                          std::vector<int> strip, float x, float y,
                                          int target_count);

}  // namespace app::engine::korvane_slot::lib
