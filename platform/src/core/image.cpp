// Image: a file or a sheet frame, with tint, brightness and an image mask.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/render_internal.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"

namespace platform {

namespace {

// Decoded pixels kept for images and masks that take part in masking, so a moving mask
// does not decode files again. A missing mask is painted by its stand-in rule at w x h; a
// path with neither is looked for again next time.
SDL_Surface* mask_surface(const std::string& path, int w = 0, int h = 0) {
  auto& surfaces = mask_surfaces();
  const double now = runtime().now();
  // Stores a surface under its key and returns the stored pointer. The map keeps ownership, so
  // callers only borrow the result and must not free it.
  auto kept = [&](const std::string& key, SDL_Surface* s) {
    return surfaces.insert_or_assign(key, KeptSurface{s, now}).first->second.surface;
  };
  auto it = surfaces.find(path);
  if (it != surfaces.end()) {
    // Each hit renews used_at, so the entry carries the time of its last use, not of its decoding.
    it->second.used_at = now;
    return it->second.surface;
  }
  SDL_Surface* s = load_rgba_surface(path);
  if (s) return kept(path, s);
  // A caller that gives no size gets null for a missing file, and nothing is stored.
  if (w <= 0 || h <= 0) return nullptr;
  const std::string key = path + "|" + std::to_string(w) + "x" + std::to_string(h);
  it = surfaces.find(key);
  if (it != surfaces.end()) {
    it->second.used_at = now;
    return it->second.surface;
  }
  s = paint_standin(path, w, h);
  return s ? kept(key, s) : nullptr;
}

// Draws extra additive passes for a brightness above 1 (each pass adds up to the pixel once).
void brighten(DrawContext& ctx, SDL_Texture* tex, const SDL_Rect& src, float x0, float y0, float x1,
              float y1, const Transform& tf, Color tint, float alpha, float b) {
  // The caller has already drawn the normal pass, so a brightness of about 1 or less needs nothing
  // more.
  if (b <= 1.001f) return;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_ADD);
  // At most 4 is added, so any brightness above 5 looks like 5. With b = 2.5, left is 1.5 and the
  // loop draws one pass at full tint and one at half.
  float left = std::min(b - 1, 4.f);
  while (left > 0.001f) {
    float m = std::min(left, 1.f);
    draw_texture(ctx, tex, src, x0, y0, x1, y1, tf,
                 {tint.r * m, tint.g * m, tint.b * m, tint.a * alpha});
    left -= m;
  }
  // draw_self sets no blend mode of its own, so the texture has to leave here in normal blending
  // or its next plain draw would be additive.
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
}

// Makes (or finds) the masked composite of an image's drawn rectangle.
void build_composite(const Image& img, bool sheet_frame, DrawContext& ctx, DrawCache& c,
                     const SDL_Rect& src, float x0, float y0, float x1, float y1,
                     const Bounds& box) {
  RenderState& st = *ctx.state;
  // Drop the previous composite when nobody else shares it.
  if (c.composite && c.composite.use_count() == 2) {
    // Two owners means this cache and the map entry. The pointer is compared as well, because the
    // key may by now lead to a different composite, which must stay.
    auto it = st.composites.find(c.composite_key);
    if (it != st.composites.end() && it->second == c.composite) {
      if (c.composite->tex) SDL_DestroyTexture(c.composite->tex);
      c.composite->tex = nullptr;
      st.composites.erase(it);
    }
  }
  c.composite.reset();
  const int box_w = std::clamp(static_cast<int>(std::lround(box.width())), 1, 2048);
  const int box_h = std::clamp(static_cast<int>(std::lround(box.height())), 1, 2048);
  SDL_Surface* mask = mask_surface(img.mask(), box_w, box_h);
  if (!mask) return;

  char params[160];
  // The key holds what shapes the pixels: source rectangle, mask placement and the drawn rectangle
  // relative to the box corner. Tint, alpha and brightness are left out because they are applied
  // when the composite is drawn, so images that differ only in those share one texture.
  std::snprintf(params, sizeof params, "|%d,%d,%d,%d|%g,%g,%g,%g,%g,%g,%g,%g", src.x, src.y, src.w,
                src.h, img.mask_x, img.mask_y, img.mask_x_scale, img.mask_y_scale, x0 - box.x_min,
                y0 - box.y_min, x1 - x0, y1 - y0);
  c.composite_key = img.path() + "|" + img.mask() + params;
  auto found = st.composites.find(c.composite_key);
  if (found != st.composites.end()) {
    c.composite = found->second;
    return;
  }

  // The pixels to mask: the file's (frame) rectangle, or a flat placeholder.
  SDL_Surface* base = img.loaded() ? mask_surface(img.path()) : nullptr;
  int tw = 0, th = 0;
  if (base) {
    SDL_Rect r = src;
    SDL_Rect whole{0, 0, base->w, base->h};
    // Clips the source to the pixels the file has. If the two do not overlap, a side comes out
    // zero or less and the function leaves without a composite.
    SDL_IntersectRect(&r, &whole, &r);
    tw = r.w, th = r.h;
  } else {
    tw = std::clamp(static_cast<int>(std::lround(std::fabs(x1 - x0))), 1, 2048);
    th = std::clamp(static_cast<int>(std::lround(std::fabs(y1 - y0))), 1, 2048);
  }
  if (tw <= 0 || th <= 0) return;
  // RGBA32 fixes the byte order as r, g, b, a on every platform, which the masking loop relies on
  // when it addresses single bytes.
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return;
  SDL_Surface* painted = nullptr;
  if (!base && !sheet_frame) painted = paint_standin(img.path(), tw, th);
  if (base) {
    SDL_Rect r{src.x, src.y, tw, th};
    // Without blending the blit copies colour and alpha as they are; with it, half-transparent
    // pixels would be mixed into the empty output and lose their own values.
    SDL_SetSurfaceBlendMode(base, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(base, &r, out, nullptr);
  } else if (painted) {
    SDL_SetSurfaceBlendMode(painted, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(painted, nullptr, out, nullptr);
    SDL_FreeSurface(painted);
  } else {
    Color pc = placeholder_color(img.path());
    SDL_FillRect(out, nullptr,
                 SDL_MapRGBA(out->format, to_byte(pc.r), to_byte(pc.g), to_byte(pc.b), 255));
  }

  // Each output pixel keeps its alpha times the mask's luminance (and alpha) at the same
  // local point; outside the mask nothing is drawn. The mask is centred on the box.
  const float cx = (box.x_min + box.x_max) / 2 + img.mask_x;
  const float cy = (box.y_min + box.y_max) / 2 + img.mask_y;
  // Local units per output pixel: a 100 pixel source drawn 50 units wide gives dx = 0.5, so the
  // composite keeps the source's resolution whatever size it is drawn at.
  const float dx = (x1 - x0) / tw, dy = (y1 - y0) / th;
  const int mw = mask->w, mh = mask->h;
  SDL_LockSurface(out);
  SDL_LockSurface(mask);
  for (int j = 0; j < th; ++j) {
    auto* row = static_cast<Uint8*>(out->pixels) + static_cast<std::ptrdiff_t>(j) * out->pitch;
    float ly = y0 + (j + 0.5f) * dy;
    // Undoes the mask's offset and scale to find its row. With cy = 0, scale 2 and a 64 pixel high
    // mask, ly = 10 gives 10 / 2 + 32 = 37. A scale of 0 yields -1, which is outside the mask, so
    // the row turns transparent instead of dividing by zero.
    float my = img.mask_y_scale != 0 ? (ly - cy) / img.mask_y_scale + mh / 2.f : -1.f;
    int mj = static_cast<int>(std::floor(my));
    for (int i = 0; i < tw; ++i) {
      Uint8* px = row + i * 4;  // RGBA32: bytes r, g, b, a
      float lx = x0 + (i + 0.5f) * dx;
      float mx = img.mask_x_scale != 0 ? (lx - cx) / img.mask_x_scale + mw / 2.f : -1.f;
      // Floor and not a plain cast: -0.3 would be cut to 0 and count as inside the mask.
      int mi = static_cast<int>(std::floor(mx));
      unsigned cover = 0;
      if (mi >= 0 && mi < mw && mj >= 0 && mj < mh) {
        const Uint8* m = static_cast<const Uint8*>(mask->pixels) +
                         static_cast<std::ptrdiff_t>(mj) * mask->pitch + mi * 4;
        // The weights add up to 1000, so white gives 255 and pure red 76. A grey of 128 in an
        // opaque mask gives cover 128, which turns a pixel alpha of 200 into 100.
        unsigned lum = (299u * m[0] + 587u * m[1] + 114u * m[2]) / 1000u;
        cover = lum * m[3] / 255u;
      }
      // Only alpha changes; the colour bytes stay unmultiplied, as normal SDL blending expects.
      px[3] = static_cast<Uint8>(px[3] * cover / 255u);
    }
  }
  SDL_UnlockSurface(mask);
  SDL_UnlockSurface(out);
  c.composite = st.make_texture(out);
  SDL_FreeSurface(out);
  // The map's reference is the second owner that the use count at the top looks for. If no texture
  // could be made, nothing is stored and draw_self draws the image unmasked.
  if (c.composite) st.composites.emplace(c.composite_key, c.composite);
}

}  // namespace

Image::Image(std::string path, float w, float h) : path_(std::move(path)) {
  source = path_;
  const ImageInfo& info = image_info(path_);
  loaded_ = info.exists;
  // A missing file takes the size its stand-in rule gives, else 100 x 100.
  const float own_w = loaded_              ? static_cast<float>(info.w)
                      : info.standin_w > 0 ? info.standin_w
                                           : 100.f;
  const float own_h = loaded_              ? static_cast<float>(info.h)
                      : info.standin_h > 0 ? info.standin_h
                                           : 100.f;
  // A width or height of zero or less asks for the image's own size, each side on its own, so
  // giving only one does not keep the proportions.
  width_ = w > 0 ? w : own_w;
  height_ = h > 0 ? h : own_h;
}

// A null sheet is replaced by an empty one, so the rest of the constructor and draw_self can use
// sheet_ without a check.
Image::Image(SheetPtr sheet, int frame, float w, float h)
    : sheet_(sheet ? std::move(sheet) : ImageSheet::frames("", {})), frame_(frame) {
  path_ = sheet_->path();
  source = path_;
  loaded_ = sheet_->loaded();
  const SheetFrame& f = sheet_->frame(frame_);
  // The untrimmed source size wins over the stored one: a frame cut from 64 to 40 pixels still
  // gets a 64 wide box, and draw_self places the 40 pixels inside it.
  float bw = static_cast<float>(f.source_width > 0 ? f.source_width : f.width);
  float bh = static_cast<float>(f.source_height > 0 ? f.source_height : f.height);
  width_ = w > 0 ? w : bw;
  height_ = h > 0 ? h : bh;
}

bool Image::loaded() const {
  return loaded_;
}

void Image::set_mask(std::string mask_path) {
  // Nothing is rebuilt here; the next draw_self sees that the path differs from composite_mask and
  // makes a new composite.
  mask_path_ = std::move(mask_path);
}

void Image::draw_self(DrawContext& ctx, const Transform& tf, float alpha) const {
  if (!cache_) cache_ = std::make_shared<DrawCache>();
  DrawCache& c = *cache_;
  // Textures, composite and label are looked up once per generation. When it changes the whole
  // cache starts empty, so no handle from the earlier generation is used again.
  if (c.generation != ctx.generation) {
    c = DrawCache{};
    c.generation = ctx.generation;
    if (loaded_)
      c.tex = ctx.state->image_texture(path_);
    else if (sheet_)
      c.tex = ctx.state->standin_sheet(*sheet_, ctx.pixel_scale);
    else
      c.tex = ctx.state->standin_texture(path_, width_, height_, ctx.pixel_scale);
  }
  const Bounds box = local_box();
  const float b = std::max(0.f, brightness_);
  // Brightness is split in two: up to 1 it darkens through the colour factor, and the rest is
  // added by brighten. At 0.5 the tint is halved; at 2.5 it is drawn in full and 1.5 is added.
  const float k = std::min(b, 1.f);
  const Color mod{tint_.r * k, tint_.g * k, tint_.b * k, tint_.a * alpha};

  // Where the pixels go: the whole box, or a sheet frame's trimmed rectangle inside it.
  SDL_Rect src{0, 0, c.tex ? c.tex->w : 0, c.tex ? c.tex->h : 0};
  float x0 = box.x_min, y0 = box.y_min, x1 = box.x_max, y1 = box.y_max;
  if (sheet_) {
    FramePlacement p = FrameGeometry::place(*sheet_, frame_, box);
    src = p.src;
    if (!loaded_) src = sheet_frame_src(c.tex.get(), frame_, src);
    x0 = p.x0, y0 = p.y0, x1 = p.x1, y1 = p.y1;
  }

  if (!mask_path_.empty()) {
    const float params[8] = {mask_x,
                             mask_y,
                             mask_x_scale,
                             mask_y_scale,
                             box.width(),
                             box.height(),
                             static_cast<float>(frame_),
                             1};
    // Rebuilding walks every pixel, so it happens only when the mask path, its placement, the box
    // size or the frame has changed since the last build.
    if (!c.composite_built || c.composite_mask != mask_path_ ||
        !std::equal(params, params + 8, c.composite_params)) {
      std::copy(params, params + 8, c.composite_params);
      c.composite_mask = mask_path_;
      // Set before the attempt and kept if it fails, so a mask that cannot be had is not tried
      // again on each frame, only after a parameter or the generation changes.
      c.composite_built = true;
      build_composite(*this, sheet_ != nullptr, ctx, c, src, x0, y0, x1, y1, box);
    }
    if (c.composite && c.composite->tex) {
      SDL_Rect all{0, 0, c.composite->w, c.composite->h};
      // The composite holds just the masked source pixels, so it is drawn whole into the same
      // rectangle the plain texture would fill.
      draw_texture(ctx, c.composite->tex, all, x0, y0, x1, y1, tf, mod);
      brighten(ctx, c.composite->tex, all, x0, y0, x1, y1, tf, tint_, alpha, b);
      return;
    }
    // A mask file that is missing leaves the image unmasked.
  }

  if (c.tex && c.tex->tex) {
    draw_texture(ctx, c.tex->tex, src, x0, y0, x1, y1, tf, mod);
    brighten(ctx, c.tex->tex, src, x0, y0, x1, y1, tf, tint_, alpha, b);
    return;
  }
  // The label is made once per generation, at the size of that first draw; a sheet frame shows its
  // frame number, a plain image its file name.
  if (!c.label) {
    c.label = placeholder_label(ctx, sheet_ ? std::to_string(frame_) : base_name(path_),
                                sheet_ != nullptr, placeholder_color(path_), x1 - x0, y1 - y0);
  }
  // A placeholder gets no additive passes, so brightness above 1 is multiplied into its colour
  // here. Below 1 the factor is 1, because mod is already darkened.
  draw_placeholder(
      ctx, c.label.get(), sheet_ != nullptr, placeholder_color(path_), x0, y0, x1, y1, tf,
      {mod.r * std::max(1.f, b), mod.g * std::max(1.f, b), mod.b * std::max(1.f, b), mod.a});
}

}  // namespace platform
