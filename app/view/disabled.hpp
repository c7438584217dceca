#pragma once
// The notice that the player's account has been disabled: it covers the whole screen above
// every scene for the rest of the run and has no control.

#include "platform/display.hpp"

namespace app::view::disabled {

// Builds the notice on the stage's top layer and returns it. It stays in front of everything
// and takes every touch, so nothing beneath can be used; nothing removes it.
platform::GroupPtr show();

}  // namespace app::view::disabled
