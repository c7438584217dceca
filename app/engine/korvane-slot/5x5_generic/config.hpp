#pragma once
// The default slot engine's configuration: one record for the run, shared by every title the
// engine plays. Its geometry is fixed on the first visit; each visit then sets the title's
// fields (folder, art table, sounds) again.
//
// Tables indexed by reel, cell or line hold entry 1 at position 0.
//
// (The module is `engine.korvane-slot.5x5_generic.config`; a namespace cannot start with a
// digit, hence `generic_5x5`.)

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
#include "game_config.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"

namespace app::engine::korvane_slot::generic_5x5 {

// One entry of a title's symbol art: the still picture and the animation sheet share a name.
struct TitleSymbol {
  std::string name;                   // the game record's `id` of the symbol the entry draws
  std::vector<std::string> filename;  // one name, or one per reel for the bonus symbol
  int width = 128, height = 128;
  int width_total = 0, height_total = 0;
  int frame_count = 1;
  double frame_time = 2000;
  bool wild = false, scatter = false, bonus = false;
  // The file this symbol shows on reel 1 ... 5.
  const std::string& file_for_reel(int reel) const;
};

// A title's art table, as the title's pack holds it.
struct TitleArt {
  std::string title;
  std::vector<TitleSymbol> symbols;  // parallel to the game record's symbol list
};

// Every title this engine has art for.
std::vector<TitleArt> title_art();

// Adds each title's art table to its pack; routing's check finds a title's table there.
void register_packs();

struct ConsolePlace {
  float position_x = 0;
  float position_y = 0;
};

// The loaded sounds; a null entry is silent.
struct Audio {
  platform::audio::SoundPtr button, intro, reelspin, play, scatter, wild, win, freespin_music,
      bigwin, freespin, freespin_summary;
  std::array<platform::audio::SoundPtr, 10> bet_list;
  std::array<platform::audio::SoundPtr, 25> payline_list;
  std::array<platform::audio::SoundPtr, 5> reelstop_list;
  std::array<platform::audio::SoundPtr, 5> bonus_list;  // entries 1, 3, 5 once loaded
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
  int stop_position = 3;
  float SYMBOL_LINE_1 = -145, SYMBOL_LINE_2 = 0, SYMBOL_LINE_3 = 145;
  float SYMBOL_EXIT = 300;
  float SYMBOL_ENTER = 435;
  std::array<platform::Point, 5> reel_position{};
  std::array<platform::Point, 15> symbol_position{};
  std::array<platform::Point, 25> payline_position{};
  std::array<platform::Color, 25> line_color{};
  ConsolePlace console;
  // Title key -> its art list, parallel to the game record's symbol list.
  std::map<std::string, std::vector<TitleSymbol>, std::less<>> symbol_list;
  Audio audio;

  // Set by the scene on every visit.
  std::string game_path;                             // the title key and its bundle folder
  const std::vector<TitleSymbol>* symbol = nullptr;  // the title's art list

  // Loads the sound table from the title's bundle, replacing earlier entries.
  void audio_init();
  // Loads the bonus sounds (entries 1, 3 and 5 of `bonus_list`).
  void audio_bonus_init();

  // `<documents>/<game_path>/<relative>`, or nothing when the title key is not a safe name or
  // the path would leave the title's folder.
  std::optional<std::filesystem::path> title_file(std::string_view relative) const;

 private:
  platform::audio::SoundPtr sound(const std::string& path);
  game_core::SoundCache sound_cache_;
};

// Builds a record with the geometry for a screen whose right edge is at `game_r`.
std::shared_ptr<Config> build(float game_r);

// The tables the record's lines are drawn from; they live as long as the record.
slot_core::LineTable line_table(const Config& c);

// The run's record, built on the first call from the settings of that moment.
const std::shared_ptr<Config>& config();

// Whether this engine can lay out a title: a safe key whose pack holds an art table whose names
// are the game record's symbol ids in their order, and a game record that passes the slot check.
bool accepts(std::string_view index, const nlohmann::json& game);

}  // namespace app::engine::korvane_slot::generic_5x5
