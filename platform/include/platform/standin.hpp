#pragma once
// Stand-in art for missing image files: which kind a path is painted as, the pixels it gets,
// and a contact sheet of every rule. The rules are a table in the resource folder
// (assets/standin.json); a real file always wins over them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::standin {

enum class Kind {
  Box,  // no rule: the labelled box
  Symbol,
  Card,
  Ball,
  Button,
  Flag,
  Icon,
  Background,
  Panel,
  Mask,
  Wheel,
};

// The kind's name as the rule table writes it ("symbol", "card", …, "box").
std::string_view kind_name(Kind k);
// The kind a missing image at `path` is painted as (Box when no rule takes it).
Kind kind_of(const std::string& path);
// Paints the stand-in of `path` as frame `frame` of `frames` at w x h pixels: RGBA bytes row
// by row; empty when no rule takes the path.
std::vector<std::uint8_t> paint_pixels(const std::string& path, int w, int h, int frame = 0,
                                       int frames = 1);
// Writes the stand-in of `path` at w x h pixels as a PNG file (a start for real art); false
// when no rule takes the path or the file cannot be written.
bool write_png(const std::string& path, int w, int h, const std::string& png_path);
// Writes one picture with an example of every rule, labelled; false when it cannot.
bool write_contact_sheet(const std::string& png_path);
// The painter's version: pictures are kept under it, so a build that paints differently does
// not read an earlier build's pictures.
inline constexpr int kPainterVersion = 1;
// From now on keeps every painted stand-in in `folder` (within the disk budget of the art
// cache options) and reads it back from there on later runs instead of painting it again;
// an empty path stops it. A file there that does not match what it should hold is ignored.
// `painter_version` is the version the pictures are kept and looked for under.
void keep_painted(const std::filesystem::path& folder, int painter_version = kPainterVersion);
// Pictures painted, and read back from the folder of `keep_painted`, under this Platform.
struct PaintCounts {
  std::size_t painted = 0, read_back = 0;
};
PaintCounts paint_counts();

}  // namespace platform::standin
