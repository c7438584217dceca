// Texts: sizes, wrapping, alignment in a box, colour, fallback glyphs and embossing.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/display.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "support/render_fixture.hpp"

using namespace platform;

namespace {

// Horizontal extent of lit pixels in a window rectangle; {INT_MAX, INT_MIN} when none.
struct Extent {
  // The ranges start inverted so that the first lit pixel sets both ends. Check count before using
  // them, since x_max - x_min overflows on an empty extent. Both ends are inclusive, so a width is
  // x_max - x_min + 1.
  int x_min = INT_MAX, x_max = INT_MIN, y_min = INT_MAX, y_max = INT_MIN, count = 0;
};

class TextTest : public test_support::RenderTest {
 protected:
  // A box size of 0 leaves that side to follow the text. The text goes into the scene layer, so it
  // is drawn along with the others made before it until the stage is cleared. Its place, 480, 320,
  // is the middle of the 960 by 640 area the tests scan.
  TextPtr make(const std::string& text, float size = 24, float box_w = 0, float box_h = 0,
               TextAlign align = TextAlign::Left, const std::string& font = "GothamBookCondensed") {
    TextOptions opt;
    opt.text = text;
    opt.font = font;
    opt.size = size;
    opt.box_width = box_w;
    opt.box_height = box_h;
    opt.align = align;
    auto t = display::new_text(stage().scene_layer().get(), opt);
    t->x = 480;
    t->y = 320;
    return t;
  }
  // Scans x0 up to but not including x1, and y likewise. A pixel counts by its brightest channel,
  // so pure red text is found as well as white. It reads what was last rendered, so draw the stage
  // first.
  Extent lit(int x0, int y0, int x1, int y1, float threshold = 0.3f) {
    Extent e;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        Color c = r->pixel(x, y);
        if (std::max({c.r, c.g, c.b}) <= threshold) continue;
        e.x_min = std::min(e.x_min, x), e.x_max = std::max(e.x_max, x);
        e.y_min = std::min(e.y_min, y), e.y_max = std::max(e.y_max, y);
        ++e.count;
      }
    }
    return e;
  }
};

TEST_F(TextTest, OneLineIsAsWideAsItsCharacters) {
  auto t = make("Hello");
  ASSERT_EQ(t->lines().size(), 1u);
  EXPECT_GT(t->drawn_width(), 30);
  EXPECT_FLOAT_EQ(t->width(), t->drawn_width());
  EXPECT_GT(t->height(), 20);
  EXPECT_LT(t->height(), 40);
  auto longer = make("Hello, world");
  EXPECT_GT(longer->drawn_width(), t->drawn_width());
  // The size scales the measure.
  auto big = make("Hello", 48);
  // Twice the size gives twice the width within a tenth of the small width: for a width of 60,
  // anything from 114 to 126 passes.
  EXPECT_NEAR(big->drawn_width(), 2 * t->drawn_width(), 0.1f * t->drawn_width());
  t->set_size(48);
  EXPECT_NEAR(t->drawn_width(), big->drawn_width(), 1.f);
  EXPECT_EQ(t->source, "Hello");
  // The drawn pixels match the measure.
  r->draw(stage());
  // The texts so far all lie about the same centre. Without clearing, the extent below would be
  // that of the widest one.
  stage().clear();
  auto shown = make("Hello");
  r->draw(stage());
  Extent e = lit(0, 0, 960, 640);
  ASSERT_GT(e.count, 0);
  EXPECT_NEAR(e.x_max - e.x_min + 1, shown->drawn_width(), 5);
  EXPECT_NEAR((e.x_max + e.x_min) / 2.f, 480, 4);
}

