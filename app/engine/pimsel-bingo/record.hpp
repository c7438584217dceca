#pragma once
// The bingo game record and the `bingo_result` of a reply, each read once through the strict
// readers: a record the scene could not draw is refused at routing, a reply that would break the
// draw (a count past the list, a position off the card, a ball with no picture) is refused
// before anything of it is shown.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace app::engine::pimsel_bingo {

// The scene has places for this many cards, patterns and tubes.
inline constexpr int kCardPlaces = 4;
inline constexpr int kPatternPlaces = 13;
inline constexpr int kTubes = 7;
inline constexpr int kTubeColumns = 5;  // balls of a base draw go into draw_count / 5 per tube
inline constexpr int kMostSpots = 20;   // the positions a payline mask names

// `bingo_pattern`.
struct Pattern {
  std::vector<int> pattern;  // spot_count values: 1 where the position belongs to the pattern
  std::int64_t paytable = 0;
};

// The fields of the game record the scene reads.
struct GameRecord {
  std::int64_t id = 0;
  std::string index;
  int card_count = 0;
  int spot_count = 0;
  int column_count = 0;
  int draw_count = 0;
  int draw_extra_count = 0;
  int pattern_count = 0;
  std::vector<Pattern> pattern_list;
  std::vector<std::int64_t> payline_list;  // `spot_mask` of each `bingo_payline`
  int most_balls() const { return draw_count + draw_extra_count; }
};

// The record when the scene can play it: 1 to 4 cards, 1 to 20 spots, at most 13 patterns and
// no more than the list holds (each with a value per spot), a base draw that is a positive
// multiple of 5, and every ball a game can draw within the seven tubes.
std::optional<GameRecord> read_game(const nlohmann::json& game);

// `bingo_card`.
struct Card {
  bool enabled = false;
  std::int64_t bet = 0;
  std::int64_t win = 0;
  std::vector<int> spot_list;
  std::map<int, int> spot_index_list;  // number -> position from 0
  std::vector<int> payline_win_list;
  std::vector<int> pattern_anticipation_list;
  std::vector<int> pattern_win_list;
};

// `bingo_result`.
struct Result {
  std::vector<Card> card_list;
  int card_count = 1;
  std::vector<int> draw_list;
  int draw_count = 0;
  std::int64_t win = 0;
  std::int64_t bet = 0;
  bool extraball = false;
  std::int64_t draw_bet = 0;
  nlohmann::json awards = nlohmann::json::array();
};

// Which request a reply answers, for the draw it must carry.
enum class ReplyKind { Opening, Base, Extra };

// The reply's `bingo_result` when it fits the record: at least `card_count` cards of
// `spot_count` whole numbers, positions below `spot_count`, line and pattern indexes within the
// record's lists, balls 1 to 99, `draw_count` the length of `draw_list` (a base draw the record's
// count; an extra ball one more than `last`'s, its earlier balls unchanged), a `card_count` of at
// least 1, and whole `win`, `bet` and `draw_bet` of at least 0.
std::optional<Result> read_result(const nlohmann::json& bingo_result, const GameRecord& game,
                                  ReplyKind kind, const Result* last);

}  // namespace app::engine::pimsel_bingo
