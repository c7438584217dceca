#pragma once
// The configuration of grimparty's red-or-black gamble: its five sprite sheets under the
// title's `gamble/image/`, its sounds under `gamble/audio/`, and the title folder and settings
// it reads. It is the gamble's own record; the slot's running configuration stays in force.

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.hpp"

namespace app {
struct Parameter;
}

namespace app::engine::wistrel_slot::grimparty::gamble::config {

// One sprite sheet: the image under `gamble/image/`, its frame-data module and its frames.
struct SheetEntry {
  std::string name;
  std::string filename;
  std::string sheet_options;
  int frame_count = 1;
};

// The sounds; a null entry is silent.
struct Audio {
  platform::audio::SoundPtr gamble_start, gamble_card_click, gamble_win, gamble_lose,
      gamble_background;
};

struct Config {
  std::vector<SheetEntry> gamble;  // logo, cards_big, cards_wrapper_big, cards_small, ...
  Audio audio;
  std::string game_path;           // the title key and its bundle folder
  const Parameter* nuv = nullptr;  // the settings table

  // A fresh configuration with its sheet table; no sounds, no folder.
  Config();
  // Loads the sounds from the title's `gamble/audio/`, each file afresh.
  void audio_init();
  // The sheet entry `name`, or nullptr.
  const SheetEntry* sheet(std::string_view name) const;
  // `<documents>/<game_path>/<relative>` as text, or "" when it would leave the title's folder.
  std::string file(std::string_view relative) const;
};

}  // namespace app::engine::wistrel_slot::grimparty::gamble::config
