/*
 * Builds sprite sheet frame data from a compact table rather than from stored rectangles. A
 * request by name goes to find(), which returns the module kept in the app's state or has build()
 * make it: pictures() lays out the distinct rectangles, build() spreads them over the frames, and
 * frame_names() supplies the names that index them. image_sheet() then joins such a module to an
 * image file. The frames vector counts from 0 while frameIndex counts from 1, so convert when
 * going between them.
 */
#include "engine/wistrel-slot/grimparty/graphics/sheets.hpp"

#include <cstdio>
#include <map>
#include <memory>

#include "app.hpp"

namespace app::engine::wistrel_slot::grimparty::graphics {

namespace {

using platform::SheetFrame;

struct Range {
  int lo = 0, hi = 0;
};

// The picture count must not exceed the frames left before a closing one, or build() would skip
// pictures. In the card rows the frame count must also equal the length of the own_names() list,
// because frameIndex is filled from the names.
struct SheetRow {
  const char* name;
  int frames, pictures;
  int image_w, image_h;
  int box_w, box_h;
  bool closes;          // the last frame shows the first picture again
  const char* prefix;   // frame names: prefix + five digits; nullptr: the sheet's own list
  Range width, height;  // of trimmed pictures; empty: untrimmed
};

constexpr Range kNone{};

// Prefixes go into the lookup names verbatim, so the space in zombie's and the leading ! in logo's
// are part of the keys.
constexpr SheetRow kSheets[] = {
    {"x_wild", 32, 32, 1634, 650, 202, 160, false, "GP_wild_", kNone, kNone},
    {"dog", 33, 33, 1784, 488, 160, 160, false, "GP_dog_lng_", kNone, kNone},
    {"brain", 33, 32, 1693, 488, 159, 160, true, "GP_brain_lng_", {148, 154}, {139, 160}},
    {"zombie", 34, 33, 1784, 488, 160, 160, true, "GP_head_lng _", kNone, kNone},
    {"present", 33, 30, 1622, 488, 160, 160, true, "GP_box_lng_", kNone, kNone},
    {"ace", 22, 16, 974, 488, 160, 160, true, "GP_a_", kNone, kNone},
    {"king", 16, 14, 812, 488, 160, 160, false, "GP_k_", kNone, kNone},
    {"queen", 17, 10, 1622, 164, 160, 160, true, "GP_q_", kNone, kNone},
    {"jack", 17, 12, 1946, 164, 160, 160, true, "GP_j_", kNone, kNone},
    {"ten", 17, 14, 812, 488, 160, 160, true, "GP_10_", kNone, kNone},
    {"nine", 17, 12, 1946, 164, 160, 160, true, "GP_9_", kNone, kNone},
    {"t_scat", 32, 32, 1784, 488, 160, 160, false, "GP_scatter_", kNone, kNone},
    {"logo", 19, 18, 1208, 854, 400, 140, true, "!GP_logo_", kNone, kNone},
    {"cards_big", 4, 4, 562, 203, 138, 199, false, nullptr, kNone, kNone},
    {"cards_small", 4, 4, 54, 298, 50, 72, false, nullptr, kNone, kNone},
    {"cards_wrapper_big", 2, 2, 282, 203, 138, 199, false, nullptr, kNone, kNone},
    {"cards_wrapper_small", 2, 2, 54, 150, 50, 72, false, nullptr, kNone, kNone},
};

// The card sheets' frames: clubs, diamonds, hearts, spades; the backs black, then red.
std::vector<std::string> own_names(const SheetRow& row) {
  const std::string name = row.name;
  const std::string size = name.ends_with("_big") ? "big" : "small";
  std::vector<std::string> out;
  // Names must follow the order of the pictures: in cards_wrapper_big, GP_Cards_back_black_big
  // indexes frame 1 and GP_Cards_back_red_big frame 2.
  if (name.starts_with("cards_wrapper_")) {
    for (const char* back : {"black", "red"})
      out.push_back(std::string("GP_Cards_back_") + back + "_" + size);
  } else {
    for (const char* suit : {"clubs", "diamonds", "hearts", "spades"})
      out.push_back(std::string("GP_Cards_") + suit + "_" + size);
  }
  return out;
}

std::vector<std::string> frame_names(const SheetRow& row) {
  if (!row.prefix) return own_names(row);
  std::vector<std::string> out;
  for (int n = 0; n < row.frames; ++n) {
    char digits[16];
    // The digits start at 0 though frameIndex starts at 1: GP_dog_lng_00000 is frame 1.
    std::snprintf(digits, sizeof digits, "%05d", n);
    out.push_back(std::string(row.prefix) + digits);
  }
  return out;
}

// The pictures laid row by row from the top left; a trimmed picture's size steps through its
// ranges and it stands centred in its untrimmed box.
std::vector<SheetFrame> pictures(const SheetRow& row) {
  // Only the width range is tested, so a row must give both ranges or neither.
  const bool trimmed = row.width.hi > 0;
  std::vector<SheetFrame> out;
  int x = 0, y = 0;
  for (int p = 0; p < row.pictures; ++p) {
    SheetFrame f;
    // For brain the widths run from 148 to 154 and start over at the eighth picture.
    f.width = trimmed ? row.width.lo + p % (row.width.hi - row.width.lo + 1) : row.box_w;
    // For brain this gives 160, 153, 146, 139, 154 and so on; 7 and the 22 possible heights share
    // no factor, so no height repeats before all have come up.
    f.height = trimmed ? row.height.hi - (p * 7) % (row.height.hi - row.height.lo + 1) : row.box_h;
    // The widest picture decides when a row is full, not the one about to be placed. In brain the
    // eleventh picture ends at x 1655; 1655 + 154 passes 1693, so the twelfth opens the next row
    // at y 160.
    const int step = trimmed ? row.width.hi : row.box_w;
    if (x + step > row.image_w) {
      x = 0;
      y += row.box_h;
    }
    f.x = x;
    f.y = y;
    x += f.width;
    if (trimmed) {
      f.source_x = (row.box_w - f.width) / 2;
      f.source_y = (row.box_h - f.height) / 2;
      f.source_width = row.box_w;
      f.source_height = row.box_h;
    }
    out.push_back(f);
  }
  return out;
}

// Frame i of the frames before a closing one shows picture i x pictures / frames, so each
// picture shows, in order, and a held picture repeats in place.
Sheet build(const SheetRow& row) {
  Sheet s;
  s.name = row.name;
  s.sheetContentWidth = row.image_w;
  s.sheetContentHeight = row.image_h;
  const std::vector<SheetFrame> pics = pictures(row);
  // queen has 17 frames and closes, so 16 frames share its 10 pictures: they show 0, 0, 1, 1, 2,
  // 3, 3 and so on up to 9, and the 17th shows 0 again.
  const int open = row.frames - (row.closes ? 1 : 0);
  for (int i = 0; i < open; ++i)
    s.frames.push_back(pics[static_cast<std::size_t>(i * row.pictures / open)]);
  if (row.closes) s.frames.push_back(pics.front());
  const std::vector<std::string> names = frame_names(row);
  for (std::size_t i = 0; i < names.size(); ++i) s.frameIndex[names[i]] = static_cast<int>(i) + 1;
  return s;
}

struct Modules {
  // std::less<> lets find() look up a string_view without building a string, and the unique_ptr
  // keeps a Sheet's address fixed.
  std::map<std::string, std::unique_ptr<Sheet>, std::less<>> made;
};

}  // namespace

std::vector<std::string> sheet_names() {
  std::vector<std::string> out;
  for (const SheetRow& row : kSheets) out.emplace_back(row.name);
  return out;
}

const Sheet* find(std::string_view name) {
  auto& made = App::current().state<Modules>().made;
  if (const auto it = made.find(name); it != made.end()) return it->second.get();
  for (const SheetRow& row : kSheets)
    if (name == row.name)
      return made.emplace(std::string(name), std::make_unique<Sheet>(build(row)))
          .first->second.get();
  // Unknown names are not remembered, so asking again scans the table again.
  return nullptr;
}

// The caller must pair the sheet with its own picture: the rectangles are measured against the
// sheet's content size, which comes from the table and not from the file.
platform::SheetPtr image_sheet(const Sheet& sheet, const std::string& path) {
  return platform::ImageSheet::frames(path, sheet.frames, sheet.sheetContentWidth,
                                      sheet.sheetContentHeight);
}

}  // namespace app::engine::wistrel_slot::grimparty::graphics
