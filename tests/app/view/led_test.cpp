// LED number fields and the older LED row: which glyph each place shows, where the places and
// the background sit, and overflow.

#include "view/led.hpp"

#include <string>
#include <vector>

#include "assets/gui.hpp"
#include "view/led_new.hpp"
#include "view_fixture.hpp"

namespace {

namespace led_new = app::view::led_new;
namespace led = app::view::led;
using Glyphs = std::vector<std::string>;

// The glyph of every place, units first.
Glyphs glyphs(const led_new::led_widget& w) {
  // led_list runs from right to left on screen, so 25 in four places reads "5", "2", "off", "off".
  Glyphs out;
  for (const auto& d : w.led_list) out.push_back(d->sequence());
  return out;
}

// The glyph of every place of a row, left to right.
Glyphs glyphs(const led::Row& r) {
  // Here the order is the one on screen, the reverse of a field's, so expected lists of the two
  // kinds cannot be exchanged.
  Glyphs out;
  for (const auto& d : r.digits) out.push_back(d->sequence());
  return out;
}

// Makes a background maker that notes the position of each call, so a test can tell whether, how
// often and where a background was asked for. The lambda keeps a reference to calls, which must
// outlive the widget's construction.
led_new::Background recording_background(std::vector<platform::Point>& calls) {
  return [&calls](float x, float y) -> platform::ObjectPtr {
    calls.push_back({x, y});
    auto img = std::make_shared<platform::Image>("assets/console/test-background.png", 80, 40);
    img->x = x;
    img->y = y;
    return img;
  };
}

// Adds nothing to the base; it gives the tests their suite name and LedValues a parent.
class LedTest : public view_test::ViewTest {};

// --- values ----------------------------------------------------------------------------------

struct ValueCase {
  // Kind and value together form the test name, so two rows of one kind need different values. A
  // negative value would put a minus sign in the name, which GoogleTest does not accept.
  const char* kind;
  int count;
  std::int64_t value;
  Glyphs shown;  // units first
};
// Its name in test output.
void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.kind << "_" << c.value;
}

class LedValues : public LedTest, public ::testing::WithParamInterface<ValueCase> {};

// Zero still lights the units place. A value with more digits than places blanks the whole field
// and is not cut short: 999999 fills six places, while 1000000 needs seven and shows nothing.
TEST_P(LedValues, ShowsTheNumberRightAlignedWithoutLeadingZeros) {
  const ValueCase& c = GetParam();
  auto w = led_new::new_(c.kind, c.count, 0, 0, 100, 40, {});
  w->set(c.value);
  EXPECT_EQ(glyphs(*w), c.shown);
}

// For several kinds the rows stand on both sides of the limit, such as 9999 and 10000 in four
// places. 305 has a zero in the middle, which must be shown although leading zeros are not.
INSTANTIATE_TEST_SUITE_P(
    Table, LedValues,
    ::testing::Values(ValueCase{"bet_total", 4, 0, {"0", "off", "off", "off"}},
                      ValueCase{"bet_total", 4, 9999, {"9", "9", "9", "9"}},
                      ValueCase{"bet_total", 4, 10000, {"off", "off", "off", "off"}},
                      ValueCase{"bet_total", 4, 25, {"5", "2", "off", "off"}},
                      ValueCase{"win", 6, 120, {"0", "2", "1", "off", "off", "off"}},
                      ValueCase{"win", 6, 999999, {"9", "9", "9", "9", "9", "9"}},
                      ValueCase{"win", 6, 1000000, {"off", "off", "off", "off", "off", "off"}},
                      ValueCase{"payline", 2, 25, {"5", "2"}},
                      ValueCase{"bet_line", 3, 7, {"7", "off", "off"}},
                      ValueCase{"bet_line", 3, 305, {"5", "0", "3"}},
                      ValueCase{"freespin", 2, 10, {"0", "1"}},
                      ValueCase{"freespin", 2, 100, {"off", "off"}}),
    [](const ::testing::TestParamInfo<ValueCase>& info) {
      return std::string(info.param.kind) + "_" + std::to_string(info.param.value);
    });

