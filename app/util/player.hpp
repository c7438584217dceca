#pragma once
// The player record: the client's copy of the server's player object. Built once from the
// start-up reply's `player`; later replies refresh the fields they carry through `update`, and
// screens change a few fields locally (a debited stake, a typed name, a share taken).

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace app::util::player {

using Json = nlohmann::json;

// The largest credit or gem amount a reply may carry; anything above it is refused, so products
// such as `bigwin_value * bet` cannot overflow.
inline constexpr std::int64_t kMaxAmount = 1'000'000'000'000'000;

// One friend of the player.
struct Friend {
  std::string username;
};

struct Player {
  std::string id = "tester";  // the server's player id (sent by the bonus-wheel requests)
  std::string code;           // the player's friend code
  int rated = 0;
  std::string username;
  std::string email;
  int facebook_reward = 0;
  int welcome_reward = 0;
  int email_reward = 0;
  int level_game_requirement = 0;
  int disabled = 0;  // 1 for a disabled account
  int ad_enabled = 0;
  int boost_active = 0;  // 0 none, 1 running, 2 just ended
  double boost_multiplier = 0;
  std::int64_t boost_time = 0;  // seconds left
  std::int64_t boost_gem = 0;
  int boost_free = 0;
  std::int64_t credits = 0;
  std::int64_t level = 0;
  std::int64_t gems = 0;
  double levelPercentage = 0;
  double gemPercentage = 0;
  std::vector<std::int64_t> lineBetChoices;  // empty until the server sends them
  std::optional<std::int64_t> loginCount;
  std::shared_ptr<const Json> awards;  // the server's award list; never null
  // The player's achievement records ({id_achievement, collected}) by "achievement_<id>".
  std::map<std::string, std::shared_ptr<const Json>> achievement;
  std::vector<Friend> friend_;     // `friend` is a keyword
  bool is_default_player = false;  // kept the default name in the player-name dialog

  Player();

  std::int64_t getGems() const { return gems; }
  std::int64_t getLevel() const { return level; }
  double getGemPercentage() const { return gemPercentage; }
  double getLevelPercentage() const { return levelPercentage; }
  // The list itself, not a copy.
  std::vector<std::int64_t>& getLineBetChoices() { return lineBetChoices; }
  const std::vector<std::int64_t>& getLineBetChoices() const { return lineBetChoices; }
  const Json& getAwards() const;

  // Stores each record of the list under "achievement_" + its `id_achievement`, in list order;
  // other keys stay. Anything but a list changes nothing.
  void achievement_update(const Json& list);
  // Replaces the friends with the list's records (anything but a list gives no friends).
  void friend_update(const Json& list);
  // Adds to the local balances.
  void bank_increase(std::int64_t credits_added, std::int64_t gems_added);
  // Copies `level`, `levelPercentage`, `credits`, `gems`, `gemPercentage`, `boost_active`,
  // `boost_time`, `boost_gem` and `lineBetChoices` from a later server record, each only when
  // the record carries it with a usable value (a bet list: not empty, every bet above 0); every
  // other field keeps its value.
  void update(const Json& server_player);
};

// Whether a reply's `player` holds no balance the server could not hold: its `credits` and
// `gems`, each where given as a number or a numeric text, are whole amounts within
// 0 ... kMaxAmount. Fields `update` would not take leave it usable; a reply whose record fails is
// unusable as a whole.
bool usable(const Json& server_player);

// A new player record from the start-up reply's `player`; missing, false or mistyped fields
// take their defaults.
Player new_player(const Json& server_player);

}  // namespace app::util::player
