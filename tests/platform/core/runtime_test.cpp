/*
 * Checks the event loop's timers, frame listeners, pollers, posted work and error handling. The
 * tests register callbacks, move a virtual clock with advance() or frames(), and compare what ran
 * and when. Because time stands still between those calls, exact millisecond values can be
 * expected. The runtime is reached through a global accessor, so the fixture sets its clock before
 * a test and drops the error handler after it.
 */
#include "platform/runtime.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/platform.hpp"

using namespace platform;

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { runtime().use_virtual_clock(); }
  // A handler set by a test may refer to that test's local variables, so it must not stay
  // installed once they are gone.
  void TearDown() override { runtime().set_error_handler(nullptr); }
};

TEST_F(RuntimeTest, TimerFiresItsIterationsAtTheirTimes) {
  struct Case {
    int iterations;
    double advance;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {1, 1000, {100}},      {3, 1000, {100, 200, 300}}, {0, 450, {100, 200, 300, 400}},  // endless
      {-1, 250, {100, 200}},                                                              // endless
      {2, 99, {}},  // not yet due
  };
  for (const auto& c : cases) {
    // The expected times are absolute, so each case needs a runtime whose clock begins at 0 and
    // which has no endless timer left from the case before.
    Platform fresh({Clock::Virtual});
    std::vector<double> fired;
    std::vector<int> counts;
    runtime().perform_with_delay(
        100,
        [&](const TimerEvent& e) {
          fired.push_back(runtime().now());
          counts.push_back(e.count);
        },
        c.iterations);
    runtime().advance(c.advance);
    EXPECT_EQ(fired, c.expected) << "iterations " << c.iterations;
    // The event's count starts at 1 for the first firing.
    for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], int(i) + 1);
  }
}

TEST_F(RuntimeTest, TimerCancelledInsideItsOwnCallbackStops) {
  int calls = 0;
  runtime().perform_with_delay(
      50,
      [&](const TimerEvent& e) {
        ++calls;
        // The second firing is at 100 ms. The 0 below makes the timer endless, so only this call
        // can stop it.
        if (e.count == 2) timer::cancel(e.source);
      },
      0);
  runtime().advance(1000);
  EXPECT_EQ(calls, 2);
  // Shows the timer was not scheduled again once its callback returned.
  EXPECT_EQ(runtime().timer_count(), 0u);
}

TEST_F(RuntimeTest, CancelReturnsTimeLeftAndUnknownIdsAreHarmless) {
  TimerId id = timer::perform_with_delay(300, [](const TimerEvent&) { FAIL(); });
  runtime().advance(120);
  // 300 - 120 = 180 ms were left. A second cancel finds nothing and gives 0, as does an id that
  // was not handed out.
  EXPECT_DOUBLE_EQ(timer::cancel(id), 180);
  EXPECT_DOUBLE_EQ(timer::cancel(id), 0);
  EXPECT_DOUBLE_EQ(timer::cancel(987654), 0);
  // Goes well past the original due time, where a timer still alive would reach FAIL().
  runtime().advance(1000);
}

TEST_F(RuntimeTest, PauseKeepsRemainingTimeAndResumeContinues) {
  std::vector<double> fired;
  TimerId id = timer::perform_with_delay(
      100, [&](const TimerEvent&) { fired.push_back(runtime().now()); }, 2);
  runtime().advance(40);
  // Paused at 40 with 60 left. The next 500 ms do not count, so after resuming at 540 the timer
  // fires at 600, then at 700 after a full interval.
  EXPECT_DOUBLE_EQ(timer::pause(id), 60);
  runtime().advance(500);
  EXPECT_TRUE(fired.empty());
  timer::resume(id);
  runtime().advance(60);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_DOUBLE_EQ(fired[0], 600);
  runtime().advance(100);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_DOUBLE_EQ(fired[1], 700);
}

TEST_F(RuntimeTest, TimersFireInTimeOrderThenCreationOrder) {
  std::string order;
  // Created first but due last, so the order cannot come from creation alone.
  timer::perform_with_delay(200, [&](const TimerEvent&) { order += "c"; });
  timer::perform_with_delay(100, [&](const TimerEvent&) { order += "a"; });
  timer::perform_with_delay(100, [&](const TimerEvent&) { order += "b"; });
  // A timer made inside a callback with no delay fires within the same advance.
  timer::perform_with_delay(150, [&](const TimerEvent&) {
    timer::perform_with_delay(0, [&](const TimerEvent&) { order += "z"; });
  });
  runtime().advance(300);
  // The timers a and b tie at 100 and keep their creation order; z is created and fired at 150,
  // before c at 200.
  EXPECT_EQ(order, "abzc");
}

