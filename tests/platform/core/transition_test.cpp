/*
 * Checks timed changes to the fields of display objects: easing, delays, callbacks, cancelling and
 * pausing. A test starts a transition, moves the virtual clock by frames or milliseconds, then
 * reads the object's fields. Clock and running transitions belong to the shared runtime, so values
 * change only as it is advanced, and callbacks run during that advance.
 */
#include "platform/transition.hpp"

#include <gtest/gtest.h>

#include "platform/display.hpp"
#include "platform/platform.hpp"

using namespace platform;

class TransitionTest : public ::testing::Test {
 protected:
  // With the virtual clock, time passes only when a test advances it, so results do not depend on
  // the machine's speed. It must be set before a transition starts.
  void SetUp() override { runtime().use_virtual_clock(); }
  // Advances to the first frame at or after `t` ms.
  void frame_at(double t) {
    while (runtime().now() + 1e-9 < t) runtime().frames(1);
  }
};

TEST_F(TransitionTest, EasedValueAtAGivenTime) {
  struct Case {
    Easing easing;
    float at_half;  // value of x (0 -> 100) at half the time
  };
  // At half time InQuad gives 0.5 squared, or 25 of 100, and InCubic 0.5 cubed, or 12.5. The Out
  // forms mirror them at 75 and 87.5, and InOutQuad crosses the middle at 50.
  const Case cases[] = {
      {Easing::Linear, 50.f},    {Easing::InQuad, 25.f},   {Easing::OutQuad, 75.f},
      {Easing::InOutQuad, 50.f}, {Easing::InCubic, 12.5f}, {Easing::OutCubic, 87.5f},
  };
  for (const auto& c : cases) {
    // A new platform starts each case at time 0. frame_at takes an absolute time, so on a clock
    // already past 300 it would run no frame at all.
    Platform fresh({Clock::Virtual});
    auto obj = std::make_shared<DisplayObject>();
    // 600 ms is a whole number of frames (36), so frame 18 lands exactly at half time.
    transition::to(obj, {.x = 100.f, .time = 600, .easing = c.easing});
    runtime().frames(1);  // the frame at 0 ms begins it
    frame_at(300);
    EXPECT_NEAR(obj->x, c.at_half, 0.01f) << static_cast<int>(c.easing);
    // This goes to 700 ms, past the end at 600, so the value must stop at the target and not
    // overshoot.
    runtime().advance(400);
    EXPECT_FLOAT_EQ(obj->x, 100.f);
  }
}

TEST_F(TransitionTest, DelayHoldsTheStartAndOnStartThenOnCompleteRunOnce) {
  auto obj = std::make_shared<DisplayObject>();
  obj->alpha = 1;
  int starts = 0, completes = 0;
  double started_at = -1;
  transition::to(obj, {.alpha = 0.f,
                       .time = 200,
                       .delay = 300,
                       .on_start =
                           [&](DisplayObject&) {
                             ++starts;
                             started_at = runtime().now();
                           },
                       .on_complete =
                           [&](DisplayObject& o) {
                             ++completes;
                             EXPECT_EQ(&o, obj.get());
                           }});
  // 290 ms is still inside the delay of 300; the next 20 reach 310 and let it start.
  runtime().advance(290);
  EXPECT_FLOAT_EQ(obj->alpha, 1.f);
  EXPECT_EQ(starts, 0);
  runtime().advance(20);
  EXPECT_EQ(starts, 1);
  // The start is seen on a frame, which may fall a little after the delay ends, so the time is not
  // compared for equality.
  EXPECT_GE(started_at, 300);
  runtime().advance(1000);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(completes, 1);
  EXPECT_FLOAT_EQ(obj->alpha, 0.f);
  EXPECT_EQ(transition::count(), 0u);
}

TEST_F(TransitionTest, FromShowsStartValuesAtOnceAndEndsAtTheCurrentOnes) {
  auto obj = std::make_shared<DisplayObject>();
  obj->y = 40;
  obj->x_scale = 1;
  // The given values are where the object starts; the present ones, 40 and 1, become the targets.
  // The start values apply before any frame runs, so the object does not show its end state during
  // the delay.
  transition::from(obj, {.y = -100.f, .x_scale = 0.f, .time = 100, .delay = 50});
  EXPECT_FLOAT_EQ(obj->y, -100.f);
  EXPECT_FLOAT_EQ(obj->x_scale, 0.f);
  runtime().advance(500);
  EXPECT_FLOAT_EQ(obj->y, 40.f);
  EXPECT_FLOAT_EQ(obj->x_scale, 1.f);
}

