// The resource folder, decoded image files and the per-renderer texture caches.

#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cmath>
#include <cstdio>

#include "core/render_internal.hpp"
#include "platform/render.hpp"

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

std::string& root_storage() {
  static std::string root = default_root();
  return root;
}

std::unordered_map<std::string, ImageInfo>& image_infos() {
  // Never destroyed: decoded surfaces stay reachable until the process ends.
  static auto& infos = *new std::unordered_map<std::string, ImageInfo>;
  return infos;
}

void ensure_image_init() {
  static bool done = [] {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return true;
  }();
  (void)done;
}

}  // namespace

void set_resource_root(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  root_storage() = std::move(path);
}

const std::string& resource_root() {
  return root_storage();
}

std::string resolve_resource_path(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  return root_storage() + "/" + path;
}

std::uint64_t next_render_generation() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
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

ImageInfo& image_info(const std::string& path) {
  auto& infos = image_infos();
  auto it = infos.find(path);
  if (it != infos.end()) return it->second;
  ImageInfo info;
  info.pending = load_rgba_surface(path);
  if (info.pending) {
    info.exists = true;
    info.w = info.pending->w;
    info.h = info.pending->h;
  } else if (!path.empty()) {
    spdlog::warn("image missing, drawing a placeholder: {}", path);
  }
  return infos.emplace(path, info).first->second;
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
  for (auto* map : {&images, &texts, &composites}) {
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
    it->second->unused_mark = false;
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

void RenderState::evict_unused() {
  for (auto* map : {&texts, &composites}) {
    for (auto it = map->begin(); it != map->end();) {
      TexRef& ref = it->second;
      if (ref.use_count() == 1) {
        if (ref->unused_mark) {
          if (ref->tex) SDL_DestroyTexture(ref->tex);
          ref->tex = nullptr;
          it = map->erase(it);
          continue;
        }
        ref->unused_mark = true;
      } else {
        ref->unused_mark = false;
      }
      ++it;
    }
  }
}

}  // namespace platform
