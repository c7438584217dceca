// Buttons, switches, scroll views, text fields and alerts.
//
// Index: Button: press and release inside and outside; Switch; ScrollView; TextField; Alert.

#include "platform/widgets.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/native_ui.hpp"
#include "support/harness.hpp"

namespace {

using namespace platform;
using test_support::StageTest;

// Spells a phase as text so a whole touch can be compared as a list of strings and a mismatch
// prints readable words. A value outside the four cases gives "?", which matches no expected list
// here.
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

// x and y are the centre of the box, not its corner: a box at (300, 300) of size 400 x 400 covers
// 100..500 both ways. Objects inserted later in the same group lie above it, so the tests insert
// the box before the button that should cover it.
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

// A button and what its handlers saw.
struct ButtonProbe {
  ButtonPtr button;
  int presses = 0, releases = 0;
  std::vector<std::string> phases;

  // The handlers capture this, so a probe must stay at one address for as long as its button can
  // still send events; that is why Strip keeps its probes behind unique_ptr. The default parent is
  // looked up at each call, so it belongs to the stage of the running test.
  explicit ButtonProbe(ButtonOptions opt, Group* parent = stage().scene_layer().get()) {
    button = widget::new_button(parent, opt);
    button->on_press = [this](const TouchEvent& ev) {
      EXPECT_EQ(ev.target, button.get());
      ++presses;
    };
    button->on_release = [this](const TouchEvent&) { ++releases; };
    // Sees the raw phases, including moves and cancels, while on_press and on_release only count.
    // A touch let go outside shows the difference: "ended" is logged here but releases stays
    // unchanged.
    button->on_event = [this](const TouchEvent& ev) { phases.push_back(phase_name(ev.phase)); };
  }
};

// The options come back by value, so callers adjust the copy before building: ButtonPlacement adds
// left and top, Strip replaces the id.
ButtonOptions ok_button(float x = 300, float y = 300) {
  ButtonOptions o;
  o.id = "ok";
  o.default_file = "assets/test/ok-default.png";
  o.over_file = "assets/test/ok-pressed.png";
  o.width = 120;
  o.height = 60;
  o.x = x;
  o.y = y;
  return o;
}

// [SECTION] Button: press and release inside and outside ------------------------------------------

struct Step {
  // Only Press and Move read p. Release and Cancel act on the touch where it last was, so their
  // cases pass {}.
  enum Kind { Press, Move, Release, Cancel } kind;
  Point p{};
  bool pressed_after;  // whether the pressed face shows after the step
};

// presses, releases and phases are totals for the whole touch, checked once after the last step,
// while pressed_after belongs to its own step.
struct ButtonCase {
  const char* name;
  std::vector<Step> steps;
  int presses, releases;
  std::vector<std::string> phases;
};
void PrintTo(const ButtonCase& c, std::ostream* os) {
  *os << c.name;
}

class ButtonTouches : public StageTest, public ::testing::WithParamInterface<ButtonCase> {};

// Replays the steps of a case as one touch and checks the faces after each of them, so a wrong
// state in the middle is caught even when the final counts come out right.
TEST_P(ButtonTouches, PressedFaceFollowsTheFingerAndReleaseFiresInside) {
  const ButtonCase& c = GetParam();
  ButtonProbe probe(ok_button());  // box 240..360 x 270..330
  const ButtonPtr& b = probe.button;
  // Set by the Press step and used by each later step to name the same touch, so a case has to
  // begin with Press.
  int id = 0;
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    switch (s.kind) {
      case Step::Press:
        id = press(s.p);
        break;
      case Step::Move:
        move(id, s.p);
        break;
      case Step::Release:
        release(id);
        break;
      case Step::Cancel:
        cancel(id);
        break;
    }
    EXPECT_EQ(b->pressed(), s.pressed_after) << "after step " << i;
    // Exactly one face shows at a time: the visibility of the two images must be opposite and
    // agree with pressed().
    EXPECT_EQ(b->over_image()->visible, s.pressed_after) << "after step " << i;
    EXPECT_EQ(b->default_image()->visible, !s.pressed_after) << "after step " << i;
  }
  EXPECT_EQ(probe.presses, c.presses);
  EXPECT_EQ(probe.releases, c.releases);
  EXPECT_EQ(probe.phases, c.phases);
}

