/*
 * Animates properties of display objects over time. Starting a transition stores a Tween in the
 * Platform's registry, and a frame listener on the runtime then moves each running one along its
 * easing curve until it completes and is erased. Elapsed time is always taken from a tween's
 * creation time, so pausing and suspending work by moving that time forward by as long as the
 * tween stood still. Listeners may start or cancel transitions during the frame pass, so the pass
 * works from a copy of the ids and looks each one up again.
 */
#include "platform/transition.hpp"

#include <tweeny/tweeny.h>

#include <algorithm>
#include <array>
#include <map>

#include "platform_parts.hpp"

namespace platform {

// Maps progress 0..1 to the eased fraction of the way from start to goal. The input is clamped but
// the result is not: Back and Elastic curves go outside 0..1 on their way.
float ease(Easing e, float t) {
  t = std::clamp(t, 0.f, 1.f);
  using E = tweeny::easing;
  switch (e) {
    case Easing::Linear:
      return E::linear.run(t, 0.f, 1.f);
    case Easing::InQuad:
      return E::quadraticIn.run(t, 0.f, 1.f);
    case Easing::OutQuad:
      return E::quadraticOut.run(t, 0.f, 1.f);
    case Easing::InOutQuad:
      return E::quadraticInOut.run(t, 0.f, 1.f);
    case Easing::InCubic:
      return E::cubicIn.run(t, 0.f, 1.f);
    case Easing::OutCubic:
      return E::cubicOut.run(t, 0.f, 1.f);
    case Easing::InOutCubic:
      return E::cubicInOut.run(t, 0.f, 1.f);
    case Easing::InQuart:
      return E::quarticIn.run(t, 0.f, 1.f);
    case Easing::OutQuart:
      return E::quarticOut.run(t, 0.f, 1.f);
    case Easing::InOutQuart:
      return E::quarticInOut.run(t, 0.f, 1.f);
    case Easing::InQuint:
      return E::quinticIn.run(t, 0.f, 1.f);
    case Easing::OutQuint:
      return E::quinticOut.run(t, 0.f, 1.f);
    case Easing::InOutQuint:
      return E::quinticInOut.run(t, 0.f, 1.f);
    case Easing::InSine:
      return E::sinusoidalIn.run(t, 0.f, 1.f);
    case Easing::OutSine:
      return E::sinusoidalOut.run(t, 0.f, 1.f);
    case Easing::InOutSine:
      return E::sinusoidalInOut.run(t, 0.f, 1.f);
    case Easing::InExpo:
      // An exponential only comes near zero (2^-10 is about 0.001), so the Expo curves have their
      // ends pinned to avoid a small jump.
      return t <= 0 ? 0.f : E::exponentialIn.run(t, 0.f, 1.f);
    case Easing::OutExpo:
      return t >= 1 ? 1.f : E::exponentialOut.run(t, 0.f, 1.f);
    case Easing::InOutExpo:
      return t <= 0 ? 0.f : (t >= 1 ? 1.f : E::exponentialInOut.run(t, 0.f, 1.f));
    case Easing::InCirc:
      return E::circularIn.run(t, 0.f, 1.f);
    case Easing::OutCirc:
      return E::circularOut.run(t, 0.f, 1.f);
    case Easing::InOutCirc:
      return E::circularInOut.run(t, 0.f, 1.f);
    case Easing::InBack:
      return E::backIn.run(t, 0.f, 1.f);
    case Easing::OutBack:
      return E::backOut.run(t, 0.f, 1.f);
    case Easing::InOutBack:
      return E::backInOut.run(t, 0.f, 1.f);
    case Easing::InElastic:
      return E::elasticIn.run(t, 0.f, 1.f);
    case Easing::OutElastic:
      return E::elasticOut.run(t, 0.f, 1.f);
    case Easing::InOutElastic:
      return E::elasticInOut.run(t, 0.f, 1.f);
    case Easing::InBounce:
      return E::bounceIn.run(t, 0.f, 1.f);
    case Easing::OutBounce:
      return E::bounceOut.run(t, 0.f, 1.f);
    case Easing::InOutBounce:
      return E::bounceInOut.run(t, 0.f, 1.f);
  }
  return t;
}

namespace {

// Index into goal, a and b of a Tween; props_of must list its values in this same order.
enum Prop { PX, PY, PAlpha, PXScale, PYScale, PRotation, PWidth, PHeight, PCount };

float get_prop(const DisplayObject& o, int p) {
  switch (p) {
    case PX:
      return o.x;
    case PY:
      return o.y;
    case PAlpha:
      return o.alpha;
    case PXScale:
      return o.x_scale;
    case PYScale:
      return o.y_scale;
    case PRotation:
      return o.rotation;
    case PWidth:
      return o.width();
    case PHeight:
      return o.height();
  }
  return 0;
}

void set_prop(DisplayObject& o, int p, float v) {
  switch (p) {
    case PX:
      o.x = v;
      break;
    case PY:
      o.y = v;
      break;
    case PAlpha:
      // Curves that overshoot would carry alpha past its range, for example to 1.1.
      o.alpha = std::clamp(v, 0.f, 1.f);
      break;
    case PXScale:
      o.x_scale = v;
      break;
    case PYScale:
      o.y_scale = v;
      break;
    case PRotation:
      o.rotation = v;
      break;
    case PWidth:
      o.set_width(v);
      break;
    case PHeight:
      o.set_height(v);
      break;
  }
}

// An empty entry marks a property the transition leaves alone.
std::array<std::optional<float>, PCount> props_of(const TweenParams& p) {
  return {p.x, p.y, p.alpha, p.x_scale, p.y_scale, p.rotation, p.width, p.height};
}

struct Tween {
  std::weak_ptr<DisplayObject> target;
  // Only compared, never dereferenced. It lets cancel(obj) find the tweens of an object whose weak
  // reference can no longer be locked.
  const DisplayObject* raw = nullptr;
  std::array<std::optional<float>, PCount> goal;  // end values ("to") or start values ("from")
  std::array<float, PCount> a{}, b{};             // from and to, fixed when it begins
  bool fixed = false;                             // a and b already known (a "from")
  bool begun = false;
  bool paused = false;
  // On the runtime's clock; resuming moves it forward to leave out the time spent paused or
  // suspended.
  double created = 0;
  double paused_at = 0;
  double time = 0, delay = 0;
  Easing easing = Easing::Linear;
  std::function<void(DisplayObject&)> on_start, on_complete;
};

}  // namespace

struct detail::Transitions {
  // Ordered by id, so tweens run in the order they were started, and erasing one leaves references
  // to the others valid.
  std::map<TransitionId, Tween> tweens;
  // Starts at 1 because start() returns 0 when it made no tween.
  TransitionId next = 1;
  std::vector<TransitionId> scratch;
  bool suspended = false;
  double suspended_at = 0;
};

namespace {
using Registry = detail::Transitions;

Registry& reg() {
  return detail::need(Platform::current().parts().transitions, "transitions");
}

void update(double now) {
  Registry& r = reg();
  if (r.tweens.empty() || r.suspended) return;
  // A tween started by a listener during this pass is not in the list and first moves on the next
  // frame; one cancelled meanwhile is skipped by the lookup.
  r.scratch.clear();
  for (auto& [id, tw] : r.tweens) r.scratch.push_back(id);
  for (TransitionId id : r.scratch) {
    auto it = r.tweens.find(id);
    if (it == r.tweens.end()) continue;
    Tween& tw = it->second;
    if (tw.paused) continue;
    auto obj = tw.target.lock();
    // The tween of a lost object is dropped without calling on_complete.
    if (!obj || obj->removed()) {
      r.tweens.erase(it);
      continue;
    }
    // Created at 1000 with delay 200 and time 400, a tween at 1300 has elapsed 100 and progress
    // 0.25.
    double elapsed = now - tw.created - tw.delay;
    if (elapsed < 0) continue;
    if (!tw.begun) {
      tw.begun = true;
      // A "to" reads its start values only now, after the delay, so it continues from wherever the
      // object has got to by then.
      for (int p = 0; p < PCount && !tw.fixed; ++p) {
        if (!tw.goal[p]) continue;
        tw.a[p] = get_prop(*obj, p);
        tw.b[p] = *tw.goal[p];
      }
      if (tw.on_start) {
        // The copy outlives the tween if on_start cancels it, which is also why the id is looked
        // up again afterwards.
        auto fn = tw.on_start;
        fn(*obj);
        it = r.tweens.find(id);
        if (it == r.tweens.end()) continue;
      }
    }
    Tween& t2 = it->second;
    // A time of zero finishes on the first update past the delay, without dividing by zero.
    float progress = t2.time <= 0 ? 1.f : static_cast<float>(std::min(1.0, elapsed / t2.time));
    // The last step uses exactly 1, whatever the curve would return there.
    float k = progress >= 1 ? 1.f : ease(t2.easing, progress);
    for (int p = 0; p < PCount; ++p) {
      // From 100 to 300 with k = 0.25 gives 150. Properties are written in enum order, so width
      // and height come after the scales.
      if (t2.goal[p]) set_prop(*obj, p, t2.a[p] + (t2.b[p] - t2.a[p]) * k);
    }
    if (progress >= 1) {
      // Moved out and erased before the call, so on_complete no longer finds this tween active and
      // may start or cancel others freely.
      auto done = std::move(t2.on_complete);
      r.tweens.erase(it);
      if (done) done(*obj);
    }
  }
}

TransitionId start(const ObjectPtr& obj, TweenParams p, bool is_from) {
  if (!obj || obj->removed()) return 0;
  Registry& r = reg();
  Tween tw;
  tw.target = obj;
  tw.raw = obj.get();
  tw.goal = props_of(p);
  tw.created = runtime().now();
  tw.time = std::max(0.0, p.time);
  tw.delay = std::max(0.0, p.delay);
  tw.easing = p.easing;
  tw.on_start = std::move(p.on_start);
  tw.on_complete = std::move(p.on_complete);
  if (is_from) {
    // A "from" shows its start values at once, before any delay, and ends at the values the
    // object had before the call.
    tw.fixed = true;
    for (int i = 0; i < PCount; ++i) {
      if (!tw.goal[i]) continue;
      // The current value is saved as the end before the start value overwrites it.
      tw.b[i] = get_prop(*obj, i);
      tw.a[i] = *tw.goal[i];
      set_prop(*obj, i, tw.a[i]);
    }
  }
  TransitionId id = r.next++;
  r.tweens[id] = std::move(tw);
  return id;
}

}  // namespace

detail::Transitions* detail::make_transitions() {
  // The listener looks the registry up on each call instead of holding this one, so the result
  // must be in the Platform's parts before the first frame runs.
  runtime().add_system_frame_listener(update);
  return new Transitions;
}

void detail::destroy(Transitions* p) {
  delete p;
}

namespace transition {

TransitionId to(const ObjectPtr& obj, TweenParams p) {
  return start(obj, std::move(p), false);
}
TransitionId from(const ObjectPtr& obj, TweenParams p) {
  return start(obj, std::move(p), true);
}

// Leaves the object where it is and does not call on_complete; an unknown id does nothing.
void cancel(TransitionId id) {
  reg().tweens.erase(id);
}

void cancel(const DisplayObject* obj) {
  // An object may outlive the platform (or be destroyed while it ends): nothing to cancel.
  Platform::Parts* parts = detail::parts_if();
  if (!parts || !parts->transitions) return;
  Registry& r = *parts->transitions;
  for (auto it = r.tweens.begin(); it != r.tweens.end();) {
    if (it->second.raw == obj)
      it = r.tweens.erase(it);
    else
      ++it;
  }
}

void cancel_all() {
  reg().tweens.clear();
}

void pause(TransitionId id) {
  auto it = reg().tweens.find(id);
  if (it == reg().tweens.end() || it->second.paused) return;
  it->second.paused = true;
  // Paused while suspended: it stood still since the suspend.
  it->second.paused_at = reg().suspended ? reg().suspended_at : runtime().now();
}

void resume(TransitionId id) {
  auto it = reg().tweens.find(id);
  if (it == reg().tweens.end() || !it->second.paused) return;
  it->second.paused = false;
  // While suspended, count only up to the suspend; the general resume() adds the rest. Paused at
  // 500, suspended at 700, resumed by id at 800 and generally at 1000: 200 + 300 = 500, the whole
  // standstill.
  double now = reg().suspended ? reg().suspended_at : runtime().now();
  it->second.created += now - it->second.paused_at;
}

// Suspends do not nest: a second call keeps the first time, and one resume() ends it.
void suspend() {
  Registry& r = reg();
  if (r.suspended) return;
  r.suspended = true;
  r.suspended_at = runtime().now();
}

void resume() {
  Registry& r = reg();
  if (!r.suspended) return;
  r.suspended = false;
  // Individually paused tweens are left out of this shift, as their own paused_at already covers
  // the suspended time.
  double shift = runtime().now() - r.suspended_at;
  for (auto& [id, tw] : r.tweens)
    if (!tw.paused) tw.created += shift;
}

// Includes tweens that are paused or still waiting out their delay.
std::size_t count() {
  return reg().tweens.size();
}
bool active(TransitionId id) {
  return reg().tweens.count(id) != 0;
}

}  // namespace transition
}  // namespace platform
