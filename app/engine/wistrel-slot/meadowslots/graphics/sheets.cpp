// Index
//   [the table]          the 26 sheets: counts, image and box sizes, names, layouts
//   [frame names]        each sheet's names and their byte order
//   [rectangles]         the laid-down layouts and the one function for the rest
//   [modules]            the sheet modules, made once for the run

#include "engine/wistrel-slot/meadowslots/graphics/sheets.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <span>

#include "app.hpp"

namespace app::engine::wistrel_slot::meadowslots::graphics {

namespace {

using platform::SheetFrame;

// [SECTION] the table ---------------------------------------------------------------------

// How a sheet's frames lie in its image.
enum class Layout {
  Grid,         // untrimmed cells of the box size, by a table of frame numbers per row
  Packed,       // trimmed frames in rows and columns sized to fill the image exactly
  Major3,       // columns 168 apart, rows at 2, 129, 254; the trimmed ones the lower 123 px
  Scatter1,     // frames 1 to 18 as laid down, the rest in the free columns
  Scatter2Row,  // the first stage of the growing scatter
  Scatter2Up,   // stages 2 to 4: frames 1 to 3 as laid down, 4 to 10 side by side
};

struct Range {
  int lo = 0, hi = 0;
};

struct SheetRow {
  const char* name;
  int frames;
  int image_w, image_h;
  int box_w, box_h;
  Layout layout;
  const char* prefix;   // frame names: prefix + number, or the cards' own scheme
  int digits;           // of the number; 0: the sheet's own list
  Range width, height;  // of trimmed frames (Packed)
  int shared_from = 0;  // frames shared_from ... shared_to share one rectangle
  int shared_to = 0;
};

constexpr Range kNone{};

constexpr SheetRow kSheets[] = {
    {"cards", 52, 1068, 494, 80, 121, Layout::Grid, "cards_", 0, kNone, kNone},
    {"chest", 10, 1722, 135, 170, 131, Layout::Grid, "MDS_Gambler_chest_", 3, kNone, kNone},
    {"fan", 13, 99, 1003, 95, 75, Layout::Grid, "MDS_Gambler_fan_", 3, kNone, kNone},
    {"left_card_go",
     6,
     783,
     198,
     135,
     195,
     Layout::Packed,
     "MDS_Gambler_left_card_go_",
     3,
     {126, 130},
     {186, 194}},
    {"left_card_turn",
     11,
     1284,
     202,
     138,
     198,
     Layout::Packed,
     "MDS_Gambler_left_card_turn_",
     3,
     {87, 127},
     {185, 198}},
    {"left_card_turn_back",
     11,
     968,
     207,
     143,
     203,
     Layout::Packed,
     "MDS_Gambler_left_card_turn_back_",
     3,
     {88, 127},
     {183, 203},
     9,
     11},
    {"left_card_turn_to_front",
     21,
     231,
     1994,
     142,
     206,
     Layout::Packed,
     "MDS_Gambler_left_card_turn_to_front_",
     3,
     {87, 127},
     {185, 203},
     1,
     3},
    {"left_card_win",
     16,
     1954,
     255,
     130,
     251,
     Layout::Packed,
     "MDS_Gambler_left_card_win_",
     3,
     {113, 129},
     {198, 251}},
    {"logo", 20, 1292, 1012, 643, 99, Layout::Grid, "MDS_Interface_logo_", 5, kNone, kNone},
    {"major1", 63, 1346, 1018, 166, 125, Layout::Grid, "MDS_Gsym_Pic1_", 3, kNone, kNone},
    {"major2", 50, 1682, 637, 166, 125, Layout::Grid, "MDS_Gsym_Pic2_166x125_", 3, kNone, kNone},
    {"major3", 34, 2018, 379, 166, 125, Layout::Major3, "MDS_Gsym_Pic3_", 3, kNone, kNone},
    {"major4",
     44,
     1755,
     510,
     166,
     125,
     Layout::Packed,
     "MDS_Gsym_Pic4_166x125_",
     3,
     {155, 161},
     {123, 125}},
    {"minor1",
     25,
     2038,
     252,
     166,
     125,
     Layout::Packed,
     "MDS_Gsym_Royals_ace_166x125_",
     3,
     {150, 160},
     {118, 125}},
    {"minor2",
     25,
     2047,
     255,
     166,
     125,
     Layout::Packed,
     "MDS_Gsym_Royals_king_166x125_",
     3,
     {135, 163},
     {121, 125}},
    {"minor3",
     25,
     1978,
     256,
     166,
     125,
     Layout::Packed,
     "MDS_Gsym_Royals_queen_166x125_",
     3,
     {140, 162},
     {124, 125}},
    {"minor4",
     25,
     1994,
     256,
     166,
     125,
     Layout::Packed,
     "MDS_Gsym_Royals_jack_166x125_",
     3,
     {106, 164},
     {124, 125}},
    {"right_card_go",
     6,
     863,
     218,
     151,
     214,
     Layout::Packed,
     "MDS_Gambler_right_card_go_",
     3,
     {140, 143},
     {206, 214}},
    {"right_card_turn",
     11,
     1420,
     225,
     153,
     221,
     Layout::Packed,
     "MDS_Gambler_right_card_turn_",
     3,
     {98, 140},
     {204, 221}},
    {"scatter1", 60, 2031, 717, 170, 141, Layout::Scatter1, "MDS_Gsym_Scatter_", 3, kNone, kNone},
    {"scatter2_1", 10, 919, 266, 183, 130, Layout::Scatter2Row, "MSD_Gsym_Top1_", 0, kNone, kNone},
    {"scatter2_2", 10, 1834, 259, 183, 255, Layout::Scatter2Up, "MSD_Gsym_Top2_", 0, kNone, kNone},
    {"scatter2_3", 10, 1651, 384, 183, 380, Layout::Scatter2Up, "MSD_Gsym_Top3_", 0, kNone, kNone},
    {"scatter2_4", 10, 1651, 509, 183, 505, Layout::Scatter2Up, "MSD_Gsym_Top4_", 0, kNone, kNone},
    {"wild1",
     30,
     1514,
     511,
     166,
     166,
     Layout::Packed,
     "MDS_Gsym_Joker_short_166x166_",
     3,
     {158, 166},
     {63, 156}},
    {"woman", 24, 1544, 866, 255, 214, Layout::Grid, "MDS_Gambler_women_mov_", 3, kNone, kNone},
};

// Frame numbers by row, left to right, of the grid sheets that are not filled in order (0: an
// empty cell).
constexpr int kCards[4][13] = {{1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 38, 39, 40},
                               {2, 6, 10, 14, 18, 22, 26, 30, 34, 41, 44, 45, 46},
                               {3, 7, 11, 15, 19, 23, 27, 31, 35, 42, 47, 49, 51},
                               {4, 8, 12, 16, 20, 24, 28, 32, 36, 43, 48, 50, 52}};
constexpr int kWoman[4][6] = {
    {1, 5, 9, 13, 14, 15}, {2, 6, 10, 16, 19, 20}, {3, 7, 11, 17, 21, 22}, {4, 8, 12, 18, 23, 24}};
constexpr int kMajor1[8][8] = {{1, 9, 17, 18, 19, 20, 21, 22},  {2, 10, 23, 30, 31, 32, 33, 34},
                               {3, 11, 24, 35, 36, 37, 38, 39}, {4, 12, 25, 40, 45, 46, 47, 48},
                               {5, 13, 26, 41, 49, 53, 54, 55}, {6, 14, 27, 42, 50, 56, 59, 60},
                               {7, 15, 28, 43, 51, 57, 61, 62}, {8, 16, 29, 44, 52, 58, 63, 0}};
constexpr int kMajor2[5][10] = {{1, 6, 11, 16, 21, 26, 31, 32, 33, 34},
                                {2, 7, 12, 17, 22, 27, 35, 39, 40, 41},
                                {3, 8, 13, 18, 23, 28, 36, 42, 45, 46},
                                {4, 9, 14, 19, 24, 29, 37, 43, 47, 48},
                                {5, 10, 15, 20, 25, 30, 38, 44, 49, 50}};
constexpr int kMajor3[3][12] = {{1, 2, 3, 20, 26, 27, 28, 29, 30, 31, 32, 33},
                                {34, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
                                {0, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 0}};

constexpr int kTop1[10] = {0, 15, 18, 22, 27, 40, 44, 47, 49, 52};
constexpr int kTopUp[10] = {0, 17, 21, 29, 35, 37, 45, 50, 80, 83};

// [SECTION] frame names -------------------------------------------------------------------

std::string numbered(const char* prefix, int n, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", digits, n);
  return prefix + std::string(text);
}

// The sheet's frame names, in frame order: ascending byte order.
std::vector<std::string> frame_names(const SheetRow& row) {
  std::vector<std::string> names;
  if (std::string_view(row.name) == "cards") {
    const char* suits[] = {"bu", "ch", "kr", "pik"};
    const char* ranks[] = {"2", "3",  "4",   "5",   "6",   "7",  "8",
                           "9", "91", "92J", "93Q", "94K", "95A"};
    for (const char* suit : suits)
      for (const char* rank : ranks) {
        // The ten of clubs alone is spelt 92.
        const bool clubs_ten = std::string_view(suit) == "kr" && std::string_view(rank) == "91";
        names.push_back(std::string(row.prefix) + suit + (clubs_ten ? "92" : rank));
      }
  } else if (row.digits == 0) {
    const int* numbers = row.layout == Layout::Scatter2Row ? kTop1 : kTopUp;
    for (int i = 0; i < row.frames; ++i) names.push_back(numbered(row.prefix, numbers[i], 3));
  } else {
    for (int i = 0; i < row.frames; ++i) names.push_back(numbered(row.prefix, i, row.digits));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// [SECTION] rectangles --------------------------------------------------------------------

SheetFrame untrimmed(int x, int y, const SheetRow& row) {
  return {x, y, row.box_w, row.box_h, 0, 0, 0, 0};
}

SheetFrame trimmed(int x, int y, int w, int h, int sx, int sy, const SheetRow& row) {
  return {x, y, w, h, sx, sy, row.box_w, row.box_h};
}

template <std::size_t R, std::size_t C>
void grid(const int (&table)[R][C], const SheetRow& row, std::vector<SheetFrame>& out) {
  for (std::size_t r = 0; r < R; ++r)
    for (std::size_t c = 0; c < C; ++c)
      if (const int n = table[r][c])
        out[static_cast<std::size_t>(n - 1)] =
            untrimmed(2 + static_cast<int>(c) * (row.box_w + 2),
                      2 + static_cast<int>(r) * (row.box_h + 2), row);
}

// `total` split into `parts` sizes as even as whole numbers allow.
std::vector<int> split(int total, int parts) {
  std::vector<int> sizes(static_cast<std::size_t>(parts), total / parts);
  for (int i = 0; i < total % parts; ++i) sizes[static_cast<std::size_t>(i)] += 1;
  return sizes;
}

// Trimmed frames in R rows and C columns, row by row, each 2 px from its neighbours and the
// image's edges, the last row and column reaching the image's far edges, every size within the
// sheet's ranges; frames that share a rectangle take one cell.
void packed(const SheetRow& row, std::vector<SheetFrame>& out) {
  const int cells = row.shared_to ? row.frames - (row.shared_to - row.shared_from) : row.frames;
  for (int r = 1; r <= cells; ++r) {
    const int heights = row.image_h - 2 - 2 * r;
    if (heights < r * row.height.lo || heights > r * row.height.hi) continue;
    for (int c = (cells + r - 1) / r; c <= cells; ++c) {
      if ((r - 1) * c >= cells) break;  // the last row would stay empty
      const int widths = row.image_w - 2 - 2 * c;
      if (widths < c * row.width.lo || widths > c * row.width.hi) continue;
      const std::vector<int> w = split(widths, c), h = split(heights, r);
      std::vector<SheetFrame> rects;
      int y = 2;
      for (int rr = 0; rr < r; ++rr) {
        int x = 2;
        for (int cc = 0; cc < c; ++cc) {
          const int fw = w[static_cast<std::size_t>(cc)], fh = h[static_cast<std::size_t>(rr)];
          rects.push_back(trimmed(x, y, fw, fh, (row.box_w - fw) / 2, row.box_h - fh, row));
          x += fw + 2;
        }
        y += h[static_cast<std::size_t>(rr)] + 2;
      }
      int cell = 0;
      for (int n = 1; n <= row.frames; ++n) {
        const bool repeat = row.shared_to && n > row.shared_from && n <= row.shared_to;
        if (!repeat && n > 1) ++cell;
        out[static_cast<std::size_t>(n - 1)] = rects[static_cast<std::size_t>(cell)];
      }
      return;
    }
  }
}

void major3(const SheetRow& row, std::vector<SheetFrame>& out) {
  constexpr int ys[3] = {2, 129, 254};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 12; ++c) {
      const int n = kMajor3[r][c];
      if (!n) continue;
      const bool trim = (n >= 4 && n <= 19) || (n >= 21 && n <= 25);
      const int x = 2 + c * 168;
      out[static_cast<std::size_t>(n - 1)] =
          trim ? trimmed(x, ys[r], 166, 123, 0, 2, row) : untrimmed(x, ys[r], row);
    }
}

void scatter1(const SheetRow& row, std::vector<SheetFrame>& out) {
  constexpr int ys[5] = {2, 145, 288, 431, 574};
  out[0] = trimmed(1862, 574, 167, 138, 0, 3, row);
  // Frames 2 ... 18 down the columns at 172, 341, 510 and 679.
  for (int n = 2; n <= 18; ++n)
    out[static_cast<std::size_t>(n - 1)] =
        trimmed(172 + (n - 2) / 5 * 169, ys[(n - 2) % 5], 167, 141, 0, 0, row);
  // The rest, 167 wide like them, in the columns left free: x 2, the rest of 679, six columns
  // from 848, and above frame 1 at 1862.
  std::vector<std::pair<int, int>> free;
  for (int y : ys) free.emplace_back(2, y);
  for (int r = 2; r < 5; ++r) free.emplace_back(679, ys[r]);
  for (int c = 0; c < 6; ++c)
    for (int y : ys) free.emplace_back(848 + c * 169, y);
  for (int r = 0; r < 4; ++r) free.emplace_back(1862, ys[r]);
  for (int n = 19; n <= row.frames; ++n) {
    const auto [x, y] = free[static_cast<std::size_t>(n - 19)];
    out[static_cast<std::size_t>(n - 1)] = trimmed(x, y, 167, 141, 0, 0, row);
  }
}

void scatter2_row(const SheetRow& row, std::vector<SheetFrame>& out) {
  out[2] = untrimmed(2, 2, row);
  out[3] = untrimmed(2, 134, row);
  constexpr int pairs[4][2] = {{1, 2}, {5, 6}, {7, 9}, {8, 10}};
  for (int c = 0; c < 4; ++c) {
    const int x = 187 + c * 183;
    out[static_cast<std::size_t>(pairs[c][0] - 1)] = trimmed(x, 2, 181, 130, 1, 0, row);
    out[static_cast<std::size_t>(pairs[c][1] - 1)] = trimmed(x, 134, 181, 130, 1, 0, row);
  }
}

void scatter2_up(const SheetRow& row, std::vector<SheetFrame>& out) {
  // Frames 1 ... 3 per stage: size, place and offset.
  struct Rise {
    int w, h, x, y, sx, sy;
  };
  const int stage = row.name[9] - '0';
  const Rise rises[3][3] = {
      {{181, 134, 1651, 2, 1, 121}, {181, 144, 1468, 2, 1, 111}, {183, 212, 1283, 2, 0, 43}},
      {{181, 134, 1468, 161, 1, 246}, {181, 157, 1468, 2, 1, 223}, {183, 293, 1283, 2, 0, 87}},
      {{181, 134, 1468, 174, 1, 371}, {181, 170, 1468, 2, 1, 335}, {183, 374, 1283, 2, 0, 131}},
  };
  for (int i = 0; i < 3; ++i) {
    const Rise& r = rises[stage - 2][i];
    out[static_cast<std::size_t>(i)] = trimmed(r.x, r.y, r.w, r.h, r.sx, r.sy, row);
  }
  for (int n = 4; n <= 10; ++n)
    out[static_cast<std::size_t>(n - 1)] = trimmed(2 + 183 * (n - 4), 2, 181, row.box_h, 1, 0, row);
}

// Every frame of a sheet, numbered from 1 at position 0.
std::vector<SheetFrame> rectangles(const SheetRow& row) {
  std::vector<SheetFrame> out(static_cast<std::size_t>(row.frames));
  const std::string_view name = row.name;
  switch (row.layout) {
    case Layout::Grid:
      if (name == "cards") {
        grid(kCards, row, out);
      } else if (name == "woman") {
        grid(kWoman, row, out);
      } else if (name == "major1") {
        grid(kMajor1, row, out);
      } else if (name == "major2") {
        grid(kMajor2, row, out);
      } else {
        // Filled in order: one row (chest), one column (fan) or two columns (logo).
        const int columns = (row.image_w - 2) / (row.box_w + 2);
        for (int n = 0; n < row.frames; ++n)
          out[static_cast<std::size_t>(n)] =
              untrimmed(2 + n % columns * (row.box_w + 2), 2 + n / columns * (row.box_h + 2), row);
      }
      break;
    case Layout::Packed:
      packed(row, out);
      break;
    case Layout::Major3:
      major3(row, out);
      break;
    case Layout::Scatter1:
      scatter1(row, out);
      break;
    case Layout::Scatter2Row:
      scatter2_row(row, out);
      break;
    case Layout::Scatter2Up:
      scatter2_up(row, out);
      break;
  }
  return out;
}

Sheet build(const SheetRow& row) {
  Sheet s;
  s.name = row.name;
  s.frames = rectangles(row);
  s.sheetContentWidth = row.image_w;
  s.sheetContentHeight = row.image_h;
  const std::vector<std::string> names = frame_names(row);
  for (std::size_t i = 0; i < names.size(); ++i)
    s.frameIndex.emplace(names[i], static_cast<int>(i) + 1);
  return s;
}

// [SECTION] modules -----------------------------------------------------------------------

struct Modules {
  std::map<std::string, std::unique_ptr<Sheet>, std::less<>> made;
};

}  // namespace

std::optional<int> Sheet::getFrameIndex(std::string_view frame_name) const {
  const auto it = frameIndex.find(frame_name);
  if (it == frameIndex.end()) return std::nullopt;
  return it->second;
}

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
  return nullptr;
}

platform::SheetPtr image_sheet(const Sheet& sheet, const std::string& path) {
  return platform::ImageSheet::frames(path, sheet.frames, sheet.sheetContentWidth,
                                      sheet.sheetContentHeight);
}

}  // namespace app::engine::wistrel_slot::meadowslots::graphics
