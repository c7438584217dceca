#pragma once
// The records the reel engines share with the server: the slot fields of a game record and the
// `results` of a spin reply, each checked whole before anything of it is used.

#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "util/player.hpp"

namespace app::engine::slot_core {

using Json = nlohmann::json;

inline constexpr int kReelCount = 5;
// The largest credit or gem amount a reply may carry; anything above it is refused.
inline constexpr std::int64_t kMaxAmount = util::player::kMaxAmount;

// What an engine needs of a title's reels.
struct Shape {
  int rows = 3;        // window rows
  int max_lines = 25;  // paylines the engine can draw
  std::size_t min_strip = 5;
  // None: `reel_list` holds one strip per reel. Given: it holds a list of such strip sets and
  // the record takes the set at this 0-based position.
  std::optional<std::size_t> strip_set;
};

struct GameSymbol {
  std::string id;                                 // the server's name of the symbol
  std::string display;                            // its name in the win caption
  std::array<double, kReelCount> distribution{};  // per reel; above 0: the reel can show it
  Json record;  // the whole entry, for the fields an engine reads of its own
};

struct GameRecord {
  std::int64_t id = 0;
  std::string index;
  int line_count = 0;
  int reel_column_count = kReelCount;
  int reel_row_count = 3;
  std::vector<std::vector<int>> reel_list;                // 0-based symbol ids per reel
  std::vector<std::array<int, kReelCount>> payline_list;  // 0-based window cell per reel
  std::vector<GameSymbol> symbol_list;                    // entry i is symbol id i
};

// One paying line: payline `line` (0-based) pays `win` for `count` of symbol `symbol` (0-based).
struct LineWin {
  int line = 0;
  std::int64_t win = 0;
  int symbol = 0;
  int count = 0;
};

struct Results {
  std::array<int, kReelCount> reel_spin{};  // 0-based stop per reel
  std::int64_t win = 0;
  std::int64_t bet = 0;
  Json awards = Json::array();  // records, in the order they are to be shown
  int freespin_session = 0;
  std::int64_t freespin_award = 0;
  std::int64_t freespin_index = 0;
  std::int64_t freespin_win = 0;
  std::vector<LineWin> payline_win_list;  // ascending line number
  std::optional<std::int64_t> payline_win;
  std::vector<std::uint8_t> payline_win_reel;  // one 0/1 per window cell, cell order
  std::vector<std::uint8_t> scatter_win_reel;
  std::int64_t scatter_win = 0;
  Json player = Json::object();
  Json bonus_award;  // null when the spin won no bonus
};

// Checks an engine's own form of `bonus_award`; true when the engine can play it.
using BonusCheck = std::function<bool(const Json& bonus_award)>;

// The slot fields of a game record, when every one is usable by an engine of `shape`: 5 reels,
// `shape.rows` rows, 1 to `max_lines` lines, strips (of the chosen strip set) of at least
// `min_strip` known symbols, each line's cells inside the window. Otherwise nothing, with the first
// bad field in `error`.
std::optional<GameRecord> read_game(const Json& game, const Shape& shape,
                                    std::string* error = nullptr);

// A spin reply's `results` checked against the game it was played on: stops on their strips,
// line keys plain decimals below `line_count`, symbol ids and counts in range, per-cell lists of
// one 0/1 per cell, amounts within 0 ... kMaxAmount, a `player` that `util::player::usable`
// takes, a `bonus_award` (when present) accepted by
// `bonus` (none given: refused). Otherwise nothing, with the first bad field in `error`.
std::optional<Results> read_results(const Json& results, const GameRecord& game,
                                    const BonusCheck& bonus, std::string* error = nullptr);

// Whether the spin after a reply with this free-spin state is free (a session is running).
constexpr bool spin_is_free(int freespin_session) {
  return freespin_session >= 1 && freespin_session <= 3;
}

}  // namespace app::engine::slot_core
