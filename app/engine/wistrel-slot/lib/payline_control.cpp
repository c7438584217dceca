/*
 * Turns the rows of a record's payline table into drawn lines and keeps a preview of the lines in
 * play. `draw_lines` compares the wanted count with the last one and with the map of groups
 * already shown, so a rising count adds only what is lacking. `init` comes first, as it supplies
 * the group that lines are inserted into.
 */
#include "engine/wistrel-slot/lib/payline_control.hpp"

#include <algorithm>

#include "platform/transition.hpp"

namespace app::engine::wistrel_slot::lib {

// `n` runs from 1 to the size of `payline_list`. Each of the line's five entries is a zero-based
// position in `symbol_position`, one per reel.
std::shared_ptr<platform::Line> render_line(const Config& c, const slot_core::GameRecord& game,
                                            int n, float dx, float dy, float width,
                                            platform::Color color) {
  const auto k = static_cast<std::size_t>(n - 1);
  std::array<platform::Point, 5> cells{};
  for (std::size_t r = 0; r < 5; ++r)
    cells[r] = c.symbol_position[static_cast<std::size_t>(game.payline_list[k][r])];
  // Stands in for a missing start or end table. It has to live as long as `start` and `end`, which
  // are references and may point to it.
  const std::vector<platform::Point> none;
  const auto& start = k < c.payline_position_start.size() ? c.payline_position_start[k] : none;
  const auto& end = k < c.payline_position_end.size() ? c.payline_position_end[k] : none;
  const platform::Point pad = k < c.line_padding.size() ? c.line_padding[k] : platform::Point{};
  auto points = slot_core::line_points(start, cells, end, pad);
  for (auto& p : points) p = {p.x + dx, p.y + dy};
  // A line is begun with two points, so appending starts at the third.
  auto line = std::make_shared<platform::Line>(points[0], points[1]);
  for (std::size_t i = 2; i < points.size(); ++i) line->append(points[i]);
  line->stroke_width = width;
  line->color = color;
  return line;
}

platform::GroupPtr line_group(const Config& c, const slot_core::GameRecord& game, int n) {
  auto group = platform::display::new_group(nullptr);
  const auto k = static_cast<std::size_t>(n - 1);
  const platform::Color color =
      k < c.line_color.size() ? c.line_color[k] : platform::Color{1, 1, 1, 1};
  // Insertion order is drawing order: the two faint strokes go in before the coloured one, which
  // is narrower and leaves their edges showing.
  auto white = render_line(c, game, n, 0, 0, 8, {1, 1, 1, 1});
  white->alpha = 0.2f;
  auto black = render_line(c, game, n, 0, 1, 8, {0, 0, 0, 1});
  black->alpha = 0.2f;
  group->insert(white);
  group->insert(black);
  group->insert(render_line(c, game, n, 0, 0, 5, color));
  return group;
}

PaylineControl::PaylineControl(const Config& config, const slot_core::GameRecord& game)
    : config_(config), game_(game) {}

// The preview groups are also held by the view, so they are taken out of it here. The
// configuration and the record are held by reference and must outlive this object.
PaylineControl::~PaylineControl() {
  clear_lines();
}

// The view is not owned. Unlike `clear_lines`, this forgets the groups without calling
// `remove_self` on them.
void PaylineControl::init(platform::Group* view) {
  view_ = view;
  line_shape_list.clear();
  line_shape_index = 1;
}

void PaylineControl::draw_lines(int count) {
  // Going from 5 to 3 removes all five lines, and the loop then fades 1 to 3 in anew. Going from 3
  // to 5 keeps the first three untouched and adds 4 and 5.
  if (count < line_shape_index) {
    clear_lines();
    line_shape_index = 1;
  }
  // A count beyond the record's table draws only the lines that exist.
  const int last = std::min(count, static_cast<int>(game_.payline_list.size()));
  for (int n = 1; n <= last; ++n) {
    if (line_shape_list.contains(n)) continue;
    auto group = line_group(config_, game_, n);
    // Made transparent before insertion, so the line is not seen at full strength before its fade
    // begins.
    group->alpha = 0;
    if (view_) view_->insert(group);
    platform::TweenParams fade;
    fade.alpha = 1;
    fade.time = kFadeMs;
    platform::transition::to(group, fade);
    line_shape_list.emplace(n, std::move(group));
  }
  line_shape_index = count;
}

// The groups leave their parent before the map drops its references; emptying the map also lets
// `draw_lines` build the same numbers again.
void PaylineControl::clear_lines() {
  for (auto& [n, group] : line_shape_list) group->remove_self();
  line_shape_list.clear();
}

}  // namespace app::engine::wistrel_slot::lib
