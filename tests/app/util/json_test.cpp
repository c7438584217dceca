/*
 * Pins down how readers of untyped JSON replies turn a field into a plain value, and what they
 * give back when the field is missing, null, mistyped or out of range. The lenient readers convert
 * where they can and otherwise return the caller's default, while the strict whole-number reader
 * returns an empty optional. Table rows are wrapped in a one-field record, read back by key and
 * compared, with the row's label printed on failure. The tests share no state, so they can run in
 * any order.
 */
#include "util/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace {

using app::util::json::Json;
namespace uj = app::util::json;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The reply every case reads from; `v` is the field under test.
Json reply_with(Json v) {
  return Json{{"v", std::move(v)}};
}

struct IntCase {
  const char* what;
  Json value;
  std::int64_t expected;  // with default -1
};

// Finite numbers lose their fraction and clamp to 64 bits, and text is read when the whole of it
// is an integer with at most one sign. Other input gives the default, so 3.9 becomes 3, "12abc"
// becomes -1 and 1e300 becomes kMax. NaN and infinity take the default too; they do not clamp.
TEST(JsonGetInt, MissingMistypedNullAndAbsurdValues) {
  // The sign pairs guard the handling of a leading plus: if it were stripped and the rest parsed,
  // "+-5" would come out as -5 and the huge text after "+-" as kMin, where both must give the
  // default.
  const IntCase cases[] = {
      {"integer", 1500, 1500},
      {"negative", -20, -20},
      {"zero", 0, 0},
      {"float truncates toward zero", 3.9, 3},
      {"negative float truncates toward zero", -3.9, -3},
      {"whole float", 2500.0, 2500},
      {"numeric text", "42", 42},
      {"negative numeric text", "-7", -7},
      {"text with plus", "+8", 8},
      {"plus then minus", "+-5", -1},
      {"plus then minus, huge", "+-99999999999999999999999", -1},
      {"two pluses", "++5", -1},
      {"plus alone", "+", -1},
      {"minus then plus", "-+5", -1},
      {"decimal text is not whole", "4.5", -1},
      {"word", "lots", -1},
      {"empty text", "", -1},
      {"text with trailing garbage", "12abc", -1},
      {"huge text clamps", "99999999999999999999999", kMax},
      {"boolean", true, -1},
      {"null", nullptr, -1},
      {"record", Json{{"a", 1}}, -1},
      {"list", Json::array({1}), -1},
      {"huge float clamps", 1e300, kMax},
      {"huge negative float clamps", -1e300, kMin},
      {"unsigned above int64", std::numeric_limits<std::uint64_t>::max(), kMax},
      {"NaN", std::nan(""), -1},
      {"infinity", std::numeric_limits<double>::infinity(), -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uj::get_int(reply_with(c.value), "v", -1), c.expected) << c.what;
  }
  EXPECT_EQ(uj::get_int(Json::object(), "v", -1), -1) << "missing key";
  EXPECT_EQ(uj::get_int(Json::array({1, 2}), "v", -1), -1) << "not a record";
  EXPECT_EQ(uj::get_int(Json(nullptr), "v", -1), -1) << "null reply";
  EXPECT_EQ(uj::get_int(Json("text"), "v", -1), -1) << "text reply";
}

// Unlike the integer reader, this one takes decimal text, so "2.5" is read, but hex and exponent
// forms are refused. 1e300 passes through unclamped because it is finite, and NaN or an infinity
// gives the default.
TEST(JsonGetNum, MissingMistypedNullAndAbsurdValues) {
  struct Case {
    const char* what;
    Json value;
    double expected;
  };
  const Case cases[] = {
      {"float", 0.25, 0.25},
      {"integer", 10, 10.0},
      {"numeric text", "2.5", 2.5},
      {"integer text", "-3", -3.0},
      {"text with plus", "+2.5", 2.5},
      {"plus then minus", "+-2.5", -1.0},
      {"plus alone", "+", -1.0},
      {"word", "x", -1.0},
      {"hex text", "0x10", -1.0},
      {"exponent text is refused", "1e400", -1.0},
      {"boolean", false, -1.0},
      {"null", nullptr, -1.0},
      {"list", Json::array(), -1.0},
      {"NaN", std::nan(""), -1.0},
      {"infinity", -std::numeric_limits<double>::infinity(), -1.0},
      {"huge but finite", 1e300, 1e300},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(uj::get_num(reply_with(c.value), "v", -1.0), c.expected) << c.what;
  }
  EXPECT_DOUBLE_EQ(uj::get_num(Json::object(), "v", 7.5), 7.5);
}

