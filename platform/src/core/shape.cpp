// Rect, RoundedRect and Circle: filled (flat or gradient) and stroked polygons.

#include <algorithm>
#include <cmath>

#include "core/render_internal.hpp"

namespace platform {

namespace {

// Turns shapes in local coordinates into triangles, filling first and then laying an optional
// stroke over the fill. Rounded boxes and circles write their outline points into scratch vectors
// of the shared RenderState; fill_fan and fill_ring turn these into vertices and indices there,
// and fill_triangles draws them under the transform. Every draw overwrites those buffers, so each
// outline has to be used before the next shape is built. A plain Rect needs no outline and goes
// through fill_rect. The hit tests measure the unstroked shape, so a stroke's outer half does not
// take hits.
constexpr float kPi = 3.14159265358979f;

// Opacity multiplies the alpha channel alone and leaves r, g and b as they are, so the colour is
// not premultiplied: a colour of alpha 0.5 drawn at 0.5 ends at 0.25.
SDL_Color to_sdl(Color c, float alpha) {
  return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a * alpha)};
}

Color lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// Segments per quarter circle for a radius in window pixels.
int arc_segments(float radius_px) {
  // One segment for two pixels of radius, kept within 2 to 24: radius 10 gives 5, radius 3 gives
  // 2, and from radius 48 on the count stays at 24.
  return std::clamp(static_cast<int>(std::ceil(radius_px / 2)), 2, 24);
}

// Outline of a rounded box, clockwise from the top edge's right end.
void rounded_outline(const Bounds& b, float r, int segs, std::vector<Point>& out) {
  out.clear();
  // Half the shorter side is the limit, or the corner centres would cross: a 40 by 20 box asked
  // for radius 30 gets 10. The box must not have a negative side, since std::clamp needs its upper
  // bound at or above the lower; RoundedRect::draw_self sees to that.
  r = std::clamp(r, 0.f, std::min(b.width(), b.height()) / 2);
  // The order is top right, bottom right, bottom left, top left and has to agree with the start
  // angles below.
  const Point centres[4] = {{b.x_max - r, b.y_min + r},
                            {b.x_max - r, b.y_max - r},
                            {b.x_min + r, b.y_max - r},
                            {b.x_min + r, b.y_min + r}};
  for (int corner = 0; corner < 4; ++corner) {
    // Starts at -90, 0, 90 and 180 degrees. With y growing downwards a growing angle turns
    // clockwise on screen.
    float start = -kPi / 2 + corner * kPi / 2;
    const int n = segs;  // same count at any radius, so outlines pair up point by point
    // Both ends of the arc are included, so a corner gives segs + 1 points and the outline 4 *
    // (segs + 1). The straight sides arise between one corner's last point and the next one's
    // first.
    for (int i = 0; i <= n; ++i) {
      float a = start + (kPi / 2) * (n ? static_cast<float>(i) / n : 0.f);
      out.push_back({centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)});
    }
  }
}

// Fills the polygon `pts` as a fan around its centre; the colour follows `color_at(y)`.
template <class ColorAt>
void fill_fan(DrawContext& ctx, const std::vector<Point>& pts, Point centre, const Transform& tf,
              ColorAt color_at) {
  RenderState& st = *ctx.state;
  st.verts.clear();
  st.indices.clear();
  // The centre is vertex 0 and the outline starts at 1. Colours are set per vertex and
  // interpolated between, which is exact enough for a gradient that is linear in y. The fan needs
  // an outline whose points are all in view from the centre.
  st.verts.push_back({{centre.x, centre.y}, color_at(centre.y), {0, 0}});
  for (const Point& p : pts) st.verts.push_back({{p.x, p.y}, color_at(p.y), {0, 0}});
  const int n = static_cast<int>(pts.size());
  for (int i = 0; i < n; ++i) {
    st.indices.push_back(0);
    st.indices.push_back(1 + i);
    // The modulo closes the fan: with 4 points the last triangle is 0, 4, 1.
    st.indices.push_back(1 + (i + 1) % n);
  }
  fill_triangles(ctx, tf);
}

// Fills the ring between two outlines with the same number of points.
void fill_ring(DrawContext& ctx, const std::vector<Point>& outer, const std::vector<Point>& inner,
               const Transform& tf, SDL_Color col) {
  RenderState& st = *ctx.state;
  st.verts.clear();
  st.indices.clear();
  const int n = static_cast<int>(std::min(outer.size(), inner.size()));
  for (int i = 0; i < n; ++i) {
    st.verts.push_back({{outer[i].x, outer[i].y}, col, {0, 0}});
    st.verts.push_back({{inner[i].x, inner[i].y}, col, {0, 0}});
  }
  for (int i = 0; i < n; ++i) {
    // Outer points have even indices and inner ones odd, so step 0 makes the triangles 0, 1, 2 and
    // 2, 1, 3. At the last step c and d wrap to 0 and 1.
    int a = 2 * i, b = 2 * i + 1, c = 2 * ((i + 1) % n), d = 2 * ((i + 1) % n) + 1;
    st.indices.insert(st.indices.end(), {a, b, c, c, b, d});
  }
  fill_triangles(ctx, tf);
}

// A negative `by` shrinks the box and can turn it inside out, which RoundedRect::draw_self checks
// for.
Bounds grown(const Bounds& b, float by) {
  return {b.x_min - by, b.y_min - by, b.x_max + by, b.y_max + by};
}

// Window pixels per local unit along the transform's larger axis.
float pixel_extent(const Transform& tf) {
  return std::max(std::hypot(tf.a, tf.b), std::hypot(tf.c, tf.d));
}

}  // namespace

