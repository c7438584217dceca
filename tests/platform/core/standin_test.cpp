// Stand-in art: pixels of the painted kinds at the asked size, sheets whose frames change,
// real files that win over rules, and files that arrive while the program runs.

#include "platform/standin.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "platform/display.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "support/render_fixture.hpp"
#include "support/test_folder.hpp"

using namespace platform;

namespace {

namespace fs = std::filesystem;
using Pixels = std::vector<std::uint8_t>;

struct Rgba {
  int r, g, b, a;
};
Rgba at(const Pixels& p, int w, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
  return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}

// Pixels that differ clearly between two paintings of one size, in a box.
int differing(const Pixels& a, const Pixels& b, int w, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Rgba p = at(a, w, x, y), q = at(b, w, x, y);
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a) >
          60)
        ++n;
    }
  return n;
}

// Counts opaque pixels in a box matching a test.
int count(const Pixels& p, int w, int x0, int y0, int x1, int y1,
          const std::function<bool(Rgba)>& test) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (test(at(p, w, x, y))) ++n;
  return n;
}

bool dark(Rgba c) {
  return c.a > 200 && c.r < 80 && c.g < 80 && c.b < 80;
}
bool red(Rgba c) {
  return c.a > 200 && c.r > 150 && c.g < 80 && c.b < 80;
}

TEST(StandinPaint, EachKindPaintsAtTheAskedSizeAt64AndFullScreen) {
  const std::vector<std::string> paths = {"t/image/symbols/cop.png",
                                          "t/deck/h1.png",
                                          "t/ball/ball-42.png",
                                          "a/general/green-button-default.png",
                                          "a/general/flag-japan.png",
                                          "a/general/coin-icon-default.png",
                                          "a/lobby/background.png",
                                          "a/general/dialog-medium.png",
                                          "t/image/ui/background-mask.png"};
  for (const auto& path : paths) {
    for (auto [w, h] : {std::pair{64, 64}, std::pair{960, 640}}) {
      SCOPED_TRACE(path + " at " + std::to_string(w));
      Pixels p = standin::paint_pixels(path, w, h);
      ASSERT_EQ(p.size(), static_cast<std::size_t>(w * h * 4));
      // Something is drawn, covering a fair part of the box.
      int opaque = count(p, w, 0, 0, w, h, [](Rgba c) { return c.a > 128; });
      EXPECT_GT(opaque, w * h / 5);
    }
  }
  EXPECT_TRUE(standin::paint_pixels("a/missing/thing.png", 64, 64).empty()) << "no rule: a box";
}

TEST(StandinPaint, AMaskIsOpaqueWhiteWhereItShows) {
  const int w = 300, h = 200;
  Pixels p = standin::paint_pixels("t/image/ui/background-mask.png", w, h);
  ASSERT_FALSE(p.empty());
  for (auto [x, y] :
       {std::pair{150, 100}, std::pair{20, 100}, std::pair{150, 10}, std::pair{280, 190}}) {
    Rgba c = at(p, w, x, y);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 255);
    EXPECT_EQ(c.a, 255) << x << "," << y;
  }
}

TEST(StandinPaint, ACardsCornerHasTheRank) {
  const int w = 70, h = 110;
  Pixels king = standin::paint_pixels("t/deck/s13.png", w, h);
  Pixels queen = standin::paint_pixels("t/deck/s12.png", w, h);
  Pixels heart_king = standin::paint_pixels("t/deck/h13.png", w, h);
  ASSERT_FALSE(king.empty());
  // Top-left corner: the rank's ink, black for spades and red for hearts.
  const int cx = w / 3, cy = h / 5;
  EXPECT_GT(count(king, w, 0, 0, cx, cy, dark), 10);
  EXPECT_GT(count(heart_king, w, 0, 0, cx, cy, red), 10);
  EXPECT_EQ(count(heart_king, w, 0, 0, cx, cy, dark), 0);
  // King and queen differ in the corners and nowhere in the middle (the same big suit).
  EXPECT_GT(differing(king, queen, w, 0, 0, cx, cy), 5);
  EXPECT_EQ(differing(king, queen, w, w / 4, h / 3, w * 3 / 4, h * 2 / 3), 0);
  // The deck's numbering: 1 and 14 are both the ace.
  EXPECT_EQ(standin::paint_pixels("t/hilo/card/14-spade.png", w, h),
            standin::paint_pixels("t/deck/s1.png", w, h));
}

