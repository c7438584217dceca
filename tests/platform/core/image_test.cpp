// Images: file sizes, mirroring, rotation, tint, brightness and image masks.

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

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1}, kBlack{0, 0, 0, 1};
// Two steps of an 8-bit channel; background that must stay untouched is compared at 0.
constexpr float kTol = 2 / 255.f;

class ImageTest : public test_support::RenderTest {
 protected:
  // The callback gives each pixel's colour as 0xRRGGBBAA, so 0xFF0000FF is opaque red and
  // 0x0000FFFF opaque blue.
  void SetUp() override {
    RenderTest::SetUp();
    // 40 x 20: left half red, right half blue.
    halves = write_png("halves.png", 40, 20,
                       [](int x, int) { return x < 20 ? 0xFF0000FFu : 0x0000FFFFu; });
    // 20 x 40: top half red, bottom half blue.
    stacked = write_png("stacked.png", 20, 40,
                        [](int, int y) { return y < 20 ? 0xFF0000FFu : 0x0000FFFFu; });
  }
  // Puts the image's centre in the middle of the 960 x 640 surface. A width and height of 0 ask
  // for the size of the file.
  ImagePtr centred(const std::string& path, float w = 0, float h = 0) {
    auto img = display::new_image(stage().scene_layer().get(), path, w, h);
    img->x = 480;
    img->y = 320;
    return img;
  }
  std::string halves, stacked;
};

TEST_F(ImageTest, TakesTheFileSizeUnlessGiven) {
  auto img = centred(halves);
  EXPECT_TRUE(img->loaded());
  EXPECT_FLOAT_EQ(img->width(), 40);
  EXPECT_FLOAT_EQ(img->height(), 20);
  EXPECT_EQ(img->source, halves);
  auto sized = centred(halves, 200, 100);
  EXPECT_FLOAT_EQ(sized->width(), 200);
  r->draw(stage());
  // The larger image lies over the first and spans x 380..580: 400 is in its red half, 560 in its
  // blue half and 582 just past its edge.
  EXPECT_TRUE(near(at(400, 320), kRed, kTol));
  EXPECT_TRUE(near(at(560, 320), kBlue, kTol));
  EXPECT_TRUE(near(at(582, 320), kBlack, 0));
}

// One way of drawing a two-coloured image and the colours expected on either side of its centre.
// stacked picks the image and vertical the direction of sampling. They differ for quarter turns,
// which bring a left/right image to stand top/bottom and the other way round.
struct MirrorCase {
  const char* name;
  bool stacked;   // the top/bottom image instead of the left/right one
  bool vertical;  // sample above/below the centre instead of left/right
  float x_scale, y_scale, rotation;
  Color first, second;  // left (top) sample, right (bottom) sample
};
// Its name in test output.
void PrintTo(const MirrorCase& c, std::ostream* os) {
  *os << c.name;
}

// ImageTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ImageMirror : public ImageTest, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(ImageMirror, DrawsMirroredOrTurned) {
  const MirrorCase& c = GetParam();
  auto img = centred(c.stacked ? stacked : halves);
  img->x_scale = c.x_scale;
  img->y_scale = c.y_scale;
  img->rotation = c.rotation;
  r->draw(stage());
  // Samples 20 pixels either side of the centre: inside each half at scale 2.
  const int dx = c.vertical ? 0 : 20, dy = c.vertical ? 20 : 0;
  // At scale 2 each half is 40 pixels deep along the split, so 20 from the centre is its middle.
  Color first = at(480 - dx, 320 - dy), second = at(480 + dx, 320 + dy);
  EXPECT_TRUE(near(first, c.first, kTol)) << first.r << "," << first.g << "," << first.b;
  EXPECT_TRUE(near(second, c.second, kTol)) << second.r << "," << second.g << "," << second.b;
}

// Turns are clockwise: in turned_quarter the red top goes to the right, leaving blue on the left.
// Mirroring applies before the turn: in mirrored_and_turned the mirror first brings blue to the
// left, and the turn then takes the left side to the top. In the other order red would stay on
// top.
INSTANTIATE_TEST_SUITE_P(
    Scales, ImageMirror,
    ::testing::Values(MirrorCase{"plain", false, false, 2, 2, 0, kRed, kBlue},
                      MirrorCase{"mirrored_x", false, false, -2, 2, 0, kBlue, kRed},
                      MirrorCase{"mirrored_y", true, true, 2, -2, 0, kBlue, kRed},
                      MirrorCase{"mirrored_y_keeps_x", false, false, 2, -2, 0, kRed, kBlue},
                      MirrorCase{"mirrored_both", false, false, -2, -2, 0, kBlue, kRed},
                      MirrorCase{"turned_half", false, false, 2, 2, 180, kBlue, kRed},
                      MirrorCase{"turned_quarter", true, false, 2, 2, 90, kBlue, kRed},
                      MirrorCase{"turned_quarter_plain", false, true, 2, 2, 90, kRed, kBlue},
                      MirrorCase{"mirrored_and_turned", false, true, -2, 2, 90, kBlue, kRed},
                      MirrorCase{"turned_eighth", false, false, 2, 2, 45, kRed, kBlue},
                      MirrorCase{"mirrored_turned_eighth", false, false, -2, 2, 45, kBlue, kRed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageTest, MirroredParentMirrorsChildren) {
  auto g = display::new_group(stage().scene_layer().get());
  g->x = 480;
  g->y = 320;
  g->x_scale = -1;
  // The image itself is not flipped; its halves change sides because the parent's scale of -1
  // applies to everything in it.
  auto img = display::new_image(g.get(), halves, 80, 40);
  r->draw(stage());
  EXPECT_TRUE(near(at(460, 320), kBlue, kTol));
  EXPECT_TRUE(near(at(500, 320), kRed, kTol));
}

TEST_F(ImageTest, TintAndBrightness) {
  auto grey = write_png("grey.png", 10, 10, [](int, int) { return 0x808080FFu; });
  auto img = centred(grey, 100, 100);
  r->draw(stage());
  EXPECT_NEAR(at(480, 320).r, 128 / 255.f, kTol);

  // The tint multiplies each channel: red keeps 128 * 1, green becomes 128 * 0.
  img->set_fill_color({1, 0, 0, 1});
  r->draw(stage());
  EXPECT_NEAR(at(480, 320).r, 128 / 255.f, kTol);
  EXPECT_NEAR(at(480, 320).g, 0, kTol);

  // White leaves the colours as they are, so from here on brightness alone changes the result.
  img->set_fill_color({1, 1, 1, 1});
  img->set_brightness(0);
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 320), kBlack, kTol));

  img->set_brightness(0.5f);
  r->draw(stage());
  EXPECT_NEAR(at(480, 320).r, 64 / 255.f, 3 / 255.f);

  // Brightness multiplies too and may go above 1: 128 * 1.5 = 192. The factor 3 below would give
  // 384, which is cut at 255.
  img->set_brightness(1.5f);
  r->draw(stage());
  EXPECT_NEAR(at(480, 320).r, 192 / 255.f, 3 / 255.f);

  img->set_brightness(3);
  r->draw(stage());
  EXPECT_NEAR(at(480, 320).r, 1, kTol);  // saturates
}

class ImageMaskTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    // A solid green 100 x 100 image.
    green = write_png("green.png", 100, 100, [](int, int) { return 0x00FF00FFu; });
    // A 100 x 100 mask: a white disc of radius 30 on black, so the mask's box is not its shape.
    disc = write_png("disc_mask.png", 100, 100, [](int x, int y) {
      // Compares squared distances, 30 * 30 = 900, so no root is needed. The black around the disc
      // is opaque, which means that brightness, not alpha, has to hide the image there.
      int dx = x - 50, dy = y - 50;
      return dx * dx + dy * dy <= 30 * 30 ? 0xFFFFFFFFu : 0x000000FFu;
    });
  }
  std::string green, disc;
};

TEST_F(ImageMaskTest, OnlyBrightMaskPixelsAreDrawn) {
  auto img = centred(green);
  img->set_mask(disc);
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 320), kGreen, kTol));       // inside the disc
  EXPECT_TRUE(near(at(480 + 20, 320), kGreen, kTol));  // inside the disc
  EXPECT_TRUE(near(at(480 + 40, 320), kBlack, 0));     // in the mask's box, outside the disc
  EXPECT_TRUE(near(at(480 + 40, 320 + 40), kBlack, 0));
  // Image and mask are combined into one picture that is kept; drawing the same mask again must
  // not add a second.
  EXPECT_EQ(r->cached_composite_count(), 1u);
  // An unchanged mask is not rebuilt.
  r->draw(stage());
  EXPECT_EQ(r->cached_composite_count(), 1u);
}

TEST_F(ImageMaskTest, MaskMovesScalesAndFollowsTheObject) {
  auto img = centred(green);
  img->set_mask(disc);
  img->mask_x = 30;  // the disc now spans x 0..60 around the centre
  r->draw(stage());
  EXPECT_TRUE(near(at(480 + 40, 320), kGreen, kTol));
  // Ten pixels left of the centre is outside the moved disc, though it was inside before the move.
  EXPECT_TRUE(near(at(480 - 10, 320), kBlack, 0));
  EXPECT_EQ(r->cached_composite_count(), 1u);  // the old composite was dropped

  img->mask_x = 0;
  img->mask_x_scale = img->mask_y_scale = 0.5f;  // radius 15
  r->draw(stage());
  EXPECT_TRUE(near(at(480 + 10, 320), kGreen, kTol));
  EXPECT_TRUE(near(at(480 + 20, 320), kBlack, 0));

  img->mask_x_scale = img->mask_y_scale = 1;
  img->x_scale = img->y_scale = 2;  // the masked image scales as a whole
  img->x = 300;
  r->draw(stage());
  // The radius of 30 doubles to 60, so 50 is inside and 70 outside. The image reaches 100 pixels
  // each way at this scale, so the black at 70 comes from the mask.
  EXPECT_TRUE(near(at(300 + 50, 320), kGreen, kTol));
  EXPECT_TRUE(near(at(300 + 70, 320), kBlack, 0));
}

TEST_F(ImageMaskTest, GreyMaskPixelsBlendAndMissingMaskIsIgnored) {
  auto half = write_png("grey_mask.png", 100, 100, [](int, int) { return 0x808080FFu; });
  auto img = centred(green);
  img->set_mask(half);
  r->draw(stage());
  // The mask's brightness of 128 / 255 acts as cover, letting about half of the green through over
  // black.
  EXPECT_NEAR(at(480, 320).g, 128 / 255.f, 3 / 255.f);
  // A mask file that cannot be found leaves the image whole instead of hiding it.
  img->set_mask("assets/missing/mask.png");
  r->draw(stage());
  EXPECT_TRUE(near(at(480, 320), kGreen, kTol));
}

TEST_F(ImageMaskTest, MaskOnAPlaceholder) {
  // The image file is missing, so an area in a colour derived from the path is drawn in its place,
  // and the mask cuts that area like a real picture.
  auto img = centred("assets/missing/masked_art.png", 100, 100);
  img->set_mask(disc);
  r->draw(stage());
  EXPECT_TRUE(
      near(at(480 + 10, 320 + 10), placeholder_color("assets/missing/masked_art.png"), kTol));
  EXPECT_TRUE(near(at(480 + 45, 320 + 45), kBlack, 0));
}

}  // namespace
