// Containers clip their children to their box.

#include <gtest/gtest.h>

#include "platform/display.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "support/render_fixture.hpp"

using namespace platform;

namespace {

using test_support::near;

// Two steps of an 8-bit channel, the slack for colours that are drawn. Spots that must stay
// untouched are compared with kBlack at 0.
constexpr float kTol = 2 / 255.f;
const Color kBlack{0, 0, 0, 1}, kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1};

class ContainerTest : public test_support::RenderTest {};

TEST_F(ContainerTest, ClipsChildrenToItsBox) {
  auto box = display::new_container(stage().scene_layer().get(), 100, 60);
  box->x = 480;
  box->y = 320;  // box 430..530 x 290..350
  // The child is 400 wide and high, so the box alone decides where red ends. The red samples near
  // its corners lie 2 and 3 pixels inside; the black ones at x 426 and y 354 lie 4 outside an
  // edge.
  auto big = display::new_rect(box.get(), 0, 0, 400, 400);
  big->fill = kRed;
  auto outside = display::new_rect(stage().scene_layer().get(), 700, 320, 20, 20);
  outside->fill = kGreen;
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 320), kRed, kTol));
  EXPECT_TRUE(near(at(432, 292), kRed, kTol));
  EXPECT_TRUE(near(at(527, 347), kRed, kTol));
  EXPECT_TRUE(near(at(426, 320), kBlack, 0));
  EXPECT_TRUE(near(at(480, 354), kBlack, 0));
  EXPECT_TRUE(near(at(700, 320), kGreen, kTol));  // drawing after the container is not clipped
  // The bounds come from the clipping box, not the child: 480 - 50 = 430, while the child's own
  // left edge would be 280.
  Bounds b = box->content_bounds();
  EXPECT_FLOAT_EQ(b.x_min, 430);
  EXPECT_FLOAT_EQ(b.y_max, 350);
  EXPECT_FLOAT_EQ(box->width(), 100);
}

TEST_F(ContainerTest, ChildrenMoveWithItAndNestedClipsIntersect) {
  auto outer = display::new_container(stage().scene_layer().get(), 200, 200);
  outer->x = 300;
  outer->y = 300;  // 200..400 x 200..400
  auto inner = display::new_container(outer.get(), 200, 200);
  inner->x = 100;  // centred at content 400: 300..500, cut to 300..400
  auto fill = display::new_rect(inner.get(), 0, 0, 500, 500);
  fill->fill = kRed;
  r->draw(stage());
  // x 420 is inside inner's own box but past outer's edge at 400; x 280 is inside outer but left
  // of inner's edge at 300.
  EXPECT_TRUE(near(at(350, 300), kRed, kTol));
  EXPECT_TRUE(near(at(420, 300), kBlack, 0));
  EXPECT_TRUE(near(at(280, 300), kBlack, 0));
  // Moving the outer container moves the clip and the children together.
  outer->x = 500;
  // Outer now spans 400..600 and inner is centred at 600, so red is left at 500..600.
  r->draw(stage());
  EXPECT_TRUE(near(at(550, 300), kRed, kTol));
  EXPECT_TRUE(near(at(350, 300), kBlack, 0));
  // A scaled container clips its scaled box.
  outer->x = 480;
  outer->x_scale = outer->y_scale = 0.5f;  // 430..530; inner centred at 530 -> 480..530
  r->draw(stage());
  // x 470 lies in outer but left of inner; x 535 lies in inner's 480..580 but beyond outer.
  EXPECT_TRUE(near(at(500, 300), kRed, kTol));
  EXPECT_TRUE(near(at(470, 300), kBlack, 0));
  EXPECT_TRUE(near(at(535, 300), kBlack, 0));
}

TEST_F(ContainerTest, HiddenOrTransparentContainerDrawsNothing) {
  auto box = display::new_container(stage().scene_layer().get(), 100, 100);
  box->x = 480;
  box->y = 320;
  auto child = display::new_rect(box.get(), 0, 0, 50, 50);
  child->fill = kRed;
  box->alpha = 0.5f;
  r->draw(stage());
  // The container's alpha reaches the child: half red over the black background.
  EXPECT_NEAR(at(480, 320).r, 0.5f, kTol);
  box->visible = false;
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 320), kBlack, 0));
}

}  // namespace
