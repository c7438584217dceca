// Group masks: what of a group shows is decided by the mask image's opaque area, wherever the
// mask and the group are moved, scaled or turned.

#include <gtest/gtest.h>

#include <functional>

#include "platform/display.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "support/render_fixture.hpp"

using namespace platform;

namespace {

using test_support::near;
using test_support::write_png;

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kBlack{0, 0, 0, 1};
constexpr float kTol = 3 / 255.f;

class GroupMaskTest : public test_support::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // 100 x 60: an opaque white window of 60 x 20 in the middle, transparent around it.
    window = write_png("group_mask_window.png", 100, 60, [](int x, int y) {
      return x >= 20 && x < 80 && y >= 20 && y < 40 ? 0xFFFFFFFFu : 0x00000000u;
    });
    // 100 x 100: a white disc of radius 30 on opaque black.
    disc = write_png("group_mask_disc.png", 100, 100, [](int x, int y) {
      int dx = x - 50, dy = y - 50;
      return dx * dx + dy * dy <= 30 * 30 ? 0xFFFFFFFFu : 0x000000FFu;
    });
    // The background below the masked group, so "not drawn" shows as blue, not black.
    auto bg = display::new_rect(stage().scene_layer().get(), 480, 320, 960, 640);
    bg->fill = kBlue;
  }
  // A group at (480, 320) holding a red 200 x 200 square and a green 20 x 20 one at its origin.
  GroupPtr reel() {
    auto g = display::new_group(stage().scene_layer().get());
    g->x = 480, g->y = 320;
    display::new_rect(g.get(), 0, 0, 200, 200)->fill = kRed;
    display::new_rect(g.get(), 0, 0, 20, 20)->fill = kGreen;
    return g;
  }
  std::string window, disc;
};

TEST_F(GroupMaskTest, OnlyTheMasksOpaqueAreaOfTheGroupShows) {
  auto g = reel();
  g->set_mask(window);
  r->draw(stage());
  // The window spans x 450..510, y 310..330 around the group's origin.
  EXPECT_TRUE(near(at(480, 320), kGreen, kTol));
  EXPECT_TRUE(near(at(455, 312), kRed, kTol));
  EXPECT_TRUE(near(at(505, 328), kRed, kTol));
  for (auto [x, y] : {std::pair{445, 320}, {515, 320}, {480, 305}, {480, 335}, {420, 320}}) {
    EXPECT_TRUE(near(at(x, y), kBlue, kTol)) << x << "," << y;  // outside: not drawn
  }
  EXPECT_TRUE(near(at(480, 200), kBlue, kTol));  // far outside the mask's image
  g->set_mask("");
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 250), kRed, kTol));  // the mask taken off
}

TEST_F(GroupMaskTest, LuminanceAndAlphaBothCount) {
  auto g = reel();
  g->set_mask(disc);
  r->draw(stage());
  EXPECT_TRUE(near(at(480 + 25, 320), kRed, kTol));   // in the disc
  EXPECT_TRUE(near(at(480 + 40, 320), kBlue, kTol));  // black, opaque: hidden
  EXPECT_TRUE(near(at(480 + 40, 320 + 40), kBlue, kTol));
}

TEST_F(GroupMaskTest, TheMaskMovesAndScalesByItsOwnPropertiesAndWithTheGroup) {
  auto g = reel();
  g->set_mask(window);
  g->mask_x = 100;  // the window now spans x 550..610
  r->draw(stage());
  EXPECT_TRUE(near(at(560, 320), kRed, kTol));
  EXPECT_TRUE(near(at(480, 320), kBlue, kTol));

  g->mask_x = 0;
  g->mask_y_scale = 3;  // the window spans y 290..350
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 295), kRed, kTol));
  EXPECT_TRUE(near(at(480, 285), kBlue, kTol));

  g->mask_y_scale = 1;
  g->x = 300, g->y = 200;  // the mask moves with its group
  r->draw(stage());
  EXPECT_TRUE(near(at(300, 200), kGreen, kTol));
  EXPECT_TRUE(near(at(480, 320), kBlue, kTol));
  EXPECT_TRUE(near(at(300, 215), kBlue, kTol));

  g->rotation = 90;  // and turns with it: the window stands upright
  r->draw(stage());
  EXPECT_TRUE(near(at(300, 225), kRed, kTol));
  EXPECT_TRUE(near(at(325, 200), kBlue, kTol));
}

