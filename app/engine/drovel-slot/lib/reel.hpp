#pragma once
// The family's reels: the shared reel fed one strip entry back per symbol (the window shows s-1,
// s, s+1 from the top), on this family's track, speed law and art, with its stop sounds and its
// win step: winning cells animate once, winning safes go to "Pick a Win".

#include <memory>
#include <vector>

#include "engine/slot_core/reel.hpp"
#include "platform/display.hpp"

namespace app::engine::drovel_slot::lib {

struct SlotMain;

// The file whose stop sounds `wild`, and the scatter's file whose stop sounds `any_safe_stop`
// and whose wins are collected rather than animated.
inline constexpr const char* kWildFile = "wild.png";
inline constexpr const char* kSafeFile = "safe.png";

// Reel `id`'s (1 ... 5) speed law: from -28 up to 50 (2 - 1/id) + id, gaining 15 + (1 - 1/id).
slot_core::SpeedLaw speed_law(int id);

// Builds reel `id` at (x, y) in `parent` with its fresh layout: strip entries 1 to 5 on slots 1
// to 5. The strip must hold at least 5 entries; `main` outlives the reel.
std::unique_ptr<slot_core::Reel> new_reel(SlotMain& main, platform::Group& parent, int id,
                                          std::vector<int> strip, float x, float y,
                                          int target_count);

// After a play: each window symbol on a winning line animates; a scatter win's "safe.png" goes
// to `collect_safe` with the reel's group, any other scatter winner animates. A symbol
// already animating is not started again.
void play_complete(SlotMain& main, slot_core::Reel& reel);

}  // namespace app::engine::drovel_slot::lib
