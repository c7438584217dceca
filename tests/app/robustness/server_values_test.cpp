// Server figures at the edges: the header bar's count-up with huge and extreme
// credit figures, and the player record's bet list from replies that carry an unusable one.

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/view/view_fixture.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"
#include "util/player.hpp"
#include "view/hud.hpp"

namespace {

using app::Parameter;
using nlohmann::json;

// --- header bar count-up ---------------------------------------------------------------------

class HudCount : public view_test::ViewTest {
 protected:
  app::view::hud::HudPtr build() {
    auto bar = app::view::hud::init(Parameter::typeGame, *data);
    platform::stage().scene_layer()->insert(bar);
    return bar;
  }
  std::string credits() const { return bar_->credit_text->text(); }
  app::view::hud::HudPtr bar_;
};

TEST_F(HudCount, CreditsBeyondFourteenDigitsAreShownInFullAndTheCountStops) {
  data->player.credits = 100'000'000'000'000;  // 10^14
  data->player.gems = 123'456'789'012'345;
  bar_ = build();
  EXPECT_EQ(credits(), "100,000,000,000,000");
  EXPECT_EQ(bar_->gem_text->text(), "123,456,789,012,345");

  data->player.credits += 60;
  bar_->update();
  advance(1);
  EXPECT_EQ(credits(), "100,000,000,000,025");  // counts on from the figure, not from 0
  advance(20);
  EXPECT_EQ(credits(), "100,000,000,000,060");
  EXPECT_EQ(bar_->gem_text->text(), "123,456,789,012,345");

  bar_->update_credit(std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(credits(), "9,223,372,036,854,775,807");
}

struct GainCase {
  const char* name;
  std::int64_t from;
  std::int64_t to;
  std::int64_t after_first_step;
};
void PrintTo(const GainCase& c, std::ostream* os) {
  *os << c.name;
}

class HudGain : public HudCount, public ::testing::WithParamInterface<GainCase> {};

// Ordinary gains count by 25 as always; an absurd one first jumps close to its end, so every
// count-up ends within a bounded number of steps.
TEST_P(HudGain, EndsWithinABoundedNumberOfSteps) {
  const GainCase& c = GetParam();
  data->player.credits = c.from;
  bar_ = build();
  data->player.credits = c.to;
  bar_->update();
  advance(1);
  EXPECT_EQ(bar_->credit_text->text(),
            app::util::functions::commaValue(std::to_string(c.after_first_step)));
  // At most 3600 steps of 25 and 24 of 1, one per ms here.
  advance(3600 + 24);
  EXPECT_EQ(bar_->credit_text->text(), app::util::functions::commaValue(std::to_string(c.to)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HudGain,
    ::testing::Values(GainCase{"small", 0, 60, 25}, GainCase{"minute", 0, 90'000, 25},
                      GainCase{"absurd", 0, 1'000'000'000'000'000'000, 999'999'999'999'910'000},
                      GainCase{"from_negative", -5'000'000'000'000'000'000,
                               5'000'000'000'000'000'000, 4'999'999'999'999'910'000}),
    [](const ::testing::TestParamInfo<GainCase>& i) { return std::string(i.param.name); });

TEST_F(HudCount, ExtremeFiguresFromTheServerNeverOverflow) {
  bar_ = build();
  // Whole numbers at the ends of the 64-bit range, as a reply may carry them.
  for (const json& figure :
       {json(-9223372036854775807LL), json(9223372036854775807LL), json(-9223372036854775807LL)}) {
    SCOPED_TRACE(figure.dump());
    data->player.update(json{{"credits", figure}});
    bar_->update();
    advance(3600 + 30);
    EXPECT_EQ(credits(), app::util::functions::commaValue(std::to_string(data->player.credits)));
  }
}

// --- player record: bet list --------------------------------------------------------------

TEST(PlayerBetList, AnUnusableListFromAReplyKeepsTheOneHeld) {
  auto p = app::util::player::new_player(json{{"lineBetChoices", {25, 50, 100}}});
  ASSERT_EQ(p.lineBetChoices, (std::vector<std::int64_t>{25, 50, 100}));
  for (const json& list : {json::array(), json{0, 25}, json{25, -50}, json{-1}}) {
    SCOPED_TRACE(list.dump());
    p.update(json{{"lineBetChoices", list}});
    EXPECT_EQ(p.lineBetChoices, (std::vector<std::int64_t>{25, 50, 100}));
  }
  p.update(json{{"lineBetChoices", {10, "20", 30.0}}});
  EXPECT_EQ(p.lineBetChoices, (std::vector<std::int64_t>{10, 20, 30}));
}

TEST(PlayerBetList, AStartUpRecordWithAnUnusableListHasNone) {
  for (const json& list : {json::array(), json{0}, json{50, -50}}) {
    SCOPED_TRACE(list.dump());
    EXPECT_TRUE(
        app::util::player::new_player(json{{"lineBetChoices", list}}).lineBetChoices.empty());
  }
}

}  // namespace

// --- checked accessors: whole floats ------------------------------------------------------

namespace {

TEST(JsonWholeFloat, ReadsAsTheIntegerItIsSoKeysMatch) {
  EXPECT_EQ(app::util::json::get_str(json{{"v", 12.0}}, "v"), "12");
  EXPECT_EQ(app::util::json::get_str(json{{"v", -3.0}}, "v"), "-3");
  EXPECT_EQ(app::util::json::get_str(json{{"v", 2.5}}, "v"), "2.5");
  EXPECT_EQ(app::util::json::get_str(json{{"v", 1e300}}, "v"), "1e+300");  // not exact: as sent

  // An achievement id sent as a float files the record under the same key as an integer id.
  app::util::player::Player p;
  p.achievement_update(json::array(
      {{{"id_achievement", 5}, {"collected", 0}}, {{"id_achievement", 5.0}, {"collected", 1}}}));
  ASSERT_EQ(p.achievement.size(), 1u);
  EXPECT_EQ((*p.achievement.at("achievement_5"))["collected"], 1);
}

}  // namespace
