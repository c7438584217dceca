/*
 * Shows the winning lines of one result, each as a drawn line with a tag carrying its win. Both
 * modes go through draw_next_line, which draws the entry at line_index and moves the index on:
 * start drives it from a repeating timer, while the constructor's MODE_ALL path calls it once per
 * line. The shape members hold just the line drawn last, which is what line_remove takes away.
 */
#include "engine/korvane-slot/lib/payline_win.hpp"

#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "engine/korvane-slot/lib/payline_control.hpp"
#include "util/functions.hpp"

namespace app::engine::korvane_slot::lib {

namespace gui = assets::gui;

PaylineWin::PaylineWin(const generic_5x5::Config& config, const slot_core::GameRecord& game,
                       const slot_core::Results& result, int mode_)
    : mode(mode_), line_list(result.payline_win_list), config_(config), game_(game) {
  view = platform::display::new_group(nullptr);
  // Creates the empty label now because draw_next_line writes a caption only when line_label
  // exists; MODE_ALL leaves it null and so gets none.
  if (mode == MODE_ITERATE) caption("");
  if (mode == MODE_ALL) draw_all_lines();
}

PaylineWin::~PaylineWin() {
  lifetime_.end();
  if (view) view->remove_self();
}

void PaylineWin::caption(const std::string& text) {
  if (line_label) line_label->remove_self();
  line_label = gui::general::text_shadow(gui::Entry{text, 1, 1}, 120, -110, 500, 0,
                                         config_.font_result, 50, {0.4f, 1, 0.4f}, {0, 0, 0});
  view->insert(line_label);
}

void PaylineWin::start() {
  // A non-zero timer_ means the display is already stepping, so a second start adds no second
  // timer.
  if (timer_) return;
  // The timer first fires after a full delay, so the first line is drawn by hand.
  draw_next_line();
  timer_ = platform::timer::perform_with_delay(
      DISPLAY_DELAY, [this](const platform::TimerEvent&) { draw_next_line(); }, 0, &lifetime_);
}

void PaylineWin::stop() {
  // Without a running timer nothing is removed, so lines drawn by MODE_ALL stay until the group
  // goes.
  if (!timer_) return;
  platform::runtime().cancel_timer(timer_);
  timer_ = 0;
  line_remove();
}

void PaylineWin::line_remove() {
  for (platform::ObjectPtr o :
       {platform::ObjectPtr(line_shape), platform::ObjectPtr(line_win_image),
        platform::ObjectPtr(line_win_label)})
    if (o) o->remove_self();
  line_shape.reset();
  line_win_image.reset();
  line_win_label.reset();
}

void PaylineWin::draw_next_line() {
  if (line_list.empty()) return;
  // The index is 1-based: with three lines it stands at 4 after the third, and the next step wraps
  // to 1 or, in MODE_ALL, draws nothing.
  if (line_index > static_cast<int>(line_list.size())) {
    if (mode != MODE_ITERATE) return;
    line_index = 1;
  }
  const slot_core::LineWin& w = line_list[static_cast<std::size_t>(line_index - 1)];
  // The result counts lines from 0, render_line from 1.
  const int n = w.line + 1;
  if (mode == MODE_ITERATE) line_remove();
  const std::string win = util::functions::format_comma(static_cast<double>(w.win));
  if (line_label)
    caption(std::to_string(w.count) + "x " +
            game_.symbol_list[static_cast<std::size_t>(w.symbol)].display + " pays " + win);

  line_shape = render_line(config_, game_, n);
  view->insert(line_shape);

  const platform::Point label = config_.payline_position[static_cast<std::size_t>(n - 1)];
  // Tags point inward from either side: a label at x -400 puts the tag at -365, and one at 400
  // puts it, mirrored, at 366.
  const bool left = label.x <= 0;
  line_win_image = gui::slot::line_win_image(label.x, label.y);
  if (left) {
    line_win_image->x += 35;
    line_win_image->y -= 2;
  } else {
    line_win_image->x_scale = -1;
    line_win_image->x -= 34;
  }
  view->insert(line_win_image);
  // Placed from the tag's shifted position, so this has to follow the side adjustment above.
  line_win_label =
      gui::general::text(gui::Entry{win, 1, 1}, line_win_image->x + 20, line_win_image->y + 30, 80,
                         80, config_.font_result, 20, platform::TextAlign::Left);
  line_win_label->set_color({0, 0, 0, 1});
  view->insert(line_win_label);
  line_index += 1;
}

void PaylineWin::draw_all_lines() {
  for (std::size_t i = 0; i < line_list.size(); ++i) draw_next_line();
}

}  // namespace app::engine::korvane_slot::lib
