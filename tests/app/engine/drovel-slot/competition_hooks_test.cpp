// The board-bonus scene's hooks: the in-game competition panel switched on (at the left, the
// game narrowed across, refreshed after plays 1, 5, 9 through the spin cycle, gone at hide) and
// off; the guided tutorial idle and running (one line and the first choice, no step on show, its
// play mode, spin release and boost press reaching this scene's console).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine/drovel-slot/drovel_fixture.hpp"
#include "platform/display.hpp"
#include "view/game_competition.hpp"
#include "view/tutorial.hpp"

namespace {

using namespace drovel_test;
namespace gc = app::view::game_competition;
namespace tut = app::view::tutorial;

class DrovelHooks : public DrovelTest {
 protected:
  void SetUp() override {
    DrovelTest::SetUp();
    // Both routes stand before a test calls enter(), because the panel asks for the standings as
    // soon as the scene is entered.
    net().route("POST", "/competition_time", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","time_remaining":3600})");
    });
    net().route("POST", "/competition_result_ingame", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","player":{"id":"me"},"list":[]})");
    });
  }
  std::size_t standing_requests() { return net().requests_to("/competition_result_ingame").size(); }
  // A missing view and a removed one both give "", so an empty name means that no step is on show.
  std::string shown_step() const {
    const auto& v = tut::module().view;
    return v && !v->removed() ? v->name : "";
  }
  bool boost_store_open() const {
    for (const auto& c : platform::stage().top_layer()->children())
      if (c->name == "boost_store" && !c->removed()) return true;
    return false;
  }
};

TEST_F(DrovelHooks, SwitchedOnThePanelStandsLeftAndRefreshesAfterPlaysOneFiveNine) {
  // The switch is set before enter(), since the panel is built on entry. Nine stakes of 200 come
  // to 1800, so 100000 credits keep the run clear of the too-few-credits path.
  app::parameter().enableInGameCompetitions = true;
  data->player.credits = 100000;
  enter();
  auto& panel = slot()->competition_view;
  ASSERT_TRUE(panel);
  const float w = gc::PANEL_WIDTH_PIXELS();
  // The game's centre moves right by half the panel's width and 8 more; a panel 100 wide would
  // move it by 58.
  EXPECT_FLOAT_EQ(slot()->view->x, slot()->config_ptr->center_x + w / 2 + 8);
  EXPECT_FLOAT_EQ(slot()->view->x_scale, 0.85f);
  EXPECT_FLOAT_EQ(slot()->view->y_scale, 1.f) << "narrowed across only";
  // The panel is a sibling of the game's view, not its child, so the view's 0.85 scale does not
  // squeeze it.
  EXPECT_EQ(panel->group->parent(), slot()->view->parent());
  EXPECT_EQ(standing_requests(), 1u);
  std::vector<std::size_t> after;
  // The totals include the request made on entry: play 1 brings them to 2, plays 2 to 4 add none,
  // play 5 makes 3 and play 9 makes 4.
  for (int play = 1; play <= 9; ++play) {
    spin_to_end();
    after.push_back(standing_requests());
  }
  EXPECT_EQ(spins_sent(), 9u);
  EXPECT_EQ(after, (std::vector<std::size_t>{2, 2, 2, 2, 3, 3, 3, 3, 4}));
  // `panel` refers to a member of the slot, which goes with the scene, so the group is copied out
  // to be asked after the change.
  auto group = panel->group;
  platform::scenes().goto_scene("scene.transition", {platform::SceneEffect::None, 0, {}});
  advance(50);
  EXPECT_TRUE(group->removed()) << "disposed at hide";
}

TEST_F(DrovelHooks, SwitchedOffNothingIsBuiltOrAsked) {
  enter();
  EXPECT_FALSE(slot()->competition_view);
  EXPECT_FLOAT_EQ(slot()->view->x_scale, 1.f);
  spin_to_end();
  EXPECT_EQ(standing_requests(), 0u);
  EXPECT_TRUE(net().requests_to("/competition_time").empty());
}

TEST_F(DrovelHooks, TutorialIdleTheSceneTakesItsOrdinaryPath) {
  enter();
  EXPECT_EQ(slot()->line_count, 20);
  EXPECT_EQ(shown_step(), "");
  spin_to_end();
  EXPECT_EQ(tut::module().play_count, 0);
}

TEST_F(DrovelHooks, TutorialRunningOpensOnOneLineWithoutAStepAndDrivesTheConsole) {
  // The tutorial must be running before the scene is entered, because the one line and first
  // choice are set on entry.
  tut::init();
  enter();
  EXPECT_EQ(slot()->line_count, 1);
  EXPECT_EQ(slot()->bet_index, 1);
  EXPECT_EQ(shown_step(), "") << "no step on show";
  const auto game = slot()->tutorial_game();
  ASSERT_TRUE(game);
  game->play_mode(tut::PlayMode::Auto);
  EXPECT_TRUE(console().play_auto);
  game->play_mode(tut::PlayMode::Normal);
  EXPECT_FALSE(console().play_auto);
  game->play_release();
  advance(2500);
  EXPECT_EQ(spins_sent(), 1u) << "a release of the console's spin button plays once";
  EXPECT_EQ(tut::module().play_count, 1);
  game->boost_button_press();
  EXPECT_TRUE(boost_store_open());
}

TEST_F(DrovelHooks, TheTutorialsGameIsInertOnceTheSceneIsGone) {
  tut::init();
  enter();
  // The handle is taken while the scene stands and used after it has gone, so its calls must do
  // nothing and its line count must read 0.
  const auto game = slot()->tutorial_game();
  platform::scenes().goto_scene("scene.transition", {platform::SceneEffect::None, 0, {}});
  advance(50);
  game->play_release();
  game->play_mode(tut::PlayMode::Auto);
  game->boost_button_press();
  EXPECT_EQ(game->line_count(), 0);
  EXPECT_EQ(spins_sent(), 0u);
  EXPECT_FALSE(boost_store_open());
}

}  // namespace
