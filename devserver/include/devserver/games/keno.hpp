#pragma once

// The keno family: a title's maths, the evaluation of one draw and `/keno_play`.
//
// A play stakes the chosen bet option times 25 on 2 to 10 picks; 20 distinct balls are drawn
// from the card. The ticket pays its pay-table entry for the hits times the stake unit; the
// title's special balls (draw positions of the game record's `special_list`) multiply a paying
// ticket, and on a split card 18 or more balls in one half pay the split prize besides.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "devserver/operations.hpp"

namespace devserver {

class ForcedForms;

// How a title's special balls pay.
enum class KenoFamily {
  Flint,  // one special ball hit multiplies the ticket by m1, all of them by m2
  Tess,   // no special rule
  Orbit,  // a special ball hit on a paying ticket is a special win: the ticket pays x multiplier
};

// A title's maths: the card and the pay tables from the game record, the special rule from the
// title's maths record (never sent to the client).
struct KenoMaths {
  KenoFamily family = KenoFamily::Tess;
  int spot_count = 80;
  int card_split = 40;  // the last number of the card's top half
  int pick_min = 2;
  int pick_max = 10;
  int ball_count = 20;
  std::vector<int> special_positions;               // 1-based draw positions
  std::vector<std::vector<std::int64_t>> paytable;  // [picks - 1][hits - 1], x stake unit
  std::vector<std::int64_t> paytable_split;         // [balls in one half - 1], x stake unit
  std::int64_t m1 = 1, m2 = 1;                      // Flint
  std::int64_t orbit_multiplier = 1;                // Orbit
  bool split_pays = false;
  // The ticket's entry for a pick count and a hit count; 0 where the table has none.
  std::int64_t pays(int picks, int hits) const;
};

// A stake unit is the bet option times this.
inline constexpr std::int64_t kKenoModifier = 25;

// Builds a title's maths; throws std::runtime_error naming the field of a record or maths that
// do not fit.
KenoMaths keno_maths(const nlohmann::json& record, const nlohmann::json& maths);

// One draw's outcome for a set of picks at a stake unit.
struct KenoOutcome {
  std::vector<bool> matched;  // per drawn ball, in draw order
  int match_count = 0;
  std::int64_t ticket_win = 0;  // the pay-table prize, multiplied
  std::int64_t special_multiplier = 1;
  bool special_win = false;
  int split_count = 0;  // balls in the fuller half
  std::int64_t split_win = 0;
  std::int64_t win() const { return ticket_win + split_win; }
};

// Evaluates a draw: `picks` are distinct numbers 1..spot_count, `balls` the drawn numbers in
// draw order. Both are trusted to fit the title.
KenoOutcome evaluate_keno(const KenoMaths& m, const std::vector<int>& picks,
                          const std::vector<int>& balls, std::int64_t unit);

// `ball_count` distinct numbers of the card drawn uniformly, in draw order.
std::vector<int> draw_balls(const KenoMaths& m, std::mt19937_64& random);

// What a title returns for one pick count over many rounds at a stake unit of 1.
struct KenoReturn {
  double paid = 0, ticket = 0, split = 0;
  double ratio() const { return paid > 0 ? (ticket + split) / paid : 0; }
};

// Plays `rounds` draws on the picks 1..`picks` with a generator seeded with `seed`, through the
// operation's own draw and evaluation.
KenoReturn measure_keno_return(const KenoMaths& m, int picks, std::int64_t rounds,
                               std::uint64_t seed);

// The exact return of a pick count, from the hypergeometric odds of each hit count.
double exact_keno_return(const KenoMaths& m, int picks);

// Every keno title, read and checked once when the server starts.
class KenoTitles {
 public:
  KenoTitles() = default;
  // Reads every keno title of the catalogue that has maths (one without is not played); throws
  // std::runtime_error naming the file and the field of the first one that does not fit.
  explicit KenoTitles(const Catalogue& catalogue);
  // The maths of a game id, or nullptr for a game that is not keno.
  const KenoMaths* find(std::int64_t id_game) const;
  const std::map<std::int64_t, KenoMaths>& all() const { return titles_; }

 private:
  std::map<std::int64_t, KenoMaths> titles_;
};

// The maths of a keno title by its index; throws std::runtime_error for an unknown one.
KenoMaths keno_title_maths(const Catalogue& catalogue, const std::string& index);

// Registers the form `/keno_play` takes: `{balls}`, a draw that some keno title can make.
void add_keno_forms(ForcedForms& forms, const KenoTitles& titles);

// The `/keno_play` operation.
nlohmann::json op_keno_play(Context& c, const Body& b);

}  // namespace devserver
