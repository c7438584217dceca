/*
 * A two-state control that keeps an on face and an off face as children and shows one of them at a
 * time. The constructor builds and centres both faces, then registers a touch listener that leads
 * to handle. That method follows one touch from its beginning to its end and changes the state
 * through set_state only when the touch ends inside. For the radio style, set_state also turns off
 * the other radio switches under the same parent. Changing the state from code calls no callbacks;
 * those come from touches alone.
 */
#include <algorithm>

#include "platform/input.hpp"
#include "platform/widgets.hpp"

namespace platform {

namespace {

const Color kFrame = Color::rgb255(90, 90, 90);
const Color kFace = Color::rgb255(245, 245, 245);
const Color kMark = Color::rgb255(40, 120, 220);

// The drawn face of a switch state when no image is given.
ObjectPtr drawn_face(SwitchStyle style, bool on, float w, float h) {
  auto g = display::new_group();
  if (style == SwitchStyle::Checkbox) {
    auto box = display::new_rect(g.get(), 0, 0, w, h);
    box->fill = kFace;
    box->stroke = kFrame;
    box->stroke_width = 2;
    if (on) display::new_rect(g.get(), 0, 0, w * 0.6f, h * 0.6f)->fill = kMark;
  } else {
    // Half the shorter side, so the ring fits the box: 40 x 30 gives a radius of 15 and a dot of
    // 8.25.
    float r = std::min(w, h) / 2;
    auto ring = display::new_circle(g.get(), 0, 0, r);
    ring->fill = kFace;
    ring->stroke = kFrame;
    ring->stroke_width = 2;
    if (on) display::new_circle(g.get(), 0, 0, r * 0.55f)->fill = kMark;
  }
  return g;
}

}  // namespace

Switch::Switch(const SwitchOptions& opt) : id(opt.id), style_(opt.style), on_(opt.initial_on) {
  width_ = opt.width;
  height_ = opt.height;
  // Images are used only when both files are named; with just one, both faces are drawn.
  if (!opt.on_file.empty() && !opt.off_file.empty()) {
    on_face_ = display::new_image(this, opt.on_file, width_, height_);
    off_face_ = display::new_image(this, opt.off_file, width_, height_);
  } else {
    on_face_ = drawn_face(style_, true, width_, height_);
    off_face_ = drawn_face(style_, false, width_, height_);
    Group::insert(on_face_);
    Group::insert(off_face_);
  }
  source = style_ == SwitchStyle::Radio ? "radio" : "checkbox";
  // Left and top count only together. The position is that of the anchor: left 10, width 40 and
  // anchor_x 0.5 give x = 30.
  if (opt.left && opt.top) {
    x = *opt.left + anchor_x * width_;
    y = *opt.top + anchor_y * height_;
  } else {
    x = opt.x;
    y = opt.y;
  }
  Bounds box = local_box();
  for (auto& f : {on_face_, off_face_}) {
    f->x = (box.x_min + box.x_max) / 2;
    f->y = (box.y_min + box.y_max) / 2;
  }
  show_state();
  add_touch_listener([this](const TouchEvent& ev) { return handle(ev); });
}

void Switch::show_state() {
  on_face_->visible = on_;
  off_face_->visible = !on_;
}

void Switch::set_state(bool on) {
  on_ = on;
  show_state();
  // Turning a radio switch off leaves its siblings alone, so a group may have none on.
  if (style_ != SwitchStyle::Radio || !on || !parent()) return;
  for (auto& c : parent()->children()) {
    auto* other = dynamic_cast<Switch*>(c.get());
    if (other && other != this && other->style_ == SwitchStyle::Radio && other->on_) {
      other->on_ = false;
      other->show_state();
    }
  }
}

bool Switch::handle(const TouchEvent& ev) {
  auto call = [&](const std::function<void(const TouchEvent&)>& fn) {
    if (!fn || removed()) return;
    // The callback may clear or replace its own field, for instance by removing the switch, so a
    // copy is run to keep the function alive until it returns.
    auto copy = fn;
    copy(ev);
  };
  auto inside = [&] {
    auto local = content_to_local({ev.x, ev.y});
    return local && hit_local(*local);
  };
  switch (ev.phase) {
    case TouchPhase::Began:
      if (!enabled_) return false;
      tracking_ = true;
      touch_id_ = ev.id;
      input().set_focus(this, ev.id);
      call(on_press);
      call(on_event);
      return true;
    case TouchPhase::Moved:
      if (!tracking_ || ev.id != touch_id_) return false;
      call(on_event);
      return true;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
      if (!tracking_ || ev.id != touch_id_) return false;
      tracking_ = false;
      // Focus is given up only if this switch still holds it, so another object's claim is not
      // undone.
      if (input().focus(ev.id) == this) input().set_focus(nullptr, ev.id);
      if (ev.phase == TouchPhase::Ended && enabled_ && inside()) {
        // Tapping a radio switch that is on keeps it on. The state changes before on_release runs,
        // so the callback sees the new one.
        set_state(style_ == SwitchStyle::Radio ? true : !on_);
        call(on_release);
      }
      call(on_event);
      return true;
    }
  }
  return false;
}

void Switch::on_removed() {
  Group::on_removed();
  // Lets go of whatever the callbacks captured, and any later call in handle finds them empty.
  on_press = nullptr;
  on_release = nullptr;
  on_event = nullptr;
}

}  // namespace platform
