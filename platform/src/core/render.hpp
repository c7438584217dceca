#pragma once
// The draw context handed down the display tree while a frame is drawn. Kept free of SDL so
// that the tree's own code can include it cheaply; the renderer's internals live in
// core/render_internal.hpp.

#include <cstddef>
#include <cstdint>

struct SDL_Renderer;

namespace platform {

struct RenderState;

struct DrawContext {
  SDL_Renderer* sdl = nullptr;
  RenderState* state = nullptr;    // caches of the renderer drawing this frame
  std::uint64_t generation = 0;    // identity of that renderer, for the objects' own caches
  std::uint64_t frame = 0;         // frames drawn by that renderer so far
  float pixel_scale = 1;           // window pixels per content unit
  int target_w = 0, target_h = 0;  // pixel size of what is drawn into (window or layer)
  // The current clip in window pixels (containers narrow it while drawing their children).
  bool clipping = false;
  int clip_x = 0, clip_y = 0, clip_w = 0, clip_h = 0;
  std::size_t draw_calls = 0;  // draw calls the frame consists of
};

}  // namespace platform
