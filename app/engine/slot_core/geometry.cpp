#include "engine/slot_core/geometry.hpp"

namespace app::engine::slot_core {

std::vector<int> window(WindowLayout layout, int length, int stop) {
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

std::vector<platform::Point> line_points(platform::Point label,
                                         const std::array<platform::Point, 5>& cells_by_reel,
                                         float lift, float stub) {
  const bool left = label.x <= 0;
  std::vector<platform::Point> points;
  points.reserve(7);
  points.push_back(label);
  points.push_back({left ? label.x + stub : label.x - stub, label.y});
  for (int i = 0; i < 5; ++i) {
    const platform::Point c = cells_by_reel[left ? i : 4 - i];
    points.push_back({c.x, c.y - lift});
  }
  return points;
}

}  // namespace app::engine::slot_core
