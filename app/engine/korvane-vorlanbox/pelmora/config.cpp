/*
 * Supplies the bonus's run-wide settings. `config()` builds the record once and keeps it in the
 * App's state, so later calls return the same object with whatever the scene has set on it.
 * `audio_init` finds its files through `theme_path` and `theme_file`, so `game_path` must be set
 * first.
 */
#include "engine/korvane-vorlanbox/pelmora/config.hpp"

#include <numeric>

#include "app.hpp"
#include "engine/game_core/title_files.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"

namespace app::engine::korvane_vorlanbox::pelmora {

namespace {

struct ConfigRecord {
  std::shared_ptr<Config> config;
};

// Both ends are included: range(1, 6) holds six numbers.
std::vector<int> range(int from, int to) {
  std::vector<int> out(static_cast<std::size_t>(to - from + 1));
  std::iota(out.begin(), out.end(), from);
  return out;
}

}  // namespace

std::shared_ptr<Config> build(float screen_width, float screen_height) {
  auto c = std::make_shared<Config>();
  c->title = "vorlanbox";
  c->screen_width = screen_width;
  c->screen_height = screen_height;
  c->center_x = screen_width / 2;
  c->center_y = screen_height / 2;
  c->group_selection_init = range(1, kSafeCount);
  // In each round, groups n and 5 - n share no position and together cover the 24, 12 or 6 safes
  // in play, so one can be opened and the other kept.
  c->group_selection_step = {{
      {{{1, 2, 3, 7, 8, 9, 13, 14, 15, 19, 20, 21},
        range(1, 12),
        range(13, 24),
        {4, 5, 6, 10, 11, 12, 16, 17, 18, 22, 23, 24}}},
      {{{1, 2, 3, 7, 8, 9}, range(1, 6), range(7, 12), {4, 5, 6, 10, 11, 12}}},
      {{{1, 2, 4}, {1, 2, 3}, {4, 5, 6}, {3, 5, 6}}},
  }};
  // The second layout puts positions 1, 2, 4 at x 210, 390, 300 and 3, 5, 6 at 630, 540, 720,
  // hence round 3's left and right groups.
  c->group_organization_step = {{
      {1, 6, 2, 210, 210, 98, 210, 130, 40, {3, 9}},
      {1.5f, 3, 2, 210, 210, 180, 300, 140, 60, {2, 4}},
      {1.5f, 0, 0, 250, 250, 220, 0, 0, 0, {}},
  }};
  // At width 960 the two safes stand at 339 and 621, evenly about the centre.
  c->safe_organization_step = {{{2, 0, 0, c->center_x - 141, 250, 282, 0, 0, 0, {}}}};
  return c;
}

const std::shared_ptr<Config>& config() {
  auto& record = App::current().state<ConfigRecord>();
  if (!record.config) {
    const Parameter& p = parameter();
    record.config = build(p.screenW, p.screenH);
    record.config->nuv = &App::current().parameter();
  }
  return record.config;
}

std::optional<std::filesystem::path> Config::theme_file(std::string_view relative) const {
  const auto theme = game_core::title_file(game_path, "vorlanbox");
  if (!theme) return std::nullopt;
  return platform::files::join_under(*theme, relative);
}

std::string Config::theme_path(std::string_view relative) const {
  const auto p = theme_file(relative);
  return p ? p->string() : std::string();
}

void Config::audio_init() {
  const auto load = [this](const char* file, bool stream) {
    const std::string path = theme_path(std::string("audio/") + file);
    // Without a path the sound stays null, which the scene tests before playing.
    if (path.empty()) return platform::audio::SoundPtr();
    return stream ? platform::audio::load_stream(path) : platform::audio::load_sound(path);
  };
  audio.background_default = load("background-default.mp3", true);
  audio.background_tension = load("background-tension.mp3", true);
  audio.button = load("button.mp3", false);
  audio.complete = load("complete.mp3", false);
}

}  // namespace app::engine::korvane_vorlanbox::pelmora
