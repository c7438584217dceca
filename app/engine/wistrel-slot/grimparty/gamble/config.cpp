/*
 * Holds the gamble's sheet table and turns paths relative to the title's folder into full ones.
 * The constructor fills the table, but game_path must be set before audio_init, which builds its
 * paths from it through file.
 */
#include "engine/wistrel-slot/grimparty/gamble/config.hpp"

#include "engine/game_core/title_files.hpp"

namespace app::engine::wistrel_slot::grimparty::gamble::config {

namespace {

namespace audio = platform::audio;

struct SheetRow {
  const char* name;
  int frames;
};

// The sheets in the table's order; each image is named after its sheet.
constexpr SheetRow kSheets[] = {
    {"logo", 19},       {"cards_big", 4},           {"cards_wrapper_big", 2},
    {"cards_small", 4}, {"cards_wrapper_small", 2},
};

}  // namespace

Config::Config() {
  for (const SheetRow& row : kSheets)
    gamble.push_back({row.name, std::string(row.name) + ".png", row.name, row.frames});
}

std::string Config::file(std::string_view relative) const {
  const auto p = game_core::title_file(game_path, relative);
  return p ? p->string() : std::string();
}

const SheetEntry* Config::sheet(std::string_view name) const {
  // The returned pointer refers into the vector, so it holds only while the table is unchanged.
  for (const SheetEntry& s : gamble)
    if (s.name == name) return &s;
  return nullptr;
}

void Config::audio_init() {
  const auto load = [this](const char* name) -> audio::SoundPtr {
    const std::string path = file(std::string("gamble/audio/") + name);
    // A path that could not be resolved gives a null sound, which counts as silent, instead of
    // reaching the loader.
    return path.empty() ? nullptr : audio::load_sound(path);
  };
  // Earlier sounds are dropped first, so a repeated call keeps none of them.
  audio = {};
  audio.gamble_start = load("gamble_start.mp3");
  audio.gamble_card_click = load("gamble_click.mp3");
  audio.gamble_win = load("gamble_win.mp3");
  audio.gamble_lose = load("gamble_lose.mp3");
  audio.gamble_background = load("gamble_background.mp3");
}

}  // namespace app::engine::wistrel_slot::grimparty::gamble::config
