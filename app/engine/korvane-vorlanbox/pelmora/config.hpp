#pragma once
// The bonus theme of the title `pelmora`: one configuration record for the run (layout and
// group tables, font, sounds). The bonus scene makes it the running game configuration on each
// visit and sets `data` and `game_path` on it.
//
// Tables indexed by round or group hold entry 1 at position 0; the numbers inside them are
// 1-based positions and safe numbers.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game_config.hpp"
#include "platform/audio.hpp"

namespace app::engine::korvane_vorlanbox::pelmora {

// The title key this theme's pack is registered under; its bundle folder holds the theme.
inline constexpr std::string_view kTitle = "pelmora";

inline constexpr int kSafeCount = 24;
inline constexpr int kRounds = 3;
inline constexpr int kGroups = 4;  // 1 LEFT, 2 TOP, 3 BOTTOM, 4 RIGHT

// Where a list of safes stands: the i-th at (x, y), x growing by `x_offset` after each, back to
// `x_set_column` and one row down after every `column_count`-th (0: one row), and by
// `x_offset_row` more after each position listed in `stagger_list`.
struct Layout {
  float scale = 1;
  int column_count = 0;
  int row_count = 0;  // not read
  float x_init = 0, y_init = 0;
  float x_offset = 0;
  float x_set_column = 0;
  float y_offset_column = 0;
  float x_offset_row = 0;
  std::vector<int> stagger_list;
};

struct PackPlace {
  float position_x = -200;  // not read
  float position_y = -120;  // the board's origin from the screen centre
  float padding_x = 650;    // not read
  float padding_y = 43;     // between board rows
  int column_count = 1;     // not read
  int row_count = 12;       // not read
  float box_width = 150, box_height = 47;
};

struct VaultPlace {
  int safe_count = kSafeCount;
  float position_x = 220, position_y = 130;
};

struct Audio {
  platform::audio::SoundPtr background_default, background_tension, button, complete;
};

struct Config : GameConfig {
  float screen_width = 960, screen_height = 640;
  float center_x = 480, center_y = 320;
  std::string font_default = "GothamBoldCondensed";
  PackPlace pack;
  VaultPlace vault;
  std::vector<int> group_selection_init;  // 1 ... 24
  std::array<int, kGroups> group_inverse_select{4, 3, 2, 1};
  // [round][group]: positions in the list of safes still in play.
  std::array<std::array<std::vector<int>, kGroups>, kRounds> group_selection_step;
  std::array<Layout, kRounds> group_organization_step;
  std::array<Layout, 1> safe_organization_step;
  Audio audio;

  // Set by the scene on every visit: the title key, whose bundle folder holds the theme.
  std::string game_path;

  // Loads the four sounds from `<game_path>/vorlanbox/audio/`, replacing earlier ones.
  void audio_init();
  // `<documents>/<game_path>/vorlanbox/<relative>`, or nothing when the title key is not a safe
  // name or the path would leave the theme's folder.
  std::optional<std::filesystem::path> theme_file(std::string_view relative) const;
  // The same as text; "" when there is no such path.
  std::string theme_path(std::string_view relative) const;
};

// Builds a record for a content area of the given size.
std::shared_ptr<Config> build(float screen_width, float screen_height);

// The run's record, built on the first call and the same on every later one.
const std::shared_ptr<Config>& config();

}  // namespace app::engine::korvane_vorlanbox::pelmora
