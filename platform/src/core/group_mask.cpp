// Group masks: a masked group is drawn into an offscreen layer, multiplied there by the
// mask's coverage and then put onto what is below it.
//
// Where the renderer takes composed blend modes (GPU backends), the layer holds premultiplied
// colour: the mask is drawn into it with a blend that multiplies by the mask's alpha, and the
// layer goes onto its parent with a premultiplied "over". The software renderer takes none,
// so there the layer is read back, multiplied by the coverage on the CPU (and turned into
// straight colour) and blended as usual.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/render_internal.hpp"

namespace platform {

namespace {

const SDL_BlendMode kMultiplyAlpha = SDL_ComposeCustomBlendMode(
    SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
    SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
const SDL_BlendMode kPremultipliedOver = SDL_ComposeCustomBlendMode(
    SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
    SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);

Transform translate(float x, float y) {
  return {1, 0, 0, 1, x, y};
}

// Where the layer texture of a nesting depth is; made (or remade for a new size) on demand.
SDL_Texture* layer_texture(RenderState& st, std::size_t depth, int w, int h) {
  if (st.layer_w != w || st.layer_h != h) {
    for (SDL_Texture* t : st.layers)
      if (t) SDL_DestroyTexture(t);
    st.layers.clear();
    st.layer_w = w, st.layer_h = h;
  }
  if (st.layers.size() <= depth) st.layers.resize(depth + 1, nullptr);
  if (!st.layers[depth])
    st.layers[depth] =
        SDL_CreateTexture(st.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  return st.layers[depth];
}

bool takes_composed_blends(RenderState& st, SDL_Texture* layer) {
  if (st.custom_blend < 0) {
    st.custom_blend = SDL_SetTextureBlendMode(layer, kPremultipliedOver) == 0 ? 1 : 0;
  }
  return st.custom_blend == 1;
}

// The mask as a texture: white, with the coverage as alpha.
SDL_Texture* mask_texture(RenderState& st, const MaskData& m) {
  if (m.tex) return m.tex;
  auto& mutable_mask = const_cast<MaskData&>(m);
  mutable_mask.tex =
      SDL_CreateTexture(st.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, m.w, m.h);
  if (!m.tex) return nullptr;
  std::vector<Uint32> px(m.cover.size());
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = (Uint32{m.cover[i]} << 24) | 0xFFFFFFu;
  SDL_UpdateTexture(m.tex, nullptr, px.data(), m.w * 4);
  SDL_SetTextureBlendMode(m.tex, kMultiplyAlpha);
  return m.tex;
}

// Multiplies the layer by the mask on the GPU: the mask's quad, and nothing outside it.
void multiply_on_gpu(RenderState& st, const DrawCommand& c) {
  const MaskData& m = *c.mask;
  const Transform to_mask{c.to_mask[0], c.to_mask[1], c.to_mask[2],
                          c.to_mask[3], c.to_mask[4], c.to_mask[5]};
  auto from_mask = to_mask.inverse();
  SDL_Texture* tex = mask_texture(st, m);
  if (!from_mask || !tex) return;
  auto corner = [&](float u, float v) {
    Point p = from_mask->apply({u, v});
    return SDL_FPoint{p.x, p.y};
  };
  const float w = static_cast<float>(m.w), h = static_cast<float>(m.h);
  SDL_Vertex quad[4] = {{corner(0, 0), {255, 255, 255, 255}, {0, 0}},
                        {corner(w, 0), {255, 255, 255, 255}, {1, 0}},
                        {corner(w, h), {255, 255, 255, 255}, {1, 1}},
                        {corner(0, h), {255, 255, 255, 255}, {0, 1}}};
  const int idx[6] = {0, 1, 2, 2, 3, 0};
  SDL_RenderGeometry(st.sdl, tex, quad, 4, idx, 6);
  // A turned mask leaves corners of its bounding box uncovered: each edge of the quad cuts
  // one off, the triangle of the edge and the box corner on its outer side. Clear them.
  const SDL_FPoint centre{(quad[0].position.x + quad[2].position.x) / 2,
                          (quad[0].position.y + quad[2].position.y) / 2};
  auto side = [](SDL_FPoint a, SDL_FPoint b, SDL_FPoint p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  };
  SDL_Vertex v[12];
  int n = 0;
  for (int q = 0; q < 4; ++q) {
    const SDL_FPoint a = quad[q].position, b = quad[(q + 1) % 4].position;
    SDL_FPoint corner{a.x, b.y};
    if (side(a, b, corner) * side(a, b, centre) > 0) corner = {b.x, a.y};
    v[n++] = {a, {0, 0, 0, 0}, {0, 0}};
    v[n++] = {b, {0, 0, 0, 0}, {0, 0}};
    v[n++] = {corner, {0, 0, 0, 0}, {0, 0}};
  }
  SDL_SetRenderDrawBlendMode(st.sdl, kMultiplyAlpha);
  SDL_RenderGeometry(st.sdl, nullptr, v, n, nullptr, 0);
}

// Layers a mask keeps its resampled cover for (one per reel window that shares the mask file).
constexpr std::size_t kLayerCovers = 6;

// The mask's cover under each pixel of a layer of w x h whose pixel centres map to mask pixels
// through `t`; worked out again only when no layer of that size and place used it lately.
const std::vector<Uint8>& layer_cover(const MaskData& m, const float* t, int w, int h,
                                      std::uint64_t frame) {
  auto& kept = m.layers;
  for (LayerCover& lc : kept) {
    if (lc.w == w && lc.h == h && std::equal(t, t + 6, lc.to_mask)) {
      lc.used_frame = frame;
      return lc.cover;
    }
  }
  if (kept.size() < kLayerCovers) {
    kept.emplace_back();
  } else {
    std::sort(kept.begin(), kept.end(),
              [](const LayerCover& a, const LayerCover& b) { return a.used_frame > b.used_frame; });
  }
  LayerCover& lc = kept.back();  // new, or the one used longest ago
  lc.used_frame = frame;
  lc.w = w, lc.h = h;
  std::copy(t, t + 6, lc.to_mask);
  lc.cover.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  Uint8* out = lc.cover.data();
  if (t[1] == 0 && t[2] == 0) {
    // Not turned: a layer column meets the same mask column on every row.
    std::vector<int> columns(static_cast<std::size_t>(w));
    float u = t[0] * 0.5f + t[4];
    for (int i = 0; i < w; ++i, u += t[0]) {
      const int mi = u >= 0 ? static_cast<int>(u) : -1;
      columns[static_cast<std::size_t>(i)] = mi < m.w ? mi : -1;
    }
    for (int j = 0; j < h; ++j) {
      const float v = t[3] * (static_cast<float>(j) + 0.5f) + t[5];
      const int mj = v >= 0 ? static_cast<int>(v) : -1;
      if (mj < 0 || mj >= m.h) continue;
      const Uint8* cover = m.cover.data() + static_cast<std::size_t>(mj) * m.w;
      Uint8* row = out + static_cast<std::ptrdiff_t>(j) * w;
      for (int i = 0; i < w; ++i) {
        const int mi = columns[static_cast<std::size_t>(i)];
        if (mi >= 0) row[i] = cover[mi];
      }
    }
    return lc.cover;
  }
  for (int j = 0; j < h; ++j) {
    const float y = static_cast<float>(j) + 0.5f;
    // Mask coordinates of the row's first pixel centre, then one step per pixel.
    float u = t[0] * 0.5f + t[2] * y + t[4], v = t[1] * 0.5f + t[3] * y + t[5];
    Uint8* row = out + static_cast<std::ptrdiff_t>(j) * w;
    for (int i = 0; i < w; ++i, u += t[0], v += t[1]) {
      if (u < 0 || v < 0) continue;
      const int mi = static_cast<int>(u), mj = static_cast<int>(v);
      if (mi < m.w && mj < m.h)
        row[i] = m.cover[static_cast<std::size_t>(mj) * static_cast<std::size_t>(m.w) +
                         static_cast<std::size_t>(mi)];
    }
  }
  return lc.cover;
}

// Multiplies the layer by the mask on the CPU and leaves straight colour in it.
void multiply_on_cpu(RenderState& st, SDL_Texture* layer, const DrawCommand& c) {
  const MaskData& m = *c.mask;
  const int w = c.rect.w, h = c.rect.h;
  st.layer_pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  Uint32* px = st.layer_pixels.data();
  const SDL_Rect all{0, 0, w, h};
  if (SDL_RenderReadPixels(st.sdl, &all, SDL_PIXELFORMAT_ARGB8888, px, w * 4) != 0) return;
  const float* t = c.to_mask;
  // Premultiplied to straight colour, alpha times the coverage. An opaque pixel needs no
  // division, and one fully covered stays as it is.
  auto masked = [](Uint32 p, unsigned cover) -> Uint32 {
    const unsigned a = p >> 24;
    if (a == 0 || cover == 0) return 0;
    if (a == 255) return cover == 255 ? p : (cover << 24) | (p & 0xFFFFFFu);
    const unsigned r = std::min(255u, ((p >> 16) & 0xFF) * 255 / a);
    const unsigned g = std::min(255u, ((p >> 8) & 0xFF) * 255 / a);
    const unsigned b = std::min(255u, (p & 0xFF) * 255 / a);
    return ((a * cover / 255) << 24) | (r << 16) | (g << 8) | b;
  };
  // The usual case: the mask scaled at most, not turned, so a layer column meets the same mask
  // column on every row. The columns are found once, with the same steps as below.
  if (t[1] == 0 && t[2] == 0) {
    std::vector<int>& columns = st.mask_columns;
    columns.resize(static_cast<std::size_t>(w));
    float u = t[0] * 0.5f + t[4];
    for (int i = 0; i < w; ++i, u += t[0]) {
      const int mi = u >= 0 ? static_cast<int>(u) : -1;
      columns[static_cast<std::size_t>(i)] = mi < m.w ? mi : -1;
    }
    // Where the layer's columns meet the mask one for one (an unscaled mask), a row reads the
    // mask's row straight, with nothing to do where both are opaque.
    int first = 0, last = w;  // the columns inside the mask
    while (first < w && columns[static_cast<std::size_t>(first)] < 0) ++first;
    while (last > first && columns[static_cast<std::size_t>(last - 1)] < 0) --last;
    bool one_for_one = first < last;
    for (int i = first; one_for_one && i < last; ++i)
      one_for_one = columns[static_cast<std::size_t>(i)] ==
                    columns[static_cast<std::size_t>(first)] + (i - first);
    for (int j = 0; one_for_one && j < h; ++j) {
      const float v = t[3] * (static_cast<float>(j) + 0.5f) + t[5];
      Uint32* row = px + static_cast<std::ptrdiff_t>(j) * w;
      const int mj = v >= 0 ? static_cast<int>(v) : -1;
      if (mj < 0 || mj >= m.h) {
        std::fill(row, row + w, 0u);
        continue;
      }
      const Uint8* cover = m.cover.data() + static_cast<std::size_t>(mj) * m.w;
      {
        std::fill(row, row + first, 0u);
        std::fill(row + last, row + w, 0u);
        const Uint8* c = cover + columns[static_cast<std::size_t>(first)] - first;
        for (int i = first; i < last; ++i) {
          const Uint32 p = row[i];
          if (c[i] == 255 && p >= 0xFF000000u) continue;  // opaque and fully covered
          row[i] = masked(p, c[i]);
        }
      }
    }
    if (one_for_one) {
      SDL_UpdateTexture(layer, &all, px, w * 4);
      return;
    }
  }
  // Scaled or turned: the mask resampled to the layer's pixels, kept while the layer stays.
  const Uint8* layer_cov = layer_cover(m, t, w, h, st.frame).data();
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  for (std::size_t k = 0; k < n; ++k) {
    const Uint32 p = px[k];
    if (layer_cov[k] == 255 && p >= 0xFF000000u) continue;
    px[k] = masked(p, layer_cov[k]);
  }
  SDL_UpdateTexture(layer, &all, px, w * 4);
}

}  // namespace

const MaskData& RenderState::mask_data(const std::string& path, float w, float h) {
  // Made once per path and size; the group keeps the result, so frames do not come here.
  char size[40];
  std::snprintf(size, sizeof size, "%gx%g|", w, h);
  std::string key = size + path;
  auto found = masks.find(key);
  if (found != masks.end()) return found->second;
  MaskData& m = masks[key];
  SDL_Surface* s = load_rgba_surface(path);
  if (!s) {
    const ImageInfo& info = image_info(path);
    int pw = w > 0 ? static_cast<int>(std::lround(w)) : info.standin_w;
    int ph = h > 0 ? static_cast<int>(std::lround(h)) : info.standin_h;
    if (pw > 0 && ph > 0) s = paint_standin(path, std::min(pw, 4096), std::min(ph, 4096));
  }
  if (!s) return m;
  m.w = s->w, m.h = s->h;
  m.cover.resize(static_cast<std::size_t>(m.w) * static_cast<std::size_t>(m.h));
  SDL_LockSurface(s);
  for (int j = 0; j < m.h; ++j) {
    const auto* row =
        static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(j) * s->pitch;
    for (int i = 0; i < m.w; ++i) {
      const Uint8* p = row + i * 4;  // RGBA32: bytes r, g, b, a
      const unsigned lum = (299u * p[0] + 587u * p[1] + 114u * p[2]) / 1000u;
      m.cover[static_cast<std::size_t>(j) * static_cast<std::size_t>(m.w) +
              static_cast<std::size_t>(i)] = static_cast<Uint8>(lum * p[3] / 255u);
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return m;
}

void begin_layer(RenderState& st, const DrawCommand& c, int target_w, int target_h) {
  SDL_Texture* layer = layer_texture(st, st.layer_stack.size(), target_w, target_h);
  st.layer_stack.push_back(layer);
  if (!layer) return;
  SDL_SetRenderTarget(st.sdl, layer);
  const SDL_Rect all{0, 0, c.rect.w, c.rect.h};
  SDL_RenderSetClipRect(st.sdl, &all);
  SDL_SetRenderDrawBlendMode(st.sdl, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(st.sdl, 0, 0, 0, 0);
  SDL_RenderFillRect(st.sdl, &all);
}

void end_layer(RenderState& st, const DrawCommand& c) {
  if (st.layer_stack.empty()) return;
  SDL_Texture* layer = st.layer_stack.back();
  st.layer_stack.pop_back();
  SDL_Texture* parent = st.layer_stack.empty() ? nullptr : st.layer_stack.back();
  if (!layer) return;
  const SDL_Rect all{0, 0, c.rect.w, c.rect.h};
  SDL_RenderSetClipRect(st.sdl, &all);
  const bool gpu = takes_composed_blends(st, layer);
  if (gpu)
    multiply_on_gpu(st, c);
  else
    multiply_on_cpu(st, layer, c);
  SDL_SetRenderTarget(st.sdl, parent);
  SDL_SetTextureBlendMode(layer, gpu ? kPremultipliedOver : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(layer, 255, 255, 255);
  SDL_SetTextureAlphaMod(layer, 255);
  const SDL_Rect dst = c.rect;
  SDL_RenderSetClipRect(st.sdl, nullptr);
  SDL_RenderCopy(st.sdl, layer, &all, &dst);
}

// ---- Group -------------------------------------------------------------------------------

void Group::set_mask(std::string mask_path, float w, float h) {
  mask_path_ = std::move(mask_path);
  mask_w_ = std::max(0.f, w), mask_h_ = std::max(0.f, h);
  mask_data_ = nullptr;
}

void Group::draw_masked(DrawContext& ctx, const Transform& tf, float alpha) const {
  RenderState& st = *ctx.state;
  if (mask_generation_ != ctx.generation || !mask_data_) {
    mask_data_ = &st.mask_data(mask_path_, mask_w_, mask_h_);
    mask_generation_ = ctx.generation;
  }
  const MaskData& m = *mask_data_;
  if (m.w <= 0 || m.h <= 0) {  // no mask to be had: unmasked
    for (const auto& child : children_) child->draw(ctx, tf, alpha);
    return;
  }
  // Mask pixels to target pixels: centred on the origin, moved and scaled as asked.
  const float kx = (mask_w_ > 0 ? mask_w_ / static_cast<float>(m.w) : 1.f) * mask_x_scale;
  const float ky = (mask_h_ > 0 ? mask_h_ / static_cast<float>(m.h) : 1.f) * mask_y_scale;
  const Transform from_mask = tf * Transform{kx,
                                             0,
                                             0,
                                             ky,
                                             mask_x - kx * static_cast<float>(m.w) / 2,
                                             mask_y - ky * static_cast<float>(m.h) / 2};
  const auto to_target_inverse = from_mask.inverse();
  if (!to_target_inverse) return;  // a mask scaled to nothing shows nothing
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Point p : {Point{0, 0}, Point{static_cast<float>(m.w), 0},
                  Point{static_cast<float>(m.w), static_cast<float>(m.h)},
                  Point{0, static_cast<float>(m.h)}}) {
    Point q = from_mask.apply(p);
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  // The pixels whose centres lie in the mask's box, within the current clip or target.
  int bx0 = static_cast<int>(std::ceil(x0 - 0.5f)), by0 = static_cast<int>(std::ceil(y0 - 0.5f));
  int bx1 = static_cast<int>(std::floor(x1 - 0.5f)) + 1;
  int by1 = static_cast<int>(std::floor(y1 - 0.5f)) + 1;
  const int cx0 = ctx.clipping ? ctx.clip_x : 0, cy0 = ctx.clipping ? ctx.clip_y : 0;
  const int cx1 = ctx.clipping ? ctx.clip_x + ctx.clip_w : ctx.target_w;
  const int cy1 = ctx.clipping ? ctx.clip_y + ctx.clip_h : ctx.target_h;
  bx0 = std::max(bx0, cx0), by0 = std::max(by0, cy0);
  bx1 = std::min(bx1, cx1), by1 = std::min(by1, cy1);
  if (bx1 <= bx0 || by1 <= by0) return;  // nothing of the mask is on screen
  const SDL_Rect box{bx0, by0, bx1 - bx0, by1 - by0};

  DrawCommand& begin = st.push(DrawCommand::Op::LayerBegin);
  begin.rect = box;
  // Inside the layer its own pixels are the target, clipped to its box.
  const bool had_clip = ctx.clipping;
  const int px = ctx.clip_x, py = ctx.clip_y, pw = ctx.clip_w, ph = ctx.clip_h;
  const int tw = ctx.target_w, th = ctx.target_h;
  ctx.clipping = true;
  ctx.clip_x = 0, ctx.clip_y = 0, ctx.clip_w = box.w, ctx.clip_h = box.h;
  ctx.target_w = box.w, ctx.target_h = box.h;
  const Transform in_layer = translate(static_cast<float>(-box.x), static_cast<float>(-box.y)) * tf;
  for (const auto& child : children_) child->draw(ctx, in_layer, alpha);
  ctx.clipping = had_clip;
  ctx.clip_x = px, ctx.clip_y = py, ctx.clip_w = pw, ctx.clip_h = ph;
  ctx.target_w = tw, ctx.target_h = th;

  DrawCommand& end = st.push(DrawCommand::Op::LayerEnd);
  end.rect = box;
  end.mask = &m;
  const Transform to_mask =
      *to_target_inverse * translate(static_cast<float>(box.x), static_cast<float>(box.y));
  const float k[6] = {to_mask.a, to_mask.b, to_mask.c, to_mask.d, to_mask.tx, to_mask.ty};
  std::copy(k, k + 6, end.to_mask);
  const SDL_Rect outer{px, py, pw, ph};
  set_clip(ctx, had_clip ? &outer : nullptr);
  ++ctx.draw_calls;
}

}  // namespace platform
