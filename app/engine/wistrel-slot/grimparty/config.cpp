/*
 * Builds the title's configuration from two constant tables, one for the lines and one for the
 * symbols, plus positions worked out from the screen's right edge. The pack registered at the end
 * carries that builder with the factories for the skin, the console and the number display, and it
 * names the intro and gamble scenes. The builder runs only when the pack's config function is
 * called, so registering needs no screen size.
 */
#include "engine/wistrel-slot/grimparty/config.hpp"

#include "engine/game_core/packs.hpp"
#include "engine/wistrel-slot/grimparty/gamble/main.hpp"
#include "engine/wistrel-slot/grimparty/gui.hpp"
#include "engine/wistrel-slot/grimparty/intro/main.hpp"
#include "engine/wistrel-slot/grimparty/lib/console.hpp"
#include "engine/wistrel-slot/grimparty/lib/led.hpp"
#include "parameter.hpp"

namespace app::engine::wistrel_slot::grimparty::config {

namespace {

using platform::Color;
using platform::Point;

// A line's start and end stub heights, its padding and its colour (0-255).
struct LineRow {
  float ys, ye;
  float pad_y;
  int r, g, b;
};

// One row per line, in line order; build appends the start, end, colour and padding lists in this
// same order, so entry i of each list describes the same line.
constexpr LineRow kLineRows[kLines] = {
    {-48, -48, 0, 0x43, 0x5C, 0xC8},   {-150, -150, 32, 0xAA, 0x14, 0x17},
    {60, 60, -25, 0x02, 0x92, 0x0A},   {-183, -183, 0, 0xFF, 0xE8, 0x01},
    {90, 90, 5, 0xFF, 0x5C, 0xCB},     {-80, -80, 10, 0xB5, 0xF7, 0x23},
    {-15, -15, -10, 0xFC, 0x9B, 0x9B}, {20, -120, -15, 0x7B, 0xD9, 0xF8},
    {-125, 30, 15, 0xFD, 0xB4, 0x44},  {120, -215, -20, 0xBD, 0x4F, 0xF0},
};

struct ArtRow {
  const char* name;  // the game record's symbol id
  const char* file;  // the still, blurred and sheet image, and the sheet module
  int width, height;
  float padding_x, padding_y;
  int frame_count;
  bool wild, scatter;
};

// Symbol ids 0 ... 12 of the title's game record, in this order.
constexpr ArtRow kArt[] = {
    {"wild", "x_wild", 168, 128, -18, 0, 32, true, false},
    {"dog", "dog", 128, 128, 0, 0, 17, false, false},
    {"brain", "brain", 127, 128, 0, -10, 33, false, false},
    {"wreath", "wreath", 128, 128, 0, 0, 17, false, false},
    {"zombie", "zombie", 128, 128, 0, 0, 17, false, false},
    {"present", "present", 128, 128, 0, 0, 33, false, false},
    {"ace", "ace", 128, 128, 0, 0, 22, false, false},
    {"king", "king", 128, 128, 0, 0, 16, false, false},
    {"queen", "queen", 128, 128, 0, 0, 17, false, false},
    {"jack", "jack", 128, 128, 0, 0, 17, false, false},
    {"ten", "ten", 128, 128, 0, 0, 17, false, false},
    {"nine", "nine", 128, 128, 0, 0, 17, false, false},
    {"scatter", "t_scat", 134, 130, 0, 0, 32, false, true},
};

std::vector<wl::TitleSymbol> art_list() {
  std::vector<wl::TitleSymbol> out;
  // The order of the rows is the symbol id, so the first row lands at index 0 and the scatter,
  // thirteenth, at index 12. Moving a row would give an id another symbol's art.
  for (const ArtRow& a : kArt) {
    wl::TitleSymbol s;
    s.name = a.name;
    s.filename = {std::string(a.file) + ".png"};
    // The sheet module carries the same base name as the image, without the extension.
    s.sheet_options = {a.file};
    s.width = a.width;
    s.height = a.height;
    s.paddingX = a.padding_x;
    s.paddingY = a.padding_y;
    s.frame_count = a.frame_count;
    s.wild = a.wild;
    s.scatter = a.scatter;
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

std::shared_ptr<wl::Config> build(float game_r) {
  auto c = std::make_shared<wl::Config>();
  c->title = kTitle;
  c->INTRO = true;
  c->GAMBLE = true;
  c->GAMBLE_AFTER_FREESPINS = false;
  c->PLAY_DELAY = 400;
  c->PLAY_COMPLETE_DELAY = 400;
  // The outer four reels move with the screen width while the middle one stays at 0. With game_r
  // 900 the x values are about -254, -131, 0, 132 and 256.
  c->reel_position = {Point{-game_r / 1.8f + 246, -83}, Point{-game_r / 4 + 94, -83}, Point{0, -83},
                      Point{game_r / 4 - 93, -83}, Point{game_r / 1.8f - 244, -83}};
  c->symbol_line = {-100, 36, 168};
  c->SYMBOL_ENTER = -242;
  c->SYMBOL_EXIT = 296;
  c->stop_position = 3;
  // Cells are stored row by row, so row r and reel k, both from 0, sit at index 5 * r + k. Row 1,
  // reel 2 is index 7 at (0, -47), from -83 + 36. The symbol_line list needs kRows entries, or
  // this loop reads past its end.
  for (int r = 0; r < kRows; ++r)
    for (int k = 0; k < 5; ++k)
      c->symbol_position.push_back({c->reel_position[static_cast<std::size_t>(k)].x,
                                    c->reel_position[static_cast<std::size_t>(k)].y +
                                        c->symbol_line[static_cast<std::size_t>(r)]});
  // Every line runs from the left number column to the right one.
  const float xs = -game_r / 1.3f + 384;
  const float xe = game_r / 1.3f - 385;
  for (const LineRow& l : kLineRows) {
    // Each stub is two points one unit apart at the same height, so it is level. With game_r 900
    // the left stub starts near x -308 and the right one near 307.
    c->payline_position_start.push_back({Point{xs, l.ys}, Point{xs + 1, l.ys}});
    c->payline_position_end.push_back({Point{xe, l.ye}, Point{xe + 1, l.ye}});
    // The table's 0-255 channels become 0-1 here; 0x43 is 67 and gives about 0.26. Dividing by a
    // float keeps the fraction that whole-number division would lose.
    c->line_color.push_back(Color{l.r / 255.f, l.g / 255.f, l.b / 255.f, 1});
    c->line_padding.push_back(Point{0, l.pad_y});
  }
  c->console.position_x = 0;
  c->SYMBOL_ANIMATE_SPEED = 2000;
  c->symbol = art_list();
  c->bet_sound_count = 10;
  c->payline_sound_count = kLines;
  return c;
}

void register_pack() {
  wl::TitlePack pack;
  pack.rows = kRows;
  pack.lines = kLines;
  // The screen edge is read on each call, so a configuration built later uses the value in force
  // then.
  pack.config = [] { return build(parameter().game_r); };
  pack.gui = [](wl::Config& c) { return std::make_unique<gui::Gui>(c); };
  pack.console = [](wl::ConsoleMain main, wl::Config& c, float x, float y) {
    return lib::console::init(std::move(main), c, x, y);
  };
  pack.led = [](const wl::LedSpec& spec) { return lib::led::new_(spec); };
  pack.gamble = gamble::main::kSceneName;
  pack.intro = intro::main::kSceneName;
  // Both scenes are registered under the names the pack has just been given, before the pack
  // itself is added.
  intro::main::register_scene();
  gamble::main::register_scene();
  game_core::packs::add(kTitle, std::move(pack));
}

}  // namespace app::engine::wistrel_slot::grimparty::config
