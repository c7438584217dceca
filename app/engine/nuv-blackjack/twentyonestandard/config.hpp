#pragma once
// The blackjack table's configuration: one record for the run, made when the table is first
// visited (its sounds loaded then, from the title's bundle) and handed back on every later
// visit; the scene sets its visit fields again each time.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_core/title_files.hpp"
#include "game_config.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"

namespace app::engine::nuv_blackjack::twentyonestandard {

// The table's loaded sounds; a null entry is silent.
struct Audio {
  platform::audio::SoundPtr card_deal, card_flip, chip_collect, chip_collect_light, lose, win;
  std::array<platform::audio::SoundPtr, 10> bet;  // bet 1 .. 10
};

struct Config : GameConfig {
  platform::Point dealer_position{-80, -160};  // the dealer's card anchor
  platform::Point player_position{-55, 75};    // the player side, bet spot and split marker
  float card_spacing = 51;
  float screen_width = 960, screen_height = 640;
  float center_x = 480, center_y = 320;
  std::string font = "PTSerif-Bold";
  float console_position_x = 0;
  std::int64_t bet_modifier = 25;            // credits per stake step
  std::vector<std::int64_t> bet_options{1};  // the player's bet choices, set on every visit
  Audio audio;

  // Values the table carries but no step reads.
  int deck_count = 52;
  float card_width = 100, card_height = 140, card_padding = 4;
  platform::Point card_position{-110, -125};
  platform::Point logo_position{-350, -210};
  platform::Point result_position{375, -20};
  float console_y = 320 - 49;
  int auto_timeout = 1000, MODE_NORMAL = 0, MODE_AUTO = 1;

  // `<documents>/<title>/<relative>`, or "" when that path would leave the title's folder.
  std::string file(std::string_view relative) const;
};

// What the table's title adds to its pack: the run's configuration record.
struct TablePack {
  std::function<std::shared_ptr<Config>()> config;
};

// The run's record, made (and its sounds loaded) on the first call.
std::shared_ptr<Config> config();

// Adds the title's table to its pack.
void register_packs();

}  // namespace app::engine::nuv_blackjack::twentyonestandard
