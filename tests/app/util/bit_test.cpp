/*
 * Checks helpers that name a bit by its weight, not its index: pow turns a bit number counted from
 * 1 into that weight, and get, set and clear take the weight as their second argument. The cases
 * also pin bit number 0, whose weight is one half, and the padded text form of a value.
 */
#include "util/bit.hpp"

#include <gtest/gtest.h>

namespace {

namespace bit = app::util::bit;

TEST(Bit, PowerOfABitNumber) {
  EXPECT_DOUBLE_EQ(bit::pow(1), 1);
  EXPECT_DOUBLE_EQ(bit::pow(2), 2);
  // pow(n) is 2 to the power n - 1: bit 20 weighs 2^19 = 524288, and bit 0 weighs 0.5.
  EXPECT_DOUBLE_EQ(bit::pow(20), 524288);
  EXPECT_DOUBLE_EQ(bit::pow(0), 0.5);
}

TEST(Bit, GetSetClear) {
  // 0b10110: bits 2, 3 and 5 set.
  const std::int64_t v = 22;
  const bool expected[] = {false, true, true, false, true, false};
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(bit::get(v, bit::pow(n)), expected[n - 1]) << n;
  EXPECT_FALSE(bit::get(v, bit::pow(0))) << "a half bit is never set in a whole number";
  EXPECT_FALSE(bit::get(1, bit::pow(0)));
  EXPECT_TRUE(bit::get(1 << 19, bit::pow(20)));
  EXPECT_EQ(bit::set(v, 1), 23);
  EXPECT_EQ(bit::set(v, 2), 22) << "already set";
  EXPECT_EQ(bit::clear(v, 2), 20);
  EXPECT_EQ(bit::clear(v, 1), 22) << "already clear";
  EXPECT_EQ(bit::clear(bit::set(0, 524288), 524288), 0);
}

TEST(Bit, BingoSpotMaskLoopEndsWithoutAMatchAtZero) {
  // The card walks bits 20 down to 0; only bits of the mask match, bit 0 never does.
  const std::int64_t mask = (1 << 19) | (1 << 4) | 1;
  std::vector<int> found;
  for (int n = 20; n >= 0; --n)
    if (bit::get(mask, bit::pow(n))) found.push_back(n);
  EXPECT_EQ(found, (std::vector<int>{20, 5, 1}));
}

TEST(Bit, ToString) {
  EXPECT_EQ(bit::tostring(0), "0x" + std::string(32, '0'));
  EXPECT_EQ(bit::tostring(5), "0x" + std::string(29, '0') + "101");
  // 2^31 needs all 32 digits, so no padding is left in front of the 1.
  EXPECT_EQ(bit::tostring(0x80000000LL), "0x1" + std::string(31, '0'));
}

}  // namespace
