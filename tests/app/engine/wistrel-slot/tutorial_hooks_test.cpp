// The animated scene's hooks of the guided tutorial: idle, every flag is left alone and the
// scene takes its ordinary path; running, the walk's flags start its steps at create, after a
// play and at hide, every reply counts as outside free spins, a kept spin is not played again,
// the end of a gamble empties the queue, and the steps reach the scene's console.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/engine/wistrel-slot/wistrel_fixture.hpp"
#include "view/tutorial.hpp"

namespace {

using namespace wistrel_test;
namespace tut = app::view::tutorial;

// A gamble overlay that shuts itself 100 ms after it opened, playing no round.
class StubGamble final : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override {
    const auto* params = platform::scene_param<ws::main::GambleParams>(ev.params);
    if (!params) return;
    auto done = params->complete_handler;
    platform::timer::perform_with_delay(
        100, [done](const platform::TimerEvent&) { done(); }, 1, &lifetime());
  }
};

class WistrelTutorial : public WistrelTest {
 protected:
  void SetUp() override {
    WistrelTest::SetUp();
    platform::scenes().register_scene(ws::lib::find_pack("meadowslots")->gamble,
                                      [] { return std::make_unique<StubGamble>(); });
  }
  std::string shown_step() const {
    const auto& v = tut::module().view;
    return v && !v->removed() ? v->name : "";
  }
  static void set_flags() {
    auto& t = tut::module();
    t.achievement_click = t.meadow_click = t.store_click = true;
  }
  void leave() {
    platform::scenes().goto_scene("scene.transition", {platform::SceneEffect::None, 0, {}});
    advance(50);
  }
  // A won spin, the gamble opened over it, an item queued behind, and the gamble shut.
  void gamble_with_an_item_behind() {
    answer(results(data->player.credits - 200 + 40, 0, 40));
    spin_to_end();
    ASSERT_TRUE(console().gamble_button->view->visible);
    slot()->show_gamble();
    ASSERT_TRUE(slot()->gamble_active);
    gp::push(json{{"type", "level_up"}, {"award", {{"name", "level"}, {"level", 4}}}});
    advance(800);
  }
  bool boost_store_open() const {
    for (const auto& c : platform::stage().top_layer()->children())
      if (c->name == "boost_store" && !c->removed()) return true;
    return false;
  }
};

TEST_F(WistrelTutorial, IdleTheFlagsAreLeftAloneAndTheSceneTakesItsOrdinaryPath) {
  set_flags();
  enter();
  EXPECT_EQ(shown_step(), "");
  EXPECT_EQ(slot()->line_count, 20);
  answer(results(data->player.credits - 200, 2));
  spin_to_end();
  EXPECT_TRUE(slot()->freespin_look) << "a begin starts the free spins";
  EXPECT_EQ(shown_step(), "");
  leave();
  EXPECT_EQ(shown_step(), "");
  const auto& t = tut::module();
  EXPECT_TRUE(t.achievement_click && t.meadow_click && t.store_click);
}

TEST_F(WistrelTutorial, RunningTheWalksFlagsStartItsStepsAtCreateAfterAPlayAndAtHide) {
  tut::init();
  tut::module().achievement_click = true;
  enter();
  EXPECT_EQ(shown_step(), "tutorial.meadow.meadow_begin");
  EXPECT_FALSE(tut::module().achievement_click);
  EXPECT_EQ(slot()->line_count, 1);

  const auto game = slot()->tutorial_game();
  tut::module().meadow_click = true;
  answer(results(data->player.credits - 1, 2));
  game->play_release();
  advance(2500);
  EXPECT_EQ(spins_sent(), 1u);
  EXPECT_FALSE(slot()->freespin_look) << "a reply counts as outside free spins";
  EXPECT_EQ(slot()->result->freespin_session, 0);
  EXPECT_EQ(shown_step(), "tutorial.meadow.meadow_boost");
  EXPECT_FALSE(tut::module().meadow_click);
  EXPECT_EQ(tut::module().play_count, 0) << "the first game's count is not this scene's";
  EXPECT_EQ(gp::queue_size(), 0u);

  // A play without the flag shows nothing new.
  tut::destroy();
  game->play_release();
  advance(2500);
  EXPECT_EQ(shown_step(), "");

  tut::module().store_click = true;
  leave();
  EXPECT_EQ(shown_step(), "tutorial.giftcards.meadow_back_giftcards");
  EXPECT_FALSE(tut::module().store_click);
}

TEST_F(WistrelTutorial, RunningAStepOfThisGameGoesWithTheScene) {
  tut::init();
  tut::module().achievement_click = true;
  enter();
  ASSERT_EQ(shown_step(), "tutorial.meadow.meadow_begin");
  leave();
  EXPECT_EQ(shown_step(), "") << "its buttons would reach a scene that is gone";
}

TEST_F(WistrelTutorial, TheStepsReachTheConsoleTheSpinAndTheBoostButton) {
  tut::init();
  enter();
  const auto game = slot()->tutorial_game();
  game->play_mode(tut::PlayMode::Auto);
  EXPECT_TRUE(console().play_auto());
  game->play_mode(tut::PlayMode::Normal);
  EXPECT_FALSE(console().play_auto());
  game->bet_max_button_press();
  EXPECT_EQ(game->line_count(), 20);
  game->boost_button_press();
  EXPECT_TRUE(boost_store_open());
}

TEST_F(WistrelTutorial, AKeptSpinIsPlayedAgainOnShowOnlyWhileIdle) {
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running ? "running" : "idle");
    if (running) tut::init();
    data->game_continue = true;
    data->game_result = results(data->player.credits, 0, 70);
    enter();
    advance(100);
    EXPECT_EQ(led_text(*console().win_widget), running ? "0" : "70");
    EXPECT_EQ(slot()->payline_win_widget != nullptr, !running);
    leave();
  }
}

TEST_F(WistrelTutorial, TheEndOfAGambleMovesTheQueueOnWhileIdleAndEmptiesItWhileRunning) {
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running ? "running" : "idle");
    if (running) tut::init();
    shown_items.clear();
    enter();
    gamble_with_an_item_behind();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(slot()->gamble_active);
    const bool shown =
        std::find(shown_items.begin(), shown_items.end(), "level_up") != shown_items.end();
    EXPECT_EQ(shown, !running);
    EXPECT_EQ(gp::queue_size(), 0u);
    leave();
  }
}

}  // namespace
