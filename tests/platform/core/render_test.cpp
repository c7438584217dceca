// Headless rendering: placeholders, screenshots, alpha inheritance, caches.

#include "platform/render.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "support/render_fixture.hpp"

using namespace platform;

namespace {

using test_support::near;

using test_support::RenderTest;

// What a pixel reads where nothing was drawn. Comparisons against it use a tolerance of 0 where
// even faint paint would be an error.
const Color kBlack{0, 0, 0, 1};

TEST_F(RenderTest, MissingImageDrawsPlaceholderOfAskedSize) {
  const std::string path = "assets/no-such-folder/coin_missing.png";
  auto img = display::new_image(layer(), path, 200, 100);
  img->x = 300;
  img->y = 200;
  // A failed load still gives a usable object: loaded() tells the truth while the size stays as
  // asked.
  EXPECT_FALSE(img->loaded());
  EXPECT_FLOAT_EQ(img->width(), 200);
  r->draw(stage());
  const Color expected = placeholder_color(path);
  EXPECT_TRUE(near(at(300, 200), expected, 2 / 255.f));
  // The box spans y 150 to 250, so this probe is near its lower edge, away from the label at the
  // top, and shows the fill reaches that far.
  EXPECT_TRUE(near(at(300, 240), expected, 2 / 255.f));
  // Just outside the 200 x 100 box around (300, 200).
  EXPECT_TRUE(near(at(300 + 103, 200), kBlack, 0));
  EXPECT_TRUE(near(at(300, 200 + 53), kBlack, 0));
  EXPECT_TRUE(near(at(196, 200), kBlack, 0));
  // Without a size a missing image is 100 x 100.
  auto other = display::new_image(layer(), "assets/missing/other.png");
  EXPECT_FLOAT_EQ(other->width(), 100);
  EXPECT_FLOAT_EQ(other->height(), 100);
}

TEST_F(RenderTest, PlaceholderShowsTheFileNameAsALabel) {
  auto img = display::new_image(layer(), "assets/missing/labelled_thing.png", 300, 60);
  img->x = 480;
  img->y = 320;
  r->draw(stage());
  const Color base = placeholder_color("assets/missing/labelled_thing.png");
  int ink = 0;
  // The 300 x 60 box starts at (330, 290). The scan covers a strip just inside its top edge, where
  // the label sits.
  for (int y = 291; y < 310; ++y)
    for (int x = 340; x < 620; ++x)
      if (!near(at(x, y), base, 0.2f)) ++ink;
  // A pixel counts as ink when it differs from the base colour by more than 0.2, so small rounding
  // differences in the fill do not add up to a label.
  EXPECT_GT(ink, 20);  // label glyphs along the top edge
}

TEST_F(RenderTest, PlaceholderColoursDifferByFileName) {
  EXPECT_FALSE(placeholder_color("assets/a.png") == placeholder_color("assets/b.png"));
  // The colour depends on the path alone, which is why the other placeholder tests can compute the
  // expected colour themselves.
  EXPECT_EQ(placeholder_color("assets/a.png"), placeholder_color("assets/a.png"));
}

TEST_F(RenderTest, ScreenshotRoundTripsThroughPng) {
  auto rect = display::new_rect(layer(), 100, 100, 50, 50);
  rect->fill = {1, 0, 0, 1};
  r->draw(stage());
  const std::string path = test_support::temp_path("shot.png");
  // Removes a file left by an earlier run, which could otherwise be loaded below in place of this
  // run's picture.
  std::remove(path.c_str());
  ASSERT_TRUE(r->save_png(path));
  // With the rectangle gone, red at (100, 100) can come only from the saved image.
  stage().clear();
  auto shot = display::new_image(layer(), path);
  ASSERT_TRUE(shot->loaded());
  EXPECT_FLOAT_EQ(shot->width(), 960);
  EXPECT_FLOAT_EQ(shot->height(), 640);
  // Images are placed by their centre, so the middle of the 960 x 640 stage puts each saved pixel
  // back where it was.
  shot->x = 480;
  shot->y = 320;
  r->draw(stage());
  EXPECT_TRUE(near(at(100, 100), {1, 0, 0, 1}, 1 / 255.f));
  EXPECT_TRUE(near(at(200, 100), kBlack, 0));
}

TEST_F(RenderTest, AlphaIsInheritedFromGroups) {
  auto outer = display::new_group(layer());
  auto inner = display::new_group(outer.get());
  auto rect = display::new_rect(inner.get(), 480, 320, 100, 100);
  // White over black makes the red channel equal to the combined alpha.
  rect->fill = {1, 1, 1, 1};
  outer->alpha = 0.5f;
  rect->alpha = 0.5f;
  r->draw(stage());
  Color c = at(480, 320);
  // The group's 0.5 times the rectangle's 0.5 is 0.25. The fill's 0.5 below brings it to 0.125.
  EXPECT_NEAR(c.r, 0.25f, 2 / 255.f);
  // A fill colour's own alpha multiplies too.
  rect->fill.a = 0.5f;
  r->draw(stage());
  EXPECT_NEAR(at(480, 320).r, 0.125f, 2 / 255.f);
  // A hidden ancestor hides everything below it.
  inner->visible = false;
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 320), kBlack, 0));
}

