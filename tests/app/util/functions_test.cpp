/*
 * Checks the general helpers shared by the app: number and text formatting, list and JSON
 * utilities, rounding, durations, and the builders for shadowed texts and input fields. Plain
 * functions are tested directly. Those that read the clock, the locale table or display objects
 * run on the app fixture, and the shuffle tests also fix the wall clock, because the order drawn
 * depends on the current second.
 */
#include "util/functions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/app_fixture.hpp"
#include "assets/gui.hpp"
#include "locale/locale.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace {

namespace fn = app::util::functions;
using nlohmann::json;

TEST(CommaValue, GroupsTheLeadingDigits) {
  struct Case {
    double value;
    const char* expected;
  };
  // The number is first turned into short text, then only the digits before the point are grouped:
  // -1000.5 becomes -1,000.5 and the fraction stays as it is. A sign does not count as a digit, so
  // -999 gets no comma.
  const Case numbers[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {-1000, "-1,000"},
      {25000, "25,000"},
      {1000000, "1,000,000"},
      {-1000.5, "-1,000.5"},
      {12345.6789, "12,345.6789"},
      {0.25, "0.25"},
      {-999, "-999"},
      {123456789012, "123,456,789,012"},
      {1e15, "1e+15"},  // past 14 significant digits the short form has an exponent
  };
  for (const auto& c : numbers) {
    EXPECT_EQ(fn::commaValue(c.value), c.expected) << c.value;
    EXPECT_EQ(fn::format_comma(c.value), c.expected) << c.value;
  }
  struct TextCase {
    const char* text;
    const char* expected;
  };
  // With text input, grouping covers the run of digits after an optional sign and leaves the rest
  // alone, so "12345abc" becomes "12,345abc". Text that already has commas is unchanged, because
  // its leading run "1" is too short to split. Empty text and a lone sign come back as they are.
  const TextCase texts[] = {
      {"-1000", "-1,000"},         {"1000", "1,000"}, {"999", "999"}, {"1,000", "1,000"},
      {"12345abc", "12,345abc"},   {"abc", "abc"},    {"", ""},       {"-", "-"},
      {"1234.5678", "1,234.5678"},
  };
  for (const auto& c : texts) {
    EXPECT_EQ(fn::commaValue(std::string_view(c.text)), c.expected) << c.text;
    EXPECT_EQ(fn::format_comma(std::string_view(c.text)), c.expected) << c.text;
  }
  EXPECT_EQ(fn::unCommaValue("1,234,567"), "1234567");
  EXPECT_EQ(fn::unCommaValue(fn::commaValue(-9876543.0)), "-9876543");
}

TEST(Digits, ListsAndCounts) {
  EXPECT_EQ(fn::base10_to_list(0), (std::vector<int>{0}));
  // Digits are listed from the lowest place up, so 120 gives 0, 2, 1. Zero still has one digit,
  // and a negative number gives the same list as zero.
  EXPECT_EQ(fn::base10_to_list(120), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(fn::base10_to_list(7), (std::vector<int>{7}));
  EXPECT_EQ(fn::base10_to_list(1000000).size(), 7u);
  EXPECT_EQ(fn::base10_to_list(-5), (std::vector<int>{0}));
  struct Case {
    double n;
    int digits;
  };
  // The count never drops below one: zero, negative numbers and NaN all report a single digit.
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{9, 1}, Case{10, 2}, Case{999, 3},
                        Case{1000, 4}, Case{-5, 1}, Case{std::nan(""), 1}}) {
    EXPECT_EQ(fn::numberOfDigits(c.n), c.digits) << c.n;
  }
}

TEST(Cards, SuiteNames) {
  // Zero is a valid input with an empty name, which callers can tell from the missing result for
  // numbers outside 0 to 4.
  EXPECT_EQ(fn::int_to_suite(0), "");
  EXPECT_EQ(fn::int_to_suite(1), "club");
  EXPECT_EQ(fn::int_to_suite(2), "diamond");
  EXPECT_EQ(fn::int_to_suite(3), "heart");
  EXPECT_EQ(fn::int_to_suite(4), "spade");
  EXPECT_EQ(fn::int_to_suite(5), std::nullopt);
  EXPECT_EQ(fn::int_to_suite(-1), std::nullopt);
}

