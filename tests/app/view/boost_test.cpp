// The boost: how replies build and remove the countdown widget and end the boost, the
// countdown itself, and its one-at-a-time requests to the server.

#include "view/boost.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/net.hpp"
#include "view_fixture.hpp"

namespace {

namespace http = platform::http;
namespace boost = app::view::boost;
using app::Parameter;
using nlohmann::json;

// boost_gem is always 7 here, so a test that starts from a player without that figure can tell
// that the reply was copied into the record even when no boost is running.
json player_reply(int active, std::int64_t time) {
  return json{{"code", "success"},
              {"player", {{"boost_active", active}, {"boost_time", time}, {"boost_gem", 7}}}};
}

class BoostTest : public view_test::ViewTest {
 protected:
  // The group's origin is put at the middle of the screen, because the widget's position is given
  // relative to that point. The scene and the group are set before init().
  void SetUp() override {
    game_group = platform::display::new_group(platform::stage().scene_layer().get());
    game_group->x = app::parameter().halfW;
    game_group->y = app::parameter().halfH;
    data->game_group = game_group;
    data->scene = app::SceneRef(Parameter::typeGame);
    boost::init(*data);
  }

  // The widget in the game group, or null.
  boost::WidgetPtr shown_widget() const {
    // Only direct children are searched and the first match wins, so a second widget would go
    // unnoticed here. Tests that care about duplicates also count the children.
    for (const auto& c : game_group->children())
      if (auto w = std::dynamic_pointer_cast<boost::Widget>(c)) return w;
    return nullptr;
  }

  // Writes the player record directly and calls activated() without a reply, so the widget has to
  // take its time from the record. No text is shown until the first tick, one second later.
  void start_boost(std::int64_t seconds) {
    data->player.boost_active = 1;
    data->player.boost_time = seconds;
    boost::activated();
  }

  // The server answers the boost update with this reply after `delay` ms.
  void answer_update(json reply, double delay = 0) {
    // The reply is captured by value because the handler runs later, when the request arrives, and
    // again for each further request.
    net().route("POST", "/boost_update", [reply, delay](const http::RecordedRequest&) {
      return http::Reply::answer(reply.dump()).after(delay);
    });
  }

  // Counts requests as they are sent, so one still waiting for its reply is included.
  std::size_t updates() { return net().requests_to("/boost_update").size(); }

