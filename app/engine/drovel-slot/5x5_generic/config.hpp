#pragma once
// The board-bonus family's configuration: one record for the run, shared by both of its titles.
// Its geometry is fixed on the run's first visit; each visit then sets the title's fields (folder,
// art table, sounds) again.
//
// Tables indexed by reel, cell or line hold entry 1 at position 0.
//
// (The module is `engine.drovel-slot.5x5_generic.config`; a namespace cannot start with a digit,
// hence `generic_5x5`.)

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_core/title_files.hpp"
#include "engine/slot_core/geometry.hpp"
#include "engine/slot_core/record.hpp"
#include "game_config.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"

namespace app::engine::drovel_slot::generic_5x5 {

// One entry of a title's symbol art: one file for the still picture and the animation sheet.
struct TitleSymbol {
  std::string name;      // the game record's `id` of the symbol the entry draws
  std::string filename;  // the file under image/symbols/ and image/sprites/
  int width = 115, height = 103;
  int width_total = 115, height_total = 103;
  int frame_count = 1;
  double frame_time = 2000;
  bool scatter = false;
  bool wild = false;   // no entry of the family's titles sets it
  bool bonus = false;  // no entry of the family's titles sets it
  bool board = false;  // the entry whose game-record symbol carries the board multipliers
};

// A title's pack: its art table, which strip set of its record it plays, and the `name` of its
// board award (empty: the title has no board).
struct TitleArt {
  std::string title;
  std::vector<TitleSymbol> symbols;  // parallel to the game record's symbol list
  std::optional<std::size_t> strip_set;
  std::string board_award;
};

// Every title this family has art for.
std::vector<TitleArt> title_art();

// Adds each title's pack; routing's check and the scene find it there.
void register_packs();

// The loaded sounds; a null entry is silent.
struct Audio {
  platform::audio::SoundPtr button, intro, reelspin, reelstop, play, wild, win, freespin_music,
      any_safe_stop, pick_a_win, pick_a_win_safe_open, pick_a_win_music, feature_announce,
      board_background, dice_roll, running, punch_up, dapple_start, dapple, bofin, zub, feature_end,
      bigwin, freespin, freespin_summary, scatter, bigwin_countup, decide_gamble, main;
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
  int PLAY_COMPLETE_DELAY = 400;
  int PLAY_FREE_DELAY = 1000;
  int FREESPIN_SESSION_NONE = 0;
  int FREESPIN_SESSION_CONTINUE = 1;
  int FREESPIN_SESSION_BEGIN = 2;
  int FREESPIN_SESSION_MORE = 3;
  int FREESPIN_SESSION_END = 4;
  int BIGWIN_MULTIPLIER = 10;
  float size_offset = 0;
  int stop_position = 3;
  float SYMBOL_LINE_1 = -145, SYMBOL_LINE_2 = 0, SYMBOL_LINE_3 = 145;
  float SYMBOL_EXIT = 300;
  float SYMBOL_ENTER = 435;
  std::array<platform::Point, 5> reel_position{};
  std::array<platform::Point, 15> symbol_position{};
  std::array<platform::Point, 20> payline_position{};
  std::array<platform::Color, 25> line_color{};
  ConsolePlace console;
  struct Play {
    int auto_timeout = 1000;
    int MODE_NORMAL = 0;
    int MODE_AUTO = 1;
  } play;
  // Title key -> its art list, parallel to the game record's symbol list.
  std::map<std::string, std::vector<TitleSymbol>, std::less<>> symbol_list;
  Audio audio;

  // Set by the scene on every visit.
  std::string game_path;                             // the title key and its bundle folder
  const std::vector<TitleSymbol>* symbol = nullptr;  // the title's art list

  // Loads the sound table from the title's bundle, replacing earlier entries.
  void audio_init();
  // Loads entries 1, 3 and 5 of `bonus_list` (nothing plays them).
  void audio_bonus_init();

  // `<documents>/<game_path>/<relative>`, or nothing when the title key is not a safe name or
  // the path would leave the title's folder.
  std::optional<std::filesystem::path> title_file(std::string_view relative) const;

 private:
  platform::audio::SoundPtr sound(const std::string& path);
  game_core::SoundCache sound_cache_;
};

// How far the outer reels move outwards on a screen whose right edge is at `game_r`: 15 above
// 1000, 8 above 961, else 0.
float size_offset(float game_r);

// Builds a record with the geometry for a screen whose right edge is at `game_r`.
std::shared_ptr<Config> build(float game_r);

// The tables the record's lines are drawn from; they live as long as the record.
slot_core::LineTable line_table(const Config& c);

// The run's record, built on the first call from the settings of that moment.
const std::shared_ptr<Config>& config();

// The reel shape this family plays: 3 rows, at most 20 lines (its line anchors).
slot_core::Shape shape_of(const TitleArt& pack);

// Whether the family can play a title: a safe key whose pack holds an art table whose names are
// the game record's symbol ids in their order, a record of the family's shape, and, for a title
// with a board, a board symbol carrying at least one board of 18 whole multipliers.
bool accepts(std::string_view index, const nlohmann::json& game);

// The boards of a title's board symbol (`game_boards`), or nothing when one is not 18 whole
// multipliers from 0 to 10^6.
std::optional<std::vector<std::array<std::int64_t, 18>>> read_boards(const nlohmann::json& symbol);

}  // namespace app::engine::drovel_slot::generic_5x5
