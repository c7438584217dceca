#pragma once
// The card gamble's own configuration: the table of its sprites (each an image of the bundle's
// "gamble/image/" folder cut by one of the title's sheet modules) and its seven sounds. It is
// made afresh at every opening and never becomes the running configuration.

#include <array>
#include <string>
#include <string_view>

#include "platform/audio.hpp"

namespace app {
struct Parameter;
}

namespace app::engine::wistrel_slot::meadowslots::gamble::config {

// One sprite of the overlay: its image, its sheet module and the frames used from the start.
struct Entry {
  std::string_view name;
  std::string_view filename;
  std::string_view sheet_options;
  int frame_count;
};

inline constexpr std::array<Entry, 9> kGamble = {{
    {"cards", "cards.png", "cards", 52},
    {"left_card_go", "left_card_go.png", "left_card_go", 6},
    {"left_card_turn", "left_card_turn.png", "left_card_turn", 11},
    {"right_card_go", "right_card_go.png", "right_card_go", 6},
    {"right_card_turn", "right_card_turn.png", "right_card_turn", 11},
    {"logo", "logo.png", "logo", 20},
    {"chest", "chest.png", "chest", 10},
    {"fan", "fan.png", "fan", 13},
    {"woman", "woman.png", "woman", 24},
}};

// The entry called `name`, or nullptr.
const Entry* find(std::string_view name);

// The overlay's sounds, each from "gamble/audio/<key>.mp3" of the bundle; null is silent.
struct Audio {
  platform::audio::SoundPtr gamble_start, gamble_win, gamble_lose, gamble_background,
      gamble_card_go, gamble_rotate_card, gamble_card_click;
};

struct Config {
  std::string title = "meadowslots.gamble";
  std::string game_path;  // the title key: its bundle folder
  const Parameter* nuv = nullptr;
  Audio audio;

  // Loads the seven sounds from the title's folder, each afresh.
  void audio_init();
  // Frees the sounds loaded by `audio_init`.
  void audio_dispose();
  // `<documents>/<game_path>/gamble/image/<file>`, or "" when it would leave the folder.
  std::string image_file(std::string_view file) const;
};

}  // namespace app::engine::wistrel_slot::meadowslots::gamble::config
