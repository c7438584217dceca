/*
 * Combines up to two images and a text into a pressable group and turns raw touch phases into
 * callbacks. The constructor creates the children, settles the box size and registers one touch
 * listener that forwards to handle. A beginning touch sets tracking_ and touch_id_ and takes the
 * input focus; later phases count only if they carry that id, until an end, a cancel or
 * set_enabled(false) closes the press. Size and anchor changes go through layout, which recentres
 * the face.
 */
#include "platform/input.hpp"
#include "platform/widgets.hpp"

namespace platform {

Button::Button(const ButtonOptions& opt) : id(opt.id) {
  label_color_ = opt.label_color;
  label_over_color_ = opt.label_over_color.value_or(opt.label_color);
  label_dx_ = opt.label_x_offset;
  label_dy_ = opt.label_y_offset;
  float w = opt.width, h = opt.height;
  if (!opt.default_file.empty()) {
    default_image_ = display::new_image(this, opt.default_file, w, h);
    // A size of zero or less takes the image's own, per axis: width 0 with height 40 becomes the
    // image's width by 40.
    if (w <= 0) w = default_image_->width();
    if (h <= 0) h = default_image_->height();
    default_image_->set_width(w);
    default_image_->set_height(h);
    if (!opt.over_file.empty()) {
      over_image_ = display::new_image(this, opt.over_file, w, h);
      over_image_->visible = false;
    }
  }
  // Without an image the text is made even when empty, because the rest of the class then has a
  // face to lay out and recolour.
  if (!opt.label.empty() || !default_image_) {
    TextOptions t;
    t.text = opt.label;
    t.font = opt.font;
    t.size = opt.font_size;
    t.align = TextAlign::Center;
    label_ = display::new_text(this, t);
    label_->set_color(label_color_);
    if (w <= 0) w = label_->width();
    if (h <= 0) h = label_->height();
  }
  width_ = w;
  height_ = h;
  if (opt.left && opt.top) {
    // Turns a left edge into an anchor position: left 100, width 80 and anchor 0.5 give x = 140,
    // and the box again starts at 100.
    x = *opt.left + anchor_x * w;
    y = *opt.top + anchor_y * h;
  } else {
    x = opt.x;
    y = opt.y;
  }
  layout();
  add_touch_listener([this](const TouchEvent& ev) { return handle(ev); });
}

void Button::layout() {
  // The face is centred in the button's box, wherever the anchor puts that box.
  Bounds box = local_box();
  float cx = (box.x_min + box.x_max) / 2, cy = (box.y_min + box.y_max) / 2;
  for (const ImagePtr& img : {default_image_, over_image_}) {
    if (!img) continue;
    img->x = cx;
    img->y = cy;
  }
  if (label_) {
    label_->x = cx + label_dx_;
    label_->y = cy + label_dy_;
  }
}

void Button::set_width(float w) {
  // The label keeps its size; only the images stretch. layout must follow because the box centre
  // moves with the width unless the anchor is 0.5.
  width_ = w;
  for (const ImagePtr& img : {default_image_, over_image_})
    if (img) img->set_width(w);
  layout();
}

void Button::set_height(float h) {
  height_ = h;
  for (const ImagePtr& img : {default_image_, over_image_})
    if (img) img->set_height(h);
  layout();
}

void Button::set_anchor(float ax, float ay) {
  anchor_x = ax;
  anchor_y = ay;
  // x and y stay put, so the box shifts around them and the children have to follow it.
  layout();
}

void Button::set_label(const std::string& text) {
  if (!label_) {
    TextOptions t;
    t.text = text;
    t.align = TextAlign::Center;
    label_ = display::new_text(this, t);
    // A label first created during a press must match the look already showing.
    label_->set_color(showing_over_ ? label_over_color_ : label_color_);
    layout();
    return;
  }
  label_->set_text(text);
}

std::string Button::label() const {
  return label_ ? label_->text() : std::string();
}

void Button::set_enabled(bool on) {
  enabled_ = on;
  if (!on && tracking_) {
    // A press in progress is dropped: its release will not fire.
    tracking_ = false;
    // tracking_ is already false here, so later phases of this touch are refused by handle.
    show_over(false);
    release_focus(touch_id_);
  }
}

void Button::show_over(bool on) {
  showing_over_ = on;
  if (over_image_) {
    over_image_->visible = on;
    // The normal image is hidden only when another replaces it; otherwise the button would vanish
    // while pressed.
    if (default_image_) default_image_->visible = !on;
  }
  if (label_) label_->set_color(on ? label_over_color_ : label_color_);
}

bool Button::inside(const TouchEvent& ev) const {
  auto local = content_to_local({ev.x, ev.y});
  // No local point exists when the transform cannot be inverted, as with a zero scale; that counts
  // as outside.
  return local && hit_local(*local);
}

void Button::release_focus(int touch_id) {
  // Focus that has since passed to another object is left alone.
  if (input().focus(touch_id) == this) input().set_focus(nullptr, touch_id);
}

bool Button::handle(const TouchEvent& ev) {
  // Handlers may remove the button (which drops them), so each runs from a copy; dispatch
  // keeps the button alive until this returns.
  auto call = [&](const std::function<void(const TouchEvent&)>& fn) {
    // A first callback may remove the button, in which case the second is skipped.
    if (!fn || removed()) return;
    auto copy = fn;
    copy(ev);
  };
  switch (ev.phase) {
    case TouchPhase::Began:
      if (!enabled_) return false;
      tracking_ = true;
      touch_id_ = ev.id;
      input().set_focus(this, ev.id);
      show_over(true);
      call(on_press);
      call(on_event);
      return true;
    case TouchPhase::Moved:
      if (!tracking_ || ev.id != touch_id_) return false;
      show_over(inside(ev));
      call(on_event);
      return true;
    case TouchPhase::Ended: {
      if (!tracking_ || ev.id != touch_id_) return false;
      tracking_ = false;
      // Only a touch that ends within the box fires on_release; on_event follows either way.
      bool in = inside(ev);
      show_over(false);
      release_focus(ev.id);
      if (in && enabled_) call(on_release);
      call(on_event);
      return true;
    }
    case TouchPhase::Cancelled:
      if (!tracking_ || ev.id != touch_id_) return false;
      tracking_ = false;
      show_over(false);
      release_focus(ev.id);
      call(on_event);
      return true;
  }
  return false;
}

void Button::on_removed() {
  Group::on_removed();
  on_press = nullptr;
  on_release = nullptr;
  on_event = nullptr;
  tracking_ = false;
}

}  // namespace platform