// Frames count from 1, so "off" is frame 1 and the comma frame 2. Digit 9 comes next as frame 3,
// digit 1 is frame 9 and digit 0 is frame 12; the table below is that list turned round, indexed
// by digit.
TEST_F(LedTest, EachDigitSelectsItsFrameOfTheSheet) {
  // The sheet's frames are laid out "off", ",", 9, 8, 7, 6, 5, 3, 1, 4, 2, 0.
  const int frame_of_digit[10] = {12, 9, 11, 8, 10, 7, 6, 5, 4, 3};
  auto w = led_new::new_("payline", 1, 0, 0, 0, 0, {});
  EXPECT_EQ(w->led_list[0]->sheet_frame(), 1);
  EXPECT_EQ(w->led_list[0]->sheet()->path(), "assets/widget/led.png");
  for (int d = 0; d <= 9; ++d) {
    w->set(d);
    EXPECT_EQ(w->led_list[0]->sheet_frame(), frame_of_digit[d]) << d;
  }
}

// Places lit by an earlier value must go dark again. After 987654 a 3 leaves five places to clear,
// and after the overflow of 1000000 a 25 must show normally.
TEST_F(LedTest, AShorterValueClearsThePlacesItDoesNotUse) {
  auto w = led_new::new_("win", 6, 0, 0, 0, 0, {});
  w->set(987654);
  w->set(3);
  EXPECT_EQ(glyphs(*w), (Glyphs{"3", "off", "off", "off", "off", "off"}));
  w->set(1000000);
  w->set(25);
  EXPECT_EQ(glyphs(*w), (Glyphs{"5", "2", "off", "off", "off", "off"}));
}

TEST_F(LedTest, ClearBlanksTheDigitsAndKeepsTheBackground) {
  std::vector<platform::Point> calls;
  auto w = led_new::new_("bet_total", 4, 0, 0, 0, 0, recording_background(calls));
  w->set(1234);
  w->clear();
  EXPECT_EQ(glyphs(*w), (Glyphs{"off", "off", "off", "off"}));
  ASSERT_TRUE(w->background_image);
  // Child 0 is drawn first, so the background lies beneath the digits.
  EXPECT_EQ(w->view->child(0), w->background_image);
  EXPECT_FALSE(w->background_image->removed());
}

// Read before set() is called: a new field is blank and does not show 0.
TEST_F(LedTest, EveryDigitStartsOff) {
  auto w = led_new::new_("win", 6, 0, 0, 0, 0, {});
  EXPECT_EQ(glyphs(*w), Glyphs(6, "off"));
}

// --- layout ----------------------------------------------------------------------------------

struct LayoutCase {
  // Shares its name with a struct in the layout tests, but both sit in unnamed namespaces and stay
  // separate types. led_x and led_y place the units digit; background_x is the position the
  // background maker should be called with.
  const char* kind;
  float led_x, led_y;
  bool background;
  float background_x;
};

TEST_F(LedTest, KindsPlaceDigitZeroAndTheirBackground) {
  const float half = app::parameter().screen_w / 2;
  const LayoutCase cases[] = {
      {"bet_line", 20, 12, true, 0},
      {"payline", 12, 12, true, 0},
      {"bet_total", 28, 12, true, 0},
      {"win", 46, 12, true, 0},
      {"freespin", half - 461, 12, true, half - 477},
      {"time", 0, 0, false, 0},
      {"datetime", 0, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::vector<platform::Point> calls;
    // The position and size arguments all differ, so two swapped ones would show up in the checks
    // below.
    auto w = led_new::new_(c.kind, 3, 5, 6, 70, 30, recording_background(calls));
    EXPECT_EQ(w->type, c.kind);
    EXPECT_FLOAT_EQ(w->led_x, c.led_x);
    EXPECT_FLOAT_EQ(w->led_y, c.led_y);
    EXPECT_FLOAT_EQ(w->view->x, 5);
    EXPECT_FLOAT_EQ(w->view->y, 6);
    EXPECT_FLOAT_EQ(w->width, 70);
    EXPECT_FLOAT_EQ(w->height, 30);
    // Places go leftwards in steps of 18 from the units digit. For bet_line, which starts at 20,
    // they stand at 20, 2 and -16.
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(w->led_list[i]->x, c.led_x - 18.f * static_cast<float>(i));
      EXPECT_FLOAT_EQ(w->led_list[i]->y, c.led_y);
    }
    EXPECT_EQ(static_cast<bool>(w->background_image), c.background);
    if (c.background) {
      // An ASSERT, because calls[0] is read next. With a background the view has four children,
      // three digits and the image; the two time kinds never call the maker and have three.
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_FLOAT_EQ(calls[0].x, c.background_x);
      EXPECT_FLOAT_EQ(calls[0].y, 0);
      EXPECT_EQ(w->view->child(0), w->background_image);
      EXPECT_EQ(w->view->num_children(), 4);
    } else {
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(w->view->num_children(), 3);
    }
  }
}

