// The player record: built from the start-up reply, refreshed by later replies.

#include "util/player.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

namespace {

using app::util::player::kMaxAmount;
using app::util::player::new_player;
using app::util::player::Player;
using app::util::player::usable;
using nlohmann::json;

// Fields carry values that differ from the defaults, such as level 12 against 0, so one that was
// not copied shows up. `disabled` is the exception: false reads as 0, and a separate test covers
// true.
json full_record() {
  return json::parse(R"({
    "id": "p-77", "code": "XK12Q", "rated": 1, "username": "Ada", "email": "ada@example.test",
    "facebook_reward": 1, "welcome_reward": 1, "email_reward": 1, "level_game_requirement": 1,
    "disabled": false, "ad_enabled": 1, "boost_active": 1, "boost_multiplier": 2.5,
    "boost_time": 300, "boost_gem": 4, "boost_free": 1, "credits": 125000, "level": 12,
    "gems": 40, "levelPercentage": 37.5, "gemPercentage": 80, "lineBetChoices": [25, 50, 100],
    "loginCount": 3, "awards": [{"name": "level"}], "achievement": {"x": 1}, "friend": [{"username": "Bo"}]
  })");
}

TEST(PlayerNew, TakesEveryFieldOfAFullRecord) {
  const Player p = new_player(full_record());
  EXPECT_EQ(p.id, "p-77");
  EXPECT_EQ(p.code, "XK12Q");
  EXPECT_EQ(p.rated, 1);
  EXPECT_EQ(p.username, "Ada");
  EXPECT_EQ(p.email, "ada@example.test");
  EXPECT_EQ(p.facebook_reward, 1);
  EXPECT_EQ(p.welcome_reward, 1);
  EXPECT_EQ(p.email_reward, 1);
  EXPECT_EQ(p.level_game_requirement, 1);
  EXPECT_EQ(p.disabled, 0);
  EXPECT_EQ(p.ad_enabled, 1);
  EXPECT_EQ(p.boost_active, 1);
  EXPECT_DOUBLE_EQ(p.boost_multiplier, 2.5);
  EXPECT_EQ(p.boost_time, 300);
  EXPECT_EQ(p.boost_gem, 4);
  EXPECT_EQ(p.boost_free, 1);
  EXPECT_EQ(p.credits, 125000);
  EXPECT_EQ(p.level, 12);
  EXPECT_EQ(p.gems, 40);
  EXPECT_DOUBLE_EQ(p.levelPercentage, 37.5);
  EXPECT_DOUBLE_EQ(p.gemPercentage, 80);
  EXPECT_EQ(p.lineBetChoices, (std::vector<std::int64_t>{25, 50, 100}));
  EXPECT_EQ(p.loginCount, 3);
  EXPECT_EQ(p.getAwards(), json::array({{{"name", "level"}}}));
  // Achievements and friends are not taken from the server's player record.
  EXPECT_TRUE(p.achievement.empty());
  EXPECT_TRUE(p.friend_.empty());
}

// A field that is absent or of a type that cannot be read falls back on its own, without spoiling
// the others, and an input that is no record at all behaves like an empty one.
TEST(PlayerNew, MissingFalseAndMistypedFieldsTakeTheirDefaults) {
  const json records[] = {
      json::object(),
      json{{"id", false},
           {"credits", "lots"},
           {"lineBetChoices", "25,50"},
           {"level", nullptr},
           {"levelPercentage", json::object()},
           {"awards", 5},
           {"loginCount", false},
           {"username", json::array()}},
      json::array({1, 2}),
      json("player"),
      json(),
  };
  for (const auto& r : records) {
    SCOPED_TRACE(r.dump());
    const Player p = new_player(r);
    EXPECT_EQ(p.id, "tester");
    EXPECT_EQ(p.code, "");
    EXPECT_EQ(p.username, "");
    EXPECT_EQ(p.credits, 0);
    EXPECT_EQ(p.level, 0);
    EXPECT_DOUBLE_EQ(p.levelPercentage, 0);
    EXPECT_TRUE(p.lineBetChoices.empty());
    EXPECT_FALSE(p.loginCount.has_value());
    EXPECT_EQ(p.getAwards(), json::array());
    EXPECT_EQ(p.disabled, 0);
  }
}

