/*
 * Works on flags by arithmetic: get decides by a remainder, and set and clear ask it first, so a
 * bit of a non-negative value is not added or subtracted twice.
 */
#include "util/bit.hpp"

#include <cmath>

namespace app::util::bit {

double pow(int n) {
  return std::ldexp(1.0, n - 1);
}

bool get(std::int64_t value, double bit) {
  // A fractional bit value (pow(0) = 0.5) never matches a whole number.
  if (!(bit >= 1) || bit > 4.6e18 || value < 0) return false;
  // For value 6, bit 2 is set (6 mod 4 is 2) and bit 1 is clear (6 mod 2 is 0).
  return bit <= std::fmod(static_cast<double>(value), 2 * bit);
}

std::int64_t set(std::int64_t value, std::int64_t b) {
  return get(value, static_cast<double>(b)) ? value : value + b;
}

std::int64_t clear(std::int64_t value, std::int64_t b) {
  return get(value, static_cast<double>(b)) ? value - b : value;
}

std::string tostring(std::int64_t value) {
  std::string out = "0x";
  for (int i = 31; i >= 0; --i) out += ((value >> i) & 1) ? '1' : '0';
  return out;
}

}  // namespace app::util::bit
