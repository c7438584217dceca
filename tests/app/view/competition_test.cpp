// The competition panel: the countdown's format and ticks on the virtual clock, the rows of a
// standing, and replies that are missing or of the wrong kind.

#include "view/competition.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data.hpp"
#include "platform/net.hpp"
#include "platform/runtime.hpp"
#include "view_fixture.hpp"

namespace {

namespace competition = app::view::competition;
namespace http = platform::http;
using nlohmann::json;

// "dd hh:mm" and the colon state of a time display, read from its images.
std::string shown_time(const platform::Group& display) {
  std::string out;
  // Each image yields one character, in child order. The colon names are tested first because they
  // contain "led-" too, and the last branch would turn them into a "c".
  for (const auto& c : display.children()) {
    const std::string& s = c->source;
    if (s.find("led-colon-on") != std::string::npos)
      out += ":";
    else if (s.find("led-colon-off") != std::string::npos)
      out += ".";
    else if (auto at = s.find("led-"); at != std::string::npos)
      out += s.substr(at + 4, 1);
    // The length is 2 only right after the two day digits, so the space goes in once: 7 images
    // give the 8 characters of "00 00:00".
    if (out.size() == 2) out += " ";
  }
  return out;
}

struct FormatCase {
  // The name becomes the suffix of the generated test, so it must be unique and made of letters
  // and digits.
  const char* name;
  std::int64_t seconds;
  const char* shown;  // digits, ":" colon on, "." colon off
};

class TimeFormat : public view_test::ViewTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(TimeFormat, ShowsDaysHoursMinutesAndBlinks) {
  auto display = competition::time_display(GetParam().seconds);
  ASSERT_TRUE(display);
  // Two digits each for days, hours and minutes, plus one colon.
  ASSERT_EQ(display->num_children(), 7);
  EXPECT_EQ(shown_time(*display), GetParam().shown);
}

// 90061 s is 86400 + 3600 + 60 + 1, so one day, one hour, one minute and an odd second, which
// turns the colon off. Days stop at 99 while hours and minutes keep their own value: 100 days and
// 3720 s show "99 01:02".
INSTANTIATE_TEST_SUITE_P(Countdown, TimeFormat,
                         ::testing::Values(FormatCase{"Zero", 0, "00 00:00"},
                                           FormatCase{"OneSecond", 1, "00 00.00"},
                                           FormatCase{"DayHourMinuteSecond", 90061, "01 01.01"},
                                           FormatCase{"JustUnderOneHour", 3599, "00 00.59"},
                                           FormatCase{"HundredDays", 100 * 86400, "99 00:00"},
                                           FormatCase{"HundredDaysKeepHoursAndMinutes",
                                                      100 * 86400 + 3600 + 120, "99 01:02"},
                                           FormatCase{"TwoHundredDays", 200 * 86400, "99 00:00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A negative time yields no digits object at all, whereas zero is drawn by time_display as "00
// 00:00".
TEST(TimeDigits, NegativeTimeShowsNothing) {
  EXPECT_FALSE(competition::time_digits(-1));
}

class CompetitionPanelTest : public view_test::ViewTest {
 protected:
  void SetUp() override {
    app::parameter().url = "https://game.example.test";
    app::parameter().device_id = "dev-1";
  }
  // The delay counts in virtual milliseconds. The handler copies body and delay because it runs
  // after this method has returned.
  void time_reply(const std::string& body, double delay = 0) {
    net().route("POST", "/competition_time", [body, delay](const http::RecordedRequest&) {
      return http::Reply::answer(body).after(delay);
    });
  }
  // The standing must be in data before list() reads it. The panel is put on the stage only if
  // there is one, and the caller may get null.
  app::view::panel::PanelPtr build(json standing) {
    data->competition = std::move(standing);
    auto panel = competition::list(*data);
    if (panel) platform::stage().scene_layer()->insert(panel);
    return panel;
  }
  // The countdown is found by its type, not its name. The result is a plain pointer that owns
  // nothing, so use it only while the panel is still on the stage.
  competition::Countdown* countdown() const {
    auto found = find_if([](const platform::DisplayObject& o) {
      return dynamic_cast<const competition::Countdown*>(&o) != nullptr;
    });
    return dynamic_cast<competition::Countdown*>(found.get());
  }
  // The empty string stands both for no countdown and for a countdown without digits, so a test
  // that cares about the difference checks countdown() as well.
  std::string countdown_shown() const {
    auto* c = countdown();
    return c && c->shown ? shown_time(*c->shown) : "";
  }
  // The rows come in the order of the search, so tests that compare places sort them by y first.
  std::vector<platform::ObjectPtr> rows() const {
    return find_all_if(
        [](const platform::DisplayObject& o) { return o.name == "competition_row"; });
  }
  // Collects the texts at any depth below the row, because a row nests its labels.
  static std::vector<std::string> texts_of(const platform::DisplayObject& row) {
    std::vector<std::string> out;
    platform::display::walk(row, [&](const platform::DisplayObject& o, int) {
      if (auto* t = dynamic_cast<const platform::Text*>(&o)) out.push_back(t->text());
    });
    return out;
  }
  static bool has_source(const platform::DisplayObject& row, const std::string& part) {
    bool found = false;
    platform::display::walk(row, [&](const platform::DisplayObject& o, int) {
      if (o.source.find(part) != std::string::npos) found = true;
    });
    return found;
  }
};

TEST_F(CompetitionPanelTest, CountdownDrawsOneSecondAfterTheReplyAndTicksEverySecond) {
  time_reply(R"({"code":"success","time_remaining":90061})", 100);
  build(json{{"player", {{"credit_played", 0}}}, {"list", json::array()}});
  // The reply lands at 100, so this stops 50 ms after it. Each further 1000 ms then crosses
  // exactly one tick, with a margin on both sides.
  advance(150);
  ASSERT_TRUE(countdown());
  EXPECT_EQ(countdown()->remaining, 90061);
  EXPECT_EQ(countdown_shown(), "") << "no digits until the first tick";
  EXPECT_NE(data->competition_timer, 0u);
  advance(1000);
  EXPECT_EQ(countdown_shown(), "01 01:01") << "90060 s, even";
  advance(1000);
  EXPECT_EQ(countdown_shown(), "01 01.00") << "90059 s, odd";
  // A tick has to replace the old digits. If it only added new ones, the loop below would count
  // two displays by now.
  EXPECT_EQ(countdown()->shown->parent(), countdown()) << "one display at a time";
  int displays = 0;
  for (const auto& c : countdown()->children())
    if (c->name == "competition_time") ++displays;
  EXPECT_EQ(displays, 1);
}

// The reply does start a timer for these values. The first tick lowers 1 to 0, finds nothing left
// to show and cancels the timer, just as it does for 0 and -50.
TEST_F(CompetitionPanelTest, ShortTimesDrawNoDigitsAndStopAtTheFirstTick) {
  for (const char* body :
       {R"({"code":"success","time_remaining":1})", R"({"code":"success","time_remaining":0})",
        R"({"code":"success","time_remaining":-50})"}) {
    SCOPED_TRACE(body);
    time_reply(body);
    auto panel = build(json{{"list", json::array()}});
    advance(10);
    // The id is kept here because the tick resets the field to 0, and the runtime could not be
    // asked about this timer afterwards.
    const platform::TimerId timer = data->competition_timer;
    ASSERT_NE(timer, 0u);
    advance(1000);
    EXPECT_EQ(countdown_shown(), "");
    EXPECT_FALSE(platform::runtime().timer_active(timer));
    EXPECT_EQ(data->competition_timer, 0u);
    // Without this, countdown() could find the panel of an earlier pass.
    panel->remove_self();
  }
}

TEST_F(CompetitionPanelTest, UnusableTimesStartNoTimer) {
  for (const char* body : {R"({"code":"success","time_remaining":"soon"})",
                           R"({"code":"success","time_remaining":null})", R"({"code":"success"})",
                           R"({"code":"success","time_remaining":[1]})"}) {
    SCOPED_TRACE(body);
    time_reply(body);
    auto panel = build(json{{"list", json::array()}});
    // Long enough for several ticks, so a timer started by mistake would have drawn digits.
    advance(3000);
    EXPECT_EQ(data->competition_timer, 0u);
    EXPECT_EQ(countdown_shown(), "");
    panel->remove_self();
  }
}

TEST_F(CompetitionPanelTest, HugeAndTextTimesAreRead) {
  time_reply(R"({"code":"success","time_remaining":1e30})");
  auto panel = build(json{{"list", json::array()}});
  advance(1010);
  // 1e30 does not fit a 64-bit integer, yet it counts as a very long time. Only the capped days
  // are compared, since hours and minutes depend on the value it is reduced to.
  EXPECT_EQ(countdown_shown().substr(0, 2), "99");
  panel->remove_self();
  time_reply(R"({"code":"success","time_remaining":"3725"})");
  build(json{{"list", json::array()}});
  advance(1010);
  // The text "3725" is read as a number. After one tick 3724 s remain, which is 1 h, 2 min and 4
  // s.
  EXPECT_EQ(countdown_shown(), "00 01:02") << "3724 s, even";
}

TEST_F(CompetitionPanelTest, ATickOfARemovedCountdownCancelsItsTimer) {
  time_reply(R"({"code":"success","time_remaining":5000})");
  auto panel = build(json{{"list", json::array()}});
  advance(1010);
  const platform::TimerId timer = data->competition_timer;
  ASSERT_TRUE(platform::runtime().timer_active(timer));
  // Removing the panel leaves the timer running. The next tick notices that its countdown is gone,
  // cancels the timer and clears the id.
  panel->remove_self();  // not through the profile
  advance(2000);
  EXPECT_FALSE(platform::runtime().timer_active(timer));
  EXPECT_EQ(data->competition_timer, 0u);
}

TEST_F(CompetitionPanelTest, AReplyAfterThePanelWentStartsNothing) {
  time_reply(R"({"code":"success","time_remaining":5000})", 500);
  auto panel = build(json{{"list", json::array()}});
  advance(100);
  panel->remove_self();
  // The count is taken while the request is still open. It may fall when the request ends, hence
  // "at most" below and not "equal".
  const std::size_t timers = platform::runtime().timer_count();
  advance(600);
  EXPECT_EQ(data->competition_timer, 0u);
  EXPECT_LE(platform::runtime().timer_count(), timers);
}

TEST_F(CompetitionPanelTest, FiveRowsShowMedalsGemsAndShading) {
  time_reply(R"({"code":"success","time_remaining":100})");
  json list = json::array();
  for (int i = 1; i <= 5; ++i)
    list.push_back({{"username", "P" + std::to_string(i)}, {"credit_played", 100000 - i}});
  build(json{{"player", {{"credit_played", 1234567}}}, {"list", list}});
  auto shown = rows();
  ASSERT_EQ(shown.size(), 5u);
  // Top to bottom is the order of places, so index i holds place i + 1.
  std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a->y < b->y; });
  const char* gems[] = {"100", "35", "25"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    const auto texts = texts_of(*shown[i]);
    auto has = [&](const std::string& s) {
      return std::find(texts.begin(), texts.end(), s) != texts.end();
    };
    EXPECT_TRUE(has("P" + std::to_string(i + 1)));
    // Place i + 1 was given 100000 - (i + 1) credits: index 2 shows 99,997.
    EXPECT_TRUE(has(i == 0 ? "99,999" : "99,99" + std::to_string(9 - i)));
    // Places 1 to 3 have a medal image and a gem amount. From place 4 on, the row shows its number
    // and the no-award text.
    if (i < 3) {
      EXPECT_TRUE(has_source(*shown[i], "award-" + std::to_string(i + 1) + "-list"));
      EXPECT_TRUE(has(gems[i]));
      EXPECT_FALSE(has(view_test::text_of("COMPETITION_NOAWARD")));
    } else {
      EXPECT_TRUE(has_source(*shown[i], "placement-list"));
      EXPECT_TRUE(has(std::to_string(i + 1)));
      EXPECT_TRUE(has(view_test::text_of("COMPETITION_NOAWARD")));
    }
    // The shading follows the place and not the index, so the top row is "odd".
    const bool even = (i + 1) % 2 == 0;
    EXPECT_TRUE(
        std::any_of(std::dynamic_pointer_cast<platform::Group>(shown[i])->children().begin(),
                    std::dynamic_pointer_cast<platform::Group>(shown[i])->children().end(),
                    [&](const auto& c) { return c->name == (even ? "even" : "odd"); }));
    if (i > 0) {
      EXPECT_FLOAT_EQ(shown[i]->y - shown[i - 1]->y, competition::kRowStep);
    }
  }
  EXPECT_TRUE(find_text("1,234,567"));
  EXPECT_EQ((*data->competition)["list"][3]["placement"], 4) << "places are written to the rows";
}

TEST_F(CompetitionPanelTest, MissingFieldsShowDefaults) {
  time_reply(R"({"code":"success","time_remaining":100})");
  build(json{{"player", nullptr}, {"list", json::array({json::object()})}});
  EXPECT_TRUE(find_text("0")) << "own credits played default to 0";
  // The defaults are written back into the stored standing, not just drawn, so later readers of
  // the row find both fields.
  const json& row = (*data->competition)["list"][0];
  EXPECT_EQ(row["username"], "");
  EXPECT_EQ(row["credit_played"], 0);
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_FALSE(competition::list(*std::make_shared<app::Data>())) << "no standing, no panel";
}

TEST_F(CompetitionPanelTest, BadRowsShowTheValidPart) {
  time_reply(R"({"code":"success","time_remaining":100})");
  // Of the four entries only the second and fourth are records. Numbers and numeric text are both
  // accepted as fields, so 42 and "900" appear as they are.
  build(json{{"player", {{"credit_played", "12"}}},
             {"list", json::array({7, json{{"username", 42}, {"credit_played", "900"}}, nullptr,
                                   json{{"username", true}, {"credit_played", {1, 2}}}})}});
  auto shown = rows();
  ASSERT_EQ(shown.size(), 2u) << "rows that are no records are left out";
  std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a->y < b->y; });
  // Left-out entries still use up their place: the first visible row is entry 2 and so shows the
  // 35 gems of second place.
  const auto second = texts_of(*shown[0]);
  EXPECT_NE(std::find(second.begin(), second.end(), "42"), second.end());
  EXPECT_NE(std::find(second.begin(), second.end(), "900"), second.end());
  EXPECT_NE(std::find(second.begin(), second.end(), "35"), second.end()) << "it stands second";
  EXPECT_TRUE(find_text("12"));

  // The first panel is still on the stage, so its two rows are the ones counted here.
  build(json{{"player", {{"credit_played", 5}}}, {"list", "not a list"}});
  EXPECT_EQ(rows().size(), 2u) << "a list that is no list adds no rows";
  // item() needs a numeric placement. A missing one and a text both give no row.
  EXPECT_FALSE(competition::item(json{{"username", "x"}}));
  EXPECT_FALSE(competition::item(json{{"placement", "first"}}));
}

}  // namespace
