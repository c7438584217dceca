// Shapes: fills, strokes, rounded corners, gradients, circles, lines, rotation.

#include <gtest/gtest.h>

#include <functional>

#include "platform/display.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "support/render_fixture.hpp"

using namespace platform;

namespace {

using test_support::near;

// Each test puts shapes on the stage with the fixture's layer(), sets their public fields, draws
// with r and reads single pixels back through at(). Coordinates are in stage units with y growing
// downwards, and the sampled points sit a few units either side of an edge, so a wrong size,
// stroke or angle changes a colour. kTol allows two steps of an 8-bit channel for drawn colours,
// while untouched background is compared with tolerance 0. Fields changed between two draws must
// show in the second one.
constexpr float kTol = 2 / 255.f;
const Color kBlack{0, 0, 0, 1}, kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

class ShapeTest : public test_support::RenderTest {};

TEST_F(ShapeTest, RectFillAndCentredStroke) {
  auto rect = display::new_rect(layer(), 480, 320, 200, 100);  // 380..580 x 270..370
  rect->fill = kRed;
  rect->stroke = kBlue;
  rect->stroke_width = 10;  // 5 inside, 5 outside the edge
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 320), kRed, kTol));
  // The left edge is x = 380, so the stroke covers 375..385: 382 and 377 are in it, 372 is
  // background and 390 is fill again.
  EXPECT_TRUE(near(at(382, 320), kBlue, kTol));
  EXPECT_TRUE(near(at(377, 320), kBlue, kTol));
  EXPECT_TRUE(near(at(372, 320), kBlack, 0));
  EXPECT_TRUE(near(at(480, 268), kBlue, kTol));
  EXPECT_TRUE(near(at(390, 320), kRed, kTol));
}

TEST_F(ShapeTest, RotatedRect) {
  auto rect = display::new_rect(layer(), 480, 320, 200, 20);
  rect->fill = kWhite;
  rect->rotation = 90;
  r->draw(stage());
  // Upright, the bar covers 470..490 x 220..420.
  EXPECT_TRUE(near(at(480, 400), kWhite, kTol));
  EXPECT_TRUE(near(at(560, 320), kBlack, 0));
  rect->rotation = 45;
  r->draw(stage());
  // A quarter turn looks the same in either direction, so 45 degrees tests the sign: positive
  // turns clockwise, taking the right end down to the lower right.
  EXPECT_TRUE(near(at(480 + 50, 320 + 50), kWhite, kTol));
  EXPECT_TRUE(near(at(480 + 50, 320 - 50), kBlack, 0));
}

TEST_F(ShapeTest, RoundedRectGradientRunsTopToBottom) {
  auto rr = display::new_rounded_rect(layer(), 480, 320, 200, 200, 40);  // 380..580 x 220..420
  rr->gradient = std::make_pair(kRed, kBlue);
  r->draw(stage());
  // The samples lie 4 units inside a 200-unit run, so the colour has moved only about 2% from its
  // end.
  Color top = at(480, 224), bottom = at(480, 416), mid = at(480, 320);
  EXPECT_GT(top.r, 0.9f);
  EXPECT_LT(top.b, 0.1f);
  EXPECT_GT(bottom.b, 0.9f);
  EXPECT_LT(bottom.r, 0.1f);
  EXPECT_NEAR(mid.r, 0.5f, 0.05f);
  EXPECT_NEAR(mid.b, 0.5f, 0.05f);
  // The corners are round: the box corner stays empty, the edge middle is filled.
  EXPECT_TRUE(near(at(383, 223), kBlack, 0));
  EXPECT_FALSE(near(at(383, 320), kBlack, 0.1f));
  EXPECT_TRUE(rr->hit_local({0, 0}));
  // Local points count from the centre. The corner's arc is centred at (60, -60), and (98, -98) is
  // about 54 from it, beyond the radius of 40.
  EXPECT_FALSE(rr->hit_local({98, -98}));
  EXPECT_TRUE(rr->hit_local({98, 0}));
}

TEST_F(ShapeTest, RoundedRectStrokeAndFlatFill) {
  auto rr = display::new_rounded_rect(layer(), 480, 320, 200, 100, 20);
  rr->fill = kRed;
  rr->stroke = kWhite;
  rr->stroke_width = 6;
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 320), kRed, kTol));
  EXPECT_TRUE(near(at(480, 270), kWhite, kTol));
  EXPECT_TRUE(near(at(380, 320), kWhite, kTol));
  EXPECT_TRUE(near(at(480, 264), kBlack, 0));
}

TEST_F(ShapeTest, CircleFillsItsDisc) {
  auto c = display::new_circle(layer(), 480, 320, 50);
  c->fill = kBlue;
  EXPECT_FLOAT_EQ(c->width(), 100);
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 320), kBlue, kTol));
  EXPECT_TRUE(near(at(480 + 45, 320), kBlue, kTol));
  // (40, 40) is about 56.6 from the centre, past the radius of 50; (30, 30) is about 42.4.
  EXPECT_TRUE(near(at(480 + 40, 320 + 40), kBlack, 0));  // inside the box, outside the disc
  EXPECT_TRUE(c->hit_local({30, 30}));
  EXPECT_FALSE(c->hit_local({40, 40}));
  c->stroke = kRed;
  c->stroke_width = 4;
  r->draw(stage());
  EXPECT_TRUE(near(at(480 + 50, 320), kRed, kTol));
}

TEST_F(ShapeTest, LineExtendsPointByPoint) {
  auto line = display::new_line(layer(), {100, 100}, {300, 100});
  line->stroke_width = 4;
  line->color = kRed;
  EXPECT_FLOAT_EQ(line->x, 100);
  EXPECT_FLOAT_EQ(line->width(), 200);
  r->draw(stage());
  EXPECT_TRUE(near(at(200, 100), kRed, kTol));
  EXPECT_TRUE(near(at(200, 106), kBlack, 0));
  line->append({300, 300});
  ASSERT_EQ(line->points().size(), 3u);
  // Points are stored relative to the first one, which gives the line its x and y: 300 - 100 =
  // 200.
  EXPECT_FLOAT_EQ(line->points()[2].x, 200);
  EXPECT_FLOAT_EQ(line->height(), 200);
  r->draw(stage());
  EXPECT_TRUE(near(at(300, 200), kRed, kTol));
  // The bounds include the line's position, and are those of the points without half the stroke
  // width.
  Bounds b = line->content_bounds();
  EXPECT_FLOAT_EQ(b.x_min, 100);
  EXPECT_FLOAT_EQ(b.y_max, 300);
  line->alpha = 0.5f;
  r->draw(stage());
  EXPECT_NEAR(at(200, 100).r, 0.5f, kTol);
  // Moving the line moves all its points.
  line->x = 150;
  r->draw(stage());
  // The upright part moved from x = 300 to 350, and alpha is still 0.5 over black.
  EXPECT_TRUE(near(at(350, 200), {0.5f, 0, 0, 1}, kTol));
}

}  // namespace
