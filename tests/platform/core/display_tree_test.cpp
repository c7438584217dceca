/*
 * Builds small trees of display objects and checks the bookkeeping that needs no drawing: child
 * order, parents, removal, coordinate conversion, bounds, inherited state and the text dump. Most
 * objects start without a parent and join a group through insert(), which also takes them out of
 * the group they were in. Removal is final in these tests: it goes down through a group's
 * children, drops touch listeners and also reaches whatever is inserted afterwards. Geometry is
 * checked with numbers that can be worked out by hand from position, rotation, scale and anchor.
 */
#include <gtest/gtest.h>

#include "platform/display.hpp"
#include "platform/transition.hpp"

using namespace platform;

namespace {
std::shared_ptr<DisplayObject> box(float w, float h, const std::string& name) {
  auto o = std::make_shared<DisplayObject>();
  o->set_width(w);
  o->set_height(h);
  o->name = name;
  return o;
}

// Joins the names from the first child to the last, so one string comparison checks the whole
// order.
std::string names(const Group& g) {
  std::string s;
  for (auto& c : g.children()) s += c->name;
  return s;
}
}  // namespace

TEST(DisplayTree, InsertOrderIndexFrontAndBack) {
  auto g = display::new_group();
  auto a = box(1, 1, "a"), b = box(1, 1, "b"), c = box(1, 1, "c");
  g->insert(a);
  g->insert(b);
  // Index 1 is the first place, so c goes before a and b. An index past the end, such as 99 with
  // three children, appends.
  g->insert(1, c);
  EXPECT_EQ(names(*g), "cab");
  g->insert(99, box(1, 1, "d"));
  EXPECT_EQ(names(*g), "cabd");
  // The front is the end of the child list and the back is its start.
  c->to_front();
  EXPECT_EQ(names(*g), "abdc");
  b->to_back();
  EXPECT_EQ(names(*g), "badc");
  // Inserting into another group moves it.
  auto other = display::new_group();
  other->insert(a);
  EXPECT_EQ(names(*g), "bdc");
  EXPECT_EQ(a->parent(), other.get());
}

TEST(DisplayTree, RemovingTwiceDoesNothingAndTheObjectKnows) {
  auto g = display::new_group();
  auto a = box(1, 1, "a");
  auto inner = display::new_group(g.get());
  auto deep = box(1, 1, "deep");
  inner->insert(deep);
  g->insert(a);
  a->remove_self();
  EXPECT_TRUE(a->removed());
  EXPECT_EQ(a->parent(), nullptr);
  a->remove_self();
  // The child left is inner; a second removal that took something again would change this count.
  EXPECT_EQ(g->num_children(), 1);
  // Removing a group removes what it holds.
  g->remove_self();
  EXPECT_TRUE(inner->removed());
  EXPECT_TRUE(deep->removed());
  g->remove_self();
}

TEST(DisplayTree, WhatJoinsARemovedGroupIsRemovedToo) {
  runtime().use_virtual_clock();
  auto g = display::new_group();
  g->remove_self();
  auto late = box(4, 4, "late");
  late->add_touch_listener([](const TouchEvent&) { return true; });
  g->insert(late);
  EXPECT_TRUE(late->removed());
  EXPECT_FALSE(late->has_touch_listeners());
  // For a removed object no transition starts, and the id returned is 0.
  EXPECT_EQ(transition::to(late, {.x = 10.f, .time = 100}), 0u);
}

TEST(DisplayTree, ListenersRemovedWithTheObject) {
  auto a = box(10, 10, "a");
  int calls = 0;
  a->add_touch_listener([&](const TouchEvent&) {
    ++calls;
    return true;
  });
  // The listener's true comes back as the result. After removal no listener is left to answer, so
  // the result is false and calls stays at 1.
  EXPECT_TRUE(a->dispatch_touch({}));
  a->remove_self();
  EXPECT_FALSE(a->dispatch_touch({}));
  EXPECT_EQ(calls, 1);
}