TEST_F(RuntimeTest, LifetimeEndCancelsItsTimersAndFrameListenersAndDisarmsGuards) {
  int timer_calls = 0, frame_calls = 0, guarded_calls = 0;
  auto life = std::make_unique<Lifetime>();
  timer::perform_with_delay(
      100, [&](const TimerEvent&) { ++timer_calls; }, 0, life.get());
  runtime().add_frame_listener([&](double) { ++frame_calls; }, life.get());
  auto cb = life->guard([&](int v) { guarded_calls += v; });
  // A guarded callback with a result returns a default value once disarmed, so its 8 becomes 0
  // after the end.
  auto cb_ret = life->guard([](int v) { return v * 2; });
  runtime().advance(250);
  cb(1);
  EXPECT_EQ(cb_ret(4), 8);
  EXPECT_EQ(timer_calls, 2);
  int frames_before = frame_calls;
  // About 15 frames fit into 250 ms. This makes sure the listener ran at all before its silence is
  // tested.
  EXPECT_GT(frames_before, 10);

  life->end();
  runtime().advance(1000);
  cb(1);
  EXPECT_EQ(cb_ret(4), 0);
  EXPECT_EQ(timer_calls, 2);
  EXPECT_EQ(frame_calls, frames_before);
  EXPECT_EQ(guarded_calls, 1);

  // Renewed, it serves again, but old guards stay dead.
  life->renew();
  cb(1);
  EXPECT_EQ(guarded_calls, 1);
  auto cb2 = life->guard([&] { ++guarded_calls; });
  cb2();
  EXPECT_EQ(guarded_calls, 2);
  // Destroying the object disarms its guards just as end() does, and the guard may still be called
  // afterwards.
  life.reset();
  cb2();
  EXPECT_EQ(guarded_calls, 2);
}

TEST_F(RuntimeTest, FramesRunSixtyTimesASecondAndListenerMayRemoveItself) {
  int frames = 0;
  runtime().add_frame_listener([&](double) { ++frames; });
  runtime().advance(1000);
  EXPECT_GE(frames, 60);
  // With a frame at 0 ms, a full second can contain both of its ends, hence 61.
  EXPECT_LE(frames, 61);

  int self_calls = 0;
  ListenerId id = 0;
  // The id is captured by reference because it is not known until the call returns; the listener
  // first runs in a later frame.
  id = runtime().add_frame_listener([&](double) {
    ++self_calls;
    runtime().remove_frame_listener(id);
  });
  runtime().frames(5);
  EXPECT_EQ(self_calls, 1);
}

TEST_F(RuntimeTest, PostedWorkFromAnotherThreadRunsOnTheEventThread) {
  std::thread::id ran_on;
  std::thread worker([&] { runtime().post([&] { ran_on = std::this_thread::get_id(); }); });
  worker.join();
  // Joining the worker first makes this read free of a race. The empty id shows that post() only
  // queued the work.
  EXPECT_EQ(ran_on, std::thread::id{});
  runtime().frames(1);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(RuntimeTest, ExceptionEscapingACallbackReachesTheErrorHandlerAndTheLoopGoesOn) {
  std::vector<std::string> errors;
  runtime().set_error_handler([&](const std::exception& e) { errors.push_back(e.what()); });
  int later = 0;
  timer::perform_with_delay(10, [](const TimerEvent&) { throw std::runtime_error("boom"); });
  timer::perform_with_delay(20, [&](const TimerEvent&) { ++later; });
  // Throws something that is not a std::exception, so the handler receives a substitute with a
  // fixed text.
  runtime().add_frame_listener([](double) { throw 42; });
  runtime().advance(30);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], "unknown exception");  // the frame listener throws first, at 0 ms
  // The frame listener throws again on later frames, so the position of "boom" in the list is not
  // fixed.
  EXPECT_NE(std::find(errors.begin(), errors.end(), "boom"), errors.end());
  EXPECT_EQ(later, 1);
}

TEST_F(RuntimeTest, PollersMayRemoveThemselves) {
  int polls = 0;
  ListenerId id = 0;
  id = runtime().add_poller([&] {
    if (++polls == 3) runtime().remove_poller(id);
  });
  runtime().frames(11);
  // The removal happens inside the third poll, and the frames after it must not bring a fourth.
  EXPECT_EQ(polls, 3);
}
