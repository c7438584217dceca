/*
 * Holds the symbol art and screen geometry for the slot titles and decides which titles can be
 * played. The constant rows become TitleArt tables, which go both into the packs that accepts()
 * searches and into the `symbol_list` of the one shared Config. config() builds that record once;
 * after that only the title's fields change. `game_path` must be set before audio_init() or
 * audio_bonus_init(), since both resolve their files through it.
 */
#include "engine/korvane-slot/5x5_generic/config.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "engine/game_core/packs.hpp"
#include "engine/game_core/title_files.hpp"
#include "engine/slot_core/record.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "util/json.hpp"

namespace app::engine::korvane_slot::generic_5x5 {

namespace {

// ---- art tables ----------------------------------------------------------

struct ArtRow {
  const char* name;  // the game record's `id` of the symbol
  const char* file;  // for the bonus symbol: the pattern with "%d" for the reel
  int width_total, height_total, frame_count;
  bool wild, scatter, bonus;
};

// Row order is part of the contract: accepts() compares these names with the game record's symbol
// ids position by position, so a moved, added or dropped row makes the title unplayable until the
// record matches.
constexpr ArtRow kBayrunner[] = {
    {"wildrod", "wildrod.png", 2048, 640, 79, false, false, false},
    {"wildtacklebox", "wildtacklebox.png", 2048, 640, 79, false, false, false},
    {"greenfish", "greenfish.png", 2048, 640, 79, false, false, false},
    {"yellowfish", "yellowfish.png", 2048, 640, 79, false, false, false},
    {"lure", "lure.png", 2048, 640, 79, false, false, false},
    {"reel", "reel.png", 2048, 640, 79, false, false, false},
    {"ace", "ace.png", 2048, 512, 62, false, false, false},
    {"king", "king.png", 2048, 512, 62, false, false, false},
    {"queen", "queen.png", 2048, 512, 62, false, false, false},
    {"jack", "jack.png", 2048, 512, 62, false, false, false},
    {"ten", "ten.png", 1664, 512, 50, false, false, false},
    {"nine", "nine.png", 1920, 512, 60, false, false, false},
    {"worm", "worm.png", 2048, 640, 79, false, true, false},
};

// Symbol ids 0 ... 11 of the title's game record, in this order.
constexpr ArtRow kPelmora[] = {
    {"wild", "wild.png", 2048, 640, 79, true, false, false},
    {"star", "star.png", 2048, 640, 79, false, true, false},
    {"chest", "chest-%d.png", 2048, 640, 79, false, false, true},
    {"captain", "captain.png", 2048, 640, 79, false, false, false},
    {"parrot", "parrot.png", 2048, 640, 79, false, false, false},
    {"ship", "ship.png", 2048, 640, 79, false, false, false},
    {"compass", "compass.png", 2048, 640, 79, false, false, false},
    {"ace", "ace.png", 2048, 512, 62, false, false, false},
    {"king", "king.png", 2048, 512, 62, false, false, false},
    {"queen", "queen.png", 2048, 512, 62, false, false, false},
    {"jack", "jack.png", 2048, 512, 62, false, false, false},
    {"ten", "ten.png", 1664, 512, 50, false, false, false},
};

// Turns constant rows into symbols, with the row count deduced from the array. Cell size and frame
// time are not in the rows and keep the TitleSymbol defaults, so a sheet must hold enough 128 by
// 128 cells: 2048 by 640 gives 16 times 5, or 80, for 79 frames.
template <std::size_t N>
std::vector<TitleSymbol> art(const ArtRow (&rows)[N]) {
  std::vector<TitleSymbol> out;
  out.reserve(N);
  for (const ArtRow& r : rows) {
    TitleSymbol s;
    s.name = r.name;
    // The bonus file is used as a format string and needs exactly one `%d`: "chest-%d.png" becomes
    // chest-1.png to chest-5.png. A name beyond 63 characters would be cut short.
    if (r.bonus) {
      for (int reel = 1; reel <= 5; ++reel) {
        char name[64];
        std::snprintf(name, sizeof name, r.file, reel);
        s.filename.emplace_back(name);
      }
    } else {
      s.filename.emplace_back(r.file);
    }
    s.width_total = r.width_total;
    s.height_total = r.height_total;
    s.frame_count = r.frame_count;
    s.wild = r.wild;
    s.scatter = r.scatter;
    s.bonus = r.bonus;
    out.push_back(std::move(s));
  }
  return out;
}

// ---- geometry ------------------------------------------------------------

constexpr float kLabelY[25] = {-5,   -209, 199,  -175, 165, -141, 131, -107, 97, -23, 12, -56, 182,
                               -192, 148,  -158, 46,   -90, 114,  80,  -124, 63, -73, 29, -39};

constexpr float kLineRgb[25][3] = {
    {1, 0.75f, 0.75f}, {0.5f, 0.75f, 0.75f}, {0.437f, 0.625f, 0.625f}, {0.187f, 0.5f, 0.5f},
    {0.75f, 0.75f, 1}, {0.75f, 0.75f, 0.5f}, {0.625f, 0.625f, 0.437f}, {0.5f, 0.5f, 0.187f},
    {0.75f, 1, 0.75f}, {0.75f, 0.5f, 0.75f}, {0.625f, 0.437f, 0.625f}, {0.5f, 0.187f, 0.5f},
    {1, 0.75f, 1},     {0.5f, 0.75f, 0.5f},  {0.437f, 0.625f, 0.437f}, {0.5f, 0.187f, 0.5f},
    {1, 1, 0.75f},     {0.5f, 0.5f, 0.75f},  {0.437f, 0.437f, 0.625f}, {0.187f, 0.187f, 0.5f},
    {0.75f, 1, 1},     {0.75f, 0.5f, 0.5f},  {0.625f, 0.437f, 0.437f}, {0.5f, 0.187f, 0.187f},
    {1, 1, 1}};

struct ConfigRecord {
  std::shared_ptr<Config> config;
};

// Pads to match the numbered sound files: 1 gives "01", 25 gives "25".
std::string two_digits(int n) {
  char s[8];
  std::snprintf(s, sizeof s, "%02d", n);
  return s;
}

}  // namespace

std::vector<TitleArt> title_art() {
  return {{"bayrunner", art(kBayrunner)}, {"pelmora", art(kPelmora)}};
}

void register_packs() {
  for (TitleArt& t : title_art()) {
    // The key is copied first because `t` is moved from in the same call.
    const std::string title = t.title;
    game_core::packs::add(title, std::move(t));
  }
}

// Reels count from 1. A single name serves every reel; with several, reel 0 wraps to a huge index
// and, like a reel past the end, gets the first name. The static empty string lets the function
// return a reference even when there are no names.
const std::string& TitleSymbol::file_for_reel(int reel) const {
  static const std::string none;
  if (filename.empty()) return none;
  if (filename.size() == 1) return filename.front();
  const auto i = static_cast<std::size_t>(reel - 1);
  return i < filename.size() ? filename[i] : filename.front();
}

std::shared_ptr<Config> build(float game_r) {
  auto c = std::make_shared<Config>();
  c->title = "5x5_generic";
  c->center_x = c->screen_width / 2;
  c->center_y = c->screen_height / 2;
  // The offsets keep the reels symmetric about the centre: a `game_r` of 1080 gives -351, -176, 0,
  // 176 and 351.
  const float reel_x[5] = {-game_r / 1.8f + 249, -game_r / 4 + 94, 0, game_r / 4 - 94,
                           game_r / 1.8f - 249};
  for (int k = 0; k < 5; ++k) c->reel_position[k] = {reel_x[k], -14};
  const float row_y[3] = {c->SYMBOL_LINE_1, c->SYMBOL_LINE_2, c->SYMBOL_LINE_3};
  // Cells run row by row, left to right. Cell 13 is reel index 3 (13 % 5) in row index 2 (13 / 5),
  // so its y is -14 + 145 = 131.
  for (int cell = 0; cell < 15; ++cell)
    c->symbol_position[cell] = {reel_x[cell % 5], -14 + row_y[cell / 5]};
  const float label_x = game_r / 1.3f - 368;
  for (int n = 0; n < 25; ++n) {
    const bool right = n >= 9 && n < 21;
    c->payline_position[n] = {right ? label_x : -label_x, kLabelY[n]};
    c->line_color[n] = {kLineRgb[n][0], kLineRgb[n][1], kLineRgb[n][2], 1};
  }
  c->console = {0, c->center_y - 90};
  // Stores copies, so the record does not depend on the packs, whose tables were moved in
  // separately.
  for (const TitleArt& t : title_art()) c->symbol_list.emplace(t.title, t.symbols);
  return c;
}

slot_core::LineTable line_table(const Config& c) {
  return {c.payline_position, c.symbol_position, c.line_color, c.font_result};
}

// Once the record exists, a later change of `game_r` no longer moves the geometry. The returned
// reference is to the pointer kept in the application state, so all callers share one record.
const std::shared_ptr<Config>& config() {
  auto& record = App::current().state<ConfigRecord>();
  if (!record.config) record.config = build(parameter().game_r);
  return record.config;
}

std::optional<std::filesystem::path> Config::title_file(std::string_view relative) const {
  return game_core::title_file(game_path, relative);
}

platform::audio::SoundPtr Config::sound(const std::string& path) {
  return sound_cache_.sound(path);
}

void Config::audio_init() {
  // When the title's path cannot be resolved, an empty path is passed on instead of stopping the
  // loading of the other sounds.
  const auto title = [this](const std::string& file) {
    const auto p = title_file("audio/" + file);
    return sound(p ? p->string() : std::string());
  };
  // The button sound comes from the general assets and does not depend on `game_path`.
  audio.button = sound("assets/general/button_press.mp3");
  audio.intro = title("intro.mp3");
  for (int p = 1; p <= 10; ++p) audio.bet_list[p - 1] = title("linebet-" + two_digits(p) + ".mp3");
  for (int p = 1; p <= 25; ++p)
    audio.payline_list[p - 1] = title("payline-" + two_digits(p) + ".mp3");
  audio.reelspin = title("reelspin.mp3");
  audio.play = title("play.mp3");
  audio.scatter = title("scatter.mp3");
  audio.wild = title("wild.mp3");
  audio.win = title("win.mp3");
  audio.freespin_music = title("freespin-music.mp3");
  audio.bigwin = title("bigwin.mp3");
  audio.freespin = title("freespin.mp3");
  audio.freespin_summary = title("freespin-summary.mp3");
  for (int p = 1; p <= 5; ++p)
    audio.reelstop_list[p - 1] = title("reelstop-" + two_digits(p) + ".mp3");
}

// Separate from audio_init(), which leaves `bonus_list` alone. Only positions 0, 2 and 4 are
// written here.
void Config::audio_bonus_init() {
  for (int p : {1, 3, 5}) {
    const auto file = title_file("audio/bonus-" + two_digits(p) + ".mp3");
    audio.bonus_list[p - 1] = sound(file ? file->string() : std::string());
  }
}

// The checks run from cheap to costly, and the key is validated before it is used for the pack
// lookup. The record must also name the same title as `index`, so one title's data cannot be
// matched with another's art.
bool accepts(std::string_view index, const nlohmann::json& game) {
  if (!platform::files::valid_name(index)) return false;
  const TitleArt* pack = game_core::packs::find<TitleArt>(index);
  if (!pack) return false;
  const auto record = slot_core::read_game(game, slot_core::Shape{});
  if (!record || record->index != index) return false;
  // With both end iterators given, lists of different lengths compare unequal instead of being
  // read past the shorter one.
  return std::equal(record->symbol_list.begin(), record->symbol_list.end(), pack->symbols.begin(),
                    pack->symbols.end(), [](const auto& symbol, const TitleSymbol& art) {
                      return symbol.id == art.name;
                    });
}

}  // namespace app::engine::korvane_slot::generic_5x5
