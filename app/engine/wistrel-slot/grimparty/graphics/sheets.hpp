#pragma once
// The frame data of the title's 17 sprite sheets in the animated titles' sheet-module form: each
// sheet has its frame count, image size, frame box and picture count; frames that show one
// picture share its rectangle, and the sheets that close their loop end on their first picture.

#include <string>
#include <string_view>
#include <vector>

#include "engine/wistrel-slot/meadowslots/graphics/sheets.hpp"

namespace app::engine::wistrel_slot::grimparty::graphics {

using Sheet = meadowslots::graphics::Sheet;

// Every sheet's name, in the table's order.
std::vector<std::string> sheet_names();

// The sheet module `name` (made on the first ask, kept for the run), or nullptr; there is no
// `wreath` sheet.
const Sheet* find(std::string_view name);

// An image sheet of `path` cut by the sheet's frames.
platform::SheetPtr image_sheet(const Sheet& sheet, const std::string& path);

}  // namespace app::engine::wistrel_slot::grimparty::graphics
