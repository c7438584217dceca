#pragma once
// Random-number helpers of the wheel's folder, on the app's one generator. Nothing calls them.

#include <cstdint>

namespace app::engine::nuv_wheel::lib::util::game {

// Seeds the app's generator with the runtime's time in ms.
void random_init();
// 1 when a uniform draw from [0, 1) is above 0.5, else -1.
int random_sign();
// A uniform draw from [0, 1).
double random_unit();
// A uniform whole number from low to high, both included (the two swapped when low > high).
std::int64_t random_range(std::int64_t low, std::int64_t high);

}  // namespace app::engine::nuv_wheel::lib::util::game
