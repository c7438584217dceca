// Container: a fixed-size group that clips its children to its box.

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "core/render_internal.hpp"

namespace platform {

Container::Container(float w, float h) {
  // The size comes from the arguments, not from the children as in a plain Group.
  width_ = w;
  height_ = h;
}

Bounds Container::content_bounds() const {
  Transform tf = content_transform();
  // Children are ignored, since they cannot show outside the box. All four corners are mapped
  // because of rotation: a 100 by 50 box turned 90 degrees reports 50 by 100.
  Bounds box = local_box();
  Point pts[4] = {tf.apply({box.x_min, box.y_min}), tf.apply({box.x_max, box.y_min}),
                  tf.apply({box.x_max, box.y_max}), tf.apply({box.x_min, box.y_max})};
  Bounds b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const Point& p : pts) {
    b.x_min = std::min(b.x_min, p.x), b.x_max = std::max(b.x_max, p.x);
    b.y_min = std::min(b.y_min, p.y), b.y_max = std::max(b.y_max, p.y);
  }
  return b;
}

void Container::draw(DrawContext& ctx, const Transform& parent_tf, float parent_alpha) const {
  if (!visible || removed()) return;
  float a = parent_alpha * alpha;
  if (a <= 0) return;
  Transform tf = parent_tf * local_transform();
  // The clip is the window-pixel box around the container's corners (exact unless rotated),
  // narrowed by any enclosing container's clip.
  Bounds box = local_box();
  Point pts[4] = {tf.apply({box.x_min, box.y_min}), tf.apply({box.x_max, box.y_min}),
                  tf.apply({box.x_max, box.y_max}), tf.apply({box.x_min, box.y_max})};
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (const Point& p : pts) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // Edges are rounded, not the width, so two containers that share an edge meet at the same pixel.
  int cx0 = static_cast<int>(std::lround(x0)), cy0 = static_cast<int>(std::lround(y0));
  int cx1 = static_cast<int>(std::lround(x1)), cy1 = static_cast<int>(std::lround(y1));
  const bool had_clip = ctx.clipping;
  // The enclosing clip is saved before ctx is overwritten, for the restore at the end.
  const int px = ctx.clip_x, py = ctx.clip_y, pw = ctx.clip_w, ph = ctx.clip_h;
  if (had_clip) {
    // Intersects the two boxes: an outer clip of 0 to 100 and a box of 80 to 150 leave 80 to 100,
    // a width of 20.
    cx0 = std::max(cx0, px), cy0 = std::max(cy0, py);
    cx1 = std::min(cx1, px + pw), cy1 = std::min(cy1, py + ph);
  }
  // Leaving here needs no restore, as ctx is still untouched.
  if (cx1 <= cx0 || cy1 <= cy0) return;  // nothing of the box is visible
  SDL_Rect clip{cx0, cy0, cx1 - cx0, cy1 - cy0};
  set_clip(ctx, &clip);
  ctx.clipping = true;
  // Recorded so that a container nested inside can narrow this clip in turn.
  ctx.clip_x = clip.x, ctx.clip_y = clip.y, ctx.clip_w = clip.w, ctx.clip_h = clip.h;
  if (!mask().empty())
    draw_masked(ctx, tf, a);
  else
    for (const auto& child : children_) child->draw(ctx, tf, a);
  // Siblings drawn next must see the outer clip again, so no return may be added between setting
  // the clip and this point.
  ctx.clipping = had_clip;
  ctx.clip_x = px, ctx.clip_y = py, ctx.clip_w = pw, ctx.clip_h = ph;
  if (had_clip) {
    SDL_Rect prev{px, py, pw, ph};
    set_clip(ctx, &prev);
  } else {
    set_clip(ctx, nullptr);
  }
}

}  // namespace platform
