#pragma once

// Blackjack: the table's rules (data/games/<title>.json), the shoe and the open hand, each
// action of `/blackjack_play`, and the return under basic strategy. The table is plain state
// that the operation keeps per player and the maths plays with the same code.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "devserver/catalogue.hpp"
#include "devserver/operations.hpp"

namespace devserver {

class ForcedForms;

namespace blackjack {

// A table's rules, read from its maths record.
struct Rules {
  int decks = 6;
  int cut_card = 78;  // a deal with fewer cards left in the shoe reshuffles it first
  bool dealer_hits_soft_17 = false;
  std::int64_t blackjack_numerator = 3, blackjack_denominator = 2;  // 3:2, a half rounds down
  bool double_after_split = true;
  int splits = 1;  // splits per hand (1: no resplit)
  bool split_aces_one_card = true;
  std::int64_t insurance_pays = 2;  // 2:1
  std::int64_t step_credits = 25;   // credits per stake step
  std::int64_t max_step = 40;       // the highest stake step a deal takes
};

// Reads a maths record of the blackjack family; throws std::runtime_error naming the field.
Rules read_rules(const nlohmann::json& maths);

// A card of the shoe: 0..51, suit by 13s (h, d, c, s), rank 1 (ace) .. 13 (king).
using Card = int;
inline char suite_of(Card c) {
  return "hdcs"[c / 13];
}
inline int index_of(Card c) {
  return c % 13 + 1;
}
// The card `{suite, index}` names, or nothing.
std::optional<Card> card_named(const nlohmann::json& face);

// One of the player's hands.
struct Hand {
  std::vector<Card> cards;
  std::int64_t stake = 0;  // its share of the table's stake, doubled by a double
  bool doubled = false;
  bool done = false;
  bool split_aces = false;  // a hand of split aces takes no card after its second
};

// One player's table: the shoe and the hand in play (none between hands).
struct Table {
  std::vector<Card> shoe;  // drawn from the back
  bool open = false;
  std::int64_t step = 0;
  std::int64_t debited = 0;  // every credit the hand took: deal, double, split, insurance
  std::vector<Hand> hands;
  std::vector<Card> dealer;  // the hole card first, the up card second
  bool acted = false;        // the hand's first action was taken
  std::int64_t insurance = 0;
  // Level awards the hand's deal reply carried (from a hand it stood out): each raises the
  // client's step by one for the rest of the hand.
  std::int64_t raised = 0;
  bool forced = false;  // the hand's cards came from a forced outcome
  bool level_up = false;
  std::int64_t gems = 0;
};

enum class Action { Deal, Hit, Stand, Double, Split, Insurance };

// A card dealt by a step, in dealing order.
struct Dealt {
  bool dealer = false;
  Card card = 0;
  int hand = 0;  // the player's hand it went to
};

// What one step did.
struct Step {
  std::string action;  // the reply's `action`
  std::vector<Dealt> cards;
  std::int64_t debit = 0;  // credits this step takes
  bool complete = false;
  std::int64_t win = 0;  // at completion: every credit returned, the stakes of pushes included
  std::vector<std::int64_t> win_list;  // per hand: its return when it won, else 0
  std::vector<bool> push_list;
  bool blackjack = false;  // the player's hand was a blackjack (the double-up stake)
};

// Best value of cards: the total with an ace counted 11 when that stays at 21 or below.
int hand_value(const std::vector<Card>& cards, bool* soft = nullptr);

// Deals a new hand at `step`: reshuffles at the cut card, puts `on_top` on the shoe in deal
// order, debits the step's stake and deals player, dealer hole, player, dealer. A blackjack, or
// a dealer blackjack behind a ten, completes the hand at once. The table must have no open hand.
Step deal(const Rules& r, Table& t, std::int64_t step, std::mt19937_64& random,
          const std::vector<Card>& on_top = {});
// Plays an action of the open hand; throws RequestError (409 "out_of_turn") for one the hand
// does not allow, leaving the table as it was.
Step act(const Rules& r, Table& t, Action action, std::mt19937_64& random);
// Stands every hand still in play and completes the open hand.
Step stand_out(const Rules& r, Table& t, std::mt19937_64& random);

// The reply's `blackjack_result` of a step (without `awards`).
nlohmann::json result(const Rules& r, const Table& t, const Step& s);

// The table state as stored, and back; a text that does not read gives a fresh table.
std::string store_text(const Table& t);
Table load_text(const std::string& shoe, const std::string& hand);

// What a strategy would do with the open hand.
Action basic_strategy(const Rules& r, const Table& t);

// Paid and returned credits over `hands` hands at `step`, played by basic strategy (never
// insurance) on a generator seeded with `seed`.
struct Return {
  double paid = 0, returned = 0;
  double ratio() const { return paid > 0 ? returned / paid : 0; }
};
Return measure_return(const Rules& r, std::int64_t hands, std::int64_t step, std::uint64_t seed);

}  // namespace blackjack

// Every blackjack table of the catalogue by game id, read and checked once when the server
// starts.
class BlackjackTables {
 public:
  // Throws std::runtime_error naming the file and field of rules that do not fit.
  explicit BlackjackTables(const Catalogue& catalogue);
  const blackjack::Rules* find(std::int64_t id_game) const;
  const std::map<std::int64_t, blackjack::Rules>& all() const { return tables_; }

 private:
  std::map<std::int64_t, blackjack::Rules> tables_;
};

// The rules of a blackjack title by its index; throws std::runtime_error when it has none.
blackjack::Rules blackjack_rules(const Catalogue& catalogue, const std::string& index);

// Registers the form `/blackjack_play` takes: `cards`, the cards on top of the shoe in deal
// order.
void add_blackjack_forms(ForcedForms& forms, const BlackjackTables& tables);

// The `/blackjack_play` operation.
nlohmann::json op_blackjack_play(Context& c, const Body& b);

}  // namespace devserver
