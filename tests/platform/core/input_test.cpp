// Touch dispatch, focus, taps, keys and application events.
//
// Index: hit testing through transformed groups; the top-most rule and handled events; touch focus;
// taps; keys and application events; scripts of the shell.

#include "platform/input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app_loop.hpp"
#include "support/harness.hpp"

namespace {

using namespace platform;
using test_support::StageTest;

// A plain object of a given size, so hit tests need no drawn leaves.
ObjectPtr box(Group* parent, std::string name, float x, float y, float w, float h) {
  auto o = std::make_shared<DisplayObject>();
  o->name = std::move(name);
  // x and y place the centre, not a corner: a box of 40 x 40 at (0, 0) covers -20..20 on both
  // axes.
  o->x = x;
  o->y = y;
  o->set_width(w);
  o->set_height(h);
  // Later inserts lie above earlier ones in the same parent, so the order of box() calls decides
  // which object is asked first.
  parent->insert(o);
  return o;
}

const char* phase_name(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Cancelled:
      return "cancelled";
  }
  return "?";
}

// Records "<name>:<phase>" for every touch an object's listener sees.
struct Recorder {
  // One log serves all objects that listen through the same recorder, so it also gives the order
  // between objects.
  std::vector<std::string> log;
  // The listener keeps the recorder and the object by reference, so both have to outlive the last
  // touch sent. The default false lets the touch go on to whatever lies below; true ends it there.
  void listen(DisplayObject& o, bool handled = false) {
    o.add_touch_listener([this, &o, handled](const TouchEvent& ev) {
      log.push_back(o.name + ":" + phase_name(ev.phase));
      // An object reached after its child, as a group is, must still be named as the target of its
      // own call.
      EXPECT_EQ(ev.target, &o);
      return handled;
    });
  }
};

// [SECTION] hit testing through transformed groups ------------------------------------------------

struct HitCase {
  // Becomes the last part of the test's name, where gtest takes only letters, digits and
  // underscores.
  const char* name;
  float gx, gy, gscale_x, gscale_y, grotation;  // the group
  float cx, cy, cw, ch;                         // the child in the group
  Point touch;
  bool hits;
  Point local;  // where the touch lands in the child, when it hits
};
void PrintTo(const HitCase& c, std::ostream* os) {
  *os << c.name;
}

// WithParamInterface is added instead of TestWithParam because StageTest already is a gtest
// fixture; the latter would bring in a second ::testing::Test base.
class HitThroughGroups : public StageTest, public ::testing::WithParamInterface<HitCase> {};

// Each case is checked in both directions: the hit test has to find the child through the group's
// transform, and content_to_local() has to bring the same point back into the child.
TEST_P(HitThroughGroups, TouchLandsWhereTheTransformPutsTheChild) {
  const HitCase& c = GetParam();
  auto g = display::new_group(stage().scene_layer().get());
  g->x = c.gx;
  g->y = c.gy;
  g->x_scale = c.gscale_x;
  g->y_scale = c.gscale_y;
  g->rotation = c.grotation;
  auto child = box(g.get(), "child", c.cx, c.cy, c.cw, c.ch);
  std::vector<Point> seen;
  child->add_touch_listener([&](const TouchEvent& ev) {
    // The result is dereferenced at once, so it must hold a value whenever a listener is called.
    // The zero_scale case, whose transform can't be undone, therefore expects no call at all.
    seen.push_back(*ev.target->content_to_local({ev.x, ev.y}));
    return true;
  });
  tap(c.touch);
  // A tap makes two events, began and ended. ASSERT stops a failed case before seen[0] is read
  // from an empty list.
  ASSERT_EQ(seen.size(), c.hits ? 2u : 0u) << dump();
  if (c.hits) {
    EXPECT_NEAR(seen[0].x, c.local.x, 0.01f);
    EXPECT_NEAR(seen[0].y, c.local.y, 0.01f);
  }
}

