#pragma once
// The title `jacksorbetter`: one configuration record for the run (layout values, the pay table
// shown, the bet step and the title's sounds). The video-poker scene makes it the running game
// configuration on every visit and sets `nuv` and `data` on it; its sounds load once per run.
//
// Tables by bet level or pay-table row hold entry 1 at position 0.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_core/title_files.hpp"
#include "game_config.hpp"
#include "platform/audio.hpp"

namespace app::engine::frenn_videopoker::jacksorbetter {

// The title key this configuration's pack is registered under; also its bundle folder.
inline constexpr std::string_view kTitle = "jacksorbetter";

inline constexpr int kLevels = 5;
inline constexpr int kRows = 9;  // pay-table rows, the royal flush first

// The credits the pay table shows, by row (royal flush first) and bet level.
inline constexpr std::array<std::array<std::int64_t, kLevels>, kRows> kPays = {{
    {25000, 50000, 75000, 100000, 400000},
    {5000, 10000, 15000, 20000, 25000},
    {2500, 5000, 7500, 10000, 12500},
    {900, 1800, 2700, 3600, 4500},
    {500, 1000, 1500, 2000, 2500},
    {400, 800, 1200, 1600, 2000},
    {300, 600, 900, 1200, 1500},
    {200, 400, 600, 800, 1000},
    {100, 200, 300, 400, 500},
}};

struct ConsolePlace {
  float position_x = 0;
};
struct CardSize {
  float width = 150, height = 200;
  float paddingx = 170;
};
struct HandPlace {
  int card_list_count = 5;
  float position_x = -350, position_y = 80;
  float award_image_x = -20, award_image_y = -30;
};
struct PaytablePlace {
  int levels_count = kRows;
  int count = kRows;
  float width = 815, height = 150;
  float position_x = -12, position_y = -150;
};
struct Bet {
  int modifier = 100;
  std::vector<int> options{1};  // the scene sets the levels 1..5 on entry
};

// The loaded sounds; a null entry is silent.
struct Audio {
  platform::audio::SoundPtr card_flip, card_hold, win_deal_hand, win_draw_hand, done_evaluation;
  std::array<platform::audio::SoundPtr, 10> bet;  // bet[1] .. bet[10] at 0 .. 9
  platform::audio::SoundPtr bet_max, bet_button;
};

struct Config : GameConfig {
  std::string path{kTitle};
  float screen_width = 960, screen_height = 640;
  float center_x = 480, center_y = 320;
  ConsolePlace console;
  CardSize card;
  HandPlace hand;
  PaytablePlace paytable;
  // paytable1_list .. paytable5_list: the texts of each level's column, padded with leading
  // blanks so that the digits line up.
  std::array<std::array<std::string, kRows>, kLevels> paytable_list;
  Bet bet;
  Audio audio;

  // Loads the sound table from the title's `audio` folder on the first call of the run.
  void audio_init();
  // `<documents>/<path>/<relative>` as text, or "" when the path would leave the folder.
  std::string title_file(std::string_view relative) const;

 private:
  bool audio_loaded_ = false;
  game_core::SoundCache sound_cache_;
};

// The run's record, built on the first call.
const std::shared_ptr<Config>& config();

}  // namespace app::engine::frenn_videopoker::jacksorbetter