  platform::GroupPtr game_group;
};

// --- updated ---------------------------------------------------------------------------------

struct UpdatedCase {
  const char* name;
  int scene;
  // True runs start_boost(600) first, which also leaves boost_active at 1 before the reply is
  // applied.
  bool widget_before;
  int active;
  std::int64_t time;
  bool widget_after;
  // How often the callback given to updated() must run.
  int ends;
  // A boost that ends goes from 2 to 0. A 2 that is not treated as an end stays 2 in the record.
  int active_after;
};
// Its name in test output.
void PrintTo(const UpdatedCase& c, std::ostream* os) {
  *os << c.name;
}

class BoostUpdated : public BoostTest, public ::testing::WithParamInterface<UpdatedCase> {};

// Runs one reply through updated() and checks that four things agree: the callback count, the
// player record, the widget in the group and the handles kept in data. A timer id of 0 stands for
// no countdown, so the id must be nonzero exactly when a widget is shown.
TEST_P(BoostUpdated, AppliesTheReply) {
  const UpdatedCase& c = GetParam();
  data->scene = app::SceneRef(c.scene);
  boost::WidgetPtr before;
  if (c.widget_before) {
    start_boost(600);
    before = shown_widget();
    ASSERT_TRUE(before);
  }
  int ends = 0;
  const json reply = player_reply(c.active, c.time);
  boost::updated(reply, [&] { ++ends; });
  EXPECT_EQ(ends, c.ends);
  EXPECT_EQ(data->player.boost_active, c.active_after);
  EXPECT_EQ(data->player.boost_gem, 7);
  auto after = shown_widget();
  EXPECT_EQ(after != nullptr, c.widget_after);
  EXPECT_EQ(data->boost_widget != nullptr, c.widget_after);
  if (c.widget_after) {
    EXPECT_EQ(data->boost_widget, after);
    EXPECT_NE(data->boost_timer, 0u);
  } else {
    EXPECT_EQ(data->boost_timer, 0u);
  }
  if (before && c.widget_after) {
    EXPECT_EQ(after, before);  // a shown widget is kept
  }
  if (before && !c.widget_after) {
    EXPECT_TRUE(before->removed());
  }
}

// An active value of 2 ends the boost if no time is left or if a widget is shown. With 30 seconds
// left and a widget, the callback runs once and active becomes 0; with 120 seconds and no widget,
// nothing ends and active stays 2. An active value of 1 builds a widget in scene 3 but not in
// scene 1.
INSTANTIATE_TEST_SUITE_P(
    Table, BoostUpdated,
    ::testing::Values(UpdatedCase{"GameStartsWidget", 3, false, 1, 300, true, 0, 1},
                      UpdatedCase{"KenoNoBoostNoWidget", 4, false, 0, 300, false, 0, 0},
                      UpdatedCase{"CardEndedWithTimeLeftIsNotEnded", 5, false, 2, 120, false, 0, 2},
                      UpdatedCase{"GameNoBoostRemovesWidget", 3, true, 0, 0, false, 0, 0},
                      UpdatedCase{"GameEndRemovesWidgetAndEnds", 3, true, 2, 0, false, 1, 0},
                      UpdatedCase{"GameEndWithTimeButWidgetShownEnds", 3, true, 2, 30, false, 1, 0},
                      UpdatedCase{"GameRunningKeepsWidget", 3, true, 1, 50, true, 0, 1},
                      UpdatedCase{"GameEndWithoutWidgetEnds", 3, false, 2, 0, false, 1, 0},
                      UpdatedCase{"LobbyBuildsNoWidget", 1, false, 1, 300, false, 0, 1},
                      UpdatedCase{"LobbyEndEnds", 1, false, 2, 0, false, 1, 0},
                      UpdatedCase{"ProfileNoBoost", 2, false, 0, 0, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A null reply leaves the record as it is, and updated() then decides from it: active 1 with 90
// seconds builds the widget. No end callback is passed, so it must be optional.
TEST_F(BoostTest, UpdatedWithoutAReplyUsesThePlayerRecord) {
  data->player.boost_active = 1;
  data->player.boost_time = 90;
  boost::updated(nullptr);
  EXPECT_TRUE(shown_widget());
}

TEST_F(BoostTest, AReplyWithoutPlayerChangesNothingOfTheRecord) {
  data->player.boost_active = 1;
  data->player.boost_time = 90;
  boost::updated(json{{"code", "success"}});
  EXPECT_EQ(data->player.boost_time, 90);
  EXPECT_TRUE(shown_widget());
}

TEST_F(BoostTest, EnteringAGameWithARunningBoostShowsTheWidgetAtOnce) {
  start_boost(300);
  auto w = shown_widget();
  ASSERT_TRUE(w);
  EXPECT_FLOAT_EQ(w->x, -40);
  // The group's origin lies halfH down the screen, so adding game_t - 297 to it gives a place
  // measured from the top edge.
  EXPECT_FLOAT_EQ(w->y, app::parameter().game_t - 297);
  EXPECT_EQ(w->bolt->path(), "assets/boost/bolt-big.png");
  EXPECT_FLOAT_EQ(w->bolt->x_scale, 0.7f);
  EXPECT_FLOAT_EQ(w->bolt->y, 12);
  EXPECT_FLOAT_EQ(w->text->x, 20);
  EXPECT_FLOAT_EQ(w->text->y, -4);
  EXPECT_EQ(w->text->options().font, app::parameter().hudFont);
  EXPECT_FLOAT_EQ(w->text->options().size, 24);
  EXPECT_FLOAT_EQ(w->text->options().box_width, 103);
  // Over the header bar: 40 left of the centre, 23 below the top edge.
  const auto c = w->local_to_content({0, 0});
  // With the group centred at 480, an x of -40 gives 440. Vertically, halfH + game_t comes to 320,
  // and 320 - 297 gives 23.
  EXPECT_FLOAT_EQ(c.x, 440);
  EXPECT_FLOAT_EQ(c.y, 23);
}

TEST_F(BoostTest, EnteringWithoutABoostShowsNothing) {
  boost::activated();
  EXPECT_FALSE(shown_widget());
  EXPECT_FALSE(data->boost_widget);
}

// activated() replaces a shown widget, whereas updated() keeps it. The old timer id is saved first
// because data->boost_timer is overwritten, and the old timer must be dead or two countdowns would
// run side by side.
TEST_F(BoostTest, ActivatedRebuildsTheWidgetAndItsCountdown) {
  start_boost(300);
  auto first = shown_widget();
  const auto first_timer = data->boost_timer;
  boost::activated(player_reply(1, 120));
  auto second = shown_widget();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_TRUE(first->removed());
  EXPECT_NE(data->boost_timer, first_timer);
  EXPECT_FALSE(platform::runtime().timer_active(first_timer));
  EXPECT_EQ(game_group->num_children(), 1);
  // The first tick takes one second off before it writes, so 120 shows as 119 seconds, 01:59.
  advance(1000);
  EXPECT_EQ(second->text->text(), "01:59");
}

// Without a group to hold the widget no timer may start either, even though the record says a
// boost is running.
TEST_F(BoostTest, NoGameGroupNoWidget) {
  data->game_group.reset();
  start_boost(300);
  EXPECT_FALSE(data->boost_widget);
  EXPECT_EQ(data->boost_timer, 0u);
}

// --- countdown -------------------------------------------------------------------------------

TEST_F(BoostTest, TheTextStaysEmptyForTheFirstSecondThenCountsDown) {
  // Each tick subtracts first and then writes: 125 becomes 124 (02:04) at 1000 ms, 120 (02:00) at
  // 5000 ms and 119 (01:59) at 6000 ms.
  start_boost(125);
  auto w = shown_widget();
  EXPECT_EQ(w->text->text(), "");
  advance(999);
  EXPECT_EQ(w->text->text(), "");
  advance(1);
  EXPECT_EQ(w->text->text(), "02:04");
  advance(4000);
  EXPECT_EQ(w->text->text(), "02:00");
  advance(1000);
  EXPECT_EQ(w->text->text(), "01:59");
}

TEST_F(BoostTest, AReplyWithNewTimeRestartsTheCountdownFromIt) {
  start_boost(600);
  advance(3000);
  auto w = shown_widget();
  ASSERT_EQ(w->text->text(), "09:57");
  // The widget stays the same object while its remaining time is replaced: 597 seconds become 90,
  // and the next tick shows 89 as 01:29.
  boost::updated(player_reply(1, 90));
  EXPECT_EQ(shown_widget(), w);
  advance(1000);
  EXPECT_EQ(w->text->text(), "01:29");
}

struct TextCase {
  std::int64_t seconds;
  const char* text;
};

// Minutes are padded to two digits but not limited to them, so 6000 seconds give 100:00. A
// negative time is shown as zero.
TEST(BoostCountdownText, MinutesAndSecondsWithLeadingZeros) {
  const TextCase cases[] = {{0, "00:00"},     {9, "00:09"},   {59, "00:59"},  {60, "01:00"},
                            {90, "01:30"},    {125, "02:05"}, {300, "05:00"}, {5999, "99:59"},
                            {6000, "100:00"}, {-5, "00:00"}};
  for (const auto& c : cases) EXPECT_EQ(boost::countdown_text(c.seconds), c.text) << c.seconds;
}

// The tick that reaches 00:00 sends nothing; the request goes out on the following one, at 3000
// ms. The reply keeps active at 1 with no time left, so each later tick asks again.
TEST_F(BoostTest, AtZeroItAsksTheServerOncePerSecond) {
  answer_update(player_reply(1, 0));
  start_boost(2);
  advance(2000);
  EXPECT_EQ(shown_widget()->text->text(), "00:00");
  EXPECT_EQ(updates(), 0u);
  advance(1000);
  ASSERT_EQ(updates(), 1u);
  const json body = json::parse(net().requests_to("/boost_update")[0].body);
  EXPECT_EQ(body["id"], app::parameter().device_id);
  EXPECT_EQ(body["key"], app::parameter().boost_update);
  advance(1000);
  EXPECT_EQ(updates(), 2u);
  advance(3000);
  EXPECT_EQ(updates(), 5u);
  EXPECT_TRUE(shown_widget());
}

TEST_F(BoostTest, ASlowReplyHoldsTheNextRequestBack) {
  answer_update(player_reply(1, 0), 3500);
  start_boost(0);
  advance(1000);
  ASSERT_EQ(updates(), 1u);
  EXPECT_TRUE(boost::update_request_pending());
  advance(3000);  // ticks at 2000, 3000 and 4000 find the request still out
  EXPECT_EQ(updates(), 1u);
  advance(500);  // the reply arrives at 4500
  EXPECT_FALSE(boost::update_request_pending());
  EXPECT_EQ(updates(), 1u);
  // The tick at 5000 is the first to find no request pending, so it sends the second one.
  advance(500);
  EXPECT_EQ(updates(), 2u);
}

TEST_F(BoostTest, AFailedRequestChangesNothingAndTheNextTickAsksAgain) {
  answer_update(json{{"code", "error"}});
  start_boost(0);
  advance(1000);
  ASSERT_EQ(updates(), 1u);
  // A refused reply ends after the lost-connection bar; until then nothing more is sent.
  while (boost::update_request_pending() && now() < 20000) {
    EXPECT_EQ(updates(), 1u);
    advance(100);
  }
  // The loop also stops at 20 seconds of test time so that it cannot run forever. This check tells
  // a finished request from that limit.
  ASSERT_FALSE(boost::update_request_pending());
  EXPECT_TRUE(shown_widget());
  EXPECT_EQ(data->player.boost_active, 1);
  advance(1000);
  EXPECT_EQ(updates(), 2u);
}

// The reply to the countdown's own request goes through the same end rule: 2 with no time left
// sets active to 0 and removes widget and timer. Five more seconds without a request show that the
// ticking has stopped.
TEST_F(BoostTest, TheCountdownsOwnRequestEndsTheBoostWithoutASummary) {
  answer_update(player_reply(2, 0));
  start_boost(0);
  advance(1000);
  EXPECT_EQ(updates(), 1u);
  EXPECT_FALSE(shown_widget());
  EXPECT_EQ(data->player.boost_active, 0);
  EXPECT_EQ(data->boost_timer, 0u);
  advance(5000);
  EXPECT_EQ(updates(), 1u);
}

// Removing the group must cancel the timer without a call to widget_destroy(). With one second
// left, a surviving timer would send its first request on the second tick, well within the five
// seconds.
TEST_F(BoostTest, TheCountdownStopsWithItsScene) {
  answer_update(player_reply(1, 0));
  start_boost(1);
  const auto timer = data->boost_timer;
  game_group->remove_self();
  EXPECT_FALSE(platform::runtime().timer_active(timer));
  advance(5000);
  EXPECT_EQ(updates(), 0u);
}

// The group takes the widget off the screen, but data still has to let go of its pointer and timer
// id, which widget_destroy() does. The second call finds both already cleared.
TEST_F(BoostTest, WidgetDestroyIsSafeTwiceAndAfterTheSceneWent) {
  start_boost(60);
  game_group->remove_self();
  boost::widget_destroy();
  EXPECT_FALSE(data->boost_widget);
  EXPECT_EQ(data->boost_timer, 0u);
  boost::widget_destroy();
}

// --- activate --------------------------------------------------------------------------------

TEST_F(BoostTest, ActivateInAGameAsksForTheBoostAndBuildsTheWidget) {
  net().route("POST", "/boost_activate", [](const http::RecordedRequest&) {
    return http::Reply::answer(player_reply(1, 1800).dump());
  });
  boost::activate();
  advance(10);
  ASSERT_EQ(net().requests_to("/boost_activate").size(), 1u);
  EXPECT_EQ(json::parse(net().requests_to("/boost_activate")[0].body)["id"],
            app::parameter().device_id);
  EXPECT_TRUE(shown_widget());
  EXPECT_EQ(data->player.boost_time, 1800);
}

// Outside a game, activate() posts to /boost_update instead of /boost_activate. The reply still
// fills the player record, but no widget is built although the game group exists.
TEST_F(BoostTest, ActivateInTheLobbyOnlyRefreshesThePlayer) {
  data->scene = app::SceneRef(Parameter::typeLobby);
  answer_update(player_reply(1, 1800));
  boost::activate();
  advance(10);
  EXPECT_EQ(updates(), 1u);
  EXPECT_EQ(net().requests_to("/boost_activate").size(), 0u);
  EXPECT_EQ(data->player.boost_active, 1);
  EXPECT_EQ(data->player.boost_time, 1800);
  EXPECT_FALSE(shown_widget());
}

// A SceneRef can hold a name instead of a type number. Such a scene takes the same path as the
// lobby.
TEST_F(BoostTest, ASceneNameCountsAsOutsideAGame) {
  data->scene = app::SceneRef("scene.lobby");
  answer_update(player_reply(1, 1800));
  boost::activate();
  advance(10);
  EXPECT_EQ(updates(), 1u);
  EXPECT_FALSE(shown_widget());
}

}  // namespace
