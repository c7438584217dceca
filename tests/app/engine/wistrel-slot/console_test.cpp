// The meadowslots console, its title button, LED and GAMBLE flight on the virtual clock: a tap
// on SPIN spins once, a hold switches to automatic play, a release outside the ellipse spins
// nothing yet still counts as held; locking leaves AUTO alone; the free-spin look; the LED's
// text; the flight's 49 frames.

#include "engine/wistrel-slot/meadowslots/lib/button.hpp"
#include "engine/wistrel-slot/meadowslots/lib/follow.hpp"
#include "engine/wistrel-slot/meadowslots/lib/led.hpp"
#include "wistrel_fixture.hpp"

namespace wistrel_test {
namespace {

namespace mlib = ws::meadowslots::lib;
using app::engine::slot_core::PlayMode;

TEST(MeadowslotsFlight, TheCurveEndsShortOfItsLastControlPoint) {
  const auto path = mlib::follow::path_points();
  EXPECT_FLOAT_EQ(path[0].x, 380);
  EXPECT_FLOAT_EQ(path[0].y, -100);
  EXPECT_NEAR(path[49].x, 221.60, 0.01);
  EXPECT_NEAR(path[49].y, -88.82, 0.01);
}

TEST_F(WistrelTest, TheGambleButtonFliesOnePathPointAFrameFor49Frames) {
  enter();
  auto object = platform::display::new_group(nullptr);
  mlib::follow::init({30, true}, 200, {960.f / 4 + 140, -70}, object, nullptr);
  int moved = 0;
  platform::Point last{object->x, object->y};
  for (int i = 0; i < 60; ++i) {
    frames(1);
    if (object->x != last.x || object->y != last.y) ++moved;
    last = {object->x, object->y};
  }
  EXPECT_EQ(moved, 49);
  EXPECT_NEAR(object->x, 221.60, 0.01);
  EXPECT_NEAR(object->y, -88.82, 0.01);
}

TEST_F(WistrelTest, AnLedShowsNothingFirstThenPlainDigitsOfAnyLength) {
  for (const char* kind : {"win", "bet_total", "default"}) {
    SCOPED_TRACE(kind);
    mlib::led::Led led({kind, 6, 0, 0, 0, 0, {}, 25});
    EXPECT_EQ(led_text(led), "");
    led.set(0);
    EXPECT_EQ(led_text(led), "0");
    led.set(1234567);
    EXPECT_EQ(led_text(led), "1234567") << "seven digits in six, without grouping";
  }
  // A free-spin counter on a screen whose left edge is at -88.
  const auto at = mlib::led::text_position("freespin", -88);
  EXPECT_NEAR(at.x, 55, 0.01);
  EXPECT_NEAR(at.y, 21, 0.01);
}

TEST_F(WistrelTest, ATapOnSpinSpinsOnceAndLeavesManualPlay) {
  enter();
  const int touch = press(spin_button());
  advance(300);
  release(touch);
  EXPECT_EQ(spins_sent(), 1u);
  advance(1000);
  EXPECT_FALSE(console().play_auto()) << "the hold check found SPIN released";
}

TEST_F(WistrelTest, HoldingSpinSwitchesToAutoAndTheReleaseStartsTheFirstSpin) {
  enter();
  const int touch = press(spin_button());
  advance(1000);
  EXPECT_TRUE(console().play_auto());
  EXPECT_TRUE(console().auto_button->view->visible);
  advance(200);
  EXPECT_EQ(spins_sent(), 0u);
  release(touch);
  EXPECT_EQ(spins_sent(), 1u);
  // During the spin SPIN is off and AUTO on; AUTO stops auto play, the round ends unlocked.
  EXPECT_TRUE(locked());
  EXPECT_TRUE(console().auto_button->enabled);
  tap(*console().auto_button->view);
  EXPECT_FALSE(console().play_auto());
  EXPECT_FALSE(console().auto_button->view->visible);
  advance(4000);
  EXPECT_EQ(spins_sent(), 1u);
  EXPECT_FALSE(locked());
}

TEST_F(WistrelTest, ReleasingSpinOutsideItsEllipseSpinsNothingButStillCountsAsHeld) {
  enter();
  const int touch = press(spin_button());
  const auto c = centre(spin_button());
  move(touch, {c.x + 150, c.y});
  release(touch, {c.x + 150, c.y});
  EXPECT_EQ(spins_sent(), 0u);
  advance(1000);
  EXPECT_TRUE(console().play_auto()) << "the hold check switches to auto all the same";
  EXPECT_EQ(spins_sent(), 0u);
  tap(*console().auto_button->view);
  EXPECT_FALSE(console().play_auto());
}

TEST_F(WistrelTest, LockingTheConsoleNeverTouchesAuto) {
  enter();
  console().play_mode(PlayMode::Auto);
  console().disable();
  EXPECT_TRUE(console().auto_button->enabled);
  EXPECT_FALSE(console().bet_button->enabled);
  EXPECT_FALSE(console().boost_button->enabled());
  console().enable();
  EXPECT_TRUE(console().auto_button->enabled);
  EXPECT_TRUE(console().play_button->enabled);
}

TEST_F(WistrelTest, TheFreeSpinLookLeavesTheTotalsAndBringsAutoBackOnlyInAutoMode) {
  enter();
  auto& c = console();
  c.freespin_mode_on();
  for (const auto* b :
       {&c.bet_button, &c.payline_button, &c.bet_max_button, &c.play_button, &c.auto_button})
    EXPECT_FALSE((*b)->view->visible);
  EXPECT_TRUE(c.bet_total_widget->view()->visible);
  EXPECT_TRUE(c.win_widget->view()->visible);
  EXPECT_TRUE(c.freespins_text.view->visible);
  c.freespin_mode_off();
  EXPECT_FALSE(c.auto_button->view->visible);
  EXPECT_FALSE(c.freespins_text.view->visible);
  c.play_mode(PlayMode::Auto);
  c.freespin_mode_on();
  c.freespin_mode_off();
  EXPECT_TRUE(c.auto_button->view->visible);
}

TEST_F(WistrelTest, TheTitleButtonPressesAnywhereButReleasesOnlyInsideItsEllipse) {
  int released = 0, pressed = 0;
  auto b = mlib::button::new_(
      "meadowslots", {mlib::button::Background{"/x.png", 400, 100}, std::nullopt, std::nullopt}, {},
      [&](const platform::TouchEvent&) { ++released; },
      [&](const platform::TouchEvent&) { ++pressed; });
  b->view->x = 480;
  b->view->y = 320;
  platform::stage().top_layer()->insert(b->view);
  mlib::button::enable(*b, true);
  mlib::button::enable(*b, true);
  // The image reaches 200 points right; the ellipse only 102.
  int t = press({480 + 150, 320});
  EXPECT_EQ(pressed, 1);
  EXPECT_TRUE(b->over_view->visible);
  release(t);
  EXPECT_EQ(released, 0);
  // Off and back on: the idle layer, then the pressed one; a release inside counts.
  t = press({480, 320});
  move(t, {480 + 120, 320});
  EXPECT_TRUE(b->default_view->visible);
  move(t, {480 + 50, 320});
  EXPECT_TRUE(b->over_view->visible);
  release(t);
  EXPECT_EQ(released, 1);
  mlib::button::enable(*b, false);
  tap({480, 320});
  EXPECT_EQ(released, 1) << "a disabled button ignores touches";
  EXPECT_TRUE(b->disable_view->visible);
}

}  // namespace
}  // namespace wistrel_test
