// Letter-boxing of the 960 x 640 content area into windows of other shapes.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

#include "platform/display.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"

using namespace platform;

namespace {

// scale is window pixels per content unit. The origin is the content point at the window's top
// left corner, so it is zero or below; the visible size is in content units.
struct LetterboxCase {
  const char* name;
  int w, h;
  float scale;
  float origin_x, origin_y;
  float visible_w, visible_h;
};
// Its name in test output.
void PrintTo(const LetterboxCase& c, std::ostream* os) {
  *os << c.name;
}

// The smaller ratio of the two sides sets the scale. For 1920 x 1080 that is min(1920 / 960, 1080
// / 640) = 1.6875; 1920 / 1.6875 = 1137.78 units are visible, and half of the surplus over 960
// puts the origin at -88.89.
const LetterboxCase kCases[] = {
    {"3:2 exact", 960, 640, 1.f, 0, 0, 960, 640},
    {"3:2 doubled", 1920, 1280, 2.f, 0, 0, 960, 640},
    {"3:2 smaller", 480, 320, 0.5f, 0, 0, 960, 640},
    {"16:9 phone", 1136, 640, 1.f, -88, 0, 1136, 640},
    {"16:9 full HD", 1920, 1080, 1.6875f, -88.8889f, 0, 1137.7778f, 640},
    {"4:3 iPad", 1024, 768, 1.0666667f, 0, -40, 960, 720},
    {"4:3 retina iPad", 2048, 1536, 2.1333333f, 0, -40, 960, 720},
};

class LetterboxTable : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxTable, Metrics) {
  const LetterboxCase& c = GetParam();
  ContentMetrics m = compute_letterbox(c.w, c.h);
  EXPECT_EQ(m.window_width, c.w);
  EXPECT_EQ(m.window_height, c.h);
  EXPECT_NEAR(m.scale, c.scale, 1e-4);
  EXPECT_NEAR(m.screen_origin_x, c.origin_x, 1e-3);
  EXPECT_NEAR(m.screen_origin_y, c.origin_y, 1e-3);
  EXPECT_NEAR(m.actual_content_width, c.visible_w, 1e-3);
  EXPECT_NEAR(m.actual_content_height, c.visible_h, 1e-3);
  // The content area is always whole and centred.
  EXPECT_LE(m.screen_origin_x, 0);
  EXPECT_LE(m.screen_origin_y, 0);
  EXPECT_NEAR(m.screen_origin_x * 2 + m.actual_content_width, 960, 1e-3);
  EXPECT_NEAR(m.screen_origin_y * 2 + m.actual_content_height, 640, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Windows, LetterboxTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           // gtest accepts only letters, digits and underscores, so "3:2 exact"
                           // becomes 3_2_exact. Names have to stay unique after this.
                           std::string n = info.param.name;
                           // The cast is needed because isalnum() is undefined for a negative
                           // char.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

class LetterboxDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime().use_virtual_clock();
    stage().clear();
  }
  void TearDown() override {
    stage().clear();
    // draw() fits the stage to the renderer's window, so the size is put back for the next test.
    stage().set_window_size(960, 640);
  }
};

// Content outside 0..960 / 0..640 shows in the bands of a wider or taller window.
TEST_F(LetterboxDraw, BandsShowContentOutsideTheArea) {
  auto left = display::new_rect(stage().scene_layer().get(), -60, 320, 40, 40);
  left->fill = {1, 0, 0, 1};
  auto top = display::new_rect(stage().scene_layer().get(), 480, -20, 40, 20);
  top->fill = {0, 1, 0, 1};

  auto wide = Renderer::create_headless(1136, 640);  // 16:9: bands left and right
  wide->draw(stage());
  EXPECT_FLOAT_EQ(stage().metrics().screen_origin_x, -88);
  // Content x -60 lands at window pixel 28.
  EXPECT_GT(wide->pixel(28, 320).r, 0.9f);
  EXPECT_LT(wide->pixel(28, 320).g, 0.1f);
  // The area's centre maps to the window's centre.
  auto mid = display::new_rect(stage().scene_layer().get(), 480, 320, 4, 4);
  // Drawn again, because mid was added after the first frame. Its centre 480 lands at 480 + 88 =
  // 568.
  wide->draw(stage());
  EXPECT_GT(wide->pixel(568, 320).r, 0.9f);
  EXPECT_GT(wide->pixel(568, 320).g, 0.9f);

  auto tall = Renderer::create_headless(1024, 768);  // 4:3: bands above and below
  tall->draw(stage());
  EXPECT_NEAR(stage().metrics().screen_origin_y, -40, 1e-3);
  // Content (480, -20) is at ((480) * 16/15, (-20 + 40) * 16/15) = (512, 21.3).
  Color c = tall->pixel(512, 21);
  // The bar covers y -30..-10, which is about rows 10.7..32 of the window, so row 21 lies well
  // inside.
  EXPECT_GT(c.g, 0.9f);
  EXPECT_LT(c.r, 0.1f);
  (void)mid;
}

}  // namespace
