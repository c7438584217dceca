/*
 * Works out which strip entries a stopped reel shows and which points a payline runs through.
 * Nothing is stored, so results depend on the arguments alone. The label form of line_points()
 * builds a two-point start and hands it to the general form, which settles order and padding.
 */
#include "engine/slot_core/geometry.hpp"

namespace app::engine::slot_core {

std::vector<int> window(WindowLayout layout, int length, int stop) {
  // The second modulo brings a negative remainder back into range: with length 30, p = -1 gives
  // -1, then 29. length must be above 0.
  const auto at = [length](int p) { return ((p % length) + length) % length; };
  switch (layout) {
    case WindowLayout::Descending:
      return {at(stop + 1), at(stop), at(stop - 1)};
    case WindowLayout::Ascending:
      return {at(stop - 1), at(stop), at(stop + 1)};
    case WindowLayout::FourRows:
      return {at(stop), at(stop + 1), at(stop + 2), at(stop + 3)};
  }
  return {};
}

std::vector<platform::Point> line_points(std::span<const platform::Point> start,
                                         const std::array<platform::Point, 5>& cells_by_reel,
                                         std::span<const platform::Point> end,
                                         platform::Point pad) {
  std::vector<platform::Point> points;
  points.reserve(start.size() + 5 + end.size());
  const bool left = start.empty() || start.front().x <= 0;
  for (std::size_t i = 0; i < start.size(); ++i)
    points.push_back(i < 2 ? start[i] : platform::Point{start[i].x + pad.x, start[i].y + pad.y});
  for (int i = 0; i < 5; ++i) {
    const platform::Point c = cells_by_reel[static_cast<std::size_t>(left ? i : 4 - i)];
    points.push_back({c.x + pad.x, c.y + pad.y});
  }
  points.insert(points.end(), end.begin(), end.end());
  return points;
}

std::vector<platform::Point> line_points(platform::Point label,
                                         const std::array<platform::Point, 5>& cells_by_reel,
                                         float lift, float stub) {
  const bool left = label.x <= 0;
  const platform::Point start[2] = {label, {left ? label.x + stub : label.x - stub, label.y}};
  // The pad spares the first two start points, so it moves the cells alone: lift 10 takes a cell
  // centre at y 100 to 90.
  return line_points(start, cells_by_reel, {}, {0, -lift});
}

}  // namespace app::engine::slot_core
