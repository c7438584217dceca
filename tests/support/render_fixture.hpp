#pragma once
// Pixels for the render tests: a headless renderer over the test's stage, and small PNG files
// written on the fly.
//
//   class ShapeTest : public test_support::RenderTest {};
//   TEST_F(ShapeTest, Fills) {
//     display::new_rect(layer(), 480, 320, 10, 10)->fill = {1, 0, 0, 1};
//     r->draw(platform::stage());
//     EXPECT_TRUE(test_support::near(at(480, 320), {1, 0, 0, 1}, 2 / 255.f));
//   }

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/display.hpp"
#include "platform/render.hpp"

namespace test_support {

// A 960 x 640 headless renderer; the stage is emptied before the renderer goes.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  platform::Group* layer() { return platform::stage().scene_layer().get(); }
  platform::Color at(int x, int y) { return r->pixel(x, y); }
  std::unique_ptr<platform::Renderer> r;
};

// A path in the temp folder unique to this process (test programs may run side by side); the
// file is removed when the program ends.
std::string temp_path(const std::string& name);
// Writes an RGBA PNG (pixels given as 0xRRGGBBAA) under `temp_path(name)`; returns its path.
std::string write_png(const std::string& name, int w, int h,
                      const std::function<std::uint32_t(int, int)>& rgba);
// Whether two colours agree within `tol` on red, green and blue.
bool near(platform::Color a, platform::Color b, float tol);

}  // namespace test_support