TEST(Lists, CropWrapsAround) {
  const std::vector<int> v = {1, 2, 3, 4, 5};
  // The start is a zero-based index and the list is treated as a ring: start 3 with length 4 reads
  // indices 3, 4, 0, 1. A start past the end wraps too, so 12 in a list of five begins at index 2.
  // An empty list must be handled apart, as there is nothing to wrap around.
  EXPECT_EQ(fn::crop(v, 3, 4), (std::vector<int>{4, 5, 1, 2}));
  EXPECT_EQ(fn::crop(v, 0, 10), v) << "at most the list's length";
  EXPECT_EQ(fn::crop(v, 12, 2), (std::vector<int>{3, 4}));
  EXPECT_TRUE(fn::crop(std::vector<int>{}, 0, 3).empty());
}

TEST(Files, NameAndExtension) {
  EXPECT_EQ(fn::parseFileName("assets/general/coin.png"), "coin.png");
  EXPECT_EQ(fn::parseFileName("coin.png"), "coin.png");
  // Everything up to the last slash is dropped, so a path that ends in a slash has an empty name.
  EXPECT_EQ(fn::parseFileName("dir/"), "");
  EXPECT_EQ(fn::parseFileExtension("coin.png"), ".png");
  EXPECT_EQ(fn::parseFileExtension("a.b"), "a.b");
}

TEST(CutText, CountsCharactersNotBytes) {
  struct Case {
    const char* text;
    std::size_t n;
    const char* expected;
  };
  // Text is UTF-8 and the limit counts code points, so a cut must not land inside one. An accented
  // letter here takes two bytes, a kana three and the emoji four, yet each uses up one of n.
  const Case cases[] = {
      {"Brimvale", 4, "Brim"},
      {"Brimvale", 20, "Brimvale"},
      {"Brimvale", 0, ""},
      {"Müller-Lüdenscheidt", 8, "Müller-L"},
      {"クレジット", 3, "クレジ"},
      {"ジェム🎰bonus", 3, "ジェム"},
      {"ジェム🎰bonus", 4, "ジェム🎰"},
      {"¡Hola!", 1, "¡"},
      {"", 5, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fn::cut_text(c.text, c.n), c.expected) << c.text << " / " << c.n;
  }
  EXPECT_EQ(fn::text_length("クレジット"), 5u);
  EXPECT_EQ(fn::text_length("a🎰b"), 3u);
  // A broken sequence counts byte by byte and is never extended past the text.
  const std::string broken = "ab\xe3\x82";
  EXPECT_EQ(fn::text_length(broken), 4u);
  EXPECT_EQ(fn::cut_text(broken, 3), "ab\xe3");
  // The lead byte announces four bytes but only two are there, so trusting it would read past the
  // end.
  EXPECT_EQ(fn::cut_text("\xf0\x9f", 1), "\xf0");
}

TEST(Round, HalvesAwayFromZero) {
  struct Case {
    double x;
    std::int64_t expected;
  };
  // Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. NaN becomes 0, and
  // values beyond the 64-bit range stop at its limits, since converting them directly would be
  // undefined.
  const Case cases[] = {{2.5, 3},
                        {-2.5, -3},
                        {-0.5, -1},
                        {0.5, 1},
                        {0.49, 0},
                        {1.5, 2},
                        {-1.4, -1},
                        {7, 7},
                        {0, 0},
                        {std::nan(""), 0},
                        {1e300, std::numeric_limits<std::int64_t>::max()},
                        {-1e300, std::numeric_limits<std::int64_t>::min()}};
  for (const auto& c : cases) EXPECT_EQ(fn::round(c.x), c.expected) << c.x;
}

// Fixes the time for the shuffle tests. The start is a whole second, so there is a known margin
// before the next one begins.
class ClockTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    platform::runtime().use_virtual_clock();
    platform::set_virtual_wall_start(1700000000.0);
  }
};

TEST_F(ClockTest, ShuffleKeepsTheElementsInPlace) {
  std::vector<int> v(52);
  for (int i = 0; i < 52; ++i) v[static_cast<std::size_t>(i)] = i;
  auto copy = v;
  auto& same = fn::shuffle(copy);
  EXPECT_EQ(&same, &copy) << "shuffles in place";
  // Comparing with the original order shows that something moved; the sorted comparison below
  // shows that no card was lost or doubled.
  EXPECT_NE(copy, v) << "52 cards keep their order with negligible chance";
  auto sorted = copy;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, v);
  std::vector<int> empty, one = {9};
  EXPECT_TRUE(fn::shuffle(empty).empty());
  EXPECT_EQ(fn::shuffle(one), std::vector<int>{9});
}