// Conversion goes both ways: the text "1500" becomes a number, the number 42 becomes the text
// "42", and true reads as 1.
TEST(PlayerNew, DisabledTrueIsKeptAndNumbersSentAsTextAreRead) {
  const Player p =
      new_player(json{{"disabled", true}, {"credits", "1500"}, {"id", 42}, {"level", 3.0}});
  EXPECT_EQ(p.disabled, 1);
  EXPECT_EQ(p.credits, 1500);
  EXPECT_EQ(p.id, "42");
  EXPECT_EQ(p.level, 3);
}

// Absence means no change here, unlike in `new_player`, where it means the default. A later reply
// may carry a balance alone, and writing defaults for the rest would set level and gems to 0.
TEST(PlayerUpdate, APartialRecordKeepsWhatItLacks) {
  Player p = new_player(full_record());
  p.update(json{{"credits", 99000}});
  EXPECT_EQ(p.credits, 99000);
  EXPECT_EQ(p.level, 12);
  EXPECT_EQ(p.gems, 40);
  EXPECT_DOUBLE_EQ(p.levelPercentage, 37.5);
  EXPECT_DOUBLE_EQ(p.gemPercentage, 80);
  EXPECT_EQ(p.boost_active, 1);
  EXPECT_EQ(p.boost_time, 300);
  EXPECT_EQ(p.boost_gem, 4);
  EXPECT_EQ(p.lineBetChoices, (std::vector<std::int64_t>{25, 50, 100}));
}

TEST(PlayerUpdate, CopiesExactlyTheNineRefreshedFields) {
  Player p = new_player(full_record());
  // The server's balance replaces the local one and is not combined with it: 125000 less 500 is
  // 124500, and the update then sets 124000.
  p.credits -= 500;  // a local debit
  // Neither this flag nor the achievements come from an update, so both must survive it.
  p.is_default_player = true;
  p.achievement_update(json::array({{{"id_achievement", 3}, {"collected", 1}}}));
  p.update(json{{"level", 13},
                {"levelPercentage", 2},
                {"credits", 124000},
                {"gems", 41},
                {"gemPercentage", 10},
                {"boost_active", 2},
                {"boost_time", 0},
                {"boost_gem", 6},
                {"lineBetChoices", {25, 50, 100, 250}},
                // Never refreshed, whatever the record says:
                {"id", "other"},
                {"username", "Mallory"},
                {"email", "m@example.test"},
                {"rated", 0},
                {"facebook_reward", 0},
                {"boost_multiplier", 9},
                {"boost_free", 0},
                {"email_reward", 0},
                {"code", "ZZZ"}});
  EXPECT_EQ(p.level, 13);
  EXPECT_DOUBLE_EQ(p.levelPercentage, 2);
  EXPECT_EQ(p.credits, 124000);
  EXPECT_EQ(p.gems, 41);
  EXPECT_DOUBLE_EQ(p.gemPercentage, 10);
  EXPECT_EQ(p.boost_active, 2);
  EXPECT_EQ(p.boost_time, 0);
  EXPECT_EQ(p.boost_gem, 6);
  EXPECT_EQ(p.lineBetChoices, (std::vector<std::int64_t>{25, 50, 100, 250}));
  EXPECT_EQ(p.id, "p-77");
  EXPECT_EQ(p.username, "Ada");
  EXPECT_EQ(p.email, "ada@example.test");
  EXPECT_EQ(p.rated, 1);
  EXPECT_EQ(p.facebook_reward, 1);
  EXPECT_DOUBLE_EQ(p.boost_multiplier, 2.5);
  EXPECT_EQ(p.boost_free, 1);
  EXPECT_EQ(p.email_reward, 1);
  EXPECT_EQ(p.code, "XK12Q");
  EXPECT_TRUE(p.is_default_player);
  EXPECT_EQ(p.achievement.size(), 1u);
}

// One player goes through the five records in turn, so a value damaged by an early record would
// fail the later checks too.
TEST(PlayerUpdate, MistypedFieldsKeepTheirValuesAndNeverThrow) {
  Player p = new_player(full_record());
  // The bet list is taken whole or not at all: the one bad entry in {25, "fifty"} leaves the old
  // three choices in place.
  const json records[] = {
      json{{"credits", "lots"},
           {"level", json::object()},
           {"gems", nullptr},
           {"lineBetChoices", {25, "fifty"}},
           {"levelPercentage", "high"},
           {"boost_time", json::array()}},
      json{{"lineBetChoices", json::object()}},
      json::array(),
      json("player"),
      json(),
  };
  for (const auto& r : records) {
    SCOPED_TRACE(r.dump());
    EXPECT_NO_THROW(p.update(r));
    EXPECT_EQ(p.credits, 125000);
    EXPECT_EQ(p.level, 12);
    EXPECT_EQ(p.gems, 40);
    EXPECT_DOUBLE_EQ(p.levelPercentage, 37.5);
    EXPECT_EQ(p.boost_time, 300);
    EXPECT_EQ(p.lineBetChoices, (std::vector<std::int64_t>{25, 50, 100}));
  }
}

