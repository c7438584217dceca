#pragma once
// Bit flags kept in plain non-negative whole numbers. A flag is addressed by its value
// (`pow(n)`), and bits are numbered from 1.

#include <cstdint>
#include <string>

namespace app::util::bit {

// The value of bit n: 2^(n - 1), so bit 1 is 1 and bit 20 is 524288 (bit 0 gives 0.5).
double pow(int n);
// Whether the bit of value `bit` is set in `value` (bit <= value mod 2*bit); never for a bit
// value below 1.
bool get(std::int64_t value, double bit);
// `value` with the bit set (unchanged when it is set already).
std::int64_t set(std::int64_t value, std::int64_t bit);
// `value` with the bit cleared (unchanged when it is clear).
std::int64_t clear(std::int64_t value, std::int64_t bit);
// "0x" followed by 32 digits 0 or 1, bit 32 first and bit 1 last.
std::string tostring(std::int64_t value);

}  // namespace app::util::bit
