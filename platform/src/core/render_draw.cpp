// Low-level drawing through an affine transform: textured quads, triangles, placeholders.

#include <algorithm>
#include <cmath>

#include "core/render_internal.hpp"

namespace platform {

namespace {

constexpr float kAxisEps = 1e-6f;

bool axis_aligned(const Transform& tf) {
  return std::fabs(tf.b) < kAxisEps && std::fabs(tf.c) < kAxisEps;
}

SDL_FPoint apply(const Transform& tf, float x, float y) {
  return {tf.a * x + tf.c * y + tf.tx, tf.b * x + tf.d * y + tf.ty};
}

}  // namespace

void draw_texture(DrawContext& ctx, SDL_Texture* tex, const SDL_Rect& src, float x0, float y0,
                  float x1, float y1, const Transform& tf, Color mod) {
  if (!tex || src.w <= 0 || src.h <= 0) return;
  Uint8 r = to_byte(mod.r), g = to_byte(mod.g), b = to_byte(mod.b), a = to_byte(mod.a);
  if (a == 0) return;
  RenderState& st = *ctx.state;
  if (axis_aligned(tf)) {
    // Position and scale only: a plain copy, flipped where a scale is negative.
    float X0 = tf.a * x0 + tf.tx, X1 = tf.a * x1 + tf.tx;
    float Y0 = tf.d * y0 + tf.ty, Y1 = tf.d * y1 + tf.ty;
    int flip = SDL_FLIP_NONE;
    if (X1 < X0) std::swap(X0, X1), flip |= SDL_FLIP_HORIZONTAL;
    if (Y1 < Y0) std::swap(Y0, Y1), flip |= SDL_FLIP_VERTICAL;
    SDL_FRect dst{X0, Y0, X1 - X0, Y1 - Y0};
    if (dst.w <= 0 || dst.h <= 0) return;
    SDL_SetTextureColorMod(tex, r, g, b);
    SDL_SetTextureAlphaMod(tex, a);
    if (flip == SDL_FLIP_NONE) {
      SDL_RenderCopyF(ctx.sdl, tex, &src, &dst);
    } else {
      SDL_RenderCopyExF(ctx.sdl, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
    if (st.recording) st.recorded.push_back({tex, src, dst});
    ++ctx.draw_calls;
    return;
  }
  SDL_SetTextureColorMod(tex, r, g, b);
  SDL_SetTextureAlphaMod(tex, a);
  if (std::fabs(tf.a) < kAxisEps && std::fabs(tf.d) < kAxisEps) {
    // A quarter turn, possibly mirrored: a rotated copy. (Textured triangles that land on
    // screen axes are turned back into copies by the software renderer, which loses a
    // mirroring of this kind.) The matrix is R(angle) * diag(+-sx, sy).
    const float sx = std::fabs(tf.b), sy = std::fabs(tf.c);
    const bool mirrored = tf.a * tf.d - tf.b * tf.c < 0;
    const float angle = std::atan2(-tf.c, tf.d) * 180.f / 3.14159265f;
    const SDL_FPoint centre = apply(tf, (x0 + x1) / 2, (y0 + y1) / 2);
    const float w = std::fabs(x1 - x0) * sx, h = std::fabs(y1 - y0) * sy;
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    SDL_RenderCopyExF(ctx.sdl, tex, &src, &dst, angle, nullptr,
                      mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    if (st.recording) st.recorded.push_back({tex, src, dst});
    ++ctx.draw_calls;
    return;
  }
  // Any other rotation or a shear: two textured triangles carry the full transform.
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  if (tw <= 0 || th <= 0) return;
  float u0 = static_cast<float>(src.x) / tw, u1 = static_cast<float>(src.x + src.w) / tw;
  float v0 = static_cast<float>(src.y) / th, v1 = static_cast<float>(src.y + src.h) / th;
  SDL_Color col{r, g, b, a};
  SDL_Vertex v[4] = {
      {apply(tf, x0, y0), col, {u0, v0}},
      {apply(tf, x1, y0), col, {u1, v0}},
      {apply(tf, x1, y1), col, {u1, v1}},
      {apply(tf, x0, y1), col, {u0, v1}},
  };
  static const int kQuad[6] = {0, 1, 2, 2, 3, 0};
  SDL_SetTextureColorMod(tex, 255, 255, 255);  // the vertices carry the modulation
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_RenderGeometry(ctx.sdl, tex, v, 4, kQuad, 6);
  if (st.recording) {
    float mnx = std::min({v[0].position.x, v[1].position.x, v[2].position.x, v[3].position.x});
    float mxx = std::max({v[0].position.x, v[1].position.x, v[2].position.x, v[3].position.x});
    float mny = std::min({v[0].position.y, v[1].position.y, v[2].position.y, v[3].position.y});
    float mxy = std::max({v[0].position.y, v[1].position.y, v[2].position.y, v[3].position.y});
    st.recorded.push_back({tex, src, {mnx, mny, mxx - mnx, mxy - mny}});
  }
  ++ctx.draw_calls;
}

void fill_triangles(DrawContext& ctx, const Transform& tf) {
  RenderState& st = *ctx.state;
  if (st.verts.empty() || st.indices.empty()) return;
  for (auto& v : st.verts) v.position = apply(tf, v.position.x, v.position.y);
  SDL_RenderGeometry(ctx.sdl, nullptr, st.verts.data(), static_cast<int>(st.verts.size()),
                     st.indices.data(), static_cast<int>(st.indices.size()));
  ++ctx.draw_calls;
}

void fill_rect(DrawContext& ctx, float x0, float y0, float x1, float y1, const Transform& tf,
               Color c) {
  SDL_Color col{to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
  if (col.a == 0) return;
  if (axis_aligned(tf)) {
    float X0 = tf.a * x0 + tf.tx, X1 = tf.a * x1 + tf.tx;
    float Y0 = tf.d * y0 + tf.ty, Y1 = tf.d * y1 + tf.ty;
    SDL_FRect r{std::min(X0, X1), std::min(Y0, Y1), std::fabs(X1 - X0), std::fabs(Y1 - Y0)};
    if (r.w <= 0 || r.h <= 0) return;
    SDL_SetRenderDrawColor(ctx.sdl, col.r, col.g, col.b, col.a);
    SDL_RenderFillRectF(ctx.sdl, &r);
    ++ctx.draw_calls;
    return;
  }
  SDL_Vertex v[4] = {
      {apply(tf, x0, y0), col, {0, 0}},
      {apply(tf, x1, y0), col, {0, 0}},
      {apply(tf, x1, y1), col, {0, 0}},
      {apply(tf, x0, y1), col, {0, 0}},
  };
  static const int kQuad[6] = {0, 1, 2, 2, 3, 0};
  SDL_RenderGeometry(ctx.sdl, nullptr, v, 4, kQuad, 6);
  ++ctx.draw_calls;
}

namespace {
float label_size(bool big_label, float w, float h) {
  return big_label ? std::clamp(std::min(w, h) * 0.4f, 6.f, 72.f) : 11.f;
}
}  // namespace

TexRef placeholder_label(DrawContext& ctx, const std::string& label, bool big_label, Color base,
                         float w, float h) {
  if (label.empty()) return nullptr;
  float size = label_size(big_label, std::fabs(w), std::fabs(h));
  int px = std::clamp(static_cast<int>(std::lround(size * ctx.pixel_scale)), 1, kMaxFontPixels);
  float lum = 0.3f * base.r + 0.59f * base.g + 0.11f * base.b;
  Color ink = lum < 0.6f ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
  return ctx.state->text_texture(label, "DejaVuSans", px, ink);
}

void draw_placeholder(DrawContext& ctx, const CachedTexture* label, bool big_label, Color base,
                      float x0, float y0, float x1, float y1, const Transform& tf, Color mod) {
  Color fill{base.r * mod.r, base.g * mod.g, base.b * mod.b, base.a * mod.a};
  fill_rect(ctx, x0, y0, x1, y1, tf, fill);
  float w = std::fabs(x1 - x0), h = std::fabs(y1 - y0);
  float lx0 = std::min(x0, x1), ly0 = std::min(y0, y1);
  // A thin darker edge so neighbouring placeholders of one colour stay apart.
  float e = std::min({1.f, w / 4, h / 4});
  Color edge{fill.r * 0.6f, fill.g * 0.6f, fill.b * 0.6f, fill.a};
  fill_rect(ctx, lx0, ly0, lx0 + w, ly0 + e, tf, edge);
  fill_rect(ctx, lx0, ly0 + h - e, lx0 + w, ly0 + h, tf, edge);
  fill_rect(ctx, lx0, ly0 + e, lx0 + e, ly0 + h - e, tf, edge);
  fill_rect(ctx, lx0 + w - e, ly0 + e, lx0 + w, ly0 + h - e, tf, edge);
  if (!label || !label->tex || label->px <= 0 || w < 8 || h < 6) return;
  float k = label_size(big_label, w, h) / static_cast<float>(label->px);
  float lw = label->w * k, lh = label->h * k;
  float fit = std::min({1.f, (w - 4) / lw, (h - 2) / lh});
  if (fit < 0.25f) return;
  lw *= fit, lh *= fit;
  float cx = lx0 + w / 2;
  float ty = big_label ? ly0 + (h - lh) / 2 : ly0 + 2;
  SDL_Rect src{0, 0, label->w, label->h};
  draw_texture(ctx, label->tex, src, cx - lw / 2, ty, cx + lw / 2, ty + lh, tf, {1, 1, 1, mod.a});
}

}  // namespace platform
