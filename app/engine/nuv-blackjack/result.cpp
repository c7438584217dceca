/*
 * Turns the server's `blackjack_result` record into a Result, or into none with a short reason.
 * The fields are checked in turn into a local Result, and the first bad one ends the reading, so a
 * caller never gets a half-filled result. Cards and hand values are read strictly, while win and
 * push lists of the wrong type are passed over.
 */
#include "engine/nuv-blackjack/result.hpp"

#include <cmath>

#include "util/json.hpp"

namespace app::engine::nuv_blackjack {

namespace jsn = util::json;
using Json = nlohmann::json;

namespace {

// More cards than one step of a hand can deal.
constexpr std::size_t kMostCards = 24;
// Credits beyond any stake the table takes.
constexpr double kMostWin = 1e12;

std::optional<Result> fail(std::string* why, const char* what) {
  // `why` may be null when the caller does not want the reason.
  if (why) *why = what;
  return std::nullopt;
}

// A hand value: a whole number 0 .. 99, or none when absent or null.
bool read_value(const Json& v, std::optional<int>& out) {
  // Null counts as success and leaves `out` untouched, so "no value" stays distinct from a value
  // of 0.
  if (v.is_null()) return true;
  const auto n = jsn::as_whole(v, 0, kBlackjack);
  if (!n) return false;
  out = static_cast<int>(*n);
  return true;
}

bool read_amount(const Json& v, double& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  // The finite test is needed besides the range: NaN fails both comparisons and would get through
  // them.
  if (!std::isfinite(d) || d < 0 || d > kMostWin) return false;
  out = d;
  return true;
}

}  // namespace

std::optional<Result> read_result(const Json& record, bool split, std::string* why) {
  if (!record.is_object()) return fail(why, "no blackjack_result");
  Result r;
  r.complete = jsn::get_str(record, "status") == "complete";
  r.action = jsn::get_str(record, "action");
  // The reply to a split may already deal to hand 1 while the table still has one hand, so the
  // action counts as well as the caller's flag.
  const bool two_hands = split || r.action == "split";

  const Json& cards = jsn::field(record, "card_list");
  if (!cards.is_null() && !cards.is_array()) return fail(why, "card_list is not a list");
  if (cards.is_array()) {
    // 24 cards pass, 25 fail the whole reply.
    if (cards.size() > kMostCards) return fail(why, "card_list is too long");
    for (const Json& c : cards) {
      lib::CardRecord card;
      const auto face = game_core::read_card_face(c);
      if (!face) return fail(why, "a card is not a playing card");
      card.face = *face;
      const std::string owner = jsn::get_str(c, "player");
      if (owner == "dealer") {
        card.owner = lib::Owner::Dealer;
      } else if (owner == "player") {
        // The upper bound follows the table: index 1 is accepted with two hands and refused with
        // one, so no card is read for a hand that cannot exist.
        const auto hand = jsn::get_whole(c, "hand_index", 0, two_hands ? 1 : 0);
        if (!hand) return fail(why, "a player card names no hand of the table");
        card.hand_index = static_cast<int>(*hand);
      } else {
        return fail(why, "a card is neither the player's nor the dealer's");
      }
      r.card_list.push_back(card);
    }
  }

  const Json& values = jsn::field(record, "player_hand_list");
  if (!values.is_null()) {
    if (!values.is_array() || values.size() > 2) return fail(why, "more than two hand values");
    for (const Json& v : values) {
      std::optional<int> value;
      if (!read_value(v, value)) return fail(why, "a hand value is out of range");
      // An empty entry is kept as none so that positions still match hands: null followed by 18
      // gives the second hand 18.
      r.player_hand_list.push_back(value);
    }
  }
  if (!read_value(jsn::field(record, "dealer_hand"), r.dealer_hand))
    return fail(why, "the dealer's value is out of range");

  const Json& win = jsn::field(record, "win");
  // An absent win is no error and leaves the default, whereas a present but invalid one fails the
  // reply.
  if (!win.is_null() && !read_amount(win, r.win))
    return fail(why, "the win is not a number from 0");
  const Json& wins = jsn::field(record, "win_list");
  if (wins.is_array()) {
    if (wins.size() > 2) return fail(why, "more than two hand wins");
    for (const Json& w : wins) {
      double amount = 0;
      // A null win is stored as 0, which keeps the second hand's win in second place.
      if (!w.is_null() && !read_amount(w, amount)) return fail(why, "a hand win is not a number");
      r.win_list.push_back(amount);
    }
  }
  const Json& pushes = jsn::field(record, "push_list");
  if (pushes.is_array()) {
    if (pushes.size() > 2) return fail(why, "more than two hand pushes");
    for (const Json& p : pushes) r.push_list.push_back(jsn::as_bool(p, false));
  }
  r.option_double = jsn::get_bool(record, "option_double", false);
  r.option_split = jsn::get_bool(record, "option_split", false);
  r.option_insurance = jsn::get_bool(record, "option_insurance", false);
  const Json& awards = jsn::field(record, "awards");
  if (awards.is_array()) r.awards = awards;
  return r;
}

}  // namespace app::engine::nuv_blackjack