TEST(StandinPaint, TheWheelBaseHasTenNumberedSectorsStartingStraightUp) {
  const std::string path = "assets/bonus/basicwheel/wheel_base.png";
  EXPECT_EQ(standin::kind_of(path), standin::Kind::Wheel);
  const int n = 400;
  Pixels p = standin::paint_pixels(path, n, n);
  ASSERT_EQ(p.size(), static_cast<std::size_t>(n * n * 4));
  // The colour half-way out along the middle of sector k (1 to 10), and beside its number.
  const auto middle = [&](int k, float radius) {
    const float a = 36.f * static_cast<float>(k - 1) * 3.14159265f / 180.f;
    return at(p, n, static_cast<int>(200 + std::sin(a) * radius),
              static_cast<int>(200 - std::cos(a) * radius));
  };
  const auto blue = [](Rgba c) { return c.a > 200 && c.b > 150 && c.r < 120; };
  EXPECT_TRUE(red(middle(1, 110)));
  EXPECT_TRUE(blue(middle(2, 110)));
  EXPECT_TRUE(red(middle(6, 110)));  // five colours in turn
  EXPECT_FALSE(red(middle(5, 110)));
  // No sector carries a number: the wheel draws each slice's award there itself.
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    const float a = 36.f * static_cast<float>(k - 1) * 3.14159265f / 180.f;
    const int lx = static_cast<int>(200 + std::sin(a) * 143),
              ly = static_cast<int>(200 - std::cos(a) * 143);
    EXPECT_EQ(count(p, n, lx - 20, ly - 20, lx + 20, ly + 20,
                    [](Rgba c) { return c.r > 230 && c.g > 230 && c.b > 230; }),
              0);
  }
  EXPECT_EQ(at(p, n, 2, 2).a, 0);  // round: the corners stay clear
}

// What a stand-in paints under what a scene draws over it: a label only where the scene draws
// no text of its own, and a see-through picture where the scene's own figure must show.
TEST(StandinPaint, StandInsNeverHideWhatIsDrawnOverThem) {
  enum class Label { None, Word };
  enum class Cover { Opaque, SeeThrough };
  struct Case {
    const char* path;
    int w, h;
    Label label;
    Cover cover;
  };
  const Case cases[] = {
      // the struck win shows through the strike
      {"assets/hilo/strike.png", 165, 50, Label::None, Cover::SeeThrough},
      // banners the scene writes its figures and titles on
      {"assets/game/bigwin-banner.png", 568, 95, Label::None, Cover::Opaque},
      {"assets/game/freespin-banner.png", 568, 160, Label::None, Cover::Opaque},
      {"assets/game/freespin-banner-share.png", 568, 160, Label::None, Cover::Opaque},
      {"grimparty/image/ui/background-banner-big_win.png", 474, 275, Label::None, Cover::Opaque},
      {"assets/store/title.png", 290, 72, Label::None, Cover::Opaque},
      // text fields under typed text
      {"assets/widget/code-textfield.png", 220, 52, Label::None, Cover::Opaque},
      {"assets/widget/name-textfield.png", 235, 42, Label::None, Cover::Opaque},
      {"assets/widget/address-textfield.png", 473, 42, Label::None, Cover::Opaque},
      // console buttons the console draws no word on
      {"assets/console/spin-button-default.png", 126, 86, Label::Word, Cover::Opaque},
      {"assets/console/spin-button-disabled.png", 126, 86, Label::Word, Cover::Opaque},
      {"assets/console/spin_auto-button-pressed.png", 126, 86, Label::Word, Cover::Opaque},
      {"assets/console/bet-button-default.png", 86, 86, Label::Word, Cover::Opaque},
      {"assets/console/payline-button-default.png", 86, 86, Label::Word, Cover::Opaque},
      {"assets/console/bet_max-button-default.png", 126, 86, Label::Word, Cover::Opaque},
      {"assets/console/boost-button-default.png", 70, 70, Label::Word, Cover::Opaque},
      // art nothing is written over keeps its word
      {"assets/game/level-title.png", 306, 72, Label::Word, Cover::Opaque},
      {"assets/hilo/logo.png", 300, 90, Label::Word, Cover::Opaque},
  };
  // A word's ink: white, or the light grey of a disabled plate's word.
  const auto white = [](Rgba c) { return c.a > 200 && c.r > 214 && c.g > 214 && c.b > 214; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Pixels p = standin::paint_pixels(c.path, c.w, c.h);
    ASSERT_EQ(p.size(), static_cast<std::size_t>(c.w * c.h * 4));
    const int words = count(p, c.w, c.w / 8, c.h / 4, c.w * 7 / 8, c.h * 3 / 4, white);
    if (c.label == Label::Word)
      EXPECT_GT(words, c.w * c.h / 100);
    else
      EXPECT_EQ(words, 0);
    const int clear = count(p, c.w, 0, 0, c.w, c.h, [](Rgba x) { return x.a == 0; });
    if (c.cover == Cover::SeeThrough)
      EXPECT_GT(clear, c.w * c.h / 2);
    else
      EXPECT_LT(clear, c.w * c.h / 4);
  }
  // The strike itself is red where it crosses the middle of the figure.
  const Pixels strike = standin::paint_pixels("assets/hilo/strike.png", 165, 50);
  EXPECT_GT(count(strike, 165, 70, 15, 95, 35, red), 20);
}

