// Video poker, jacks or better.
//
// Index
//   [SECTION] ranking        rank_hand
//   [SECTION] maths          read_maths, Titles
//   [SECTION] deck           new_deck, shuffled_deck, deal, draw
//   [SECTION] hold strategy  usual_hold, measure_return
//   [SECTION] the operation  the stored hand, the forced form, op_jacksorbetter_play

#include "devserver/games/videopoker.hpp"

#include <algorithm>
#include <bit>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "devserver/games/forced.hpp"
#include "devserver/games/games.hpp"
#include "devserver/games/round.hpp"

namespace devserver::videopoker {
namespace {

using nlohmann::json;

// new_deck builds the suits in this order and read_card accepts no other letters. Reordering them
// changes which deck a given seed shuffles.
constexpr std::string_view kSuits = "hdcs";
constexpr const char* kPath = "/jacksorbetter_play";

// Index 1 is the ace and 11 to 13 are jack to king. A ten is not high here, so a pair of tens pays
// nothing.
bool is_high(int index) {
  return index == 1 || index >= 11;
}

// The rank as a straight counts it: an ace is 14 unless the straight runs from it.
int high_value(int index) {
  // Only the order of high cards uses this. fits_a_straight tests the ace by its raw index 1.
  return index == 1 ? 14 : index;
}

// Whether distinct ranks all fit in one run of five, an ace low or high (10-A).
bool fits_a_straight(const Card* cards, std::size_t n) {
  // A repeated rank can never be part of one run, and the window test below would let it through,
  // since both copies lie in the same window.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (cards[i].index == cards[j].index) return false;
  // Each low end from 1 to 10 is tried as a window of five ranks. With fewer than five cards, gaps
  // are allowed: 5, 6, 8, 9 fit the window from 5.
  for (int low = 1; low <= 10; ++low) {
    bool inside = true;
    for (std::size_t i = 0; i < n && inside; ++i) {
      const int v = cards[i].index;
      // The ace is stored as 1, so the window 10 to 14 has to admit it by name. No other window
      // does, so Q-K-A-2-3 does not wrap round.
      inside = (v >= low && v <= low + 4) || (v == 1 && low == 10);
    }
    if (inside) return true;
  }
  return false;
}

bool same_suit(const Card* cards, std::size_t n) {
  // Each card is compared with the first, so one card alone passes.
  for (std::size_t i = 1; i < n; ++i)
    if (cards[i].suite != cards[0].suite) return false;
  return true;
}

}  // namespace

// [SECTION] ranking ---

Ranking rank_hand(const Hand& hand) {
  // Fourteen slots let an index of 1 to 13 be used directly, and slot 0 stays empty. A card
  // outside that range would write past the array or into slot 0.
  std::array<int, 14> count{};
  for (const Card& c : hand) ++count[static_cast<std::size_t>(c.index)];
  const bool flush = same_suit(hand.data(), hand.size());
  const bool straight = fits_a_straight(hand.data(), hand.size());
  // Positions are numbered 1 to 5 from the left, the numbering that draw and held_indexes use too.
  const auto positions = [&](auto keep) {
    std::vector<int> out;
    for (int k = 0; k < 5; ++k)
      if (keep(hand[static_cast<std::size_t>(k)])) out.push_back(k + 1);
    return out;
  };
  const auto all = [](const Card&) { return true; };
  if (straight && flush) {
    // Of all the straights only 10 to ace has an ace together with a ten and a king. A suited
    // A-2-3-4-5 has the ace alone, so it stays a straight flush.
    const bool royal = count[1] == 1 && count[10] == 1 && count[13] == 1;
    return {royal ? kRoyalFlush : kStraightFlush, positions(all)};
  }
  int pairs = 0, threes = 0, fours = 0;
  // This counts ranks, not cards: 9-9-9-4-4 gives threes = 1 and pairs = 1, and 9-9-4-4-K gives
  // pairs = 2.
  for (int v = 1; v <= 13; ++v) {
    const int n = count[static_cast<std::size_t>(v)];
    pairs += n == 2;
    threes += n == 3;
    fours += n == 4;
  }
  const auto of_count = [&](int n) {
    return positions(
        [&, n](const Card& c) { return count[static_cast<std::size_t>(c.index)] == n; });
  };
  // The tests run from best to worst and the first match returns. A full house must come before
  // three of a kind, which it also satisfies. Only the cards that form the rank are winners, so
  // the odd fifth card is left out.
  if (fours) return {kFourOfAKind, of_count(4)};
  if (threes && pairs) return {kFullHouse, positions(all)};
  if (flush) return {kFlush, positions(all)};
  if (straight) return {kStraight, positions(all)};
  if (threes) return {kThreeOfAKind, of_count(3)};
  if (pairs == 2) return {kTwoPair, of_count(2)};
  if (pairs == 1) {
    const auto high_pair = [&](const Card& c) {
      return count[static_cast<std::size_t>(c.index)] == 2 && is_high(c.index);
    };
    // A pair below jacks leaves this list empty, and the hand falls through to kNothing with no
    // winners. usual_hold therefore has to look for low pairs itself.
    auto winners = positions(high_pair);
    if (!winners.empty()) return {kJacksOrBetter, std::move(winners)};
  }
  return {kNothing, {}};
}

// [SECTION] maths ---

const std::array<const char*, kRanks> kRankNames = {
    "",      "jacksorbetter", "2pair",       "three_of_a_kind", "straight",
    "flush", "fullhouse",     "4_of_a_kind", "straight_flush",  "royal_flush"};

std::int64_t Maths::pay(int rank, int level) const {
  // Rank 0 and any rank or level outside the table pay 0 instead of reading past it. Levels count
  // from 1 but columns from 0, so level 3 reads column 2. The entry is the whole pay for that
  // level, and callers do not multiply it by the stake.
  if (rank <= 0 || rank >= kRanks || level < 1 || level > levels) return 0;
  return pays[static_cast<std::size_t>(rank)][static_cast<std::size_t>(level - 1)];
}

namespace {

[[noreturn]] void bad_field(const std::string& field, const std::string& why) {
  throw std::runtime_error("field '" + field + "': " + why);
}

// Both bounds are inclusive. The type is tested first, so a string or a fraction gets this field's
// own message and not a JSON type error.
std::int64_t whole(const json& record, const char* field, std::int64_t min, std::int64_t max) {
  if (!record.contains(field)) bad_field(field, "is missing");
  const json& v = record[field];
  if (!v.is_number_integer() || v.get<std::int64_t>() < min || v.get<std::int64_t>() > max)
    bad_field(field,
              "must be a whole number " + std::to_string(min) + " to " + std::to_string(max));
  return v.get<std::int64_t>();
}

}  // namespace

Maths read_maths(const json& maths) {
  if (!maths.is_object()) bad_field("", "must be an object");
  Maths m;
  m.stake_per_level = whole(maths, "stake_per_level", 1, 1000000);
  // The levels have to be read before the pays, because every pay list must have exactly this many
  // entries.
  m.levels = static_cast<int>(whole(maths, "levels", 1, 5));
  m.big_win_multiple = whole(maths, "big_win_multiple", 1, 1000);
  if (!maths.contains("pays") || !maths["pays"].is_object()) bad_field("pays", "must be an object");
  const json& pays = maths["pays"];
  for (int rank = 1; rank < kRanks; ++rank) {
    // The full name is only for messages. The lookup uses the bare rank name, since pays is
    // already the inner object.
    const std::string field = std::string("pays.") + kRankNames[static_cast<std::size_t>(rank)];
    const auto it = pays.find(kRankNames[static_cast<std::size_t>(rank)]);
    if (it == pays.end()) bad_field(field, "is missing");
    if (!it->is_array() || it->size() != static_cast<std::size_t>(m.levels))
      bad_field(field, "needs a pay per level");
    for (int level = 1; level <= m.levels; ++level) {
      const json& v = (*it)[static_cast<std::size_t>(level - 1)];
      if (!v.is_number_integer() || v.get<std::int64_t>() < 0)
        bad_field(field, "needs whole numbers");
      m.pays[static_cast<std::size_t>(rank)][static_cast<std::size_t>(level - 1)] =
          v.get<std::int64_t>();
    }
  }
  // The loop above proves that every rank is there; this one refuses keys that name no rank. The
  // search starts at slot 1, because slot 0 is not a paying rank.
  for (const auto& [name, value] : pays.items())
    if (std::find_if(kRankNames.begin() + 1, kRankNames.end(),
                     [&](const char* n) { return name == n; }) == kRankNames.end())
      bad_field("pays." + name, "is no rank");
  return m;
}

namespace {

bool is_videopoker(const json& maths) {
  return maths.is_object() && maths.value("family", "") == "videopoker";
}

}  // namespace

Titles::Titles(const Catalogue& catalogue) {
  for (const auto& game : catalogue.game_list().value("card", json::array())) {
    const std::string index = game.value("index", "");
    const json* maths = catalogue.find_maths(index);
    // The card list can hold games of other families, so a game with no maths or another family is
    // passed over without an error.
    if (maths == nullptr || !is_videopoker(*maths)) continue;
    try {
      titles_.emplace(game.at("id").get<std::int64_t>(), read_maths(*maths));
    } catch (const std::exception& e) {
      // A bad table stops construction. The file is named here because read_maths knows only the
      // field.
      throw std::runtime_error("video-poker maths data/games/" + index + ".json: " + e.what());
    }
  }
}

// The pointer refers into this object's own table, so it must not outlive the Titles. Null means
// the id is no video-poker game, and callers have to test for it.
const Maths* Titles::find(std::int64_t id_game) const {
  const auto it = titles_.find(id_game);
  return it == titles_.end() ? nullptr : &it->second;
}

// This looks a title up by its index, not its numeric id, and throws where the Titles constructor
// would skip.
Maths title_maths(const Catalogue& catalogue, const std::string& index) {
  const json* maths = catalogue.find_maths(index);
  if (maths == nullptr || !is_videopoker(*maths))
    throw std::runtime_error("video-poker maths: none for " + index);
  return read_maths(*maths);
}

// [SECTION] deck ---

std::vector<Card> new_deck() {
  std::vector<Card> deck;
  deck.reserve(52);
  for (char suite : kSuits)
    for (int index = 1; index <= 13; ++index) deck.push_back({suite, index});
  return deck;
}

std::vector<Card> shuffled_deck(std::mt19937_64& random) {
  std::vector<Card> deck = new_deck();
  // The deck depends on the starting order as well as on the generator's state. The standard does
  // not fix how shuffle uses the generator, so one seed may give different decks with different
  // standard libraries.
  std::shuffle(deck.begin(), deck.end(), random);
  return deck;
}

Hand deal(std::vector<Card>& deck) {
  if (deck.size() < 5) throw std::logic_error("video poker: a deck of fewer than five cards");
  Hand hand;
  std::copy_n(deck.begin(), 5, hand.begin());
  // The dealt cards leave the front, so the first refill is then deck[0]. draw and the forced
  // decks both count on that.
  deck.erase(deck.begin(), deck.begin() + 5);
  return hand;
}

void draw(Hand& hand, std::vector<Card>& deck, const std::vector<int>& held) {
  std::size_t next = 0;
  for (int k = 1; k <= 5; ++k) {
    // Held positions keep their card, and the others are refilled from left to right. With 1 and 3
    // held, positions 2, 4 and 5 take deck[0], deck[1] and deck[2].
    if (std::find(held.begin(), held.end(), k) != held.end()) continue;
    // A full deck has 47 cards after the deal and a draw needs at most five, so only a shortened
    // deck gets here. Positions already refilled stay changed when this throws.
    if (next >= deck.size()) throw std::logic_error("video poker: the deck ran out");
    hand[static_cast<std::size_t>(k - 1)] = deck[next++];
  }
  deck.erase(deck.begin(), deck.begin() + static_cast<std::ptrdiff_t>(next));
}

// [SECTION] hold strategy ---

namespace {

// A set of positions as bits: bit k - 1 for position k.
using Mask = unsigned;

// The inverse of mask_of. The list comes out ascending, as read_held also demands of a player's
// list.
std::vector<int> positions_of(Mask mask) {
  std::vector<int> out;
  for (int k = 1; k <= 5; ++k)
    if (mask >> (k - 1) & 1u) out.push_back(k);
  return out;
}

// The cards of a mask, in position order.
std::size_t cards_of(const Hand& hand, Mask mask, std::array<Card, 5>& out) {
  // Only the first n entries of `out` are filled, so callers must pass the returned count on.
  std::size_t n = 0;
  for (std::size_t k = 0; k < 5; ++k)
    if (mask >> k & 1u) out[n++] = hand[k];
  return n;
}

// The first mask of `size` cards (in a fixed order) whose cards pass `test`.
template <class Test>
std::optional<Mask> find_subset(const Hand& hand, int size, Test test) {
  // Masks are tried in rising order from 1 to 31, so ties go to the earlier positions: for two
  // cards, {1, 2} is mask 3 and comes before {1, 3}, mask 5. The empty set is never offered to the
  // test.
  for (Mask mask = 1; mask < 32; ++mask) {
    if (std::popcount(mask) != size) continue;
    std::array<Card, 5> cards;
    const std::size_t n = cards_of(hand, mask, cards);
    if (test(cards.data(), n)) return mask;
  }
  return std::nullopt;
}

// An ace passes by its index 1, and otherwise ten is the lowest card allowed. The rules pair this
// with same_suit, and suited cards of one deck cannot repeat a rank, so no test for duplicates is
// needed.
bool all_royal(const Card* cards, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (cards[i].index != 1 && cards[i].index < 10) return false;
  return true;
}

bool all_high(const Card* cards, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!is_high(cards[i].index)) return false;
  return true;
}

Mask mask_of(const std::vector<int>& positions) {
  Mask m = 0;
  // Positions must be 1 or more, since 0 would shift by a negative amount, which is undefined.
  for (int k : positions) m |= 1u << (k - 1);
  return m;
}

// One entry of the ranked list: what it keeps, when the hand has it.
struct HoldRule {
  const char* keeps;
  // A plain function pointer, so the lambdas in the table cannot capture anything. An empty result
  // means the rule does not fit and the next one is tried.
  std::optional<Mask> (*find)(const Hand& hand, const Ranking& made);
};

// Both comparisons rely on the rank constants rising with the strength of the hand.
std::optional<Mask> made_at_least(const Ranking& made, int rank) {
  if (made.rank < rank) return std::nullopt;
  // A made straight, flush or better keeps all five; a set, two pair or a pair its winners.
  return made.rank >= kStraight ? Mask{31} : mask_of(made.winners);
}

// Four straight cards in a row that a card at either end completes (no ace).
bool outside_four(const Card* cards, std::size_t n) {
  // This also rules out repeated ranks, so a span of three below can only mean four in a row:
  // 5-6-7-8 spans 3, while 5-6-8-9 fits a straight but spans 4.
  if (!fits_a_straight(cards, n)) return false;
  int lo = 14, hi = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (cards[i].index == 1) return false;
    lo = std::min(lo, cards[i].index);
    hi = std::max(hi, cards[i].index);
  }
  return hi - lo == 3 && hi < 13;
}