TEST_F(TextTest, BoxSizesAndWrapping) {
  const std::string words = "the quick brown fox jumps over the lazy dog again and again";
  auto t = make(words, 20, 150);
  EXPECT_FLOAT_EQ(t->width(), 150);
  ASSERT_GT(t->lines().size(), 2u);
  // Joining the lines with single spaces must give back the source, which shows that wrapping
  // drops only the space at each break and loses no word.
  std::string joined;
  for (const auto& l : t->lines()) {
    // Each line is measured again on its own, without a box. The half unit above 150 allows for
    // rounding.
    auto one = make(l, 20);
    EXPECT_LE(one->drawn_width(), 150.5f) << l;
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(joined, words);
  EXPECT_LE(t->drawn_width(), 150.5f);
  auto single = make("x", 20);
  // With no box height the text is as tall as its lines: four lines stand four times as high as
  // one.
  EXPECT_NEAR(t->height(), single->height() * t->lines().size(), 0.5f);
  // A fixed box height is kept.
  auto fixed = make(words, 20, 150, 300);
  EXPECT_FLOAT_EQ(fixed->height(), 300);
  EXPECT_EQ(fixed->lines(), t->lines());
  // Line breaks in the text always break.
  auto broken = make("one\ntwo\n\nfour", 20);
  // Two breaks in a row keep an empty line between them.
  EXPECT_EQ(broken->lines(), (std::vector<std::string>{"one", "two", "", "four"}));
  // A word longer than the box breaks between characters.
  auto word = make("Supercalifragilisticexpialidocious", 20, 80);
  EXPECT_GT(word->lines().size(), 2u);
  std::string rejoined;
  // The pieces are joined with nothing between them, so a hyphen added at a break would show up
  // here.
  for (const auto& l : word->lines()) rejoined += l;
  EXPECT_EQ(rejoined, "Supercalifragilisticexpialidocious");
  // Setting a new text lays it out again.
  t->set_text("short");
  EXPECT_EQ(t->lines().size(), 1u);
  EXPECT_EQ(t->source, "short");
}

struct AlignCase {
  TextAlign align;
  const char* name;
};
// Its name in test output.
void PrintTo(const AlignCase& c, std::ostream* os) {
  *os << c.name;
}

class TextAlignTest : public TextTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignTest, DrawsWithinTheBoxAtItsSide) {
  // Anchored at 480 and 400 wide, the box reaches 200 to each side. The text is much narrower, so
  // the three alignments give clearly different positions.
  auto t = make("Align me", 24, 400, 0, GetParam().align);  // box x 280..680
  const float w = t->drawn_width();
  r->draw(stage());
  Extent e = lit(0, 0, 960, 640);
  ASSERT_GT(e.count, 0);
  EXPECT_GE(e.x_min, 278);
  EXPECT_LE(e.x_max, 682);
  switch (GetParam().align) {
    case TextAlign::Left:
      EXPECT_NEAR(e.x_min, 280, 4);
      break;
    case TextAlign::Right:
      EXPECT_NEAR(e.x_max, 680, 4);
      break;
    case TextAlign::Center:
      EXPECT_NEAR((e.x_min + e.x_max) / 2.f, 480, 4);
      break;
  }
  EXPECT_NEAR(e.x_max - e.x_min + 1, w, 5);
}

