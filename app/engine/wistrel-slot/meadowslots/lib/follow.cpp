/*
 * Chains tweens into one flight: init places the object and starts step at index 1, and each
 * finished tween calls step for the next index until the path runs out or the object is removed.
 * The sampled path is shared read-only by the chain's handlers, so it outlives init.
 */
#include "engine/wistrel-slot/meadowslots/lib/follow.hpp"

#include <cmath>
#include <memory>

#include "platform/transition.hpp"

namespace app::engine::wistrel_slot::meadowslots::lib::follow {

std::array<platform::Point, 50> path_points() {
  constexpr platform::Point p0{380, -100}, p1{355, -150}, p2{245, -150}, p3{220, -85};
  std::array<platform::Point, 50> out{};
  for (int i = 0; i < 50; ++i) {
    // t stops at 0.98, so the last sample is about (221.6, -88.8), just short of p3.
    const double t = 0.02 * i, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out[static_cast<std::size_t>(i)] = {
        static_cast<float>(a * p0.x + b * p1.x + c * p2.x + d * p3.x),
        static_cast<float>(a * p0.y + b * p1.y + c * p2.y + d * p3.y)};
  }
  return out;
}

namespace {

float distance(platform::Point a, platform::Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

void step(const std::shared_ptr<const std::array<platform::Point, 50>>& path, std::size_t i,
          const Params& params, float rate, const platform::ObjectPtr& object,
          platform::Lifetime* owner) {
  if (i >= path->size() || object->removed()) return;
  const platform::Point to = (*path)[i];
  platform::TweenParams move;
  move.x = to.x;
  move.y = to.y;
  // With a rate of 200 and a segmentTime of 30, a 100-point step takes 15 ms; without constantRate
  // the rate is ignored.
  move.time = params.constantRate ? distance({object->x, object->y}, to) / rate * params.segmentTime
                                  : params.segmentTime;
  auto next = [path, i, params, rate, object, owner](platform::DisplayObject&) {
    step(path, i + 1, params, rate, object, owner);
  };
  move.on_complete =
      owner ? owner->guard(std::move(next)) : std::function<void(platform::DisplayObject&)>(next);
  platform::transition::to(object, move);
}

}  // namespace

void init(const Params& params, float rate, platform::Point start,
          const platform::ObjectPtr& object, platform::Lifetime* owner) {
  auto path = std::make_shared<const std::array<platform::Point, 50>>(path_points());
  object->x = start.x;
  object->y = start.y;
  // The first two samples lie about 3.35 points apart; this fallback also keeps a zero rate from
  // dividing the step time.
  if (rate <= 0) rate = distance((*path)[0], (*path)[1]);
  step(path, 1, params, rate, object, owner);
}

}  // namespace app::engine::wistrel_slot::meadowslots::lib::follow
