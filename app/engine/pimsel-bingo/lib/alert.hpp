#pragma once
// The arrows around the draw window while an extra ball is offered: four arrows pointing at the
// window, swinging towards it and away.

#include <array>

#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app::engine::pimsel_bingo {
namespace partyhall {
struct Config;
}
namespace lib {

class Alert {
 public:
  // Four arrows `far` points from (x, y) in `parent`, swinging between `near` and `far`.
  Alert(const partyhall::Config& config, platform::Group& parent, platform::Lifetime& timers,
        float x, float y, float near, float far);
  ~Alert();
  // Starts the swing unless it runs: a step of `speed` points every `time` ms.
  void transition_translate();
  // Stops the swing and removes the arrows.
  void destroy();
  // How far the arrows stand from the window now.
  float distance() const { return distance_; }

  int direction = 1;  // 1 towards the window, -1 away
  float distance_in, distance_out;
  float speed;
  double time;
  platform::TimerId timer = 0;
  std::array<platform::ImagePtr, 4> arrows;  // above, left, right, below

 private:
  void place();
  float x_, y_;
  float distance_;
  platform::Lifetime& timers_;
};

}  // namespace lib
}  // namespace app::engine::pimsel_bingo
