/*
 * Builds the layout, colours, symbol lists and sounds of the tumble-run 5x5 screen. The tables
 * below feed build(), which turns the game width into positions, and config_t() keeps one built
 * config per app and hands out that same object. Sounds are loaded separately by the two init
 * methods, which find a title's files through game_path, so that must be set before they run.
 */
#include "engine/drovel-slot/tumble-run/5x5_generic/config.hpp"

#include <cstdio>

#include "app.hpp"
#include "parameter.hpp"

namespace app::engine::drovel_slot::tumble_run::generic_5x5 {

namespace {

// The label points' y by line; lines 1-9 and 22-25 stand on the left, 10-21 on the right.
struct LabelRow {
  bool left;
  float y;
};
// Entry n belongs to line n + 1. build() turns the side into an x and takes y as it stands.
constexpr LabelRow kLabels[25] = {
    {true, -5},    {true, -209}, {true, 199},  {true, -175},  {true, 165},
    {true, -141},  {true, 131},  {true, -107}, {true, 97},    {false, -23},
    {false, 12},   {false, -56}, {false, 182}, {false, -192}, {false, 148},
    {false, -158}, {false, 46},  {false, -90}, {false, 114},  {false, 80},
    {false, -124}, {true, 63},   {true, -73},  {true, 29},    {true, -39}};

// Lines 12 and 16 share one colour.
constexpr float kLineRgb[25][3] = {
    {1, 0.75f, 0.75f}, {0.5f, 0.75f, 0.75f}, {0.437f, 0.625f, 0.625f}, {0.187f, 0.5f, 0.5f},
    {0.75f, 0.75f, 1}, {0.75f, 0.75f, 0.5f}, {0.625f, 0.625f, 0.437f}, {0.5f, 0.5f, 0.187f},
    {0.75f, 1, 0.75f}, {0.75f, 0.5f, 0.75f}, {0.625f, 0.437f, 0.625f}, {0.5f, 0.187f, 0.5f},
    {1, 0.75f, 1},     {0.5f, 0.75f, 0.5f},  {0.437f, 0.625f, 0.437f}, {0.5f, 0.187f, 0.5f},
    {1, 1, 0.75f},     {0.5f, 0.5f, 0.75f},  {0.437f, 0.437f, 0.625f}, {0.187f, 0.187f, 0.5f},
    {0.75f, 1, 1},     {0.75f, 0.5f, 0.5f},  {0.625f, 0.437f, 0.437f}, {0.5f, 0.187f, 0.187f},
    {1, 1, 1}};

struct ArtRow {
  const char* file;
  bool scatter = false;
};

constexpr ArtRow kJollyorchard[] = {{"ace.png"},         {"jolly-orchard.png"}, {"jack.png"},
                                    {"key.png", true},   {"king.png"},          {"queen.png"},
                                    {"seven.png", true}, {"splat.png", true},   {"queen.png"},
                                    {"ten.png"},         {"wild.png"}};

constexpr ArtRow kTumblerun[] = {{"ace.png"},   {"car.png"},  {"vlt.png"},   {"cop.png"},
                                 {"girl.png"},  {"jack.png"}, {"judge.png"}, {"king.png"},
                                 {"queen.png"}, {"safe.png"}, {"siren.png"}, {"ten.png"},
                                 {"wild.png"}};

// The array size is deduced, so a row can be added without updating a count. The order of the rows
// is kept in the result.
template <std::size_t N>
std::vector<TitleSymbol> art(const ArtRow (&rows)[N]) {
  std::vector<TitleSymbol> out;
  for (const ArtRow& r : rows) {
    TitleSymbol s;
    s.filename = r.file;
    s.scatter = r.scatter;
    out.push_back(std::move(s));
  }
  return out;
}

std::string numbered(const char* stem, int n) {
  char name[32];
  // Pads to two digits: "linebet" with 3 gives "linebet-03.mp3". A name longer than 31 characters
  // would be cut off.
  std::snprintf(name, sizeof name, "%s-%02d.mp3", stem, n);
  return name;
}

struct ConfigRecord {
  std::shared_ptr<Config> config;
};

}  // namespace

std::shared_ptr<Config> build(float game_r) {
  auto c = std::make_shared<Config>();
  c->title = "5x5_generic";
  c->center_x = c->screen_width / 2;
  c->center_y = c->screen_height / 2;
  c->size_offset = drovel_slot::generic_5x5::size_offset(game_r);
  const float s = c->size_offset;
  // Only the outer reels move by the size offset. For a game_r of 960 the five stand at -240 - s,
  // -120, 0, 120 and 240 + s.
  const float reel_x[5] = {-game_r / 4 - s, -game_r / 8, 0, game_r / 8, game_r / 4 + s};
  for (int k = 0; k < 5; ++k) c->reel_position[k] = {reel_x[k], -14};
  const float row_y[3] = {c->SYMBOL_LINE_1, c->SYMBOL_LINE_2, c->SYMBOL_LINE_3};
  // Cells run row by row from the first line. Cell 7 has column 7 % 5 = 2 and row 7 / 5 = 1, the
  // middle of the window.
  for (int cell = 0; cell < 15; ++cell)
    c->symbol_position[cell] = {reel_x[cell % 5], -14 + row_y[cell / 5]};
  // The sides mirror each other: a game_r of 1300 gives -1000 + 368 = -632 on the left and 632 on
  // the right.
  const float left = -game_r / 1.3f + 368, right = game_r / 1.3f - 368;
  for (int n = 0; n < 25; ++n)
    c->payline_position[n] = {kLabels[n].left ? left : right, kLabels[n].y};
  for (int n = 0; n < 25; ++n)
    c->line_color[n] = {kLineRgb[n][0], kLineRgb[n][1], kLineRgb[n][2], 1};
  c->console = {0, c->center_y - 90};
  c->symbol_list.emplace("jollyorchard", art(kJollyorchard));
  c->symbol_list.emplace("tumblerun", art(kTumblerun));
  return c;
}

const std::shared_ptr<Config>& config_t() {
  auto& record = App::current().state<ConfigRecord>();
  // Built on the first call with the game width of that moment; a later change of width does not
  // move the positions. Callers share the object, so a change made by one is seen by the others.
  if (!record.config) {
    record.config = build(parameter().game_r);
    record.config->nuv = &parameter();
  }
  return record.config;
}

platform::audio::SoundPtr Config::title_sound(const std::string& file) {
  // When the lookup gives no path, an empty one is passed on, so the cache decides what a missing
  // sound becomes.
  const auto p = game_core::title_file(game_path, "audio/" + file);
  return sound_cache_.sound(p ? p->string() : std::string());
}

void Config::audio_init() {
  audio.button = sound_cache_.sound("assets/general/button_press.mp3");
  audio.intro = title_sound("intro.mp3");
  audio.bigwin = title_sound("bigwin.mp3");
  audio.freespin = title_sound("freespin.mp3");
  audio.freespin_music = title_sound("freespin-music.mp3");
  audio.freespin_summary = title_sound("freespin-summary.mp3");
  // The array sizes decide how many files are asked for, and entry 0 takes the file numbered 01.
  for (std::size_t i = 0; i < audio.bet_list.size(); ++i)
    audio.bet_list[i] = title_sound(numbered("linebet", static_cast<int>(i) + 1));
  for (std::size_t i = 0; i < audio.payline_list.size(); ++i)
    audio.payline_list[i] = title_sound(numbered("payline", static_cast<int>(i) + 1));
  audio.reelspin = title_sound("reelspin.mp3");
  for (auto& s : audio.reelstop_list) s = title_sound("reelstop.mp3");
  audio.play = title_sound("play.mp3");
  audio.scatter = title_sound("scatter.mp3");
  audio.wild = title_sound("wild.mp3");
  audio.win = title_sound("win.mp3");
}

void Config::audio_bonus_init() {
  // The null places keep the file numbers in line with the slots: entries 1 and 3 are skipped and
  // keep what they held.
  const char* files[5] = {"bonus-01.mp3", nullptr, "bonus-03.mp3", nullptr, "bonus-05.mp3"};
  for (std::size_t i = 0; i < 5; ++i)
    if (files[i]) audio.bonus_list[i] = title_sound(files[i]);
}

}  // namespace app::engine::drovel_slot::tumble_run::generic_5x5
