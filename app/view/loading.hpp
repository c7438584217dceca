#pragma once
// The loading backdrop behind the start-up and loading scenes: star tiles drifting up and to
// the left without end, the loading logo, and a one-second fade-in.

#include "platform/display.hpp"

namespace app::view::loading {

// Where the tile group rests and where one drift step takes it (one tile left and up).
inline constexpr float kTileRestX = -120, kTileRestY = -120;
inline constexpr float kTileWidth = 35, kTileHeight = 38;
inline constexpr double kDriftMs = 400;
inline constexpr double kFadeMs = 1000;

// Builds the backdrop, starts its drift and fade and returns it (not inserted). The drift ends
// when the backdrop is removed.
platform::GroupPtr init();
// The same, inserted beneath everything else of `parent`.
platform::GroupPtr init(platform::Group& parent);

}  // namespace app::view::loading
