#pragma once
// Where things lie on a reel slot screen: window cells, the strip entries a stopped reel shows,
// and the polyline of a payline.

#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/display.hpp"

namespace app::engine::slot_core {

// Window cells are numbered from 1, row by row from the top left, 5 to a row.
constexpr int cell_of(int reel, int row) {
  return reel + (row - 1) * 5;
}
constexpr int cell_reel(int cell) {
  return (cell - 1) % 5 + 1;
}
constexpr int cell_row(int cell) {
  return (cell - 1) / 5 + 1;
}

// The order in which a family's reels show their strip around the stop s, top down.
enum class WindowLayout {
  Descending,  // s+1, s, s-1: this engine and the 3-row animated titles
  Ascending,   // s-1, s, s+1: the board-bonus family
  FourRows,    // s, s+1, s+2, s+3: the 4-row animated titles
};

constexpr int window_rows(WindowLayout layout) {
  return layout == WindowLayout::FourRows ? 4 : 3;
}

// The 0-based strip positions a reel of `length` entries stopped on `stop` shows, top down,
// wrapping at the strip's ends. `stop` must lie in 0 ... length-1.
std::vector<int> window(WindowLayout layout, int length, int stop);

// The points of a payline: its start points (the first is its tab; a tab at x <= 0 is on the
// left), then the centres of its cells, reels 1 to 5 from a left tab and 5 to 1 from a right
// one, then its end points. `pad` moves the start points after the second and the cells.
std::vector<platform::Point> line_points(std::span<const platform::Point> start,
                                         const std::array<platform::Point, 5>& cells_by_reel,
                                         std::span<const platform::Point> end,
                                         platform::Point pad = {0, 0});

// The points of a payline drawn from its label point: a `stub` towards the reels, then the
// centres of its cells as above. `lift` raises every cell point by that much.
std::vector<platform::Point> line_points(platform::Point label,
                                         const std::array<platform::Point, 5>& cells_by_reel,
                                         float lift = 0, float stub = 20);

// What a title's lines are drawn from; the tables outlive whatever draws with them.
struct LineTable {
  std::span<const platform::Point> label;  // per line (0-based), its tab
  std::span<const platform::Point> cell;   // per window cell (0-based), its centre
  std::span<const platform::Color> color;  // per line
  std::string font;                        // the captions' and tags' font
  float lift = 0;                          // how far each line's cell points sit above the centres
};

}  // namespace app::engine::slot_core
