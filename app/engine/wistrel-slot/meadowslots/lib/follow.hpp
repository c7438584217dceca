#pragma once
// Moves an object along the title's flight curve: a cubic Bezier hop sampled at 50 points,
// one linear step per point, each starting when the previous one ends.

#include <array>

#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app::engine::wistrel_slot::meadowslots::lib::follow {

// The curve through (380, -100), (355, -150), (245, -150), (220, -85) at t = 0, 0.02 ... 0.98.
std::array<platform::Point, 50> path_points();

struct Params {
  double segmentTime = 30;    // ms of a step ...
  bool constantRate = false;  // ... or, with a constant rate, per `rate` points of its length
};

// Puts `object` at `start` and moves it through path points 2 to 50; a `rate` of 0 is the
// distance between the first two path points. Steps stop when `owner` ends.
void init(const Params& params, float rate, platform::Point start,
          const platform::ObjectPtr& object, platform::Lifetime* owner);

}  // namespace app::engine::wistrel_slot::meadowslots::lib::follow