TEST_F(TransitionTest, RemovingTheObjectCancelsItsTransitionsWithoutOnComplete) {
  auto parent = display::new_group();
  auto obj = std::make_shared<DisplayObject>();
  parent->insert(obj);
  int completes = 0;
  transition::to(obj,
                 {.x = 50.f, .time = 100, .on_complete = [&](DisplayObject&) { ++completes; }});
  transition::to(obj,
                 {.y = 50.f, .time = 100, .on_complete = [&](DisplayObject&) { ++completes; }});
  runtime().advance(50);
  // Removing the parent removes the child with it.
  parent->remove_self();
  EXPECT_TRUE(obj->removed());
  EXPECT_EQ(transition::count(), 0u);
  // The test still holds the object after its removal, so its half-way x can be read and must stay
  // as it is.
  float x_then = obj->x;
  runtime().advance(500);
  EXPECT_EQ(completes, 0);
  EXPECT_FLOAT_EQ(obj->x, x_then);
}

TEST_F(TransitionTest, TwoTransitionsOnOneObjectRunSideBySide) {
  auto obj = std::make_shared<DisplayObject>();
  std::vector<std::string> done;
  transition::to(
      obj, {.x = 100.f, .time = 100, .on_complete = [&](DisplayObject&) { done.push_back("x"); }});
  transition::to(obj, {.rotation = 90.f, .time = 300, .on_complete = [&](DisplayObject&) {
                         done.push_back("r");
                       }});
  // At 150 ms the first has ended and the second is about half done. Another 200 pass its end at
  // 300, so the callbacks come in order of duration.
  runtime().advance(150);
  EXPECT_FLOAT_EQ(obj->x, 100.f);
  EXPECT_GT(obj->rotation, 0.f);
  EXPECT_LT(obj->rotation, 90.f);
  runtime().advance(200);
  EXPECT_EQ(done, (std::vector<std::string>{"x", "r"}));
}

TEST_F(TransitionTest, CancelByHandleOrObjectAndPauseResume) {
  auto a = std::make_shared<DisplayObject>();
  auto b = std::make_shared<DisplayObject>();
  TransitionId ta = transition::to(a, {.x = 100.f, .time = 100});
  transition::to(b, {.x = 100.f, .time = 100});
  TransitionId tb2 = transition::to(b, {.y = 100.f, .time = 100});
  transition::cancel(ta);
  // Cancelling by object ends both of its transitions, which is why the second one's handle is
  // checked.
  transition::cancel(b.get());
  EXPECT_FALSE(transition::active(tb2));
  runtime().advance(200);
  EXPECT_FLOAT_EQ(a->x, 0.f);
  EXPECT_FLOAT_EQ(b->x, 0.f);

  auto c = std::make_shared<DisplayObject>();
  TransitionId tc = transition::to(c, {.x = 100.f, .time = 100});
  runtime().advance(50);
  transition::pause(tc);
  float held = c->x;
  // The pause lasts far longer than the transition. On resuming, only the remaining half is left,
  // which the 100 ms below cover.
  runtime().advance(1000);
  EXPECT_FLOAT_EQ(c->x, held);
  transition::resume(tc);
  runtime().advance(100);
  EXPECT_FLOAT_EQ(c->x, 100.f);
}

TEST_F(TransitionTest, OnCompleteMayStartTheNextTransition) {
  auto obj = std::make_shared<DisplayObject>();
  // The next transition is added from inside a callback, while the runtime is being advanced, and
  // carries on from 10. Both together need about 100 ms of the 300.
  transition::to(obj, {.x = 10.f, .time = 50, .on_complete = [&](DisplayObject&) {
                         transition::to(obj, {.x = 20.f, .time = 50});
                       }});
  runtime().advance(300);
  EXPECT_FLOAT_EQ(obj->x, 20.f);
}
