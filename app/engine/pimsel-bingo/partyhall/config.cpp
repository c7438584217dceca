/*
 * Builds the title's configuration on first use and keeps it in the app's state, so later visits
 * share one object and see what earlier ones wrote to it. `build` fills in the screen measures and
 * then loads the sounds; the registered pack hands out the result.
 */
#include "engine/pimsel-bingo/partyhall/config.hpp"

#include <cstdio>

#include "app.hpp"
#include "engine/game_core/packs.hpp"
#include "parameter.hpp"

namespace app::engine::pimsel_bingo::partyhall {

namespace {

struct Run {
  std::shared_ptr<Config> config;
};

// Pads to the width used in the sound file names: 3 gives "03", 10 gives "10".
std::string two_digits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

std::shared_ptr<Config> build() {
  auto c = std::make_shared<Config>();
  c->title = "engine.pimsel-bingo.partyhall.config";
  const Parameter& p = parameter();
  c->screen_width = p.screen_w;
  c->screen_height = p.screen_h;
  c->center_x = p.screen_w / 2;
  c->center_y = p.screen_h / 2;
  // Measured from the middle of the screen: at a height of 960 this is 480 - 90 = 390, 90 short of
  // the edge.
  c->console.position = {0, c->center_y - 90};
  c->audio_init();
  return c;
}

}  // namespace

std::optional<std::filesystem::path> Config::title_file(std::string_view relative) const {
  return game_core::title_file(path, relative);
}

void Config::audio_init() {
  const auto title = [this](const std::string& file) {
    const auto p = title_file("audio/" + file);
    return sound_cache_.sound(p ? p->string() : std::string());
  };
  audio.button = sound_cache_.sound("assets/general/button_press.mp3");
  audio.ball_drop = title("ball-drop.mp3");
  audio.ball_droplong = title("ball-droplong.mp3");
  audio.play = title("play.mp3");
  // File 01 goes to slot 0 and file 10 to slot 9, matching the bet sounds' index from 1.
  for (int i = 1; i <= 10; ++i)
    audio.bet[static_cast<std::size_t>(i - 1)] = title("linebet-" + two_digits(i) + ".mp3");
  audio.win_mid = title("win-mid.mp3");
  audio.win_midextra = title("win-midextra.mp3");
}

std::shared_ptr<Config> config() {
  auto& run = App::current().state<Run>();
  if (!run.config) run.config = build();
  return run.config;
}

void register_pack() {
  // The lambda puts off building until a visit asks for the config, so registering loads no
  // sounds.
  game_core::packs::add("partyhall", BingoPack{[] { return config(); }});
}

}  // namespace app::engine::pimsel_bingo::partyhall
