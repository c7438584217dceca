// The resource folder, decoded image files and the per-renderer texture caches.

#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/render_internal.hpp"
#include "core/standin.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/standin.hpp"
#include "platform_parts.hpp"

namespace platform {

namespace {

std::string default_root() {
#ifdef BRIMVALE_SOURCE_ASSETS
  std::string assets = BRIMVALE_SOURCE_ASSETS;
  auto slash = assets.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : assets.substr(0, slash);
#else
  // This file sits at <root>/platform/src/core/texture.cpp.
  std::string here = __FILE__;
  auto pos = here.rfind("/platform/src/core/");
  return pos == std::string::npos ? std::string(".") : here.substr(0, pos);
#endif
}

}  // namespace

// What the platform knows about image files: decoded files by path, the pixels kept for
// masking, and the stand-in painter with the rule table it read.
struct detail::Images {
  std::unordered_map<std::string, ImageInfo> infos;
  std::unordered_map<std::string, KeptSurface> masks;
  standin::Painter painter;
  std::string table_file;             // the rule table the painter holds ("" before the first use)
  std::string root = default_root();  // the folder relative asset paths resolve against
  std::size_t missing_unreported = 0, missing_painted = 0, missing_total = 0;
  std::size_t missing_at_last_report_call = 0;
  // Renderers made under this Platform, so that what an object cached for one is never taken
  // for another's (objects live on this Platform's stage only).
  std::uint64_t renderers_made = 0;
  ~Images() {
    for (auto& [path, info] : infos)
      if (info.pending) SDL_FreeSurface(info.pending);
    for (auto& [path, kept] : masks)
      if (kept.surface) SDL_FreeSurface(kept.surface);
  }
};

detail::Images* detail::make_images() {
  return new Images;
}
void detail::destroy(Images* p) {
  delete p;
}

namespace {

using ImageLibrary = detail::Images;

ImageLibrary& library() {
  return detail::need(Platform::current().parts().images, "images");
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(resolve_resource_path(path), ec);
}

// IMG_Init only loads what is not loaded yet, so calling it before each load costs a flag test.
void ensure_image_init() {
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

}  // namespace

void set_resource_root(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  library().root = std::move(path);
}

const std::string& resource_root() {
  return library().root;
}

std::string resolve_resource_path(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  return library().root + "/" + path;
}

std::uint64_t next_render_generation() {
  return ++library().renderers_made;
}

SDL_Surface* load_rgba_surface(const std::string& path) {
  if (path.empty()) return nullptr;
  ensure_image_init();
  std::string full = resolve_resource_path(path);
  SDL_Surface* raw = IMG_Load(full.c_str());
  if (!raw) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  return rgba;
}

standin::Painter& standin_painter() {
  ImageLibrary& lib = library();
  // The table of the resource folder in use, else the one of the source tree.
  std::string file = resolve_resource_path("assets/standin.json");
  if (!file_exists("assets/standin.json")) file = default_root() + "/assets/standin.json";
  if (file != lib.table_file) {
    lib.table_file = file;
    if (!lib.painter.load(file)) spdlog::warn("stand-in rules missing: {}", file);
  }
  return lib.painter;
}

ImageInfo& image_info(const std::string& path) {
  auto& infos = library().infos;
  auto it = infos.find(path);
  if (it != infos.end()) {
    // A file missing before may have arrived since (a bundle unpacked during the run).
    if (it->second.exists || path.empty() || !file_exists(path)) return it->second;
    infos.erase(it);
  }
  ImageInfo info;
  info.pending = load_rgba_surface(path);
  info.pending_at = Platform::current().runtime().now();
  if (info.pending) {
    info.exists = true;
    info.w = info.pending->w;
    info.h = info.pending->h;
  } else if (!path.empty()) {
    standin::Painter& painter = standin_painter();
    standin::Match m = painter.match(path);
    info.standin = m.kind;
    std::tie(info.standin_w, info.standin_h) = painter.natural_size(m);
    ImageLibrary& lib = library();
    ++lib.missing_unreported;
    ++lib.missing_total;
    if (m.kind != standin::Kind::Box) ++lib.missing_painted;
    spdlog::debug("image missing, drawn as {}: {}", standin::kind_name(m.kind), path);
  }
  return infos.emplace(path, info).first->second;
}

void report_missing_images() {
  ImageLibrary& lib = library();
  // One line once a batch has settled (no new missing file since the last call), so the
  // screens of start-up give one line, not one per screen.
  const bool settled = lib.missing_total == lib.missing_at_last_report_call;
  lib.missing_at_last_report_call = lib.missing_total;
  if (lib.missing_unreported == 0 || !settled) return;
  spdlog::info(
      "images: {} files missing so far ({} painted by stand-in rules, {} as labelled "
      "boxes); their names at debug level",
      lib.missing_total, lib.missing_painted, lib.missing_total - lib.missing_painted);
  lib.missing_unreported = 0;
}

std::unordered_map<std::string, KeptSurface>& mask_surfaces() {
  return library().masks;
}

namespace {
std::size_t surface_bytes(const SDL_Surface* s) {
  return s ? static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h) : 0;
}
}  // namespace

std::size_t release_unused_surfaces() {
  ImageLibrary& lib = library();
  const double now = Platform::current().runtime().now();
  const double grace = Platform::current().art_cache().grace_ms;
  std::size_t freed = 0;
  // A file decoded for its size but not drawn since is decoded again when it is drawn.
  for (auto& [path, info] : lib.infos) {
    if (info.pending && now - info.pending_at >= grace) {
      freed += surface_bytes(info.pending);
      SDL_FreeSurface(info.pending);
      info.pending = nullptr;
    }
  }
  for (auto it = lib.masks.begin(); it != lib.masks.end();) {
    if (now - it->second.used_at >= grace) {
      freed += surface_bytes(it->second.surface);
      if (it->second.surface) SDL_FreeSurface(it->second.surface);
      it = lib.masks.erase(it);
    } else {
      ++it;
    }
  }
  return freed;
}

void standin::keep_painted(const std::filesystem::path& folder, int painter_version) {
  standin_painter().keep_on_disk(folder, Platform::current().art_cache().disk_budget_bytes,
                                 painter_version);
}

standin::PaintCounts standin::paint_counts() {
  const standin::Painter& p = standin_painter();
  return {p.painted(), p.read_back()};
}

SDL_Surface* paint_standin(const std::string& path, int w, int h, int frame, int frames) {
  return standin_painter().paint(path, w, h, frame, frames);
}

SDL_Surface* take_surface(const std::string& path) {
  ImageInfo& info = image_info(path);
  if (!info.exists) return nullptr;
  if (info.pending) {
    SDL_Surface* s = info.pending;
    info.pending = nullptr;
    return s;
  }
  return load_rgba_surface(path);
}

std::string base_name(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Color placeholder_color(const std::string& path) {
  // FNV-1a of the path picks a hue; saturation and value stay mid so labels read on it.
  std::uint32_t h = 2166136261u;
  for (unsigned char ch : path) {
    h ^= ch;
    h *= 16777619u;
  }
  float hue = static_cast<float>(h % 360u);
  float s = 0.45f + static_cast<float>((h >> 9) % 20u) / 100.f;
  float v = 0.55f + static_cast<float>((h >> 17) % 20u) / 100.f;
  float c = v * s;
  float x = c * (1 - std::fabs(std::fmod(hue / 60.f, 2.f) - 1));
  float m = v - c;
  float r = 0, g = 0, b = 0;
  if (hue < 60)
    r = c, g = x;
  else if (hue < 120)
    r = x, g = c;
  else if (hue < 180)
    g = c, b = x;
  else if (hue < 240)
    g = x, b = c;
  else if (hue < 300)
    r = x, b = c;
  else
    r = c, b = x;
  // Snap to whole bytes so a drawn pixel compares equal.
  auto q = [](float f) { return std::round(f * 255.f) / 255.f; };
  return {q(r + m), q(g + m), q(b + m), 1};
}

// ---- RenderState --------------------------------------------------------------

RenderState::RenderState(SDL_Renderer* r) : sdl(r), generation(next_render_generation()) {
  verts.reserve(256);
  indices.reserve(768);
  points.reserve(128);
}

RenderState::~RenderState() {
  for (auto* map : {&images, &texts, &composites, &standins}) {
    for (auto& [key, ref] : *map) {
      if (ref && ref->tex) {
        SDL_DestroyTexture(ref->tex);
        ref->tex = nullptr;
      }
    }
  }
}

TexRef RenderState::make_texture(SDL_Surface* s) {
  if (!s) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(sdl, s);
  if (!t) {
    spdlog::warn("texture creation failed: {}", SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  ++texture_epoch;  // a new texture may sit where a destroyed one was
  auto ref = std::make_shared<CachedTexture>();
  ref->tex = t;
  ref->w = s->w;
  ref->h = s->h;
  return ref;
}

const TexRef& RenderState::image_texture(const std::string& path) {
  auto it = images.find(path);
  if (it != images.end()) return it->second;
  SDL_Surface* s = take_surface(path);
  TexRef ref = make_texture(s);
  if (s) SDL_FreeSurface(s);
  return images.emplace(path, std::move(ref)).first->second;
}

TexRef RenderState::standin_texture(const std::string& path, float w, float h, float pixel_scale) {
  ImageInfo& info = image_info(path);
  if (info.exists || info.standin == standin::Kind::Box) return nullptr;
  int pw = std::clamp(static_cast<int>(std::lround(std::fabs(w) * pixel_scale)), 1, 2048);
  int ph = std::clamp(static_cast<int>(std::lround(std::fabs(h) * pixel_scale)), 1, 2048);
  char size[32];
  std::snprintf(size, sizeof size, "|%dx%d", pw, ph);
  std::string key = path + size;
  auto it = standins.find(key);
  if (it != standins.end()) {
    it->second->unused_since = -1;
    return it->second;
  }
  SDL_Surface* s = paint_standin(path, pw, ph, 0, 1);
  TexRef ref = make_texture(s);
  if (s) SDL_FreeSurface(s);
  if (!ref) return nullptr;
  standins.emplace(std::move(key), ref);
  return ref;
}

TexRef RenderState::standin_sheet(const ImageSheet& sheet, float pixel_scale) {
  const std::string& path = sheet.path();
  ImageInfo& info = image_info(path);
  if (info.exists || info.standin == standin::Kind::Box || sheet.num_frames() == 0) return nullptr;
  // The sheet in frame units: its content size, else the frames' extent.
  int sw = sheet.sheet_content_width(), sh = sheet.sheet_content_height();
  std::vector<standin::FrameSize> sizes;
  sizes.reserve(static_cast<std::size_t>(sheet.num_frames()));
  int ex = 1, ey = 1;
  for (int k = 1; k <= sheet.num_frames(); ++k) {
    const SheetFrame& f = sheet.frame(k);
    sizes.push_back({f.width, f.height});
    ex = std::max(ex, f.x + f.width);
    ey = std::max(ey, f.y + f.height);
  }
  sw = std::max(sw, ex);
  sh = std::max(sh, ey);
  const float scale = std::min(pixel_scale, 2048.f / static_cast<float>(std::max(sw, sh)));
  // Frames are painted by size and step, not by place, so sheets that cut frames of the same
  // sizes from one file share a texture.
  std::string key = path;
  char part[48];
  std::snprintf(part, sizeof part, "|sheet|%g|", scale);
  key.append(part);
  for (const standin::FrameSize& f : sizes) {
    std::snprintf(part, sizeof part, "%dx%d,", f.w, f.h);
    key.append(part);
  }
  auto it = standins.find(key);
  if (it != standins.end()) {
    it->second->unused_since = -1;
    return it->second;
  }
  standin::PaintedSheet painted = standin_painter().paint_sheet(path, sizes, scale);
  TexRef ref = make_texture(painted.pixels);
  if (painted.pixels) SDL_FreeSurface(painted.pixels);
  if (!ref) return nullptr;
  ref->frames = std::move(painted.frames);
  standins.emplace(std::move(key), ref);
  return ref;
}

TexRef RenderState::text_texture(const std::string& text, const std::string& font, int px,
                                 Color color) {
  SDL_Color c{to_byte(color.r), to_byte(color.g), to_byte(color.b), 255};
  char head[48];
  std::snprintf(head, sizeof head, "%d|%02x%02x%02x|", px, c.r, c.g, c.b);
  std::string key;
  key.reserve(font.size() + text.size() + 24);
  key.append(head).append(font).push_back('\x1f');
  key.append(text);
  auto it = texts.find(key);
  if (it != texts.end()) {
    it->second->unused_since = -1;
    return it->second;
  }
  SDL_Surface* s = render_line(font, px, text, c);
  TexRef ref = make_texture(s);
  if (s) SDL_FreeSurface(s);
  if (!ref) ref = std::make_shared<CachedTexture>();  // an empty line: nothing to draw
  ref->px = px;
  texts.emplace(std::move(key), ref);
  return ref;
}

namespace {
constexpr double kFrameMs = 1000.0 / 60;
// A changed frame asks for a sweep this long after the last one, so busy scenes sweep a few
// times a second and an idle one not at all.
constexpr double kSweepEveryMs = 250;
}  // namespace

void RenderState::after_frame(bool drawn) {
  const double now = Platform::current().runtime().now();
  if (drawn) {
    sweep_wanted = true;
    changed_at = now;
    changed_frame = frame;
  }
  // Time on the runtime's clock or in frames drawn, whichever is further on: in the program
  // both move together, and a test that only draws or only advances sees its grace end.
  auto since = [&](double at, std::uint64_t at_frame) {
    return std::max(now - at,
                    (static_cast<double>(frame) - static_cast<double>(at_frame)) * kFrameMs);
  };
  const bool due = due_at >= 0 && since(due_at, due_frame) >= 0;
  if (!due && !(sweep_wanted && since(last_sweep_at, last_sweep_frame) >= kSweepEveryMs)) return;
  sweep_unused();
}

void RenderState::sweep_unused() {
  report_missing_images();
  const ArtCacheOptions& limits = Platform::current().art_cache();
  const double now = Platform::current().runtime().now();
  auto age = [&](const CachedTexture& t) {
    return std::max(now - t.unused_since, static_cast<double>(frame - t.unused_frame) * kFrameMs);
  };
  // What is found unused now went at the last frame that changed, or since when invisible.
  const double stamp = sweep_wanted ? changed_at : now;
  const std::uint64_t stamp_frame = sweep_wanted ? changed_frame : frame;
  sweep_wanted = false;
  last_sweep_at = now;
  last_sweep_frame = frame;
  due_at = -1;
  std::size_t freed = 0;
  auto release = [&](CachedTexture& t) {
    freed += t.bytes();
    if (t.tex) SDL_DestroyTexture(t.tex);
    t.tex = nullptr;
  };
  // The ones that stay unused, for the budget.
  struct Unused {
    std::unordered_map<std::string, TexRef>* map;
    std::string key;
    double age;
    std::size_t bytes;
  };
  std::vector<Unused> kept;
  std::size_t kept_bytes = 0;
  double next_due = std::numeric_limits<double>::infinity();
  for (auto* map : {&images, &texts, &composites, &standins}) {
    for (auto it = map->begin(); it != map->end();) {
      TexRef& ref = it->second;
      if (!ref) {  // nothing to hold (a file that failed to become a texture)
        it = map->erase(it);
        continue;
      }
      if (ref.use_count() > 1) {
        ref->unused_since = -1;
        ++it;
        continue;
      }
      if (ref->unused_since < 0) {
        ref->unused_since = stamp;
        ref->unused_frame = stamp_frame;
      }
      const double a = age(*ref);
      if (a >= limits.grace_ms) {
        release(*ref);
        it = map->erase(it);
        continue;
      }
      next_due = std::min(next_due, limits.grace_ms - a);
      kept.push_back({map, it->first, a, ref->bytes()});
      kept_bytes += ref->bytes();
      ++it;
    }
  }
  if (kept_bytes > limits.unused_budget_bytes) {
    std::sort(kept.begin(), kept.end(),
              [](const Unused& a, const Unused& b) { return a.age > b.age; });
    next_due = std::numeric_limits<double>::infinity();
    for (const Unused& u : kept) {
      auto it = u.map->find(u.key);
      if (kept_bytes > limits.unused_budget_bytes) {
        kept_bytes -= u.bytes;
        release(*it->second);
        u.map->erase(it);
      } else {
        next_due = std::min(next_due, limits.grace_ms - u.age);
      }
    }
  }
  if (next_due != std::numeric_limits<double>::infinity()) {
    due_at = now + next_due;
    due_frame = frame + static_cast<std::uint64_t>(std::ceil(next_due / kFrameMs));
  }
  freed += release_unused_surfaces();
#if defined(__GLIBC__)
  // Freed pixels sit between live blocks of the heap; hand their pages back to the system.
  if (freed >= (std::size_t{1} << 20)) malloc_trim(0);
#endif
}

}  // namespace platform
