/*
 * Draws a preview of the paylines in play and keeps the shapes so they can be removed again.
 * render_line turns one payline of the game record into a polyline using the config's positions
 * and colours; PaylineControl calls it per line and inserts the results into the group given to
 * init.
 */
#include "engine/korvane-slot/lib/payline_control.hpp"

#include <algorithm>

#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "engine/slot_core/geometry.hpp"
#include "engine/slot_core/record.hpp"

namespace app::engine::korvane_slot::lib {

std::shared_ptr<platform::Line> render_line(const generic_5x5::Config& config,
                                            const slot_core::GameRecord& game, int n) {
  // Callers count lines from 1 and the tables from 0; n must lie within the game's list, as
  // nothing here checks it.
  const auto line = static_cast<std::size_t>(n - 1);
  std::array<platform::Point, 5> cells{};
  for (int k = 0; k < 5; ++k)
    cells[k] = config.symbol_position[static_cast<std::size_t>(game.payline_list[line][k])];
  const auto points = slot_core::line_points(config.payline_position[line], cells);
  // The shape needs two points to exist, so the rest are appended from index 2.
  auto shape = std::make_shared<platform::Line>(points[0], points[1]);
  for (std::size_t i = 2; i < points.size(); ++i) shape->append(points[i]);
  shape->stroke_width = 5;
  shape->color = config.line_color[line];
  shape->alpha = 0.64f;
  return shape;
}

PaylineControl::PaylineControl(const generic_5x5::Config& config, const slot_core::GameRecord& game)
    : config_(config), game_(game) {}

PaylineControl::~PaylineControl() {
  clear_lines();
}

void PaylineControl::init(platform::Group* view) {
  view_ = view;
}

void PaylineControl::draw_lines(int n) {
  // With 20 lines in the game, n = 25 draws 20; zero or less draws none. Repeated calls add to the
  // kept shapes, so clear_lines comes first when the count changes.
  const int last = std::min(n, static_cast<int>(game_.payline_list.size()));
  for (int i = 1; i <= last; ++i) {
    auto shape = render_line(config_, game_, i);
    if (view_) view_->insert(shape);
    line_shape_list.push_back(std::move(shape));
  }
}

void PaylineControl::clear_lines() {
  for (auto& shape : line_shape_list) shape->remove_self();
  line_shape_list.clear();
}

}  // namespace app::engine::korvane_slot::lib
