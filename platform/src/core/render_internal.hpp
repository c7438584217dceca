#pragma once
// The renderer's internals shared by the leaf objects: texture caches, image files, fonts,
// placeholders and the low-level draw helpers.
//
// [SECTION] textures and caches
// [SECTION] frame commands
// [SECTION] image files
// [SECTION] fonts
// [SECTION] draw helpers

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/render.hpp"
#include "platform/display.hpp"
#include "platform/standin.hpp"

namespace platform {

namespace standin {
class Painter;
}

// [SECTION] textures and caches ------------------------------------------------

// A texture owned by one renderer. Objects hold shared references; the renderer destroys the
// SDL texture when the entry is evicted or the renderer goes, leaving `tex` null.
struct CachedTexture {
  SDL_Texture* tex = nullptr;
  int w = 0, h = 0;
  int px = 0;      // text: the pixel size it was rendered at
  float unit = 1;  // stand-in: texture pixels per local unit
  // When a sweep first found no object holding it (unused_since < 0: in use).
  double unused_since = -1;
  std::uint64_t unused_frame = 0;
  std::size_t bytes() const {
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  }
};
using TexRef = std::shared_ptr<CachedTexture>;

// One rendered text line as an object keeps it.
struct LineTexture {
  TexRef tex;
};

// What an image, sprite or text keeps between frames. Valid while `generation` matches the
// drawing renderer and `revision` matches the object's state.
struct DrawCache {
  std::uint64_t generation = 0;
  std::uint64_t revision = 0;
  TexRef tex;                        // the image or sheet texture (null: placeholder)
  TexRef label;                      // placeholder label
  std::vector<TexRef> frame_labels;  // placeholder frame numbers of a sprite, by frame
  // Masked composite and the parameters it was made with.
  TexRef composite;
  std::string composite_key;
  std::string composite_mask;  // mask path it was made for
  bool composite_built = false;
  float composite_params[8] = {};
  // Text lines per drawing slot (main, highlight, shadow) with the colour and pixel size.
  struct TextSlot {
    std::uint64_t generation = 0, revision = 0;
    Color color{};
    int px = 0;
    std::vector<LineTexture> lines;
  };
  std::array<TextSlot, 3> text;
};

// A frame's SDL calls as plain SDL would make them, for benchmarks: copies with their
// modulation, fills and clips.
struct RecordedCopy {
  enum class Kind : std::uint8_t { Copy, Fill, Clip, Shape };
  SDL_Texture* tex;
  SDL_Rect src;  // Clip: the clip (w < 0: none)
  SDL_FRect dst;
  SDL_Color color{255, 255, 255, 255};
  std::int32_t blend = SDL_BLENDMODE_BLEND;
  Kind kind = Kind::Copy;
  // A Copy turned or flipped as the frame drew it, or drawn as two textured triangles.
  double angle = 0;
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  bool triangles = false;
  SDL_Vertex quad[4] = {};
  // A Shape: untextured triangles, filled with `blend`.
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
};

// [SECTION] frame commands -------------------------------------------------------
// A frame is first recorded as a list of commands; the renderer compares it with the list
// it drew last and draws only when the two differ.

// Coverage of a mask file (its luminance times its alpha), kept per renderer.
struct MaskData {
  int w = 0, h = 0;
  std::vector<Uint8> cover;    // w * h
  SDL_Texture* tex = nullptr;  // white with the coverage as alpha (blend-mode path)
};

struct DrawCommand {
  enum class Op : std::uint8_t { Clear, Copy, CopyEx, Geometry, Fill, Clip, LayerBegin, LayerEnd };
  Op op;
  std::uint8_t flip;
  SDL_Color color;  // texture modulation or fill colour
  std::int32_t blend;
  SDL_Texture* tex;
  SDL_Rect rect;  // Copy: source; Clip: the clip (w < 0: none); layers: the layer's box
  SDL_FRect dst;
  double angle;
  std::int32_t first_vertex, vertex_count, first_index, index_count;
  const MaskData* mask;
  float to_mask[6];  // LayerEnd: layer pixel -> mask pixel (a, b, c, d, tx, ty)
};

// One recorded frame. Compared bytewise, so commands are zeroed before they are filled.
struct FrameList {
  std::vector<DrawCommand> cmds;
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  void clear() {
    cmds.clear();
    verts.clear();
    indices.clear();
  }
  bool same_as(const FrameList& o) const;
};

// The per-renderer state: caches and scratch buffers reused every frame.
struct RenderState {
  SDL_Renderer* sdl = nullptr;
  std::uint64_t generation = 0;
  std::uint64_t frame = 0;
  std::unordered_map<std::string, TexRef> images;      // by path; null entry: missing file
  std::unordered_map<std::string, TexRef> texts;       // by (text, font, size, colour)
  std::unordered_map<std::string, TexRef> composites;  // masked images
  std::unordered_map<std::string, TexRef> standins;    // painted images by (path, size)
  std::vector<SDL_Vertex> verts;                       // scratch geometry
  std::vector<int> indices;
  std::vector<Point> points, outer, inner;
  bool recording = false;
  std::vector<RecordedCopy> recorded;
  // The frame being recorded and the one drawn last.
  FrameList frame_list, drawn_list;
  bool have_drawn = false;
  std::uint64_t texture_epoch = 0;  // bumped whenever a texture is made
  std::uint64_t drawn_epoch = 0;
  std::unordered_map<std::string, MaskData> masks;  // by path; w == 0: missing file
  std::vector<SDL_Texture*> layers;                 // offscreen targets, by nesting depth
  std::vector<SDL_Texture*> layer_stack;            // the layers being drawn into
  int layer_w = 0, layer_h = 0;
  std::vector<Uint32> layer_pixels;  // read-back scratch of the software path
  std::vector<int> mask_columns;     // mask column of each layer column (software path)
  int custom_blend = -1;  // whether the renderer takes composed blend modes (-1: unknown)
  // Sweeps of unused textures: one is wanted after a frame that changed, and one is due when
  // the first unused texture's grace ends (due_at < 0: none).
  bool sweep_wanted = false;
  double changed_at = 0;  // the last frame that changed
  std::uint64_t changed_frame = 0;
  double last_sweep_at = 0;
  std::uint64_t last_sweep_frame = 0;
  double due_at = -1;
  std::uint64_t due_frame = 0;

