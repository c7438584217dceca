/*
 * Supplies the art, geometry and sounds of the two board-bonus titles and decides whether a game
 * record fits one of them. Static tables are expanded into title packs, which are registered by
 * title and later looked up by the acceptance check. The geometry is computed once and kept in the
 * app's state, so visits share one mutable object. Sound loading resolves paths through that
 * object's game path, which therefore has to be set first.
 */
#include "engine/drovel-slot/5x5_generic/config.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "engine/game_core/packs.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "util/json.hpp"

namespace app::engine::drovel_slot::generic_5x5 {

namespace {

// ---- art tables ----------------------------------------------------------

struct ArtRow {
  const char* name;  // the game record's `id` of the symbol
  const char* file;
  bool scatter = false;
  bool board = false;
  int width_total = 115, height_total = 103, frame_count = 1;
  double frame_time = 2000;
};

// Row order matters: accepts() compares these names with the record's symbol ids position by
// position. Two names may share a picture, as queen and queen_gold do.
constexpr ArtRow kJollyorchard[] = {
    {"ace", "ace.png"},           {"jolly_orchard", "jolly-orchard.png"},
    {"jack", "jack.png"},         {"key", "key.png", true},
    {"king", "king.png"},         {"queen", "queen.png"},
    {"seven", "seven.png", true}, {"splat", "splat.png", true},
    {"queen_gold", "queen.png"},  {"ten", "ten.png"},
    {"wild", "wild.png"},
};

// The safe row describes an animation sheet: 1380 / 115 gives 12 columns and 206 / 103 gives 2
// rows, so its 23 frames fit in 24 places.
constexpr ArtRow kNightheist[] = {
    {"wild", "wild.png"},
    {"judge", "judge.png"},
    {"car", "car.png"},
    {"cop", "cop.png"},
    {"girl", "girl.png"},
    {"ace", "ace.png"},
    {"king", "king.png"},
    {"queen", "queen.png"},
    {"jack", "jack.png"},
    {"ten", "ten.png"},
    {"vault", "vlt.png", false, true},
    {"safe", "safe.png", true, false, 1380, 206, 23, 1000},
    {"siren", "siren.png"},
};

// The row count is deduced from the array, so tables of different lengths need no separate size.
// Fields without a column in ArtRow, such as the frame width and height, keep their TitleSymbol
// defaults.
template <std::size_t N>
std::vector<TitleSymbol> art(const ArtRow (&rows)[N]) {
  std::vector<TitleSymbol> out;
  for (const ArtRow& r : rows) {
    TitleSymbol s;
    s.name = r.name;
    s.filename = r.file;
    s.scatter = r.scatter;
    s.board = r.board;
    s.width_total = r.width_total;
    s.height_total = r.height_total;
    s.frame_count = r.frame_count;
    s.frame_time = r.frame_time;
    out.push_back(std::move(s));
  }
  return out;
}

// ---- geometry ------------------------------------------------------------

constexpr float kLineY[20] = {-30, -200, 140, -175, 165, -141, 131, -107, 97,  -23,
                              12,  -56,  160, -192, 148, -158, 46,  -90,  114, 80};

constexpr float kLineRgb[25][3] = {
    {1, 0.75f, 0.75f}, {0.5f, 0.75f, 0.75f}, {0.437f, 0.625f, 0.625f}, {0.187f, 0.5f, 0.5f},
    {0.75f, 0.75f, 1}, {0.75f, 0.75f, 0.5f}, {0.625f, 0.625f, 0.437f}, {0.5f, 0.5f, 0.187f},
    {0.75f, 1, 0.75f}, {0.75f, 0.5f, 0.75f}, {0.625f, 0.437f, 0.625f}, {0.5f, 0.187f, 0.5f},
    {1, 0.75f, 1},     {0.5f, 0.75f, 0.5f},  {0.437f, 0.625f, 0.437f}, {0.5f, 0.187f, 0.5f},
    {1, 1, 0.75f},     {0.5f, 0.5f, 0.75f},  {0.437f, 0.437f, 0.625f}, {0.187f, 0.187f, 0.5f},
    {0.75f, 1, 1},     {0.75f, 0.5f, 0.5f},  {0.625f, 0.437f, 0.437f}, {0.5f, 0.187f, 0.187f},
    {1, 1, 1}};

// The most a board's square may multiply.
constexpr std::int64_t kMaxMultiplier = 1'000'000;

// Per-app holder for the shared record; the pointer is null until config() first fills it.
struct ConfigRecord {
  std::shared_ptr<Config> config;
};

}  // namespace

std::vector<TitleArt> title_art() {
  // Strip set 0 is a real choice and differs from nullopt, which names no set.
  return {{"jollyorchard", art(kJollyorchard), 0, ""},
          {"nightheist", art(kNightheist), std::nullopt, "nightheist"}};
}

void register_packs() {
  for (TitleArt& t : title_art()) {
    // The key is copied first because t, which owns the title string, is moved from in the same
    // call.
    const std::string title = t.title;
    game_core::packs::add(title, std::move(t));
  }
}

float size_offset(float game_r) {
  // The larger limit is tested first and both tests are strict: 1000 gives 8 and 961 gives 0.
  if (game_r > 1000) return 15;
  if (game_r > 961) return 8;
  return 0;
}

std::shared_ptr<Config> build(float game_r) {
  auto c = std::make_shared<Config>();
  c->title = "5x5_generic";
  c->center_x = c->screen_width / 2;
  c->center_y = c->screen_height / 2;
  c->size_offset = size_offset(game_r);
  const float s = c->size_offset;
  // With game_r at 1040 the offset is 15, so the reels stand at -275, -130, 0, 130 and 275; just
  // the outer two are shifted.
  const float reel_x[5] = {-game_r / 4 - s, -game_r / 8, 0, game_r / 8, game_r / 4 + s};
  for (int k = 0; k < 5; ++k) c->reel_position[k] = {reel_x[k], -14};
  const float row_y[3] = {c->SYMBOL_LINE_1, c->SYMBOL_LINE_2, c->SYMBOL_LINE_3};
  // Cells run row by row, five to a row: cell 7 is column 2 of row 1, which lands at {0, -14}.
  for (int cell = 0; cell < 15; ++cell)
    c->symbol_position[cell] = {reel_x[cell % 5], -14 + row_y[cell / 5]};
  const float anchor_x = game_r / 1.3f - 435;
  // The first nine line anchors go on the left and the other eleven on the right. With game_r at
  // 1040, anchor_x is about 1040 / 1.3 - 435 = 365.
  for (int n = 0; n < 20; ++n) c->payline_position[n] = {n < 9 ? -anchor_x : anchor_x, kLineY[n]};
  for (int n = 0; n < 25; ++n)
    c->line_color[n] = {kLineRgb[n][0], kLineRgb[n][1], kLineRgb[n][2], 1};
  c->console = {0, c->center_y - 90};
  for (const TitleArt& t : title_art()) c->symbol_list.emplace(t.title, t.symbols);
  return c;
}

slot_core::LineTable line_table(const Config& c) {
  slot_core::LineTable table{c.payline_position, c.symbol_position, c.line_color, c.font_result};
  table.lift = 18;
  return table;
}

const std::shared_ptr<Config>& config() {
  auto& record = App::current().state<ConfigRecord>();
  // A later change of game_r does not move anything, because the geometry is not rebuilt while the
  // record exists.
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
  // Returns a loader bound to one folder below the title's own. The folder is captured by value
  // because the inner lambda is called after the outer call has ended.
  const auto from = [this](const std::string& folder) {
    return [this, folder](const std::string& file) {
      const auto p = title_file(folder + file);
      return sound(p ? p->string() : std::string());
    };
  };
  const auto title = from("audio/");
  const auto board = from("board/audio/");
  // The button sound is a shared asset, so its path bypasses title_file().
  audio.button = sound("assets/general/button_press.mp3");
  audio.intro = title("intro.mp3");
  // Every bet entry asks for the same file, and so do the payline and reel-stop entries below; the
  // arrays let callers index by position all the same.
  for (auto& s : audio.bet_list) s = title("linebet-01.mp3");
  for (auto& s : audio.payline_list) s = title("payline-01.mp3");
  for (auto& s : audio.reelstop_list) s = title("reelstop.mp3");
  audio.reelspin = title("reelspin.mp3");
  audio.reelstop = title("reelstop.mp3");
  audio.play = title("play.mp3");
  audio.wild = title("wild.mp3");
  audio.win = title("win.mp3");
  audio.freespin_music = title("freespin-music.mp3");
  audio.any_safe_stop = title("any-safe-stop.mp3");
  audio.pick_a_win = title("pick-a-win.mp3");
  audio.pick_a_win_safe_open = title("pick-a-win-safe-open.mp3");
  audio.pick_a_win_music = title("pick-a-win-music.mp3");
  audio.feature_announce = title("feature-announce.mp3");
  audio.board_background = board("board-background.mp3");
  audio.dice_roll = board("dice-roll.mp3");
  audio.running = board("running.mp3");
  audio.punch_up = board("punch-up.mp3");
  audio.dapple_start = board("dapple-start.mp3");
  audio.dapple = board("dapple.mp3");
  audio.bofin = board("bofin.mp3");
  audio.zub = board("zub.mp3");
  audio.feature_end = board("feature-end.mp3");
  audio.bigwin = title("bigwin.mp3");
  audio.freespin = title("freespin.mp3");
  audio.freespin_summary = title("freespin-summary.mp3");
  audio.scatter = title("scatter.mp3");
  audio.bigwin_countup = title("bigwin-countup.mp3");
  audio.decide_gamble = title("decide-gamble.mp3");
  audio.main = title("main.mp3");
}

void Config::audio_bonus_init() {
  const char* files[5] = {"bonus-01.mp3", nullptr, "bonus-03.mp3", nullptr, "bonus-05.mp3"};
  for (std::size_t i = 0; i < 5; ++i) {
    // Null names mark gaps, so positions 0, 2 and 4 are loaded while 1 and 3 keep what they held.
    if (!files[i]) continue;
    const auto p = title_file(std::string("audio/") + files[i]);
    audio.bonus_list[i] = sound(p ? p->string() : std::string());
  }
}

slot_core::Shape shape_of(const TitleArt& pack) {
  // The 20 lines match the size of payline_position; a higher limit would need more anchors there
  // and in kLineY.
  return slot_core::Shape{.rows = 3, .max_lines = 20, .strip_set = pack.strip_set};
}

std::optional<std::vector<std::array<std::int64_t, 18>>> read_boards(const nlohmann::json& symbol) {
  const nlohmann::json& boards = util::json::field(symbol, "game_boards");
  // Between 1 and 100 boards are accepted, so a returned list is never empty.
  if (!boards.is_array() || boards.empty() || boards.size() > 100) return std::nullopt;
  std::vector<std::array<std::int64_t, 18>> out;
  for (const nlohmann::json& b : boards) {
    if (!b.is_array() || b.size() != 18) return std::nullopt;
    auto& board = out.emplace_back();
    for (std::size_t i = 0; i < 18; ++i) {
      const auto m = util::json::as_whole(b[i], 0, kMaxMultiplier);
      // One bad multiplier rejects the whole list, not just its board, so callers never get a
      // partial result.
      if (!m) return std::nullopt;
      board[i] = *m;
    }
  }
  return out;
}

bool accepts(std::string_view index, const nlohmann::json& game) {
  // The key is checked as a name before it is used for the pack lookup.
  if (!platform::files::valid_name(index)) return false;
  const TitleArt* pack = game_core::packs::find<TitleArt>(index);
  if (!pack) return false;
  // The pack has to be found first, since its strip set is part of the shape the record is read
  // against.
  const auto record = slot_core::read_game(game, shape_of(*pack));
  if (!record || record->index != index) return false;
  // The four-iterator form also requires equal lengths, so a record with a missing or extra symbol
  // fails. The loop below relies on this when it indexes both lists with one i.
  if (!std::equal(record->symbol_list.begin(), record->symbol_list.end(), pack->symbols.begin(),
                  pack->symbols.end(),
                  [](const auto& symbol, const TitleSymbol& art) { return symbol.id == art.name; }))
    return false;
  // Boards are demanded just where the art marks a board symbol: the vault row in nightheist. The
  // jollyorchard table marks none, so it passes without any.
  for (std::size_t i = 0; i < pack->symbols.size(); ++i)
    if (pack->symbols[i].board && !read_boards(record->symbol_list[i].record)) return false;
  return true;
}

}  // namespace app::engine::drovel_slot::generic_5x5
