// The award items a play hands to the post-play queue and the big-win rule.

#include "engine/game_core/awards.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "util/game_process.hpp"

namespace {

using nlohmann::json;
namespace gp = app::util::game_process;
using namespace app::engine::game_core;
// The largest amount a reply may carry.
constexpr std::int64_t kMaxAmount = 1'000'000'000'000'000;

// A win is big when it is above zero and at least ten times the bet. With a bet of 10, 99 fails
// and 100 passes; with no bet, 5 passes and 0 does not. The last two cases sit on either side of
// the limit at the top of the range, where one unit must still decide.
TEST(GameCoreRules, BigWinReachesTenTimesTheBet) {
  struct Case {
    std::int64_t win, bet;
    bool big;
  };
  for (const Case c :
       {Case{100, 10, true}, Case{99, 10, false}, Case{101, 10, true}, Case{5, 0, true},
        Case{0, 0, false}, Case{0, 10, false}, Case{kMaxAmount, kMaxAmount / 10, true},
        Case{kMaxAmount - 1, kMaxAmount / 10, false}}) {
    EXPECT_EQ(is_big_win(c.win, c.bet, 10), c.big) << c.win << "/" << c.bet;
  }
}

class AwardItems : public app_test::AppTest {
 protected:
  // Reads the queue in order without consuming it. An item that has no type gives an empty string,
  // so it still shows up in the comparison.
  std::vector<std::string> types() {
    std::vector<std::string> out;
    for (const json& item : gp::queue()) out.push_back(item.value("type", ""));
    return out;
  }
};

TEST_F(AwardItems, GoInTheirOrderAndALevelRunsItsHookAfterItsItem) {
  const json awards = json::array({{{"name", "random_gem"}, {"gems", 3}},
                                   {{"name", "level"}, {"level", 9}},
                                   {{"name", "mystery"}},
                                   {{"name", "random_gem"}, {"gems", "lots"}}});
  // The hook notes the queue length when it runs. The value 2 means the gem item and the level
  // item were already queued and the second gem item was not.
  std::vector<std::size_t> queued_at_level;
  push_awards(awards, [&] { queued_at_level.push_back(gp::queue_size()); });
  EXPECT_EQ(types(), (std::vector<std::string>{"gem_result", "level_up", "gem_result"}));
  EXPECT_EQ(queued_at_level, std::vector<std::size_t>{2});
  EXPECT_EQ(gp::queue()[0]["award"], 3);
  EXPECT_EQ(gp::queue()[2]["award"], 0) << "a gem count that is no number gives 0";
  // Anything but an array queues nothing and must not run the hook, so the length stays at 3.
  push_awards(json("not a list"), [] { FAIL(); });
  EXPECT_EQ(gp::queue_size(), 3u);
}

TEST_F(AwardItems, ABigWinOffersTheDoubleUpOnlyWhenAsked) {
  EXPECT_FALSE(push_big_win(99, 10, 10, HiLoOffer::Offered));
  EXPECT_EQ(gp::queue_size(), 0u);
  EXPECT_TRUE(push_big_win(100, 10, 10, HiLoOffer::None));
  EXPECT_EQ(types(), std::vector<std::string>{"bigwin"});
  // The queue still holds the first big win, which puts this call's double-up offer at index 2.
  EXPECT_TRUE(push_big_win(500, 10, 10, HiLoOffer::Offered));
  EXPECT_EQ(types(), (std::vector<std::string>{"bigwin", "bigwin", "hilo"}));
  EXPECT_EQ(gp::queue()[2]["win"], 500);
}

}  // namespace
