#pragma once
// What a title of the animated slot engine brings: the pack registered under its title key
// (configuration, skin, console, LED display, and the names of its gamble and intro overlays),
// the configuration record the engine reads, and the check routing asks before a record of the
// title reaches the scene.
//
// Tables indexed by reel, row, cell or line hold entry 1 at position 0.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_core/title_files.hpp"
#include "engine/slot_core/console.hpp"
#include "engine/slot_core/geometry.hpp"
#include "engine/slot_core/record.hpp"
#include "game_config.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"

namespace app::engine::wistrel_slot::lib {

// One entry of a title's symbol art; its position is the server's symbol id + 1.
struct TitleSymbol {
  std::string name;                   // the game record's `id` of the symbol it draws
  std::vector<std::string> filename;  // one file, or one per visible row for a growing symbol
  int width = 128, height = 128;
  float paddingX = 0, paddingY = 0;
  std::vector<std::string> sheet_options;  // the frame-data sheet, or one per row
  int frame_count = 1;
  std::optional<int> loop;  // passes of the animation; none: for ever
  bool wild = false, scatter = false;
  bool grow = false;  // `animate_type` "grow": the animation rises over the rows above
  bool sequential() const { return filename.size() > 1; }
};

// The sounds the engine plays; a null entry is silent.
struct Audio {
  platform::audio::SoundPtr button, maxbet_click, intro, bigwin, freespin_music, reelspin, reelstop,
      play, scatter, wild, win, win_scatters, gamble_start;
  std::vector<platform::audio::SoundPtr> bet_list, payline_list;
};

class Skin;
class TitleConsole;
class TitleLed;

// The running game configuration of an animated title.
struct Config : GameConfig {
  bool INTRO = false;
  bool GAMBLE = false;
  bool GAMBLE_AFTER_FREESPINS = false;
  float center_x = 480, center_y = 320;
  int PLAY_DELAY = 400;
  int PLAY_COMPLETE_DELAY = 400;
  int FREESPIN_SESSION_NONE = 0, FREESPIN_SESSION_CONTINUE = 1, FREESPIN_SESSION_BEGIN = 2,
      FREESPIN_SESSION_MORE = 3, FREESPIN_SESSION_END = 4;
  int SYMBOL_ANIMATE_SPEED = 2000;
  struct {
    int auto_timeout = 1000;
    int MODE_NORMAL = 0, MODE_AUTO = 1;
  } play;
  std::array<platform::Point, 5> reel_position{};
  std::vector<float> symbol_line;  // one y per visible row, relative to the reel
  float SYMBOL_ENTER = -216, SYMBOL_EXIT = 284;
  int stop_position = 3;
  std::vector<platform::Point> symbol_position;  // per window cell
  std::vector<std::vector<platform::Point>> payline_position_start, payline_position_end;
  std::vector<platform::Color> line_color;
  std::vector<platform::Point> line_padding;
  struct {
    float position_x = 0;
  } console;
  std::vector<TitleSymbol> symbol;  // the title's art list
  int bet_sound_count = 10, payline_sound_count = 20;
  Audio audio;

  // Set by the scene on every visit.
  std::string game_path;  // the title key and its bundle folder
  Skin* gui_t = nullptr;
  TitleConsole* console_t = nullptr;

