#pragma once
// The configuration of the title grimparty: five reels of three rows, ten lines drawn from the
// left number column to the right one, 13 symbols (a wild, eleven others and a scatter), the
// intro at the start of a visit and the red-or-black gamble after a win.

#include <memory>

#include "engine/wistrel-slot/lib/pack.hpp"

namespace app::engine::wistrel_slot::grimparty::config {

namespace wl = wistrel_slot::lib;

inline constexpr const char* kTitle = "grimparty";
inline constexpr int kRows = 3;
inline constexpr int kLines = 10;

// A configuration for a screen whose right edge is at `game_r`.
std::shared_ptr<wl::Config> build(float game_r);

// Adds the title's pack to the pack registry.
void register_pack();

}  // namespace app::engine::wistrel_slot::grimparty::config