// The points sit close to the edges. Scaled by 2, touch x 138 gives (138 - 100) / 2 = 19, inside
// the half width of 20, while 142 gives 21. Turned by 45, an offset of (30, 30) lies 42.43 along
// the bar, whose half length is 50; (45, 0) ends about 31.8 off its axis, beyond the half height
// of 10. In scaled_and_turned, 38 downwards is 19 along the long side. Mirroring moves the child's
// centre from 350 to 250.
INSTANTIATE_TEST_SUITE_P(
    Transforms, HitThroughGroups,
    ::testing::Values(
        HitCase{"moved_inside", 100, 100, 1, 1, 0, 0, 0, 40, 40, {110, 110}, true, {10, 10}},
        HitCase{"moved_outside", 100, 100, 1, 1, 0, 0, 0, 40, 40, {121, 100}, false, {}},
        HitCase{"scaled_inside", 100, 100, 2, 2, 0, 0, 0, 40, 40, {138, 100}, true, {19, 0}},
        HitCase{"scaled_outside", 100, 100, 2, 2, 0, 0, 0, 40, 40, {142, 100}, false, {}},
        // A long thin bar turned 45 degrees lies along the diagonal.
        HitCase{"rotated_on_diagonal",
                300,
                300,
                1,
                1,
                45,
                0,
                0,
                100,
                20,
                {330, 330},
                true,
                {42.43f, 0}},
        HitCase{"rotated_off_axis", 300, 300, 1, 1, 45, 0, 0, 100, 20, {345, 300}, false, {}},
        // Scaled along x, then turned a quarter: the long side points down.
        HitCase{"scaled_and_turned", 300, 300, 2, 1, 90, 0, 0, 40, 10, {300, 338}, true, {19, 0}},
        HitCase{"scaled_and_turned_miss", 300, 300, 2, 1, 90, 0, 0, 40, 10, {338, 300}, false, {}},
        HitCase{"mirrored", 300, 300, -1, 1, 0, 50, 0, 20, 20, {250, 300}, true, {0, 0}},
        HitCase{"mirrored_miss", 300, 300, -1, 1, 0, 50, 0, 20, 20, {350, 300}, false, {}},
        HitCase{"zero_scale", 300, 300, 0, 1, 0, 0, 0, 20, 20, {300, 300}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// [SECTION] the top-most rule and handled events --------------------------------------------------

struct OrderCase {
  const char* name;
  // May be null. Runs after the listeners are in place and before the press, so a case can hide,
  // remove or reorder objects that are already wired.
  std::function<void(DisplayObject& a, DisplayObject& b, DisplayObject& c)> setup;
  std::vector<std::string> handles;  // objects whose listener returns true
  std::vector<std::string> expected;
};
void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

class TopMostFirst : public StageTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(TopMostFirst, DispatchGoesDownUntilHandled) {
  const OrderCase& c = GetParam();
  // Scene layer: group g holding a (bottom) and b (top); overlay layer: c. All overlap.
  auto g = display::new_group(stage().scene_layer().get());
  g->name = "g";
  auto a = box(g.get(), "a", 200, 200, 100, 100);
  auto b = box(g.get(), "b", 210, 210, 100, 100);
  auto top = box(stage().overlay_layer().get(), "c", 190, 190, 100, 100);
  // Lies in the top layer but covers 775..825 by 475..525, away from the touch; its absence from
  // each expected list shows that a layer alone earns no call.
  auto far = box(stage().top_layer().get(), "far", 800, 500, 50, 50);
  Recorder rec;
  for (DisplayObject* o :
       {static_cast<DisplayObject*>(g.get()), a.get(), b.get(), top.get(), far.get()}) {
    // Matched by name, which is why the group gets a name too.
    bool handled = std::find(c.handles.begin(), c.handles.end(), o->name) != c.handles.end();
    rec.listen(*o, handled);
  }
  if (c.setup) c.setup(*a, *b, *top);
  // All three boxes hold this point: a covers 150..250, b 160..260 and c 140..240 on both axes.
  // The group is reached through its children.
  int id = press({220, 220});
  EXPECT_EQ(rec.log, c.expected) << dump();
  release(id);
}

// The overlay layer comes before the scene layer, the later sibling b before a, and the group
// after both of its children.
const std::vector<std::string> kAllPass = {"c:began", "b:began", "a:began", "g:began"};

// In top_handles b would handle the touch as well, but c ends it first. In group_after_children
// the log equals the unhandled one, since g is asked last and nothing is left to stop.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopMostFirst,
    ::testing::Values(OrderCase{"nothing_handles", nullptr, {}, kAllPass},
                      OrderCase{"middle_handles", nullptr, {"b"}, {"c:began", "b:began"}},
                      OrderCase{"top_handles", nullptr, {"c", "b"}, {"c:began"}},
                      OrderCase{"group_after_children", nullptr, {"g"}, kAllPass},
                      OrderCase{"invisible_skipped",
                                [](auto&, auto&, auto& c) { c.visible = false; },
                                {},
                                {"b:began", "a:began", "g:began"}},
                      OrderCase{"transparent_skipped",
                                [](auto&, auto& b, auto&) { b.alpha = 0; },
                                {},
                                {"c:began", "a:began", "g:began"}},
                      OrderCase{"hidden_but_hit_testable",
                                [](auto&, auto&, auto& c) {
                                  // visible alone would take the object out of the hit test, as
                                  // invisible_skipped shows; the flag on the next line brings it
                                  // back in.
                                  c.visible = false;
                                  c.hit_test_when_hidden = true;
                                },
                                {"c"},
                                {"c:began"}},
                      OrderCase{"removed_skipped",
                                [](auto&, auto& b, auto&) { b.remove_self(); },
                                {},
                                {"c:began", "a:began", "g:began"}},
                      OrderCase{"brought_to_front",
                                [](auto& a, auto&, auto&) { a.to_front(); },
                                {},
                                {"c:began", "a:began", "b:began", "g:began"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageTest, HiddenGroupHidesItsChildren) {
  auto g = display::new_group(stage().scene_layer().get());
  auto a = box(g.get(), "a", 100, 100, 50, 50);
  Recorder rec;
  rec.listen(*a, true);
  // The child's own flag stays true, so a hit test that looks at the object alone would still find
  // it.
  g->visible = false;
  tap({100, 100});
  EXPECT_TRUE(rec.log.empty());
  g->visible = true;
  tap({100, 100});
  EXPECT_EQ(rec.log, (std::vector<std::string>{"a:began", "a:ended"}));
}

// The child covers 200..300 in x and the container 150..250. Both hold 240; 260 lies in the child
// alone, and the container's edge has to win.
TEST_F(StageTest, ContainerClipsTheHitsOfItsChildren) {
  auto clip = display::new_container(stage().scene_layer().get(), 100, 100);
  clip->x = 200;
  clip->y = 200;
  // Half of the child sticks out to the right of the container's box (150..250).
  auto child = box(clip.get(), "child", 50, 0, 100, 20);
  Recorder rec;
  rec.listen(*child, true);
  tap({240, 200});
  EXPECT_EQ(rec.log, (std::vector<std::string>{"child:began", "child:ended"}));
  rec.log.clear();
  tap({260, 200});
  EXPECT_TRUE(rec.log.empty());
}

// [SECTION] touch focus ---------------------------------------------------------------------------

enum class FocusChange { Keep, Clear, RemoveHolder };

struct FocusCase {
  const char* name;
  FocusChange change;
  std::vector<std::string> holder;  // what the focused object saw
  std::vector<std::string> other;   // what the object under the finger saw
};
void PrintTo(const FocusCase& c, std::ostream* os) {
  *os << c.name;
}

class TouchFocus : public StageTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(TouchFocus, HolderGetsTheRestOfTheTouch) {
  const FocusCase& c = GetParam();
  auto holder = box(stage().scene_layer().get(), "holder", 100, 100, 50, 50);
  auto other = box(stage().scene_layer().get(), "other", 400, 100, 50, 50);
  Recorder rec_holder, rec_other;
  // Returns false so that the recorder, a second listener on the same object, still gets the event
  // that sets the focus.
  holder->add_touch_listener([&](const TouchEvent& ev) {
    if (ev.phase == TouchPhase::Began) input().set_focus(holder.get(), ev.id);
    return false;
  });
  rec_holder.listen(*holder, true);
  rec_other.listen(*other, true);

  int id = press({100, 100});
  EXPECT_EQ(input().focus(id), holder.get());
  move(id, {400, 100});  // over the other object
  switch (c.change) {
    case FocusChange::Keep:
      break;
    case FocusChange::Clear:
      input().set_focus(nullptr, id);
      break;
    case FocusChange::RemoveHolder:
      // The local pointer keeps the object alive, so what is tested is its leaving the stage, not
      // its destruction.
      holder->remove_self();
      break;
  }
  // This move and the release show who gets the touch after the change.
  move(id, {401, 100});
  release(id);
  EXPECT_EQ(rec_holder.log, c.holder);
  EXPECT_EQ(rec_other.log, c.other);
  EXPECT_EQ(input().focus(id), nullptr);  // focus ends with the touch
  EXPECT_FALSE(input().touch_active(id));
}

// In the cleared case the other object sees moved and ended without a began, so a listener can't
// count on seeing the start of a touch.
INSTANTIATE_TEST_SUITE_P(
    Changes, TouchFocus,
    ::testing::Values(
        FocusCase{"kept",
                  FocusChange::Keep,
                  {"holder:began", "holder:moved", "holder:moved", "holder:ended"},
                  {}},
        FocusCase{"cleared",
                  FocusChange::Clear,
                  {"holder:began", "holder:moved"},
                  {"other:moved", "other:ended"}},
        // A touch whose holder went away reaches no one, so nothing below sees a stray end.
        FocusCase{
            "holder_removed", FocusChange::RemoveHolder, {"holder:began", "holder:moved"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageTest, FocusIsPerTouch) {
  auto a = box(stage().scene_layer().get(), "a", 100, 100, 50, 50);
  auto b = box(stage().scene_layer().get(), "b", 400, 100, 50, 50);
  Recorder rec;
  for (const ObjectPtr& o : {a, b}) {
    o->add_touch_listener([o](const TouchEvent& ev) {
      if (ev.phase == TouchPhase::Began) input().set_focus(o.get(), ev.id);
      return false;
    });
    rec.listen(*o, true);
  }
  int one = press({100, 100});
  int two = press({400, 100});
  // The fingers trade places. By position, a would now get the second touch and b the first; by
  // focus, each keeps the touch that began on it.
  move(one, {400, 100});
  move(two, {100, 100});
  release(one);
  release(two);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"a:began", "b:began", "a:moved", "b:moved",
                                               "a:ended", "b:ended"}));
}

TEST_F(StageTest, InterceptingAncestorTakesTheTouchFromItsHolder) {
  auto outer = display::new_group(stage().scene_layer().get());
  outer->name = "outer";
  auto inner = box(outer.get(), "inner", 100, 100, 50, 50);
  Recorder rec;
  inner->add_touch_listener([&](const TouchEvent& ev) {
    if (ev.phase == TouchPhase::Began) input().set_focus(inner.get(), ev.id);
    return false;
  });
  rec.listen(*inner, true);
  rec.listen(*outer, true);
  // The 10 travelled at the first move don't pass the limit; the 30 at the second do. That one
  // move is logged twice: as cancelled for inner and as moved for outer, which never sees a began.
  input().add_touch_interceptor(*outer,
                                [](const TouchEvent& ev) { return ev.x - ev.x_start > 20; });
  bool tapped = false;
  inner->add_tap_listener([&](const TapEvent&) { return tapped = true; });

  int id = press({100, 100});
  move(id, {110, 100});
  move(id, {130, 100});  // past 20: taken
  move(id, {300, 100});
  release(id);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"inner:began", "inner:moved", "inner:cancelled",
                                               "outer:moved", "outer:moved", "outer:ended"}));
  EXPECT_FALSE(tapped);
  input().remove_touch_interceptor(*outer);
}

// [SECTION] taps ----------------------------------------------------------------------------------

struct TapCase {
  const char* name;
  float travel;
  double hold_ms;
  int taps;
};
void PrintTo(const TapCase& c, std::ostream* os) {
  *os << c.name;
}

class Taps : public StageTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(Taps, ShortAndStillTouchesTap) {
  const TapCase& c = GetParam();
  auto o = box(stage().scene_layer().get(), "o", 300, 300, 200, 200);
  int taps = 0;
  o->add_tap_listener([&](const TapEvent& ev) {
    EXPECT_EQ(ev.target, o.get());
    ++taps;
    return true;
  });
  int id = press({300, 300});
  advance(c.hold_ms);
  // The box reaches 100 from its centre. kTapMaxDistance has to stay below that, or the travelled
  // case would end outside the box and show something else.
  move(id, {300 + c.travel, 300});
  release(id);
  EXPECT_EQ(taps, c.taps);
}

// Both limits are inclusive: exactly kTapMaxDistance or kTapMaxMs still taps, one more doesn't.
INSTANTIATE_TEST_SUITE_P(Cases, Taps,
                         ::testing::Values(TapCase{"still", 0, 0, 1},
                                           TapCase{"small_travel", kTapMaxDistance, 100, 1},
                                           TapCase{"travelled", kTapMaxDistance + 1, 0, 0},
                                           TapCase{"held_to_limit", 0, kTapMaxMs, 1},
                                           TapCase{"held_too_long", 0, kTapMaxMs + 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageTest, TapsCountUpAndStopWhenHandled) {
  auto low = box(stage().scene_layer().get(), "low", 300, 300, 100, 100);
  auto high = box(stage().scene_layer().get(), "high", 300, 300, 100, 100);
  std::vector<int> counts;
  int low_taps = 0;
  high->add_tap_listener([&](const TapEvent& ev) {
    counts.push_back(ev.num_taps);
    return true;
  });
  low->add_tap_listener([&](const TapEvent&) { return ++low_taps, true; });
  tap({300, 300});
  advance(100);
  tap({302, 300});
  advance(kMultiTapMs + 1);
  tap({300, 300});
  // The second tap comes 100 ms later and 2 units aside and counts as 2; the wait of kMultiTapMs +
  // 1 then starts the count again.
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(low_taps, 0);
}

// [SECTION] keys and application events -----------------------------------------------------------

TEST_F(StageTest, KeyListenersRunInOrderUntilOneHandles) {
  std::vector<std::string> log;
  Lifetime scene;
  input().add_key_listener([&](const KeyEvent& ev) {
    log.push_back("first:" + ev.name);
    return false;
  });
  input().add_key_listener(
      [&](const KeyEvent& ev) {
        log.push_back("second:" + ev.name);
        return ev.name == "back";
      },
      &scene);
  ListenerId third = input().add_key_listener([&](const KeyEvent& ev) {
    log.push_back("third:" + ev.name);
    return true;
  });
  EXPECT_TRUE(input().key({"back", KeyPhase::Down}));
  scene.end();  // the second listener goes with its owner
  EXPECT_TRUE(input().key({"back", KeyPhase::Up}));
  input().remove_listener(third);
  // Only the first listener is left for this key, and it returns false, so key() reports it as
  // unhandled.
  EXPECT_FALSE(input().key({"enter", KeyPhase::Down}));
  EXPECT_EQ(log, (std::vector<std::string>{"first:back", "second:back", "first:back", "third:back",
                                           "first:enter"}));
}

TEST_F(StageTest, AppEventsSuspendOnceAndWatchTheNextResume) {
  std::vector<std::string> log;
  Lifetime owner;
  input().add_app_listener(
      [&](const AppEvent& ev) {
        log.push_back(ev.kind == AppEventKind::Start     ? "start"
                      : ev.kind == AppEventKind::Suspend ? "suspend"
                                                         : "resume");
      },
      &owner);
  int watched = 0;
  input().on_next_resume([&] { ++watched; });

  input().app_event(AppEventKind::Start);
  input().app_event(AppEventKind::Resume);  // not suspended: nothing
  input().app_event(AppEventKind::Suspend);
  input().app_event(AppEventKind::Suspend);  // a second minimise: nothing
  EXPECT_TRUE(input().suspended());
  // The early Resume didn't use up the call, because nothing was suspended then.
  EXPECT_EQ(watched, 0);
  input().app_event(AppEventKind::Resume);
  EXPECT_EQ(watched, 1);
  input().app_event(AppEventKind::Suspend);
  input().app_event(AppEventKind::Resume);
  EXPECT_EQ(watched, 1);  // one-shot
  // Takes the listener away, so the last suspend below isn't logged.
  owner.end();
  input().app_event(AppEventKind::Suspend);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "suspend", "resume", "suspend", "resume"}));
}

TEST_F(StageTest, SuspendCancelsTouchesThatAreDown) {
  auto o = box(stage().scene_layer().get(), "o", 100, 100, 50, 50);
  Recorder rec;
  rec.listen(*o, true);
  int id = press({100, 100});
  // No release follows: the suspend has to end the touch by itself and tell the object so.
  input().app_event(AppEventKind::Suspend);
  EXPECT_FALSE(input().touch_active(id));
  EXPECT_EQ(rec.log, (std::vector<std::string>{"o:began", "o:cancelled"}));
}

// [SECTION] scripts of the shell ------------------------------------------------------------------

struct ScriptCase {
  const char* name;
  const char* text;
  bool ok;
  // Counts commands, not lines; in all_commands, 5 of the 7 lines are steps, and the comment and
  // the blank line aren't.
  std::size_t steps;
  const char* error;  // part of the message when not ok
};
void PrintTo(const ScriptCase& c, std::ostream* os) {
  *os << c.name;
}

class Scripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(Scripts, Parse) {
  const ScriptCase& c = GetParam();
  std::string error;
  auto steps = parse_script(c.text, &error);
  // ASSERT, because the branch below reads through steps, which is empty after a failure.
  ASSERT_EQ(steps.has_value(), c.ok) << error;
  if (c.ok) {
    EXPECT_EQ(steps->size(), c.steps);
  } else {
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// One bad line fails the whole script, good lines before it included. An empty text is a valid
// script of no steps. Key names are matched with their case, so Enter is unknown where enter is
// fine.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scripts,
    ::testing::Values(
        ScriptCase{"all_commands",
                   "# demo\ntap 480 320\n\ndrag 10 20 30.5 40\nwait 250\nkey back\r\n"
                   "screenshot out.png\n",
                   true, 5, ""},
        ScriptCase{"empty", "", true, 0, ""},
        ScriptCase{"tap_missing_y", "tap 1\n", false, 0, "line 1"},
        ScriptCase{"not_a_number", "wait 10\ntap 1 x\n", false, 0, "line 2"},
        ScriptCase{"negative_wait", "wait -5\n", false, 0, "wait"},
        ScriptCase{"unknown", "jump 1 2\n", false, 0, "unknown command jump"},
        ScriptCase{"extra_word", "key back now\n", false, 0, "key needs NAME"},
        ScriptCase{"keys_of_the_loop",
                   "key enter\nkey deleteBack\nkey space\nkey up\nkey a\nkey f1\n", true, 6, ""},
        ScriptCase{"unknown_key", "key enter\nkey jump\n", false, 0, "line 2: unknown key jump"},
        ScriptCase{"key_the_loop_renames", "key escape\n", false, 0, "unknown key escape"},
        ScriptCase{"key_in_other_case", "key Enter\n", false, 0, "unknown key Enter"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptSteps, CarryTheirValues) {
  auto steps = parse_script("drag 10 20 30 40\nkey enter\nwait 7.5\n");
  ASSERT_TRUE(steps);
  ASSERT_EQ(steps->size(), 3u);
  EXPECT_EQ((*steps)[0].kind, ScriptStep::Kind::Drag);
  EXPECT_EQ((*steps)[0].x2, 30);
  EXPECT_EQ((*steps)[0].y2, 40);
  EXPECT_EQ((*steps)[1].text, "enter");
  EXPECT_EQ((*steps)[2].ms, 7.5);
  // Lines are counted from 1, and each step keeps its own.
  EXPECT_EQ((*steps)[2].line, 3);
}

}  // namespace
