// Image sheets: grid numbering, content-size scaling, trimmed frames, missing sheets.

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

constexpr float kTol = 2 / 255.f;
const Color kBlack{0, 0, 0, 1};

// Distinct colours for cells of a grid: cell k gets red 40*k.
std::uint32_t cell_colour(int k) {
  return (static_cast<std::uint32_t>(40 * k) << 24) | 0x0080FFu;
}
Color cell(int k) {
  return Color::rgb255(40 * k, 0, 128);
}

class SheetTest : public test_support::RenderTest {};

TEST_F(SheetTest, GridFramesAreNumberedRowByRow) {
  // 3 columns x 2 rows of 10 x 10 cells, numbered 1..6 from the top left.
  auto file = write_png("grid.png", 30, 20,
                        [](int x, int y) { return cell_colour(1 + x / 10 + 3 * (y / 10)); });
  auto sheet = ImageSheet::grid(file, 10, 10, 6);
  ASSERT_TRUE(sheet->loaded());
  ASSERT_EQ(sheet->num_frames(), 6);
  EXPECT_EQ(sheet->frame(5).x, 10);
  EXPECT_EQ(sheet->frame(5).y, 10);
  EXPECT_EQ(sheet->frame(99).x, sheet->frame(6).x);  // out of range: nearest frame
  EXPECT_EQ(sheet->frame(0).x, sheet->frame(1).x);
  for (int k = 1; k <= 6; ++k) {
    auto img = display::new_image(stage().scene_layer().get(), sheet, k, 40, 40);
    img->x = 60.f + 80.f * k;
    img->y = 100;
  }
  r->draw(stage());
  for (int k = 1; k <= 6; ++k) {
    EXPECT_TRUE(near(at(60 + 80 * k, 100), cell(k), kTol)) << "frame " << k;
    EXPECT_TRUE(near(at(60 + 80 * k - 18, 100 - 18), cell(k), kTol)) << "frame " << k;
  }
}

TEST_F(SheetTest, ContentSizeScalesFramesToTheFilesPixels) {
  // A double-resolution file: frames are 10 x 10 units in a 30 x 20 sheet, stored as 20 x 20
  // pixels each.
  auto file = write_png("grid2x.png", 60, 40,
                        [](int x, int y) { return cell_colour(1 + x / 20 + 3 * (y / 20)); });
  auto sheet = ImageSheet::grid(file, 10, 10, 6, 30, 20);
  auto img = display::new_image(stage().scene_layer().get(), sheet, 6);
  EXPECT_FLOAT_EQ(img->width(), 10);  // frame units, not file pixels
  img->x = 480;
  img->y = 320;
  img->x_scale = img->y_scale = 4;
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 320), cell(6), kTol));
  EXPECT_TRUE(near(at(480 - 18, 320 - 18), cell(6), kTol));
  EXPECT_TRUE(near(at(480 + 22, 320), kBlack, 0));
}

TEST_F(SheetTest, TrimmedFrameSitsInItsUntrimmedBox) {
  // A 10 x 10 red square trimmed out of a 40 x 30 frame, 20 right and 5 down in it.
  auto file = write_png("trimmed.png", 10, 10, [](int, int) { return 0xFF0000FFu; });
  SheetFrame f;
  f.x = 0, f.y = 0, f.width = 10, f.height = 10;
  f.source_x = 20, f.source_y = 5, f.source_width = 40, f.source_height = 30;
  auto sheet = ImageSheet::frames(file, {f});
  auto img = display::new_image(stage().scene_layer().get(), sheet, 1);
  EXPECT_FLOAT_EQ(img->width(), 40);
  EXPECT_FLOAT_EQ(img->height(), 30);
  img->x = 480;  // box 460..500 x 305..335; red at 480..490 x 310..320
  img->y = 320;
  r->draw(stage());
  EXPECT_TRUE(near(at(485, 315), {1, 0, 0, 1}, kTol));
  EXPECT_TRUE(near(at(475, 315), kBlack, 0));
  EXPECT_TRUE(near(at(495, 315), kBlack, 0));
  EXPECT_TRUE(near(at(485, 325), kBlack, 0));
  // Scaled to another size the trimmed part scales with the box.
  img->set_width(80);
  img->set_height(60);  // box 440..520 x 290..350; red at 480..500 x 300..320
  r->draw(stage());
  EXPECT_TRUE(near(at(495, 305), {1, 0, 0, 1}, kTol));
  EXPECT_TRUE(near(at(475, 305), kBlack, 0));
}

TEST_F(SheetTest, MissingSheetGivesNumberedPlaceholderFrames) {
  auto sheet = ImageSheet::grid("assets/missing/reels.png", 80, 80, 8);
  EXPECT_FALSE(sheet->loaded());
  EXPECT_EQ(sheet->num_frames(), 8);
  auto a = display::new_image(stage().scene_layer().get(), sheet, 1);
  a->x = 200, a->y = 200;
  auto b = display::new_image(stage().scene_layer().get(), sheet, 8);
  b->x = 400, b->y = 200;
  r->draw(stage());
  const Color base = placeholder_color("assets/missing/reels.png");
  EXPECT_TRUE(near(at(200 - 30, 200 - 30), base, kTol));
  // The frame numbers differ, so the centres' pixels differ somewhere.
  int differing = 0, ink = 0;
  for (int dy = -20; dy <= 20; ++dy) {
    for (int dx = -20; dx <= 20; ++dx) {
      Color pa = at(200 + dx, 200 + dy), pb = at(400 + dx, 200 + dy);
      if (!near(pa, pb, 0.1f)) ++differing;
      if (!near(pa, base, 0.1f)) ++ink;
    }
  }
  EXPECT_GT(ink, 10);
  EXPECT_GT(differing, 10);
}

}  // namespace