TEST(DisplayTree, ContentToLocalThroughScaledAndRotatedGroups) {
  auto outer = display::new_group();
  outer->x = 100;
  outer->y = 50;
  outer->x_scale = 2;
  outer->y_scale = 2;
  auto inner = display::new_group(outer.get());
  inner->rotation = 90;
  auto o = box(20, 10, "o");
  o->x = 10;
  inner->insert(o);
  // o's local origin: rotate (10, 0) by 90 degrees -> (0, 10), scale 2 -> (0, 20), move.
  Point c = o->local_to_content({0, 0});
  EXPECT_NEAR(c.x, 100, 1e-4);
  EXPECT_NEAR(c.y, 70, 1e-4);
  auto back = o->content_to_local(c);
  ASSERT_TRUE(back);
  EXPECT_NEAR(back->x, 0, 1e-4);
  EXPECT_NEAR(back->y, 0, 1e-4);
  // A point 5 units right in o's frame is 10 content units down after the turn and scale.
  auto p = o->content_to_local({100, 80});
  // The steps undone in turn: (100, 80) less outer's position is (0, 30), halved (0, 15), turned
  // back (15, 0), less o's x of 10 gives (5, 0).
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 5, 1e-4);
  EXPECT_NEAR(p->y, 0, 1e-4);
  EXPECT_TRUE(o->hit_local(*p));
  // A zero scale has no inverse.
  outer->x_scale = 0;
  // The result is empty then, so a caller has to test it before reading a point from it.
  EXPECT_FALSE(o->content_to_local({100, 80}));
}

TEST(DisplayTree, AnchorsPlaceTheBoxAndBoundsFollowTheTree) {
  struct Case {
    float ax, ay;
    Bounds expected;
  };
  const Case cases[] = {
      {0.5f, 0.5f, {-10, -5, 10, 5}},
      {0, 0, {0, 0, 20, 10}},
      {1, 1, {-20, -10, 0, 0}},
  };
  for (const auto& c : cases) {
    auto o = box(20, 10, "o");
    // The anchor is the share of the size that lies before the origin: x_min is -ax * 20 and x_max
    // is (1 - ax) * 20, so an anchor of 1 gives -20..0.
    o->anchor_x = c.ax;
    o->anchor_y = c.ay;
    Bounds b = o->local_box();
    EXPECT_FLOAT_EQ(b.x_min, c.expected.x_min);
    EXPECT_FLOAT_EQ(b.y_min, c.expected.y_min);
    EXPECT_FLOAT_EQ(b.x_max, c.expected.x_max);
    EXPECT_FLOAT_EQ(b.y_max, c.expected.y_max);
  }
  auto g = display::new_group();
  auto a = box(20, 10, "a");
  auto b = box(20, 10, "b");
  b->x = 100;
  g->insert(a);
  g->insert(b);
  // Both boxes are centred on their x: a covers -10..10 and b 90..110, together 120.
  EXPECT_FLOAT_EQ(g->width(), 120);
  EXPECT_FLOAT_EQ(g->height(), 10);
  g->x_scale = -1;  // mirrored
  // Mirroring turns -10..110 into 110..-10; the bounds must come back with the smaller value as
  // x_min.
  Bounds cb = g->content_bounds();
  EXPECT_FLOAT_EQ(cb.x_min, -110);
  EXPECT_FLOAT_EQ(cb.x_max, 10);
}

TEST(DisplayTree, VisibilityAndAlphaAreInherited) {
  auto g = display::new_group();
  auto a = box(1, 1, "a");
  g->insert(a);
  g->alpha = 0.5f;
  a->alpha = 0.5f;
  // Alphas multiply down the tree, while one hidden ancestor is enough to hide an object whose own
  // flag is still true.
  EXPECT_FLOAT_EQ(a->effective_alpha(), 0.25f);
  EXPECT_TRUE(a->effectively_visible());
  g->visible = false;
  EXPECT_FALSE(a->effectively_visible());
}

TEST(DisplayTree, DumpListsTheTreeIndented) {
  auto g = display::new_group();
  g->name = "root";
  auto a = box(4, 2, "leaf");
  a->source = "assets/general/coin.png";
  g->insert(a);
  std::string d = display::dump(*g);
  EXPECT_NE(d.find("group 'root'"), std::string::npos);
  // A child's line is indented by two spaces under its group, with the source in brackets after
  // the name.
  EXPECT_NE(d.find("\n  object 'leaf' [assets/general/coin.png]"), std::string::npos);
}