// Light-grey typed text (0.9) reads on a text field: the field is dark, well under it in
// brightness, across its middle.
TEST(StandinPaint, TextFieldsAreDarkUnderLightText) {
  for (const char* path : {"assets/widget/code-textfield.png", "assets/widget/name-textfield.png",
                           "assets/widget/zipcode-textfield.png"}) {
    SCOPED_TRACE(path);
    const int w = 220, h = 52;
    const Pixels p = standin::paint_pixels(path, w, h);
    ASSERT_FALSE(p.empty());
    for (int x : {w / 4, w / 2, w * 3 / 4}) {
      const Rgba c = at(p, w, x, h / 2);
      EXPECT_EQ(c.a, 255);
      EXPECT_LT(0.3 * c.r + 0.59 * c.g + 0.11 * c.b, 0.9 * 255 / 3);
    }
  }
}

// A badge of any name is painted, so its card's frame is never empty.
TEST(StandinPaint, EveryBadgeNameIsPainted) {
  for (const char* badge : {"spin-100", "welcome", "friend", "subscriber"}) {
    const std::string path = std::string("assets/achievement/badge/") + badge + ".png";
    EXPECT_EQ(standin::kind_of(path), standin::Kind::Icon) << path;
    const Pixels p = standin::paint_pixels(path, 180, 180);
    EXPECT_GT(count(p, 180, 0, 0, 180, 180, [](Rgba c) { return c.a > 60; }), 180 * 180 / 2)
        << path;
  }
}

TEST(StandinPaint, TwoDifferentSymbolsDiffer) {
  const int n = 128;
  const std::vector<std::string> names = {"cop", "car", "safe", "key", "dog", "judge", "queen"};
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    Pixels a = standin::paint_pixels("t/image/symbols/" + names[i] + ".png", n, n);
    Pixels b = standin::paint_pixels("t/image/symbols/" + names[i + 1] + ".png", n, n);
    EXPECT_GT(differing(a, b, n, 0, 0, n, n), n * n / 10) << names[i] << " vs " << names[i + 1];
  }
}

TEST(StandinPaint, TheSameRequestPaintsTheSamePixels) {
  for (const std::string path : {"t/image/symbols/cop.png", "t/deck/d10.png",
                                 "a/general/flag-brazil.png", "a/general/x-button-pressed.png"}) {
    EXPECT_EQ(standin::paint_pixels(path, 90, 70), standin::paint_pixels(path, 90, 70)) << path;
  }
  EXPECT_EQ(standin::paint_pixels("t/image/sprites/king.png", 64, 64, 3, 12),
            standin::paint_pixels("t/image/sprites/king.png", 64, 64, 3, 12));
}

