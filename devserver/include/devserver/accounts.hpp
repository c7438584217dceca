#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "devserver/catalogue.hpp"
#include "devserver/db.hpp"

namespace devserver {

// One player account as stored. Times are seconds since the Unix epoch.
struct Player {
  std::string player_id;
  std::string code;  // friend code
  std::string username;
  std::string email;
  bool email_opt_out = false;
  std::int64_t rated = 0;
  std::int64_t facebook_reward = 0;
  std::int64_t welcome_reward = 0;
  std::int64_t email_reward = 0;
  std::int64_t level_game_requirement = 1;
  bool disabled = false;
  std::int64_t ad_enabled = 0;
  std::int64_t credits = 0;
  std::int64_t gems = 0;
  std::int64_t level = 1;
  std::int64_t level_xp = 0;
  std::int64_t gem_meter = 0;            // 0..99
  std::optional<std::string> line_bets;  // JSON list overriding the level's choices
  std::int64_t login_count = 0;
  std::int64_t boost_end = 0;  // 0: no boost
  std::int64_t boost_gem = 0;
  std::int64_t bonus_next = 0;    // when the daily bonus is due
  std::int64_t wheel_next = 0;    // when the next wheel round is offered
  bool recruited = false;         // the recruit award was paid
  std::int64_t share_reward = 0;  // credits a "facebook_reward" share pays
  std::int64_t created = 0;
};

// Boost state as the client sees it.
struct BoostState {
  int active = 0;  // 0 none, 1 running, 2 just ended
  std::int64_t time_s = 0;
};

// Accounts and the state kept per player. Every call runs on the caller's lock.
class Accounts {
 public:
  Accounts(Db& db, const Catalogue& catalogue, std::mt19937_64& random);

  std::optional<Player> find_by_device(const std::string& device_id);
  std::optional<Player> find_by_id(const std::string& player_id);
  // The player of the device, made with the default values on first contact.
  Player get_or_create(const std::string& device_id, std::int64_t now_s);
  void save(const Player& player);
  // Points the saved device's account at the new device id; false when the saved device has
  // no account. An account the new device had is kept, unlinked.
  bool migrate(const std::string& device_saved, const std::string& device_new);

  // The full player record of a reply.
  nlohmann::json player_json(const Player& player, std::int64_t now_s) const;
  BoostState boost(const Player& player, std::int64_t now_s) const;
  std::vector<std::int64_t> line_bet_choices(const Player& player) const;
  // Adds credits, gems and boost time.
  void grant(Player& player, const Award& award, std::int64_t now_s) const;
  // Starts a boost of that length, or lengthens the running one.
  void grant_boost(Player& player, std::int64_t seconds, std::int64_t now_s) const;
  // Forgets a boost that has ended (state 2 becomes 0).
  void settle_boost(Player& player, std::int64_t now_s) const;

  nlohmann::json achievements_json(const std::string& player_id);
  // Marks the achievement earned; queues its notice. False when it was earned before.
  bool earn_achievement(const std::string& player_id, std::int64_t id_achievement,
                        std::int64_t now_s);
  // Earns the achievement tied to a server event ("start", "email", ...), if any.
  void earn_for(const std::string& player_id, const std::string& event, std::int64_t now_s);

  nlohmann::json friends_json(const std::string& player_id);
  std::optional<Player> find_by_code(const std::string& code);
  bool are_friends(const std::string& a, const std::string& b);
  void befriend(const std::string& a, const std::string& b, std::int64_t now_s);

  // Queues a notice; `data` becomes the notice's JSON text.
  void notify(const std::string& player_id, const std::string& type, const nlohmann::json& data,
              std::int64_t now_s);
  // Hands out and forgets the queued notices, oldest first.
  nlohmann::json take_notifications(const std::string& player_id);

  // Competition standings, one period of `competition_period_s`.
  std::int64_t competition_period(std::int64_t now_s) const;
  std::int64_t competition_remaining(std::int64_t now_s) const;
  std::int64_t credit_played(const std::string& player_id, std::int64_t now_s);
  void set_credit_played(const std::string& player_id, std::int64_t credits, std::int64_t now_s);
  // The best rows of the running period, best first: {id, username, credit_played}.
  nlohmann::json leaderboard(std::int64_t now_s);
  // Pays the places of periods that have ended and queues their notices; runs once per period.
  void settle_competitions(std::int64_t now_s);

  // Appends a line to the server's event record (shares, client errors, store visits).
  void record_event(const std::optional<std::string>& player_id, const std::string& kind,
                    const std::string& detail, std::int64_t now_s);
  // Forgets all but the newest `keep` records of that kind for the player (nullopt: records
  // without a player).
  void trim_events(const std::optional<std::string>& player_id, const std::string& kind, int keep);

 private:
  Player create(const std::string& device_id, std::int64_t now_s);
  std::string new_code();

  Db& db_;
  const Catalogue& catalogue_;
  std::mt19937_64& random_;
};

}  // namespace devserver
