// The meadowslots frame data: every sheet's count, its rectangles inside the image 2 px from its
// edges and from each other (declared sharing aside), the image exactly the far edge plus 2, the
// boxes of trimmed and untrimmed frames, the frames laid down by name, and the frame numbers by
// the names' byte order.

#include <gtest/gtest.h>

#include <map>

#include "app/app_fixture.hpp"
#include "engine/wistrel-slot/meadowslots/graphics/sheets.hpp"

namespace {

namespace graphics = app::engine::wistrel_slot::meadowslots::graphics;
using platform::SheetFrame;

// One sheet's expected figures in pixels: the whole image, and the box, which is the full size of
// a frame before its empty edges are cut away.
struct Expect {
  int frames, image_w, image_h, box_w, box_h;
};

// The sheets' counts, image sizes and boxes.
const std::map<std::string, Expect> kExpected = {
    {"cards", {52, 1068, 494, 80, 121}},
    {"chest", {10, 1722, 135, 170, 131}},
    {"fan", {13, 99, 1003, 95, 75}},
    {"left_card_go", {6, 783, 198, 135, 195}},
    {"left_card_turn", {11, 1284, 202, 138, 198}},
    {"left_card_turn_back", {11, 968, 207, 143, 203}},
    {"left_card_turn_to_front", {21, 231, 1994, 142, 206}},
    {"left_card_win", {16, 1954, 255, 130, 251}},
    {"logo", {20, 1292, 1012, 643, 99}},
    {"major1", {63, 1346, 1018, 166, 125}},
    {"major2", {50, 1682, 637, 166, 125}},
    {"major3", {34, 2018, 379, 166, 125}},
    {"major4", {44, 1755, 510, 166, 125}},
    {"minor1", {25, 2038, 252, 166, 125}},
    {"minor2", {25, 2047, 255, 166, 125}},
    {"minor3", {25, 1978, 256, 166, 125}},
    {"minor4", {25, 1994, 256, 166, 125}},
    {"right_card_go", {6, 863, 218, 151, 214}},
    {"right_card_turn", {11, 1420, 225, 153, 221}},
    {"scatter1", {60, 2031, 717, 170, 141}},
    {"scatter2_1", {10, 919, 266, 183, 130}},
    {"scatter2_2", {10, 1834, 259, 183, 255}},
    {"scatter2_3", {10, 1651, 384, 183, 380}},
    {"scatter2_4", {10, 1651, 509, 183, 505}},
    {"wild1", {30, 1514, 511, 166, 166}},
    {"woman", {24, 1544, 866, 255, 214}},
};

// Compares only the place in the sheet image. Two frames that draw the same pixels at different
// offsets in their box still count as the same.
bool same(const SheetFrame& a, const SheetFrame& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

class MeadowslotsFrames : public app_test::AppTest {};

TEST_F(MeadowslotsFrames, EverySheetKeepsItsInvariants) {
  // The count guards against a sheet dropped from the list. An unlisted extra name would throw at
  // `kExpected.at` below, so a new sheet needs a row in the table and a new count here.
  ASSERT_EQ(graphics::sheet_names().size(), 26u);
  for (const std::string& name : graphics::sheet_names()) {
    SCOPED_TRACE(name);
    const graphics::Sheet* sheet = graphics::find(name);
    ASSERT_TRUE(sheet);
    // Compares pointers, not contents: a second lookup must hand back the same object.
    EXPECT_EQ(sheet, graphics::find(name)) << "one module for the run";
    const Expect& e = kExpected.at(name);
    ASSERT_EQ(static_cast<int>(sheet->frames.size()), e.frames);
    EXPECT_EQ(static_cast<int>(sheet->frameIndex.size()), e.frames);
    EXPECT_EQ(sheet->sheetContentWidth, e.image_w);
    EXPECT_EQ(sheet->sheetContentHeight, e.image_h);
    // The far edges gathered over all frames; they are compared with the image size once the loop
    // is done.
    int right = 0, bottom = 0;
    for (std::size_t i = 0; i < sheet->frames.size(); ++i) {
      const SheetFrame& f = sheet->frames[i];
      SCOPED_TRACE(i + 1);
      EXPECT_GT(f.width, 0);
      EXPECT_GE(f.x, 2);
      EXPECT_GE(f.y, 2);
      EXPECT_LE(f.x + f.width + 2, e.image_w);
      EXPECT_LE(f.y + f.height + 2, e.image_h);
      right = std::max(right, f.x + f.width);
      bottom = std::max(bottom, f.y + f.height);
      // A source width of 0 marks an untrimmed frame, whose other source fields say nothing about
      // a box.
      if (f.source_width) {
        // A trimmed frame lies inside its box, which is the sheet's.
        EXPECT_EQ(f.source_width, e.box_w);
        EXPECT_EQ(f.source_height, e.box_h);
        EXPECT_LE(f.source_x + f.width, e.box_w);
        // The offset plus the trimmed size may just reach the box's edge. Frame 1 of scatter2_3 is
        // 134 high at offset 246, and 246 + 134 = 380, the full box height.
        EXPECT_LE(f.source_y + f.height, e.box_h);
      } else {
        EXPECT_EQ(f.width, e.box_w) << "an untrimmed frame measures the box";
        EXPECT_EQ(f.height, e.box_h);
      }
      // Looking only at earlier frames checks each pair once and never a frame against itself.
      for (std::size_t j = 0; j < i; ++j) {
        const SheetFrame& g = sheet->frames[j];
        if (same(f, g)) continue;  // a declared shared rectangle
        // One clear side is enough, with 2 px between the rectangles. After an 80 px wide frame at
        // x 740 the next may start at 740 + 80 + 2 = 822, but not at 821. A partial overlap fails
        // on all four sides.
        const bool apart = f.x >= g.x + g.width + 2 || g.x >= f.x + f.width + 2 ||
                           f.y >= g.y + g.height + 2 || g.y >= f.y + f.height + 2;
        EXPECT_TRUE(apart) << "frame " << j + 1;
      }
    }
    // Exact, where the checks in the loop only set a limit, so spare space at the right or bottom
    // fails too. In scatter1, frame 1 ends at 1862 + 167 = 2029, and 2029 + 2 gives the width
    // 2031.
    EXPECT_EQ(right + 2, e.image_w) << "the image is its far edge plus 2";
    EXPECT_EQ(bottom + 2, e.image_h);
  }
}

TEST_F(MeadowslotsFrames, OnlyTheDeclaredFramesShareARectangle) {
  // Lists the sharing pairs as frame numbers from 1, the lower first, in rising order, so the
  // result can be compared with a literal list.
  const auto shares = [](const char* name) {
    const auto& f = graphics::find(name)->frames;
    std::vector<std::pair<int, int>> out;
    for (std::size_t i = 0; i < f.size(); ++i)
      for (std::size_t j = i + 1; j < f.size(); ++j)
        if (same(f[i], f[j])) out.emplace_back(i + 1, j + 1);
    return out;
  };
  // Three frames on one rectangle give three pairs: here the last three of 11, in the next sheet
  // the first three of 21.
  EXPECT_EQ(shares("left_card_turn_back"),
            (std::vector<std::pair<int, int>>{{9, 10}, {9, 11}, {10, 11}}));
  EXPECT_EQ(shares("left_card_turn_to_front"),
            (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {2, 3}}));
  // Every other sheet must have no sharing at all, since the invariants test skips equal
  // rectangles and would let an accidental duplicate through.
  for (const std::string& name : graphics::sheet_names()) {
    if (name != "left_card_turn_back" && name != "left_card_turn_to_front") {
      EXPECT_TRUE(shares(name.c_str()).empty()) << name;
    }
  }
}

TEST_F(MeadowslotsFrames, FramesAreNumberedByTheirNamesByteOrder) {
  const graphics::Sheet* cards = graphics::find("cards");
  // The prefixes sort as bu, ch, kr, pik with 13 cards each, so pik ends at 52. Within a suit, 2
  // comes first and 95A last.
  EXPECT_EQ(cards->getFrameIndex("cards_pik95A"), 52);
  EXPECT_EQ(cards->getFrameIndex("cards_kr92"), 35) << "the ten of clubs";
  // A name that is not in the sheet gives no number, even when a close neighbour such as kr92
  // exists.
  EXPECT_EQ(cards->getFrameIndex("cards_kr91"), std::nullopt);
  EXPECT_EQ(cards->getFrameIndex("cards_bu2"), 1);
  EXPECT_EQ(cards->getFrameIndex("cards_bu95A"), 13);
  // The ninth card of the second suit: 13 + 9 = 22. In the third suit the ninth is 26 + 9 = 35,
  // which is kr92 above.
  EXPECT_EQ(cards->getFrameIndex("cards_ch91"), 22);
  EXPECT_EQ(cards->getFrameIndex("cards_kr94K"), 38);
  EXPECT_EQ(graphics::find("logo")->getFrameIndex("MDS_Interface_logo_00000"), 1);
  // The number is the name's position in the sheet, not the digits it ends with.
  EXPECT_EQ(graphics::find("scatter2_2")->getFrameIndex("MSD_Gsym_Top2_080"), 9);
  EXPECT_EQ(graphics::find("nosuch"), nullptr);
}

TEST_F(MeadowslotsFrames, TheLaidDownRectanglesStandWhereTheirSheetsSay) {
  struct Case {
    const char* sheet;
    int frame;
    SheetFrame rect;
  };
  // Each rectangle reads x, y, width, height, then the offset in the box and the box size; four
  // zeros at the end mean untrimmed. Card 38 is the twelfth of its suit, yet lies in the eleventh
  // column of the top row at x 822, so the layout does not follow the numbering.
  const Case cases[] = {
      {"scatter1", 1, {1862, 574, 167, 138, 0, 3, 170, 141}},
      {"scatter1", 7, {341, 2, 167, 141, 0, 0, 170, 141}},
      {"scatter1", 18, {679, 145, 167, 141, 0, 0, 170, 141}},
      {"scatter2_1", 3, {2, 2, 183, 130, 0, 0, 0, 0}},
      {"scatter2_1", 9, {553, 134, 181, 130, 1, 0, 183, 130}},
      {"scatter2_3", 1, {1468, 161, 181, 134, 1, 246, 183, 380}},
      {"scatter2_4", 3, {1283, 2, 183, 374, 0, 131, 183, 505}},
      {"scatter2_2", 10, {1100, 2, 181, 255, 1, 0, 183, 255}},
      {"major3", 34, {2, 129, 166, 125, 0, 0, 0, 0}},
      {"major3", 15, {170, 254, 166, 123, 0, 2, 166, 125}},
      {"cards", 38, {2 + 10 * 82, 2, 80, 121, 0, 0, 0, 0}},
      {"logo", 3, {2, 103, 643, 99, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sheet) + " " + std::to_string(c.frame));
    // Frame numbers start at 1 and the vector at 0; `at` throws on a number past the end instead
    // of reading beyond it.
    const SheetFrame& f = graphics::find(c.sheet)->frames.at(static_cast<std::size_t>(c.frame - 1));
    EXPECT_EQ(f.x, c.rect.x);
    EXPECT_EQ(f.y, c.rect.y);
    EXPECT_EQ(f.width, c.rect.width);
    EXPECT_EQ(f.height, c.rect.height);
    EXPECT_EQ(f.source_x, c.rect.source_x);
    EXPECT_EQ(f.source_y, c.rect.source_y);
    EXPECT_EQ(f.source_width, c.rect.source_width);
  }
}

}  // namespace