TEST(StandinPaint, ButtonStatesLookApart) {
  const int w = 120, h = 60;
  Pixels up = standin::paint_pixels("a/general/green-button-default.png", w, h);
  Pixels down = standin::paint_pixels("a/general/green-button-pressed.png", w, h);
  Pixels off = standin::paint_pixels("a/console/spin-button-disabled.png", w, h);
  // Pressed: darker all over.
  EXPECT_GT(differing(up, down, w, 0, 0, w, h), w * h / 4);
  auto brightness = [&](const Pixels& p) {
    long sum = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) sum += at(p, w, x, y).g;
    return sum / (w * h);
  };
  EXPECT_LT(brightness(down) + 20, brightness(up));
  // Disabled is grey: no channel stands out in the middle.
  Rgba mid = at(off, w, w / 2, h / 2);
  EXPECT_LT(std::abs(mid.r - mid.g) + std::abs(mid.g - mid.b), 12);
  // The green plate's middle is green.
  Rgba g = at(up, w, w / 2, h / 2);
  EXPECT_GT(g.g, g.r + 30);
}

TEST(StandinPaint, SheetFramesShowTheAnimationStep) {
  const int n = 96;
  Pixels first = standin::paint_pixels("t/image/sprites/cop.png", n, n, 0, 12);
  Pixels middle = standin::paint_pixels("t/image/sprites/cop.png", n, n, 6, 12);
  EXPECT_GT(differing(first, middle, n, 0, 0, n, n), 100);
  Pixels back = standin::paint_pixels("a/hilo/card-flip.png", 70, 110, 0, 5);
  Pixels turning = standin::paint_pixels("a/hilo/card-flip.png", 70, 110, 2, 5);
  EXPECT_GT(differing(back, turning, 70, 0, 0, 70, 110), 500);
}

TEST(StandinPaint, ContactSheetIsWritten) {
  // A folder of its own: parallel runs of the suite must not share the file.
  test_support::TestFolder folder("bv-standin-sheet");
  const fs::path out = folder.path() / "sheet.png";
  ASSERT_TRUE(standin::write_contact_sheet(out.string()));
  EXPECT_GT(fs::file_size(out), 10000u);
}

// --- on the stage ---------------------------------------------------------------------------

class StandinStage : public test_support::RenderTest {
 protected:
  ImagePtr centred(const std::string& path, float w, float h) {
    auto img = display::new_image(stage().scene_layer().get(), path, w, h);
    img->x = 480;
    img->y = 320;
    return img;
  }
  // A solid green file at `path` (folders made as needed).
  static void write_green(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::string tmp =
        test_support::write_png("standin-green.png", 8, 8, [](int, int) { return 0x00FF00FFu; });
    fs::copy_file(tmp, path, fs::copy_options::overwrite_existing);
  }
};

TEST_F(StandinStage, ARealFileBesideARuleWins) {
  test_support::TestFolder dir("standin-wins");
  const fs::path real = dir.path() / "deck" / "s13.png";
  write_green(real);
  auto file = centred(real.string(), 70, 110);
  auto painted = centred((dir.path() / "deck" / "h13.png").string(), 70, 110);
  file->x = 300;
  painted->x = 600;
  r->draw(stage());
  EXPECT_TRUE(file->loaded());
  EXPECT_FALSE(painted->loaded());
  EXPECT_TRUE(test_support::near(r->pixel(300, 320), {0, 1, 0, 1}, 2 / 255.f));
  // The painted card: a white face where the box's flat colour would be.
  Color face = r->pixel(600 - 20, 320 - 40);
  EXPECT_GT(face.r + face.g + face.b, 2.7f);
}

TEST_F(StandinStage, AFileThatArrivesLaterIsShown) {
  test_support::TestFolder dir("standin-arrives");
  const fs::path path = dir.path() / "bundle" / "image" / "symbols" / "cop.png";
  auto before = centred(path.string(), 100, 100);
  r->draw(stage());
  EXPECT_FALSE(before->loaded());
  before->remove_self();
  write_green(path);  // the bundle is unpacked while the program runs
  auto after = centred(path.string(), 100, 100);
  r->draw(stage());
  EXPECT_TRUE(after->loaded());
  EXPECT_TRUE(test_support::near(r->pixel(480, 320), {0, 1, 0, 1}, 2 / 255.f));
}

