// Low-level drawing through an affine transform (textured quads, triangles, placeholders),
// recorded as a frame's commands, and the drawing of a recorded frame.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "core/render_internal.hpp"

namespace platform {

namespace {

// Tolerance for a matrix term to count as zero: over 1000 units, a term this small moves a point
// by at most 0.001 pixel.
constexpr float kAxisEps = 1e-6f;

// Tests only the off-diagonal terms, so a negative or zero scale also passes; callers sort out
// flips and empty rectangles themselves.
bool axis_aligned(const Transform& tf) {
  return std::fabs(tf.b) < kAxisEps && std::fabs(tf.c) < kAxisEps;
}

// Columns (a, b) and (c, d) are the images of the x and y axes. With a=0, b=1, c=-1, d=0 the point
// (1, 0) lands on (0, 1), a clockwise quarter turn on a y-down screen.
SDL_FPoint apply(const Transform& tf, float x, float y) {
  return {tf.a * x + tf.c * y + tf.tx, tf.b * x + tf.d * y + tf.ty};
}

}  // namespace

// The reference points into the command vector, so it holds only until the next push; fill the
// command before recording another.
DrawCommand& RenderState::push(DrawCommand::Op op) {
  DrawCommand& c = frame_list.cmds.emplace_back();
  // Clears the padding and the fields this op leaves unset as well. Otherwise stray bytes would
  // make two equal frames differ in same_as.
  std::memset(static_cast<void*>(&c), 0, sizeof c);
  c.op = op;
  return c;
}

// Textures and masks are compared by pointer only, so new pixels behind an unchanged pointer do
// not show up here.
bool FrameList::same_as(const FrameList& o) const {
  auto same = [](const auto& a, const auto& b) {
    using T = typename std::decay_t<decltype(a)>::value_type;
    // Equal sizes keep memcmp inside both buffers, and the empty test avoids handing it a null
    // data().
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
  };
  return same(cmds, o.cmds) && same(verts, o.verts) && same(indices, o.indices);
}

namespace {

// Corners run around the rectangle from 0 to 3; the two triangles share the diagonal 0-2.
const int kQuad[6] = {0, 1, 2, 2, 3, 0};

// Appends geometry to the frame: vertices as given, indices relative to the first of them.
DrawCommand& push_geometry(RenderState& st, SDL_Texture* tex, const SDL_Vertex* v, int nv,
                           const int* idx, int ni) {
  // The reference survives the inserts below because they grow the vertex and index vectors, not
  // the command vector.
  DrawCommand& c = st.push(DrawCommand::Op::Geometry);
  c.tex = tex;
  // Offsets are stored instead of pointers because later inserts may reallocate the vectors;
  // execute adds them to the final data().
  c.first_vertex = static_cast<std::int32_t>(st.frame_list.verts.size());
  c.vertex_count = nv;
  c.first_index = static_cast<std::int32_t>(st.frame_list.indices.size());
  c.index_count = ni;
  st.frame_list.verts.insert(st.frame_list.verts.end(), v, v + nv);
  st.frame_list.indices.insert(st.frame_list.indices.end(), idx, idx + ni);
  return c;
}

SDL_BlendMode blend_of(SDL_Texture* tex) {
  // This value stands if the query fails and writes nothing.
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(tex, &mode);
  return mode;
}

// Keeps untextured triangles for the plain replay.
void record_shape(RenderState& st, const SDL_Vertex* v, int nv, const int* idx, int ni,
                  SDL_BlendMode blend) {
  // The vertices arrive already transformed, so the replay needs no matrix.
  if (!st.recording) return;
  RecordedCopy& r = st.recorded.emplace_back();
  r.tex = nullptr;
  r.kind = RecordedCopy::Kind::Shape;
  r.blend = blend;
  r.verts.assign(v, v + nv);
  r.indices.assign(idx, idx + ni);
}

}  // namespace

void draw_texture(DrawContext& ctx, SDL_Texture* tex, const SDL_Rect& src, float x0, float y0,
                  float x1, float y1, const Transform& tf, Color mod) {
  if (!tex || src.w <= 0 || src.h <= 0) return;
  Uint8 r = to_byte(mod.r), g = to_byte(mod.g), b = to_byte(mod.b), a = to_byte(mod.a);
  // Tested after rounding to a byte: an alpha of 0.0019 gives 0 and draws nothing, while 0.002
  // gives 1 and is drawn.
  if (a == 0) return;
  RenderState& st = *ctx.state;
  if (axis_aligned(tf)) {
    // Position and scale only: a plain copy, flipped where a scale is negative.
    float X0 = tf.a * x0 + tf.tx, X1 = tf.a * x1 + tf.tx;
    float Y0 = tf.d * y0 + tf.ty, Y1 = tf.d * y1 + tf.ty;
    int flip = SDL_FLIP_NONE;
    // The comma keeps both actions under the if. With a=-2, tx=100 and x from 0 to 10, the edges
    // 100 and 80 become 80 and 100 with a horizontal flip. Reversed x0 and x1 flip the same way,
    // and two reversals cancel out.
    if (X1 < X0) std::swap(X0, X1), flip |= SDL_FLIP_HORIZONTAL;
    if (Y1 < Y0) std::swap(Y0, Y1), flip |= SDL_FLIP_VERTICAL;
    SDL_FRect dst{X0, Y0, X1 - X0, Y1 - Y0};
    if (dst.w <= 0 || dst.h <= 0) return;
    DrawCommand& c =
        st.push(flip == SDL_FLIP_NONE ? DrawCommand::Op::Copy : DrawCommand::Op::CopyEx);
    c.tex = tex;
    c.rect = src;
    c.dst = dst;
    c.color = {r, g, b, a};
    c.flip = static_cast<std::uint8_t>(flip);
    c.blend = blend_of(tex);
    if (st.recording) {
      st.recorded.push_back({tex, src, dst, c.color, c.blend});
      st.recorded.back().flip = static_cast<SDL_RendererFlip>(flip);
    }
    ++ctx.draw_calls;
    return;
  }
  if (std::fabs(tf.a) < kAxisEps && std::fabs(tf.d) < kAxisEps) {
    // A quarter turn, possibly mirrored: a rotated copy. (Textured triangles that land on
    // screen axes are turned back into copies by the software renderer, which loses a
    // mirroring of this kind.) The matrix is R(angle) * diag(+-sx, sy).
    const float sx = std::fabs(tf.b), sy = std::fabs(tf.c);
    // A negative determinant means the matrix reverses orientation, which no rotation can do
    // alone.
    const bool mirrored = tf.a * tf.d - tf.b * tf.c < 0;
    // The second column of the matrix is sy * (-sin, cos), so the angle comes from c and d whether
    // or not x is mirrored. b=1, c=-1 gives 90 degrees unmirrored; b=1, c=1 gives -90 degrees
    // mirrored.
    const float angle = std::atan2(-tf.c, tf.d) * 180.f / 3.14159265f;
    const SDL_FPoint centre = apply(tf, (x0 + x1) / 2, (y0 + y1) / 2);
    const float w = std::fabs(x1 - x0) * sx, h = std::fabs(y1 - y0) * sy;
    // The box as it is before turning: SDL rotates it about its own centre, so only the centre
    // goes through the transform. A 40 x 20 box at scale 1 stays 40 x 20 here and covers 20 x 40
    // on screen.
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    DrawCommand& c = st.push(DrawCommand::Op::CopyEx);
    c.tex = tex;
    c.rect = src;
    c.dst = dst;
    c.color = {r, g, b, a};
    c.angle = angle;
    c.flip = mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    c.blend = blend_of(tex);
    if (st.recording) {
      st.recorded.push_back({tex, src, dst, c.color, c.blend});
      st.recorded.back().angle = angle;
      st.recorded.back().flip = static_cast<SDL_RendererFlip>(c.flip);
    }
    ++ctx.draw_calls;
    return;
  }
  // Any other rotation or a shear: two textured triangles carry the full transform.
  int tw = 0, th = 0;
  // SDL_Vertex takes texture coordinates from 0 to 1, so source pixels are divided by the full
  // texture size: x=64 in a texture 256 wide gives 0.25.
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
  push_geometry(st, tex, v, 4, kQuad, 6).blend = blend_of(tex);
  if (st.recording) {
    // The vertices carry the modulation.
    st.recorded.push_back({tex, src, {}, {255, 255, 255, 255}, blend_of(tex)});
    st.recorded.back().triangles = true;
    std::copy(std::begin(v), std::end(v), std::begin(st.recorded.back().quad));
  }
  ++ctx.draw_calls;
}

// Takes its input from the scratch verts and indices of the state, which the caller fills
// beforehand.
void fill_triangles(DrawContext& ctx, const Transform& tf) {
  RenderState& st = *ctx.state;
  if (st.verts.empty() || st.indices.empty()) return;
  bool opaque = true;
  for (auto& v : st.verts) {
    // Overwrites the scratch vertices with target pixels, so they must be refilled before another
    // call or they would be transformed twice.
    v.position = apply(tf, v.position.x, v.position.y);
    opaque = opaque && v.color.a == 255;
  }
  // A single vertex with alpha below 255 turns blending on for the whole batch.
  const SDL_BlendMode blend = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  const int nv = static_cast<int>(st.verts.size()), ni = static_cast<int>(st.indices.size());
  push_geometry(st, nullptr, st.verts.data(), nv, st.indices.data(), ni).blend = blend;
  record_shape(st, st.verts.data(), nv, st.indices.data(), ni, blend);
  ++ctx.draw_calls;
}

void fill_rect(DrawContext& ctx, float x0, float y0, float x1, float y1, const Transform& tf,
               Color c) {
  SDL_Color col{to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
  if (col.a == 0) return;
  // An opaque fill replaces what is below it: no blending.
  const SDL_BlendMode blend = col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  RenderState& st = *ctx.state;
  if (axis_aligned(tf)) {
    float X0 = tf.a * x0 + tf.tx, X1 = tf.a * x1 + tf.tx;
    float Y0 = tf.d * y0 + tf.ty, Y1 = tf.d * y1 + tf.ty;
    // A flat colour looks the same mirrored, so reversed edges are just put in order and no flip
    // is needed.
    SDL_FRect r{std::min(X0, X1), std::min(Y0, Y1), std::fabs(X1 - X0), std::fabs(Y1 - Y0)};
    if (r.w <= 0 || r.h <= 0) return;
    DrawCommand& cmd = st.push(DrawCommand::Op::Fill);
    cmd.dst = r;
    cmd.color = col;
    cmd.blend = blend;
    if (st.recording) st.recorded.push_back({nullptr, {}, r, col, blend, RecordedCopy::Kind::Fill});
    ++ctx.draw_calls;
    return;
  }
  SDL_Vertex v[4] = {
      {apply(tf, x0, y0), col, {0, 0}},
      {apply(tf, x1, y0), col, {0, 0}},
      {apply(tf, x1, y1), col, {0, 0}},
      {apply(tf, x0, y1), col, {0, 0}},
  };
  push_geometry(st, nullptr, v, 4, kQuad, 6).blend = blend;
  record_shape(st, v, 4, kQuad, 6, blend);
  ++ctx.draw_calls;
}

void set_clip(DrawContext& ctx, const SDL_Rect* clip) {
  DrawCommand& c = ctx.state->push(DrawCommand::Op::Clip);
  // A width of -1 marks "no clip"; execute tests for w < 0 and passes null to SDL.
  c.rect = clip ? *clip : SDL_Rect{0, 0, -1, -1};
  if (ctx.state->recording)
    ctx.state->recorded.push_back({nullptr, c.rect, {}, {}, 0, RecordedCopy::Kind::Clip});
}

// ---- executing a recorded frame -------------------------------------------------------

namespace {

void copy(SDL_Renderer* sdl, const DrawCommand& c) {
  // SDL keeps modulation on the texture, not per draw, so it is set before each copy; one texture
  // may appear in a frame with several colours.
  SDL_SetTextureColorMod(c.tex, c.color.r, c.color.g, c.color.b);
  SDL_SetTextureAlphaMod(c.tex, c.color.a);
  // A texture is expected to rest in BLEND: that mode is not set here, and any other one is
  // applied for this copy only, then put back.
  const bool other_blend = c.blend != SDL_BLENDMODE_BLEND;
  if (other_blend) SDL_SetTextureBlendMode(c.tex, static_cast<SDL_BlendMode>(c.blend));
  if (c.op == DrawCommand::Op::Copy)
    SDL_RenderCopyF(sdl, c.tex, &c.rect, &c.dst);
  else
    SDL_RenderCopyExF(sdl, c.tex, &c.rect, &c.dst, c.angle, nullptr,
                      static_cast<SDL_RendererFlip>(c.flip));
  if (other_blend) SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_BLEND);
}

}  // namespace

// Commands run strictly in recorded order, since clips and layers affect what follows them.
void RenderState::execute(const FrameList& list, int target_w, int target_h) {
  // Each run starts at nesting depth zero, whatever an earlier one left on the stack.
  layer_stack.clear();
  for (const DrawCommand& c : list.cmds) {
    switch (c.op) {
      case DrawCommand::Op::Clear:
        // A clip left by earlier drawing would otherwise still cut the commands up to the next
        // Clip.
        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        break;
      case DrawCommand::Op::Copy:
      case DrawCommand::Op::CopyEx:
        copy(sdl, c);
        break;
      case DrawCommand::Op::Geometry:
        // A copy leaves its modulation on the texture, which would multiply with the vertex
        // colours unless reset to white. Without a texture, SDL blends by the renderer's draw mode
        // instead.
        if (c.tex) {
          // The vertices carry the modulation.
          SDL_SetTextureColorMod(c.tex, 255, 255, 255);
          SDL_SetTextureAlphaMod(c.tex, 255);
        } else {
          SDL_SetRenderDrawBlendMode(sdl, static_cast<SDL_BlendMode>(c.blend));
        }
        // Indices count from the command's own first vertex, so the vertex pointer is advanced and
        // the indices stay as recorded.
        SDL_RenderGeometry(sdl, c.tex, list.verts.data() + c.first_vertex, c.vertex_count,
                           list.indices.data() + c.first_index, c.index_count);
        break;
      case DrawCommand::Op::Fill:
        SDL_SetRenderDrawBlendMode(sdl, static_cast<SDL_BlendMode>(c.blend));
        SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderFillRectF(sdl, &c.dst);
        break;
      case DrawCommand::Op::Clip:
        SDL_RenderSetClipRect(sdl, c.rect.w < 0 ? nullptr : &c.rect);
        break;
      case DrawCommand::Op::LayerBegin:
        begin_layer(*this, c, target_w, target_h);
        break;
      case DrawCommand::Op::LayerEnd:
        end_layer(*this, c);
        break;
    }
  }
  // Fills and shapes may have left the draw mode at NONE.
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

namespace {
// Size in local units. A big label takes 0.4 of the shorter side: a 100 x 50 box gives 20, a 10 x
// 10 box is raised to 6 and a 300 x 300 box is held at 72.
float label_size(bool big_label, float w, float h) {
  return big_label ? std::clamp(std::min(w, h) * 0.4f, 6.f, 72.f) : 11.f;
}
}  // namespace

TexRef placeholder_label(DrawContext& ctx, const std::string& label, bool big_label, Color base,
                         float w, float h) {
  if (label.empty()) return nullptr;
  float size = label_size(big_label, std::fabs(w), std::fabs(h));
  // Rendered at window resolution so that it stays sharp: size 11 at a pixel scale of 2 gives 22
  // pixels.
  int px = std::clamp(static_cast<int>(std::lround(size * ctx.pixel_scale)), 1, kMaxFontPixels);
  // Weighted brightness of the base colour. Mid grey gives 0.5 and gets white ink; pure yellow
  // gives 0.89 and gets black.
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
  // The side strips stop short of the top and bottom ones, so a translucent edge is not laid twice
  // at the corners.
  fill_rect(ctx, lx0, ly0 + e, lx0 + e, ly0 + h - e, tf, edge);
  fill_rect(ctx, lx0 + w - e, ly0 + e, lx0 + w, ly0 + h - e, tf, edge);
  if (!label || !label->tex || label->px <= 0 || w < 8 || h < 6) return;
  // Converts texture pixels to local units: a label rendered at 22 pixels for size 11 gives 0.5,
  // so 60 pixels of text span 30 units.
  float k = label_size(big_label, w, h) / static_cast<float>(label->px);
  float lw = label->w * k, lh = label->h * k;
  // Only ever shrinks, leaving 2 units free at the left and right. In a box 20 wide, a label of 30
  // units is scaled by 16/30, about 0.53; below a quarter it is left out.
  float fit = std::min({1.f, (w - 4) / lw, (h - 2) / lh});
  if (fit < 0.25f) return;
  lw *= fit, lh *= fit;
  float cx = lx0 + w / 2;
  float ty = big_label ? ly0 + (h - lh) / 2 : ly0 + 2;
  SDL_Rect src{0, 0, label->w, label->h};
  // The ink colour is already in the texture, so only the alpha of `mod` is passed on and a tint
  // does not recolour the text.
  draw_texture(ctx, label->tex, src, cx - lw / 2, ty, cx + lw / 2, ty + lh, tf, {1, 1, 1, mod.a});
}

}  // namespace platform