TEST(JsonGetStr, TextsAndNumbersOnly) {
  struct Case {
    const char* what;
    Json value;
    const char* expected;
  };
  const Case cases[] = {
      {"text", "tester", "tester"},
      {"empty text", "", ""},
      {"integer id", 12, "12"},
      {"negative integer", -5, "-5"},
      {"float", 2.5, "2.5"},
      {"boolean", true, "def"},
      {"null", nullptr, "def"},
      {"record", Json::object(), "def"},
      {"list", Json::array({"a"}), "def"},
      {"NaN", std::nan(""), "def"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uj::get_str(reply_with(c.value), "v", "def"), c.expected) << c.what;
  }
  EXPECT_EQ(uj::get_str(Json::object(), "v"), "") << "default default is empty";
}

// In the accepted rows the default is the opposite of the expected result, so a reader that
// ignored the field would fail. 1.0 is refused although it equals one: the number must be stored
// as an integer.
TEST(JsonGetBool, BooleansAndZeroOne) {
  struct Case {
    const char* what;
    Json value;
    bool def;
    bool expected;
  };
  const Case cases[] = {
      {"true", true, false, true},
      {"false", false, true, false},
      {"one", 1, false, true},
      {"zero", 0, true, false},
      {"two is not a flag", 2, true, true},
      {"text true", "true", false, false},
      {"null", nullptr, true, true},
      {"float one", 1.0, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uj::get_bool(reply_with(c.value), "v", c.def), c.expected) << c.what;
  }
}

TEST(JsonGetObjArr, GiveEmptyContainersWhenMissingOrMistyped) {
  Json reply = {{"player", {{"credits", 5}}}, {"list", {1, 2, 3}}, {"bad", "text"}};
  EXPECT_EQ(uj::get_int(uj::get_obj(reply, "player"), "credits", 0), 5);
  EXPECT_EQ(uj::get_arr(reply, "list").size(), 3u);
  // Asked for as an object, the three-element list is replaced by an empty object, so callers can
  // go on reading keys from the result.
  EXPECT_TRUE(uj::get_obj(reply, "list").is_object());
  EXPECT_TRUE(uj::get_obj(reply, "list").empty());
  EXPECT_TRUE(uj::get_arr(reply, "player").is_array());
  EXPECT_TRUE(uj::get_arr(reply, "bad").empty());
  EXPECT_TRUE(uj::get_obj(reply, "missing").empty());
  EXPECT_TRUE(uj::get_arr(Json(nullptr), "list").empty());
  // Iterating the empty fallbacks is safe.
  int n = 0;
  for (const auto& e : uj::get_arr(reply, "missing")) n += static_cast<int>(uj::as_int(e, 1));
  EXPECT_EQ(n, 0);
}

TEST(JsonPath, FollowsRecordsAndStopsAtAnyGap) {
  Json reply = Json::parse(R"({"results":{"bonus_award":{"complete":true,"win":250}},"x":3})");
  EXPECT_EQ(uj::get_int(uj::at_path(reply, {"results", "bonus_award"}), "win", 0), 250);
  EXPECT_TRUE(uj::as_bool(uj::at_path(reply, {"results", "bonus_award", "complete"}), false));
  EXPECT_TRUE(uj::at_path(reply, {"results", "missing", "win"}).is_null());
  EXPECT_TRUE(uj::at_path(reply, {"x", "deeper"}).is_null()) << "a number has no members";
  // Equal addresses prove that an empty path hands back the reply itself, not a copy.
  EXPECT_EQ(&uj::at_path(reply, {}), &reply);
}

