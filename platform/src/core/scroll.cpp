/*
 * Scrolls a content group inside a fixed view by dragging. A touch on the view itself arrives in
 * handle() and drags at once; one that began elsewhere is watched by intercept() and taken over
 * after it passes the threshold. Both lead to start_drag(), after which drag_to() places the
 * content and emit() reports to on_scroll. Offsets run from 0 down to the negative values of
 * scroll_limits().
 */
#include <algorithm>
#include <cmath>

#include "platform/input.hpp"
#include "platform/widgets.hpp"

namespace platform {

namespace {
// Indexes both kLimitNames and limit_sent_, so the order must match the names below.
enum Limit { kLeft, kRight, kUp, kDown };
const char* const kLimitNames[] = {"left", "right", "up", "down"};
}  // namespace

ScrollView::ScrollView(const ScrollViewOptions& opt)
    : Container(opt.width, opt.height), id(opt.id) {
  scroll_w_ = opt.scroll_width;
  scroll_h_ = opt.scroll_height;
  h_disabled_ = opt.horizontal_scroll_disabled;
  v_disabled_ = opt.vertical_scroll_disabled;
  threshold_ = opt.drag_threshold;
  name = opt.id;
  if (!opt.hide_background) {
    auto bg = display::new_rect(this, 0, 0, opt.width, opt.height);
    bg->fill = opt.background_color;
    background_ = bg;
  }
  // The content sits in a frame that layout() pins to the view's top left corner, so a content
  // offset of 0 means unscrolled whatever the anchor is.
  frame_ = display::new_group(this);
  content_ = display::new_group(frame_.get());
  content_->name = "scroll_content";
  // Left and top count only when both are given. They are turned into the anchor's position: left
  // 10, width 200 and anchor 0.5 give x = 110.
  if (opt.left && opt.top) {
    x = *opt.left + anchor_x * opt.width;
    y = *opt.top + anchor_y * opt.height;
  } else {
    x = opt.x;
    y = opt.y;
  }
  layout();
  add_touch_listener([this](const TouchEvent& ev) { return handle(ev); });
  // The interceptor captures this, so it has to be taken off on removal and on destruction.
  input().add_touch_interceptor(*this, [this](const TouchEvent& ev) { return intercept(ev); });
}

ScrollView::~ScrollView() {
  input().remove_touch_interceptor(*this);
}

void ScrollView::on_removed() {
  Container::on_removed();
  input().remove_touch_interceptor(*this);
  // Releases whatever the handler captured; emit() then has nothing to call.
  on_scroll = nullptr;
  tracking_ = dragging_ = false;
}

void ScrollView::layout() {
  Bounds box = local_box();
  frame_->x = box.x_min;
  frame_->y = box.y_min;
  if (background_) {
    background_->x = (box.x_min + box.x_max) / 2;
    background_->y = (box.y_min + box.y_max) / 2;
  }
}

void ScrollView::insert(ObjectPtr child) {
  content_->insert(std::move(child));
}

void ScrollView::set_scroll_size(float w, float h) {
  scroll_w_ = w;
  scroll_h_ = h;
}

// Gives the lowest offset per axis, 0 at most. The larger of the scroll size and the children's
// reach counts, and a scroll size of 0 or less means the view's own size. A view 300 high with
// scroll size 500 and children reaching 800 gives -500.
Point ScrollView::scroll_limits() const {
  // The content's far edges in its own coordinates.
  float right = 0, bottom = 0;
  if (content_->num_children() > 0) {
    Bounds b = content_->content_bounds();
    if (auto far = content_->content_to_local({b.x_max, b.y_max})) {
      right = far->x;
      bottom = far->y;
    }
  }
  float ext_w = std::max(scroll_w_ > 0 ? scroll_w_ : width_, right);
  float ext_h = std::max(scroll_h_ > 0 ? scroll_h_ : height_, bottom);
  return {std::min(0.f, width_ - ext_w), std::min(0.f, height_ - ext_h)};
}

// An empty axis keeps its offset. The target is not clamped to the limits, and no scroll event is
// sent from here.
void ScrollView::scroll_to_position(std::optional<float> to_x, std::optional<float> to_y,
                                    double time, Easing easing) {
  transition::cancel(content_.get());
  if (time <= 0) {
    if (to_x) content_->x = *to_x;
    if (to_y) content_->y = *to_y;
    return;
  }
  TweenParams p;
  p.x = to_x;
  p.y = to_y;
  p.time = time;
  p.easing = easing;
  transition::to(content_, p);
}

void ScrollView::emit(ScrollPhase phase, bool limit, const char* direction) {
  if (!on_scroll || removed()) return;
  ScrollEvent ev;
  ev.phase = phase;
  ev.limit_reached = limit;
  ev.direction = direction;
  ev.target = this;
  // Called through a copy, because the handler may replace on_scroll or remove the view, which
  // clears it.
  auto fn = on_scroll;
  fn(ev);
}

void ScrollView::start_drag(const TouchEvent& ev) {
  tracking_ = true;
  dragging_ = true;
  touch_id_ = ev.id;
  // The drag is measured from this point and offset rather than summed move by move, so clamping
  // at an edge loses no distance.
  drag_start_ = content_to_local({ev.x, ev.y}).value_or(Point{});
  offset_start_ = content_position();
  std::fill(std::begin(limit_sent_), std::end(limit_sent_), false);
  // A running scroll animation would otherwise keep moving the content against the finger.
  transition::cancel(content_.get());
  emit(ScrollPhase::Began);
}

void ScrollView::drag_to(const TouchEvent& ev) {
  Point local = content_to_local({ev.x, ev.y}).value_or(drag_start_);
  float dx = local.x - drag_start_.x, dy = local.y - drag_start_.y;
  Point lim = scroll_limits();
  int hit = -1;  // the first limit this move reaches, reported once per drag
  auto note = [&](int which) {
    if (hit < 0 && !limit_sent_[which]) hit = which;
  };
  auto axis = [&](bool disabled, float d, float start, float low, float& pos, int neg, int posl) {
    // A locked axis does not move, but a drag past the threshold still reports its direction.
    if (disabled) {
      if (d < -threshold_) note(neg);
      if (d > threshold_) note(posl);
      return;
    }
    // Starting at -50, a drag of 80 gives 30: the positive side is noted and the content stops at
    // 0. The clamp needs low <= 0, which scroll_limits() ensures.
    float target = start + d;
    if (target < low && d < 0) note(neg);
    if (target > 0 && d > 0) note(posl);
    pos = std::clamp(target, low, 0.f);
  };
  // Horizontal goes first, so if both axes reach a limit in one move, the vertical one stays
  // unsent and can be reported by the next move.
  axis(h_disabled_, dx, offset_start_.x, lim.x, content_->x, kLeft, kRight);
  axis(v_disabled_, dy, offset_start_.y, lim.y, content_->y, kUp, kDown);
  if (hit >= 0) {
    limit_sent_[hit] = true;
    emit(ScrollPhase::Moved, true, kLimitNames[hit]);
  } else {
    emit(ScrollPhase::Moved);
  }
}

// Hands a touch that is still active to this view, without waiting for the threshold.
void ScrollView::take_focus(const TouchEvent& ev) {
  if (!input().touch_active(ev.id) || removed()) return;
  start_drag(ev);
  input().take_touch(*this, ev.id);
}

bool ScrollView::intercept(const TouchEvent& ev) {
  if (ev.phase != TouchPhase::Moved || tracking_ || removed()) return false;
  float dx = std::fabs(ev.x - ev.x_start), dy = std::fabs(ev.y - ev.y_start);
  // Only movement along an unlocked axis counts: with horizontal locked and a threshold of 10, dx
  // = 30 and dy = 4 are left alone. With both axes locked either direction will do, so the drag
  // can still be reported.
  bool pass = (!h_disabled_ && dx > threshold_) || (!v_disabled_ && dy > threshold_) ||
              (h_disabled_ && v_disabled_ && std::max(dx, dy) > threshold_);
  if (!pass) return false;
  // The drag starts from the current point, so the content does not jump by the distance already
  // covered.
  start_drag(ev);
  return true;
}

bool ScrollView::handle(const TouchEvent& ev) {
  switch (ev.phase) {
    case TouchPhase::Began:
      // A touch on the view itself (no child took it) drags at once.
      input().set_focus(this, ev.id);
      start_drag(ev);
      return true;
    case TouchPhase::Moved:
      // Moves of a second finger carry another id and are ignored.
      if (!tracking_ || ev.id != touch_id_) return false;
      if (std::max(std::fabs(ev.x - ev.x_start), std::fabs(ev.y - ev.y_start)) > threshold_)
        input().take_touch(*this, ev.id);  // settled: no outer view takes it any more
      drag_to(ev);
      return true;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
      if (!tracking_ || ev.id != touch_id_) return false;
      // Cleared before the event, so the handler sees the drag as over. A cancelled touch is
      // reported as ended too.
      tracking_ = dragging_ = false;
      emit(ScrollPhase::Ended);
      return true;
  }
  return false;
}

}  // namespace platform
