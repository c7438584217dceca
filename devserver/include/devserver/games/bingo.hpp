#pragma once

// The bingo family: a title's maths (cards of numbers in columns, patterns and their pays, the
// extra-ball price), the evaluation of a card against the balls drawn, and `/bingo_latin_play`.
//
// A visit deals its cards with "game"; each "play" draws a new game's base balls and each
// "play_extraball" one more ball at the price the last reply named. Cards and the open game are
// kept per player.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "devserver/operations.hpp"

namespace devserver {

class ForcedForms;

// A card's numbers by position (0-based positions, numbers from 1).
using BingoCard = std::vector<int>;

// A title's maths: the game record's geometry and patterns and the maths record's price rule.
struct BingoMaths {
  int card_count = 4;
  int spot_count = 15;
  int columns = 5;  // the record's `column_count` + 1: spots in a row
  int draw_count = 30;
  int draw_extra_count = 6;
  int ball_count = 60;                  // balls are numbered 1..ball_count
  std::vector<std::uint32_t> patterns;  // bit k: position k belongs to the pattern
  std::vector<std::int64_t> pays;       // per pattern, x the card bet
  std::vector<std::uint32_t> paylines;  // the record's spot masks
  double extraball_return = 0.95;       // what an extra ball returns of its price
  std::int64_t extraball_minimum = 1;   // the lowest price of an extra ball
  int rows() const { return spot_count / columns; }
  // Numbers a column draws its spots from: column j (0-based) holds j*span+1 .. (j+1)*span.
  int column_span() const { return ball_count / columns; }
  int most_balls() const { return draw_count + draw_extra_count; }
};

// Builds a title's maths; throws std::runtime_error naming the field that does not fit.
BingoMaths bingo_maths(const nlohmann::json& record, const nlohmann::json& maths);

// Whether a card holds `spot_count` numbers, each within its column's span, none twice.
bool valid_card(const BingoMaths& m, const BingoCard& card);

// A card of distinct numbers, each column's drawn from its span, top to bottom ascending.
BingoCard deal_card(const BingoMaths& m, std::mt19937_64& random);

// Every ball a game can draw, in draw order: `most_balls()` distinct numbers.
std::vector<int> draw_balls(const BingoMaths& m, std::mt19937_64& random);

// One card's state after some balls: the positions marked, what it won and what is one short.
struct CardOutcome {
  std::uint32_t marked = 0;      // bit k: position k's number has been drawn
  std::int64_t win = 0;          // x the card bet is `pays` of each pattern won
  std::vector<int> patterns;     // 0-based patterns complete
  std::vector<int> paylines;     // 0-based paylines complete
  std::vector<int> anticipated;  // 0-based patterns one number short
};

// Marks `balls` on the card and finds its patterns and paylines, paying `card_bet` times each
// pattern's pay.
CardOutcome evaluate_card(const BingoMaths& m, const BingoCard& card, const std::vector<int>& balls,
                          std::int64_t card_bet);

// The next ball's expected win over the enabled cards (each one-short pattern's pay times the
// card bet, over the balls left), divided by the extra-ball return, rounded up, and at least the
// minimum.
std::int64_t extraball_price(const BingoMaths& m, const std::vector<BingoCard>& cards,
                             const std::vector<bool>& enabled, const std::vector<int>& balls,
                             std::int64_t card_bet);

// What a title returns over many games: base games' stakes and wins, and, buying every extra
// ball offered, what the extra balls cost and paid.
struct BingoReturn {
  double paid = 0, won = 0;
  double extra_paid = 0, extra_won = 0;
  double base_ratio() const { return paid > 0 ? won / paid : 0; }
  double extra_ratio() const { return extra_paid > 0 ? extra_won / extra_paid : 0; }
};

// Plays `games` games at `stake` on fresh cards, all enabled, on a generator seeded with `seed`.
BingoReturn measure_bingo_return(const BingoMaths& m, std::int64_t games, std::int64_t stake,
                                 std::uint64_t seed);

// Every bingo title, read and checked once when the server starts.
class BingoTitles {
 public:
  // Reads every title's maths; throws std::runtime_error naming the file and the field of the
  // first one that does not fit.
  explicit BingoTitles(const Catalogue& catalogue);
  // The maths of a game id, or nullptr.
  const BingoMaths* find(std::int64_t id_game) const;
  const std::map<std::int64_t, BingoMaths>& all() const { return titles_; }

 private:
  std::map<std::int64_t, BingoMaths> titles_;
};

// The maths of a bingo title by its index; throws std::runtime_error for one without maths.
BingoMaths bingo_title_maths(const Catalogue& catalogue, const std::string& index);

// Registers the form `/bingo_latin_play` takes: `cards` (with `enabled`) for the next "game",
// `draw` for the next "play", checked against the titles.
void add_bingo_forms(ForcedForms& forms, const BingoTitles& titles);

// The `/bingo_latin_play` operation.
nlohmann::json op_bingo_latin_play(Context& c, const Body& b);

}  // namespace devserver