// The box ends at 360 and 330, so (359, 329) tests the last point inside, and (500, 300) is well
// outside. Leaving the box lifts the face but keeps the touch: coming back to (350, 320) presses
// it again without a second on_press. In began_elsewhere the touch starts off the button, so
// sliding onto it presses nothing and sends it no phase at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonTouches,
    ::testing::Values(ButtonCase{"tap_inside",
                                 {{Step::Press, {300, 300}, true}, {Step::Release, {}, false}},
                                 1,
                                 1,
                                 {"began", "ended"}},
                      ButtonCase{"corner_inside",
                                 {{Step::Press, {359, 329}, true}, {Step::Release, {}, false}},
                                 1,
                                 1,
                                 {"began", "ended"}},
                      ButtonCase{"released_outside",
                                 {{Step::Press, {300, 300}, true},
                                  {Step::Move, {500, 300}, false},
                                  {Step::Release, {}, false}},
                                 1,
                                 0,
                                 {"began", "moved", "ended"}},
                      ButtonCase{"out_and_back_in",
                                 {{Step::Press, {300, 300}, true},
                                  {Step::Move, {500, 300}, false},
                                  {Step::Move, {350, 320}, true},
                                  {Step::Release, {}, false}},
                                 1,
                                 1,
                                 {"began", "moved", "moved", "ended"}},
                      ButtonCase{"cancelled",
                                 {{Step::Press, {300, 300}, true}, {Step::Cancel, {}, false}},
                                 1,
                                 0,
                                 {"began", "cancelled"}},
                      ButtonCase{"began_elsewhere",
                                 {{Step::Press, {500, 300}, false},
                                  {Step::Move, {300, 300}, false},
                                  {Step::Release, {}, false}},
                                 0,
                                 0,
                                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The box lies under the button and covers it fully, so it shows who received the touch. While the
// button is disabled the tap gives the box two entries, began and ended; once enabled, the button
// takes the tap and the count stays at two.
TEST_F(StageTest, DisabledButtonLetsTouchesThrough) {
  std::vector<std::string> below;
  auto under = box(stage().scene_layer().get(), "under", 300, 300, 400, 400);
  under->add_touch_listener([&](const TouchEvent& ev) {
    below.push_back(phase_name(ev.phase));
    return true;
  });
  ButtonProbe probe(ok_button());
  probe.button->set_enabled(false);
  tap({300, 300});
  EXPECT_EQ(probe.presses, 0);
  EXPECT_EQ(probe.releases, 0);
  EXPECT_FALSE(probe.button->pressed());
  EXPECT_EQ(below, (std::vector<std::string>{"began", "ended"}));

  probe.button->set_enabled(true);
  tap({300, 300});
  EXPECT_EQ(probe.releases, 1);
  EXPECT_EQ(below.size(), 2u);
}

// Disabling has to act at once, not at the end of the touch: the pressed face goes and the touch
// loses its focus object. The later release then has no button to reach. The ASSERT makes sure
// there was a press to drop.
TEST_F(StageTest, DisablingAPressedButtonDropsItsRelease) {
  ButtonProbe probe(ok_button());
  int id = press({300, 300});
  ASSERT_TRUE(probe.button->pressed());
  probe.button->set_enabled(false);
  EXPECT_FALSE(probe.button->pressed());
  EXPECT_EQ(input().focus(id), nullptr);
  release(id);
  EXPECT_EQ(probe.releases, 0);
}

TEST_F(StageTest, ButtonRemovedByItsOwnPressIsSafe) {
  // A dialog that closes on press: the rest of the touch reaches nothing.
  std::vector<std::string> below;
  auto under = box(stage().scene_layer().get(), "under", 300, 300, 400, 400);
  under->add_touch_listener([&](const TouchEvent& ev) {
    below.push_back(phase_name(ev.phase));
    return true;
  });
  auto dialog = display::new_group(stage().top_layer().get());
  ButtonProbe probe(ok_button(), dialog.get());
  // Replaces the counting handler of the probe, so presses stays 0 in this test. The local dialog
  // and probe.button still hold the objects after removal, which is why the button can be asked
  // whether it is removed.
  probe.button->on_press = [&](const TouchEvent&) { dialog->remove_self(); };
  int id = press({300, 300});
  EXPECT_TRUE(probe.button->removed());
  move(id, {310, 300});
  release(id);
  EXPECT_EQ(probe.releases, 0);
  EXPECT_TRUE(probe.phases.empty());  // handlers went with the button
  EXPECT_TRUE(below.empty());
}

// left and top win over the x and y of 300 that ok_button sets. With a size of 120 x 60 the centre
// lands at 100 + 60 = 160 and 50 + 30 = 80, and the bounds run to 220 and 110.
TEST_F(StageTest, ButtonPlacement) {
  ButtonOptions o = ok_button();
  o.left = 100;
  o.top = 50;
  auto b = widget::new_button(stage().scene_layer().get(), o);
  EXPECT_FLOAT_EQ(b->x, 160);
  EXPECT_FLOAT_EQ(b->y, 80);
  Bounds cb = b->content_bounds();
  EXPECT_FLOAT_EQ(cb.x_min, 100);
  EXPECT_FLOAT_EQ(cb.y_min, 50);
  EXPECT_FLOAT_EQ(cb.x_max, 220);
  EXPECT_FLOAT_EQ(cb.y_max, 110);
  // What it was made from is on its faces, so a lookup by file finds one object per button.
  EXPECT_EQ(
      find_all_if([](const DisplayObject& o) { return o.source == "assets/test/ok-default.png"; },
                  test_support::Visibility::Any)
          .size(),
      1u);
  EXPECT_EQ(find_source("assets/test/ok-default.png"), b->default_image());

  // Anchored at its bottom-right corner, x, y unchanged: the face moves up and left.
  int releases = 0;
  b->on_release = [&](const TouchEvent&) { ++releases; };
  b->set_anchor(1, 1);
  // With the corner at (160, 80) the face covers 40..160 x 20..80, so (150, 70) hits. The next
  // point, (170, 90), was inside the old box of 100..220 x 50..110 and must now miss, which shows
  // that the touch area moved along with the picture.
  tap({150, 70});
  EXPECT_EQ(releases, 1);
  tap({170, 90});
  EXPECT_EQ(releases, 1);
  EXPECT_FLOAT_EQ(b->default_image()->content_bounds().x_max, 160);
}

// No files and no size are given, so the label alone decides the width. The tap is aimed at the
// text object inside the button and must still count as a release of the button.
TEST_F(StageTest, LabelOnlyButtonIsSizedByItsLabel) {
  ButtonOptions o;
  o.label = "SPIN";
  o.font_size = 30;
  o.x = 480;
  o.y = 320;
  auto b = widget::new_button(stage().scene_layer().get(), o);
  ASSERT_TRUE(b->label_text());
  EXPECT_EQ(b->label(), "SPIN");
  EXPECT_GT(b->width(), 0);
  EXPECT_FLOAT_EQ(b->width(), b->label_text()->width());
  int releases = 0;
  b->on_release = [&](const TouchEvent&) { ++releases; };
  tap(*find_text("SPIN"));
  EXPECT_EQ(releases, 1);
}

// [SECTION] Switch --------------------------------------------------------------------------------

TEST_F(StageTest, CheckboxTogglesOnReleaseInside) {
  SwitchOptions o;
  o.id = "Checkbox";
  o.initial_on = true;
  o.x = 200;
  o.y = 200;
  auto sw = widget::new_switch(stage().scene_layer().get(), o);
  std::vector<bool> seen;
  // Reads the state from inside the handler, so it also checks the order: the switch flips first
  // and reports afterwards. Starting from on, the first tap is seen as false and the second as
  // true. The last touch ends 100 points away, so it adds no entry and leaves the switch on.
  sw->on_release = [&](const TouchEvent& ev) {
    seen.push_back(static_cast<Switch*>(ev.target)->is_on());
  };
  tap({200, 200});
  tap({205, 195});
  int id = press({200, 200});
  move(id, {300, 200});
  release(id);  // outside: no change
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_TRUE(sw->is_on());
}

// The switches exclude each other through their common parent group; nothing else links them. Only
// the first starts on, so the state begins as "100".
TEST_F(StageTest, RadioSwitchesOfAGroupExcludeEachOther) {
  auto group = display::new_group(stage().scene_layer().get());
  std::vector<SwitchPtr> radios;
  for (int i = 0; i < 3; ++i) {
    SwitchOptions o;
    o.id = std::to_string(i);
    o.style = SwitchStyle::Radio;
    o.initial_on = i == 0;
    o.x = 100 + 100 * i;
    o.y = 300;
    radios.push_back(widget::new_switch(group.get(), o));
  }
  auto states = [&] {
    std::string s;
    for (auto& r : radios) s += r->is_on() ? '1' : '0';
    return s;
  };
  // The rows build on each other, so their order matters. The second tap on switch 1 checks that a
  // radio switch which is already on stays on instead of toggling off as a checkbox would.
  struct {
    int tapped;
    const char* after;
  } steps[] = {{1, "010"}, {1, "010"}, {2, "001"}, {0, "100"}};
  for (auto& step : steps) {
    tap(*radios[static_cast<std::size_t>(step.tapped)]);
    EXPECT_EQ(states(), step.after) << "after tapping " << step.tapped;
  }
  // Setting the state from code must clear the others too: "100" becomes "001" without a touch.
  radios[2]->set_state(true);
  EXPECT_EQ(states(), "001");
}

// [SECTION] ScrollView ----------------------------------------------------------------------------

// A strip 960 x 200 (top 100) of ten 120 x 60 buttons, 200 apart, on the stage at x 100 + 200 i.
struct Strip {
  ScrollViewPtr view;
  std::vector<std::unique_ptr<ButtonProbe>> tiles;
  std::vector<std::string> scrolls;

  // The options are taken by value and only the box is overwritten, so a caller can choose
  // disabled axes or a drag threshold and still get the same layout. A tile's y of 100 counts from
  // the top of the view, which puts it at 200 on the stage.
  explicit Strip(ScrollViewOptions o = {}) {
    o.left = 0;
    o.top = 100;
    o.width = 960;
    o.height = 200;
    view = widget::new_scroll_view(stage().scene_layer().get(), o);
    for (int i = 0; i < 10; ++i) {
      ButtonOptions b = ok_button(100.f + 200.f * static_cast<float>(i), 100);
      b.id = "tile" + std::to_string(i);
      // The handlers of a probe point back at it, so it must not move when the vector grows.
      // unique_ptr keeps each one at a fixed address.
      tiles.push_back(std::make_unique<ButtonProbe>(b, &view->content()));
    }
    view->on_scroll = [this](const ScrollEvent& ev) {
      const char* p = ev.phase == ScrollPhase::Began   ? "began"
                      : ev.phase == ScrollPhase::Moved ? "moved"
                                                       : "ended";
      // The limit is tested before the phase, so an event that hits an edge is logged by its
      // direction alone. Plain moves are left out, which keeps the expected lists independent of
      // how many steps a drag has.
      if (ev.limit_reached)
        scrolls.push_back(std::string("limit:") + ev.direction);
      else if (ev.phase != ScrollPhase::Moved)
        scrolls.push_back(p);
    };
  }
};

// delta is the whole way of the finger, split evenly over steps. content_x is where the content
// must rest afterwards, which is less than delta when the threshold or a limit uses up part of it.
struct DragCase {
  const char* name;
  bool vertical_disabled, horizontal_disabled;
  Point delta;
  int steps;
  int releases;
  bool cancelled;
  float content_x;
  std::vector<std::string> scrolls;
};
void PrintTo(const DragCase& c, std::ostream* os) {
  *os << c.name;
}

class StripDrags : public StageTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(StripDrags, ADragPastTheThresholdTakesTheTouchFromTheButton) {
  const DragCase& c = GetParam();
  ScrollViewOptions o;
  o.vertical_scroll_disabled = c.vertical_disabled;
  o.horizontal_scroll_disabled = c.horizontal_disabled;
  Strip strip(o);
  ButtonProbe& tile = *strip.tiles[1];  // at 300, 200 on the stage
  Point from = centre(*tile.button);
  ASSERT_NEAR(from.x, 300, 0.01);
  ASSERT_NEAR(from.y, 200, 0.01);
  drag(*tile.button, c.delta, c.steps);
  EXPECT_EQ(tile.releases, c.releases);
  // A last phase of "cancelled" shows that the view took the touch away from the tile. The check
  // for an empty list comes first because back() on an empty vector is undefined.
  bool cancelled = !tile.phases.empty() && tile.phases.back() == "cancelled";
  EXPECT_EQ(cancelled, c.cancelled);
  EXPECT_FALSE(tile.button->pressed());
  EXPECT_NEAR(strip.view->content_position().x, c.content_x, 0.01);
  EXPECT_FLOAT_EQ(strip.view->content_position().y, 0);
  EXPECT_EQ(strip.scrolls, c.scrolls);
}

// The drags of 100 move 10 points a step. The first step only reaches the threshold of 10; the
// second passes it and hands the touch to the view, so the eight steps left give -80. Dragging
// right from the start has no room, so the content stays at 0 and reports the limit. The tiles end
// at 130 in a view 200 high, so a free view has no vertical room either and reports "limit:down".
INSTANTIATE_TEST_SUITE_P(
    Cases, StripDrags,
    ::testing::Values(
        DragCase{"small_move_is_a_press", true, false, {5, 0}, 1, 1, false, 0, {}},
        // Taken at the second step (20 > 10), followed from there on.
        DragCase{"drag_left", true, false, {-100, 0}, 10, 0, true, -80, {"began", "ended"}},
        DragCase{"drag_right_at_the_start",
                 true,
                 false,
                 {100, 0},
                 10,
                 0,
                 true,
                 0,
                 {"began", "limit:right", "ended"}},
        // Vertical travel on a strip that only scrolls sideways stays the button's.
        DragCase{"vertical_on_horizontal_strip", true, false, {0, 25}, 3, 1, false, 0, {}},
        DragCase{"vertical_on_free_view",
                 false,
                 false,
                 {0, 30},
                 3,
                 0,
                 true,
                 0,
                 {"began", "limit:down", "ended"}},
        // Neither axis scrolls: the drag is still taken and reported as a limit.
        DragCase{"swipe_on_fixed_strip",
                 true,
                 true,
                 {-100, 0},
                 10,
                 0,
                 true,
                 0,
                 {"began", "limit:left", "ended"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageTest, DragOnTheBackgroundScrollsAtOnceAndStopsAtTheLimits) {
  Strip strip;
  // Content reaches 1960 (the last tile's right edge): the view scrolls to -1000 at most.
  EXPECT_FLOAT_EQ(strip.view->scroll_limits().x, -1000);
  // At y 120 the finger is above the tiles, which begin at 170, so there is no button to take the
  // touch from and no threshold to pass. All six steps of 10 count, giving -60 rather than the -40
  // left after a takeover.
  drag({10, 120}, {-50, 120}, 6);
  EXPECT_NEAR(strip.view->content_position().x, -60, 0.01);
  // Each step asks for 290 points, so the fourth would reach -60 - 1160 = -1220 and is held at
  // -1000. The remaining steps push against the same edge, yet "limit:left" is logged only once.
  drag({900, 120}, {-2000, 120}, 10);
  EXPECT_FLOAT_EQ(strip.view->content_position().x, -1000);
  EXPECT_EQ(strip.scrolls,
            (std::vector<std::string>{"began", "ended", "began", "limit:left", "ended"}));
  // Tiles moved with the content.
  EXPECT_NEAR(centre(*strip.tiles[9]->button).x, 1900 - 1000, 0.01);
}

TEST_F(StageTest, ScrollViewClipsTouchesToItsBox) {
  Strip strip;
  // Tile 5 sits at x 1100, beyond the view's right edge (960).
  tap({1100, 200});
  EXPECT_EQ(strip.tiles[5]->releases, 0);
  // Brings tile 5 from 1100 to 700, inside the view. The tap there works, so the miss before came
  // from the clipping and not from the tile.
  strip.view->scroll_to_position(-400, std::nullopt);
  tap({700, 200});
  EXPECT_EQ(strip.tiles[5]->releases, 1);
}

TEST_F(StageTest, TileHandlerCanHandTheTouchToTheScroller) {
  // The scroller's own threshold is out of reach; the tile hands over after 15 points.
  ScrollViewOptions o;
  o.vertical_scroll_disabled = true;
  o.drag_threshold = 1000;
  Strip strip(o);
  ButtonProbe& tile = *strip.tiles[1];
  // This replaces the handler of the probe, so it has to log the phases itself. The log entry
  // comes before take_focus, so the move that hands the touch over is still listed ahead of the
  // "cancelled" it causes.
  tile.button->on_event = [&](const TouchEvent& ev) {
    tile.phases.push_back(phase_name(ev.phase));
    if (ev.phase == TouchPhase::Moved && std::abs(ev.x - ev.x_start) > 15)
      strip.view->take_focus(ev);
  };
  drag({300, 200}, {200, 200}, 10);  // handed over at the second step (20 points)
  EXPECT_EQ(tile.phases, (std::vector<std::string>{"began", "moved", "moved", "cancelled"}));
  EXPECT_EQ(tile.releases, 0);
  // Two of the ten steps pass before the view has the touch; the other eight move the content by
  // 10 each.
  EXPECT_NEAR(strip.view->content_position().x, -80, 0.01);
}

// A scroll size of 0 leaves the extent to the content. The limits are the furthest positions of
// the content, so they are zero or negative.
struct LimitCase {
  const char* name;
  float scroll_width, scroll_height;
  Point content_far;  // far corner of the content's one object
  Point limits;
};
void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.name;
}

class ScrollLimits : public StageTest, public ::testing::WithParamInterface<LimitCase> {};

// On each axis the limit is the view size minus the larger of the scroll size and the content
// extent, and never above 0. The view covers 80..560 vertically, so the drag that starts at y 500
// begins inside it.
TEST_P(ScrollLimits, TheScrollSizeOrTheContentWhicheverIsLarger) {
  const LimitCase& c = GetParam();
  // A grid view 625 x 480.
  ScrollViewOptions o;
  o.x = 480;
  o.y = 320;
  o.width = 625;
  o.height = 480;
  o.scroll_width = c.scroll_width;
  o.scroll_height = c.scroll_height;
  o.horizontal_scroll_disabled = true;
  auto view = widget::new_scroll_view(stage().scene_layer().get(), o);
  // Centring the box at half its own size puts its near corner on the content's origin, so its far
  // corner is exactly content_far.
  box(&view->content(), "card", c.content_far.x / 2, c.content_far.y / 2, c.content_far.x,
      c.content_far.y);
  EXPECT_FLOAT_EQ(view->scroll_limits().x, c.limits.x);
  EXPECT_FLOAT_EQ(view->scroll_limits().y, c.limits.y);
  // A long drag up stops at the lower limit.
  drag({480, 500}, {480, -2000}, 4);
  EXPECT_FLOAT_EQ(view->content_position().y, c.limits.y);
  EXPECT_FLOAT_EQ(view->content_position().x, 0);
}

// With a view 480 high, a scroll height of 700 gives 480 - 700 = -220, and content of 900 outgrows
// it for -420. Content of 600 x 400 fits, so nothing scrolls. The wide case gives 625 - 1000 =
// -375 although sideways scrolling is disabled: the limit describes the sizes, while the position
// stays at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollLimits,
    ::testing::Values(LimitCase{"scroll_height_beyond_content", 0, 700, {300, 150}, {0, -220}},
                      LimitCase{"content_beyond_scroll_height", 0, 700, {600, 900}, {0, -420}},
                      LimitCase{"content_fits", 0, 0, {600, 400}, {0, 0}},
                      LimitCase{"wide_content", 0, 0, {1000, 480}, {-375, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageTest, ScrollToPositionMovesOverTime) {
  Strip strip;
  // Linear easing makes the midpoint predictable: 400 of 800 is half of -500. The tolerance of 15
  // allows for the position being updated in frames. By 900 the move is over, so the end position
  // must be exact.
  strip.view->scroll_to_position(-500, std::nullopt, 800, Easing::Linear);
  advance(400);
  EXPECT_NEAR(strip.view->content_position().x, -250, 15);
  advance(500);
  EXPECT_FLOAT_EQ(strip.view->content_position().x, -500);
}

// [SECTION] TextField -----------------------------------------------------------------------------

const char* input_phase(TextInputPhase p) {
  switch (p) {
    case TextInputPhase::Began:
      return "began";
    case TextInputPhase::Editing:
      return "editing";
    case TextInputPhase::Ended:
      return "ended";
    case TextInputPhase::Submitted:
      return "submitted";
  }
  return "?";
}

struct FieldProbe {
  TextFieldPtr field;
  std::vector<std::string> log;
  explicit FieldProbe(float x = 480, float y = 200) {
    field = native::new_text_field(stage().scene_layer().get(), x, y, 300, 42);
    field->on_input = [this](const TextInputEvent& ev) {
      EXPECT_EQ(ev.target, field.get());
      std::string line = input_phase(ev.phase);
      line += ":" + ev.text;
      // Only an edit carries a difference worth logging, so the other phases stay short, as in
      // "began:". ev.text is the text after the change and old_text the one before it.
      if (ev.phase == TextInputPhase::Editing)
        line += " old=" + ev.old_text + " new=" + ev.new_characters +
                " at=" + std::to_string(ev.start_position) +
                " del=" + std::to_string(ev.num_deleted);
      log.push_back(line);
    };
  }
};

TEST_F(StageTest, TextFieldEventsFromTouchToDismissal) {
  FieldProbe probe;
  probe.field->set_placeholder("Email");
  std::vector<std::string> keys;
  input().add_key_listener([&](const KeyEvent& ev) {
    keys.push_back(ev.name);
    return true;
  });
  EXPECT_FALSE(type("x"));  // no focus yet
  EXPECT_TRUE(find_text("Email"));

  tap(*probe.field);
  EXPECT_TRUE(probe.field->focused());
  EXPECT_TRUE(type("ab"));
  EXPECT_FALSE(find_text("Email"));  // the placeholder hides once there is text
  type("\xE2\x82\xAC");              // one three-byte character
  key("deleteBack");
  key("enter");
  key("a");  // the keyboard's own while it is up
  key("back");
  EXPECT_FALSE(probe.field->focused());
  EXPECT_EQ(keyboard_focus(), nullptr);
  key("back");  // now a key event again

  // The euro sign takes three bytes but is deleted as one character, so its removal logs del=1.
  // Enter only submits; the field keeps its focus until "back" ends it. The plain "a" key sends no
  // edit, because text arrives through type() and not through key().
  EXPECT_EQ(probe.log, (std::vector<std::string>{
                           "began:",
                           "editing:ab old= new=ab at=0 del=0",
                           "editing:ab\xE2\x82\xAC old=ab new=\xE2\x82\xAC at=2 del=0",
                           "editing:ab old=ab\xE2\x82\xAC new= at=2 del=1",
                           "submitted:ab",
                           "ended:ab",
                       }));
  // deleteBack, enter and a were pressed while the field had focus, and none of them reached the
  // key listener.
  EXPECT_EQ(keys, (std::vector<std::string>{"back", "back"}));
  EXPECT_EQ(probe.field->text(), "ab");
}

struct TypingCase {
  const char* name;
  InputType type;
  const char* typed;
  const char* text;
};
void PrintTo(const TypingCase& c, std::ostream* os) {
  *os << c.name;
}

class Typing : public StageTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, TheKeyboardOfTheInputTypeLimitsWhatIsTyped) {
  const TypingCase& c = GetParam();
  FieldProbe probe;
  probe.field->input_type = c.type;
  // Gives the field focus directly, without a touch. The input type is set before anything is
  // typed, because it filters the characters as they come in.
  set_keyboard_focus(probe.field.get());
  type(c.typed);
  EXPECT_EQ(probe.field->text(), c.text);
}

// Characters that do not fit are dropped one by one and the rest is kept, so "12a3.4" leaves
// "1234". A decimal keeps its first point only: "1.2.3" becomes "1.23". The last case ends after
// two bytes of a three-byte character, and the incomplete piece is dropped. One literal is split
// before its "e" because a hex escape would otherwise read that letter as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Typing,
    ::testing::Values(TypingCase{"number", InputType::Number, "12a3.4", "1234"},
                      TypingCase{"decimal", InputType::Decimal, "1.2.3", "1.23"},
                      TypingCase{"phone", InputType::Phone, "+1 (555) 12x#", "+1 (555) 12#"},
                      TypingCase{"email", InputType::Email, "a.b@c.de", "a.b@c.de"},
                      TypingCase{"default_keeps_letters", InputType::Default,
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e"},
                      TypingCase{"control_characters", InputType::Default, "a\tb\x7F", "ab"},
                      TypingCase{"cut_off_character", InputType::Default, "ok\xE2\x82", "ok"}),
    [](const auto& info) { return std::string(info.param.name); });

// Focusing the same field twice must not log a second "began:". Tapping b ends a first, since only
// one field holds the keyboard. Removing b clears the focus, so typing afterwards finds no field.
TEST_F(StageTest, KeyboardFocusMovesBetweenFieldsAndGoesWithARemovedField) {
  FieldProbe a(480, 100), b(480, 300);
  set_keyboard_focus(a.field.get());
  set_keyboard_focus(a.field.get());  // already focused: nothing
  tap(*b.field);
  EXPECT_EQ(keyboard_focus(), b.field.get());
  b.field->remove_self();
  EXPECT_EQ(keyboard_focus(), nullptr);
  EXPECT_FALSE(type("z"));
  EXPECT_EQ(a.log, (std::vector<std::string>{"began:", "ended:"}));
  EXPECT_EQ(b.log, (std::vector<std::string>{"began:"}));  // no event once removed
}

// Text set from code is shown and stored like typed text but stays silent, so a handler may call
// set_text without setting itself off.
TEST_F(StageTest, SetTextSendsNoEvent) {
  FieldProbe probe;
  probe.field->set_text("preset");
  EXPECT_EQ(probe.field->text(), "preset");
  EXPECT_TRUE(probe.log.empty());
  EXPECT_TRUE(find_text("preset"));
}

// [SECTION] Alert ---------------------------------------------------------------------------------

struct AlertCase {
  const char* name;
  std::vector<std::string> buttons;
  const char* pressed;
  int index;
};
void PrintTo(const AlertCase& c, std::ostream* os) {
  *os << c.name;
}

class Alerts : public StageTest, public ::testing::WithParamInterface<AlertCase> {};

// The callback checks that no alert is open while it runs, so a handler can open another one
// straight away. Cancelling by the old id afterwards must not report a second event.
TEST_P(Alerts, PressingAButtonClosesTheAlertAndReportsIts1BasedIndex) {
  const AlertCase& c = GetParam();
  std::vector<AlertEvent> events;
  AlertId id =
      native::show_alert("Exit", "Do you want to leave?", c.buttons, [&](const AlertEvent& ev) {
        EXPECT_EQ(native::open_alerts(), 0u);  // closed first
        events.push_back(ev);
      });
  EXPECT_EQ(native::open_alerts(), 1u);
  // ASSERT rather than EXPECT, because a missing text would otherwise be dereferenced by the tap
  // below.
  ASSERT_TRUE(find_text("Exit")) << dump();
  ASSERT_TRUE(find_text("Do you want to leave?"));
  ASSERT_TRUE(find_text(c.pressed)) << dump();
  tap(*find_text(c.pressed));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].action, AlertAction::Clicked);
  EXPECT_EQ(events[0].index, c.index);
  EXPECT_EQ(events[0].id, id);
  EXPECT_FALSE(find_text("Exit", test_support::Visibility::Any));
  native::cancel_alert(id);  // already closed: no second call
  EXPECT_EQ(events.size(), 1u);
}

// The index follows the place in the list passed in, starting at 1: "OK" is 1 and "Cancel" is 2,
// whatever the label says.
INSTANTIATE_TEST_SUITE_P(Cases, Alerts,
                         ::testing::Values(AlertCase{"first", {"OK", "Cancel"}, "OK", 1},
                                           AlertCase{"second", {"OK", "Cancel"}, "Cancel", 2},
                                           AlertCase{"single", {"Close"}, "Close", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box covers the full 960 x 640, so both taps would reach it if the alert let them through:
// one in a corner, one in the middle of the stage.
TEST_F(StageTest, AlertSwallowsTouchesBelowUntilItCloses) {
  auto under = box(stage().scene_layer().get(), "under", 480, 320, 960, 640);
  int touches = 0, taps = 0;
  under->add_touch_listener([&](const TouchEvent&) { return ++touches, true; });
  under->add_tap_listener([&](const TapEvent&) { return ++taps, true; });
  std::vector<AlertEvent> events;
  AlertId id = native::show_alert("Title", "Message", {"A", "B", "C"},
                                  [&](const AlertEvent& ev) { events.push_back(ev); });
  EXPECT_FALSE(find_text("C", test_support::Visibility::Any));  // two buttons at most
  tap({20, 20});
  tap({480, 320});
  EXPECT_EQ(touches, 0);
  EXPECT_EQ(taps, 0);
  // Cancelling from code still calls the handler, with index 0, which no button can have because
  // they count from 1.
  native::cancel_alert(id);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].action, AlertAction::Cancelled);
  EXPECT_EQ(events[0].index, 0);
  tap({20, 20});
  // One tap gives the touch listener two calls, began and ended, but the tap listener only one.
  EXPECT_EQ(touches, 2);
  EXPECT_EQ(taps, 1);
}

}  // namespace
