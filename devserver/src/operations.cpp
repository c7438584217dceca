// The game-server operations: one handler per path, each validating its request and returning
// the reply fields the client reads.
//
// Index
//   [helpers]       shared readers and replies
//   [start-up]      /client, /client_update, /client_error, /game_list, /achievement_list
//   [player]        /player, /player_migrate, /player_name, /player_share, /player_email,
//                   /player_rate, /welcome_reward, /notification_list
//   [bonus]         /bonus_time, /bonus_collect, /wheel_round, /wheel_complete
//   [achievements]  /player_achievement, /achievement_collect
//   [friends]       /player_friend, /friend_add
//   [competition]   /competition_time, /competition_result, /competition_result_ingame
//   [boost]         /boost_activate, /boost_update
//   [store]         /purchase_complete, /store_open_event (/reward_redeem: rewards.cpp,
//                   /offer_wall_reward: control.cpp)
//   [sessions]      /session/start, /session/end
//   [service]       /ping, /health_check, /hash_list
//   [table]         the operation table

#include "devserver/operations.hpp"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "devserver/assets.hpp"
#include "devserver/control.hpp"
#include "devserver/crypto.hpp"
#include "devserver/games/bingo.hpp"
#include "devserver/games/blackjack.hpp"
#include "devserver/games/board_bonus.hpp"
#include "devserver/games/forced.hpp"
#include "devserver/games/gamble.hpp"
#include "devserver/games/hilo.hpp"
#include "devserver/games/keno.hpp"
#include "devserver/games/round.hpp"
#include "devserver/games/slot.hpp"
#include "devserver/games/videopoker.hpp"
#include "devserver/rewards.hpp"

