#pragma once
// The wheel's sounds: a record per sound and a loader of it.

#include <string_view>

#include "platform/audio.hpp"

namespace app::engine::nuv_wheel::basicwheel::aui {

struct SoundAsset {
  std::string_view path;
  bool streamed = false;
  int loops = 0;  // platform::audio::kLoopForever repeats until stopped
};

// The tick of each slice the spinning wheel passes.
SoundAsset slice_plop_asset();
platform::audio::SoundPtr slice_plop_sound();
// Played as the round begins, at the highlight and at the end.
SoundAsset celebration_asset();
platform::audio::SoundPtr celebration_sound();
// Looped while the award counts up.
SoundAsset rollup_asset();
platform::audio::SoundPtr rollup_sound();

}  // namespace app::engine::nuv_wheel::basicwheel::aui