// Clamping must respect the width of the target field. 1e30 clamped to 64 bits and then cut to a
// 32-bit int would give -1, so `boost_active` has to stop at the int limit.
TEST(PlayerUpdate, AbsurdNumbersAreClampedNotWrapped) {
  Player p;
  p.update(json{{"boost_active", 1e30}, {"credits", 1e300}});
  EXPECT_EQ(p.boost_active, std::numeric_limits<int>::max());
  EXPECT_EQ(p.credits, std::numeric_limits<std::int64_t>::max());
}

// A balance is refused if it can be read but is negative, fractional or above kMaxAmount, which
// itself is allowed. One that is missing or unreadable passes, since an update would leave the old
// value alone. Numbers sent as text are judged like numbers, so "1500" passes and "-1000" does
// not.
TEST(PlayerUsable, RefusesOnlyABalanceTheServerCouldNotHold) {
  struct Case {
    json record;
    bool usable;
  };
  const Case cases[] = {
      {json{{"credits", 0}, {"gems", kMaxAmount}}, true},
      {json{{"credits", 125000}}, true},  // a partial record keeps what it lacks
      {json{{"credits", nullptr}, {"gems", "lots"}}, true},
      {json{{"credits", "1500"}}, true},
      {json::object(), true},
      {json(), true},
      {json("player"), true},  // `update` takes nothing of it
      {json{{"credits", -1000}}, false},
      {json{{"credits", kMaxAmount + 1}}, false},
      {json{{"credits", 1e300}}, false},
      {json{{"credits", 12.5}}, false},
      {json{{"credits", "-1000"}}, false},
      {json{{"gems", -1}, {"credits", 500}}, false},
      {json{{"gems", std::numeric_limits<std::uint64_t>::max()}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(usable(c.record), c.usable) << c.record.dump();
}

// The key is "achievement_" followed by the id, which may be a number or a text. Five entries
// leave two keys: 5 appears twice and its later record wins, and the last two entries have no id
// to use.
TEST(PlayerAchievements, LaterRecordsReplaceEarlierOnesUnderTheSameKey) {
  Player p;
  p.achievement_update(json::array({{{"id_achievement", 5}, {"collected", 0}},
                                    {{"id_achievement", "7"}, {"collected", 1}},
                                    {{"id_achievement", 5}, {"collected", 1}},
                                    {{"collected", 1}},  // no id: skipped
                                    "junk"}));
  ASSERT_EQ(p.achievement.size(), 2u);
  EXPECT_EQ((*p.achievement.at("achievement_5"))["collected"], 1);
  EXPECT_EQ((*p.achievement.at("achievement_7"))["collected"], 1);

  p.achievement_update(json::array({{{"id_achievement", 9}, {"collected", 0}}}));
  EXPECT_EQ(p.achievement.size(), 3u);  // other keys stay
  p.achievement_update(json());         // nothing given: no change
  p.achievement_update(json::object());
  EXPECT_EQ(p.achievement.size(), 3u);
}

// Unlike achievements, which merge by key, friends are replaced as a whole: after two names and
// then one, a single friend is left.
TEST(PlayerFriends, AreReplacedByTheList) {
  Player p;
  p.friend_update(json::array({{{"username", "Bo"}}, {{"username", "Cy"}}}));
  ASSERT_EQ(p.friend_.size(), 2u);
  p.friend_update(json::array({{{"username", "Di"}}}));
  ASSERT_EQ(p.friend_.size(), 1u);
  EXPECT_EQ(p.friend_[0].username, "Di");
}

TEST(PlayerBank, IncreaseAddsLocallyAndLineBetsAreTheListItself) {
  Player p = new_player(full_record());
  // Credits come first and gems second: 125000 + 1000 gives 126000 and 40 + 2 gives 42. No reply
  // is involved, so the next update that carries a balance overwrites these sums.
  p.bank_increase(1000, 2);
  EXPECT_EQ(p.getGems(), 42);
  EXPECT_EQ(p.credits, 126000);
  // The getter hands out the member by reference, so adding a bet through it changes the player's
  // own list.
  p.getLineBetChoices().push_back(500);
  EXPECT_EQ(p.lineBetChoices.back(), 500);
}

}  // namespace
