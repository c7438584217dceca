// The case-picking bonus's check of a spin's `bonus_award`.

#include "engine/korvane-vorlanbox/bonus_award.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

namespace award = app::engine::korvane_vorlanbox::bonus_award;
using nlohmann::json;

// Repeats one JSON value n times, so a case can vary just the length (23 or 25) or just the kind
// of entry (text, null, 2.5) while the rest of the award stays the same.
json list_of(int n, json value = 5) {
  json l = json::array();
  for (int i = 0; i < n; ++i) l.push_back(value);
  return l;
}

// Starts from an award that passes and replaces a single key, so a refusal can be put down to that
// key. It cannot take a key away, which is why the cases with a missing key spell out their whole
// object.
json with(const char* key, json value) {
  json a = {{"list", list_of(24)}, {"index", 3}, {"value", 5}, {"win", 125}};
  a[key] = std::move(value);
  return a;
}

// The name becomes the end of the generated test's name, so it must be unique and hold only
// letters, digits and underscores.
struct Case {
  const char* name;
  json award;
  bool accepted;
};

class BonusAwardCheck : public ::testing::TestWithParam<Case> {};

TEST_P(BonusAwardCheck, AcceptsOnlyTwentyFourWholeMultipliersAndAnIndexOnTheList) {
  EXPECT_EQ(award::check(GetParam().award), GetParam().accepted);
}

// Both limits are tried from each side: index 0 and 23 pass while -1 and 24 fail, and 24 entries
// pass while 23 and 25 fail. A float passes when it is whole (25.0) but not with a fraction (2.5),
// and 1e300 fails because it is far outside the range of a 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Awards, BonusAwardCheck,
    ::testing::Values(Case{"usual", with("index", 3), true}, Case{"first", with("index", 0), true},
                      Case{"last", with("index", 23), true},
                      Case{"zeros", with("list", list_of(24, 0)), true},
                      Case{"whole_floats", with("list", list_of(24, 25.0)), true},
                      Case{"list_of_23", with("list", list_of(23)), false},
                      Case{"list_of_25", with("list", list_of(25)), false},
                      Case{"empty_list", with("list", json::array()), false},
                      Case{"index_minus_1", with("index", -1), false},
                      Case{"index_24", with("index", 24), false},
                      Case{"index_text", with("index", "3"), false},
                      Case{"index_fraction", with("index", 2.5), false},
                      Case{"index_null", with("index", nullptr), false},
                      Case{"entry_text", with("list", list_of(24, "25")), false},
                      Case{"entry_null", with("list", list_of(24, nullptr)), false},
                      Case{"entry_negative", with("list", list_of(24, -1)), false},
                      Case{"entry_fraction", with("list", list_of(24, 2.5)), false},
                      Case{"entry_absurd", with("list", list_of(24, 1e300)), false},
                      Case{"list_not_list", with("list", json::object()), false},
                      Case{"no_list", json{{"index", 3}}, false},
                      Case{"no_index", json{{"list", list_of(24)}}, false},
                      Case{"not_object", json::array({1, 2}), false}, Case{"null", json(), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The entries 0, 3, 6 and so on all differ, so a shifted or reordered list would show: position 23
// must hold 23 * 3 = 69. The award carries no value or win, and the read succeeds without them.
TEST(BonusAwardRead, KeepsTheListInOrderAndTheIndex) {
  json list = json::array();
  for (int i = 0; i < 24; ++i) list.push_back(i * 3);
  const auto a = award::read(json{{"list", list}, {"index", 7}});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->index, 7);
  ASSERT_EQ(a->list.size(), 24u);
  EXPECT_EQ(a->list[23], 69);
  EXPECT_EQ(a->list[0], 0);
}

}  // namespace
