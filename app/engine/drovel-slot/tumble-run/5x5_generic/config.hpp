#pragma once
// The Tumble Run screen's own configuration: a complete slot configuration of five reels by three
// rows with 25 win-line labels and colours, the art of two titles, play constants and sounds. The
// screen loads it once per run and keeps it aside; it runs on the family's configuration in force.
//
// Tables indexed by reel, cell or line hold entry 1 at position 0.

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "engine/game_core/title_files.hpp"
#include "engine/slot_core/geometry.hpp"
#include "game_config.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"

namespace app::engine::drovel_slot::tumble_run::generic_5x5 {

using TitleSymbol = drovel_slot::generic_5x5::TitleSymbol;

// The loaded sounds; a null entry is silent.
struct Audio {
  platform::audio::SoundPtr button, intro, bigwin, freespin, freespin_music, freespin_summary,
      reelspin, play, scatter, wild, win;
  std::array<platform::audio::SoundPtr, 10> bet_list;
  std::array<platform::audio::SoundPtr, 25> payline_list;
  std::array<platform::audio::SoundPtr, 5> reelstop_list;
  std::array<platform::audio::SoundPtr, 5> bonus_list;  // entries 1, 3, 5 once loaded
};

struct ConsolePlace {
  float position_x = 0;
  float position_y = 0;
};

struct Config : GameConfig {
  float screen_width = 960, screen_height = 640;
  float center_x = 480, center_y = 320;
  std::string font_default = "SignPainterNoOS";
  std::string font_result = "GothamBoldCondensed";
  int PLAY_DELAY = 400;
  int PLAY_FREE_DELAY = 1000;
  int PLAY_COMPLETE_DELAY = 400;
  int FREESPIN_SESSION_NONE = 0;
  int FREESPIN_SESSION_CONTINUE = 1;
  int FREESPIN_SESSION_BEGIN = 2;
  int FREESPIN_SESSION_MORE = 3;
  int FREESPIN_SESSION_END = 4;
  int BIGWIN_MULTIPLIER = 10;
  float size_offset = 0;
  std::array<platform::Point, 5> reel_position{};
  int stop_position = 3;
  float SYMBOL_ENTER = 435;
  float SYMBOL_EXIT = 300;
  float SYMBOL_LINE_1 = -145, SYMBOL_LINE_2 = 0, SYMBOL_LINE_3 = 145;
  std::array<platform::Point, 15> symbol_position{};
  std::array<platform::Point, 25> payline_position{};
  std::array<platform::Color, 25> line_color{};
  ConsolePlace console;
  // Title key -> its art list, entry i + 1 for the server's symbol id i.
  std::map<std::string, std::vector<TitleSymbol>, std::less<>> symbol_list;
  struct Play {
    int auto_timeout = 1000;
    int MODE_NORMAL = 0;
    int MODE_AUTO = 1;
  } play;
  Audio audio;

  std::string game_path;  // the bundle folder the sounds are read from

  // Loads the sound table from the title's bundle, replacing earlier entries.
  void audio_init();
  // Loads entries 1, 3 and 5 of `bonus_list` (nothing plays them).
  void audio_bonus_init();

 private:
  platform::audio::SoundPtr title_sound(const std::string& file);
  game_core::SoundCache sound_cache_;
};

// Builds the record for a screen whose right edge is at `game_r` and whose content area is
// 960 by 640.
std::shared_ptr<Config> build(float game_r);

// The run's record (the screen's `config_t`), built on the first call from the settings of that
// moment.
const std::shared_ptr<Config>& config_t();

}  // namespace app::engine::drovel_slot::tumble_run::generic_5x5