TEST_F(LedTest, AFreeSpinFieldSitsFromTheScreenCentre) {
  const float half = app::parameter().screen_w / 2;
  auto w =
      led_new::new_("freespin", 2, 1000, 170, 0, 0, [](float x, float y) -> platform::ObjectPtr {
        return app::assets::gui::console::freespin_background_image(x, y);
      });
  platform::stage().scene_layer()->insert(w->view);
  // Content coordinates add the view's own x of 1000 to the digit's offset. The background lies 16
  // further left, which matches half - 477 in the table above.
  EXPECT_FLOAT_EQ(w->led_list[0]->local_to_content({0, 0}).x, 1000 + half - 461);
  EXPECT_FLOAT_EQ(w->background_image->local_to_content({0, 0}).x, 1000 + half - 461 - 16);
  EXPECT_EQ(std::dynamic_pointer_cast<platform::Image>(w->background_image)->path(),
            "assets/console/freespin-background.png");
}

TEST_F(LedTest, RemoveTakesTheWholeFieldOff) {
  std::vector<platform::Point> calls;
  auto w = led_new::new_("win", 6, 0, 0, 0, 0, recording_background(calls));
  platform::stage().scene_layer()->insert(w->view);
  w->remove();
  EXPECT_TRUE(w->view->removed());
  // The digits and the background are children of the view, so removing the view empties the
  // layer.
  EXPECT_EQ(platform::stage().scene_layer()->num_children(), 0);
}

// A count of 0 is raised to 1, and the set(0) that follows shows that the one place works.
TEST_F(LedTest, AFieldHasAtLeastOneDigit) {
  auto w = led_new::new_("win", 0, 0, 0, 0, 0, {});
  EXPECT_EQ(w->led_count, 1);
  w->set(0);
  EXPECT_EQ(glyphs(*w), Glyphs{"0"});
}

// --- the older row -----------------------------------------------------------------------------

TEST_F(LedTest, ARowPlacesItsGlyphsLeftToRightOffAndPlaying) {
  // The four places stand at x = 0, 18, 36 and 54. They are playing even while they show "off".
  auto row = led::init(4);
  ASSERT_EQ(row->digits.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(row->digits[i]->x, 18.f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(row->digits[i]->y, 0);
    EXPECT_EQ(row->digits[i]->sequence(), "off");
    EXPECT_TRUE(row->digits[i]->is_playing());
  }
}

struct RowCase {
  int count;
  std::string text;
  Glyphs shown;  // left to right
};

// A comma takes a place of its own, so "1,250" needs five and blanks a row of four. A character
// without a glyph keeps its place but shows "off". The last row is the digit 9 and one character
// of two UTF-8 bytes: counted by character it is padded on the left, counted by byte the 9 would
// land in the first place.
TEST_F(LedTest, ARowShowsTextRightAligned) {
  const RowCase cases[] = {
      {5, "1,250", {"1", ",", "2", "5", "0"}},
      {4, "1,250", {"off", "off", "off", "off"}},
      {6, "1,250", {"off", "1", ",", "2", "5", "0"}},
      {4, "7", {"off", "off", "off", "7"}},
      {3, "", {"off", "off", "off"}},
      {3, "1x2", {"1", "off", "2"}},
      {3, "9\xC3\xA9", {"off", "9", "off"}},  // one character without a glyph, not two
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto row = led::init(c.count);
    row->setValue(c.text);
    EXPECT_EQ(glyphs(*row), c.shown);
    for (const auto& d : row->digits) EXPECT_TRUE(d->is_playing());
  }
}

// The int64_t values pick the number form of setValue, the literal "8" the text form. 12345 is too
// long for four places and blanks the row, and the next value must bring it back.
TEST_F(LedTest, ARowTakesNumbersAsTheirDecimalText) {
  auto row = led::init(4);
  row->setValue(std::int64_t{42});
  EXPECT_EQ(glyphs(*row), (Glyphs{"off", "off", "4", "2"}));
  row->setValue(std::int64_t{12345});
  EXPECT_EQ(glyphs(*row), (Glyphs{"off", "off", "off", "off"}));
  row->setValue("8");
  EXPECT_EQ(glyphs(*row), (Glyphs{"off", "off", "off", "8"}));
}

}  // namespace
