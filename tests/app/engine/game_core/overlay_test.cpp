// The overlay helper: a modal overlay over the scene that opened it, and a completion handler
// called exactly once, also when the overlay is hidden after its award was paid.

#include "engine/game_core/overlay.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/app_fixture.hpp"
#include "platform/display.hpp"
#include "platform/scene.hpp"

namespace {

namespace overlay = app::engine::game_core::overlay;
using nlohmann::json;

constexpr const char* kBelow = "test.below";
constexpr const char* kOverlay = "test.overlay";

// A scene with one tappable box over the whole content area.
class Below : public platform::Scene {
 public:
  void create(const platform::SceneEvent&) override {
    // The box is centred on the point the tests tap, so a tap there must raise the count unless
    // something above takes it.
    auto box = platform::display::new_rect(&view(), 480, 320, 960, 640);
    box->add_tap_listener([](const platform::TapEvent&) {
      ++taps;
      return true;
    });
  }
  // Static, so a test can read it without a pointer to the scene; it outlives each scene and SetUp
  // has to reset it.
  static inline int taps = 0;
};

// An overlay whose parameters are its owner's handler; it completes when the test says.
class Shown : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override {
    // Without a handler among the parameters the completion stays default-constructed.
    if (const auto* h = platform::scene_param<overlay::Completion::Handler>(ev.params))
      completion = overlay::Completion(*h);
    running = this;
  }
  // Acts in the Did phase alone, so the completion hears of the hide one time, after the overlay
  // has gone. hidden() is what hands over an award that was paid but not yet reported.
  void hide(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did) return;
    completion.hidden();
    if (running == this) running = nullptr;
  }
  // Covers a scene destroyed without a hide, as drop_all may do. The comparison keeps an old
  // instance from clearing the pointer of a newer one.
  ~Shown() override {
    if (running == this) running = nullptr;
  }
  overlay::Completion completion;
  static inline Shown* running = nullptr;
};

// What the owner does when it hears the event.
enum class OnEvent { Record, Hide };

class OverlayTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    Below::taps = 0;
    Shown::running = nullptr;
    platform::scenes().register_scene(kBelow, [] { return std::make_unique<Below>(); });
    platform::scenes().register_scene(kOverlay, [] { return std::make_unique<Shown>(); });
    platform::scenes().goto_scene(kBelow);
    advance(50);
  }
  // Drops the scenes while the fixture still exists, because the handler given to the overlay
  // holds a pointer to it.
  void TearDown() override { platform::scenes().drop_all(); }

  // Opens the overlay with a handler that records its events and, when asked, hides it.
  void open(OnEvent on_event = OnEvent::Record) {
    // Records before hiding, so the event is already in the list if the hide leads back into the
    // completion.
    overlay::Completion::Handler h = [this, on_event](const json& e) {
      events.push_back(e);
      if (on_event == OnEvent::Hide) platform::scenes().hide_overlay();
    };
    ASSERT_TRUE(overlay::open(kOverlay, h, 250));
    // Waits past the 250 given to the opening call. shown() dereferences the running overlay, so
    // it may be used only after this.
    advance(300);
    ASSERT_TRUE(Shown::running);
  }
  Shown& shown() { return *Shown::running; }

  std::vector<json> events;
};

TEST_F(OverlayTest, OpensModalOverTheSceneThatOpenedIt) {
  // The first tap proves that the point reaches the box; otherwise the unchanged count after
  // opening would show nothing.
  tap({480, 320});
  EXPECT_EQ(Below::taps, 1);
  open();
  EXPECT_EQ(platform::scenes().overlay_name(), kOverlay);
  EXPECT_EQ(platform::scenes().current_scene_name(), kBelow);
  tap({480, 320});
  EXPECT_EQ(Below::taps, 1) << "nothing below a modal overlay is reached";
}

TEST_F(OverlayTest, AnUnknownOverlayIsRefused) {
  EXPECT_FALSE(overlay::open("test.nothing", overlay::Completion::Handler(), 250));
  EXPECT_EQ(platform::scenes().overlay_name(), "");
}

TEST_F(OverlayTest, TheHandlerIsCalledOnceWhateverFollows) {
  open();
  // paid() stores a function that makes the event for a later hide. complete() comes first here,
  // so the stored "owed" event, the second completion and the hide must all stay silent.
  shown().completion.paid([] { return json{{"type", "owed"}}; });
  shown().completion.complete({{"type", "success"}});
  shown().completion.complete({{"type", "error"}});
  platform::scenes().hide_overlay();
  advance(600);
  EXPECT_EQ(events, (std::vector<json>{{{"type", "success"}}}));
}

TEST_F(OverlayTest, HiddenAfterTheAwardWasPaidItHandsTheAwardOverAtOnce) {
  open();
  int asked = 0;
  // The counter shows that the stored function is run once, by the hide, and its result reaches
  // the handler unchanged.
  shown().completion.paid([&asked] {
    ++asked;
    return json{{"type", "success"}, {"awardValue", 50}};
  });
  platform::scenes().hide_overlay();
  advance(600);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(events, (std::vector<json>{{{"type", "success"}, {"awardValue", 50}}}));
  EXPECT_EQ(Shown::running, nullptr);
}

TEST_F(OverlayTest, HiddenBeforeAnythingWasPaidItOwesNothing) {
  open();
  platform::scenes().hide_overlay();
  advance(600);
  EXPECT_TRUE(events.empty());
}

TEST(OverlayCompletion, AfterTheHideNothingIsCalled) {
  int calls = 0;
  // Uses a completion without any scene. The first hidden() has nothing to hand over but still
  // ends it, so neither a later award nor a later completion reaches the handler.
  overlay::Completion c([&calls](const json&) { ++calls; });
  c.hidden();
  c.paid([] { return json{{"type", "owed"}}; });
  c.complete({{"type", "success"}});
  c.hidden();
  EXPECT_EQ(calls, 0);
}

TEST_F(OverlayTest, AnOwnerThatHidesTheOverlayOnTheEventHearsOnce) {
  open(OnEvent::Hide);
  // The award is still stored when the handler hides the overlay from inside complete(). The
  // completion must already count as done by then, or the owner would hear "owed" as well.
  shown().completion.paid([] { return json{{"type", "owed"}}; });
  shown().completion.complete({{"type", "success"}});
  advance(600);
  EXPECT_EQ(events, (std::vector<json>{{{"type", "success"}}}));
  EXPECT_EQ(platform::scenes().overlay_name(), "");
}

}  // namespace