namespace devserver {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// ---------------------------------------------------------------------------------------------
// [helpers]

constexpr TextRule kKeyRule{1, 128, TextKind::Printable};
// The minimum length is 0, so an empty text passes this rule.
constexpr TextRule kShortText{0, 64, TextKind::Printable};
// Client error reports kept per player (and for all unknown devices together), newest first.
constexpr int kClientErrorsKept = 100;

// Throws instead of returning, so a handler can refuse at any depth; the changes it made up to
// then are rolled back with its transaction. Being marked as not returning, it lets a caller use a
// checked pointer or optional right after the check.
[[noreturn]] void refuse(int status, const char* code, const std::string& message) {
  throw RequestError(status, code, message);
}

std::string device_of(const Body& b) {
  return b.text("id", kIdRule);
}

// An unknown device gets an account on the spot, so operations that otherwise only read can create
// one too. If the same request is refused later on, the new account is rolled back with it.
Player player_of(Context& c, const Body& b) {
  return c.accounts.get_or_create(device_of(b), c.now_s);
}

// Shows p as it stands at the call, so a handler must finish its changes to p first. Extra fields
// come in through reply, and a "player" field among them would be overwritten.
json with_player(Context& c, const Player& p, json reply = json::object()) {
  reply["player"] = c.accounts.player_json(p, c.now_s);
  return reply;
}

// The comparison takes the same time wherever the texts differ. The error names the field but does
// not repeat the expected value.
void require_key(const std::string& given, const std::string& expected, const char* field) {
  if (!equal_constant_time(given, expected))
    refuse(403, "bad_key", std::string("field '") + field + "' does not match");
}

bool is_store(const std::string& store) {
  return store == "apple" || store == "google" || store == "amazon";
}

std::string upper_ascii(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 may have.
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// ---------------------------------------------------------------------------------------------
// [start-up]

json op_client(Context& c, const Body& b) {
  const std::string id = device_of(b);
  // Read for its check alone: the country is required in a set form, but the value is not kept.
  b.text("country", {1, 8, TextKind::Token});
  for (const char* field : {"device", "platform", "version", "app"})
    b.optional_text(field, kShortText);
  if (const auto store = b.optional_text("store", {1, 16, TextKind::Token});
      store && !is_store(*store))
    refuse(400, "invalid_request", "field 'store': unknown store");

  // Comes after the field checks, so a malformed start-up request neither creates an account nor
  // counts as a login.
  Player p = c.accounts.get_or_create(id, c.now_s);
  p.login_count += 1;
  c.accounts.save(p);
  // The reply gathers everything for start-up in one answer: first what belongs to this player,
  // then the catalogue lists that are the same for everyone.
  json reply = with_player(c, p);
  reply["player_achievement"] = c.accounts.achievements_json(p.player_id);
  reply["player_friend"] = c.accounts.friends_json(p.player_id);
  reply["achievement_list"] = c.catalogue.achievement_list();
  reply["game_list"] = c.catalogue.game_list();
  reply["reward_list"] = c.catalogue.reward_list();
  reply["promotion_text"] = c.catalogue.promotion_text();
  reply["configuration"] = c.catalogue.configuration();
  reply["product_list"] = c.catalogue.product_list();
  return reply;
}

json op_client_update(Context& c, const Body& b) {
  // The result is dropped. The call still checks the id and creates the account of a device seen
  // for the first time.
  player_of(c, b);
  return {{"promotion_text", c.catalogue.promotion_text()}};
}

json op_client_error(Context& c, const Body& b) {
  const std::string id = device_of(b);
  b.optional_text("version", kShortText);
  const std::string message = b.text("message", {0, 65536, TextKind::Message});
  // Looks the device up without creating an account, so an error report from an unknown device
  // leaves no new player behind. Its event is stored without a player id.
  const auto p = c.accounts.find_by_device(id);
  const auto player_id = p ? std::optional(p->player_id) : std::nullopt;
  c.accounts.record_event(player_id, "client_error", message, c.now_s);
  // Trimmed after the new report is stored, so the limit includes it: the 101st report pushes out
  // the oldest.
  c.accounts.trim_events(player_id, "client_error", kClientErrorsKept);
  return json::object();
}

json op_game_list(Context& c, const Body& b) {
  player_of(c, b);
  return {{"game_list", c.catalogue.game_list()}};
}

json op_achievement_list(Context& c, const Body& b) {
  player_of(c, b);
  return {{"achievement_list", c.catalogue.achievement_list()}};
}

// ---------------------------------------------------------------------------------------------
// [player]

json op_player(Context& c, const Body& b) {
  return with_player(c, player_of(c, b));
}

json op_player_migrate(Context& c, const Body& b) {
  const std::string saved = b.text("id_saved", kIdRule);
  const std::string fresh = b.text("id_new", kIdRule);
  // Both ids are checked for form before the key, and no account is looked up or created until the
  // key matches.
  require_key(b.text("key", kKeyRule), c.guard.migrate_key, "key");
  // A device without an account has nothing to move; the client may go on.
  const bool moved = saved != fresh && c.accounts.migrate(saved, fresh);
  return {{"moved", moved}};
}

json op_player_name(Context& c, const Body& b) {
  Player p = player_of(c, b);
  // The name is stored before earn_for runs, and the player in the reply is built last, after both
  // steps.
  p.username = b.text("username", {1, 20, TextKind::Name});
  c.accounts.save(p);
  c.accounts.earn_for(p.player_id, "name", c.now_s);
  return with_player(c, p);
}

json op_player_share(Context& c, const Body& b) {
  // The list of accepted share types is closed. Of these only "facebook_reward" pays anything; the
  // others are just recorded as events.
  static constexpr std::array<const char*, 7> kTypes = {
      "login",         "publish_code", "achievement",    "competition_winner",
      "bonus_collect", "level_up",     "facebook_reward"};
  Player p = player_of(c, b);
  const std::string type = b.text("share_type", {1, 32, TextKind::Token});
  if (std::find(kTypes.begin(), kTypes.end(), type) == kTypes.end())
    refuse(400, "invalid_request", "field 'share_type': unknown share type");
  // The limit applies to the profile written out again in compact form, so spaces and line breaks
  // in the request do not count. Exactly 16384 bytes still pass.
  if (const json* profile = b.optional_object("facebook_data");
      profile && profile->dump().size() > 16384)
    refuse(400, "invalid_request", "field 'facebook_data': is too large");
  if (type == "facebook_reward") {
    // The latest ended free-spin session's total win, once per session.
    p.credits += hilo::take_share_reward(c, p.player_id);
    // Set whatever amount was taken, so it tells that the reward was claimed and not that credits
    // were paid.
    p.facebook_reward = 1;
    c.accounts.save(p);
  }
  c.accounts.record_event(p.player_id, "share", type, c.now_s);
  return with_player(c, p, {{"share_type", type}});
}

json op_player_email(Context& c, const Body& b) {
  Player p = player_of(c, b);
  const std::string email = b.text("email", {3, 254, TextKind::Printable});
  if (!is_email(email)) refuse(400, "invalid_request", "field 'email': is not an e-mail address");
  const bool opt_out = b.boolean("email_opt_out");
  const auto award_key = b.optional_text("award_key", kKeyRule);
  // A missing key is fine and merely stores the address without an award. A wrong one refuses the
  // whole request, so the address is not stored either.
  if (award_key) require_key(*award_key, c.guard.email_award_key, "award_key");

  p.email = email;
  p.email_opt_out = opt_out;
  // The award is paid once per player. Sending the address again with the key, even a different
  // address, updates it without a second grant.
  if (award_key && p.email_reward == 0) {
    c.accounts.grant(p, c.catalogue.email_award(), c.now_s);
    p.email_reward = 1;
  }
  c.accounts.save(p);
  c.accounts.earn_for(p.player_id, "email", c.now_s);
  return with_player(c, p);
}

json op_player_rate(Context& c, const Body& b) {
  Player p = player_of(c, b);
  p.rated = 1;
  c.accounts.save(p);
  return with_player(c, p);
}

json op_welcome_reward(Context& c, const Body& b) {
  Player p = player_of(c, b);
  // Codes are compared in upper case, so a player may type them in any case.
  const std::string code = upper_ascii(b.text("reward_code", kShortText));
  const auto award = c.catalogue.welcome_code(code);
  // An unusable code is a normal answer with status 200, not a refusal: welcome_award then holds a
  // text, "1000" for an unknown code and "1001" for one already used, where a success holds an
  // object with the amounts.
  if (!award) return with_player(c, p, {{"welcome_award", "1000"}});
  // Use is remembered per player and code. A player can redeem several different codes, each of
  // them once.
  Stmt used(c.db, "SELECT 1 FROM welcome_redeemed WHERE player_id = ?1 AND code = ?2");
  used.bind(p.player_id, code);
  if (used.step()) return with_player(c, p, {{"welcome_award", "1001"}});

  // The mark, the grant and the saved player share the request's transaction, so a failure in
  // between leaves neither a paid code that can be used again nor a used code that was never paid.
  Stmt mark(c.db, "INSERT INTO welcome_redeemed (player_id, code, created) VALUES (?1, ?2, ?3)");
  mark.bind(p.player_id, code, c.now_s);
  mark.run();
  c.accounts.grant(p, *award, c.now_s);
  p.welcome_reward = 1;
  c.accounts.save(p);
  return with_player(c, p,
                     {{"welcome_award",
                       {{"credit_award", award->credits},
                        {"gem_award", award->gems},
                        {"boost_award", award->boost_s}}}});
}

json op_notification_list(Context& c, const Body& b) {
  const Player p = player_of(c, b);
  return with_player(c, p, {{"notification", c.accounts.take_notifications(p.player_id)}});
}

// ---------------------------------------------------------------------------------------------
// [bonus]

json op_bonus_time(Context& c, const Body& b) {
  const Player p = player_of(c, b);
  // The remaining time never goes below zero: with bonus_next at 1000 and a current time of 1200
  // the difference of -200 is reported as 0, which means the bonus can be collected.
  return {{"time_total", c.catalogue.rules().bonus_interval_s},
          {"time_remaining", std::max<std::int64_t>(0, p.bonus_next - c.now_s)}};
}

json op_bonus_collect(Context& c, const Body& b) {
  const Rules& rules = c.catalogue.rules();
  Player p = player_of(c, b);
  // Collecting too early is not an error. The reply then says collected false with both amounts at
  // 0 and the time still to wait.
  bool collected = false;
  std::int64_t credit = 0;
  std::int64_t gem = 0;
  if (c.now_s >= p.bonus_next) {
    collected = true;
    // Levels above the first add to the base amount. With a base of 100 and 10 per level, level 3
    // gets 100 + 10 * 2 = 120; level 1 gets 100, and the lower bound keeps a level of 0 from
    // reducing it.
    credit =
        rules.bonus_credit + rules.bonus_credit_per_level * std::max<std::int64_t>(0, p.level - 1);
    gem = rules.bonus_gem;
    c.accounts.grant(p, Award{credit, gem, 0}, c.now_s);
    // Counted from now and not from the old due time, so intervals that passed unused do not pile
    // up into several bonuses.
    p.bonus_next = c.now_s + rules.bonus_interval_s;
    c.accounts.save(p);
    c.accounts.earn_for(p.player_id, "bonus_collect", c.now_s);
  }
  return with_player(c, p,
                     {{"collected", collected},
                      {"credit", credit},
                      {"gem", gem},
                      {"time_total", rules.bonus_interval_s},
                      {"time_remaining", std::max<std::int64_t>(0, p.bonus_next - c.now_s)}});
}

json op_wheel_round(Context& c, const Body& b) {
  const Rules& rules = c.catalogue.rules();
  // The wheel names the player by the server's player id, not by the device id.
  auto found = c.accounts.find_by_id(b.text("id", kIdRule));
  // Unlike the device-based operations this one cannot create an account, so an unknown id is
  // refused.
  if (!found) refuse(404, "unknown_player", "no player has this id");
  Player p = *found;
  // A forced round is offered whatever the wait; a forced "none" offers nothing.
  const auto forced = take_forced(c, p.player_id, "/wheel_round");
  // With a forced outcome only its form decides: "kind" offers nothing, a slice is offered even
  // before the wait is over. Without one the wait decides. After a forced refusal next_poll_time
  // can be 0, because the player may not have been waiting at all.
  if (forced ? forced->contains("kind") : c.now_s < p.wheel_next)
    return {{"offer_round", false},
            {"next_poll_time", std::max<std::int64_t>(0, p.wheel_next - c.now_s)}};

  // Each slice is drawn in proportion to its weight: weights of 1 and 3 would give 25 and 75
  // percent. A forced slice skips the draw and so leaves the sequence of the random generator
  // where it was.
  std::discrete_distribution<int> pick(rules.wheel_weights.begin(), rules.wheel_weights.end());
  const int slice = forced ? forced->at("slice_index").get<int>() : pick(c.random);
  // The checked access throws if there are more weights than slices and an index beyond the table
  // is drawn; the request then fails and is rolled back.
  const json& entry = rules.wheel_table.at(static_cast<std::size_t>(slice));
  const std::string type = entry["award_type"].get<std::string>();
  const std::int64_t value = entry["award_value"].get<std::int64_t>();
  // The prize is paid now, when the round is offered, and the next wait starts as well. Completing
  // the wheel later pays nothing, so a client that never shows the round loses no award. A type
  // other than these two changes no balance here.
  if (type == "credits") p.credits += value;
  if (type == "gems") p.gems += value;
  p.wheel_next = c.now_s + rules.wheel_interval_s;
  c.accounts.save(p);

  // Goes to the client and into the row of the round; op_wheel_complete accepts the round only
  // when this token comes back.
  const std::string token = random_hex(16);
  Stmt insert(c.db,
              "INSERT INTO wheel_rounds (player_id, token, slice_index, award_type, award_value, "
              "created) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  insert.bind(p.player_id, token, slice, type, value, c.now_s);
  insert.run();
  // round_index is the id of the row just inserted, so no other insert may come between that
  // statement and this reply.
  return with_player(c, p,
                     {{"offer_round", true},
                      {"server_token", token},
                      {"round_index", c.db.last_insert_id()},
                      {"multiplier", 1},
                      {"win_level", 1},
                      {"slice_count", 10},
                      {"table", rules.wheel_table},
                      {"slice_index", slice},
                      {"next_round", false},
                      {"next_poll_time", rules.wheel_interval_s}});
}

// The wheel's forced outcomes: {"slice_index": n} for a slice of its table, or {"kind": "none"}
// for a poll that offers no round.
void check_wheel_form(const Rules& rules, const json& outcome) {
  // The two tests are equal when both fields are present and when both are absent, so one
  // comparison refuses both cases.
  if (outcome.contains("slice_index") == outcome.contains("kind"))
    bad_form("", "give either 'slice_index' or 'kind'");
  if (outcome.contains("kind")) {
    if (outcome["kind"] != "none") bad_form("kind", "the wheel's only kind is 'none'");
    return;
  }
  const json& slice = outcome["slice_index"];
  const auto slices = static_cast<std::int64_t>(rules.wheel_table.size());
  // The type is tested first because reading a text as a number would throw. The last valid index
  // is one below the size: a wheel of 10 slices takes 0 to 9.
  if (!slice.is_number_integer() || slice.get<std::int64_t>() < 0 ||
      slice.get<std::int64_t>() >= slices)
    bad_form("slice_index", "must be a slice of the wheel");
}

json op_wheel_complete(Context& c, const Body& b) {
  const std::string player_id = b.text("id", kIdRule);
  const std::int64_t round = b.integer("round", 1, INT64_MAX);
  const std::string token = b.text("token", {1, 64, TextKind::Hex});
  // The round must belong to the given player; someone else's round is answered as unknown, just
  // like a number that does not exist.
  Stmt s(c.db, "SELECT token FROM wheel_rounds WHERE round_index = ?1 AND player_id = ?2");
  s.bind(round, player_id);
  if (!s.step()) refuse(404, "unknown_round", "no such wheel round for this player");
  if (!equal_constant_time(s.text_at(0), token))
    refuse(403, "bad_token", "field 'token' does not match");
  // Completing a round a second time sets the same value again and succeeds, so a client may
  // safely repeat the request.
  Stmt done(c.db, "UPDATE wheel_rounds SET completed = 1 WHERE round_index = ?1");
  done.bind(round);
  done.run();
  return json::object();
}

// ---------------------------------------------------------------------------------------------
// [achievements]

json op_player_achievement(Context& c, const Body& b) {
  const Player p = player_of(c, b);
  return {{"player_achievement", c.accounts.achievements_json(p.player_id)}};
}

json op_achievement_collect(Context& c, const Body& b) {
  Player p = player_of(c, b);
  const std::int64_t id = b.integer("id_achievement", 0, INT32_MAX);
  const json* achievement = c.catalogue.find_achievement(id);
  // An id missing from the catalogue is a 404, while a known achievement without a row for this
  // player is a 409 further down: it exists but has not been earned.
  if (achievement == nullptr) refuse(404, "unknown_achievement", "no achievement has this id");
  Stmt s(c.db,
         "SELECT collected FROM player_achievements WHERE player_id = ?1 AND id_achievement = ?2");
  s.bind(p.player_id, id);
  if (!s.step()) refuse(409, "not_earned", "the achievement has not been earned");
  // An achievement collected before skips the payment and still gets a normal answer with the
  // current state, so a repeated request does not pay twice.
  if (s.int_at(0) != 1) {
    c.accounts.grant(p,
                     Award{(*achievement)["credit_award"].get<std::int64_t>(),
                           (*achievement)["gem_award"].get<std::int64_t>(), 0},
                     c.now_s);
    c.accounts.save(p);
    Stmt mark(c.db,
              "UPDATE player_achievements SET collected = 1 WHERE player_id = ?1 AND "
              "id_achievement = ?2");
    mark.bind(p.player_id, id);
    mark.run();
  }
  // The list is read after the update, so it already shows the achievement as collected.
  return with_player(c, p, {{"player_achievement", c.accounts.achievements_json(p.player_id)}});
}

// ---------------------------------------------------------------------------------------------
// [friends]

json op_player_friend(Context& c, const Body& b) {
  const Player p = player_of(c, b);
  return {{"player_friend", c.accounts.friends_json(p.player_id)}};
}

json op_friend_add(Context& c, const Body& b) {
  const Rules& rules = c.catalogue.rules();
  Player p = player_of(c, b);
  const std::string code = upper_ascii(b.text("code", {0, 32, TextKind::Printable}));
  // Checked before the code is compared or looked up, so a wrong key is refused whatever the code
  // is.
  require_key(b.text("abe8dade", kKeyRule), c.guard.friend_check, "abe8dade");

  // Works on p and the friend list as they are at the moment of the call, so one helper serves
  // both the early answers and the final "OK", which already includes the new friend and the
  // credits.
  auto outcome = [&](const char* result) {
    return with_player(
        c, p, {{"friend_add", result}, {"player_friend", c.accounts.friends_json(p.player_id)}});
  };
  // The own code and a code of no one: 1000; a friend already: 1001; a player enters one
  // code only, which pays the recruit award: 1002 for a second.
  if (code == p.code) return outcome("1000");
  auto owner = c.accounts.find_by_code(code);
  if (!owner) return outcome("1000");
  // Tested before the limit of one code, so a player who has used a code and enters that of an
  // existing friend gets "1001" and not "1002".
  if (c.accounts.are_friends(p.player_id, owner->player_id)) return outcome("1001");
  if (p.recruited) return outcome("1002");

  // The player's own code was turned away above, so p and owner are two different accounts. Each
  // can be changed and saved on its own without one save overwriting the other.
  c.accounts.befriend(p.player_id, owner->player_id, c.now_s);
  p.credits += rules.recruit_credit;
  p.recruited = true;
  c.accounts.save(p);
  // A disabled account is never credited, also not as the recruiter.
  if (!owner->disabled) {
    owner->credits += rules.recruiter_credit;
    owner->gems += rules.recruiter_gem;
    c.accounts.save(*owner);
    // The recruiter is told the new friend's name, or the friend's code when no name has been set.
    c.accounts.notify(
        owner->player_id, "recruitment",
        {{"friend", p.username.empty() ? p.code : p.username}, {"gem", rules.recruiter_gem}},
        c.now_s);
  }
  c.accounts.earn_for(p.player_id, "friend", c.now_s);
  // Runs for a disabled recruiter as well: the friendship counts for both sides, and only the
  // credits, gems and notification are held back.
  c.accounts.earn_for(owner->player_id, "friend", c.now_s);
  return outcome("OK");
}

// ---------------------------------------------------------------------------------------------
// [competition]

json op_competition_time(Context& c, const Body& b) {
  player_of(c, b);
  return {{"time_remaining", c.accounts.competition_remaining(c.now_s)}};
}

json op_competition_result(Context& c, const Body& b) {
  const Player p = player_of(c, b);
  // The player's own figures are added to the full player object, while the list below passes on
  // only the name and the credits played of each leaderboard row.
  json player = c.accounts.player_json(p, c.now_s);
  player["credit_played"] = c.accounts.credit_played(p.player_id, c.now_s);
  json list = json::array();
  for (const auto& row : c.accounts.leaderboard(c.now_s))
    list.push_back({{"username", row["username"]}, {"credit_played", row["credit_played"]}});
  return {{"player", player}, {"list", list}};
}

json op_competition_result_ingame(Context& c, const Body& b) {
  const Player p = player_of(c, b);
  // A nameless player has no `username` at all: the client then names the row itself.
  const auto drop_empty_name = [](json& row) {
    if (row.contains("username") && row["username"] == "") row.erase("username");
  };
  // The name is put in even when it is empty and then removed by the same helper that cleans the
  // list, so the player's own row and the leaderboard rows follow one rule.
  json player = {{"id", p.player_id},
                 {"username", p.username},
                 {"credit_played", c.accounts.credit_played(p.player_id, c.now_s)}};
  drop_empty_name(player);
  json list = c.accounts.leaderboard(c.now_s);
  for (json& row : list) drop_empty_name(row);
  return {{"player", player}, {"list", list}};
}

// ---------------------------------------------------------------------------------------------
// [boost]

json op_boost_activate(Context& c, const Body& b) {
  // Reports the player's state and activates nothing: boosts are given by awards, such as a
  // purchase or a welcome code.
  return with_player(c, player_of(c, b));
}

json op_boost_update(Context& c, const Body& b) {
  Player p = player_of(c, b);
  const std::string key = b.text("key", kKeyRule);
  // Declared ahead of the branches because they build it at different moments, one before the
  // boost is settled and the other after. The key alone decides which branch runs.
  json reply;
  if (equal_constant_time(key, c.guard.boost_update)) {
    // An update reports a boost that has just ended once, then forgets it.
    reply = with_player(c, p);
    c.accounts.settle_boost(p, c.now_s);
  } else if (equal_constant_time(key, c.guard.boost_reset)) {
    // A reset forgets an ended boost before it answers; a running boost goes on.
    c.accounts.settle_boost(p, c.now_s);
    reply = with_player(c, p);
  } else {
    refuse(403, "bad_key", "field 'key' does not match");
  }
  // One save serves both branches. A key that matches neither has already thrown, so nothing is
  // written then.
  c.accounts.save(p);
  return reply;
}

// ---------------------------------------------------------------------------------------------
// [store]

json op_purchase_complete(Context& c, const Body& b) {
  const std::string id = device_of(b);
  const std::string id_product = b.text("id_product", {1, 128, TextKind::Token});
  // Must be present and well formed, but the purchase does not depend on its value.
  b.text("app", {1, 64, TextKind::Token});
  const std::string store = b.text("store", {1, 16, TextKind::Token});
  if (!is_store(store)) refuse(400, "invalid_request", "field 'store': unknown store");
  const std::string transaction = b.text("transaction", {1, 4096, TextKind::Printable});
  const std::string signature = b.text("signature", {1, 512, TextKind::Printable});
  // The range admits exactly the ten-digit numbers, so the text that goes into the hash below is
  // ten characters long, without a sign or leading zeros.
  const std::int64_t key = b.integer("key", 1000000000, 9999999999);
  std::string hash = b.text("hash", {32, 32, TextKind::Hex});
  // The hash is accepted in either case and brought to lower case for the comparison.
  std::transform(hash.begin(), hash.end(), hash.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });

  // The hash covers the salt, the device id, the product id and the key's decimal text, in this
  // order. The client has to join the same parts in the same way, or every purchase is refused.
  const std::string expected_hash =
      md5_hex(c.guard.request_salt + id + id_product + std::to_string(key));
  if (!equal_constant_time(hash, expected_hash))
    refuse(403, "bad_hash", "field 'hash' does not match");
  const json* product = c.catalogue.find_product(store, id_product);
  if (product == nullptr) refuse(404, "unknown_product", "no product of this store has this id");
  // The Amazon flavour sends its user id as `signature`; its receipt carries the signature
  // as a last key, over the receipt without that key.
  std::string signed_text = transaction;
  std::string lower_signature = signature;
  // A transaction that is not JSON gives a discarded value here instead of an exception. The
  // receipt check further down refuses it, since a discarded value is not an object.
  const json parsed = json::parse(transaction, nullptr, false);
  if (store == "amazon") {
    // The ordered type keeps the keys as they arrived, while the plain json type sorts them. From
    // {"b":1,"a":2,"signature":"x"} the signed text becomes {"b":1,"a":2}; sorted keys would give
    // {"a":2,"b":1} and a different HMAC.
    const ordered_json full = ordered_json::parse(transaction, nullptr, false);
    if (!full.is_object() || !full.contains("signature") || !full["signature"].is_string())
      refuse(403, "bad_signature", "the receipt's signature does not match");
    lower_signature = full["signature"].get<std::string>();
    ordered_json bare = full;
    bare.erase("signature");
    // Written without spaces, so the signature has to be made over the compact form of the
    // receipt.
    signed_text = bare.dump();
  }
  std::transform(lower_signature.begin(), lower_signature.end(), lower_signature.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  // For the other stores the signed text is the transaction exactly as it was sent, so even an
  // added space breaks the match. The contents of the receipt are looked at only after this check.
  if (!equal_constant_time(lower_signature,
                           hmac_sha256_hex(c.guard.store_receipt_key, signed_text)))
    refuse(403, "bad_signature", "the receipt's signature does not match");

  const json& receipt = parsed;
  // The object test must come first, because value() throws on anything else. A missing field
  // reads as null, which equals no product or store and is no integer, so absent and wrong fields
  // are refused alike.
  if (!receipt.is_object() || receipt.value("product_id", json()) != id_product ||
      receipt.value("store", json()) != store || !receipt.value("time", json()).is_number_integer())
    refuse(400, "bad_receipt", "the receipt does not describe this purchase");
  const json transaction_id = receipt.value("transaction_id", json());
  if (!transaction_id.is_string() ||
      check_text(transaction_id.get<std::string>(), {1, 128, TextKind::Printable}))
    refuse(400, "bad_receipt", "the receipt has no usable transaction id");

  // The account is looked up or created only now, after the hash, product, signature and receipt
  // have all been accepted.
  Player p = player_of(c, b);
  // A purchase is identified by store and transaction id together, so the same id from two stores
  // counts as two purchases.
  Stmt earlier(c.db,
               "SELECT player_id, reply FROM purchases WHERE store = ?1 AND transaction_id = ?2");
  earlier.bind(store, transaction_id.get<std::string>());
  if (earlier.step()) {
    // A transaction delivered again gets the first answer and no second credit.
    if (earlier.text_at(0) != p.player_id)
      refuse(409, "transaction_used", "the transaction belongs to another player");
    // The stored text is returned as it was, so the player in it shows the balance right after the
    // first delivery and not the current one.
    return json::parse(earlier.text_at(1));
  }

  // The catalogue gives the boost in minutes and the award takes seconds: a product with 5 becomes
  // 300.
  c.accounts.grant(
      p,
      Award{(*product)["credit"].get<std::int64_t>(), (*product)["gem"].get<std::int64_t>(),
            (*product)["boost"].get<std::int64_t>() * 60},
      c.now_s);
  c.accounts.save(p);
  c.accounts.earn_for(p.player_id, "purchase", c.now_s);
  // Built after the grant and earn_for but before the insert, because the row stores this very
  // reply for a later delivery. A change to the player after this point would be missing from
  // both.
  json reply = with_player(c, p);
  Stmt record(
      c.db,
      "INSERT INTO purchases (store, transaction_id, player_id, id_product, reply, created) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  record.bind(store, transaction_id.get<std::string>(), p.player_id, id_product, reply.dump(),
              c.now_s);
  record.run();
  return reply;
}

json op_store_open_event(Context& c, const Body& b) {
  const Player p = player_of(c, b);
  c.accounts.record_event(p.player_id, "store_open", b.text("location", kShortText), c.now_s);
  return json::object();
}

// ---------------------------------------------------------------------------------------------
// [sessions]

json op_session_start(Context& c, const Body& b) {
  const Player p = player_of(c, b);
  const std::int64_t game = b.integer("id_game", 0, INT32_MAX);
  // Game 0 is accepted without a catalogue entry; other numbers must belong to a known game.
  if (game != 0 && c.catalogue.find_game(game) == nullptr)
    refuse(404, "unknown_game", "no game has this id");
  Stmt s(c.db, "INSERT INTO sessions (player_id, id_game, started) VALUES (?1, ?2, ?3)");
  s.bind(p.player_id, game, c.now_s);
  s.run();
  // The client sends this row id back to op_session_end, together with the same game.
  return {{"id_session", c.db.last_insert_id()}};
}

json op_session_end(Context& c, const Body& b) {
  const Player p = player_of(c, b);
  const std::int64_t game = b.integer("id_game", 0, INT32_MAX);
  const auto session = b.optional_integer("id_session", 1, INT64_MAX);
  if (!session) return json::object();  // ended before the start was answered
  // An end that is already set is kept: a session ended at 400 and reported again at 500 stays at
  // 400. The row still counts as changed, so the repeated request succeeds.
  Stmt s(c.db,
         "UPDATE sessions SET ended = coalesce(ended, ?4) WHERE id_session = ?1 AND "
         "player_id = ?2 AND id_game = ?3");
  // Values are bound by parameter number and not by their place in the text, so the time comes
  // last although ?4 appears first in the statement.
  s.bind(*session, p.player_id, game, c.now_s);
  s.run();
  // No row matches when the session does not exist, belongs to another player or was started for a
  // different game; the three cases get the same answer.
  if (c.db.changes() == 0) refuse(404, "unknown_session", "no such play session for this player");
  return json::object();
}

// ---------------------------------------------------------------------------------------------
// [service]

json op_ping(Context&, const Body&) {
  return json::object();
}

json op_health_check(Context&, const Body&) {
  char host[256] = {};
  // The last byte of the zeroed buffer is never handed out, so the name stays terminated even when
  // it is cut. On failure an empty name is reported.
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  // Zeroed beforehand because the result of sysinfo is not checked: if it fails, the uptime and
  // memory figures are reported as 0.
  struct sysinfo info {};
  sysinfo(&info);
  double load[3] = {0, 0, 0};
  // The call returns how many averages it could supply. Fewer than three sets all of them to zero,
  // so the reply does not mix real and missing values.
  if (getloadavg(load, 3) != 3) load[0] = load[1] = load[2] = 0;
  // The kernel counts memory in units of mem_unit bytes: 1000 units of 4096 make 4096000 bytes. A
  // unit of 0 is taken as 1, which reads the counts as plain bytes.
  const auto unit = static_cast<std::int64_t>(info.mem_unit ? info.mem_unit : 1);
  return {{"result",
           {{"version", "brimvale-devserver 1.0"},
            {"hostname", host},
            {"uptime", static_cast<std::int64_t>(info.uptime)},
            {"freemem", static_cast<std::int64_t>(info.freeram) * unit},
            {"totalmem", static_cast<std::int64_t>(info.totalram) * unit},
            {"load", {load[0], load[1], load[2]}}}}};
}

json op_hash_list(Context& c, const Body&) {
  // Without an asset host the reply is an empty object and not an error.
  return c.assets ? c.assets->hash_list() : json::object();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [table]

void add_wheel_forms(ForcedForms& forms, const Rules& rules) {
  // The check keeps a reference to rules, so these must live at least as long as forms.
  forms.add("/wheel_round", [&rules](const json& outcome) { check_wheel_form(rules, outcome); });
}

// A migration acts for the account the new device id ends up with.
constexpr AccountField kByNewDevice{"id_new", AccountField::Kind::Device};

// Built once, on the first call, and never changed afterwards, so the pointers that find_operation
// hands out stay valid. Each row ties a path to its method, handler and effect; a fifth entry is
// given where the account is not found through the usual field. A new operation is reachable only
// once it has a row here.
const std::vector<Operation>& operations() {
  static const std::vector<Operation> table = {
      {"/client", Method::Post, op_client, Effect::Changes},
      {"/client_update", Method::Post, op_client_update, Effect::Reads},
      {"/client_error", Method::Post, op_client_error, Effect::Reads},
      {"/player", Method::Post, op_player, Effect::Reads},
      {"/player_migrate", Method::Post, op_player_migrate, Effect::Changes, kByNewDevice},
      {"/player_achievement", Method::Post, op_player_achievement, Effect::Reads},
      {"/player_friend", Method::Post, op_player_friend, Effect::Reads},
      {"/player_name", Method::Post, op_player_name, Effect::Changes},
      {"/player_share", Method::Post, op_player_share, Effect::Credits},
      {"/player_email", Method::Post, op_player_email, Effect::Credits},
      {"/player_rate", Method::Post, op_player_rate, Effect::Changes},
      {"/welcome_reward", Method::Post, op_welcome_reward, Effect::Credits},
      {"/notification_list", Method::Post, op_notification_list, Effect::Changes},
      {"/bonus_time", Method::Post, op_bonus_time, Effect::Reads},
      {"/bonus_collect", Method::Post, op_bonus_collect, Effect::Credits},
      {"/achievement_list", Method::Post, op_achievement_list, Effect::Reads},
      {"/achievement_collect", Method::Post, op_achievement_collect, Effect::Credits},
      {"/friend_add", Method::Post, op_friend_add, Effect::Credits},
      {"/competition_time", Method::Post, op_competition_time, Effect::Reads},
      {"/competition_result", Method::Post, op_competition_result, Effect::Reads},
      {"/competition_result_ingame", Method::Post, op_competition_result_ingame, Effect::Reads},
      {"/boost_activate", Method::Post, op_boost_activate, Effect::Reads},
      {"/boost_update", Method::Post, op_boost_update, Effect::Changes},
      {"/game_list", Method::Post, op_game_list, Effect::Reads},
      {"/purchase_complete", Method::Post, op_purchase_complete, Effect::Credits},
      {"/store_open_event", Method::Post, op_store_open_event, Effect::Reads},
      {"/reward_redeem", Method::Post, rewards::op_reward_redeem, Effect::Credits},
      {"/offer_wall_reward", Method::Post, op_offer_wall_reward, Effect::Credits},
      {"/wheel_round", Method::Post, op_wheel_round, Effect::Credits, kByPlayerId},
      {"/wheel_complete", Method::Post, op_wheel_complete, Effect::Changes, kByPlayerId},
      {"/hilo_round", Method::Post, hilo::op_hilo_round, Effect::Credits},
      {"/hilo_complete", Method::Post, hilo::op_hilo_complete, Effect::Credits},
      {"/ping", Method::Get, op_ping, Effect::Reads},
      {"/health_check", Method::Get, op_health_check, Effect::Reads},
      {"/hash_list", Method::Get, op_hash_list, Effect::Reads},
      {"/session/start", Method::Post, op_session_start, Effect::Changes},
      {"/session/end", Method::Post, op_session_end, Effect::Changes},
      {"/slot_play", Method::Post, op_slot_play, Effect::Credits},
      {"/jacksorbetter_play", Method::Post, videopoker::op_jacksorbetter_play, Effect::Credits},
      {"/blackjack_play", Method::Post, op_blackjack_play, Effect::Credits},
      {"/bingo_latin_play", Method::Post, op_bingo_latin_play, Effect::Credits},
      {"/keno_play", Method::Post, op_keno_play, Effect::Credits},
      {"/drovel_slot_play", Method::Post, op_drovel_slot_play, Effect::Credits},
      {"/the-red-and-the-black/play", Method::Post, gamble::op_red_and_black_play, Effect::Credits},
      {"/gamble/begin", Method::Post, gamble::op_gamble_begin, Effect::Credits},
      {"/gamble/round", Method::Post, gamble::op_gamble_round, Effect::Credits},
  };
  return table;
}

const Operation* find_operation(const std::string& path) {
  // The path must match exactly and in the same case: "/ping" is found, "/ping/" is not. Null
  // tells the caller to answer with unknown_operation.
  for (const auto& op : operations())
    if (path == op.path) return &op;
  return nullptr;
}

}  // namespace devserver