TEST_F(RenderTest, LayersDrawInOrder) {
  auto below = display::new_rect(stage().scene_layer().get(), 480, 320, 100, 100);
  below->fill = {1, 0, 0, 1};
  auto above = display::new_rect(stage().top_layer().get(), 480, 320, 50, 50);
  above->fill = {0, 0, 1, 1};
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 320), {0, 0, 1, 1}, 1 / 255.f));
  // Inside the lower square, which reaches x 530, but outside the upper one, which ends at 505. It
  // shows the lower layer is still painted.
  EXPECT_TRUE(near(at(520, 320), {1, 0, 0, 1}, 1 / 255.f));
  above->remove_self();
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 320), {1, 0, 0, 1}, 1 / 255.f));
}

TEST_F(RenderTest, TextTexturesAreSharedAndIdleFramesAddNothing) {
  TextOptions opt;
  opt.text = "SPIN";
  opt.font = "GothamBoldCondensed";
  opt.size = 24;
  auto a = display::new_text(layer(), opt);
  // Same text, font, size and colour as the first object, so both should draw from one cached
  // texture despite their different positions.
  auto b = display::new_text(layer(), opt);
  a->x = 200, a->y = 100;
  b->x = 600, b->y = 100;
  auto img = display::new_image(
      layer(), test_support::write_png("cache.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; }));
  r->draw(stage());
  EXPECT_EQ(r->cached_text_count(), 1u);
  // Taken after the first draw, when the images are already cached, so growth in later idle frames
  // would show.
  const std::size_t images = r->cached_image_count();
  for (int i = 0; i < 5; ++i) r->draw(stage());
  EXPECT_EQ(r->cached_text_count(), 1u);
  EXPECT_EQ(r->cached_image_count(), images);
  // A new colour is a new texture; an unreferenced one is dropped after a while.
  b->set_color({1, 0, 0, 1});
  r->draw(stage());
  EXPECT_EQ(r->cached_text_count(), 2u);
  // White is the colour both texts began with, so this one shares the first texture again and the
  // red one has no user left.
  b->set_color({1, 1, 1, 1});
  // The unused texture is kept for some frames before it is dropped, so one draw would be too
  // early to check.
  for (int i = 0; i < 300; ++i) r->draw(stage());
  EXPECT_EQ(r->cached_text_count(), 1u);
}

TEST_F(RenderTest, ImagePathsResolveAgainstTheResourceRoot) {
  const std::string file =
      test_support::write_png("rooted.png", 4, 4, [](int, int) { return 0x00FF00FFu; });
  // The root is global to the process. It is put back before the checks so that later tests
  // resolve their paths as before.
  const std::string saved = resource_root();
  auto slash = file.find_last_of('/');
  set_resource_root(file.substr(0, slash));
  auto img = display::new_image(layer(), file.substr(slash + 1));
  set_resource_root(saved);
  // Still true with the old root restored, so the path was resolved while the temporary root was
  // set.
  EXPECT_TRUE(img->loaded());
  EXPECT_FLOAT_EQ(img->width(), 4);
  // An absolute path passes through unchanged; a relative one gets the root and a slash in front.
  EXPECT_EQ(resolve_resource_path("/abs/x.png"), "/abs/x.png");
  EXPECT_EQ(resolve_resource_path("assets/x.png"), resource_root() + "/assets/x.png");
}

TEST_F(RenderTest, WindowBackendDrawsAndCapturesFrames) {
  auto w = Renderer::create_window(480, 320, "render test");
  // Machines without a display cannot open a window, so the test is skipped there instead of
  // failing.
  if (!w) GTEST_SKIP() << "no video driver for a window";
  EXPECT_FALSE(w->headless());
  EXPECT_NE(w->window_id(), 0u);
  auto rect = display::new_rect(layer(), 480, 320, 100, 100);
  rect->fill = {0, 1, 0, 1};
  // Set before drawing, since pixel() and save_png() below read back the captured frame.
  w->set_capture_frames(true);
  w->draw(stage());
  // The 960 x 640 stage in a 480 x 320 window gives 0.5. The stage centre (480, 320) lands on
  // pixel (240, 160), and the 100-wide square covers 25 pixels to each side, so 30 is outside.
  EXPECT_FLOAT_EQ(stage().metrics().scale, 0.5f);
  EXPECT_TRUE(near(w->pixel(240, 160), {0, 1, 0, 1}, 1 / 255.f));
  EXPECT_TRUE(near(w->pixel(240 + 30, 160), kBlack, 0));
  const std::string path = test_support::temp_path("window.png");
  EXPECT_TRUE(w->save_png(path));
}

TEST_F(RenderTest, RendererSurvivesRecreationWithObjectsKept) {
  TextOptions opt;
  opt.text = "again";
  opt.size = 30;
  auto t = display::new_text(layer(), opt);
  t->x = 480, t->y = 320;
  auto img = display::new_image(
      layer(),
      test_support::write_png("recreate.png", 10, 10, [](int, int) { return 0xFF0000FFu; }));
  img->x = 100, img->y = 100;
  r->draw(stage());
  // The text and image objects stay on the stage, so the new renderer must build its own textures
  // for them and not rely on handles made by the old one.
  r = Renderer::create_headless(960, 640);  // the old one's textures are gone
  r->draw(stage());
  EXPECT_TRUE(near(at(100, 100), {1, 0, 0, 1}, 1 / 255.f));
  r->resize(480, 320);
  r->draw(stage());
  EXPECT_EQ(r->width(), 480);
  // At half size the image centre moves from (100, 100) to (50, 50), and its 10 pixels shrink to
  // 5.
  EXPECT_TRUE(near(at(50, 50), {1, 0, 0, 1}, 1 / 255.f));
}

}  // namespace

// The benchmarks time a frame against its recorded SDL calls made again in plain SDL; the
// replay must paint what the tree painted, shapes and turned fills included.
TEST_F(RenderTest, RecordedFrameReplaysToTheSamePicture) {
  auto plain = display::new_rect(layer(), 200, 200, 120, 80);
  plain->fill = {0.2f, 0.6f, 0.9f, 1};
  auto rounded = display::new_rounded_rect(layer(), 480, 320, 160, 90, 14);
  // The partly transparent fill would expose a replay over an uncleared picture: red is 0.9 x 0.6
  // = 0.54 when painted once on black, but 0.756 when painted twice.
  rounded->fill = {0.9f, 0.3f, 0.1f, 0.6f};
  auto turned = display::new_rect(layer(), 720, 420, 100, 60);
  turned->fill = {0.1f, 0.8f, 0.2f, 1};
  turned->rotation = 30;
  auto dot = display::new_circle(layer(), 700, 200, 40);
  dot->fill = {1, 1, 0, 0.5f};
  // Must be on before the draw, or there would be no calls to replay.
  r->set_recording(true);
  r->draw(stage());
  // The third point is 5 pixels inside the rounded box's left edge, at mid-height and clear of its
  // corners. The last is empty background.
  const std::array<std::array<int, 2>, 6> probes = {
      {{200, 200}, {480, 320}, {405, 320}, {720, 420}, {700, 200}, {20, 20}}};
  std::vector<Color> drawn;
  // The replay paints over the same target, so the original colours are read first.
  for (const auto& p : probes) drawn.push_back(at(p[0], p[1]));
  r->replay_recorded();
  for (std::size_t i = 0; i < probes.size(); ++i)
    EXPECT_TRUE(near(at(probes[i][0], probes[i][1]), drawn[i], 1 / 255.f))
        << "at " << probes[i][0] << "," << probes[i][1];
  r->set_recording(false);
}
