/*
 * Draws every random value here from the one generator that the whole app shares, so seeding it
 * also restarts the sequence for that generator's other users.
 */
#include "engine/nuv-wheel/lib/util/game.hpp"

#include <random>
#include <utility>

#include "platform/runtime.hpp"
#include "util/functions.hpp"

namespace app::engine::nuv_wheel::lib::util::game {

void random_init() {
  app::util::functions::random_generator().seed(
      static_cast<std::mt19937::result_type>(platform::runtime().now()));
}

int random_sign() {
  return random_unit() > 0.5 ? 1 : -1;
}

double random_unit() {
  return std::uniform_real_distribution<double>(0.0, 1.0)(app::util::functions::random_generator());
}

std::int64_t random_range(std::int64_t low, std::int64_t high) {
  // The distribution requires low <= high: a call with (5, 2) draws from 2 to 5.
  if (low > high) std::swap(low, high);
  return std::uniform_int_distribution<std::int64_t>(
      low, high)(app::util::functions::random_generator());
}

}  // namespace app::engine::nuv_wheel::lib::util::game
