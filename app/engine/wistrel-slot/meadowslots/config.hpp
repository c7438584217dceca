#pragma once
// The configuration of the title meadowslots: five reels of four rows, 20 lines, 11 symbols
// (a wild, four major and four minor symbols, a scatter and a scatter that grows over the rows
// above it), no intro, the card gamble also after a free-spin session that won.

#include <memory>

#include "engine/wistrel-slot/lib/pack.hpp"

namespace app::engine::wistrel_slot::meadowslots::config {

namespace wl = wistrel_slot::lib;

inline constexpr const char* kTitle = "meadowslots";
inline constexpr int kRows = 4;
inline constexpr int kLines = 20;

// A configuration for a screen whose right edge is at `game_r`.
std::shared_ptr<wl::Config> build(float game_r);

// Adds the title's pack to the pack registry.
void register_pack();

}  // namespace app::engine::wistrel_slot::meadowslots::config