// The last argument turns each case's name into the test's suffix. GoogleTest needs these to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sides, TextAlignTest,
                         ::testing::Values(AlignCase{TextAlign::Left, "left"},
                                           AlignCase{TextAlign::Center, "center"},
                                           AlignCase{TextAlign::Right, "right"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextTest, WrappedLinesAlignEachOnTheirOwn) {
  auto t = make("wide wide wide wide\nnarrow", 24, 400, 0, TextAlign::Right);
  r->draw(stage());
  // The text's y is its middle, so the top is half the height above 320. There are two lines, so
  // half the height is also one line: at a height of 60, the lines cover 290 to 320 and 320 to
  // 350.
  const float top = 320 - t->height() / 2;
  const float lh = t->height() / 2;
  Extent first = lit(0, static_cast<int>(top), 960, static_cast<int>(top + lh));
  Extent second = lit(0, static_cast<int>(top + lh), 960, static_cast<int>(top + 2 * lh));
  ASSERT_GT(first.count, 0);
  ASSERT_GT(second.count, 0);
  // The right ends meet while the left ends lie far apart. Aligning the block as a whole would
  // instead give both lines the same left end.
  EXPECT_NEAR(first.x_max, second.x_max, 4);
  EXPECT_LT(first.x_min, second.x_min - 50);
}

TEST_F(TextTest, ColourAndScaleAboutTheCentre) {
  auto t = make("Colour", 30);
  t->set_color({1, 0, 0, 1});
  r->draw(stage());
  Extent red = lit(0, 0, 960, 640, 0.5f);
  ASSERT_GT(red.count, 0);
  Color c = r->pixel((red.x_min + red.x_max) / 2, (red.y_min + red.y_max) / 2);
  EXPECT_LT(c.g, 0.1f);
  EXPECT_LT(c.b, 0.1f);
  t->x_scale = t->y_scale = 2;
  r->draw(stage());
  Extent big = lit(0, 0, 960, 640, 0.5f);
  // The extent doubles while its centre, checked next, stays put. Scaling about a corner would
  // move the centre.
  EXPECT_NEAR((big.x_max - big.x_min), 2.f * (red.x_max - red.x_min), 6);
  EXPECT_NEAR((big.x_min + big.x_max) / 2.f, (red.x_min + red.x_max) / 2.f, 3);
  EXPECT_NEAR((big.y_min + big.y_max) / 2.f, (red.y_min + red.y_max) / 2.f, 3);
}

TEST_F(TextTest, JapaneseDrawsWithTheFallbackFont) {
  auto a = make("こんにちは", 30);
  EXPECT_GT(a->drawn_width(), 100);  // full-width glyphs, about one em each
  r->draw(stage());
  Extent ea = lit(0, 0, 960, 640);
  ASSERT_GT(ea.count, 100);
  // Pixels are stored row by row, and k below walks them in the same order, so both loops must
  // cover the same rectangle.
  std::vector<Color> first;
  for (int y = ea.y_min; y <= ea.y_max; ++y)
    for (int x = ea.x_min; x <= ea.x_max; ++x) first.push_back(r->pixel(x, y));
  // Real glyphs (not missing-glyph boxes): another word draws other pixels.
  a->set_text("さようなら");
  r->draw(stage());
  int differ = 0;
  std::size_t k = 0;
  for (int y = ea.y_min; y <= ea.y_max; ++y)
    for (int x = ea.x_min; x <= ea.x_max; ++x, ++k)
      if (std::fabs(r->pixel(x, y).r - first[k].r) > 0.3f) ++differ;
  EXPECT_GT(differ, 50);
  // Mixed text measures both parts.
  auto mixed = make("Win 大当たり", 30);
  auto latin = make("Win ", 30);
  // Four full-width characters at size 30 add about 120, so 80 leaves room for narrower glyphs.
  EXPECT_GT(mixed->drawn_width(), latin->drawn_width() + 80);
}

// Only a few font sizes stay open at a time; a size closed meanwhile is opened again and
// measures and draws as before, its fallback glyphs included.
TEST_F(TextTest, ASizeUsedAgainAfterManyOthersMeasuresAndDrawsTheSame) {
  auto t = make("Win 大当たり 42", 31);
  const float width = t->drawn_width();
  r->draw(stage());
  const Extent before = lit(0, 0, 960, 640);
  ASSERT_GT(before.count, 100);
  stage().clear();
  // Runs through sizes 8 to 67. Odd sizes use GothamBold, so size 31 in GothamBookCondensed is not
  // asked for again until after the loop.
  for (int size = 8; size < 8 + 60; ++size) {
    auto other = make("Win 大当たり 42", static_cast<float>(size), 0, 0, TextAlign::Left,
                      size % 2 ? "GothamBold" : "GothamBookCondensed");
    EXPECT_GT(other->drawn_width(), 0) << size;
    // Each text is drawn as well as measured, then cleared so that the next picture holds one text
    // only.
    r->draw(stage());
    stage().clear();
  }
  auto again = make("Win 大当たり 42", 31);
  EXPECT_FLOAT_EQ(again->drawn_width(), width);
  r->draw(stage());
  const Extent after = lit(0, 0, 960, 640);
  EXPECT_EQ(after.count, before.count);
  EXPECT_EQ(after.x_min, before.x_min);
  EXPECT_EQ(after.x_max, before.x_max);
}

TEST_F(TextTest, UnknownFontNamesFallBack) {
  // An unknown name must still give a text with a real width, not an empty one or an error.
  auto t = make("Fallback", 24, 0, 0, TextAlign::Left, "SomeFontThatDoesNotExist");
  EXPECT_GT(t->drawn_width(), 40);
  auto sign = make("Fallback", 24, 0, 0, TextAlign::Left, "SignPainterNoOS");
  EXPECT_GT(sign->drawn_width(), 40);
  r->draw(stage());
  EXPECT_GT(lit(0, 0, 960, 640).count, 50);
}

TEST_F(TextTest, EmbossedTextAddsHighlightAndShadow) {
  TextOptions opt;
  opt.text = "ENGRAVED";
  opt.size = 30;
  auto t = display::new_embossed_text(stage().scene_layer().get(), opt);
  t->x = 480;
  t->y = 320;
  t->set_color({0.5f, 0.5f, 0.5f, 1});
  // Pure green and pure red stand apart from the grey face, so a pixel's channels tell which layer
  // it came from.
  t->highlight = {0, 1, 0, 1};
  t->shadow = {1, 0, 0, 1};
  r->draw(stage());
  // The low threshold also takes in faint edge pixels, so the top and bottom rows found are the
  // outermost ones.
  Extent e = lit(0, 0, 960, 640, 0.1f);
  ASSERT_GT(e.count, 0);
  // The highlight shows along the bottom edge, the shadow along the top.
  bool green_low = false, red_high = false;
  // y grows downwards, so y_max is the bottom row and y_min the top. One clear pixel in a row is
  // enough; a grey face pixel at 0.5 red and green fits neither test.
  for (int x = e.x_min; x <= e.x_max; ++x) {
    Color lo = r->pixel(x, e.y_max), hi = r->pixel(x, e.y_min);
    green_low |= lo.g > 0.5f && lo.r < 0.3f;
    red_high |= hi.r > 0.5f && hi.g < 0.3f;
  }
  EXPECT_TRUE(green_low);
  EXPECT_TRUE(red_high);
  EXPECT_STREQ(t->kind(), "embossed_text");
}

}  // namespace