TEST_F(ClockTest, ShufflesWithinOneSecondAgree) {
  std::vector<std::string> a = {"a", "b", "c", "d", "e", "f", "g", "h"};
  std::vector<std::string> b = a;
  fn::shuffle(a);
  // 400 ms stays inside the same second, so the seed is the same and equal lists end up in equal
  // order. The element values play no part in the order.
  platform::runtime().advance(400);
  fn::shuffle(b);
  EXPECT_EQ(a, b);
  std::vector<int> sizes_differ = {1, 2, 3};
  // This call in between would disturb the third shuffle if the generator carried its state over
  // from call to call.
  fn::shuffle(sizes_differ);  // a list of another length draws another sequence
  auto c = std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"};
  fn::shuffle(c);
  EXPECT_EQ(c, a) << "reseeding makes the order depend only on the second";
}

TEST(Sort, ByNameThenCost) {
  const json map = json::parse(R"({
    "k1": {"name": "visa", "cost": 500},
    "k2": {"name": "amazon", "cost": 900},
    "k3": {"name": "visa", "cost": 100},
    "k4": {"name": "amazon", "cost": 300},
    "k5": {"cost": 50}
  })");
  // The map's values are returned as a list ordered by name, with cost deciding between equal
  // names: the two visa entries come out as 100, 500. An entry without a name counts as an empty
  // one and sorts first. Input that is not a map gives an empty list.
  const auto sorted = fn::sort_by_2values(map);
  ASSERT_EQ(sorted.size(), 5u);
  std::vector<std::pair<std::string, int>> got;
  for (const auto& r : sorted) got.emplace_back(r.value("name", ""), r.value("cost", 0));
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                     {"", 50}, {"amazon", 300}, {"amazon", 900}, {"visa", 100}, {"visa", 500}}));
  EXPECT_TRUE(fn::sort_by_2values(json("text")).empty());
  EXPECT_EQ(map.size(), 5u) << "the input is not changed";
}

using Durations = app_test::AppTest;

TEST_F(Durations, UnitsFollowTheThresholds) {
  const auto* table = app::parameter().locale;
  ASSERT_NE(table, nullptr);
  // Expected texts take their unit words from the loaded locale table, so the cases check the
  // thresholds and the choice of singular or plural, not the wording.
  auto unit = [&](const char* id) { return table->get(id).text; };
  struct Case {
    double seconds;
    std::string expected;
  };
  // A larger unit starts only above its threshold: 60 is still 60 seconds and 61 is 1 minute. The
  // division drops the remainder, so 7199 s is 1 hour and 150 s is 2 minutes. Hours are the
  // largest unit, which makes a day 24 hours. Zero takes the singular, and NaN is treated as zero.
  const Case cases[] = {
      {3600, "60 " + unit("MINUTE_PLURAL")},  // the hour branch needs more than 3600
      {3601, "1 " + unit("HOUR_SINGULAR")},
      {7199, "1 " + unit("HOUR_SINGULAR")},
      {7200, "2 " + unit("HOUR_PLURAL")},
      {86400, "24 " + unit("HOUR_PLURAL")},
      {60, "60 " + unit("SECOND_PLURAL")},
      {61, "1 " + unit("MINUTE_SINGULAR")},
      {150, "2 " + unit("MINUTE_PLURAL")},
      {1, "1 " + unit("SECOND_SINGULAR")},
      {2, "2 " + unit("SECOND_PLURAL")},
      {0, "0 " + unit("SECOND_SINGULAR")},
      {std::nan(""), "0 " + unit("SECOND_SINGULAR")},
  };
  for (const auto& c : cases) EXPECT_EQ(fn::time_to_text(c.seconds), c.expected) << c.seconds;
  // Pins one word, so that a table returning empty or placeholder texts cannot satisfy the cases
  // above.
  EXPECT_EQ(unit("HOUR_SINGULAR"), "hour");
}

