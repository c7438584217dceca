/*
 * Drives a slot console with simulated touches and a clock the tests advance themselves, then
 * reads back its buttons, mode and number fields. One fixture keeps a single console on the stage
 * and counts the spin and bet callbacks it fires. The other builds consoles inside each test, to
 * vary the screen width, the hold time or the console's lifetime. Timing checks stop just short of
 * a limit or exactly on it, so the order of press, advance and release matters.
 */
#include "engine/slot_core/console.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "app/app_fixture.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "support/led_digits.hpp"

namespace {

using app::engine::slot_core::Console;
using app::engine::slot_core::ConsoleLayout;
using app::engine::slot_core::ConsoleMain;
using app::engine::slot_core::PlayMode;

// A console laid out as the default engine's.
constexpr ConsoleLayout kLayout{
    .bet_line = {"bet_line", 3, {-0.5f, 130, 40}},
    .payline = {"payline", 2, {-0.25f, 65, 40}},
    .bet_total = {"bet_total", 4, {0.25f, -100, 40}},
    .win = {"win", 6, {0.25f, 30, 40}},
    .bet_button = {-0.5f, 185, 0},
    .payline_button = {-0.25f, 105, 0},
    .bet_max_button = {0, -45, 0},
    .play_button = {0.5f, -135, 0},
    .boost_button = {1, -560, -470},
};

// The digits a field shows, left to right, without the unlit places.
using test_support::shown;

class ConsoleTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    ConsoleMain m;
    m.play_button_press = [this] { ++spins; };
    m.bet_button_press = [this] { ++bets; };
    console = std::make_unique<Console>(m, kLayout, 960, 480, 233);
    // The view must be on the stage before a test presses or taps its buttons.
    platform::stage().scene_layer()->insert(console->view);
  }
  // Does nothing more when a test has already dropped the console itself.
  void TearDown() override { console.reset(); }

  std::unique_ptr<Console> console;
  int spins = 0;
  int bets = 0;
};

TEST_F(ConsoleTest, StartsManualWithTheWinAtZero) {
  EXPECT_FALSE(console->play_auto);
  EXPECT_FALSE(console->auto_button->visible);
  EXPECT_FALSE(console->auto_button->enabled());
  EXPECT_FALSE(console->play_button_disabled->visible);
  EXPECT_EQ(shown(*console->win_widget), "0");
}

TEST_F(ConsoleTest, AShortTapSpinsOnceAndStaysManual) {
  const int touch = press(*console->play_button);
  // One millisecond short of the hold time. The spin comes from the release; the later advance
  // takes the clock past 1000 with the button up, which must not switch to auto.
  advance(999);
  release(touch);
  EXPECT_EQ(spins, 1);
  advance(2000);
  EXPECT_FALSE(console->play_auto);
  EXPECT_FALSE(console->auto_button->visible);
  EXPECT_EQ(spins, 1);
}

TEST_F(ConsoleTest, AHoldOfOneSecondShowsAutoBeforeTheRelease) {
  const int touch = press(*console->play_button);
  advance(1000);
  EXPECT_TRUE(console->play_auto);
  EXPECT_TRUE(console->auto_button->visible);
  EXPECT_TRUE(console->auto_button->enabled());
  // Reaching the hold time changes the mode but starts no spin; the release below still does, so a
  // long hold gives auto plus one spin.
  EXPECT_EQ(spins, 0);
  release(touch);
  EXPECT_EQ(spins, 1);
  tap(*console->auto_button);
  EXPECT_FALSE(console->play_auto);
  EXPECT_FALSE(console->auto_button->visible);
}

// What counts is whether the button is down when a timer runs out, not how long it has been down.
// The second press has lasted only 100 ms here and still turns auto on.
TEST_F(ConsoleTest, AReleaseDoesNotStopTheHoldTimer) {
  tap(*console->play_button);  // its timer runs out at 1000
  advance(900);
  const int touch = press(*console->play_button);
  advance(100);  // the first press's timer finds the button down again
  EXPECT_TRUE(console->play_auto);
  release(touch);
  EXPECT_EQ(spins, 2);
}

TEST_F(ConsoleTest, LockAndUnlockLeaveAutoAlone) {
  console->play_mode(PlayMode::Auto);
  console->disable();
  EXPECT_FALSE(console->bet_button->enabled());
  EXPECT_FALSE(console->boost_button->enabled());
  EXPECT_FALSE(console->play_button->enabled());
  EXPECT_TRUE(console->bet_max_button_disabled->visible);
  EXPECT_TRUE(console->auto_button->visible);
  // The auto button stays live while the rest is locked, so auto can still be switched off during
  // a lock.
  EXPECT_TRUE(console->auto_button->enabled());
  tap(*console->bet_button);
  EXPECT_EQ(bets, 0);
  console->enable();
  EXPECT_TRUE(console->play_button->enabled());
  EXPECT_FALSE(console->play_button_disabled->visible);
  EXPECT_TRUE(console->auto_button->visible);
  // Back in manual mode, a lock and unlock must not bring the auto button up.
  console->play_mode(PlayMode::Normal);
  console->disable();
  console->enable();
  EXPECT_FALSE(console->auto_button->visible);
  tap(*console->bet_button);
  EXPECT_EQ(bets, 1);
}

