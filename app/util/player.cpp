/*
 * Copies fields of a server's player object into a Player, leaving a field as it was when the
 * record holds no usable value for it. `new_player` fills a fresh record, so untouched fields keep
 * their defaults; `update` applies a smaller set to an existing one. Both go through the `take_`
 * helpers, which look up a key, skip what is not given and convert the rest. `usable` checks
 * balances separately and has to be called before `update`, which sets no limit on amounts itself.
 */
#include "util/player.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "util/json.hpp"

namespace app::util::player {

namespace uj = app::util::json;

namespace {

// Players without awards share this one list; it is const, so none of them can change it for the
// others.
const std::shared_ptr<const Json>& empty_list() {
  static const auto list = std::make_shared<const Json>(Json::array());
  return list;
}

// Absent, null and false count as "not given", as the server means them.
bool given(const Json& v) {
  return !v.is_null() && !(v.is_boolean() && !v.get<bool>());
}

// A whole number from a number, a whole numeric text or a boolean; nothing otherwise.
std::optional<std::int64_t> whole(const Json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  // The 64-bit minimum marks "no value", so a number or text that clamps to that minimum also
  // reads as nothing.
  constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
  const std::int64_t n = uj::as_int(v, kNone);
  if (n == kNone) return std::nullopt;
  return n;
}

std::optional<double> number(const Json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  // NaN can serve as the marker because `as_num` refuses a stored NaN and returns the default
  // instead.
  const double n = uj::as_num(v, std::numeric_limits<double>::quiet_NaN());
  if (std::isnan(n)) return std::nullopt;
  return n;
}

// A usable list of bets: not empty and every entry a whole number above 0 (the engines take
// its last entry as their stake).
std::optional<std::vector<std::int64_t>> bet_list(const Json& v) {
  if (!v.is_array() || v.empty()) return std::nullopt;
  std::vector<std::int64_t> out;
  out.reserve(v.size());
  for (const Json& e : v) {
    auto n = whole(e);
    // `whole` would read true as 1, so booleans are excluded here. One bad entry refuses the whole
    // list: [100, "200"] gives 100 and 200, while [100, 0] gives nothing.
    if (!n || e.is_boolean() || *n <= 0) return std::nullopt;
    out.push_back(*n);
  }
  return out;
}

template <class T>
void take_int(const Json& j, std::string_view key, T& out) {
  const Json& v = uj::field(j, key);
  if (!given(v)) return;
  if (auto n = whole(v)) {
    constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
    constexpr auto hi = static_cast<std::int64_t>(std::numeric_limits<T>::max());
    // Clamping first keeps the cast in range: 5000000000 for a 32-bit int field becomes
    // 2147483647.
    out = static_cast<T>(std::clamp(*n, lo, hi));
  }
}

void take_num(const Json& j, std::string_view key, double& out) {
  const Json& v = uj::field(j, key);
  if (!given(v)) return;
  if (auto n = number(v)) out = *n;
}

void take_str(const Json& j, std::string_view key, std::string& out) {
  const Json& v = uj::field(j, key);
  if (!given(v) || !(v.is_string() || v.is_number())) return;
  // The current value is passed as the default, so a number that is not finite leaves it as it
  // was.
  out = uj::as_str(v, out);
}

void take_list(const Json& j, std::string_view key, std::vector<std::int64_t>& out) {
  if (auto list = bet_list(uj::field(j, key))) out = std::move(*list);
}

}  // namespace

Player::Player() : awards(empty_list()) {}

const Json& Player::getAwards() const {
  // `awards` is a public pointer that can be reset, so a null one reads as the shared empty list.
  return awards ? *awards : *empty_list();
}

void Player::achievement_update(const Json& list) {
  if (!list.is_array()) return;
  for (const Json& record : list) {
    if (!record.is_object()) continue;
    const Json& id = uj::field(record, "id_achievement");
    if (!(id.is_number() || id.is_string())) continue;
    // The number 7 and the text "7" give the same key, "achievement_7", and a later record
    // replaces an earlier one. A new object is stored, so a holder of the old pointer still sees
    // the old record.
    achievement["achievement_" + uj::as_str(id, "")] = std::make_shared<const Json>(record);
  }
}

void Player::friend_update(const Json& list) {
  friend_.clear();
  if (!list.is_array()) return;
  for (const Json& record : list) {
    if (!record.is_object()) continue;
    // A record without a usable name still adds a friend, with an empty name.
    friend_.push_back(Friend{uj::get_str(record, "username")});
  }
}

void Player::bank_increase(std::int64_t credits_added, std::int64_t gems_added) {
  // Negative amounts lower the balance. No range is checked here, so the caller must keep both
  // sums within 64 bits.
  credits += credits_added;
  gems += gems_added;
}

void Player::update(const Json& p) {
  if (!p.is_object()) return;
  take_int(p, "level", level);
  take_num(p, "levelPercentage", levelPercentage);
  take_int(p, "credits", credits);
  take_int(p, "gems", gems);
  take_num(p, "gemPercentage", gemPercentage);
  take_int(p, "boost_active", boost_active);
  take_int(p, "boost_time", boost_time);
  take_int(p, "boost_gem", boost_gem);
  take_list(p, "lineBetChoices", lineBetChoices);
}

bool usable(const Json& p) {
  for (const char* key : {"credits", "gems"}) {
    // A missing key reads as null and passes, so a reply without a player object is usable too.
    const Json& v = uj::field(p, key);
    if (v.is_number()) {
      if (!uj::as_whole(v, 0, kMaxAmount)) return false;
    } else if (v.is_string()) {
      // A numeric text is taken by `update`, so it must hold an amount too.
      const auto n = whole(v);
      // A text such as "12.5" is not read as a whole number and passes, because `update` would
      // skip it as well. A text beyond the 64-bit maximum is clamped to it, which is above
      // `kMaxAmount`, so it is refused.
      if (n && (*n < 0 || *n > kMaxAmount)) return false;
    }
  }
  return true;
}

Player new_player(const Json& p) {
  Player r;
  take_str(p, "id", r.id);
  take_str(p, "code", r.code);
  take_int(p, "rated", r.rated);
  take_str(p, "username", r.username);
  take_str(p, "email", r.email);
  take_int(p, "facebook_reward", r.facebook_reward);
  take_int(p, "welcome_reward", r.welcome_reward);
  take_int(p, "email_reward", r.email_reward);
  take_int(p, "level_game_requirement", r.level_game_requirement);
  take_int(p, "disabled", r.disabled);
  take_int(p, "ad_enabled", r.ad_enabled);
  take_int(p, "boost_active", r.boost_active);
  take_num(p, "boost_multiplier", r.boost_multiplier);
  take_int(p, "boost_time", r.boost_time);
  take_int(p, "boost_gem", r.boost_gem);
  take_int(p, "boost_free", r.boost_free);
  take_int(p, "credits", r.credits);
  take_int(p, "level", r.level);
  take_int(p, "gems", r.gems);
  take_num(p, "levelPercentage", r.levelPercentage);
  take_num(p, "gemPercentage", r.gemPercentage);
  take_list(p, "lineBetChoices", r.lineBetChoices);
  // `take_int` needs a plain integer to write to, so the value goes through a local, and
  // `loginCount` stays empty unless a usable number was given.
  std::int64_t login = 0;
  const Json& lc = uj::field(p, "loginCount");
  if (given(lc) && whole(lc)) {
    take_int(p, "loginCount", login);
    r.loginCount = login;
  }
  const Json& awards = uj::field(p, "awards");
  // Anything but a list keeps the shared empty list set by the constructor. Friends and
  // achievements are not filled here; `friend_update` and `achievement_update` do that.
  if (awards.is_array()) r.awards = std::make_shared<const Json>(awards);
  return r;
}

}  // namespace app::util::player