  // Loads the sound table from the title's bundle, each file afresh.
  void audio_init();
  // `<documents>/<game_path>/<relative>` as text, or "" when it would leave the title's folder.
  std::string title_file(std::string_view relative) const;
  // The art entry of a 1-based symbol number, or nullptr.
  const TitleSymbol* art(int index) const;
};

// A button a skin builds: its group and whether it takes touches; the button lives as long as
// this record.
struct SkinButton {
  platform::GroupPtr view;
  std::function<void(bool enabled)> enable;
};
using Release = std::function<void()>;

// The info a banner's texts show; an absent value leaves its line empty.
struct BannerInfo {
  std::optional<std::int64_t> coin_count, freespin_count;
};

// The title's factory of display objects; nothing it builds is inserted anywhere.
class Skin {
 public:
  virtual ~Skin() = default;
  virtual platform::ImagePtr slot_background_image(float x, float y) = 0;
  virtual platform::ImagePtr slot_background_freespin_image(float x, float y) = 0;
  virtual std::string slot_reel_mask() = 0;
  virtual platform::GroupPtr reelline_left_numbers() = 0;
  virtual platform::GroupPtr reelline_right_numbers() = 0;
  virtual platform::ObjectPtr symbol_image(int index, const std::string& file, float x,
                                           float y) = 0;
  virtual platform::ObjectPtr symbol_image_blur(int index, const std::string& file, float x,
                                                float y) = 0;
  // The win animation of a symbol, not started; `stage` (1 to 4) picks a growing symbol's row.
  virtual platform::SpritePtr symbol_sprite(int index, const std::string& file, float x, float y,
                                            int stage) = 0;
  virtual platform::ObjectPtr banner_background(float x, float y) = 0;
  virtual platform::ObjectPtr big_win_banner_background(float x, float y) = 0;
  virtual platform::GroupPtr banner_info(const std::string& kind, const BannerInfo& info) = 0;
  virtual SkinButton start_button(Release release) = 0;
  virtual SkinButton continue_button(Release release) = 0;
  virtual SkinButton collect_button(Release release) = 0;
};

// The scene's handlers the console calls.
struct ConsoleMain {
  slot_core::ConsoleMain buttons;
  std::function<void()> show_gamble;
  std::function<bool()> playing, auto_delay;  // the scene's flags, read when auto mode ends
};

// The control panel under the reels.
class TitleConsole {
 public:
  virtual ~TitleConsole() = default;
  virtual platform::GroupPtr view() const = 0;
  virtual bool play_auto() const = 0;
  virtual void play_mode(slot_core::PlayMode mode) = 0;
  virtual void enable() = 0;
  virtual void disable() = 0;
  virtual void bet_line_update(std::int64_t value) = 0;
  virtual void payline_update(std::int64_t count) = 0;
  virtual void bet_total_update(std::int64_t value, std::int64_t count) = 0;
  virtual void win_update(std::int64_t amount) = 0;
  virtual void gamble_button_show(bool flag) = 0;
  virtual void freespin_mode_on() = 0;
  virtual void freespin_mode_off() = 0;
};

// A number display.
class TitleLed {
 public:
  virtual ~TitleLed() = default;
  virtual platform::GroupPtr view() const = 0;
  virtual void set(std::int64_t value) = 0;
  virtual void remove() = 0;
};

// What a LED is made of: kind, digits, place, size, background constructor and text size.
struct LedSpec {
  std::string kind;
  int digits = 1;
  float x = 0, y = 0, width = 0, height = 0;
  std::function<platform::ObjectPtr(float x, float y)> background;
  float font_size = 25;
};

// A title pack: everything the engine loads by the title key.
struct TitlePack {
  int rows = 3;                                     // the window rows its geometry draws
  int lines = 0;                                    // the lines its tables draw
  std::function<std::shared_ptr<Config>()> config;  // a fresh configuration for a visit
  std::function<std::unique_ptr<Skin>(Config& config)> gui;
  std::function<std::unique_ptr<TitleConsole>(ConsoleMain main, Config& config, float x, float y)>
      console;
  std::function<std::unique_ptr<TitleLed>(const LedSpec& spec)> led;
  std::string gamble;  // the gamble overlay scene; "": the title offers no gamble
  std::string intro;   // the intro overlay scene; "": none
};

// The pack of `index`, or nullptr.
const TitlePack* find_pack(std::string_view index);

// Whether the engine can play the record of `index`: a pack whose rows and lines the record
// has, and a symbol list as long as the pack's art list, under the same names.
bool accepts(std::string_view index, const nlohmann::json& game);

// The record of `index` as the scene plays it, when `accepts` holds.
std::optional<slot_core::GameRecord> read_record(std::string_view index,
                                                 const nlohmann::json& game);

}  // namespace app::engine::wistrel_slot::lib
