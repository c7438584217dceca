// The in-game competition panel on the virtual clock: the countdown's digits, ticks and
// repeated requests, the amounts and their tints, the rows of a standing with their names,
// unusable replies, a reply after dispose, and the slot scene with the panel switched on.

#include "view/game_competition.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/engine/korvane-slot/slot_fixture.hpp"
#include "platform/net.hpp"
#include "util/functions.hpp"
#include "view_fixture.hpp"

namespace {

namespace gc = app::view::game_competition;
namespace http = platform::http;
using nlohmann::json;

// "dd hh:mm" of the countdown, ":" for the colon on and "." for off.
std::string shown_time(const gc::TimerView& t) {
  // Builds the text one character per image, in the order of the view's image list, from what the
  // file name says. The name says whether a colon is lit or which digit it is, so the result shows
  // digits, blinking state and order at once.
  std::string out;
  for (const auto& image : t.images) {
    const std::string& s = image->source;
    // The colon names are tested before the digits because they contain "led-" too. Tested the
    // other way round, a colon would come out as the letter "c".
    if (s.find("led-colon-on") != std::string::npos)
      out += ":";
    else if (s.find("led-colon-off") != std::string::npos)
      out += ".";
    else if (auto at = s.find("led-"); at != std::string::npos)
      out += s.substr(at + 4, 1);
    // The length is 2 just after the second day digit, and adding the space makes it 3, so the gap
    // goes in once: "01" becomes "01 " and the rest follows as "01 01.01".
    if (out.size() == 2) out += " ";
  }
  return out;
}

// Takes the body by value, so adding the code changes a copy and a test's own json can serve for
// further replies.
std::string success(json body) {
  body["code"] = "success";
  return body.dump();
}

class GameCompetitionTest : public view_test::ViewTest {
 protected:
  // Both routes stand before a panel is built, because building one sends a request to each. The
  // defaults are one hour left and an empty standing; a test that needs something else sets its
  // route again before it calls build().
  void SetUp() override {
    app::parameter().url = "http://127.0.0.1:9";
    app::parameter().device_id = "dev-1";
    time_reply(json{{"time_remaining", 3600}});
    standing_reply(json{{"player", {{"id", "me"}}}, {"list", json::array()}});
  }
  void time_reply(const json& body, double delay = 0) {
    // The handler keeps its own copy of the body, since callers pass temporaries that are gone
    // when the request comes. The delay is in milliseconds of the virtual clock.
    net().route("POST", "/competition_time", [body, delay](const http::RecordedRequest&) {
      return http::Reply::answer(success(body)).after(delay);
    });
  }
  void standing_reply(const json& body, double delay = 0) {
    net().route("POST", "/competition_result_ingame", [body, delay](const http::RecordedRequest&) {
      return http::Reply::answer(success(body)).after(delay);
    });
  }
  std::size_t time_requests() { return net().requests_to("/competition_time").size(); }
  std::size_t standing_requests() { return net().requests_to("/competition_result_ingame").size(); }
  // A panel whose placeholder names take the first name and the number 42.
  std::shared_ptr<gc::CompetitionView> build() {
    auto v = gc::new_();
    // A name is drawn in two parts, and the upper bound tells them apart: a bound of 9999 is the
    // number, any other is the pick of a first name. Together they give "Anna0042".
    v->random = [](std::int64_t lo, std::int64_t hi) { return hi == 9999 ? 42 : lo; };
    return v;
  }
  // The names the rows show (a name too wide is shortened).
  static std::vector<std::string> names(const gc::CompetitionView& v) {
    std::vector<std::string> out;
    for (const auto& item : v.items) out.push_back(item.username_text->text());
    return out;
  }
  // The names the rows hold, before any shortening.
  static std::vector<std::string> row_names(const gc::CompetitionView& v) {
    std::vector<std::string> out;
    for (const auto& item : v.items) out.push_back(item.username);
    return out;
  }
  static std::vector<std::string> amounts(const gc::CompetitionView& v) {
    std::vector<std::string> out;
    for (const auto& item : v.items) out.push_back(item.credits_text->text());
    return out;
  }
  // Without a name the username key is left out altogether, which is how the tests describe a
  // nameless player. An empty text is a different input.
  static json entry(const std::string& id, std::int64_t played, const char* name = nullptr) {
    json e = {{"id", id}, {"credit_played", played}};
    if (name) e["username"] = name;
    return e;
  }
};

// ---- countdown -----------------------------------------------------------------------------

TEST_F(GameCompetitionTest, BeforeTheFirstReplyEveryDigitIsNineAndTheRowsArePlaceholders) {
  // Both replies are held back for 5000 ms and the clock is never advanced here, so what the test
  // reads is the state from before an answer.
  time_reply(json{{"time_remaining", 3600}}, 5000);
  standing_reply(json{{"player", {{"id", "me"}}}, {"list", json::array()}}, 5000);
  auto v = build();
  EXPECT_EQ(shown_time(*v->timer_view), "99 99:99");
  EXPECT_EQ(names(*v)[0], "USER");
  EXPECT_EQ(amounts(*v)[6], "####");
  EXPECT_EQ(v->items[3].ranking_text->text(), "*");
  EXPECT_EQ(time_requests(), 1u);
  EXPECT_EQ(standing_requests(), 1u);
}

// One countdown run: the seconds the server reports, the text once the reply is in, and the text
// and request count after one more minute.
struct TickCase {
  const char* name;
  std::int64_t remaining;
  const char* at_reply;
  const char* a_minute_later;
  std::size_t requests_after_a_minute;  // /competition_time requests sent by then
};

class GameCompetitionCountdown : public GameCompetitionTest,
                                 public ::testing::WithParamInterface<TickCase> {};

TEST_P(GameCompetitionCountdown, ShowsTheTimeAndTicksAMinuteAtATime) {
  const TickCase& c = GetParam();
  time_reply(json{{"time_remaining", c.remaining}});
  auto v = build();
  // Ten milliseconds let the undelayed reply arrive. The minute of the first tick counts from that
  // reply.
  advance(10);
  EXPECT_EQ(shown_time(*v->timer_view), c.at_reply);
  EXPECT_EQ(time_requests(), 1u) << "nothing is asked again at once";
  // The next reply is slow, so the tick's own figure shows.
  time_reply(json{{"time_remaining", c.remaining}}, 30000);
  // Goes past the first tick but not past an answer to a request sent by it, which would take
  // another 30000 ms. The text read next is therefore the panel's own subtraction.
  advance(60000);
  EXPECT_EQ(shown_time(*v->timer_view), c.a_minute_later);
  EXPECT_EQ(time_requests(), c.requests_after_a_minute);
}

// 90061 seconds are 1 day, 1 hour, 1 minute and 1 second, and 60 less leaves 01 hour 00. In the
// second case the days stop at 99 while 3600 + 120 still gives 01:02. With 30 seconds or less than
// none, the tick finds no time left, shows zero and asks again, hence 2 requests.
INSTANTIATE_TEST_SUITE_P(
    Times, GameCompetitionCountdown,
    ::testing::Values(TickCase{"DayHourMinuteSecond", 90061, "01 01.01", "01 01.00", 1},
                      TickCase{"HundredDaysShowNinetyNine", 100 * 86400 + 3600 + 120, "99 01:02",
                               "99 01:01", 1},
                      TickCase{"ThirtySecondsAsksAtTheTick", 30, "00 00:00", "00 00:00", 2},
                      TickCase{"NegativeShowsZeroAndAsksAtTheTick", -5, "00 00:00", "00 00:00", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameCompetitionTest, ANegativeTimeAsksOncePerTickNeverTwiceInFlight) {
  time_reply(json{{"time_remaining", -1}});
  auto v = build();
  // A negative time does not trigger a new request on arrival, which would loop against a server
  // that keeps answering so. It waits for the tick, and the count grows by one a minute.
  advance(10);
  EXPECT_EQ(time_requests(), 1u);
  advance(60000);
  EXPECT_EQ(time_requests(), 2u);
  advance(60000);
  EXPECT_EQ(time_requests(), 3u);
  // While a tick's request is out, nothing asks again.
  time_reply(json{{"time_remaining", -1}}, 5000);
  // The tick sends the fourth request, whose answer takes 5000 ms. The two request() calls that
  // follow fall into that wait and must send nothing.
  advance(60000);
  EXPECT_EQ(time_requests(), 4u);
  v->timer_view->request();
  advance(1000);
  v->timer_view->request();
  EXPECT_EQ(time_requests(), 4u) << "one request in flight at most";
  // The slow answer arrives in this span and starts a new minute. The next advance of 60000
  // reaches that minute's end, which brings request five.
  advance(5000);
  EXPECT_EQ(time_requests(), 4u);
  advance(60000);
  EXPECT_EQ(time_requests(), 5u);
  EXPECT_EQ(shown_time(*v->timer_view), "00 00:00");
  EXPECT_TRUE(v->timer_view->active);
}

TEST_F(GameCompetitionTest, AReplyWithoutAWholeTimeChangesNothing) {
  // A text, a fraction, a null and a missing key: none is a whole number, so the panel must stay
  // as it was built, with the nines showing and no tick armed.
  for (const json& bad : {json{{"time_remaining", "3600"}}, json{{"time_remaining", 1.5}},
                          json{{"time_remaining", nullptr}}, json::object()}) {
    SCOPED_TRACE(bad.dump());
    time_reply(bad);
    auto v = build();
    advance(10);
    EXPECT_EQ(shown_time(*v->timer_view), "99 99:99");
    EXPECT_FALSE(v->timer_view->active);
    advance(120000);
    EXPECT_EQ(shown_time(*v->timer_view), "99 99:99") << "no tick chain runs";
    // Ends this round's panel before the next is built, so that a panel of an earlier round cannot
    // act on the shared clock and routes.
    v->dispose();
  }
}

// A reply must cancel the tick armed by the one before it. The first tick is due at about 60000
// ms. The second reply comes at about 30000, so its own tick is due at about 90000.
TEST_F(GameCompetitionTest, ALaterReplyReplacesThePendingTick) {
  time_reply(json{{"time_remaining", 30}});
  auto v = build();
  advance(30000);
  time_reply(json{{"time_remaining", 7200}});
  v->timer_view->request();  // a reply in the middle of a minute
  advance(10);
  EXPECT_EQ(shown_time(*v->timer_view), "00 02:00");
  // The clock now stands at about 70010. Had the old tick survived, it would have taken a minute
  // off and the text would read 01:59 already.
  advance(40000);  // where the old tick would have run
  EXPECT_EQ(shown_time(*v->timer_view), "00 02:00");
  // Passes 90000, where the new tick turns 7200 seconds into 7140, which is 1 hour 59 minutes.
  advance(20100);
  EXPECT_EQ(shown_time(*v->timer_view), "00 01:59");
}

// ---- amounts and names ---------------------------------------------------------------------

TEST(GameCompetitionCredits, AmountsAndTints) {
  struct Case {
    std::int64_t amount;
    const char* shown;
    float r, g, b;
  };
  // The unit is chosen from the raw amount before rounding. So 999,999,999 stays in millions and
  // rounds up to "1000.00 Million", while 12,345,678 rounds to 12.35. Amounts under ten million
  // are written out in full with a zero tint.
  const Case cases[] = {
      {0, "0", 0, 0, 0},
      {9'999'999, "9,999,999", 0, 0, 0},
      {10'000'000, "10.00 Million", 0.75f, 0.75f, 0.75f},
      {12'345'678, "12.35 Million", 0.75f, 0.75f, 0.75f},
      {999'999'999, "1000.00 Million", 0.75f, 0.75f, 0.75f},
      {2'500'000'000, "2.50 Billion", 0.99609375f, 0.83984375f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    const gc::Credits got = gc::format_credits(c.amount);
    // The exact amount travels with the rounded text, so callers need not read a number back out
    // of it.
    EXPECT_EQ(got.credit_value, c.amount);
    EXPECT_EQ(got.credit_string, c.shown);
    EXPECT_FLOAT_EQ(got.tint_red, c.r);
    EXPECT_FLOAT_EQ(got.tint_green, c.g);
    EXPECT_FLOAT_EQ(got.tint_blue, c.b);
  }
}

// The arguments are the player's id, the row's new id, the id and name the row held before, the
// name sent, and the number source. The checks run through the rules in their order of precedence.
TEST(GameCompetitionNames, TheFirstRuleThatAppliesNamesTheRow) {
  const gc::RandomInt pick = [](std::int64_t lo, std::int64_t hi) { return hi == 9999 ? 42 : lo; };
  // A name that was sent wins even in the player's own row; "You" is used there when none came.
  EXPECT_EQ(gc::ensure_username("me", "me", "", "", std::string("Zed"), pick), "Zed");
  EXPECT_EQ(gc::ensure_username("me", "me", "", "", std::nullopt, pick), "You");
  // The row held the same id before, so its earlier name stays and nothing is drawn. In the next
  // check the former id is r2, so the old name belongs to someone else.
  EXPECT_EQ(gc::ensure_username("me", "r1", "r1", "Grace0007", std::nullopt, pick), "Grace0007");
  EXPECT_EQ(gc::ensure_username("me", "r1", "r2", "Grace0007", std::nullopt, pick), "Anna0042");
  // An empty name counts as no name, and the row gets a drawn one.
  EXPECT_EQ(gc::ensure_username("me", "r1", "", "", std::string(""), pick), "Anna0042");
  // Returning the upper bound for both draws checks the far end of the name list and the largest
  // number, so an index one past the end would show here.
  const gc::RandomInt last = [](std::int64_t, std::int64_t hi) { return hi; };
  EXPECT_EQ(gc::ensure_username("me", "r1", "", "", std::nullopt, last), "Henry9999");
}

TEST(GameCompetitionNames, ShortenedNamesEndInDotsAndFit) {
  // Each character measures 10 points.
  const auto measure = [](const std::string& s) {
    // Counts characters and not bytes, so a Japanese character, which takes several bytes in
    // UTF-8, is as wide here as a Latin one.
    return 10.f * static_cast<float>(app::util::functions::text_length(s));
  };
  // Four characters measure exactly 40, so a name that just fills the space is left whole. In the
  // next check "Barth..." is eight characters, exactly 80.
  EXPECT_EQ(gc::shorten("Fits", 40, measure), "Fits");
  EXPECT_EQ(gc::shorten("Bartholomew", 80, measure), "Barth...");
  // Even "B..." measures 40 and is too wide for 10, yet the first character is kept. Shortening
  // therefore ends for any width and never yields dots alone.
  EXPECT_EQ(gc::shorten("Bartholomew", 10, measure), "B...") << "the last try stays";
  // Japanese names are cut between characters.
  EXPECT_EQ(gc::shorten("やまだたろうさん", 60, measure), "やまだ...");
}

// ---- leaderboard ---------------------------------------------------------------------------

TEST_F(GameCompetitionTest, NineEntriesRankOnlyTheFirstSevenByAmountInListOrder) {
  // The amounts by position are 100, 200, 500, 400, 500, 600 and 700, then 90000 and 80000. The
  // list is cut to seven before sorting, so the two largest never appear, and the sort must be
  // stable for "Third" to come before "Fifth".
  json list = json::array();
  for (int i = 1; i <= 7; ++i) list.push_back(entry("r" + std::to_string(i), 100 * i, "R"));
  list[2]["credit_played"] = 500;  // equal to r5: list order holds
  list[2]["username"] = "Third";
  list[4]["username"] = "Fifth";
  list.push_back(entry("r8", 90000, "Big"));
  list.push_back(entry("r9", 80000, "Bigger"));
  auto v = build();
  v->update_values("me", list);
  EXPECT_EQ(amounts(*v),
            (std::vector<std::string>{"700", "600", "500", "500", "400", "200", "100"}));
  EXPECT_EQ(names(*v)[2], "Third");
  EXPECT_EQ(names(*v)[3], "Fifth");
  for (const auto& item : v->items) EXPECT_EQ(item.ranking_text->text(), "*");
}

TEST_F(GameCompetitionTest, AShortListBlanksTheRowsBelowIt) {
  auto v = build();
  v->update_values("me", json::array({entry("a", 3, "A"), entry("b", 2, "B"), entry("c", 1, "C")}));
  // Rows past the end of the list have their texts set to a single space while their rectangles
  // stay on the stage, so the column keeps its shape.
  for (int i = 3; i < 7; ++i) {
    EXPECT_EQ(v->items[i].username_text->text(), " ");
    EXPECT_EQ(v->items[i].credits_text->text(), " ");
    EXPECT_EQ(v->items[i].ranking_text->text(), " ");
    EXPECT_FALSE(v->items[i].bgrect->removed());
  }
}

TEST_F(GameCompetitionTest, OwnRowIsGreenAndTintsFollowTheAmount) {
  auto v = build();
  v->update_values("me", json::array({entry("big", 2'500'000'000), entry("me", 12'345'678),
                                      entry("me2", 9'999'999, "Named")}));
  EXPECT_EQ(names(*v)[1], "You");
  EXPECT_EQ(*v->items[1].bgrect->stroke, (platform::Color{0, 1, 0, 1}));
  EXPECT_EQ(*v->items[0].bgrect->stroke, (platform::Color{0.25f, 0.25f, 0.25f, 1}));
  EXPECT_EQ(amounts(*v)[0], "2.50 Billion");
  // The upper gradient colour is 0.4 times the amount's tint. For the silver tint of the next row
  // that is 0.4 * 0.75 = 0.3, and for amounts under ten million it is black.
  EXPECT_EQ(v->items[0].bgrect->gradient->first,
            (platform::Color{0.4f * 0.99609375f, 0.4f * 0.83984375f, 0, 1}));
  EXPECT_FLOAT_EQ(v->items[1].bgrect->gradient->first.r, 0.3f);
  EXPECT_FLOAT_EQ(v->items[1].bgrect->gradient->first.b, 0.3f);
  EXPECT_EQ(v->items[2].bgrect->gradient->first, (platform::Color{0, 0, 0, 1}));
  // With a name, the player's row shows it, still green.
  v->update_values("me", json::array({entry("me", 5, "Mia")}));
  EXPECT_EQ(names(*v)[0], "Mia");
  EXPECT_EQ(*v->items[0].bgrect->stroke, (platform::Color{0, 1, 0, 1}));
}

TEST_F(GameCompetitionTest, ANamelessRivalKeepsItsPlaceholderInItsRowAndGetsANewOneElsewhere) {
  auto v = build();
  // Numbers the draws 1, 2, 3, so a name shows which draw it came from and an unwanted extra draw
  // would shift the next number. Picks of a first name are not counted.
  int drawn = 0;
  v->random = [&drawn](std::int64_t lo, std::int64_t hi) {
    if (hi != 9999) return lo;
    return static_cast<std::int64_t>(++drawn);
  };
  v->update_values("me", json::array({entry("rival", 50), entry("me", 10)}));
  EXPECT_EQ(row_names(*v)[0], "Anna0001");
  v->update_values("me", json::array({entry("rival", 60), entry("me", 10)}));
  EXPECT_EQ(row_names(*v)[0], "Anna0001") << "same row, same placeholder";
  // The rival moves from row 0 to row 1, which held "me" before. Placeholders are remembered by
  // row and not by player, so the second number is drawn.
  v->update_values("me", json::array({entry("me", 100), entry("rival", 60)}));
  EXPECT_EQ(row_names(*v)[1], "Anna0002") << "another row draws a new one";
}

TEST_F(GameCompetitionTest, ANameTooWideEndsInDotsAndFits) {
  auto v = build();
  const std::string wide = "Maximilian-Bartholomew von Habsburg";
  const std::string japanese = "やまだたろうやまだたろうやまだたろう";
  v->update_values("me", json::array({entry("a", 3, wide.c_str()), entry("b", 2, "Al"),
                                      entry("c", 1, japanese.c_str())}));
  // The width a name may take: the panel's width less 21 points. It has to agree with the limit
  // the view itself applies.
  const float space = gc::PANEL_WIDTH_PIXELS() - 15 - 6;
  for (int i : {0, 2}) {
    const auto& t = *v->items[i].username_text;
    // Stops before the substr below, whose start would wrap round to a huge value for a text
    // shorter than three bytes.
    ASSERT_GE(t.text().size(), 3u);
    EXPECT_EQ(t.text().substr(t.text().size() - 3), "...");
    EXPECT_LE(t.drawn_width(), space);
    const std::string kept = t.text().substr(0, t.text().size() - 3);
    EXPECT_EQ((i == 0 ? wide : japanese).rfind(kept, 0), 0u) << "a cut of the name";
    EXPECT_EQ(app::util::functions::cut_text(kept, 1000), kept) << "cut between characters";
  }
  EXPECT_EQ(names(*v)[1], "Al");
}

TEST_F(GameCompetitionTest, EntriesWithoutATextIdOrAWholeAmountAreSkipped) {
  auto v = build();
  // Seven unusable entries come before the good one. Since only seven rows exist, "Okay" can show
  // just when unusable entries are dropped before the list is cut. Three of them carry larger
  // amounts and would otherwise take the first row.
  v->update_values(
      "me", json::array({json{{"id", 5}, {"credit_played", 900}}, json{{"credit_played", 800}},
                         json{{"id", ""}, {"credit_played", 700}},
                         json{{"id", "neg"}, {"credit_played", -1}},
                         json{{"id", "frac"}, {"credit_played", 2.5}},
                         json{{"id", "txt"}, {"credit_played", "600"}}, "not an entry",
                         entry("ok", 10, "Okay")}));
  EXPECT_EQ(names(*v)[0], "Okay");
  EXPECT_EQ(names(*v)[1], " ");
}

TEST_F(GameCompetitionTest, AStandingWithoutPlayerOrListChangesNothing) {
  standing_reply(json{{"list", json::array({entry("a", 1, "A")})}});
  auto v = build();
  advance(10);
  EXPECT_EQ(names(*v)[0], "USER");
  standing_reply(json{{"player", {{"id", "me"}}}, {"list", "nope"}});
  // Asks again by hand after the rejected reply, and the short advance lets each answer in before
  // the route changes. That makes three requests, with the one sent at building.
  v->refresh_data();
  advance(10);
  EXPECT_EQ(names(*v)[0], "USER");
  standing_reply(json{{"player", {{"id", "me"}}}, {"list", json::array({entry("me", 7)})}});
  v->refresh_data();
  advance(10);
  EXPECT_EQ(names(*v)[0], "You");
  EXPECT_EQ(standing_requests(), 3u);
}

TEST_F(GameCompetitionTest, RepliesAfterDisposeDoNothing) {
  time_reply(json{{"time_remaining", 90061}}, 1000);
  standing_reply(json{{"player", {{"id", "me"}}}, {"list", json::array({entry("me", 7)})}}, 1000);
  auto v = build();
  // Keeps the group alive for the check, since dispose() may let go of the view's own hold on it.
  auto panel = v->group;
  v->dispose();
  EXPECT_TRUE(panel->removed());
  v->refresh_data();
  // Long enough for both delayed replies to arrive and for three ticks to fall due, had either
  // reply still been acted on.
  advance(200000);
  EXPECT_EQ(standing_requests(), 1u) << "a disposed panel asks for nothing";
  EXPECT_EQ(time_requests(), 1u);
  EXPECT_TRUE(v->items.empty());
  EXPECT_FALSE(v->timer_view->active);
  v.reset();  // replies that arrive after the panel is gone
  advance(2000);
}

TEST_F(GameCompetitionTest, LayoutFillsTheColumn) {
  auto v = build();
  const float w = gc::PANEL_WIDTH_PIXELS();
  EXPECT_FLOAT_EQ(w, 0.15f * app::parameter().screen_w);
  EXPECT_FLOAT_EQ(v->bgrect->width(), w);
  EXPECT_FLOAT_EQ(v->bgrect->height(), app::parameter().screen_h);
  EXPECT_FLOAT_EQ(v->timer_view->group->x, w / 2);
  EXPECT_FLOAT_EQ(v->timer_view->group->y, 10);
  ASSERT_EQ(v->items.size(), 7u);
  EXPECT_GT(v->item_height, 40);
  // Each row starts more than one row height below the last, so rows never overlap. The half
  // height in the last check shows that y is a row's middle.
  for (std::size_t i = 1; i < v->items.size(); ++i)
    EXPECT_GT(v->items[i].group->y, v->items[i - 1].group->y + v->item_height);
  EXPECT_LE(v->items.back().group->y + v->item_height / 2.f, app::parameter().screen_h);
}

// ---- in a scene ----------------------------------------------------------------------------

class GameCompetitionSlot : public slot_test::SlotTest {
 protected:
  // The base set-up runs first, and the competition routes are added before a test enters the
  // scene, because the panel asks as soon as it is built.
  void SetUp() override {
    SlotTest::SetUp();
    net().route("POST", "/competition_time", [](const http::RecordedRequest&) {
      return http::Reply::answer(success(json{{"time_remaining", 3600}}));
    });
    net().route("POST", "/competition_result_ingame", [](const http::RecordedRequest&) {
      return http::Reply::answer(
          success(json{{"player", {{"id", "me"}}}, {"list", json::array()}}));
    });
  }
  std::size_t standing_requests() { return net().requests_to("/competition_result_ingame").size(); }
};

TEST_F(GameCompetitionSlot, SwitchedOnThePanelStandsLeftAndRefreshesAfterPlaysOneFiveNine) {
  // Must be set before enter(), since the scene decides while it is being built whether there is a
  // panel at all.
  app::parameter().enableInGameCompetitions = true;
  data->player.credits = 100000;
  enter();
  auto& panel = slot()->competition_view;
  ASSERT_TRUE(panel);
  const float w = gc::PANEL_WIDTH_PIXELS();
  EXPECT_FLOAT_EQ(slot()->view->x, slot()->config->center_x + w / 2 + 8);
  // The panel takes 0.15 of the screen's width, so the game is squeezed to the remaining 0.85
  // sideways and keeps its full height.
  EXPECT_FLOAT_EQ(slot()->view->x_scale, 0.85f);
  EXPECT_FLOAT_EQ(slot()->view->y_scale, 1.f);
  EXPECT_EQ(panel->group->parent(), slot()->view->parent());
  EXPECT_FLOAT_EQ(slot()->hud_view->x_scale, 0.85f) << "the header bar narrows with the game";
  EXPECT_GE(slot()->hud_view->content_bounds().x_min, w - 1);
  EXPECT_EQ(standing_requests(), 1u);
  std::vector<std::size_t> after;
  for (int play = 1; play <= 9; ++play) {
    spin_to_end();
    after.push_back(standing_requests());
  }
  // Entering already sent one request. Plays 1, 5 and 9 each add one, so the counts read after
  // each play go 2, 3, 4 with plateaus of four.
  EXPECT_EQ(after, (std::vector<std::size_t>{2, 2, 2, 2, 3, 3, 3, 3, 4}));
  // Copies the pointer, because panel is a reference into the scene that is about to be left.
  auto group = panel->group;
  platform::scenes().goto_scene("scene.transition", {platform::SceneEffect::None, 0, {}});
  advance(50);
  EXPECT_TRUE(group->removed()) << "disposed at hide";
}

TEST_F(GameCompetitionSlot, AFailedPlayDoesNotRefresh) {
  app::parameter().enableInGameCompetitions = true;
  enter();
  // The reply says success but carries no results, so the play fails. It would have been a
  // refreshing play, being the first, yet the count stays at the one request sent on entering.
  replies.push_back(http::Reply::answer(R"({"code":"success"})"));  // no results
  spin_to_end();
  EXPECT_EQ(standing_requests(), 1u);
  spin_to_end();  // play 2 of the visit
  EXPECT_EQ(standing_requests(), 1u);
}

TEST_F(GameCompetitionSlot, SwitchedOffNothingIsBuiltOrAsked) {
  enter();
  EXPECT_FALSE(slot()->competition_view);
  EXPECT_FLOAT_EQ(slot()->view->x_scale, 1.f);
  spin_to_end();
  // The routes do exist in this fixture, so a request would be counted. Zero means that none was
  // sent.
  EXPECT_EQ(standing_requests(), 0u);
  EXPECT_TRUE(net().requests_to("/competition_time").empty());
}

}  // namespace