  explicit RenderState(SDL_Renderer* r);
  ~RenderState();
  // Texture of an image file, or null when the file is missing.
  const TexRef& image_texture(const std::string& path);
  // The painted stand-in of a missing image shown at w x h local units, or null when the file
  // exists or no rule takes it (the labelled box). Painted once per size.
  TexRef standin_texture(const std::string& path, float w, float h, float pixel_scale);
  // The painted stand-in of a missing sheet, every frame at its place, or null as above. Its
  // `unit` gives texture pixels per frame unit.
  TexRef standin_sheet(const ImageSheet& sheet, float pixel_scale);
  // Texture of one text line in a font at a pixel size and colour.
  TexRef text_texture(const std::string& text, const std::string& font, int px, Color color);
  // Makes a texture owned by this renderer from a surface (the surface stays the caller's).
  TexRef make_texture(SDL_Surface* s);
  // After a frame: sweeps the caches when a changed frame asked for it a moment ago or an
  // unused texture's grace has ended; otherwise does nothing.
  void after_frame(bool drawn);
  // Releases the textures no object has held for the grace time, and the longest unused ones
  // past the budget; notes when the next release is due.
  void sweep_unused();
  // Appends a zeroed command to the frame being recorded.
  DrawCommand& push(DrawCommand::Op op);
  // Draws the recorded frame.
  void execute(const FrameList& list, int target_w, int target_h);
  // The coverage of a mask file, or of its stand-in at w x h (w == 0: neither exists).
  const MaskData& mask_data(const std::string& path, float w, float h);
};

// Starts drawing into an offscreen layer of the command's box (target_w x target_h: the
// size of the window, which no layer exceeds).
void begin_layer(RenderState& st, const DrawCommand& c, int target_w, int target_h);
// Multiplies the layer by the command's mask and puts it onto what it was drawn over.
void end_layer(RenderState& st, const DrawCommand& c);

std::uint64_t next_render_generation();

// [SECTION] image files ---------------------------------------------------------

struct ImageInfo {
  bool exists = false;
  int w = 0, h = 0;                // pixel size of the file
  SDL_Surface* pending = nullptr;  // decoded pixels not yet turned into a texture
  double pending_at = 0;           // when they were decoded (runtime clock)
  // A missing file: the kind it is painted as, and the size its rule gives (0: none).
  standin::Kind standin = standin::Kind::Box;
  int standin_w = 0, standin_h = 0;
};

// What is known about an image file (decoded once, remembered for the process). A file that
// was missing is looked for again on every call until it appears.
ImageInfo& image_info(const std::string& path);
// The stand-in of a missing image painted at w x h pixels (frame `frame` of `frames`) into a
// new RGBA32 surface (the caller frees it); null when no rule takes the path.
SDL_Surface* paint_standin(const std::string& path, int w, int h, int frame = 0, int frames = 1);
// Decoded pixels of images and masks that take part in masking, by path (and size for a
// painted mask), with when they were last used; the surfaces belong to the platform.
struct KeptSurface {
  SDL_Surface* surface = nullptr;
  double used_at = 0;  // runtime clock
};
std::unordered_map<std::string, KeptSurface>& mask_surfaces();
// Frees decoded pixels (pending and masking ones) unused for the grace time; returns the
// bytes freed.
std::size_t release_unused_surfaces();
// The stand-in painter with the rule table of the resource folder in use.
standin::Painter& standin_painter();
// Logs one line for the files found missing since the last report once no new one came since
// the previous call (names at debug level).
void report_missing_images();
// Decodes an image file into a new RGBA32 surface (the caller frees it); null when missing.
SDL_Surface* load_rgba_surface(const std::string& path);
// Takes the decoded pixels of an image for texture creation (pending ones first).
SDL_Surface* take_surface(const std::string& path);

// Source rectangle in the file and the drawn rectangle in local units of a sheet frame shown
// in `box` (the untrimmed frame box scaled to the object's size).
struct FramePlacement {
  SDL_Rect src{};
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
struct FrameGeometry {
  static FramePlacement place(const ImageSheet& sheet, int frame, const Bounds& box);
};
// A source rectangle in frame units scaled to a painted sheet's pixels.
inline SDL_Rect scale_rect(const SDL_Rect& r, float k) {
  auto q = [k](int v) { return static_cast<int>(std::lround(static_cast<float>(v) * k)); };
  return {q(r.x), q(r.y), std::max(1, q(r.x + r.w) - q(r.x)), std::max(1, q(r.y + r.h) - q(r.y))};
}

// [SECTION] fonts -----------------------------------------------------------------

// The largest point size fonts are opened at; bigger texts are scaled up from it.
constexpr int kMaxFontPixels = 512;
// Size of a text line in a font at a point size in pixels, with per-glyph fallback.
int measure_line(const std::string& font, int ptsize, const std::string& text);
// Distance between baselines of consecutive lines.
int line_skip(const std::string& font, int ptsize);
// Renders one line into a new ARGB surface (the caller frees it); null for an empty line.
SDL_Surface* render_line(const std::string& font, int ptsize, const std::string& text,
                         SDL_Color color);
// Decodes the next UTF-8 code point at `i`, moving `i` past it (U+FFFD for a bad byte).
char32_t next_code_point(const std::string& s, std::size_t& i);

// [SECTION] draw helpers -------------------------------------------------------------

inline Uint8 to_byte(float v) {
  return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : static_cast<int>(v * 255.f + 0.5f));
}

// Draws `src` of a texture onto the local rectangle x0,y0 - x1,y1 through `tf`, modulated by
// `mod` (alpha included), with the texture's blend mode.
void draw_texture(DrawContext& ctx, SDL_Texture* tex, const SDL_Rect& src, float x0, float y0,
                  float x1, float y1, const Transform& tf, Color mod);
// Fills triangles given in local coordinates (colours per vertex) through `tf`.
void fill_triangles(DrawContext& ctx, const Transform& tf);
// Sets the clip of what follows to a rectangle of target pixels, or none.
void set_clip(DrawContext& ctx, const SDL_Rect* clip);
// Fills a local rectangle with one colour through `tf`.
void fill_rect(DrawContext& ctx, float x0, float y0, float x1, float y1, const Transform& tf,
               Color c);
// The label texture of a placeholder of w x h local units: a big label (frame numbers) is
// sized to the box, a small one (file names) is a fixed small size.
TexRef placeholder_label(DrawContext& ctx, const std::string& label, bool big_label, Color base,
                         float w, float h);
// Draws a placeholder for a missing image: a flat colour, a thin darker edge and its label
// (a big label centred, a small one along the top edge).
void draw_placeholder(DrawContext& ctx, const CachedTexture* label, bool big_label, Color base,
                      float x0, float y0, float x1, float y1, const Transform& tf, Color mod);
// The base name of a path without its folder.
std::string base_name(const std::string& path);

}  // namespace platform