TEST(Noop, ReportsEveryEventHandled) {
  EXPECT_TRUE(fn::noop());
  EXPECT_TRUE(fn::noop(platform::TouchEvent{}));
  EXPECT_TRUE(fn::noop(1, "two", 3.0));
  auto backdrop = std::make_shared<platform::Rect>(960, 640);
  // The function accepts any arguments, so it can be a listener directly. Its true result marks
  // the touch as handled, which lets a backdrop swallow touches.
  backdrop->add_touch_listener(fn::noop);
  EXPECT_TRUE(backdrop->dispatch_touch(platform::TouchEvent{}));
}

TEST(Print, ArrayValues) {
  // A comma follows each element, the last one included. With a key given, that field of each
  // element is printed, and nil where it is missing. An empty array still prints brackets, while a
  // value that is no array gives no text at all.
  EXPECT_EQ(fn::array_value_print(json::parse(R"([1, "a", 2.5])")), "[1,a,2.5,]");
  EXPECT_EQ(fn::array_value_print(json::parse(R"([{"id": 4}, {"id": "x"}, {}])"), "id"),
            "[4,x,nil,]");
  EXPECT_EQ(fn::array_value_print(json::array()), "[]");
  EXPECT_EQ(fn::array_value_print(json::object()), std::nullopt);
  EXPECT_EQ(fn::array_value_print(json()), std::nullopt);
}

TEST(Clone, IsDeep) {
  json original = {{"player", {{"credits", 5}, {"list", {1, 2}}}}};
  json copy = fn::table_clone(original);
  // Changes are made two levels down, where a shallow copy would still share the list and the
  // player record with the original.
  copy["player"]["list"].push_back(3);
  copy["player"]["credits"] = 9;
  EXPECT_EQ(original["player"]["credits"], 5);
  EXPECT_EQ(original["player"]["list"].size(), 2u);
}

class ShadowTexts : public app_test::AppTest {};

TEST_F(ShadowTexts, BothFormsAnchorAtTheTopLeft) {
  // The two overloads differ only in the box size between position and font. Without it the box
  // width stays 0.
  auto one_line = fn::newShadowText("1,000", 40, 60, "SignPainterNoOS", 28);
  auto boxed = fn::newShadowText("1,000", 40, 60, 300, 80, "SignPainterNoOS", 28);
  for (const auto& g : {one_line, boxed}) {
    ASSERT_EQ(g->num_children(), 2);
    // The shadow has to be the first child, because children are drawn in order and the main text
    // must cover it.
    EXPECT_EQ(g->child(0), g->text_shadow);
    for (const auto& t : {g->text_shadow, g->text_default}) {
      EXPECT_FLOAT_EQ(t->anchor_x, 0);
      EXPECT_FLOAT_EQ(t->anchor_y, 0);
      EXPECT_FLOAT_EQ(t->x, 40);
      EXPECT_EQ(t->text(), "1,000");
      EXPECT_FLOAT_EQ(t->options().size, 28);
    }
    EXPECT_FLOAT_EQ(g->text_default->y, 60);
    // The shadow sits 4 units below the text, 60 + 4 = 64, at the same x.
    EXPECT_FLOAT_EQ(g->text_shadow->y, 64);
    EXPECT_EQ(g->text_default->color(), (platform::Color{1, 1, 1, 1}));
    EXPECT_EQ(g->text_shadow->color(), (platform::Color{0.25f, 0.25f, 0.25f, 1}));
  }
  EXPECT_FLOAT_EQ(one_line->text_default->options().box_width, 0);
  EXPECT_FLOAT_EQ(boxed->text_default->options().box_width, 300);
  EXPECT_FLOAT_EQ(boxed->text_default->options().box_height, 80);
  // Both layers have to change together, or the old text would stay visible behind the new one.
  fn::setShadowText("2,000", *boxed);
  EXPECT_EQ(boxed->text_shadow->text(), "2,000");
  EXPECT_EQ(boxed->text_default->text(), "2,000");
}