TEST_F(StandinStage, TexturesNoObjectUsesAreDropped) {
  test_support::TestFolder dir("standin-drop");
  const fs::path path = dir.path() / "art.png";
  write_green(path);
  auto img = centred(path.string(), 50, 50);
  auto painted = centred((dir.path() / "image" / "symbols" / "dog.png").string(), 50, 50);
  r->draw(stage());
  const std::size_t with = r->cached_image_count();
  EXPECT_GE(with, 1u);
  img->remove_self();
  painted->remove_self();
  img.reset();
  painted.reset();
  for (int i = 0; i < 300; ++i) r->draw(stage());
  EXPECT_LT(r->cached_image_count(), with);
}

TEST_F(StandinStage, AMissingMaskLeavesTheMaskedImageVisible) {
  test_support::TestFolder dir("standin-mask");
  const fs::path art = dir.path() / "art.png";
  write_green(art);
  auto img = centred(art.string(), 200, 100);
  img->set_mask((dir.path() / "image" / "ui" / "background-mask.png").string());
  r->draw(stage());
  EXPECT_TRUE(test_support::near(r->pixel(480, 320), {0, 1, 0, 1}, 2 / 255.f));
  EXPECT_TRUE(test_support::near(r->pixel(400, 300), {0, 1, 0, 1}, 2 / 255.f));
}

TEST_F(StandinStage, AMissingSheetPlaysPaintedFrames) {
  auto sheet = ImageSheet::grid("t/image/sprites/cop.png", 128, 128, 12, 1536, 128);
  SpriteSequence seq;
  seq.count = 12;
  seq.time = 1200;
  auto s = display::new_sprite(stage().scene_layer().get(), sheet, {seq});
  s->x = 480, s->y = 320;
  r->draw(stage());
  const Color first = r->pixel(480 + 60, 320);
  s->play();
  runtime().advance(600);
  r->draw(stage());
  const Color later = r->pixel(480 + 60, 320);
  EXPECT_FALSE(test_support::near(first, later, 0.02f));
  // A painted tile, not the flat placeholder colour.
  EXPECT_FALSE(
      test_support::near(r->pixel(480, 320), placeholder_color("t/image/sprites/cop.png"), 0.02f));
}

// A win animation's painted sheet: kept while a sprite shows it and through the grace time
// after, released then, and painted again for the next sprite that shows it.
TEST_F(StandinStage, AnUnusedSheetGoesAfterTheGraceTimeAndIsPaintedAgain) {
  const std::string path = "t/image/sprites/cop.png";
  auto sheet = ImageSheet::grid(path, 128, 128, 12, 1536, 128);
  auto show = [&] {
    auto s = display::new_sprite(stage().scene_layer().get(), sheet, {SpriteSequence{}});
    s->x = 480, s->y = 320;
    return s;
  };
  auto sprite = show();
  r->draw(stage());
  ASSERT_EQ(r->cached_standin_count(), 1u);
  const Color painted = r->pixel(480, 320);
  const double grace = Platform::current().art_cache().grace_ms;

  // Hidden but alive: still held, however long.
  sprite->visible = false;
  r->draw(stage());
  runtime().advance(grace * 2);
  r->draw(stage());
  EXPECT_EQ(r->cached_standin_count(), 1u);
  sprite->visible = true;
  r->draw(stage());

  sprite->remove_self();
  sprite.reset();
  r->draw(stage());
  runtime().advance(grace - 200);
  r->draw(stage());
  EXPECT_EQ(r->cached_standin_count(), 1u) << "released inside the grace time";
  runtime().advance(400);
  r->draw(stage());  // a frame that changes nothing: the release was due
  EXPECT_EQ(r->cached_standin_count(), 0u);

  sprite = show();
  r->draw(stage());
  EXPECT_EQ(r->cached_standin_count(), 1u);
  EXPECT_TRUE(test_support::near(r->pixel(480, 320), painted, 0));
}

