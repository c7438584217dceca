#pragma once
// A drawn ball flying from the top of its tube to its resting place.

#include <functional>

#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app::engine::pimsel_bingo {
namespace partyhall {
struct Config;
}
namespace lib {

class Ball {
 public:
  // The ball at position `index` of the draw showing `value`, made at (x, y) in `parent`.
  Ball(const partyhall::Config& config, platform::Group& parent, int index, int value, float x,
       float y);
  ~Ball();
  Ball(const Ball&) = delete;
  Ball& operator=(const Ball&) = delete;
  // Flies to (x, y) in a straight line over the configured time and runs `landed` when that time
  // is up (a timer of `timers`, so the landing keeps the clock, not the frames).
  void launch(float x, float y, platform::Lifetime& timers,
              std::function<void(const Ball&)> landed);

  int index;
  int value;
  platform::GroupPtr group;
  platform::TimerId landing = 0;

 private:
  const partyhall::Config& config_;
};

}  // namespace lib
}  // namespace app::engine::pimsel_bingo