TEST_F(ConsoleTest, FieldsShowWhatTheyFitAndBlankBeyond) {
  struct Case {
    std::int64_t value;
    const char* win;
  };
  // The win field has six places: 999999 just fills them, while 1000000 blanks the field instead
  // of showing cut-off digits. Zero is shown as a digit, not as a blank.
  for (const Case c : {Case{999999, "999999"}, Case{1000000, ""}, Case{0, "0"}}) {
    console->win_update(c.value);
    EXPECT_EQ(shown(*console->win_widget), c.win) << c.value;
  }
  // The total is the product of the two arguments: 12 * 25 = 300 fits the four places, 400 * 25 =
  // 10000 needs five and blanks.
  console->bet_total_update(12, 25);
  EXPECT_EQ(shown(*console->bet_total_widget), "300");
  console->bet_total_update(400, 25);
  EXPECT_EQ(shown(*console->bet_total_widget), "");
  // This product doesn't fit in 64 bits, so the field must blank rather than show a wrapped
  // number.
  console->bet_total_update(INT64_MAX / 2, 25);
  EXPECT_EQ(shown(*console->bet_total_widget), "");
}

TEST_F(ConsoleTest, TheHoldTimerEndsWithTheConsole) {
  // The touch is never released, so the hold timer is still due when the console goes.
  press(*console->play_button);
  console.reset();
  advance(2000);  // nothing of the dropped console runs (ASan would tell)
  SUCCEED();
}

}  // namespace

namespace {

class ConsoleLayoutTest : public app_test::AppTest {};

// Takes the anchor out of the position, so edges compare whatever the anchor is: x 10, width 100
// and anchor 0.5 give a left edge of -40.
float left_of(const platform::Button& b) {
  return b.x - b.width() * b.anchor_x;
}
float top_of(const platform::Button& b) {
  return b.y - b.height() * b.anchor_y;
}

TEST_F(ConsoleLayoutTest, PiecesFollowTheTableAndTheRightEdge) {
  // A table entry is a share of the width plus an offset. The bet button's -0.5 and 185 give -295
  // at width 960 and -383 at 1136, so a piece keeps its distance from its reference as the screen
  // widens.
  for (float game_r : {960.f, 1136.f}) {
    Console c({}, kLayout, game_r, 0, 0);
    EXPECT_FLOAT_EQ(left_of(*c.bet_button), -game_r / 2 + 185) << game_r;
    EXPECT_FLOAT_EQ(left_of(*c.payline_button), -game_r / 4 + 105) << game_r;
    EXPECT_FLOAT_EQ(left_of(*c.bet_max_button), -45) << game_r;
    EXPECT_FLOAT_EQ(left_of(*c.play_button), game_r / 2 - 135) << game_r;
    EXPECT_FLOAT_EQ(left_of(*c.auto_button), left_of(*c.play_button)) << game_r;
    EXPECT_FLOAT_EQ(top_of(*c.boost_button), -470) << game_r;
    // Fields are compared by the position of their view, not by an edge as the buttons are: 960 /
    // 4 + 30 = 270.
    EXPECT_FLOAT_EQ(c.win_widget->view->x, game_r / 4 + 30) << game_r;
    EXPECT_FLOAT_EQ(c.bet_line_widget->view->y, 40) << game_r;
  }
}

TEST_F(ConsoleLayoutTest, TheHoldTimeIsTheTables) {
  ConsoleLayout quick = kLayout;
  quick.auto_timeout = 300;
  Console c({}, quick, 960, 0, 0);
  platform::stage().scene_layer()->insert(c.view);
  const int touch = press(*c.play_button);
  advance(299);
  EXPECT_FALSE(c.play_auto);
  advance(1);
  EXPECT_TRUE(c.play_auto);
  release(touch);
}

TEST_F(ConsoleLayoutTest, TheReelstopOptionOutlivesTheConsoleForTheRun) {
  // The option belongs to the class, not to a console, so this check holds only while nothing has
  // set it before.
  EXPECT_FALSE(Console::reelstop_option());
  {
    Console c({}, kLayout, 960, 0, 0);
    Console::set_reelstop_option("");
  }
  Console later({}, kLayout, 960, 0, 0);
  ASSERT_TRUE(Console::reelstop_option());
  EXPECT_EQ(*Console::reelstop_option(), "");
}

}  // namespace