// The order of the entries is the strategy, as the first rule that fits decides. With 4h 4s 7h 9h
// Kh the four hearts are kept and the pair is broken, because four to a flush stands above a low
// pair. Moving an entry changes what measure_return reports.
constexpr HoldRule kUsualHold[] = {
    {"a royal flush, straight flush, four of a kind or full house",
     [](const Hand&, const Ranking& made) { return made_at_least(made, kFullHouse); }},
    {"four to a royal flush",
     [](const Hand& h, const Ranking&) {
       // Standing above the made flush and straight, this rule breaks them: 10h Jh Qh Kh As is a
       // straight, yet the ace of spades goes for a chance at the royal.
       return find_subset(
           h, 4, [](const Card* c, std::size_t n) { return same_suit(c, n) && all_royal(c, n); });
     }},
    {"a flush, straight or three of a kind",
     [](const Hand&, const Ranking& made) { return made_at_least(made, kThreeOfAKind); }},
    {"four to a straight flush",
     [](const Hand& h, const Ranking&) {
       // Gaps are allowed, so a suited 5-6-8-9 passes and waits for the 7.
       return find_subset(h, 4, [](const Card* c, std::size_t n) {
         return same_suit(c, n) && fits_a_straight(c, n);
       });
     }},
    {"two pair or jacks or better",
     [](const Hand&, const Ranking& made) { return made_at_least(made, kJacksOrBetter); }},
    {"three to a royal flush",
     [](const Hand& h, const Ranking&) {
       return find_subset(
           h, 3, [](const Card* c, std::size_t n) { return same_suit(c, n) && all_royal(c, n); });
     }},
    {"four to a flush", [](const Hand& h, const Ranking&) { return find_subset(h, 4, same_suit); }},
    {"a low pair",
     [](const Hand& h, const Ranking&) {
       // The test accepts any pair, but two pair and high pairs were taken by an earlier rule, so
       // only a single low pair is left to find here.
       return find_subset(h, 2,
                          [](const Card* c, std::size_t) { return c[0].index == c[1].index; });
     }},
    {"four to an outside straight",
     [](const Hand& h, const Ranking&) { return find_subset(h, 4, outside_four); }},
    {"two suited high cards",
     [](const Hand& h, const Ranking&) {
       return find_subset(
           h, 2, [](const Card* c, std::size_t n) { return same_suit(c, n) && all_high(c, n); });
     }},
    {"three to a straight flush",
     [](const Hand& h, const Ranking&) {
       return find_subset(h, 3, [](const Card* c, std::size_t n) {
         return same_suit(c, n) && fits_a_straight(c, n);
       });
     }},
    {"the two lowest high cards",
     [](const Hand& h, const Ranking&) -> std::optional<Mask> {
       // A high pair would have matched earlier, so the high cards found here all differ in rank
       // and the sort has no ties.
       std::vector<int> high;
       for (int k = 1; k <= 5; ++k)
         if (is_high(h[static_cast<std::size_t>(k - 1)].index)) high.push_back(k);
       if (high.size() < 2) return std::nullopt;
       // high_value puts the ace at 14 and so last: from J, K and A the jack and king are kept.
       std::sort(high.begin(), high.end(), [&](int a, int b) {
         return high_value(h[static_cast<std::size_t>(a - 1)].index) <
                high_value(h[static_cast<std::size_t>(b - 1)].index);
       });
       return mask_of({high[0], high[1]});
     }},
    {"a suited ten with a jack, queen or king",
     [](const Hand& h, const Ranking&) {
       // An index above 10 means jack, queen or king. An ace is 1, so a suited ten and ace do not
       // match and the next rule keeps the ace alone.
       return find_subset(h, 2, [](const Card* c, std::size_t n) {
         return same_suit(c, n) && (c[0].index == 10 || c[1].index == 10) &&
                (c[0].index > 10 || c[1].index > 10);
       });
     }},
    {"one high card",
     [](const Hand& h, const Ranking&) {
       // Hands with two or more high cards matched an earlier rule, so there is at most one to
       // find.
       return find_subset(h, 1, [](const Card* c, std::size_t) { return is_high(c[0].index); });
     }},
};

}  // namespace

