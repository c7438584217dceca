// The renderer: an SDL window or a headless software surface drawing the stage.

#include "platform/render.hpp"

#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <atomic>

#include "core/render_internal.hpp"

namespace platform {

namespace {

void ensure_video(bool headless) {
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  if (SDL_WasInit(SDL_INIT_VIDEO)) return;
  // A driver named in the environment wins; otherwise headless runs use the dummy driver, which
  // needs no display.
  if (headless && !SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // Only logged here; the creation functions report their own failure by returning null.
    spdlog::warn("SDL video init failed: {}", SDL_GetError());
  }
}

Color to_color(Uint32 argb) {
  return Color::rgb255(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                       static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24));
}

}  // namespace

// Owns the SDL objects behind a Renderer. In headless mode the picture lives in surface, while a
// window's picture can only be read from the copy in frame. The drawn_ fields and invalid let
// draw() decide whether a new picture is needed.
struct Renderer::Impl {
  bool headless = false;
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // the headless target
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<RenderState> state;
  int w = 0, h = 0;
  bool capture = false;
  std::vector<Uint32> frame;  // captured frame of a window (ARGB)
  int frame_w = 0, frame_h = 0;
  std::size_t last_calls = 0;
  bool last_drawn = false;  // the last draw() changed the picture
  bool invalid = false;     // the next draw() draws even an unchanged frame
  int drawn_w = 0, drawn_h = 0;

