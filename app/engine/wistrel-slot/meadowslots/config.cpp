/*
 * Turns two constant tables and the screen's right edge into the title's configuration, and hands
 * the shared engine a pack of factories for its configuration, skin, console and counters. The
 * line table supplies tabs, colours and padding; the art table supplies the symbols. Registration
 * stores only callbacks, so the layout is computed when the engine calls the pack's `config`, from
 * the screen edge known at that moment, and each such call yields a new object.
 */
#include "engine/wistrel-slot/meadowslots/config.hpp"

#include "engine/game_core/packs.hpp"
#include "engine/wistrel-slot/meadowslots/gui.hpp"
#include "engine/wistrel-slot/meadowslots/lib/console.hpp"
#include "engine/wistrel-slot/meadowslots/lib/led.hpp"
#include "parameter.hpp"

namespace app::engine::wistrel_slot::meadowslots::config {

namespace {

using platform::Color;
using platform::Point;

// A line's tab: its side and the y of both start points; its colour (0-255) and padding.
struct LineRow {
  bool right;
  float y;
  int r, g, b;
  float pad_y;
};

// Row order is the line order: row i fills entry i of the start points, the colours and the
// padding alike. Reordering rows therefore renumbers lines. The array is sized by kLines, so a
// missing row would compile as an all-zero one.
constexpr LineRow kLineRows[kLines] = {
    {true, -100, 170, 20, 23, 0},    {false, 0, 67, 92, 200, 0},
    {false, -196, 159, 40, 143, 0},  {true, 100, 186, 101, 149, 0},
    {false, -112, 105, 0, 190, -10}, {true, 20, 245, 150, 0, 10},
    {true, 136, 100, 60, 155, -10},  {false, 84, 210, 137, 216, -10},
    {false, -76, 230, 209, 41, -40}, {true, -16, 186, 64, 33, 40},
    {false, -232, 6, 163, 152, 10},  {true, -216, 120, 166, 0, 10},
    {true, -64, 0, 159, 188, -30},   {false, 48, 0, 222, 111, -30},
    {true, -176, 204, 0, 176, -20},  {false, 120, 6, 108, 92, 20},
    {true, -136, 0, 144, 222, 30},   {false, -36, 195, 105, 89, 30},
    {false, -160, 31, 75, 71, -40},  {true, 64, 176, 202, 89, 40},
};

// For a growing symbol `file` and `sheet` are prefixes that get a row number; for the others they
// are complete but for the image's extension.
struct ArtRow {
  const char* name;
  const char* file;  // "%d" is the visible row of a growing symbol
  int width, height;
  float padding_x, padding_y;
  const char* sheet;
  int frame_count;
  bool wild, scatter, grow;
};

// Symbol ids 0 ... 10 of the title's game record, in this order.
constexpr ArtRow kArt[] = {
    {"wild", "wild1", 133, 133, 0, 0, "wild1", 30, true, false, false},
    {"cow", "major1", 133, 100, 0, 0, "major1", 30, false, false, false},
    {"sheep", "major2", 133, 100, 0, 0, "major2", 30, false, false, false},
    {"pig", "major3", 133, 100, 0, 0, "major3", 30, false, false, false},
    {"hen", "major4", 133, 100, 0, 0, "major4", 30, false, false, false},
    {"ace", "minor1", 133, 100, 0, 0, "minor1", 25, false, false, false},
    {"king", "minor2", 133, 100, 0, 0, "minor2", 25, false, false, false},
    {"queen", "minor3", 133, 100, 0, 0, "minor3", 25, false, false, false},
    {"jack", "minor4", 133, 100, 0, 0, "minor4", 25, false, false, false},
    {"scatter", "scatter1", 136, 113, 1, -9, "scatter1", 30, false, true, false},
    {"haystack", "scatter2_", 146, 104, 0, -2, "scatter2_", 10, false, true, true},
};

std::vector<wl::TitleSymbol> art_list() {
  std::vector<wl::TitleSymbol> out;
  for (const ArtRow& a : kArt) {
    wl::TitleSymbol s;
    s.name = a.name;
    s.width = a.width;
    s.height = a.height;
    s.paddingX = a.padding_x;
    s.paddingY = a.padding_y;
    s.frame_count = a.frame_count;
    s.wild = a.wild;
    s.scatter = a.scatter;
    s.grow = a.grow;
    if (a.grow) {
      // One image and one sheet per visible row, in matching order: "scatter2_" gives
      // scatter2_1.png to scatter2_4.png and sheets scatter2_1 to scatter2_4.
      for (int r = 1; r <= kRows; ++r) {
        s.filename.push_back(std::string(a.file) + std::to_string(r) + ".png");
        s.sheet_options.push_back(std::string(a.sheet) + std::to_string(r));
      }
      s.loop = 1;
    } else {
      s.filename.push_back(std::string(a.file) + ".png");
      s.sheet_options.push_back(a.sheet);
    }
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

std::shared_ptr<wl::Config> build(float game_r) {
  auto c = std::make_shared<wl::Config>();
  c->title = kTitle;
  c->INTRO = false;
  c->GAMBLE = true;
  c->GAMBLE_AFTER_FREESPINS = true;
  // The middle reel stays at 0 while the others move outwards as the screen widens. With game_r =
  // 900 the x values are -254, -131, 0, 132 and 256; the left and right offsets are not exact
  // mirrors.
  c->reel_position = {Point{-game_r / 1.8f + 246, -83}, Point{-game_r / 4 + 94, -83}, Point{0, -83},
                      Point{game_r / 4 - 93, -83}, Point{game_r / 1.8f - 244, -83}};
  c->symbol_line = {-116, -16, 84, 184};
  // Rows are 100 apart, so the entry point is one step above the first row (-116 - 100) and the
  // exit one step below the last (184 + 100). Change these together with symbol_line.
  c->SYMBOL_ENTER = -216;
  c->SYMBOL_EXIT = 284;
  c->stop_position = 3;
  // Filled row by row, five reels at a time, so row r of reel k (both from 0) is entry r * 5 + k.
  // Row 1 of reel 2 is entry 7, at (0, -83 - 16) = (0, -99). It reads reel_position and
  // symbol_line, which must be set first.
  for (int r = 0; r < kRows; ++r)
    for (int k = 0; k < 5; ++k)
      c->symbol_position.push_back({c->reel_position[static_cast<std::size_t>(k)].x,
                                    c->reel_position[static_cast<std::size_t>(k)].y +
                                        c->symbol_line[static_cast<std::size_t>(r)]});
  // With game_r = 900 the tabs stand at about 318 and -318, and each line's second point lies 20
  // nearer the centre, at about 298 or -298.
  const float tab = game_r / 1.3f - 374;
  for (const LineRow& l : kLineRows) {
    const float x = l.right ? tab : -tab;
    const float inward = l.right ? x - 20 : x + 20;
    c->payline_position_start.push_back({Point{x, l.y}, Point{inward, l.y}});
    c->line_color.push_back(Color{l.r / 255.f, l.g / 255.f, l.b / 255.f, 1});
    c->line_padding.push_back(Point{0, l.pad_y});
  }
  c->symbol = art_list();
  c->bet_sound_count = 10;
  c->payline_sound_count = kLines;
  return c;
}

void register_pack() {
  wl::TitlePack pack;
  pack.rows = kRows;
  pack.lines = kLines;
  pack.config = [] { return build(parameter().game_r); };
  pack.gui = [](wl::Config& c) { return std::make_unique<gui::Gui>(c); };
  pack.console = [](wl::ConsoleMain main, wl::Config& c, float x, float y) {
    return lib::console::init(std::move(main), c, x, y);
  };
  pack.led = [](const wl::LedSpec& spec) { return lib::led::new_(spec); };
  pack.gamble = "engine.wistrel-slot.meadowslots.gamble.main";
  game_core::packs::add(kTitle, std::move(pack));
}

}  // namespace app::engine::wistrel_slot::meadowslots::config