// The result can go straight to draw, which is how measure_return uses it.
std::vector<int> usual_hold(const Hand& hand) {
  const Ranking made = rank_hand(hand);
  for (const HoldRule& rule : kUsualHold)
    if (const auto mask = rule.find(hand, made)) return positions_of(*mask);
  return {};  // nothing worth keeping: draw five
}

Return measure_return(const Maths& m, int level, std::int64_t hands, std::uint64_t seed) {
  // The generator is seeded once for the whole run, so equal arguments repeat the same hands. The
  // cards and pays go through the functions that live play uses, but no player, database or award
  // is involved.
  std::mt19937_64 random(seed);
  Return r;
  const std::int64_t stake = m.stake(level);
  for (std::int64_t i = 0; i < hands; ++i) {
    std::vector<Card> deck = shuffled_deck(random);
    Hand hand = deal(deck);
    draw(hand, deck, usual_hold(hand));
    const Ranking final_rank = rank_hand(hand);
    r.staked += static_cast<double>(stake);
    r.paid += static_cast<double>(m.pay(final_rank.rank, level));
    // Losing hands are counted too, under kNothing, so the counts add up to `hands`.
    ++r.hands_by_rank[static_cast<std::size_t>(final_rank.rank)];
  }
  return r;
}

// [SECTION] the operation ---