  // On failure the parts already made stay in place, and drop_renderer, also run by the
  // destructor, frees them.
  bool make_headless(int width, int height) {
    w = std::max(1, width), h = std::max(1, height);
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) return false;
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    state = std::make_unique<RenderState>(sdl);
    return true;
  }

  void drop_renderer() {
    state.reset();  // destroys the cached textures while their renderer lives
    // The software renderer draws into surface, so it has to go before the surface does.
    if (sdl) SDL_DestroyRenderer(sdl);
    sdl = nullptr;
    if (surface) SDL_FreeSurface(surface);
    surface = nullptr;
  }

  ~Impl() {
    drop_renderer();
    if (window) SDL_DestroyWindow(window);
  }

  void update_size() {
    if (headless || !sdl) return;
    int ow = 0, oh = 0;
    // The output size is in pixels and changes when the window is resized. A failed query or an
    // empty size keeps the last good values, so w and h stay at least 1.
    if (SDL_GetRendererOutputSize(sdl, &ow, &oh) == 0 && ow > 0 && oh > 0) w = ow, h = oh;
  }

  void capture_frame() {
    // Rows are packed with no padding, w * 4 bytes each, and pixel() and save_png count on that.
    frame.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    if (SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.data(), w * 4) == 0) {
      frame_w = w, frame_h = h;
    } else {
      // A zero size marks that there is no captured frame, so readers do not use stale or partial
      // pixels.
      frame_w = frame_h = 0;
    }
  }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create_window(int w, int h, const std::string& title) {
  ensure_video(false);
  auto impl = std::make_unique<Impl>();
  impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(1, w), std::max(1, h), SDL_WINDOW_RESIZABLE);
  if (!impl->window) {
    spdlog::error("window creation failed: {}", SDL_GetError());
    return nullptr;
  }
  impl->sdl = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED);
  // Falls back to software rendering where no accelerated renderer can be made. If that fails too,
  // returning null destroys impl and the window with it.
  if (!impl->sdl) impl->sdl = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
  if (!impl->sdl) {
    spdlog::error("renderer creation failed: {}", SDL_GetError());
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(impl->sdl, SDL_BLENDMODE_BLEND);
  impl->state = std::make_unique<RenderState>(impl->sdl);
  impl->w = std::max(1, w), impl->h = std::max(1, h);
  // The requested size may differ from the real output, so the size is read back before the first
  // draw.
  impl->update_size();
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::create_headless(int w, int h) {
  ensure_video(true);
  auto impl = std::make_unique<Impl>();
  impl->headless = true;
  if (!impl->make_headless(w, h)) {
    spdlog::error("headless renderer failed: {}", SDL_GetError());
    return nullptr;
  }
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

// Works in two steps: the walk over the stage records a command list, and the list is executed
// only if it differs from the one on screen. A still scene thus costs the walk but no drawing.
void Renderer::draw(Stage& stage) {
  Impl& im = *impl_;
  im.update_size();
  // Done before the metrics are read, so the scale and origin used below fit the current window.
  if (stage.metrics().window_width != im.w || stage.metrics().window_height != im.h)
    stage.set_window_size(im.w, im.h);
  const ContentMetrics& m = stage.metrics();
  RenderState& st = *im.state;
  if (st.recording) st.recorded.clear();
  st.frame_list.clear();
  st.push(DrawCommand::Op::Clear);

  DrawContext ctx;
  ctx.sdl = im.sdl;
  ctx.state = &st;
  ctx.generation = st.generation;
  ctx.frame = st.frame;
  ctx.pixel_scale = m.scale;
  ctx.target_w = im.w, ctx.target_h = im.h;
  // Content units to window pixels; the visible area starts at the screen origin.
  Transform view{
      m.scale, 0, 0, m.scale, -m.screen_origin_x * m.scale, -m.screen_origin_y * m.scale};
  // The view maps x to x * scale - screen_origin_x * scale. A 960 x 640 content area in a 2080 x
  // 1280 window has scale 2 and origin -40, so content x = 0 lands on pixel 80 and x = -40 on the
  // left edge.
  stage.root().draw(ctx, view, 1.f);
  im.last_calls = ctx.draw_calls;
  ++st.frame;

  // A frame that would come out as the one shown is not drawn again.
  if (im.w != im.drawn_w || im.h != im.drawn_h) im.invalid = true;
  // Equal commands are not enough to skip the drawing: a changed texture_epoch, an earlier
  // invalidate() or a new output size forces it as well.
  im.last_drawn = !st.have_drawn || im.invalid || st.texture_epoch != st.drawn_epoch ||
                  !st.frame_list.same_as(st.drawn_list);
  if (im.last_drawn) {
    st.execute(st.frame_list, im.w, im.h);
    // The list just executed becomes the reference for the next comparison, and the old one is
    // cleared and filled again by the next draw.
    std::swap(st.frame_list, st.drawn_list);
    st.have_drawn = true;
    st.drawn_epoch = st.texture_epoch;
    im.invalid = false;
    im.drawn_w = im.w, im.drawn_h = im.h;
    if (im.headless) {
      // SDL batches its commands, so without the flush the surface might not yet hold the picture
      // that pixel() and save_png read.
      SDL_RenderFlush(im.sdl);
    } else {
      // Read before presenting, because SDL leaves the back buffer's contents undefined
      // afterwards.
      if (im.capture) im.capture_frame();
      SDL_RenderPresent(im.sdl);
    }
  }
  st.after_frame(im.last_drawn);
}

bool Renderer::last_frame_drawn() const {
  return impl_->last_drawn;
}

void Renderer::invalidate() {
  // Stays set until a draw has executed its list.
  impl_->invalid = true;
}

bool Renderer::save_png(const std::string& path) {
  Impl& im = *impl_;
  if (im.headless) return im.surface && IMG_SavePNG(im.surface, path.c_str()) == 0;
  // A window can be saved only once a frame was drawn with set_capture_frames on; headless saving
  // needs no capture.
  if (im.frame_w <= 0) return false;
  // The surface wraps the pixels of frame without copying them, so freeing it leaves the vector as
  // it was.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(im.frame.data(), im.frame_w, im.frame_h, 32,
                                                      im.frame_w * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

void Renderer::resize(int w, int h) {
  Impl& im = *impl_;
  if (im.headless) {
    if (w == im.w && h == im.h) return;
    // The recording flag lives in the state that is about to be destroyed, so it is carried over
    // by hand. The cached textures are not; they must be made again for the new renderer.
    bool recording = im.state && im.state->recording;
    im.drop_renderer();
    if (!im.make_headless(w, h)) spdlog::error("headless resize failed: {}", SDL_GetError());
    if (im.state) im.state->recording = recording;
    return;
  }
  SDL_SetWindowSize(im.window, std::max(1, w), std::max(1, h));
  // SDL or the window system may give another size than asked for, and window units may not be
  // pixels, so the real output size is read back.
  im.update_size();
}

int Renderer::width() const {
  return impl_->w;
}
int Renderer::height() const {
  return impl_->h;
}
bool Renderer::headless() const {
  return impl_->headless;
}

// Reads the headless surface directly, but for a window the last captured frame. A point outside,
// or no captured frame, gives transparent black.
Color Renderer::pixel(int x, int y) {
  Impl& im = *impl_;
  if (im.headless) {
    if (!im.surface || x < 0 || y < 0 || x >= im.surface->w || y >= im.surface->h)
      return {0, 0, 0, 0};
    SDL_LockSurface(im.surface);
    // Surface rows may be padded, so the row is found through pitch and not through the width.
    const auto* row = static_cast<const Uint8*>(im.surface->pixels) +
                      static_cast<std::ptrdiff_t>(y) * im.surface->pitch;
    Uint32 v = reinterpret_cast<const Uint32*>(row)[x];
    SDL_UnlockSurface(im.surface);
    return to_color(v);
  }
  if (x < 0 || y < 0 || x >= im.frame_w || y >= im.frame_h) return {0, 0, 0, 0};
  return to_color(im.frame[static_cast<std::size_t>(y) * static_cast<std::size_t>(im.frame_w) +
                           static_cast<std::size_t>(x)]);
}

void Renderer::set_capture_frames(bool on) {
  // Turning capture off keeps the last captured frame readable.
  impl_->capture = on;
}

std::uint32_t Renderer::window_id() const {
  // Zero in headless mode, where there is no window.
  return impl_->window ? SDL_GetWindowID(impl_->window) : 0;
}

std::size_t Renderer::cached_image_count() const {
  return impl_->state->images.size();
}
std::size_t Renderer::cached_text_count() const {
  return impl_->state->texts.size();
}
std::size_t Renderer::cached_composite_count() const {
  return impl_->state->composites.size();
}
std::size_t Renderer::cached_standin_count() const {
  return impl_->state->standins.size();
}
std::size_t Renderer::last_draw_calls() const {
  // Counted while the stage is walked, so it is set even for a frame that was not drawn again.
  return impl_->last_calls;
}

void Renderer::set_recording(bool on) {
  impl_->state->recording = on;
  if (!on) impl_->state->recorded.clear();
}

std::size_t Renderer::recorded_copies() const {
  return impl_->state->recorded.size();
}

// Issues the recorded SDL calls again, without walking the stage or building a command list. The
// records hold bare texture pointers, so the textures of the recorded frame must still exist.
void Renderer::replay_recorded() {
  Impl& im = *impl_;
  // A clip left by earlier drawing would cut the first copies, so the replay starts without one.
  SDL_RenderSetClipRect(im.sdl, nullptr);
  SDL_SetRenderDrawColor(im.sdl, 0, 0, 0, 255);
  SDL_RenderClear(im.sdl);
  // Two triangles over the corners 0, 1, 2 and 2, 3, 0 make up the quad.
  static constexpr int kQuad[6] = {0, 1, 2, 2, 3, 0};
  for (const RecordedCopy& c : im.state->recorded) {
    switch (c.kind) {
      case RecordedCopy::Kind::Copy:
        // Colour, alpha and blend mode are state of the texture itself, so they are set for each
        // copy; several copies may share one texture with different tints.
        SDL_SetTextureColorMod(c.tex, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(c.tex, c.color.a);
        SDL_SetTextureBlendMode(c.tex, static_cast<SDL_BlendMode>(c.blend));
        if (c.triangles)
          SDL_RenderGeometry(im.sdl, c.tex, c.quad, 4, kQuad, 6);
        else if (c.angle != 0 || c.flip != SDL_FLIP_NONE)
          SDL_RenderCopyExF(im.sdl, c.tex, &c.src, &c.dst, c.angle, nullptr, c.flip);
        else
          SDL_RenderCopyF(im.sdl, c.tex, &c.src, &c.dst);
        break;
      case RecordedCopy::Kind::Fill:
        SDL_SetRenderDrawBlendMode(im.sdl, static_cast<SDL_BlendMode>(c.blend));
        SDL_SetRenderDrawColor(im.sdl, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderFillRectF(im.sdl, &c.dst);
        break;
      case RecordedCopy::Kind::Clip:
        // A negative width records "no clip", while a width of zero is a real, empty clip.
        SDL_RenderSetClipRect(im.sdl, c.src.w < 0 ? nullptr : &c.src);
        break;
      case RecordedCopy::Kind::Shape:
        SDL_SetRenderDrawBlendMode(im.sdl, static_cast<SDL_BlendMode>(c.blend));
        SDL_RenderGeometry(im.sdl, nullptr, c.verts.data(), static_cast<int>(c.verts.size()),
                           c.indices.data(), static_cast<int>(c.indices.size()));
        break;
    }
  }
  SDL_RenderSetClipRect(im.sdl, nullptr);
  im.invalid = true;  // the picture is no longer the drawn frame
  if (im.headless)
    SDL_RenderFlush(im.sdl);
  else
    SDL_RenderPresent(im.sdl);
}

// ---- SDL allocation counting (benchmarks) ------------------------------------------

namespace {
// Atomic because SDL may allocate from several threads at once.
std::atomic<std::uint64_t> g_sdl_allocs{0};
bool g_counting_installed = false;
SDL_malloc_func g_malloc = nullptr;
SDL_calloc_func g_calloc = nullptr;
SDL_realloc_func g_realloc = nullptr;
SDL_free_func g_free = nullptr;

void* SDLCALL counting_malloc(size_t n) {
  ++g_sdl_allocs;
  return g_malloc(n);
}
void* SDLCALL counting_calloc(size_t n, size_t size) {
  ++g_sdl_allocs;
  return g_calloc(n, size);
}
void* SDLCALL counting_realloc(void* p, size_t n) {
  ++g_sdl_allocs;
  return g_realloc(p, n);
}
void SDLCALL counting_free(void* p) {
  // Frees are not counted: the total is of allocations made, not of memory in use.
  g_free(p);
}
}  // namespace

std::uint64_t sdl_allocation_count() {
  // SDL's allocator is the process's, so the counting wrappers are installed once for it.
  // They hand every call to the functions in place before, so memory from either side is
  // freed by the allocator that made it.
  if (!g_counting_installed) {
    // The current functions must be fetched before the wrappers go in, since the wrappers call
    // through these pointers from their first use.
    SDL_GetMemoryFunctions(&g_malloc, &g_calloc, &g_realloc, &g_free);
    SDL_SetMemoryFunctions(counting_malloc, counting_calloc, counting_realloc, counting_free);
    g_counting_installed = true;
  }
  // Counting starts with the first call, so a measurement takes the difference between two calls.
  // Each malloc, calloc and realloc adds one, whatever its size.
  return g_sdl_allocs.load();
}

}  // namespace platform
