#pragma once
// The board's own configuration: an empty sound table and a loader that loads nothing. The
// board makes one and never installs it as the running configuration; its sounds are the
// family configuration's.

#include "game_config.hpp"

namespace app::engine::drovel_slot::board::config {

struct Config : GameConfig {
  struct Audio {
  } audio;
  // Loads nothing: the family configuration holds the board's sounds.
  void audio_init() {}
};

}  // namespace app::engine::drovel_slot::board::config
