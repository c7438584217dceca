// Line: a polyline of a given width, extended point by point.

#include <algorithm>
#include <cmath>

#include "core/render_internal.hpp"

namespace platform {

// Points are kept relative to the start, which becomes the object's position: from (10, 20) to
// (13, 24) stores (0, 0) and (3, 4).
Line::Line(Point from, Point to) : origin_(from) {
  x = from.x;
  y = from.y;
  points_.push_back({0, 0});
  points_.push_back({to.x - from.x, to.y - from.y});
}

void Line::append(Point p) {
  // Measured from the original start and not from x and y, so moving the line does not shift
  // points added later.
  points_.push_back({p.x - origin_.x, p.y - origin_.y});
}

float Line::width() const {
  auto [lo, hi] = std::minmax_element(points_.begin(), points_.end(),
                                      [](Point a, Point b) { return a.x < b.x; });
  // The extent of the points alone; the stroke width is not included, nor is it in height or
  // content_bounds.
  return hi->x - lo->x;
}

float Line::height() const {
  auto [lo, hi] = std::minmax_element(points_.begin(), points_.end(),
                                      [](Point a, Point b) { return a.y < b.y; });
  return hi->y - lo->y;
}

Bounds Line::content_bounds() const {
  const Transform tf = content_transform();
  Point p0 = tf.apply(points_.front());
  Bounds b{p0.x, p0.y, p0.x, p0.y};
  // Each point is transformed by itself, which keeps the bounds tight under rotation; transforming
  // the local box would make them too large.
  for (const Point& p : points_) {
    Point q = tf.apply(p);
    b.x_min = std::min(b.x_min, q.x), b.x_max = std::max(b.x_max, q.x);
    b.y_min = std::min(b.y_min, q.y), b.y_max = std::max(b.y_max, q.y);
  }
  return b;
}

void Line::draw_self(DrawContext& ctx, const Transform& tf, float alpha) const {
  if (points_.size() < 2 || stroke_width <= 0) return;
  const SDL_Color col{to_byte(color.r), to_byte(color.g), to_byte(color.b),
                      to_byte(color.a * alpha)};
  if (col.a == 0) return;
  // At least one window pixel wide, whatever the scale.
  const float scale = std::max(std::hypot(tf.a, tf.b), std::hypot(tf.c, tf.d));
  // With stroke 1 at scale 0.25, half a window pixel is 0.5 / 0.25 = 2 units, so the line is drawn
  // 4 units, or one pixel, wide.
  const float hw = std::max(stroke_width / 2, scale > 0 ? 0.5f / scale : 0.5f);
  RenderState& st = *ctx.state;
  st.verts.clear();
  st.indices.clear();
  for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
    Point a = points_[i], b = points_[i + 1];
    float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // Two equal points have no direction, and the normal below would divide by zero.
    if (len <= 0) continue;
    float nx = -dy / len * hw, ny = dx / len * hw;
    int base = static_cast<int>(st.verts.size());
    st.verts.push_back({{a.x + nx, a.y + ny}, col, {0, 0}});
    st.verts.push_back({{b.x + nx, b.y + ny}, col, {0, 0}});
    st.verts.push_back({{b.x - nx, b.y - ny}, col, {0, 0}});
    st.verts.push_back({{a.x - nx, a.y - ny}, col, {0, 0}});
    // Each segment is a separate quad of two triangles, with nothing added to fill the joint
    // between neighbours.
    st.indices.insert(st.indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
  }
  fill_triangles(ctx, tf);
}

}  // namespace platform
