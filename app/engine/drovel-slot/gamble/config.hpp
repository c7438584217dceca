#pragma once
// The gamble's own configuration: an empty sound table and a loader that loads nothing. The
// gamble makes one and never installs it as the running configuration, so the slot's sounds
// stay as they were; the gamble plays none.

#include "game_config.hpp"

namespace app::engine::drovel_slot::gamble::config {

struct Config : GameConfig {
  struct Audio {
  } audio;
  void audio_init() {}
};

}  // namespace app::engine::drovel_slot::gamble::config
