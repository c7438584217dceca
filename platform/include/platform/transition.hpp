#pragma once
// Eased transitions of display-object properties over time.

#include <functional>
#include <memory>
#include <optional>

#include "platform/display.hpp"

namespace platform {

// The Penner easing set.
enum class Easing {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// Eased progress of `t` in 0..1.
float ease(Easing e, float t);

using TransitionId = std::uint64_t;

struct TweenParams {
  std::optional<float> x, y, alpha, x_scale, y_scale, rotation, width, height;
  double time = 500;  // ms
  double delay = 0;   // ms
  Easing easing = Easing::Linear;
  std::function<void(DisplayObject&)> on_start;
  std::function<void(DisplayObject&)> on_complete;
};

namespace transition {
// Moves the given properties from their current values to the given ones.
TransitionId to(const ObjectPtr& obj, TweenParams p);
// Moves the given properties from the given values to their current values.
TransitionId from(const ObjectPtr& obj, TweenParams p);
// Cancels one transition; its on_complete does not run.
void cancel(TransitionId id);
// Cancels every transition of an object.
void cancel(const DisplayObject* obj);
// Cancels every transition.
void cancel_all();
// Pauses and resumes a transition, keeping its progress.
void pause(TransitionId id);
void resume(TransitionId id);
// Suspend stops every transition where it is; resume continues each from there.
void suspend();
void resume();
std::size_t count();
bool active(TransitionId id);
}  // namespace transition

}  // namespace platform
