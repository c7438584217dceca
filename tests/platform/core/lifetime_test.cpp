// What a Lifetime holds: a clean-up for each live thing made through it, given back once the
// thing ended by itself; and the timer queue, suspend and resume.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "platform/display.hpp"
#include "platform/input.hpp"
#include "platform/net.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/transition.hpp"
#include "support/harness.hpp"

namespace {

using namespace platform;
using test_support::StageTest;

constexpr const char* kPing = "http://127.0.0.1:8520/ping";

struct GiveBackCase {
  const char* name;
  // Makes one thing through `life` and lets it end (or not); returns what `held()` must be.
  std::function<std::size_t(test_support::Harness&, Lifetime& life)> run;
};
void PrintTo(const GiveBackCase& c, std::ostream* os) {
  *os << c.name;
}

class GiveBack : public StageTest, public ::testing::WithParamInterface<GiveBackCase> {};

// The case acts through the harness, which is the fixture itself, and says what should be left.
// The count is read before life goes out of scope, since that would clear what a live thing still
// holds.
TEST_P(GiveBack, HeldCountsOnlyWhatIsStillLive) {
  Lifetime life;
  std::size_t expected = GetParam().run(*this, life);
  EXPECT_EQ(life.held(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Things, GiveBack,
    ::testing::Values(
        GiveBackCase{"timer_fired",
                     [](auto& h, Lifetime& life) {
                       // One timer takes one hold, however many times it fires. Three rounds of 10
                       // ms are over at 30, so the hold is given back.
                       timer::perform_with_delay(
                           10, [](const TimerEvent&) {}, 3, &life);
                       h.advance(30);
                       return 0u;
                     }},
        GiveBackCase{"timer_not_yet_fired",
                     [](auto& h, Lifetime& life) {
                       timer::perform_with_delay(
                           10, [](const TimerEvent&) {}, 3, &life);
                       // Two of three rounds have passed at 25 ms; the timer is still live.
                       h.advance(25);
                       return 1u;
                     }},
        GiveBackCase{"timer_cancelled",
                     [](auto&, Lifetime& life) {
                       timer::cancel(timer::perform_with_delay(
                           10, [](const TimerEvent&) {}, 1, &life));
                       return 0u;
                     }},
        GiveBackCase{"timer_cancelled_by_itself",
                     [](auto& h, Lifetime& life) {
                       // The timer goes away from inside its own callback, so the hold has to be
                       // given back while the timer is firing.
                       timer::perform_with_delay(
                           10, [](const TimerEvent& e) { timer::cancel(e.source); }, 0, &life);
                       h.advance(100);
                       return 0u;
                     }},
        GiveBackCase{"frame_listener_removed",
                     [](auto&, Lifetime& life) {
                       // Removing by id has to reach the owner too, or a long-lived owner would
                       // collect clean-ups for listeners that are gone.
                       runtime().remove_frame_listener(
                           runtime().add_frame_listener([](double) {}, &life));
                       return 0u;
                     }},
        GiveBackCase{"key_listener_removed",
                     [](auto&, Lifetime& life) {
                       input().remove_listener(
                           input().add_key_listener([](const KeyEvent&) { return false; }, &life));
                       return 0u;
                     }},
        GiveBackCase{"app_listener_removed",
                     [](auto&, Lifetime& life) {
                       input().remove_listener(
                           input().add_app_listener([](const AppEvent&) {}, &life));
                       return 0u;
                     }},
        GiveBackCase{"resume_call_ran",
                     [](auto&, Lifetime& life) {
                       input().on_next_resume([] {}, &life);
                       // The resume needs a suspend before it; without one it does nothing and the
                       // call would stay held.
                       input().app_event(AppEventKind::Suspend);
                       input().app_event(AppEventKind::Resume);
                       return 0u;
                     }},
        GiveBackCase{"request_answered",
                     [](auto& h, Lifetime& life) {
                       // Answered 5 ms after sending, within the 10 that pass below.
                       h.net().route("GET", "/ping", [](const http::RecordedRequest&) {
                         return http::Reply::answer("{}").after(5);
                       });
                       http::request(kPing, "GET", [](const http::NetworkEvent&) {},
                                     {.owner = &life});
                       h.advance(10);
                       return 0u;
                     }},
        GiveBackCase{"request_refused_before_sending",
                     [](auto& h, Lifetime& life) {
                       // No route is set for this one. It has to give its hold back although no
                       // reply comes from the net.
                       http::request("ftp://example.com/", "GET", [](const http::NetworkEvent&) {},
                                     {.owner = &life});
                       h.advance(1);
                       return 0u;
                     }},
        GiveBackCase{"request_cancelled",
                     [](auto&, Lifetime& life) {
                       // Cancelled before any time passes, so no reply can have ended it first.
                       http::cancel(http::request(kPing, "GET", [](const http::NetworkEvent&) {},
                                                  {.owner = &life}));
                       return 0u;
                     }},
        GiveBackCase{"request_waiting",
                     [](auto& h, Lifetime& life) {
                       h.net().route("GET", "/ping", [](const http::RecordedRequest&) {
                         return http::Reply::answer("{}").after(500);
                       });
                       http::request(kPing, "GET", [](const http::NetworkEvent&) {},
                                     {.owner = &life});
                       // Only 10 of the 500 ms have passed, so the request still counts.
                       h.advance(10);
                       return 1u;
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

class LifetimeTest : public StageTest {};

TEST_F(LifetimeTest, EndingStillCancelsWhatIsLiveAndNothingThatEnded) {
  net().route("GET", "/ping",
              [](const http::RecordedRequest&) { return http::Reply::answer("{}").after(100); });
  // On the heap, so that the test can end it halfway by destroying it.
  auto life = std::make_unique<Lifetime>();
  int fired = 0, answered = 0, frames = 0;
  timer::perform_with_delay(
      10, [&](const TimerEvent&) { ++fired; }, 1, life.get());
  timer::perform_with_delay(
      50, [&](const TimerEvent&) { ++fired; }, 1, life.get());
  runtime().add_frame_listener([&](double) { ++frames; }, life.get());
  http::request(kPing, "GET", [&](const http::NetworkEvent&) { ++answered; },
                {.owner = life.get()});
  // At 20 ms the timer of 10 has fired; the one of 50 and the reply due at 100 are still to come.
  advance(20);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(life->held(), 3u);  // the second timer, the frame listener, the request
  // How many frames 20 ms make isn't what is tested, so the count is only compared with itself.
  int frames_then = frames;
  life.reset();
  // Long enough for both the second timer and the reply, had they lived.
  advance(200);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(answered, 0);
  EXPECT_EQ(frames, frames_then);
  EXPECT_EQ(runtime().timer_count(), 0u);
  EXPECT_EQ(http::in_flight(), 0u);
}

TEST_F(LifetimeTest, ARenewedLifetimeHoldsNothingOfItsFirstLife) {
  Lifetime life;
  timer::perform_with_delay(
      10, [](const TimerEvent&) {}, 1, &life);
  // Cancels the first timer and drops its hold. If renew() brought the hold back, the count below
  // would be 2, and 1 after the second timer fired.
  life.end();
  life.renew();
  int fired = 0;
  TimerId id = timer::perform_with_delay(
      10, [&](const TimerEvent&) { ++fired; }, 1, &life);
  EXPECT_EQ(life.held(), 1u);
  advance(10);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(life.held(), 0u);
  EXPECT_FALSE(runtime().timer_active(id));
}

// 100,000 fired timers and 10,000 answered requests through one scene's lifetime: what it
// holds stays flat instead of growing with everything ever made.
TEST_F(LifetimeTest, SoakOfTimersAndRequestsThroughASceneLeavesItsHoldFlat) {
  class Busy : public Scene {};
  scenes().register_scene("scene.busy", [] { return std::make_unique<Busy>(); });
  ASSERT_TRUE(scenes().goto_scene("scene.busy"));
  Scene* scene = scenes().current_scene();
  ASSERT_TRUE(scene);
  // A reference into the scene, so the scene has to stay current for the whole soak.
  Lifetime& life = scene->lifetime();
  net().route("GET", "/ping",
              [](const http::RecordedRequest&) { return http::Reply::answer("{}").after(3); });

  // The scene may hold things of its own, so growth is measured from here and not from zero.
  const std::size_t base = life.held();
  // The fixed seed keeps the delays the same in each run with one standard library.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> delay(1, 500);
  long fired = 0, answered = 0;
  std::size_t most = 0;
  for (int round = 0; round < 100; ++round) {
    for (int i = 0; i < 1000; ++i)
      timer::perform_with_delay(
          delay(rng), [&](const TimerEvent&) { ++fired; }, 1, &life);
    for (int i = 0; i < 100; ++i)
      http::request(kPing, "GET", [&](const http::NetworkEvent&) { ++answered; }, {.owner = &life});
    // Taken before time passes, when each timer and request of the round is live.
    most = std::max(most, life.held());
    // One more than the longest delay of 500, and far past the 3 ms of a reply, so the round ends
    // completely.
    advance(501);
    ASSERT_EQ(life.held(), base) << "round " << round;
  }
  EXPECT_EQ(fired, 100'000);
  EXPECT_EQ(answered, 10'000);
  EXPECT_LE(most, base + 1100);  // never more than one round's worth
  EXPECT_EQ(runtime().timer_count(), 0u);
  EXPECT_EQ(http::in_flight(), 0u);
}

// ---- the timer queue ---------------------------------------------------------------------

TEST_F(LifetimeTest, TimersFireInDueOrderWithCreationOrderOnTies) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> delay(0, 40);
  struct Fired {
    double due;
    int made;
  };
  std::vector<Fired> order;
  for (int i = 0; i < 300; ++i) {
    // There are 41 possible delays for 300 timers, so some have to share a due time.
    double d = delay(rng) * 5;  // many ties
    timer::perform_with_delay(d, [&order, d, i](const TimerEvent&) { order.push_back({d, i}); });
  }
  advance(1000);
  // Checked first, because an empty or short list could be in order as well.
  ASSERT_EQ(order.size(), 300u);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), [](const Fired& a, const Fired& b) {
    // Equal due times fall back to the order of creation.
    return a.due != b.due ? a.due < b.due : a.made < b.made;
  }));
}

TEST_F(LifetimeTest, PausedMovedAndRepeatingTimersKeepTheirTimes) {
  std::vector<std::pair<char, double>> seen;
  // Makes a callback that logs its letter and the time. c is copied since it ends with the call to
  // note(), which the callback outlives.
  auto note = [&](char c) {
    return [&seen, c](const TimerEvent&) { seen.push_back({c, runtime().now()}); };
  };
  TimerId a = timer::perform_with_delay(100, note('a'));
  timer::perform_with_delay(30, note('r'), 3);
  TimerId c = timer::perform_with_delay(50, note('c'));
  advance(20);
  timer::pause(a);  // 80 left
  timer::cancel(c);
  advance(100);                              // t = 120
  timer::resume(a);                          // due at 200
  timer::perform_with_delay(10, note('d'));  // due at 130
  advance(200);
  // r fires each 30 ms from its start, d overtakes a although made last, and c never shows.
  const std::vector<std::pair<char, double>> expected = {
      {'r', 30}, {'r', 60}, {'r', 90}, {'d', 130}, {'a', 200}};
  EXPECT_EQ(seen, expected);
}

// ---- suspend and resume --------------------------------------------------------------------

TEST_F(LifetimeTest, SuspendHoldsTimersAndTransitionsAndResumeContinuesThem) {
  int fired = 0;
  timer::perform_with_delay(100, [&](const TimerEvent&) { ++fired; });
  // Adds 10 where the other adds 1, so the sum tells which of the two has fired.
  TimerId paused = timer::perform_with_delay(50, [&](const TimerEvent&) { fired += 10; });
  auto box = display::new_group(stage().scene_layer().get());
  transition::to(box, {.x = 100.f, .time = 200});
  frames(1);
  advance(40);
  timer::pause(paused);  // paused by the app: stays paused over the resume
  float x_before = box->x;
  input().app_event(AppEventKind::Suspend);
  // Ten times the delay of the first timer, none of which may count while suspended.
  advance(1000);
  EXPECT_EQ(fired, 0);
  EXPECT_FLOAT_EQ(box->x, x_before);
  input().app_event(AppEventKind::Resume);
  advance(59);  // 60 ms were left at the suspend
  EXPECT_EQ(fired, 0);
  // 59 + 2 = 61 passes the 60 that were left.
  advance(2);
  EXPECT_EQ(fired, 1);
  // The transition had about 160 of its 200 ms left at the suspend; 61 + 200 covers them.
  advance(200);
  EXPECT_FLOAT_EQ(box->x, 100.f);
  EXPECT_EQ(fired, 1);
  timer::resume(paused);
  // Paused at 40 of its 50 ms, so 10 are left.
  advance(10);
  EXPECT_EQ(fired, 11);
}

}  // namespace
