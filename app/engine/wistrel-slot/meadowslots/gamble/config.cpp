/*
 * Finds the gamble's sprite entries by name and resolves its images and sounds inside the bundle
 * folder named by `game_path`, which must be set before either is asked for.
 */
#include "engine/wistrel-slot/meadowslots/gamble/config.hpp"

#include "engine/game_core/title_files.hpp"

namespace app::engine::wistrel_slot::meadowslots::gamble::config {

namespace audio = platform::audio;

// The result points into the constant table, so it stays valid for the whole program and must not
// be freed.
const Entry* find(std::string_view name) {
  for (const Entry& e : kGamble)
    if (e.name == name) return &e;
  return nullptr;
}

void Config::audio_init() {
  const auto load = [this](const char* key) -> audio::SoundPtr {
    // A path that cannot be resolved leaves just that sound null; the others still load.
    const auto path = game_core::title_file(game_path, std::string("gamble/audio/") + key + ".mp3");
    return path ? audio::load_sound(path->string()) : nullptr;
  };
  audio.gamble_start = load("gamble_start");
  audio.gamble_win = load("gamble_win");
  audio.gamble_lose = load("gamble_lose");
  audio.gamble_background = load("gamble_background");
  audio.gamble_card_go = load("gamble_card_go");
  audio.gamble_rotate_card = load("gamble_rotate_card");
  audio.gamble_card_click = load("gamble_card_click");
}

void Config::audio_dispose() {
  for (audio::SoundPtr* s :
       {&audio.gamble_start, &audio.gamble_win, &audio.gamble_lose, &audio.gamble_background,
        &audio.gamble_card_go, &audio.gamble_rotate_card, &audio.gamble_card_click}) {
    // Null entries are skipped and each pointer is reset after disposal, so a repeated call does
    // nothing.
    if (*s) audio::dispose(*s);
    s->reset();
  }
}

std::string Config::image_file(std::string_view file) const {
  const auto path = game_core::title_file(game_path, std::string("gamble/image/").append(file));
  return path ? path->string() : std::string();
}

}  // namespace app::engine::wistrel_slot::meadowslots::gamble::config