std::optional<Card> read_card(const json& v) {
  // Bad input gives an empty result and not an exception, so the caller chooses: check_form
  // refuses the form, while cards_from leaves the card out.
  if (!v.is_object() || !v.contains("suite") || !v.contains("index")) return std::nullopt;
  const json& suite = v["suite"];
  const json& index = v["index"];
  if (!suite.is_string() || suite.get_ref<const std::string&>().size() != 1) return std::nullopt;
  const char s = suite.get_ref<const std::string&>()[0];
  if (kSuits.find(s) == std::string_view::npos) return std::nullopt;
  // The range is tested on the 64-bit value, before it is narrowed to int below.
  if (!index.is_number_integer() || index.get<std::int64_t>() < 1 || index.get<std::int64_t>() > 13)
    return std::nullopt;
  return Card{s, index.get<int>()};
}

json card_json(const Card& card) {
  // The suit is made a one-letter string because a bare char would be written to JSON as a number.
  return {{"suite", std::string(1, card.suite)}, {"index", card.index}};
}

namespace {

json cards_json(const Card* cards, std::size_t n) {
  json out = json::array();
  for (std::size_t i = 0; i < n; ++i) out.push_back(card_json(cards[i]));
  return out;
}

std::vector<Card> cards_from(const json& list) {
  std::vector<Card> out;
  // Anything but a list gives no cards, which covers the discarded value load_hand gets from text
  // that does not parse.
  if (!list.is_array()) return out;
  for (const json& v : list)
    if (const auto card = read_card(v)) out.push_back(*card);
  return out;
}

// The forced form: 5 to 10 distinct cards, the deal's five first.
void check_form(const json& outcome) {
  if (!outcome.contains("cards")) bad_form("cards", "is missing");
  const json& cards = outcome["cards"];
  if (!cards.is_array() || cards.size() < 5 || cards.size() > 10)
    bad_form("cards", "must list the deal's five cards and up to five refills");
  std::vector<Card> seen;
  for (const json& v : cards) {
    const auto card = read_card(v);
    if (!card) bad_form("cards", "a card is {suite: h, d, c or s, index: 1 to 13}");
    // forced_deck puts these cards on top just as listed, so a repeat here would be a repeat in
    // the deck.
    if (std::find(seen.begin(), seen.end(), *card) != seen.end())
      bad_form("cards", "a card comes twice");
    seen.push_back(*card);
  }
  for (const auto& [key, value] : outcome.items())
    if (key != "cards" && key != "level_up" && key != "gems")
      bad_form(key, "is not part of the form");
}

// The deck a forced form deals: its cards first, then the others shuffled.
std::vector<Card> forced_deck(const json& outcome, std::mt19937_64& random) {
  // With seven cards listed, five form the deal, the next two are the first refills, and 45
  // shuffled cards follow. Removing the listed cards from the rest keeps the deck at 52 distinct
  // cards. The outcome must have passed check_form, as its cards are read without a test.
  std::vector<Card> top = cards_from(outcome["cards"]);
  std::vector<Card> rest;
  for (const Card& card : shuffled_deck(random))
    if (std::find(top.begin(), top.end(), card) == top.end()) rest.push_back(card);
  top.insert(top.end(), rest.begin(), rest.end());
  return top;
}

// A player's open hand, kept from the deal to the draw.
struct OpenHand {
  std::int64_t id_game = 0;
  int level = 1;
  // Kept from the deal, so the draw is settled against what was really staked.
  std::int64_t stake = 0;
  Hand hand{};
  // What is left after the deal, with the next refill at the front. The order must survive
  // storage, because the draw is decided by it.
  std::vector<Card> deck;
  std::optional<json> forced;  // the forced outcome the hand was dealt from
};

std::optional<OpenHand> load_hand(Db& db, const std::string& player_id) {
  // COALESCE turns a null `forced` into empty text, which is read below as a hand that was not
  // forced.
  Stmt q(db,
         "SELECT id_game, bet_index, stake, hand, deck, COALESCE(forced, '') FROM "
         "videopoker_hands WHERE player_id = ?1");
  q.bind(player_id);
  if (!q.step()) return std::nullopt;
  OpenHand h;
  h.id_game = q.int_at(0);
  h.level = static_cast<int>(q.int_at(1));
  h.stake = q.int_at(2);
  // With exceptions off, broken JSON gives no cards, so the count below catches it together with
  // unreadable cards.
  const std::vector<Card> cards = cards_from(json::parse(q.text_at(3), nullptr, false));
  if (cards.size() != 5) throw std::runtime_error("video poker: a stored hand is not five cards");
  std::copy(cards.begin(), cards.end(), h.hand.begin());
  h.deck = cards_from(json::parse(q.text_at(4), nullptr, false));
  if (const std::string forced = q.text_at(5); !forced.empty())
    h.forced = json::parse(forced, nullptr, false);
  return h;
}

void store_hand(Db& db, const std::string& player_id, const OpenHand& h) {
  Stmt q(db,
         "INSERT OR REPLACE INTO videopoker_hands (player_id, id_game, bet_index, stake, hand, "
         "deck, forced) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  q.bind(player_id, h.id_game, h.level, h.stake, cards_json(h.hand.data(), 5).dump(),
         cards_json(h.deck.data(), h.deck.size()).dump(),
         h.forced ? std::optional<std::string>(h.forced->dump()) : std::optional<std::string>());
  q.run();
}

void drop_hand(Db& db, const std::string& player_id) {
  Stmt q(db, "DELETE FROM videopoker_hands WHERE player_id = ?1");
  q.bind(player_id);
  q.run();
}

// The draw of a hand: the final hand, its rank and pay, and the round's end.
struct Settled {
  Ranking ranking;
  std::int64_t win = 0;
  json awards;
};

Settled settle(Context& c, Player& p, const Maths& m, OpenHand& h, const std::vector<int>& held) {
  // This changes the caller's hand in place, and op_draw then reports it from there as the final
  // hand.
  draw(h.hand, h.deck, held);
  Settled s;
  s.ranking = rank_hand(h.hand);
  s.win = m.pay(s.ranking.rank, h.level);
  RoundEnd end{h.stake, s.win, h.forced ? RoundOrigin::Forced : RoundOrigin::Drawn,
               h.forced ? forced_extras(*h.forced) : RoundExtras{}};
  end.play.win = s.win;
  // Whole division loses nothing here, as the multiple is whole too: with a stake of 10 and a
  // multiple of 5, a win of 49 gives 4 and is not big, while 50 gives 5 and is.
  end.play.big_win = s.win > 0 && s.win / h.stake >= m.big_win_multiple;
  s.awards = finish_round(c, p, end);
  // Once the row is gone, a repeated draw finds no hand and op_draw answers 409, so one deal
  // cannot be settled twice through it.
  drop_hand(c.db, p.player_id);
  return s;
}

// `held_indexes`: positions 1..5, ascending and distinct.
std::vector<int> read_held(const Body& b) {
  const json& raw = b.raw();
  const auto it = raw.find("held_indexes");
  if (it == raw.end() || !it->is_array())
    throw RequestError(400, "invalid_request", "field 'held_indexes': must be a list");
  // An empty list is valid and means that all five cards are replaced.
  std::vector<int> held;
  for (const json& v : *it) {
    if (!v.is_number_integer() || v.get<std::int64_t>() < 1 || v.get<std::int64_t>() > 5)
      throw RequestError(400, "invalid_request", "field 'held_indexes': positions are 1 to 5");
    const int k = v.get<int>();
    // Comparing with the last position alone is enough: in a rising list, a repeat or a step back
    // is never greater than it.
    if (!held.empty() && k <= held.back())
      throw RequestError(400, "invalid_request",
                         "field 'held_indexes': positions are ascending and distinct");
    held.push_back(k);
  }
  return held;
}

json op_deal(Context& c, Player& p, const Maths& m, std::int64_t id_game, int level) {
  // A hand left undrawn ends as dealt, every card held.
  if (auto open = load_hand(c.db, p.player_id)) {
    // The open hand may belong to another title, so it is paid by that title's own table. The
    // requested game's table serves only when the title is no longer found.
    const Maths* open_maths = c.games.videopoker.find(open->id_game);
    // Holding all five means draw takes no card, so the hand is ranked as dealt. Its result is not
    // part of this reply.
    settle(c, p, open_maths ? *open_maths : m, *open, {1, 2, 3, 4, 5});
  }
  OpenHand h;
  h.id_game = id_game;
  h.level = level;
  h.stake = m.stake(level);
  // The old hand is settled before this, and the forced outcome is taken after it, so a debit that
  // throws leaves that outcome untaken.
  debit_stake(p, h.stake);
  h.forced = take_forced(c, p.player_id, kPath);
  std::vector<Card> deck = h.forced ? forced_deck(*h.forced, c.random) : shuffled_deck(c.random);
  h.hand = deal(deck);
  // The deck is moved only after deal has removed the five cards, so the stored deck starts at the
  // first refill.
  h.deck = std::move(deck);
  store_hand(c.db, p.player_id, h);
  c.accounts.save(p);
  // The evaluation may already name a paying rank, but the win stays 0, because a hand is paid
  // only when it is settled.
  json result = {{"status", "deal"},
                 {"initial_hand", cards_json(h.hand.data(), 5)},
                 {"initial_hand_evaluation", rank_hand(h.hand).rank},
                 {"win", 0},
                 {"bet", h.stake}};
  return {{"jacksorbetter_result", result}, {"player", round_player(c, p)}};
}

json op_draw(Context& c, Player& p, const Maths& m, std::int64_t id_game, int level,
             const std::vector<int>& held) {
  auto open = load_hand(c.db, p.player_id);
  // A hand of another game is refused and left stored, so it can still be drawn under its own id.
  // A wrong level below leaves it stored as well.
  if (!open || open->id_game != id_game)
    throw RequestError(409, "no_hand", "there is no dealt hand to draw to");
  if (open->level != level)
    throw RequestError(409, "wrong_bet", "field 'bet_index': is not the level of the deal");
  const Settled s = settle(c, p, m, *open, held);
  json result = {{"status", "draw"},
                 {"final_hand", cards_json(open->hand.data(), 5)},
                 {"final_hand_evaluation", s.ranking.rank},
                 {"draw_winners_position", s.ranking.winners},
                 {"win", s.win},
                 {"bet", open->stake},
                 {"awards", s.awards}};
  return {{"jacksorbetter_result", result}, {"player", round_player(c, p)}};
}

}  // namespace

void add_forms(ForcedForms& forms) {
  // The same path constant is used by take_forced in op_deal, so forms checked here are the ones a
  // deal picks up.
  forms.add(kPath, check_form);
}

json op_jacksorbetter_play(Context& c, const Body& b) {
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  const std::int64_t id_game = b.integer("id_game", 0, INT32_MAX);
  const Maths* m = c.games.videopoker.find(id_game);
  if (m == nullptr) throw RequestError(404, "unknown_game", "no video-poker game has this id");
  const std::string action = b.text("action", {1, 16, TextKind::Token});
  // The upper bound comes from the title's own table, so the game has to be found before the bet
  // can be checked.
  const int level = static_cast<int>(b.integer("bet_index", 1, m->levels));
  if (action == "deal") return op_deal(c, p, *m, id_game, level);
  // held_indexes is read only for a draw, so a deal may leave it out.
  if (action == "draw") return op_draw(c, p, *m, id_game, level, read_held(b));
  throw RequestError(400, "invalid_request", "field 'action': is \"deal\" or \"draw\"");
}

}  // namespace devserver::videopoker
