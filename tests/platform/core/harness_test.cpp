// The headless test harness itself: isolation between tests, input helpers, lookups, pixels.

#include "support/harness.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/native_ui.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "platform/scene.hpp"
#include "platform/transition.hpp"

namespace {

using namespace platform;
using test_support::Harness;
using test_support::StageTest;
using test_support::Visibility;

// Unlike a bare DisplayObject, the result is already in the tree under parent. x and y place its
// centre, which the position checks below count on.
ObjectPtr box(Group* parent, std::string name, float x, float y, float w, float h) {
  auto o = std::make_shared<DisplayObject>();
  o->name = std::move(name);
  o->x = x;
  o->y = y;
  o->set_width(w);
  o->set_height(h);
  parent->insert(o);
  return o;
}

// ---- nothing of one platform reaches the next -----------------------------------------------

struct Leftover {
  // One kind of state a platform might leave behind. make creates it on the first platform;
  // present is asked on both, so it must look at the current platform and hold nothing of the
  // first. What the two have to share goes through the globals below.
  const char* name;
  std::function<void(Harness&)> make;
  std::function<bool()> present;
};
// GoogleTest finds this function by its name and signature and prints the case with it, instead of
// the raw bytes of the struct.
void PrintTo(const Leftover& c, std::ostream* os) {
  *os << c.name;
}

// Derives from the plain GoogleTest class because the test makes its own two platforms, one after
// the other.
class PlatformIsolation : public ::testing::TestWithParam<Leftover> {};

// Two platforms one after the other in one process: the second shares nothing of the first.
TEST_P(PlatformIsolation, ASecondPlatformStartsClean) {
  const Leftover& c = GetParam();
  {
    // The inner block ends the first platform before the second is made. The harness is declared
    // after its platform and is therefore destroyed before it.
    Platform first({Clock::Virtual});
    Harness h;
    c.make(h);
    // Short against the times used in the cases, such as 1000 ms for the timer and 10000 ms for
    // the reply, so what make started is still pending when present is asked.
    h.advance(50);
    // Guards the check on the second platform: a case that made nothing would pass there without
    // testing anything.
    ASSERT_TRUE(c.present()) << "the case made nothing to leave behind";
  }
  Platform second({Clock::Virtual});
  Harness h;
  EXPECT_FALSE(c.present());
  // The first clock had moved on by at least 50 ms; the second counts from zero again.
  EXPECT_EQ(h.now(), 0);
}

// A scene that adds nothing of its own, enough to be registered and shown.
class Blank : public Scene {};

// These two outlive both platforms, so present can compare against what make left in them.
int g_key_calls = 0;
int g_touch = 0;

INSTANTIATE_TEST_SUITE_P(
    Leftovers, PlatformIsolation,
    ::testing::Values(
        Leftover{"timer",
                 [](Harness&) { runtime().perform_with_delay(1000, [](const TimerEvent&) {}); },
                 [] { return runtime().timer_count() > 0; }},
        Leftover{"frame_listener", [](Harness&) { runtime().add_frame_listener([](double) {}); },
                 [] { return runtime().frame_listener_count() > 0; }},
        Leftover{"transition",
                 [](Harness&) {
                   // The layer owns its children, so the group stays alive after g goes out of
                   // scope and the transition still has its target.
                   auto g = display::new_group(stage().scene_layer().get());
                   TweenParams p;
                   p.x = 100;
                   p.time = 5000;
                   transition::to(g, p);
                 },
                 [] { return transition::count() > 0; }},
        Leftover{"stage_object", [](Harness&) { display::new_group(stage().top_layer().get()); },
                 [] { return stage().top_layer()->num_children() > 0; }},
        Leftover{"scene_and_overlay",
                 [](Harness&) {
                   scenes().register_scene("scene.blank", [] { return std::make_unique<Blank>(); });
                   scenes().goto_scene("scene.blank", {SceneEffect::Fade, 5000, {}});
                   scenes().show_overlay("scene.blank", {SceneEffect::None, 0, {}, true});
                 },
                 [] { return !scenes().current_scene_name().empty() || scenes().busy(); }},
        Leftover{"alert", [](Harness&) { native::show_alert("T", "M", {"OK"}, nullptr); },
                 [] { return native::open_alerts() > 0; }},
        Leftover{"keyboard_focus",
                 [](Harness&) {
                   auto f = native::new_text_field(stage().scene_layer().get(), 100, 100, 200, 40);
                   set_keyboard_focus(f.get());
                 },
                 [] { return keyboard_focus() != nullptr; }},
        Leftover{"touch_down",
                 [](Harness& h) {
                   // The touch is pressed and not released. Its id is kept so that the second
                   // platform can be asked about the same id, which it must not know as active.
                   g_touch = h.press({10, 10});
                 },
                 [] { return input().touch_active(g_touch); }},
        Leftover{"key_listener",
                 [](Harness&) {
                   g_key_calls = 0;
                   // The comma operator counts the call and then returns true.
                   input().add_key_listener([](const KeyEvent&) { return ++g_key_calls, true; });
                 },
                 [] {
                   // Sends a key and watches the counter to learn whether the listener is still
                   // there. The counter keeps the first platform's calls, so it is compared with
                   // its value just before: on the second platform it starts at 1 and must stay
                   // there.
                   int before = g_key_calls;
                   input().key({"back", KeyPhase::Down});
                   return g_key_calls > before;
                 }},
        Leftover{"network_requests",
                 [](Harness& h) {
                   // The reply is held back for 10000 ms, which keeps the request in flight while
                   // the first platform lives.
                   h.net().route("POST", "/ping", [](const http::RecordedRequest&) {
                     return http::Reply::answer("{}").after(10000);
                   });
                   http::request("http://127.0.0.1:8520/ping", "POST",
                                 [](const http::NetworkEvent&) {});
                 },
                 [] { return http::in_flight() > 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformRegistrations, AFreshPlatformKnowsNoScenes) {
  {
    Platform first({Clock::Virtual});
    scenes().register_scene("scene.kept", [] { return std::make_unique<Blank>(); });
    // Shows that the registration worked, so that its absence on the second platform means
    // something.
    EXPECT_TRUE(scenes().has_scene("scene.kept"));
  }
  Platform second({Clock::Virtual});
  EXPECT_FALSE(scenes().has_scene("scene.kept"));
}

// ---- input helpers --------------------------------------------------------------------------

TEST_F(StageTest, CentreOfATransformedObjectIsWhereItIsTouched) {
  auto g = display::new_group(stage().scene_layer().get());
  g->x = 400;
  g->y = 300;
  g->rotation = 90;
  g->x_scale = 2;
  auto target = box(g.get(), "target", 30, 0, 20, 10);
  std::vector<Point> seen;
  target->add_touch_listener([&](const TouchEvent& ev) {
    seen.push_back({ev.x, ev.y});
    return true;
  });
  // Worked through: x 30 in the group is doubled to 60, turned by 90 degrees to (0, 60) and moved
  // by (400, 300) to (400, 360).
  Point c = centre(*target);
  EXPECT_NEAR(c.x, 400, 0.01);  // x 30 in the group, doubled, turned to point down
  EXPECT_NEAR(c.y, 360, 0.01);
  EXPECT_EQ(touch_target(c), target);
  tap(*target);
  // A tap arrives as two events, the press and the release, both at the object's centre.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[0].y, 360, 0.01);
}

TEST_F(StageTest, ReleaseWithoutAPointEndsWhereTheTouchWas) {
  // Covers 100..500 both ways, so every point used below lies on the object.
  auto o = box(stage().scene_layer().get(), "o", 300, 300, 400, 400);
  std::vector<std::string> seen;
  o->add_touch_listener([&](const TouchEvent& ev) {
    seen.push_back(std::to_string(static_cast<int>(ev.x)) + "," +
                   std::to_string(static_cast<int>(ev.y)));
    return true;
  });
  int id = press({200, 200});
  move(id, {250, 260});
  // Without a point the release repeats the last position, (250, 260), and not that of the press.
  release(id);
  EXPECT_EQ(seen, (std::vector<std::string>{"200,200", "250,260", "250,260"}));
  EXPECT_FALSE(input().touch_active(id));
}

TEST_F(StageTest, PacedDragTakesAFramePerStep) {
  advance(100);
  drag({10, 10}, {100, 10}, 4, Pace::FramePerStep);
  double paced = now();
  // Four steps must take at least three frames of virtual time after the first 100 ms.
  EXPECT_GE(paced, 100 + 3 * Runtime::kFrameMs);
  drag({10, 10}, {100, 10}, 4);
  // With the default pace the whole drag happens without the clock moving.
  EXPECT_EQ(now(), paced);
}

TEST_F(StageTest, KeyGoesToListenersWhenNoFieldHasTheFocus) {
  std::vector<KeyPhase> phases;
  input().add_key_listener([&](const KeyEvent& ev) {
    EXPECT_EQ(ev.name, "back");
    phases.push_back(ev.phase);
    return true;
  });
  // One call sends both phases, Down and then Up.
  key("back");
  EXPECT_EQ(phases, (std::vector<KeyPhase>{KeyPhase::Down, KeyPhase::Up}));
}

// ---- lookups and dumps ----------------------------------------------------------------------

TEST_F(StageTest, FindsTopMostVisibleObjectsByTextSourceOrTest) {
  TextOptions t;
  t.text = "SPIN";
  auto low = display::new_text(stage().scene_layer().get(), t);
  low->name = "low";
  // Same text as low, but on the top layer above the scene layer, so lookups meet it first.
  auto high = display::new_text(stage().top_layer().get(), t);
  high->name = "high";
  auto image = display::new_image(stage().overlay_layer().get(), "assets/console/spin.png", 50, 50);

  ASSERT_TRUE(find_text("SPIN"));
  EXPECT_EQ(find_text("SPIN")->name, "high");
  high->visible = false;
  // Hidden objects are passed over unless Visibility::Any is given, so hiding high uncovers low.
  EXPECT_EQ(find_text("SPIN")->name, "low");
  EXPECT_EQ(find_text("SPIN", Visibility::Any)->name, "high");
  EXPECT_EQ(find_text("SPINS"), nullptr);

  EXPECT_EQ(find_source("assets/console/spin.png"), image);
  image->remove_self();
  // Visibility::Any brings back hidden objects but not removed ones, which are no longer in the
  // tree.
  EXPECT_EQ(find_source("assets/console/spin.png", Visibility::Any), nullptr);

  auto texts = find_all_if([](const DisplayObject& o) { return std::string(o.kind()) == "text"; },
                           Visibility::Any);
  ASSERT_EQ(texts.size(), 2u);
  // The list runs from the top-most object down, with the hidden one in its place.
  EXPECT_EQ(texts[0], high);
  EXPECT_EQ(texts[1], low);
}

TEST_F(StageTest, DumpShowsTheTree) {
  auto g = display::new_group(stage().scene_layer().get());
  g->name = "hud";
  box(g.get(), "credits", 10, 20, 30, 40);
  std::string text = dump();
  EXPECT_NE(text.find("scene_layer"), std::string::npos) << text;
  EXPECT_NE(text.find("group 'hud'"), std::string::npos) << text;
  // The deeper indent puts the box inside hud; positions and sizes are printed with one decimal.
  EXPECT_NE(text.find("    object 'credits' at (10.0, 20.0) size 30.0 x 40.0"), std::string::npos)
      << text;
}

TEST_F(StageTest, PixelsOfTheDrawnStage) {
  auto r = display::new_rect(stage().scene_layer().get(), 480, 320, 100, 100);
  r->fill = Color{1, 0, 0, 1};
  // No draw is asked for first: pixel() shows the stage as it stands now. The rect covers 430..530
  // by 270..370, so (10, 10) is background.
  Color in = pixel(480, 320);
  EXPECT_NEAR(in.r, 1, 0.01);
  EXPECT_NEAR(in.g, 0, 0.01);
  Color out = pixel(10, 10);
  EXPECT_NEAR(out.r, 0, 0.01);
  EXPECT_EQ(renderer().width(), 960);
  EXPECT_EQ(renderer().height(), 640);
}

}  // namespace
