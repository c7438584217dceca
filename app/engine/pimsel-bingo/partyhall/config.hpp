#pragma once
// The partyhall title's configuration: one record for the run, made with its sounds on the
// first visit and taken again by every later one. The scene adds its own fields at entry
// (`nuv`, `data`, the bet options).
//
// Tables of places hold entry 1 at position 0.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/gui.hpp"
#include "engine/game_core/title_files.hpp"
#include "game_config.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"

namespace app::engine::pimsel_bingo::partyhall {

using assets::gui::Rgb;
using platform::Point;

// A text colour and its outline colour.
struct TextColor {
  Rgb text;
  Rgb outline{0, 0, 0};
};

struct Config : GameConfig {
  std::string path = "partyhall";
  float screen_width = 960, screen_height = 640;
  float center_x = 480, center_y = 320;
  std::string font_default = "GothamBoldCondensed";

  struct {
    Point position{0, -136};
    float font_size = 22, border_size = 2, width = 320;
    double time = 2000;
    TextColor text_color{{1, 1, 1}};
  } message;
  struct {
    double time = 30;
    float speed = 3;
  } alert;
  struct {
    std::array<Point, 4> position{{{-280, -113}, {278, -113}, {-280, 83}, {278, 83}}};
    double animation_time = 500;
    std::array<TextColor, 2> text_win_color{{{{1, 1, 1}}, {{1, 0, 0}}}};
    float width = 178, height = 140;
  } card;
  struct {
    Point position{-70, -52};
    float width = 33, height = 32;
    Point padding{2.2f, 2.5f};
    TextColor text_default{{0, 0, 0}, {1, 1, 1}};
    TextColor text_match{{1, 1, 1}}, text_anticipation{{1, 1, 1}}, text_win{{1, 1, 1}};
  } spot;
  struct {
    std::array<Point, 13> position{{{-200, 252},
                                    {-120, 252},
                                    {-40, 252},
                                    {40, 252},
                                    {120, 252},
                                    {200, 252},
                                    {-240, 295},
                                    {-160, 295},
                                    {-80, 295},
                                    {0, 295},
                                    {80, 295},
                                    {160, 295},
                                    {240, 295}}};
    float width = 60, height = 48;
    double animation_time = 500;
    Point text_position{27, -3};
    TextColor text_match{{0.9f, 0.9f, 0.9f}}, text_anticipation{{1, 1, 0}}, text_win{{1, 0, 0}};
  } pattern;
  struct {
    Point position{-8.5f, -6};
    float width = 11, height = 11;
    Point padding{4.2f, 4};
  } cell;
  struct {
    std::array<Point, 7> position{
        {{-138, -136}, {-83, -136}, {-28, -136}, {26, -136}, {81, -136}, {135, -136}, {0, 0}}};
    Point target_position{0, 330};
    Point target_offset{0, -40};
    double launch_delay = 100;
    double launch_time = 400;
    int column_count = 5;
    std::array<std::string, 5> intro_list{"b", "i", "n", "g", "o"};
    double intro_time = 200;
    int intro_count = 6;
  } launcher;
  struct {
    float width = 128, height = 128, scale = 0.32f;
  } ball;
  struct {
    Point position{-3, -205};
    float init_scale = 0.1f;
    Point init_offset{0, -50};
    float in_scale = 0.7f;
    double in_time = 50;
    Point in_offset{0, 0};
    float out_scale = 0.1f;
    double out_time = 50;
    Point out_offset{0, 50};
  } balldraw;
  struct {
    Point position{0, 230};
  } console;
  struct {
    double auto_timeout = 1000;
    int MODE_NORMAL = 0;
    int MODE_AUTO = 1;
  } play;
  struct {
    std::int64_t modifier = 25;
    std::vector<std::int64_t> options{1};
  } bet;
  struct {
    platform::audio::SoundPtr button, ball_drop, ball_droplong, play, win_mid, win_midextra;
    std::array<platform::audio::SoundPtr, 10> bet;
  } audio;

  // `<documents>/<path>/<relative>`, or nothing when it would leave the title's folder.
  std::optional<std::filesystem::path> title_file(std::string_view relative) const;
  // Loads the sound table (each file once for the run).
  void audio_init();

 private:
  game_core::SoundCache sound_cache_;
};

// The run's configuration, made on the first call from the settings of that moment.
std::shared_ptr<Config> config();

// What a bingo title's pack holds: the run's configuration of the title.
struct BingoPack {
  std::function<std::shared_ptr<Config>()> config;
};

// Adds the title to its pack; the scene and routing find it there.
void register_pack();

}  // namespace app::engine::pimsel_bingo::partyhall