// A painted sheet holds each look of its frames once: the way back of a pulse repeats its way
// out, a long pulse (a win animation of 79 frames) moves in steps about a pixel apart, a blink
// has two looks, a card turning over has as many as frames.
TEST_F(StandinStage, ASheetIsPaintedOnceForEachLookOfItsFrames) {
  struct Case {
    const char* path;
    int frames, w, h, columns;
    int most_looks, fewest_looks;  // the texture's size in frames, allowing for its packing
  };
  const Case cases[] = {
      {"t/image/sprites/cop.png", 12, 128, 128, 12, 8, 7},
      {"t/image/sprites/cop.png", 79, 128, 128, 16, 20, 17},
      {"t/board/image/fight.png", 12, 128, 128, 12, 2, 2},
      {"a/hilo/card-flip.png", 5, 70, 110, 5, 6, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << ", " << c.frames << " frames");
    const int rows = (c.frames + c.columns - 1) / c.columns;
    auto sheet = ImageSheet::grid(c.path, c.w, c.h, c.frames, c.w * c.columns, c.h * rows);
    SpriteSequence seq;
    seq.count = c.frames;
    auto s = display::new_sprite(stage().scene_layer().get(), sheet, {seq});
    s->x = 480, s->y = 320;
    r->draw(stage());
    const std::size_t frame_bytes = static_cast<std::size_t>(c.w) * c.h * 4;
    EXPECT_LE(r->cached_standin_bytes(), frame_bytes * c.most_looks);
    EXPECT_GE(r->cached_standin_bytes(), frame_bytes * c.fewest_looks);
    s->remove_self();
    s.reset();
    r->draw(stage());
    runtime().advance(Platform::current().art_cache().grace_ms + 100);
    r->draw(stage());
    ASSERT_EQ(r->cached_standin_count(), 0u);
  }
}

// Frames that share a look show the same pixels; neighbouring steps of the pulse do not. Sprites
// of one symbol in several cells share the one sheet.
TEST_F(StandinStage, FramesOfOneLookShowTheSamePixels) {
  const std::string path = "t/image/sprites/cop.png";
  auto show = [&](float x) {
    auto s = display::new_sprite(stage().scene_layer().get(),
                                 ImageSheet::grid(path, 128, 128, 12, 1536, 128),
                                 {SpriteSequence{"", 1, 12}});
    s->x = x, s->y = 320;
    return s;
  };
  auto left = show(300), right = show(660);
  auto pixels = [&](float cx) {
    std::vector<Color> out;
    for (int y = 270; y < 370; y += 7)
      for (int x = static_cast<int>(cx) - 60; x < cx + 60; x += 7) out.push_back(r->pixel(x, y));
    return out;
  };
  auto same = [](const std::vector<Color>& a, const std::vector<Color>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!test_support::near(a[i], b[i], 0)) return false;
    return true;
  };
  left->set_frame(4);  // steps 3 and 9 of 12: the same size on the way out and back
  right->set_frame(10);
  r->draw(stage());
  EXPECT_EQ(r->cached_standin_count(), 1u);
  EXPECT_TRUE(same(pixels(300), pixels(660)));
  right->set_frame(7);  // the top of the pulse
  r->draw(stage());
  EXPECT_FALSE(same(pixels(300), pixels(660)));
}

// Under a budget of nothing, unused textures go at the next sweep; those in use stay.
TEST(StandinBudget, UnusedTexturesPastTheBudgetGoAtOnce) {
  PlatformOptions options{Clock::Virtual};
  options.art_cache.unused_budget_bytes = 0;
  Platform own(options);
  auto r = Renderer::create_headless(960, 640);
  ASSERT_TRUE(r);
  auto kept = display::new_image(stage().scene_layer().get(), "t/image/symbols/cop.png", 90, 90);
  auto dropped = display::new_image(stage().scene_layer().get(), "t/image/symbols/dog.png", 90, 90);
  r->draw(stage());
  ASSERT_EQ(r->cached_standin_count(), 2u);
  dropped->remove_self();
  dropped.reset();
  r->draw(stage());
  runtime().advance(300);  // past the spacing of sweeps, well inside the grace time
  r->draw(stage());
  EXPECT_EQ(r->cached_standin_count(), 1u);
  stage().clear();
}

}  // namespace
