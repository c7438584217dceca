#pragma once
// The stand-in painter: art for image files that are missing, painted at the asked size by
// the rules of a table in the resource folder (assets/standin.json). A path no rule takes
// stays a labelled box, drawn by the renderer itself.

#include <SDL.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/standin_cache.hpp"
#include "platform/display.hpp"
#include "platform/standin.hpp"

namespace platform::standin {

// Which rule took a path and what its pattern captured.
struct Match {
  Kind kind = Kind::Box;
  int rule = -1;                                            // index in the table; -1: none
  std::vector<std::pair<std::string, std::string>> fields;  // captures by name
  const std::string* field(const std::string& name) const;
};

// One frame of a painted sheet: its size in frame units.
struct FrameSize {
  int w = 0, h = 0;
};

// A painted sheet: its pixels and each frame's rectangle in them, by frame (0-based).
struct PaintedSheet {
  SDL_Surface* pixels = nullptr;  // the caller frees it
  std::vector<SDL_Rect> frames;
};

class Table;

// A rule's example path for the contact sheet.
struct Example {
  std::string path;
  Kind kind = Kind::Box;
  bool animated = false;  // the rule says how a sheet's frames change
};

// The rule table and the fonts the pictures are drawn with. Loads lazily; cheap to keep.
class Painter {
 public:
  Painter();
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Reads the table from a file; false (and an empty table) when it cannot be read.
  bool load(const std::string& file);
  // The rule that takes `path`, if any.
  Match match(const std::string& path) const;
  // The size a rule gives a missing image that is asked for at its own size (0, 0: none).
  std::pair<int, int> natural_size(const Match& m) const;
  // Paints `path` as frame `frame` of `frames` at w x h pixels into a new RGBA32 surface (the
  // caller frees it); null when no rule takes the path.
  SDL_Surface* paint(const std::string& path, int w, int h, int frame = 0, int frames = 1);
  // Paints a whole sheet at `scale` pixels per frame unit: each look once, frames that look
  // alike (the way back of a pulse, neighbouring steps of a long one, the two steps of a blink)
  // sharing their pixels; empty when no rule takes the path.
  PaintedSheet paint_sheet(const std::string& path, const std::vector<FrameSize>& frames,
                           float scale);
  // Every rule's example path and kind, in table order (for the contact sheet).
  std::vector<Example> examples() const;
  // Keeps what `paint` and `paint_sheet` make in `folder` under the painter's `version`, at
  // most `budget_bytes` of it, and reads it back there instead of painting again; an empty
  // folder stops it.
  void keep_on_disk(std::filesystem::path folder, std::size_t budget_bytes, int version);
  // Pictures painted, and read back from the folder, since the painter was made.
  std::size_t painted() const { return painted_; }
  std::size_t read_back() const { return read_back_; }

  struct Fonts;

 private:
  // What decides a picture's pixels besides the path: the painter's version and the rule.
  std::string cache_key(const Match& m, const std::string& path) const;

  std::unique_ptr<Table> table_;
  std::unique_ptr<Fonts> fonts_;
  DiskCache disk_;
  int version_ = kPainterVersion;
  std::size_t painted_ = 0, read_back_ = 0;
};

}  // namespace platform::standin
