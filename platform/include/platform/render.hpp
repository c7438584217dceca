#pragma once
// Drawing the stage: an SDL window or a headless software surface, the resource folder that
// image paths resolve against, and a few helpers for tests and benchmarks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display.hpp"

namespace platform {

class Renderer {
 public:
  // Opens a resizable window of w x h pixels with an SDL renderer (GPU when available, the
  // software renderer otherwise); nullptr when no window can be made.
  static std::unique_ptr<Renderer> create_window(int w, int h, const std::string& title);
  // A software renderer drawing into an off-screen surface of w x h pixels (no window).
  static std::unique_ptr<Renderer> create_headless(int w, int h);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the whole stage letter-boxed into the window (the stage's metrics follow the
  // window size) and shows it. A frame that would come out as the one shown last is not
  // drawn again, so an unchanged stage costs only walking the tree.
  void draw(Stage& stage);
  // Whether the last draw() drew (false: the stage showed what was already there).
  bool last_frame_drawn() const;
  // Makes the next draw() draw even an unchanged stage (the window lost its contents).
  void invalidate();
  // Writes the last frame as a PNG file; false when it cannot.
  bool save_png(const std::string& path);
  // Changes the window (or surface) size in pixels.
  void resize(int w, int h);
  int width() const;
  int height() const;
  bool headless() const;
  // Colour of a window pixel in the last frame (transparent black outside the window, and on
  // a window backend unless frames are captured).
  Color pixel(int x, int y);
  // Window backend: keep a copy of every frame so that pixel() and save_png() see it.
  void set_capture_frames(bool on);
  // SDL window id (0 when headless), for routing window events.
  std::uint32_t window_id() const;

  // Textures held by the caches: images by path, rendered text lines, masked composites,
  // painted stand-ins. One no object holds goes after the Platform's grace time.
  std::size_t cached_image_count() const;
  std::size_t cached_text_count() const;
  std::size_t cached_composite_count() const;
  std::size_t cached_standin_count() const;
  // Pixel bytes of the painted stand-ins held.
  std::size_t cached_standin_bytes() const;
  // Draw calls the last frame consists of (whether or not it was drawn again).
  std::size_t last_draw_calls() const;

  // Benchmark support: while recording, the SDL calls of a frame are noted (each textured copy
  // with its modulation and as it was made: upright, turned, flipped or as two triangles; each
  // rectangle fill, each clip); replaying makes the noted calls of the last recorded frame again
  // with plain SDL.
  void set_recording(bool on);
  std::size_t recorded_copies() const;
  void replay_recorded();

  struct Impl;

 private:
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Sets the folder that relative image paths ("assets/general/coin.png") resolve against.
void set_resource_root(std::string path);
// The folder relative image paths resolve against (the source tree root by default).
const std::string& resource_root();
// An absolute path as given, a relative one joined under the resource root.
std::string resolve_resource_path(const std::string& path);

// The flat colour a missing image file is drawn in.
Color placeholder_color(const std::string& path);

// Counts SDL's own heap allocations from the first call on (benchmarks); returns the count.
std::uint64_t sdl_allocation_count();

}  // namespace platform
