/*
 * Drives the slot console by simulated touches and a clock advanced by hand, counting its spin and
 * bet callbacks. A press on the play button starts a one-second timer that switches to auto play
 * if the button is down when it fires, while the spin itself comes with the release. The remaining
 * tests cover locking the controls, the limits of the number fields and dropping the console with
 * a timer pending.
 */
#include "engine/korvane-slot/lib/console.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "app/app_fixture.hpp"
#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"

namespace {

namespace cfg = app::engine::korvane_slot::generic_5x5;
using app::engine::korvane_slot::lib::Console;
using app::engine::korvane_slot::lib::ConsoleMain;

// The digits a field shows, left to right, without the unlit places.
std::string shown(const app::view::led_new::led_widget& w) {
  std::string out;
  // The list starts at the rightmost place, so it is walked backwards. A fully unlit field gives
  // "", which keeps it distinct from a shown "0".
  for (auto it = w.led_list.rbegin(); it != w.led_list.rend(); ++it)
    if ((*it)->sequence() != "off") out += (*it)->sequence();
  return out;
}

class ConsoleTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    config = cfg::build(960);
    ConsoleMain m;
    // The callbacks only count, so a test can tell one spin from two and a blocked tap from a
    // working one.
    m.play_button_press = [this] { ++spins; };
    m.bet_button_press = [this] { ++bets; };
    console = std::make_unique<Console>(m, *config, 960, 480, 233);
    platform::stage().scene_layer()->insert(console->view);
  }
  void TearDown() override { console.reset(); }

  std::shared_ptr<cfg::Config> config;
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
  // One millisecond short of the hold time. The later advance lets the timer run out with the
  // button up, which must not switch to auto.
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
  // Reaching the hold time changes the mode but does not spin; the release adds the one spin.
  EXPECT_EQ(spins, 0);
  release(touch);
  EXPECT_EQ(spins, 1);
  tap(*console->auto_button);
  EXPECT_FALSE(console->play_auto);
  EXPECT_FALSE(console->auto_button->visible);
}

TEST_F(ConsoleTest, AReleaseDoesNotStopTheHoldTimer) {
  tap(*console->play_button);  // its timer runs out at 1000
  advance(900);
  const int touch = press(*console->play_button);
  // The clock is now at 1000 and the second press is only 100 ms old. The timer asks whether the
  // button is down, not which press started it, so auto comes on early.
  advance(100);  // the first press's timer finds the button down again
  EXPECT_TRUE(console->play_auto);
  release(touch);
  EXPECT_EQ(spins, 2);
}

TEST_F(ConsoleTest, LockAndUnlockLeaveAutoAlone) {
  console->play_mode(config->play.MODE_AUTO);
  console->disable();
  EXPECT_FALSE(console->bet_button->enabled());
  EXPECT_FALSE(console->boost_button->enabled());
  EXPECT_FALSE(console->play_button->enabled());
  EXPECT_TRUE(console->bet_max_button_disabled->visible);
  EXPECT_TRUE(console->auto_button->visible);
  // The auto button stays usable during a lock, so auto play can still be switched off then.
  EXPECT_TRUE(console->auto_button->enabled());
  tap(*console->bet_button);
  EXPECT_EQ(bets, 0);
  console->enable();
  EXPECT_TRUE(console->play_button->enabled());
  EXPECT_FALSE(console->play_button_disabled->visible);
  EXPECT_TRUE(console->auto_button->visible);
  console->play_mode(config->play.MODE_NORMAL);
  console->disable();
  console->enable();
  // Unlocking must not bring up the auto button in manual mode either.
  EXPECT_FALSE(console->auto_button->visible);
  tap(*console->bet_button);
  EXPECT_EQ(bets, 1);
}

TEST_F(ConsoleTest, FieldsShowWhatTheyFitAndBlankBeyond) {
  struct Case {
    std::int64_t value;
    const char* win;
  };
  // The win field has six places: 999999 fills them, and one more blanks the field instead of
  // cutting digits off.
  for (const Case c : {Case{999999, "999999"}, Case{1000000, ""}, Case{0, "0"}}) {
    console->win_update(c.value);
    EXPECT_EQ(shown(*console->win_widget), c.win) << c.value;
  }
  console->bet_total_update(12, 25);
  EXPECT_EQ(shown(*console->bet_total_widget), "300");
  // 400 * 25 is 10000, too wide for this field, while 12 * 25 = 300 above fits.
  console->bet_total_update(400, 25);
  EXPECT_EQ(shown(*console->bet_total_widget), "");
  // A plain 64-bit product would overflow here; the field has to go blank instead of showing a
  // wrapped number.
  console->bet_total_update(INT64_MAX / 2, 25);
  EXPECT_EQ(shown(*console->bet_total_widget), "");
}

TEST_F(ConsoleTest, TheHoldTimerEndsWithTheConsole) {
  press(*console->play_button);
  // The button is never released and the full second is still to run, so the timer is pending when
  // its console goes.
  console.reset();
  advance(2000);  // nothing of the dropped console runs (ASan would tell)
  SUCCEED();
}

}  // namespace
