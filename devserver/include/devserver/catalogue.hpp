#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

// Numbers of the server's own game economy, from the "rules" section of the catalogue.
struct Rules {
  std::int64_t start_credits = 0;
  std::int64_t start_gems = 0;
  std::int64_t start_level = 1;
  std::int64_t level_game_requirement = 1;
  struct LineBets {
    std::int64_t level = 1;
    std::vector<std::int64_t> choices;
  };
  std::vector<LineBets> line_bets;  // ascending by level
  std::int64_t level_xp_base = 1000;
  std::int64_t boost_multiplier = 2;
  std::int64_t bonus_interval_s = 0;
  std::int64_t bonus_credit = 0;
  std::int64_t bonus_credit_per_level = 0;
  std::int64_t bonus_gem = 0;
  std::int64_t wheel_interval_s = 0;
  nlohmann::json wheel_table;  // slice entries {award_type, award_value}
  std::vector<std::int64_t> wheel_weights;
  std::int64_t competition_period_s = 0;
  std::int64_t competition_list_size = 0;
  std::vector<std::int64_t> competition_gems;  // by placement, from 1
  std::int64_t recruit_credit = 0;             // for the player who enters a code
  std::int64_t recruiter_credit = 0;           // for the code's owner
  std::int64_t recruiter_gem = 0;
};

// An award of credits, gems and boost seconds.
struct Award {
  std::int64_t credits = 0;
  std::int64_t gems = 0;
  std::int64_t boost_s = 0;
};

// The fixed data the server hands out: games, store products, gift cards, achievements, the
// client configuration and the economy rules. Built from the catalogue compiled into the program.
class Catalogue {
 public:
  // Parses a catalogue text and the games' maths (an object: title index -> maths record);
  // throws std::runtime_error when a section is missing or malformed.
  explicit Catalogue(const std::string& text, const std::string& maths_text = "{}");
  // The catalogue compiled into the program.
  static const Catalogue& builtin();

  const nlohmann::json& game_list() const { return games_; }
  const nlohmann::json* find_game(std::int64_t id) const;
  // The slot family that plays a slot title ("default", "animated" or "board_bonus"): the
  // family the catalogue's `slot_families` lists it under, "default" for any other.
  std::string slot_family(const std::string& index) const;
  // The maths record of a title (never sent to the client), or nullptr.
  const nlohmann::json* find_maths(const std::string& index) const;
  const nlohmann::json& product_list() const { return products_; }
  const nlohmann::json* find_product(const std::string& store, const std::string& id) const;
  const nlohmann::json* find_product_by_key(const std::string& key) const;
  const nlohmann::json& reward_list() const { return rewards_; }
  const nlohmann::json* find_reward(const nlohmann::json& id) const;
  const nlohmann::json& achievement_list() const { return achievements_; }
  const nlohmann::json* find_achievement(std::int64_t id) const;
  // The achievement that the named server event earns ("start", "email", ...), if any.
  std::optional<std::int64_t> achievement_for(const std::string& event) const;
  const nlohmann::json& configuration() const { return configuration_; }
  const std::string& promotion_text() const { return promotion_text_; }
  std::optional<Award> welcome_code(const std::string& code) const;
  // The award of the "email_award" server event.
  Award email_award() const { return email_award_; }
  const Rules& rules() const { return rules_; }

 private:
  nlohmann::json games_;
  nlohmann::json maths_;
  std::map<std::string, std::string> slot_families_;
  nlohmann::json products_;
  nlohmann::json rewards_;
  nlohmann::json achievements_;
  nlohmann::json configuration_;
  std::string promotion_text_;
  std::map<std::string, std::int64_t> achievement_events_;
  std::map<std::string, Award> welcome_codes_;
  Award email_award_;
  Rules rules_;
};

}  // namespace devserver