// Both bounds are inclusive and numeric text is accepted, so "3" counts as 3. 1e30 exceeds the
// upper bound even after clamping to 64 bits and gives the default.
TEST(JsonBounds, ValuesOutsideTheirBoundsGiveTheDefault) {
  Json reply = {{"roll", 4},   {"big", 7},        {"neg", -1},
                {"text", "3"}, {"word", "three"}, {"huge", 1e30}};
  EXPECT_EQ(uj::get_int_in(reply, "roll", 1, 6, 0), 4);
  EXPECT_EQ(uj::get_int_in(reply, "big", 1, 6, 0), 0);
  // The default is not held to the bounds: 99 lies outside 0 to 14 and still comes back, so
  // callers can use it as a marker.
  EXPECT_EQ(uj::get_int_in(reply, "neg", 0, 14, 99), 99);
  EXPECT_EQ(uj::get_int_in(reply, "text", 1, 6, 0), 3);
  EXPECT_EQ(uj::get_int_in(reply, "huge", 0, 1000000, -1), -1);
  EXPECT_TRUE(uj::has_int_in(reply, "roll", 1, 6));
  EXPECT_FALSE(uj::has_int_in(reply, "word", kMin, kMax));
  EXPECT_FALSE(uj::has_int_in(reply, "missing", kMin, kMax));
  EXPECT_TRUE(uj::has_int_in(Json{{"z", 0}}, "z", 0, 0)) << "0 is a usable value";
}

struct WholeCase {
  const char* what;
  Json value;
  std::optional<std::int64_t> expected;  // read within [-5, 100]
};

// The strict reader of game replies: a number with no fraction inside the bounds, nothing else.
TEST(JsonWhole, OnlyIntegralNumbersWithinTheBounds) {
  // Where the lenient reader would convert, this one returns nothing: 2.5 is not cut to 2, "42" is
  // not parsed and 1e30 is not clamped. 42.0 passes since it has no fraction.
  const WholeCase cases[] = {
      {"integer", 42, 42},
      {"lower bound", -5, -5},
      {"upper bound", 100, 100},
      {"integral float", 42.0, 42},
      {"fraction is not truncated", 2.5, std::nullopt},
      {"negative fraction", -0.5, std::nullopt},
      {"below the bounds", -6, std::nullopt},
      {"above the bounds", 101, std::nullopt},
      {"whole text", "42", std::nullopt},
      {"boolean", true, std::nullopt},
      {"null", nullptr, std::nullopt},
      {"list", Json::array({1}), std::nullopt},
      {"record", Json::object(), std::nullopt},
      {"infinity", std::numeric_limits<double>::infinity(), std::nullopt},
      {"NaN", std::nan(""), std::nullopt},
      {"float past 64 bits", 1e30, std::nullopt},
      {"unsigned past 64 bits", std::numeric_limits<std::uint64_t>::max(), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uj::as_whole(c.value, -5, 100), c.expected) << c.what;
    EXPECT_EQ(uj::get_whole(reply_with(c.value), "v", -5, 100), c.expected) << c.what;
  }
  EXPECT_EQ(uj::get_whole(Json::object(), "v", -5, 100), std::nullopt) << "missing";
  EXPECT_EQ(uj::as_whole(Json(kMax), kMin, kMax), kMax);
  EXPECT_EQ(uj::as_whole(Json(kMin), kMin, kMax), kMin);
  // -2^63 is exactly representable as a double and equals kMin. 2^63 is one more than kMax, but
  // kMax itself rounds up to 2^63 as a double, so a plain check against the converted limit would
  // let it through and overflow the cast.
  EXPECT_EQ(uj::as_whole(Json(-9223372036854775808.0), kMin, kMax), kMin);
  EXPECT_EQ(uj::as_whole(Json(9223372036854775808.0), kMin, kMax), std::nullopt);
}

}  // namespace
