#pragma once
// A slot scene's reel window drawn with SDL calls only: the symbol tiles copied into an
// offscreen layer of the window's size, the mask multiplied in (apply_cover), the layer put
// onto the screen; the win lines as quads and small copies over it.

#include <SDL.h>

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "plain_mask.hpp"

namespace bench_support {

// Where the window stands and what is drawn into it (screen pixels).
struct WindowShape {
  int w = 0, h = 0;                // the window's (and its layer's) size
  int centre_x = 0, centre_y = 0;  // the window's centre on the 960 x 640 screen
  int tile_w = 0, tile_h = 0;      // a symbol's tile
  int tile_count = 1;              // distinct symbol tiles
  int frames = 1;                  // frames of a tile's sheet, side by side
};

struct PlainWindow {
  WindowShape shape;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::vector<SDL_Texture*> tiles;
  SDL_Texture* layer = nullptr;
  std::vector<Uint8> cover;
  std::vector<Uint32> pixels;
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;

  explicit PlainWindow(const WindowShape& s) : shape(s) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = SDL_CreateSoftwareRenderer(surface);
    for (int i = 0; i < shape.tile_count; ++i) {
      SDL_Surface* t = SDL_CreateRGBSurfaceWithFormat(0, shape.tile_w * shape.frames, shape.tile_h,
                                                      32, SDL_PIXELFORMAT_RGBA32);
      SDL_FillRect(t, nullptr, SDL_MapRGBA(t->format, 40 + 15 * i, 200 - 10 * i, 90, 255));
      SDL_Texture* tex = SDL_CreateTextureFromSurface(sdl, t);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      tiles.push_back(tex);
      SDL_FreeSurface(t);
    }
    layer = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, shape.w,
                              shape.h);
    cover.assign(static_cast<std::size_t>(shape.w) * static_cast<std::size_t>(shape.h), 255);
    pixels.resize(cover.size());
  }
  ~PlainWindow() {
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  PlainWindow(const PlainWindow&) = delete;
  PlainWindow& operator=(const PlainWindow&) = delete;

  // One frame with the symbols where the tree has them (window coordinates).
  void frame(const std::vector<std::pair<float, float>>& at, const std::vector<int>& ids) {
    begin();
    window(at, ids);
    SDL_RenderFlush(sdl);
  }

  void begin() {
    SDL_SetRenderTarget(sdl, nullptr);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
  }

  // The masked reel window, each tile at frame `frame` of its sheet.
  void window(const std::vector<std::pair<float, float>>& at, const std::vector<int>& ids,
              int frame = 0) {
    const int w = shape.w, h = shape.h;
    const float tw = static_cast<float>(shape.tile_w), th = static_cast<float>(shape.tile_h);
    const SDL_Rect all{0, 0, w, h};
    SDL_SetRenderTarget(sdl, layer);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderFillRect(sdl, &all);
    const SDL_Rect src{(frame % shape.frames) * shape.tile_w, 0, shape.tile_w, shape.tile_h};
    for (std::size_t i = 0; i < at.size(); ++i) {
      SDL_FRect dst{at[i].first - tw / 2, at[i].second - th / 2, tw, th};
      SDL_RenderCopyF(sdl, tiles[static_cast<std::size_t>(ids[i]) % tiles.size()], &src, &dst);
    }
    SDL_RenderReadPixels(sdl, &all, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
    apply_cover(pixels, cover);
    SDL_UpdateTexture(layer, &all, pixels.data(), w * 4);
    SDL_SetRenderTarget(sdl, nullptr);
    SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_BLEND);
    const SDL_Rect box{shape.centre_x - w / 2, shape.centre_y - h / 2, w, h};
    SDL_RenderCopy(sdl, layer, &all, &box);
  }

  // One polyline of half-width `hw` as quads in one geometry call, as the tree draws a line.
  void line(const std::vector<SDL_FPoint>& pts, float hw, SDL_Color col) {
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    verts.clear();
    indices.clear();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      const SDL_FPoint a = pts[i], b = pts[i + 1];
      const float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
      if (len <= 0) continue;
      const float nx = -dy / len * hw, ny = dx / len * hw;
      const int base = static_cast<int>(verts.size());
      verts.push_back({{a.x + nx, a.y + ny}, col, {0, 0}});
      verts.push_back({{b.x + nx, b.y + ny}, col, {0, 0}});
      verts.push_back({{b.x - nx, b.y - ny}, col, {0, 0}});
      verts.push_back({{a.x - nx, a.y - ny}, col, {0, 0}});
      indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    }
    SDL_RenderGeometry(sdl, nullptr, verts.data(), static_cast<int>(verts.size()), indices.data(),
                       static_cast<int>(indices.size()));
  }

  // Polylines of half-width `hw` in one colour.
  void lines(const std::vector<std::vector<SDL_FPoint>>& polylines, float hw,
             SDL_Color col = {200, 200, 160, 163}) {
    for (const auto& pts : polylines) line(pts, hw, col);
  }

  // Small copies (tags and their figures).
  void copies(const std::vector<SDL_FRect>& boxes) {
    for (const auto& box : boxes) SDL_RenderCopyF(sdl, tiles[0], nullptr, &box);
  }
};

}  // namespace bench_support
