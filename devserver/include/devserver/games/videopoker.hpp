#pragma once

// Five-card draw video poker, jacks or better: a title's pay table, the deck, the ranking of a
// hand, a usual hold strategy for measuring the return, and `/jacksorbetter_play`.
//
// A hand takes two requests. The deal debits the stake of its level and deals five cards from a
// deck shuffled for that hand, which is kept with the hand; the draw replaces the cards not held
// from the same deck in position order, ranks the final hand and pays it at the deal's level.

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "devserver/operations.hpp"

namespace devserver {

class ForcedForms;

namespace videopoker {

// A playing card: suit letter h, d, c or s and rank 1 (ace) to 13 (king).
struct Card {
  char suite = 'c';
  int index = 1;
  bool operator==(const Card&) const = default;
};
using Hand = std::array<Card, 5>;  // position 1 first

// The ranks a hand can have: 0 pays nothing, 9 is the royal flush.
enum Rank : int {
  kNothing = 0,
  kJacksOrBetter = 1,
  kTwoPair = 2,
  kThreeOfAKind = 3,
  kStraight = 4,
  kFlush = 5,
  kFullHouse = 6,
  kFourOfAKind = 7,
  kStraightFlush = 8,
  kRoyalFlush = 9,
};
inline constexpr int kRanks = 10;

// A hand's rank and the positions (1..5, ascending) of the cards that make it; none for 0.
struct Ranking {
  int rank = kNothing;
  std::vector<int> winners;
};

// Ranks five cards by the jacks-or-better table; an ace counts high or low in a straight.
Ranking rank_hand(const Hand& hand);

// A title's pay table (devserver/data/games/<title>.json): credits paid per rank and level.
struct Maths {
  std::int64_t stake_per_level = 100;
  int levels = 5;
  std::int64_t big_win_multiple = 10;
  // pays[rank][level - 1]; rank 0 pays 0.
  std::array<std::array<std::int64_t, 5>, kRanks> pays{};
  std::int64_t stake(int level) const { return stake_per_level * level; }
  std::int64_t pay(int rank, int level) const;
};

// The names the maths record gives the paying ranks 1..9 (also the client's award pictures).
extern const std::array<const char*, kRanks> kRankNames;

// Reads and checks a maths record; throws std::runtime_error naming the field that does not fit.
Maths read_maths(const nlohmann::json& maths);

// The 52 cards in a fixed order (suits h, d, c, s; ranks 1..13 in each).
std::vector<Card> new_deck();
// A deck shuffled by the server's generator; the next card is taken from the front.
std::vector<Card> shuffled_deck(std::mt19937_64& random);
// Deals the first five cards of `deck` and takes them off it.
Hand deal(std::vector<Card>& deck);
// Replaces the cards at the positions not in `held` (1..5) from the front of `deck`, in
// position order, and takes them off it.
void draw(Hand& hand, std::vector<Card>& deck, const std::vector<int>& held);

// The usual hold strategy, as a ranked list of what to keep: the positions to hold (1..5,
// ascending) for the first entry of the list the hand holds.
std::vector<int> usual_hold(const Hand& hand);

// What the strategy returned over many hands at one level.
struct Return {
  double staked = 0, paid = 0;
  std::array<std::int64_t, kRanks> hands_by_rank{};
  double ratio() const { return staked > 0 ? paid / staked : 0; }
};
// Plays `hands` hands at `level` with the usual hold on a generator seeded with `seed`, through
// the same deal, draw, ranking and pay as the operation.
Return measure_return(const Maths& m, int level, std::int64_t hands, std::uint64_t seed);

// Every video-poker title with maths, read and checked once when the server starts.
class Titles {
 public:
  // Reads the maths of every "card" title whose maths names the family "videopoker"; throws
  // std::runtime_error naming the file and field of the first one that does not fit.
  explicit Titles(const Catalogue& catalogue);
  // The maths of a game id, or nullptr.
  const Maths* find(std::int64_t id_game) const;
  const std::map<std::int64_t, Maths>& all() const { return titles_; }

 private:
  std::map<std::int64_t, Maths> titles_;
};

// The maths of a title by its index; throws std::runtime_error for a title without them.
Maths title_maths(const Catalogue& catalogue, const std::string& index);

// Reads a card of a forced form or a stored hand; nothing when it is not one.
std::optional<Card> read_card(const nlohmann::json& v);
nlohmann::json card_json(const Card& card);

// Registers the form `/jacksorbetter_play` takes: `cards`, the deal's five and then the draw's
// refills, 5 to 10 distinct cards.
void add_forms(ForcedForms& forms);

// The `/jacksorbetter_play` operation: "deal" and "draw".
nlohmann::json op_jacksorbetter_play(Context& c, const Body& b);

}  // namespace videopoker
}  // namespace devserver
