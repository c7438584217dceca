// Blackjack on the dev server.
//
// [SECTION] rules     the table's rules from its maths record
// [SECTION] table     the shoe, dealing, the actions and the settlement
// [SECTION] reply     the reply's record and the stored state
// [SECTION] strategy  basic strategy and the measured return
// [SECTION] operation the tables read at start, the forced form and `/blackjack_play`

#include "devserver/games/blackjack.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "devserver/games/forced.hpp"
#include "devserver/games/games.hpp"
#include "devserver/games/round.hpp"

namespace devserver {
namespace blackjack {
namespace {

using nlohmann::json;

// Throws for a bad field of the rules record. The BlackjackTables constructor catches it and puts
// the record's path in front, so the text here needs only the field and the reason.
[[noreturn]] void bad_rules(const std::string& field, const std::string& why) {
  throw std::runtime_error("field '" + field + "': " + why);
}

// Reads a required integer within lo..hi, both ends included. A missing field and a JSON float
// such as 6.0 are refused alike; there are no defaults.
std::int64_t whole(const json& m, const char* field, std::int64_t lo, std::int64_t hi) {
  const auto it = m.find(field);
  if (it == m.end() || !it->is_number_integer()) bad_rules(field, "must be a whole number");
  const auto v = it->get<std::int64_t>();
  if (v < lo || v > hi) bad_rules(field, "is out of range");
  return v;
}

bool flag(const json& m, const char* field) {
  const auto it = m.find(field);
  if (it == m.end() || !it->is_boolean()) bad_rules(field, "must be true or false");
  return it->get<bool>();
}

// Refuses an action the hand's state does not allow. It does not return, so callers may rely on
// the checked condition afterwards, as act does when it dereferences the current hand.
[[noreturn]] void out_of_turn(const char* why) {
  throw RequestError(409, "out_of_turn", why);
}

}  // namespace

// [SECTION] rules ---

Rules read_rules(const json& m) {
  if (!m.is_object() || m.value("family", "") != "blackjack")
    bad_rules("family", "must be \"blackjack\"");
  Rules r;
  // decks is read first because the upper bound of cut_card depends on it.
  r.decks = static_cast<int>(whole(m, "decks", 1, 8));
  // The bounds keep at least 20 cards in the shoe when a hand starts and let a fresh shoe give at
  // least 20 cards before it is due for a shuffle. With 6 decks the range is 20 to 292.
  r.cut_card = static_cast<int>(whole(m, "cut_card", 20, 52 * r.decks - 20));
  r.dealer_hits_soft_17 = flag(m, "dealer_hits_soft_17");
  // The payout is kept as two integers so that settle can work in whole credits. Both must be at
  // least 1, which also rules out a division by zero there.
  const auto pays = m.find("blackjack_pays");
  if (pays == m.end() || !pays->is_array() || pays->size() != 2 ||
      !(*pays)[0].is_number_integer() || !(*pays)[1].is_number_integer() ||
      (*pays)[0].get<std::int64_t>() < 1 || (*pays)[1].get<std::int64_t>() < 1)
    bad_rules("blackjack_pays", "must be [numerator, denominator]");
  r.blackjack_numerator = (*pays)[0].get<std::int64_t>();
  r.blackjack_denominator = (*pays)[1].get<std::int64_t>();
  // What the table's code plays; a record asking for anything else does not fit it.
  if (!flag(m, "double_any_two")) bad_rules("double_any_two", "only true is played");
  if (flag(m, "surrender")) bad_rules("surrender", "only false is played");
  if (!flag(m, "peek")) bad_rules("peek", "only true is played");
  r.double_after_split = flag(m, "double_after_split");
  // One split at most, so a table has one or two hands; act and the strategy treat a hand count of
  // 1 as not yet split.
  r.splits = static_cast<int>(whole(m, "splits", 0, 1));
  r.split_aces_one_card = flag(m, "split_aces_one_card");
  r.insurance_pays = whole(m, "insurance_pays", 1, 10);
  r.step_credits = whole(m, "step_credits", 2, 100000);
  r.max_step = whole(m, "max_step", 1, 1000);
  return r;
}

// Turns a {suite, index} face into a card number 0 to 51, or nothing when the face is malformed.
// Suites take blocks of 13 in the order h, d, c, s: suite c with index 1 gives 2 * 13 + 0 = 26.
std::optional<Card> card_named(const json& face) {
  if (!face.is_object()) return std::nullopt;
  const auto suite = face.find("suite");
  const auto index = face.find("index");
  if (suite == face.end() || !suite->is_string() || index == face.end() ||
      !index->is_number_integer())
    return std::nullopt;
  const auto& s = suite->get_ref<const std::string&>();
  const auto i = index->get<std::int64_t>();
  const auto at = std::string_view("hdcs").find(s);
  // The length test is needed besides the search: an empty string or "hd" is also found at
  // position 0 and would otherwise pass as h.
  if (s.size() != 1 || at == std::string_view::npos || i < 1 || i > 13) return std::nullopt;
  return static_cast<Card>(at * 13 + static_cast<std::size_t>(i - 1));
}

// [SECTION] table ---

int hand_value(const std::vector<Card>& cards, bool* soft) {
  int total = 0;
  bool ace = false;
  for (const Card c : cards) {
    const int i = index_of(c);
    // Jack, queen and king have indexes 11 to 13 and count as 10.
    total += std::min(i, 10);
    ace = ace || i == 1;
  }
  const bool counts_eleven = ace && total + 10 <= 21;
  if (soft) *soft = counts_eleven;
  return counts_eleven ? total + 10 : total;
}

namespace {

// Replaces whatever is left of the shoe with all the decks, shuffled by the caller's generator, so
// a fixed seed repeats the same order.
void reshuffle(const Rules& r, Table& t, std::mt19937_64& random) {
  t.shoe.clear();
  for (int d = 0; d < r.decks; ++d)
    for (Card c = 0; c < 52; ++c) t.shoe.push_back(c);
  std::shuffle(t.shoe.begin(), t.shoe.end(), random);
}

Card draw(const Rules& r, Table& t, std::mt19937_64& random) {
  // The cut card keeps this from happening in play; a shoe run dry is refilled all the same.
  if (t.shoe.empty()) reshuffle(r, t, random);
  // The next card is the last element, so taking it moves no others. deal relies on this when it
  // puts forced cards on top.
  const Card c = t.shoe.back();
  t.shoe.pop_back();
  return c;
}

// Gives a card to a hand and also records it in the step, in draw order, which is where the
// reply's card_list comes from.
void to_player(const Rules& r, Table& t, Step& s, std::size_t hand, std::mt19937_64& random) {
  const Card c = draw(r, t, random);
  t.hands[hand].cards.push_back(c);
  s.cards.push_back({false, c, static_cast<int>(hand)});
}

void to_dealer(const Rules& r, Table& t, Step& s, std::mt19937_64& random) {
  const Card c = draw(r, t, random);
  t.dealer.push_back(c);
  s.cards.push_back({true, c, 0});
}

bool is_blackjack(const std::vector<Card>& cards) {
  return cards.size() == 2 && hand_value(cards) == 21;
}

// A blackjack counts only on an unsplit hand. An ace and a ten made after a split is a plain 21,
// paid even money, and loses to a dealer blackjack.
bool player_blackjack(const Table& t) {
  return t.hands.size() == 1 && is_blackjack(t.hands[0].cards);
}

// The dealer's second card is the one face up; the first stays hidden until the hand completes.
bool ace_up(const Table& t) {
  return t.dealer.size() >= 2 && index_of(t.dealer[1]) == 1;
}

// Hands are played in order, the first one not done being the one in play. The done flags alone
// decide this, so a hand settled straight from the deal can still be returned here after the table
// has closed.
std::optional<std::size_t> current(const Table& t) {
  for (std::size_t i = 0; i < t.hands.size(); ++i)
    if (!t.hands[i].done) return i;
  return std::nullopt;
}

// Completes the hand: the dealer draws when some hand still stands, and every hand is paid.
void settle(const Rules& r, Table& t, Step& s, std::mt19937_64& random, bool dealer_draws) {
  // When every hand is over 21 the result is fixed, so the dealer takes no card.
  const bool live = std::any_of(t.hands.begin(), t.hands.end(),
                                [](const Hand& h) { return hand_value(h.cards) <= 21; });
  if (dealer_draws && live && !is_blackjack(t.dealer)) {
    for (;;) {
      bool soft = false;
      const int v = hand_value(t.dealer, &soft);
      // The dealer stops at 18 or more and at a hard 17. On a soft 17, such as ace and 6, it draws
      // again only if the rules say so.
      if (v > 17 || (v == 17 && !(soft && r.dealer_hits_soft_17))) break;
      to_dealer(r, t, s, random);
    }
  }
  const int dealer = hand_value(t.dealer);
  const bool dealer_bj = is_blackjack(t.dealer);
  const bool bj = player_blackjack(t);
  s.win = 0;
  s.win_list.clear();
  s.push_list.clear();
  // The order of the cases matters. A bust loses first, even if the dealer busts too, and both
  // blackjack cases come before the totals are compared, since a blackjack and a three-card 21
  // have the same value.
  for (const Hand& h : t.hands) {
    const int v = hand_value(h.cards);
    std::int64_t back = 0;
    bool push = false;
    if (v > 21) {
      back = 0;
    } else if (bj && dealer_bj) {
      push = true;
    } else if (bj) {
      // Multiplying before dividing keeps the fraction, and the division then rounds the bonus
      // down. At 3 to 2, a stake of 100 returns 100 + 150 = 250, and a stake of 25 returns 25 + 37
      // = 62.
      back = h.stake + h.stake * r.blackjack_numerator / r.blackjack_denominator;
    } else if (dealer_bj) {
      back = 0;
    } else if (dealer > 21 || v > dealer) {
      back = 2 * h.stake;
    } else if (v == dealer) {
      push = true;
    }
    // A push returns the stake in the total, while its win_list entry stays 0 and push_list marks
    // it.
    s.win += push ? h.stake : back;
    s.win_list.push_back(back);
    s.push_list.push_back(push);
  }
  // Insurance is paid on top of the hands and includes its own stake. With a stake of 100,
  // insurance of 50 and a rate of 2, the lost hand gives 0 and insurance gives 50 * 3 = 150,
  // exactly what was debited.
  if (t.insurance > 0 && dealer_bj) s.win += t.insurance * (1 + r.insurance_pays);
  s.blackjack = bj;
  s.complete = true;
  t.open = false;
}

// Play moves on to the next hand still in play, or the hand completes.
void advance(const Rules& r, Table& t, Step& s, std::mt19937_64& random) {
  if (!current(t)) settle(r, t, s, random, true);
}

}  // namespace

// Starts a hand on a closed table, keeping its shoe from the hand before. The step returned is
// already complete when the cards decide the hand at once; otherwise the table stays open for act.
Step deal(const Rules& r, Table& t, std::int64_t step, std::mt19937_64& random,
          const std::vector<Card>& on_top) {
  if (t.open) throw std::logic_error("blackjack: a deal over an open hand");
  // The cut card is looked at only between hands, so passing it in the middle of one causes no
  // shuffle.
  if (static_cast<int>(t.shoe.size()) < r.cut_card) reshuffle(r, t, random);
  // Walks the list backwards because cards are drawn from the end: for a, b, c it pushes c, b, a,
  // and the draws then give a, b, c.
  for (auto it = on_top.rbegin(); it != on_top.rend(); ++it) {
    // The forced card is taken out of the shoe where it lies, so the shoe keeps its count.
    const auto copy = std::find(t.shoe.begin(), t.shoe.end(), *it);
    if (copy != t.shoe.end()) t.shoe.erase(copy);
    t.shoe.push_back(*it);
  }
  const std::int64_t stake = step * r.step_credits;
  // The shoe is moved out before the reset, which clears every other field of the last hand, the
  // forced and award fields included. The caller must therefore set those after deal returns.
  std::vector<Card> shoe = std::move(t.shoe);
  t = Table{};
  t.shoe = std::move(shoe);
  t.open = true;
  t.step = step;
  t.debited = stake;
  t.hands.push_back(Hand{{}, stake});
  Step s;
  s.action = "deal";
  s.debit = stake;
  // The order of these four draws is the order in which forced cards land: player, dealer's hidden
  // card, player, dealer's up card.
  to_player(r, t, s, 0, random);
  to_dealer(r, t, s, random);
  to_player(r, t, s, 0, random);
  to_dealer(r, t, s, random);
  // A player's blackjack ends the hand at once, also against an ace, so no insurance is offered on
  // it. The dealer draws nothing and the result is a win or a push.
  if (player_blackjack(t)) {
    settle(r, t, s, random, false);
  } else if (index_of(t.dealer[1]) >= 10 && is_blackjack(t.dealer)) {
    // The dealer peeks behind a ten: its blackjack ends the hand before any action.
    settle(r, t, s, random, false);
  }
  return s;
}

// Plays one action on the hand in play. The step's debit is only what this action adds to the
// stake, and the caller must take it from the player. When the last hand is done, the returned
// step also holds the settlement.
Step act(const Rules& r, Table& t, Action action, std::mt19937_64& random) {
  if (action == Action::Deal) throw std::logic_error("blackjack: a deal is not an action");
  if (!t.open) out_of_turn("no hand is open");
  const auto at = current(t);
  if (!at) out_of_turn("no hand is in play");
  const std::size_t i = *at;
  const Hand& h = t.hands[i];
  // Everything that can be refused is checked before the table is touched, so a refused action
  // leaves it as it was. The same conditions decide the option flags in result and the choices of
  // basic_strategy, and must change together with them.
  switch (action) {
    case Action::Insurance:
      if (t.acted || !ace_up(t)) out_of_turn("insurance is only the first action against an ace");
      break;
    case Action::Double:
      if (h.cards.size() != 2 || h.split_aces || (t.hands.size() > 1 && !r.double_after_split))
        out_of_turn("this hand cannot double");
      break;
    case Action::Split:
      if (r.splits < 1 || t.hands.size() != 1 || h.cards.size() != 2 ||
          index_of(h.cards[0]) != index_of(h.cards[1]))
        out_of_turn("this hand cannot split");
      break;
    default:
      break;
  }
  Step s;
  if (!t.acted && ace_up(t)) {
    // Behind an ace the dealer's blackjack shows on the first action, which it leaves unplayed.
    t.acted = true;
    if (action == Action::Insurance) {
      // Half the stake, rounded up: 25 gives 13. Insurance needs acted to be false, so it cannot
      // be taken twice or after another action.
      t.insurance = (t.hands[0].stake + 1) / 2;
      t.debited += t.insurance;
      s.debit = t.insurance;
      s.action = "insurance";
    }
    if (is_blackjack(t.dealer)) {
      // The action asked for is dropped here: a double against a dealer's blackjack adds no debit
      // and draws no card.
      if (action != Action::Insurance) s.action = "dealer_blackjack";
      settle(r, t, s, random, false);
      return s;
    }
    // Without a dealer blackjack, insurance leaves the hand in play and the player still has to
    // act on it. Its stake stays in the debited total and is not paid back.
    if (action == Action::Insurance) return s;
  }
  t.acted = true;
  switch (action) {
    case Action::Hit:
      s.action = "hit";
      to_player(r, t, s, i, random);
      // A hand at 21 or above is finished without waiting for a stand.
      if (hand_value(t.hands[i].cards) >= 21) t.hands[i].done = true;
      break;
    case Action::Stand:
      s.action = "stand";
      t.hands[i].done = true;
      break;
    case Action::Double: {
      s.action = "double";
      Hand& d = t.hands[i];
      // The debit is the stake before doubling. A stake of 100 debits 100 more and then stands at
      // 200, which settle pays against.
      s.debit = d.stake;
      t.debited += d.stake;
      d.stake *= 2;
      d.doubled = true;
      to_player(r, t, s, i, random);
      t.hands[i].done = true;
      break;
    }
    case Action::Split: {
      s.action = "split";
      Hand second;
      // The second hand takes the second card and an equal stake. The pair was matched by index,
      // so a king and a queen do not split although both count 10.
      second.stake = t.hands[0].stake;
      second.cards.push_back(t.hands[0].cards[1]);
      t.hands[0].cards.pop_back();
      t.hands.push_back(second);
      s.debit = second.stake;
      t.debited += second.stake;
      // Read before the new cards arrive, while the first hand holds just the card that was split.
      const bool aces = index_of(t.hands[0].cards[0]) == 1;
      to_player(r, t, s, 0, random);
      to_player(r, t, s, 1, random);
      // Split aces held to one card are done at once, as is a hand that reached 21. If both are
      // done, the call to advance below settles within this same step.
      for (Hand& each : t.hands) {
        each.split_aces = aces && r.split_aces_one_card;
        if (each.split_aces || hand_value(each.cards) >= 21) each.done = true;
      }
      break;
    }
    default:
      break;
  }
  advance(r, t, s, random);
  return s;
}

// Finishes an abandoned hand as if the player stood on every hand left. The dealer plays on as
// usual, so it can still win. A closed table is left unchanged.
Step stand_out(const Rules& r, Table& t, std::mt19937_64& random) {
  Step s;
  s.action = "stand";
  if (!t.open) return s;
  for (Hand& h : t.hands) h.done = true;
  settle(r, t, s, random, true);
  return s;
}

// [SECTION] reply ---

json result(const Rules& r, const Table& t, const Step& s) {
  json cards = json::array();
  for (const Dealt& d : s.cards) {
    json c = {{"player", d.dealer ? "dealer" : "player"},
              {"suite", std::string(1, suite_of(d.card))},
              {"index", index_of(d.card)}};
    if (!d.dealer) c["hand_index"] = d.hand;
    cards.push_back(std::move(c));
  }
  json values = json::array();
  const bool bj = player_blackjack(t);
  for (const Hand& h : t.hands) values.push_back(bj ? 99 : hand_value(h.cards));
  // While the hand is open the dealer's value counts only the up card; the full hand is valued
  // once the step is complete.
  int dealer = 0;
  if (s.complete)
    dealer = is_blackjack(t.dealer) ? 99 : hand_value(t.dealer);
  else if (t.dealer.size() >= 2)
    dealer = hand_value({t.dealer[1]});
  const auto at = current(t);
  // The test of open is needed because a hand settled from the deal is never marked done, and
  // would otherwise still offer a double or a split.
  const Hand* h = t.open && at ? &t.hands[*at] : nullptr;
  const bool can_double =
      h && h->cards.size() == 2 && !h->split_aces && (t.hands.size() == 1 || r.double_after_split);
  const bool can_split = h && r.splits > 0 && t.hands.size() == 1 && h->cards.size() == 2 &&
                         index_of(h->cards[0]) == index_of(h->cards[1]);
  json win_list = json::array(), push_list = json::array();
  // Both lists get one entry per hand. Before settlement the step's lists are shorter, so the gaps
  // are filled with 0 and false.
  for (std::size_t k = 0; k < t.hands.size(); ++k) {
    win_list.push_back(k < s.win_list.size() ? s.win_list[k] : 0);
    push_list.push_back(k < s.push_list.size() ? static_cast<bool>(s.push_list[k]) : false);
  }
  return {{"status", s.complete ? "complete" : "open"},
          {"action", s.action},
          {"card_list", cards},
          {"player_hand_list", values},
          {"dealer_hand", dealer},
          {"bet", t.debited},
          {"win", s.win},
          {"win_list", win_list},
          {"push_list", push_list},
          {"option_double", can_double},
          {"option_split", can_split},
          {"option_insurance", t.open && !t.acted && ace_up(t)}};
}

namespace {

json hand_json(const Hand& h) {
  return {{"cards", h.cards},
          {"stake", h.stake},
          {"doubled", h.doubled},
          {"done", h.done},
          {"split_aces", h.split_aces}};
}

// Accepts only whole numbers from 0 to 51. Cards before a bad one are already in out when it
// returns false, so the caller must drop the hand then.
bool cards_from(const json& j, std::vector<Card>& out) {
  if (!j.is_array()) return false;
  for (const json& c : j) {
    if (!c.is_number_integer() || c.get<int>() < 0 || c.get<int>() > 51) return false;
    out.push_back(c.get<int>());
  }
  return true;
}

}  // namespace

// Writes everything but the shoe, which save_table stores in its own column. load_text looks these
// keys up by name, so a key renamed here must be renamed there too.
std::string store_text(const Table& t) {
  json hands = json::array();
  for (const Hand& h : t.hands) hands.push_back(hand_json(h));
  return json{{"open", t.open},           {"step", t.step},     {"debited", t.debited},
              {"hands", hands},           {"dealer", t.dealer}, {"acted", t.acted},
              {"insurance", t.insurance}, {"raised", t.raised}, {"forced", t.forced},
              {"level_up", t.level_up},   {"gems", t.gems}}
      .dump();
}

// Rebuilds a table from its two stored columns. The shoe holds one character per card, counted
// from '0'; characters outside the 52 are skipped.
Table load_text(const std::string& shoe, const std::string& hand) {
  Table t;
  for (const char ch : shoe) {
    const int c = ch - '0';
    if (c >= 0 && c < 52) t.shoe.push_back(c);
  }
  // Parsing is set not to throw. Text that is not JSON gives a value that is no object, and the
  // table comes back closed with just its shoe.
  const json j = json::parse(hand, nullptr, false);
  if (!j.is_object()) return t;
  try {
    // The hand is read into a second table so that a field failing halfway leaves no half-read
    // hand in the one returned.
    Table h;
    h.shoe = std::move(t.shoe);
    h.open = j.at("open").get<bool>();
    h.step = j.at("step").get<std::int64_t>();
    h.debited = j.at("debited").get<std::int64_t>();
    for (const json& each : j.at("hands")) {
      Hand x;
      if (!cards_from(each.at("cards"), x.cards)) throw std::runtime_error("cards");
      x.stake = each.at("stake").get<std::int64_t>();
      x.doubled = each.at("doubled").get<bool>();
      x.done = each.at("done").get<bool>();
      x.split_aces = each.at("split_aces").get<bool>();
      h.hands.push_back(std::move(x));
    }
    if (!cards_from(j.at("dealer"), h.dealer)) throw std::runtime_error("dealer");
    h.acted = j.at("acted").get<bool>();
    h.insurance = j.at("insurance").get<std::int64_t>();
    h.raised = j.value("raised", std::int64_t{0});
    h.forced = j.at("forced").get<bool>();
    h.level_up = j.at("level_up").get<bool>();
    h.gems = j.at("gems").get<std::int64_t>();
    // An open hand needs at least one player hand and two dealer cards, because the up card is
    // read from the second place. Anything less is treated as closed.
    if (h.open && (h.hands.empty() || h.dealer.size() < 2)) h.open = false;
    return h;
  } catch (const std::exception&) {
    return t;  // a stored hand that does not read is no hand
  }
}

// [SECTION] strategy ---

namespace {

// Basic strategy for a shoe whose dealer stands on soft 17, doubling after a split allowed:
// one letter per dealer up card 2, 3, ... 10, ace. H hit, S stand, D double (else hit),
// X double (else stand), P split.
constexpr std::array<std::string_view, 22> kHard = {
    "HHHHHHHHHH", "HHHHHHHHHH", "HHHHHHHHHH", "HHHHHHHHHH", "HHHHHHHHHH",
    "HHHHHHHHHH", "HHHHHHHHHH", "HHHHHHHHHH", "HHHHHHHHHH",                 // 0 .. 8
    "HDDDDHHHHH",                                                           // 9
    "DDDDDDDDHH",                                                           // 10
    "DDDDDDDDDH",                                                           // 11
    "HHSSSHHHHH",                                                           // 12
    "SSSSSHHHHH", "SSSSSHHHHH", "SSSSSHHHHH", "SSSSSHHHHH",                 // 13 .. 16
    "SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS"};  // 17 .. 21
// Soft totals 13 (ace, 2) to 21.
constexpr std::array<std::string_view, 9> kSoft = {"HHHDDHHHHH", "HHHDDHHHHH", "HHDDDHHHHH",
                                                   "HHDDDHHHHH", "HDDDDHHHHH", "SXXXXSSHHH",
                                                   "SSSSSSSSSS", "SSSSSSSSSS", "SSSSSSSSSS"};
// Pairs by rank value 2 .. 11 (the ace); "" plays the pair as its total.
constexpr std::array<std::string_view, 12> kPairs = {
    "",           "",           "PPPPPPHHHH", "PPPPPPHHHH", "HHHPPHHHHH", "",
    "PPPPPHHHHH", "PPPPPPHHHH", "PPPPPPPPPP", "PPPPPSPPSS", "",           "PPPPPPPPPP"};

}  // namespace

// Chooses the play from the tables above: first a split, then the soft or hard total. It never
// takes insurance and returns only what act accepts for the same table.
Action basic_strategy(const Rules& r, const Table& t) {
  const auto at = current(t);
  if (!at) return Action::Stand;
  const Hand& h = t.hands[*at];
  const int up_rank = index_of(t.dealer[1]);
  // Up cards 2 to 9 give columns 0 to 7, ten to king share column 8, and the ace takes column 9.
  const std::size_t column = up_rank == 1 ? 9 : static_cast<std::size_t>(std::min(up_rank, 10) - 2);
  const bool can_double =
      h.cards.size() == 2 && !h.split_aces && (t.hands.size() == 1 || r.double_after_split);
  if (r.splits > 0 && t.hands.size() == 1 && h.cards.size() == 2 &&
      index_of(h.cards[0]) == index_of(h.cards[1])) {
    const int rank = index_of(h.cards[0]);
    const std::string_view row =
        kPairs[static_cast<std::size_t>(rank == 1 ? 11 : std::min(rank, 10))];
    // Any letter but P falls through to the totals, so the S for nines against a 7 is played as a
    // hard 18, which also stands.
    if (!row.empty() && row[column] == 'P') return Action::Split;
  }
  bool soft = false;
  const int v = hand_value(h.cards, &soft);
  char move = 'S';
  // Two aces that cannot be split are a soft 12, below the first soft row, and are played from the
  // hard row for 12.
  if (soft && v >= 13)
    move = kSoft[static_cast<std::size_t>(v - 13)][column];
  else
    move = kHard[static_cast<std::size_t>(std::min(v, 21))][column];
  // With three cards a double is no longer allowed: a hard 11 then hits, while a soft 18 against a
  // 3 stands.
  if (move == 'D') return can_double ? Action::Double : Action::Hit;
  if (move == 'X') return can_double ? Action::Double : Action::Stand;
  return move == 'H' ? Action::Hit : Action::Stand;
}

// Plays the given number of hands by basic strategy and sums what was debited and what came back.
// One table is kept throughout, so the shoe runs down to the cut card as in play, and the same
// seed gives the same sums.
Return measure_return(const Rules& r, std::int64_t hands, std::int64_t step, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  Table t;
  Return out;
  for (std::int64_t n = 0; n < hands; ++n) {
    Step s = deal(r, t, step, random);
    out.paid += static_cast<double>(s.debit);
    // Each action's debit is added as it happens, so doubles and splits count in full in the paid
    // sum.
    while (!s.complete) {
      s = act(r, t, basic_strategy(r, t), random);
      out.paid += static_cast<double>(s.debit);
    }
    out.returned += static_cast<double>(s.win);
  }
  return out;
}

}  // namespace blackjack

// [SECTION] operation ---

using nlohmann::json;

// Reads the rules of each card game whose maths record is of the blackjack family and passes over
// the rest. One bad record throws and stops the construction.
BlackjackTables::BlackjackTables(const Catalogue& catalogue) {
  for (const auto& game : catalogue.game_list().value("card", json::array())) {
    const std::string index = game.value("index", "");
    const json* maths = catalogue.find_maths(index);
    if (maths == nullptr || maths->value("family", "") != "blackjack") continue;
    try {
      tables_.emplace(game.at("id").get<std::int64_t>(), blackjack::read_rules(*maths));
    } catch (const std::exception& e) {
      throw std::runtime_error("blackjack rules data/games/" + index + ".json: " + e.what());
    }
  }
}

// Gives null for an id that is not a blackjack table. The pointer refers into this object and must
// not outlive it.
const blackjack::Rules* BlackjackTables::find(std::int64_t id_game) const {
  const auto it = tables_.find(id_game);
  return it == tables_.end() ? nullptr : &it->second;
}

blackjack::Rules blackjack_rules(const Catalogue& catalogue, const std::string& index) {
  const json* maths = catalogue.find_maths(index);
  if (maths == nullptr) throw std::runtime_error("blackjack: no rules for " + index);
  return blackjack::read_rules(*maths);
}

namespace {

constexpr const char* kPath = "/blackjack_play";
constexpr std::size_t kMostForcedCards = 52;

// Checks a forced outcome when it is given, so that the deal can later unwrap each card without
// testing it again.
void check_blackjack_form(const BlackjackTables& tables, const json& outcome) {
  for (const auto& [key, value] : outcome.items())
    if (key != "cards" && key != "level_up" && key != "gems")
      bad_form(key, "is not a field of the blackjack form");
  const auto cards = outcome.find("cards");
  if (cards == outcome.end() || !cards->is_array() || cards->empty() ||
      cards->size() > kMostForcedCards)
    bad_form("cards", "give 1 to 52 cards {suite, index} in deal order");
  // The form does not name a table, so copies are counted against the largest shoe. If that has 6
  // decks, the seventh copy of one card is refused.
  int decks = 0;
  for (const auto& [id, rules] : tables.all()) decks = std::max(decks, rules.decks);
  if (decks == 0) bad_form("cards", "no blackjack table is played");
  std::array<int, 52> copies{};
  for (const json& face : *cards) {
    const auto card = blackjack::card_named(face);
    if (!card) bad_form("cards", "a card is not {suite: h, d, c or s, index: 1 to 13}");
    if (++copies[static_cast<std::size_t>(*card)] > decks)
      bad_form("cards", "a card appears more often than the shoe holds it");
  }
}

blackjack::Action action_named(const std::string& name) {
  using blackjack::Action;
  if (name == "deal") return Action::Deal;
  if (name == "hit") return Action::Hit;
  if (name == "stand") return Action::Stand;
  if (name == "bet_double") return Action::Double;
  if (name == "bet_split") return Action::Split;
  if (name == "bet_insurance") return Action::Insurance;
  throw RequestError(400, "invalid_request", "field 'action': is not a blackjack action");
}

// A player with no row gets a closed table with an empty shoe. That is below any allowed cut card,
// so the first deal shuffles.
blackjack::Table load_table(Db& db, const std::string& player_id, std::int64_t id_game) {
  Stmt q(db, "SELECT shoe, hand FROM blackjack_tables WHERE player_id = ?1 AND id_game = ?2");
  q.bind(player_id, id_game);
  if (!q.step()) return {};
  return blackjack::load_text(q.text_at(0), q.text_at(1));
}

void save_table(Db& db, const std::string& player_id, std::int64_t id_game,
                const blackjack::Table& t) {
  std::string shoe;
  shoe.reserve(t.shoe.size());
  // Each card becomes one printable character, '0' for card 0 up to 'c' for 51. The order is kept,
  // so the last character is the next card drawn.
  for (const blackjack::Card c : t.shoe) shoe.push_back(static_cast<char>('0' + c));
  Stmt q(db,
         "INSERT OR REPLACE INTO blackjack_tables (player_id, id_game, shoe, hand) "
         "VALUES (?1, ?2, ?3, ?4)");
  q.bind(player_id, id_game, shoe, blackjack::store_text(t));
  q.run();
}

// Ends a completed hand's round with every debit the hand took.
json finish_hand(Context& c, Player& p, const blackjack::Table& t, const blackjack::Step& s) {
  RoundEnd end{t.debited, s.win, t.forced ? RoundOrigin::Forced : RoundOrigin::Drawn,
               RoundExtras{t.level_up, t.gems}};
  end.play.win = s.win;
  end.play.big_win = s.blackjack && s.win > 0;
  return finish_round(c, p, end);
}

}  // namespace

void add_blackjack_forms(ForcedForms& forms, const BlackjackTables& tables) {
  // The form keeps a reference to the tables, so they must outlive it.
  forms.add(kPath, [&tables](const json& outcome) { check_blackjack_form(tables, outcome); });
}

// Plays one request: load the stored table, deal or act, take the debit, end the round if the hand
// completed, then save and reply.
json op_blackjack_play(Context& c, const Body& b) {
  using blackjack::Action;
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  const std::int64_t id_game = b.integer("id_game", 0, INT32_MAX);
  const blackjack::Rules* rules = c.games.blackjack.find(id_game);
  if (rules == nullptr) throw RequestError(404, "unknown_game", "no blackjack game has this id");
  const Action action = action_named(b.text("action", {1, 32, TextKind::Token}));
  // The range reaches twice the top step because a double or a split sends twice the hand's step;
  // a deal is held to the single range below.
  const std::int64_t bet_index = b.integer("bet_index", 1, 2 * rules->max_step);

  blackjack::Table t = load_table(c.db, p.player_id, id_game);
  json awards = json::array();
  blackjack::Step s;
  if (action == Action::Deal) {
    if (bet_index > rules->max_step)
      throw RequestError(400, "invalid_request", "field 'bet_index': is above the table's steps");
    // A deal over an open hand first stands that hand out and ends its round, so its stake is
    // settled and its awards go into this reply. It must come first, as deal throws on an open
    // table.
    if (t.open) {
      const blackjack::Step left = blackjack::stand_out(*rules, t, c.random);
      for (const json& a : finish_hand(c, p, t, left)) awards.push_back(a);
    }
    // Counts the level awards from the hand just closed. The new hand stores the number to widen
    // the steps it accepts later.
    std::int64_t raised = 0;
    for (const json& a : awards) raised += a.value("name", "") == "level" ? 1 : 0;
    const auto forced = take_forced(c, p.player_id, kPath);
    std::vector<blackjack::Card> on_top;
    if (forced)
      for (const json& face : forced->at("cards")) on_top.push_back(*blackjack::card_named(face));
    s = blackjack::deal(*rules, t, bet_index, c.random, on_top);
    // Set after the deal, which resets the table, and saved with the hand so that later requests
    // and the end of the round still see them.
    t.raised = raised;
    if (forced) {
      const RoundExtras extras = forced_extras(*forced);
      t.forced = true;
      t.level_up = extras.level_up;
      t.gems = extras.gems;
    }
  } else {
    if (!t.open) throw RequestError(409, "out_of_turn", "no hand is open");
    // The client's step, raised by one for each level award the hand's deal reply carried.
    const std::int64_t times = action == Action::Double || action == Action::Split ? 2 : 1;
    // The index is only checked; stakes come from the stored hand. With a step of 3 and one level
    // award, a hit accepts 3 or 4 and a double accepts 6 or 8, while 7 is refused as odd.
    if (bet_index % times != 0 || bet_index / times < t.step ||
        bet_index / times > t.step + t.raised)
      throw RequestError(400, "invalid_request", "field 'bet_index': is not the hand's step");
    s = blackjack::act(*rules, t, action, c.random);
  }
  // The debit comes before the round is ended and before the table is saved, so if it throws, the
  // stored hand is not overwritten.
  debit_stake(p, s.debit);
  if (s.complete)
    for (const json& a : finish_hand(c, p, t, s)) awards.push_back(a);
  save_table(c.db, p.player_id, id_game, t);
  json out = blackjack::result(*rules, t, s);
  out["awards"] = awards;
  return {{"blackjack_result", out}, {"player", round_player(c, p)}};
}

}  // namespace devserver
