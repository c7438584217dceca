/*
 * Describes the wheel's three sounds and loads them on request. Each record and its loader read
 * the same constant, so the path a caller sees is the one loaded. Loading uses only the path and
 * the streamed flag; the loop count is available to a player through the record.
 */
#include "engine/nuv-wheel/basicwheel/aui.hpp"

#include <string>

namespace app::engine::nuv_wheel::basicwheel::aui {

namespace {

constexpr SoundAsset kSlicePlop{"assets/bonus/basicwheel/audio/blop.wav", false, 0};
constexpr SoundAsset kCelebration{"assets/bonus/basicwheel/audio/celebration.wav", false, 0};
constexpr SoundAsset kRollup{"assets/bonus/basicwheel/audio/rollup.wav", false,
                             platform::audio::kLoopForever};

platform::audio::SoundPtr load(const SoundAsset& a) {
  const std::string path(a.path);
  // All three records have streamed false, so they take the load_sound branch.
  return a.streamed ? platform::audio::load_stream(path) : platform::audio::load_sound(path);
}

}  // namespace

SoundAsset slice_plop_asset() {
  return kSlicePlop;
}
platform::audio::SoundPtr slice_plop_sound() {
  return load(kSlicePlop);
}
SoundAsset celebration_asset() {
  return kCelebration;
}
platform::audio::SoundPtr celebration_sound() {
  return load(kCelebration);
}
SoundAsset rollup_asset() {
  return kRollup;
}
platform::audio::SoundPtr rollup_sound() {
  return load(kRollup);
}

}  // namespace app::engine::nuv_wheel::basicwheel::aui