TEST_F(ShadowTexts, EntryFormsTakeTheEntrysScale) {
  // The 0.8 in the entry is a horizontal scale. It must reach both layers, otherwise the shadow
  // would be wider than the text it belongs to.
  const app::locale::locale_entry entry{"STORE", 0.8, 1};
  auto red = fn::newRedShadowText(entry, 10, 20, 200, 40, "GothamBoldCondensed", 30);
  EXPECT_EQ(red->text_default->color(), (platform::Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(red->text_default->x_scale, 0.8f);
  EXPECT_FLOAT_EQ(red->text_shadow->x_scale, 0.8f);
  EXPECT_FLOAT_EQ(red->text_shadow->y - red->text_default->y, 4);
  auto white = fn::newRewardShadowText(entry, 10, 20, 200, 40, "GothamBoldCondensed", 30);
  EXPECT_EQ(white->text_default->color(), (platform::Color{1, 1, 1, 1}));
  EXPECT_EQ(white->text_default->text(), "STORE");
}

TEST(EditTextScale, FollowsTheScreensPixelWidth) {
  struct Case {
    int w, h;
    double expected;
  };
  // The scale is the window width divided by 720. Height plays no part: the two windows that are
  // 640 high have different scales.
  for (const Case& c : {Case{960, 640, 960.0 / 720}, Case{1920, 1280, 1920.0 / 720},
                        Case{1136, 640, 1136.0 / 720}, Case{1024, 768, 1024.0 / 720}}) {
    platform::stage().set_window_size(c.w, c.h);
    EXPECT_NEAR(fn::getEditTextScale(), c.expected, 1e-4) << c.w << "x" << c.h;
  }
  // The stage is shared by the whole test program, so the usual size is put back for the tests
  // that follow.
  platform::stage().set_window_size(960, 640);
}

}  // namespace

namespace {

class TextFields : public app_test::AppTest {};

// The default text is real content of the field, not a separate hint, so it has to be removed on
// focus and put back when focus leaves the field empty. Text the user typed differs from the
// default and survives both changes of focus.
TEST_F(TextFields, DefaultTextComesAndGoes) {
  auto field = fn::createTextField(480, 300, 235, 42, "GothamBookCondensed", "Email",
                                   platform::InputType::Email);
  EXPECT_EQ(field->text(), "Email");
  EXPECT_EQ(field->default_text, "Email");
  EXPECT_FALSE(field->has_background());
  EXPECT_EQ(field->text_color(), (platform::Color{1, 1, 1, 1}));
  EXPECT_EQ(field->input_type, platform::InputType::Email);
  EXPECT_FLOAT_EQ(field->x, 480);

  platform::set_keyboard_focus(field.get());
  EXPECT_EQ(field->text(), "") << "editing empties the default text";
  platform::set_keyboard_focus(nullptr);
  EXPECT_EQ(field->text(), "Email") << "an empty field shows it again";

  platform::set_keyboard_focus(field.get());
  field->type_text("me@example.test");
  platform::set_keyboard_focus(nullptr);
  EXPECT_EQ(field->text(), "me@example.test");
  platform::set_keyboard_focus(field.get());
  EXPECT_EQ(field->text(), "me@example.test") << "typed text is kept";
  field->submit();
  EXPECT_EQ(platform::keyboard_focus(), nullptr) << "submitting dismisses the keyboard";
}

TEST_F(TextFields, ValidatorUndoesRefusedChanges) {
  // The validator judges the whole text as it would be after the change. "12345" passes with five
  // characters, the added 6 makes six, and the field returns to "12345".
  auto field =
      fn::createTextField(0, 0, 120, 42, "GothamBookCondensed", "ZIP", platform::InputType::Default,
                          [](const std::string& t) { return t.size() <= 5; });
  platform::set_keyboard_focus(field.get());
  field->type_text("12345");
  field->type_text("6");
  EXPECT_EQ(field->text(), "12345");
}

}  // namespace

// Unlike commaValue, which goes through a double and turns to an exponent for long numbers, the
// integer form keeps every digit. The smallest value is the delicate one: its magnitude is one
// more than the largest 64-bit integer, so simply negating it would overflow.
TEST(FunctionsCommaInteger, ExactOverTheWholeRange) {
  using app::util::functions::commaInteger;
  EXPECT_EQ(commaInteger(0), "0");
  EXPECT_EQ(commaInteger(999), "999");
  EXPECT_EQ(commaInteger(1000), "1,000");
  EXPECT_EQ(commaInteger(-1234567), "-1,234,567");
  EXPECT_EQ(commaInteger(100000000000000), "100,000,000,000,000");
  EXPECT_EQ(commaInteger(std::numeric_limits<std::int64_t>::max()), "9,223,372,036,854,775,807");
  EXPECT_EQ(commaInteger(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808");
}