// ---- Rect ----------------------------------------------------------------------

Rect::Rect(float w, float h) {
  width_ = w;
  height_ = h;
}

void Rect::draw_self(DrawContext& ctx, const Transform& tf, float alpha) const {
  const Bounds b = local_box();
  fill_rect(ctx, b.x_min, b.y_min, b.x_max, b.y_max, tf, {fill.r, fill.g, fill.b, fill.a * alpha});
  if (!stroke || stroke_width <= 0) return;
  // The stroke is centred on the edge.
  const float h = stroke_width / 2;
  const Color sc{stroke->r, stroke->g, stroke->b, stroke->a * alpha};
  const Bounds o = grown(b, h), i = grown(b, -h);
  // The top and bottom strips take the full outer width and the side strips fit between them, so
  // no corner is painted twice, which would show in a translucent stroke.
  fill_rect(ctx, o.x_min, o.y_min, o.x_max, i.y_min, tf, sc);
  fill_rect(ctx, o.x_min, i.y_max, o.x_max, o.y_max, tf, sc);
  fill_rect(ctx, o.x_min, i.y_min, i.x_min, i.y_max, tf, sc);
  fill_rect(ctx, i.x_max, i.y_min, o.x_max, i.y_max, tf, sc);
}

// ---- RoundedRect -----------------------------------------------------------------

RoundedRect::RoundedRect(float w, float h, float r) : radius(r) {
  width_ = w;
  height_ = h;
}

bool RoundedRect::hit_local(Point p) const {
  const Bounds b = local_box();
  if (!b.contains(p)) return false;
  const float r = std::clamp(radius, 0.f, std::min(b.width(), b.height()) / 2);
  // The nearest point of the core box spanned by the corner centres. With a 100 by 40 box at 0, 0
  // and radius 10, the point 2, 2 maps to 10, 10; its squared distance 128 exceeds 100, so it
  // misses. The point 50, 1 maps to 50, 10 and hits with 81.
  float cx = std::clamp(p.x, b.x_min + r, b.x_max - r);
  float cy = std::clamp(p.y, b.y_min + r, b.y_max - r);
  float dx = p.x - cx, dy = p.y - cy;
  return dx * dx + dy * dy <= r * r;
}

void RoundedRect::draw_self(DrawContext& ctx, const Transform& tf, float alpha) const {
  const Bounds b = local_box();
  if (b.width() <= 0 || b.height() <= 0) return;
  RenderState& st = *ctx.state;
  // One count serves the fill and both stroke outlines, as fill_ring pairs their points by index.
  const int segs = arc_segments(radius * pixel_extent(tf));
  rounded_outline(b, radius, segs, st.points);
  const Point centre{(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
  if (gradient) {
    const Color top = gradient->first, bottom = gradient->second;
    const float y0 = b.y_min, h = b.height();
    fill_fan(ctx, st.points, centre, tf, [&](float y) {
      return to_sdl(lerp(top, bottom, std::clamp((y - y0) / h, 0.f, 1.f)), alpha);
    });
  } else {
    const SDL_Color c = to_sdl(fill, alpha);
    fill_fan(ctx, st.points, centre, tf, [c](float) { return c; });
  }
  if (!stroke || stroke_width <= 0) return;
  const float hw = stroke_width / 2;
  std::vector<Point>& outer = st.outer;
  std::vector<Point>& inner = st.inner;
  // Adding half the stroke to the radius keeps the outer arc concentric with the box's own corner.
  rounded_outline(grown(b, hw), radius + hw, segs, outer);
  Bounds ib = grown(b, -hw);
  // A stroke as wide as the box leaves no inside: a height of 10 with stroke 12 gives -2.
  // Collapsing the inner outline to the centre makes the ring cover the whole shape.
  if (ib.width() <= 0 || ib.height() <= 0) ib = {centre.x, centre.y, centre.x, centre.y};
  rounded_outline(ib, std::max(0.f, radius - hw), segs, inner);
  fill_ring(ctx, outer, inner, tf, to_sdl(*stroke, alpha));
}

// ---- Circle ------------------------------------------------------------------------

Circle::Circle(float r) {
  width_ = 2 * r;
  height_ = 2 * r;
}

bool Circle::hit_local(Point p) const {
  const Bounds b = local_box();
  const float cx = (b.x_min + b.x_max) / 2, cy = (b.y_min + b.y_max) / 2, r = radius();
  return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) <= r * r;
}

void Circle::draw_self(DrawContext& ctx, const Transform& tf, float alpha) const {
  const Bounds b = local_box();
  const float r = radius();
  if (r <= 0) return;
  const Point centre{(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
  // A multiple of four puts points on both axes, so the polygon reaches the circle's full width
  // and height.
  const int n = 4 * arc_segments(r * pixel_extent(tf));
  auto ring = [&](float radius_at, std::vector<Point>& out) {
    out.clear();
    for (int i = 0; i < n; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / n;
      out.push_back({centre.x + radius_at * std::cos(a), centre.y + radius_at * std::sin(a)});
    }
  };
  RenderState& st = *ctx.state;
  ring(r, st.points);
  const SDL_Color c = to_sdl(fill, alpha);
  fill_fan(ctx, st.points, centre, tf, [c](float) { return c; });
  if (!stroke || stroke_width <= 0) return;
  ring(r + stroke_width / 2, st.outer);
  // A stroke wider than the diameter collapses the inner ring to the centre, and the stroke
  // becomes a disc.
  ring(std::max(0.f, r - stroke_width / 2), st.inner);
  fill_ring(ctx, st.outer, st.inner, tf, to_sdl(*stroke, alpha));
}

}  // namespace platform
