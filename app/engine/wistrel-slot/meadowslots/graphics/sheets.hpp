#pragma once
// The frame data of the title's 26 sprite sheets, one table behind one module form: each sheet
// has its frame count, image size and frame box, and its frames (numbered in the byte order of
// their names) lie where one pure function of that table puts them.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.hpp"

namespace app::engine::wistrel_slot::meadowslots::graphics {

// A sheet module: its record and its frame names.
struct Sheet {
  std::string name;  // the image's file name without ".png"
  std::vector<platform::SheetFrame> frames;
  int sheetContentWidth = 0, sheetContentHeight = 0;
  std::map<std::string, int, std::less<>> frameIndex;  // frame name -> 1-based number

  // The sheet record as the image-sheet facility takes it.
  const Sheet& getSheet() const { return *this; }
  // The number of the frame called `name`, or nothing.
  std::optional<int> getFrameIndex(std::string_view frame_name) const;
};

// Every sheet's name, in the table's order.
std::vector<std::string> sheet_names();

// The sheet module `name` (made on the first ask, kept for the run), or nullptr.
const Sheet* find(std::string_view name);

// An image sheet of `path` cut by the sheet's frames.
platform::SheetPtr image_sheet(const Sheet& sheet, const std::string& path);

}  // namespace app::engine::wistrel_slot::meadowslots::graphics
