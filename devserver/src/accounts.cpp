/*
 * Keeps the players' accounts in the database: it finds a player by device, id or code, hands out
 * the row as a Player value, and writes a changed value back with save(). Methods that take a
 * `Player&` change only that copy, so the caller has to save it afterwards. Achievements, friends,
 * notifications, competition totals and events have their own tables and are written at once. Time
 * always comes in as `now_s`, which boosts and competition periods are measured against.
 */
#include "devserver/accounts.hpp"

#include <algorithm>

#include "devserver/crypto.hpp"

namespace devserver {
namespace {

using nlohmann::json;

// The order here is the order read_player() reads in; a column added, removed or moved has to
// change in both places.
constexpr const char* kColumns =
    "player_id, code, username, email, email_opt_out, rated, facebook_reward, welcome_reward, "
    "email_reward, level_game_requirement, disabled, ad_enabled, credits, gems, level, level_xp, "
    "gem_meter, line_bets, login_count, boost_end, boost_gem, bonus_next, wheel_next, recruited, "
    "share_reward, created";

// Reads the current row by position, with `c` stepping through kColumns. Two neighbouring integer
// fields swapped here would load without an error, each with the other's value.
Player read_player(const Stmt& s) {
  Player p;
  int c = 0;
  p.player_id = s.text_at(c++);
  p.code = s.text_at(c++);
  p.username = s.text_at(c++);
  p.email = s.text_at(c++);
  p.email_opt_out = s.int_at(c++) != 0;
  p.rated = s.int_at(c++);
  p.facebook_reward = s.int_at(c++);
  p.welcome_reward = s.int_at(c++);
  p.email_reward = s.int_at(c++);
  p.level_game_requirement = s.int_at(c++);
  p.disabled = s.int_at(c++) != 0;
  p.ad_enabled = s.int_at(c++);
  p.credits = s.int_at(c++);
  p.gems = s.int_at(c++);
  p.level = s.int_at(c++);
  p.level_xp = s.int_at(c++);
  p.gem_meter = s.int_at(c++);
  // A NULL leaves line_bets unset, which makes line_bet_choices() fall back to the bands of the
  // rules. The index still has to advance past the column.
  if (!s.null_at(c)) p.line_bets = s.text_at(c);
  ++c;
  p.login_count = s.int_at(c++);
  p.boost_end = s.int_at(c++);
  p.boost_gem = s.int_at(c++);
  p.bonus_next = s.int_at(c++);
  p.wheel_next = s.int_at(c++);
  p.recruited = s.int_at(c++) != 0;
  p.share_reward = s.int_at(c++);
  p.created = s.int_at(c++);
  return p;
}

// `where` is pasted into the SQL, so it must be a fixed text with ?1 as its one parameter; the key
// itself is bound.
std::optional<Player> select_player(Db& db, const char* where, const std::string& key) {
  Stmt s(db, std::string("SELECT ") + kColumns + " FROM players " + where);
  s.bind(key);
  if (!s.step()) return std::nullopt;
  return read_player(s);
}

}  // namespace

Accounts::Accounts(Db& db, const Catalogue& catalogue, std::mt19937_64& random)
    : db_(db), catalogue_(catalogue), random_(random) {}

// For an unknown device the inner query gives NULL, which equals no player_id, so the result is
// nullopt.
std::optional<Player> Accounts::find_by_device(const std::string& device_id) {
  return select_player(
      db_, "WHERE player_id = (SELECT player_id FROM devices WHERE device_id = ?1)", device_id);
}

std::optional<Player> Accounts::find_by_id(const std::string& player_id) {
  return select_player(db_, "WHERE player_id = ?1", player_id);
}

std::optional<Player> Accounts::find_by_code(const std::string& code) {
  return select_player(db_, "WHERE code = ?1", code);
}

Player Accounts::get_or_create(const std::string& device_id, std::int64_t now_s) {
  if (auto found = find_by_device(device_id)) return *found;
  return create(device_id, now_s);
}

// Draws eight characters at random and starts over while a player already has that code. The
// alphabet leaves out I, O, 0 and 1, which are easily mistaken for one another.
std::string Accounts::new_code() {
  static constexpr char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  // The array holds 32 characters and a terminating zero, so sizeof is 33 and the last index to
  // pick is 31.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof(alphabet)) - 2);
  for (;;) {
    std::string code;
    for (int i = 0; i < 8; ++i) code.push_back(alphabet[pick(random_)]);
    if (!find_by_code(code)) return code;
  }
}

// Makes a player with the start values of the rules and links the device to it. The player row,
// the link and the "start" achievement are committed together, so a device is not left linked to a
// half-made account.
Player Accounts::create(const std::string& device_id, std::int64_t now_s) {
  const Rules& rules = catalogue_.rules();
  Player p;
  do {
    p.player_id = random_hex(8);
  } while (find_by_id(p.player_id));
  p.code = new_code();
  p.credits = rules.start_credits;
  p.gems = rules.start_gems;
  p.level = rules.start_level;
  p.level_game_requirement = rules.level_game_requirement;
  p.bonus_next = now_s;  // the first daily bonus is due at once
  p.wheel_next = now_s;
  p.created = now_s;

  Transaction tx(db_);
  Stmt insert(db_,
              "INSERT INTO players (player_id, code, credits, gems, level, "
              "level_game_requirement, bonus_next, wheel_next, created) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  insert.bind(p.player_id, p.code, p.credits, p.gems, p.level, p.level_game_requirement,
              p.bonus_next, p.wheel_next, p.created);
  insert.run();
  Stmt link(db_, "INSERT INTO devices (device_id, player_id) VALUES (?1, ?2)");
  link.bind(device_id, p.player_id);
  link.run();
  earn_for(p.player_id, "start", now_s);
  tx.commit();
  // Reads the row back because the INSERT names only some columns; the others get their values
  // from the table.
  return *find_by_id(p.player_id);
}

// Overwrites every column except player_id, code and created. A copy read before some other change
// to the same player would undo that change, so read, change and save without another save in
// between.
void Accounts::save(const Player& p) {
  Stmt s(db_,
         "UPDATE players SET username = ?2, email = ?3, email_opt_out = ?4, rated = ?5, "
         "facebook_reward = ?6, welcome_reward = ?7, email_reward = ?8, "
         "level_game_requirement = ?9, disabled = ?10, ad_enabled = ?11, credits = ?12, "
         "gems = ?13, level = ?14, level_xp = ?15, gem_meter = ?16, line_bets = ?17, "
         "login_count = ?18, boost_end = ?19, boost_gem = ?20, bonus_next = ?21, "
         "wheel_next = ?22, recruited = ?23, share_reward = ?24 WHERE player_id = ?1");
  s.bind(p.player_id, p.username, p.email, p.email_opt_out, p.rated, p.facebook_reward,
         p.welcome_reward, p.email_reward, p.level_game_requirement, p.disabled, p.ad_enabled,
         p.credits, p.gems, p.level, p.level_xp, p.gem_meter, p.line_bets, p.login_count,
         p.boost_end, p.boost_gem, p.bonus_next, p.wheel_next, p.recruited, p.share_reward);
  s.run();
}

// Moves the account of `device_saved` to `device_new`; false means the saved device is unknown and
// nothing changed.
bool Accounts::migrate(const std::string& device_saved, const std::string& device_new) {
  const auto saved = find_by_device(device_saved);
  if (!saved) return false;
  Transaction tx(db_);
  // Both links go: the old device loses the account, and the new one may already be linked to an
  // account of its own. That other player's row stays, without this device.
  Stmt unlink(db_, "DELETE FROM devices WHERE device_id = ?1 OR device_id = ?2");
  unlink.bind(device_saved, device_new);
  unlink.run();
  Stmt link(db_, "INSERT INTO devices (device_id, player_id) VALUES (?1, ?2)");
  link.bind(device_new, saved->player_id);
  link.run();
  tx.commit();
  return true;
}

// State 1 is a running boost with its seconds left, 2 one that has ended but is not yet settled, 0
// none. With boost_end 1000, a call at 940 gives {1, 60} and a call at 1000 gives {2, 0}, until
// settle_boost() clears it.
BoostState Accounts::boost(const Player& p, std::int64_t now_s) const {
  if (p.boost_end > now_s) return {1, p.boost_end - now_s};
  if (p.boost_end > 0) return {2, 0};
  return {0, 0};
}

std::vector<std::int64_t> Accounts::line_bet_choices(const Player& p) const {
  if (p.line_bets) {
    // With exceptions turned off, text that does not parse gives a value that is not an array, so
    // the bands below are used instead.
    const auto list = json::parse(*p.line_bets, nullptr, false);
    if (list.is_array() && !list.empty()) return list.get<std::vector<std::int64_t>>();
  }
  const auto& bands = catalogue_.rules().line_bets;
  // Starts from the first band, so a level below all of them still gets choices; the list must not
  // be empty. The last match wins, which needs bands in ascending order: with levels 1, 10 and 20,
  // a player at 15 gets the band of 10.
  const Rules::LineBets* chosen = &bands.front();
  for (const auto& band : bands)
    if (p.level >= band.level) chosen = &band;
  return chosen->choices;
}

json Accounts::player_json(const Player& p, std::int64_t now_s) const {
  const BoostState b = boost(p, now_s);
  // Each level needs its number times the base. The lower bound of 1 keeps a level of 0 from
  // making the divisor zero.
  const std::int64_t needed = catalogue_.rules().level_xp_base * std::max<std::int64_t>(1, p.level);
  // With a base of 100, level 3 needs 300, so 150 points show as 50. Reaching 300 would give 100
  // and is held at 99.
  const std::int64_t level_percentage = std::clamp<std::int64_t>(p.level_xp * 100 / needed, 0, 99);
  return json{
      {"id", p.player_id},
      {"code", p.code},
      {"rated", p.rated},
      {"username", p.username},
      {"email", p.email},
      {"facebook_reward", p.facebook_reward},
      {"welcome_reward", p.welcome_reward},
      {"email_reward", p.email_reward},
      {"level_game_requirement", p.level_game_requirement},
      {"disabled", p.disabled},
      {"ad_enabled", p.ad_enabled},
      {"boost_active", b.active},
      {"boost_multiplier", b.active == 1 ? catalogue_.rules().boost_multiplier : 1},
      {"boost_time", b.time_s},
      {"boost_gem", p.boost_gem},
      {"boost_free", 0},
      {"credits", p.credits},
      {"level", p.level},
      {"gems", p.gems},
      {"levelPercentage", level_percentage},
      {"gemPercentage", std::clamp<std::int64_t>(p.gem_meter, 0, 99)},
      {"lineBetChoices", line_bet_choices(p)},
      {"loginCount", p.login_count},
      {"awards", json::array()},
  };
}

// Changes only `p`; the caller saves it.
void Accounts::grant(Player& p, const Award& award, std::int64_t now_s) const {
  p.credits += award.credits;
  p.gems += award.gems;
  if (award.boost_s > 0) grant_boost(p, award.boost_s, now_s);
}

// Adds to a running boost or starts a new one. With boost_end 1000, 60 more seconds at 900 give
// 1060 and keep boost_gem; at 1100 they give 1160 and boost_gem starts again from 0.
void Accounts::grant_boost(Player& p, std::int64_t seconds, std::int64_t now_s) const {
  if (seconds <= 0) return;
  if (p.boost_end > now_s) {
    p.boost_end += seconds;
  } else {
    p.boost_end = now_s + seconds;
    p.boost_gem = 0;
  }
}

// Clears a boost that has run out, and boost_gem with it, so a caller that needs that count must
// read it first. A running boost is left alone.
void Accounts::settle_boost(Player& p, std::int64_t now_s) const {
  if (p.boost_end > 0 && p.boost_end <= now_s) {
    p.boost_end = 0;
    p.boost_gem = 0;
  }
}

json Accounts::achievements_json(const std::string& player_id) {
  json list = json::array();
  Stmt s(db_,
         "SELECT id_achievement, collected FROM player_achievements WHERE player_id = ?1 "
         "ORDER BY id_achievement");
  s.bind(player_id);
  while (s.step()) list.push_back({{"id_achievement", s.int_at(0)}, {"collected", s.int_at(1)}});
  return list;
}

// Returns true only when the player earns the achievement now; an unknown id or one already earned
// gives false and sends no notification.
bool Accounts::earn_achievement(const std::string& player_id, std::int64_t id_achievement,
                                std::int64_t now_s) {
  const json* achievement = catalogue_.find_achievement(id_achievement);
  if (achievement == nullptr) return false;
  Stmt s(db_,
         "INSERT OR IGNORE INTO player_achievements (player_id, id_achievement, collected) "
         "VALUES (?1, ?2, 0)");
  s.bind(player_id, id_achievement);
  s.run();
  // An ignored duplicate changes no row. This has to be asked before notify(), whose own INSERT
  // would replace the count.
  if (db_.changes() == 0) return false;
  const std::string description = achievement->value("description", "");
  notify(player_id, "achievement",
         {{"title", description},
          {"description", description},
          {"badge", achievement->value("badge", "")}},
         now_s);
  return true;
}

void Accounts::earn_for(const std::string& player_id, const std::string& event,
                        std::int64_t now_s) {
  if (const auto id = catalogue_.achievement_for(event)) earn_achievement(player_id, *id, now_s);
}

json Accounts::friends_json(const std::string& player_id) {
  json list = json::array();
  Stmt s(db_,
         "SELECT p.username, p.level, p.code FROM friends f JOIN players p "
         "ON p.player_id = f.friend_id WHERE f.player_id = ?1 ORDER BY f.created, p.username");
  s.bind(player_id);
  while (s.step())
    list.push_back({{"username", s.text_at(0)}, {"level", s.int_at(1)}, {"code", s.text_at(2)}});
  return list;
}

// Looks in one direction only, which is enough because befriend() writes both.
bool Accounts::are_friends(const std::string& a, const std::string& b) {
  Stmt s(db_, "SELECT 1 FROM friends WHERE player_id = ?1 AND friend_id = ?2");
  s.bind(a, b);
  return s.step();
}

// Both directions go in with one statement; a pair already there is ignored and keeps its first
// `created`, which orders friends_json().
void Accounts::befriend(const std::string& a, const std::string& b, std::int64_t now_s) {
  Stmt s(db_,
         "INSERT OR IGNORE INTO friends (player_id, friend_id, created) VALUES (?1, ?2, ?3), "
         "(?2, ?1, ?3)");
  s.bind(a, b, now_s);
  s.run();
}

// A string is stored as it is and any other JSON as its text, so take_notifications() hands `data`
// back as a string in both cases.
void Accounts::notify(const std::string& player_id, const std::string& type, const json& data,
                      std::int64_t now_s) {
  Stmt s(db_, "INSERT INTO notifications (player_id, type, data, created) VALUES (?1, ?2, ?3, ?4)");
  s.bind(player_id, type, data.is_string() ? data.get<std::string>() : data.dump(), now_s);
  s.run();
}

// Returns the waiting notifications oldest first and deletes them, so each is handed out once. One
// added between the SELECT and the DELETE would be lost unread, so nothing else may write in
// between.
json Accounts::take_notifications(const std::string& player_id) {
  json list = json::array();
  Stmt s(db_, "SELECT type, data FROM notifications WHERE player_id = ?1 ORDER BY id");
  s.bind(player_id);
  while (s.step()) list.push_back({{"type", s.text_at(0)}, {"data", s.text_at(1)}});
  Stmt drop(db_, "DELETE FROM notifications WHERE player_id = ?1");
  drop.bind(player_id);
  drop.run();
  return list;
}

// Numbers the periods by whole division, counted from time 0. With a length of 100, time 250 is in
// period 2 and has 50 seconds remaining; time 300 opens period 3 with the full 100.
std::int64_t Accounts::competition_period(std::int64_t now_s) const {
  return now_s / catalogue_.rules().competition_period_s;
}

std::int64_t Accounts::competition_remaining(std::int64_t now_s) const {
  const std::int64_t length = catalogue_.rules().competition_period_s;
  return (competition_period(now_s) + 1) * length - now_s;
}

std::int64_t Accounts::credit_played(const std::string& player_id, std::int64_t now_s) {
  Stmt s(db_, "SELECT credit_played FROM competition WHERE period = ?1 AND player_id = ?2");
  s.bind(competition_period(now_s), player_id);
  return s.step() ? s.int_at(0) : 0;
}

// Replaces the total of the running period rather than adding to it, so the caller adds to what
// credit_played() returned. A new period begins without a row, which reads as 0.
void Accounts::set_credit_played(const std::string& player_id, std::int64_t credits,
                                 std::int64_t now_s) {
  Stmt s(db_,
         "INSERT INTO competition (period, player_id, credit_played) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (period, player_id) DO UPDATE SET credit_played = excluded.credit_played");
  s.bind(competition_period(now_s), player_id, credits);
  s.run();
}

json Accounts::leaderboard(std::int64_t now_s) {
  json list = json::array();
  Stmt s(db_,
         "SELECT p.player_id, p.username, c.credit_played FROM competition c JOIN players p "
         "ON p.player_id = c.player_id WHERE c.period = ?1 AND c.credit_played > 0 "
         "ORDER BY c.credit_played DESC, p.player_id LIMIT ?2");
  s.bind(competition_period(now_s), catalogue_.rules().competition_list_size);
  while (s.step())
    list.push_back(
        {{"id", s.text_at(0)}, {"username", s.text_at(1)}, {"credit_played", s.int_at(2)}});
  return list;
}

// Pays out the periods that have ended since the last settlement and does nothing when there are
// none. The `meta` entry holds the last settled period; the running one is left out because its
// totals can still grow.
void Accounts::settle_competitions(std::int64_t now_s) {
  const std::int64_t current = competition_period(now_s);
  Stmt read(db_, "SELECT value FROM meta WHERE key = 'competition_settled'");
  if (!read.step()) {
    // A new database has nothing to settle before the running period.
    Stmt init(db_, "INSERT INTO meta (key, value) VALUES ('competition_settled', ?1)");
    init.bind(current - 1);
    init.run();
    return;
  }
  const std::int64_t settled = read.int_at(0);
  if (settled >= current - 1) return;

  const auto& gems = catalogue_.rules().competition_gems;
  // The gems, the notifications and the new mark are committed together; if the mark were written
  // separately, a failure in between could pay the same period twice.
  Transaction tx(db_);
  // Both bounds are exclusive: with 5 settled and 8 running, periods 6 and 7 are read. Equal
  // totals are ordered by player_id, so they still get different placements.
  Stmt rows(db_,
            "SELECT period, player_id, credit_played FROM competition WHERE period > ?1 AND "
            "period < ?2 AND credit_played > 0 ORDER BY period, credit_played DESC, player_id");
  rows.bind(settled, current);
  // No period has the number -1, so the first row always starts a new count.
  std::int64_t period = -1;
  std::int64_t placement = 0;
  while (rows.step()) {
    if (rows.int_at(0) != period) {
      period = rows.int_at(0);
      placement = 0;
    }
    const std::string player_id = rows.text_at(1);
    // Loaded afresh for each row, because a player who also won an earlier period in this loop
    // already has more gems saved.
    auto player = find_by_id(player_id);
    // A disabled account takes no place, so it wins nothing.
    if (!player || player->disabled) continue;
    ++placement;
    // The length of the gem list is the number of winning places: with three entries, placement 3
    // takes the last one and placement 4 is told it lost.
    if (placement <= static_cast<std::int64_t>(gems.size())) {
      const std::int64_t gem = gems[static_cast<std::size_t>(placement - 1)];
      player->gems += gem;
      save(*player);
      notify(player_id, "competition_winner",
             {{"placement", placement}, {"gem", gem}, {"coins_played", rows.int_at(2)}}, now_s);
    } else {
      notify(player_id, "competition_loser", {{"placement", placement}}, now_s);
    }
  }
  Stmt mark(db_, "UPDATE meta SET value = ?1 WHERE key = 'competition_settled'");
  mark.bind(current - 1);
  mark.run();
  tx.commit();
}

// An event may belong to no player, in which case player_id is absent.
void Accounts::record_event(const std::optional<std::string>& player_id, const std::string& kind,
                            const std::string& detail, std::int64_t now_s) {
  Stmt s(db_, "INSERT INTO events (player_id, kind, detail, created) VALUES (?1, ?2, ?3, ?4)");
  s.bind(player_id, kind, detail, now_s);
  s.run();
}

// Keeps the newest `keep` events of one kind for one player. With ids 1 to 5 and keep 3, the inner
// query skips 5, 4 and 3 and finds 2, so 2 and 1 go. With no more than `keep` rows it finds
// nothing and nothing is deleted. IS, unlike =, also matches events without a player.
void Accounts::trim_events(const std::optional<std::string>& player_id, const std::string& kind,
                           int keep) {
  Stmt s(db_,
         "DELETE FROM events WHERE kind = ?2 AND player_id IS ?1 AND id <= (SELECT id FROM events "
         "WHERE kind = ?2 AND player_id IS ?1 ORDER BY id DESC LIMIT 1 OFFSET ?3)");
  s.bind(player_id, kind, keep);
  s.run();
}

}  // namespace devserver