// A scaled mask with partial cover over half-transparent content: each screen column takes the
// cover of the mask column under its centre, and the content's own alpha counts as well.
TEST_F(GroupMaskTest, AScaledSoftMaskCoversEachColumnByTheMaskColumnUnderIt) {
  // 100 x 60: the cover rises from 0 at the left to 1 at the right, in steps of ten columns.
  const std::string ramp = write_png("group_mask_ramp.png", 100, 60, [](int x, int) {
    const std::uint32_t v = static_cast<std::uint32_t>(x / 10 * 255 / 9);
    return (v << 24) | (v << 16) | (v << 8) | 0xFFu;
  });
  auto g = display::new_group(stage().scene_layer().get());
  g->x = 480, g->y = 320;
  display::new_rect(g.get(), 0, 0, 400, 200)->fill = {1, 0, 0, 0.5f};
  g->set_mask(ramp);
  g->mask_x_scale = 2.5f;  // the mask spans x 355..605, each step 25 pixels wide
  r->draw(stage());
  for (int step = 0; step < 10; ++step) {
    for (int x : {355 + step * 25 + 2, 355 + step * 25 + 22}) {
      const float cover = static_cast<float>(step * 255 / 9) / 255.f;
      const float a = 0.5f * cover;
      const Color want{a, 0, 1 - a, 1};
      EXPECT_TRUE(near(at(x, 320), want, 4 / 255.f)) << "step " << step << " x " << x;
    }
  }
  EXPECT_TRUE(near(at(350, 320), kBlue, kTol));
  EXPECT_TRUE(near(at(610, 320), kBlue, kTol));
}

// Two windows cut by one scaled mask file: each follows its own group, also once one moves.
TEST_F(GroupMaskTest, WindowsOfOneScaledMaskEachFollowTheirGroup) {
  auto left = reel(), right = reel();
  left->x = 300, right->x = 660;
  for (const auto& g : {left, right}) {
    g->set_mask(window);
    g->mask_x_scale = 2;  // the window spans 120 x 20 around the group's origin
  }
  r->draw(stage());
  for (int x : {250, 350, 610, 710}) EXPECT_TRUE(near(at(x, 315), kRed, kTol)) << x;
  for (int x : {230, 370, 590, 730}) EXPECT_TRUE(near(at(x, 315), kBlue, kTol)) << x;
  left->x = 400;  // its window now spans x 340..460
  r->draw(stage());
  EXPECT_TRUE(near(at(330, 315), kBlue, kTol));
  EXPECT_TRUE(near(at(450, 315), kRed, kTol));
  EXPECT_TRUE(near(at(710, 315), kRed, kTol));
}

TEST_F(GroupMaskTest, ChildrenMovingInsideAFixedMaskAreCutAtItsEdge) {
  auto g = reel();
  g->set_mask(window);
  auto strip = g->child(1);  // the green square, as a reel symbol
  strip->y = -100;
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 320), kRed, kTol));
  strip->y = 12;  // half of it below the window's lower edge at y 330
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 326), kGreen, kTol));
  EXPECT_TRUE(near(at(480, 336), kBlue, kTol));
}

TEST_F(GroupMaskTest, NestedMasksShowOnlyWhereBothAreOpen) {
  auto outer = display::new_group(stage().scene_layer().get());
  outer->x = 480, outer->y = 320;
  outer->set_mask(window);  // x 450..510, y 310..330
  auto inner = display::new_group(outer.get());
  display::new_rect(inner.get(), 0, 0, 200, 200)->fill = kRed;
  inner->set_mask(disc);
  inner->mask_x = 50;  // disc centred at x 530, radius 30: x 500..560
  r->draw(stage());
  EXPECT_TRUE(near(at(505, 320), kRed, kTol));   // in both
  EXPECT_TRUE(near(at(470, 320), kBlue, kTol));  // in the window only
  EXPECT_TRUE(near(at(540, 320), kBlue, kTol));  // in the disc only
}

TEST_F(GroupMaskTest, AMaskedContainerStillClipsAndAMissingMaskLeavesTheGroupWhole) {
  auto c = display::new_container(stage().scene_layer().get(), 40, 200);
  c->x = 480, c->y = 320;
  display::new_rect(c.get(), 0, 0, 200, 200)->fill = kRed;
  c->set_mask(window);  // the mask is wider (60) than the container (40)
  r->draw(stage());
  EXPECT_TRUE(near(at(495, 320), kRed, kTol));
  EXPECT_TRUE(near(at(505, 320), kBlue, kTol));  // clipped by the container
  EXPECT_TRUE(near(at(480, 300), kBlue, kTol));  // masked

  auto g = reel();
  g->x = 200;
  g->set_mask("assets/missing/no-rule-for-this.png");
  r->draw(stage());
  EXPECT_TRUE(near(at(200, 250), kRed, kTol));
}

TEST_F(GroupMaskTest, AnUnchangedMaskedGroupIsNotDrawnAgain) {
  auto g = reel();
  g->set_mask(window);
  r->draw(stage());
  r->draw(stage());
  EXPECT_FALSE(r->last_frame_drawn());
  g->mask_x = 5;
  r->draw(stage());
  EXPECT_TRUE(r->last_frame_drawn());
}

}  // namespace
