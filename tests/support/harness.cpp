/*
 * Drives the platform's shared runtime, stage and input for a test. A gesture takes its id from
 * press, passes it through any moves, and finishes with one release or cancel; tap and drag are
 * built from those same calls. The lookups by text, source or predicate share the tree walk in
 * find_all_if, and pixel reads go through one renderer that is kept until the harness is
 * destroyed.
 */
#include "support/harness.hpp"

#include <algorithm>

#include "platform/app_loop.hpp"
#include "platform/input.hpp"
#include "platform/native_ui.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/transition.hpp"

namespace test_support {

using namespace platform;

Harness::Harness() {
  runtime().use_virtual_clock();
  stage().set_window_size(960, 640);
  net_ = &http::use_in_process_backend();
}

Harness::~Harness() {
  // The test's objects go while the renderer that cached their textures still lives.
  stage().clear();
  renderer_.reset();
}

void Harness::advance(double ms) {
  runtime().advance(ms);
}
void Harness::frames(int n) {
  runtime().frames(n);
}
double Harness::now() const {
  return runtime().now();
}

int Harness::press(Point p) {
  int id = input().new_touch_id();
  input().touch(TouchPhase::Began, p, id);
  return id;
}

int Harness::press(const DisplayObject& obj) {
  return press(centre(obj));
}

void Harness::move(int touch, Point p) {
  input().touch(TouchPhase::Moved, p, touch);
}

void Harness::release(int touch, Point p) {
  input().touch(TouchPhase::Ended, p, touch);
}

void Harness::release(int touch) {
  // If input holds no point for this id, nothing is sent and no Ended phase arrives.
  if (auto p = input().touch_point(touch)) release(touch, *p);
}

void Harness::cancel(int touch) {
  input().touch(TouchPhase::Cancelled, {}, touch);
}

void Harness::tap(Point p) {
  int id = press(p);
  release(id, p);
}

void Harness::tap(const DisplayObject& obj) {
  tap(centre(obj));
}

void Harness::drag(Point from, Point to, int steps, Pace pace) {
  int id = press(from);
  // A count of zero or less becomes one step, so the division below is defined and one move still
  // reaches the end.
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    // The frame runs before its move, so the press gets a frame of its own and the release follows
    // the last move without one.
    if (pace == Pace::FramePerStep) frames(1);
    // Counting from 1 skips the pressed point: 5 steps from x 0 to 100 move to 20, 40, 60, 80 and
    // 100.
    float f = static_cast<float>(i) / static_cast<float>(steps);
    move(id, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
  }
  release(id, to);
}

void Harness::drag(const DisplayObject& obj, Point by, int steps, Pace pace) {
  Point from = centre(obj);
  drag(from, {from.x + by.x, from.y + by.y}, steps, pace);
}

void Harness::key(const std::string& name) {
  // With a focused field the key goes to the native keyboard alone; input() gets neither Down nor
  // Up.
  if (keyboard_focus()) {
    native::keyboard_key(name);
    return;
  }
  input().key({name, KeyPhase::Down});
  input().key({name, KeyPhase::Up});
}

bool Harness::type(const std::string& utf8) {
  return native::keyboard_text(utf8);
}

Point Harness::centre(const DisplayObject& obj) {
  return content_centre(obj);
}

std::vector<ObjectPtr> Harness::find_all_if(const std::function<bool(const DisplayObject&)>& pred,
                                            Visibility v) const {
  std::vector<ObjectPtr> out;
  std::function<void(const ObjectPtr&)> walk = [&](const ObjectPtr& o) {
    // The predicate also sees hidden objects, and a rejected group's children are still walked.
    if (pred(*o) && (v == Visibility::Any || o->effectively_visible())) out.push_back(o);
    if (auto* g = dynamic_cast<const Group*>(o.get()))
      for (auto& c : g->children()) walk(c);
  };
  for (auto& layer : stage().root().children()) walk(layer);
  // The walk lists a parent before its children, so group G holding A then B gives G, A, B and
  // comes out as B, A, G.
  std::reverse(out.begin(), out.end());  // drawn last is top-most
  return out;
}

ObjectPtr Harness::find_if(const std::function<bool(const DisplayObject&)>& pred,
                           Visibility v) const {
  auto all = find_all_if(pred, v);
  return all.empty() ? nullptr : all.front();
}

ObjectPtr Harness::find_text(const std::string& text, Visibility v) const {
  return find_if(
      [&](const DisplayObject& o) {
        auto* t = dynamic_cast<const Text*>(&o);
        return t && t->text() == text;
      },
      v);
}

ObjectPtr Harness::find_source(const std::string& source, Visibility v) const {
  return find_if([&](const DisplayObject& o) { return o.source == source; }, v);
}

ObjectPtr Harness::touch_target(Point p) const {
  // Objects without a touch listener are passed over, so decoration above a button does not hide
  // it here.
  for (auto& o : input().hit_list(p))
    if (o->has_touch_listeners()) return o;
  return nullptr;
}

std::string Harness::dump() const {
  return display::dump(stage().root());
}

Renderer& Harness::renderer() {
  if (!renderer_) {
    // The size is read once, so a test that needs another window size must set it before the first
    // renderer or pixel call.
    const ContentMetrics& m = stage().metrics();
    renderer_ = Renderer::create_headless(m.window_width, m.window_height);
    if (!renderer_) throw std::runtime_error("no headless renderer");
  }
  return *renderer_;
}

Color Harness::pixel(int x, int y) {
  renderer().draw(stage());
  return renderer().pixel(x, y);
}

}  // namespace test_support
