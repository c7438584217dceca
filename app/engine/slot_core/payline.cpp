/*
 * Draws paylines as platform shapes, both for the preview and for the display of wins.
 * PaylineControl keeps the shapes it draws until they are cleared. PaylineWin walks its copy of
 * the winning lines with line_index, and a repeating timer calls draw_next_line() to advance it.
 * Both classes hold a reference to the game record, which must outlive them.
 */
#include "engine/slot_core/payline.hpp"

#include <algorithm>

#include "util/functions.hpp"

namespace app::engine::slot_core {

namespace gui = assets::gui;

// n must lie in 1 ... payline_list.size(), and the table must hold that line's label and colour
// and its cells' centres. line_points() returns seven points here: the tab, the stub's end and
// five cells. The first two open the shape and the rest are appended.
std::shared_ptr<platform::Line> render_line(const LineTable& table, const GameRecord& game, int n) {
  const auto line = static_cast<std::size_t>(n - 1);
  std::array<platform::Point, 5> cells{};
  for (std::size_t k = 0; k < 5; ++k)
    cells[k] = table.cell[static_cast<std::size_t>(game.payline_list[line][k])];
  const auto points = line_points(table.label[line], cells, table.lift);
  auto shape = std::make_shared<platform::Line>(points[0], points[1]);
  for (std::size_t i = 2; i < points.size(); ++i) shape->append(points[i]);
  shape->stroke_width = 5;
  shape->color = table.color[line];
  shape->alpha = 0.64f;
  return shape;
}

// [SECTION] preview ---------------------------------------------------------------------------

PaylineControl::PaylineControl(LineTable table, const GameRecord& game)
    : table_(std::move(table)), game_(game) {}

PaylineControl::~PaylineControl() {
  clear_lines();
}

void PaylineControl::init(platform::Group* view) {
  view_ = view;
}

// Adds to the lines already kept, so call clear_lines() first to replace a preview. Without a view
// the shapes are kept but inserted nowhere.
void PaylineControl::draw_lines(int n) {
  const int last = std::min(n, static_cast<int>(game_.payline_list.size()));
  for (int i = 1; i <= last; ++i) {
    auto shape = render_line(table_, game_, i);
    if (view_) view_->insert(shape);
    line_shape_list.push_back(std::move(shape));
  }
}

void PaylineControl::clear_lines() {
  for (auto& shape : line_shape_list) shape->remove_self();
  line_shape_list.clear();
}

// [SECTION] win display -----------------------------------------------------------------------

PaylineWin::PaylineWin(LineTable table, const GameRecord& game, const Results& result,
                       WinDisplay mode_, WinPolicy policy)
    : mode(mode_),
      line_list(result.payline_win_list),
      table_(std::move(table)),
      game_(game),
      policy_(std::move(policy)) {
  // The group must exist before caption() and draw_all_lines() insert into it. The empty caption
  // creates line_label, whose presence is what makes draw_next_line() write captions.
  view = platform::display::new_group(nullptr);
  if (mode == WinDisplay::Iterate && policy_.caption == Caption::WhenIterating) caption("");
  if (mode == WinDisplay::All) draw_all_lines();
}

PaylineWin::~PaylineWin() {
  // The timer callback captures this, so the lifetime handed to the timer ends before anything is
  // torn down.
  lifetime_.end();
  if (view) view->remove_self();
}

void PaylineWin::caption(const std::string& text) {
  if (line_label) line_label->remove_self();
  line_label = gui::general::text_shadow(gui::Entry{text, 1, 1}, 120, -110, 500, 0, table_.font, 50,
                                         {0.4f, 1, 0.4f}, {0, 0, 0});
  view->insert(line_label);
}

void PaylineWin::start() {
  if (timer_) return;
  draw_next_line();
  // With a single winning line and a pass_end, the pass is over after this first draw: the
  // hand-off happens inside start() and no timer is made.
  if (pass_over()) {
    const auto hand_off = policy_.pass_end;  // it may drop this display
    hand_off();
    return;
  }
  timer_ = platform::timer::perform_with_delay(
      DISPLAY_DELAY,
      [this](const platform::TimerEvent&) {
        draw_next_line();
        if (!pass_over()) return;
        // The timer is cancelled and its id zeroed before the hand-off, since no member may be
        // touched once pass_end has dropped this object. The local copy keeps the function alive
        // during its own call.
        platform::runtime().cancel_timer(timer_);
        timer_ = 0;
        const auto hand_off = policy_.pass_end;
        hand_off();
      },
      0, &lifetime_);
}

// line_index already points past the line just drawn, so with three lines it is 4 once the third
// is on.
bool PaylineWin::pass_over() const {
  return mode == WinDisplay::Iterate && policy_.pass_end && !line_list.empty() &&
         line_index > static_cast<int>(line_list.size());
}

void PaylineWin::stop() {
  // After a hand-off timer_ is 0, so this returns early and the last line stays on; line_remove()
  // takes it off.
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
  // Past the end, a stepping display wraps to the first line, while WinDisplay::All draws nothing
  // more.
  if (line_index > static_cast<int>(line_list.size())) {
    if (mode != WinDisplay::Iterate) return;
    line_index = 1;
  }
  const LineWin& w = line_list[static_cast<std::size_t>(line_index - 1)];
  // LineWin counts lines from 0 and render_line() from 1.
  const int n = w.line + 1;
  if (mode == WinDisplay::Iterate) line_remove();
  const std::string win = util::functions::format_comma(static_cast<double>(w.win));
  if (line_label)
    caption(std::to_string(w.count) + "x " +
            game_.symbol_list[static_cast<std::size_t>(w.symbol)].display + " pays " + win +
            policy_.caption_end);

  line_shape = render_line(table_, game_, n);
  view->insert(line_shape);
  if (policy_.tags == Tags::Shown) draw_tag(table_.label[static_cast<std::size_t>(n - 1)], win);
  line_index += 1;
}

void PaylineWin::draw_tag(platform::Point label, const std::string& win) {
  const bool left = label.x <= 0;
  line_win_image = gui::slot::line_win_image(label.x, label.y);
  if (left) {
    line_win_image->x += 35;
    line_win_image->y -= 2;
  } else {
    // On the right the tag is mirrored to point the other way. The text below is placed from the
    // image's shifted position, so these offsets move both.
    line_win_image->x_scale = -1;
    line_win_image->x -= 34;
  }
  view->insert(line_win_image);
  line_win_label =
      gui::general::text(gui::Entry{win, 1, 1}, line_win_image->x + 20, line_win_image->y + 30, 80,
                         80, table_.font, 20, platform::TextAlign::Left);
  line_win_label->set_color({0, 0, 0, 1});
  view->insert(line_win_label);
}

// Relies on line_index starting at 1 and on each call advancing it by one. Every line stays in the
// view, but the shape and tag members end up holding just the last one.
void PaylineWin::draw_all_lines() {
  for (std::size_t i = 0; i < line_list.size(); ++i) draw_next_line();
}

}  // namespace app::engine::slot_core
