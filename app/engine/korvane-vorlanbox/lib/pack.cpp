/*
 * Lays out the board of multipliers and hands them out one at a time as safes open. The
 * constructor fixes the reveal order once, and each `safe_pick` steps `box_index` through it by
 * way of `box_mark` and writes the value into the safe. Entries of the order count from 1, while
 * the vectors they point into count from 0.
 */
#include "engine/korvane-vorlanbox/lib/pack.hpp"

#include <algorithm>
#include <numeric>

#include "engine/korvane-vorlanbox/lib/vault.hpp"
#include "engine/korvane-vorlanbox/main.hpp"
#include "engine/korvane-vorlanbox/pelmora/config.hpp"
#include "parameter.hpp"
#include "util/functions.hpp"

namespace app::engine::korvane_vorlanbox::lib {

std::vector<int> reveal_order(int count, int won) {
  std::vector<int> order(static_cast<std::size_t>(std::max(0, count)));
  std::iota(order.begin(), order.end(), 1);
  util::functions::shuffle(order);
  auto it = std::find(order.begin(), order.end(), won);
  // The swap keeps every position exactly once: with `won` 2, a shuffled 2, 4, 1, 3 becomes 3, 4,
  // 1, 2. A `won` outside 1 ... `count` is not found and leaves the shuffle as it is.
  if (it != order.end()) std::iter_swap(it, order.end() - 1);
  return order;
}

namespace {

// The least room between the board's last row and what it keeps clear of.
constexpr float kClearGap = 4;

float column_x(int n) {
  const Parameter& p = parameter();
  return n % 2 == 1 ? p.game_l + 80 : p.game_r - 75;
}

// The row spacing: `padding` unless a box of the last row would then meet `keep_clear`.
float row_spacing(float top, float padding, int count, const platform::Bounds& keep_clear) {
  const int rows = (count + 1) / 2;
  if (rows < 2) return padding;
  const float last_y = top + padding * static_cast<float>(rows - 1);
  bool meets = false;
  // Starts at the left box of the last row: 24 boxes give 12 rows and test 23 and 24, while 23
  // boxes test only 23.
  for (int n = 2 * rows - 1; n <= count; ++n) {
    const float x = column_x(n);
    meets = meets || (x + kBoxImageWidth / 2 > keep_clear.x_min &&
                      x - kBoxImageWidth / 2 < keep_clear.x_max &&
                      last_y + kBoxImageHeight / 2 + kClearGap > keep_clear.y_min &&
                      last_y - kBoxImageHeight / 2 < keep_clear.y_max);
  }
  if (!meets) return padding;
  // Solved so that the last row's lower edge ends `kClearGap` above `keep_clear`; without room the
  // clamp gives 0.
  const float room = keep_clear.y_min - kClearGap - kBoxImageHeight / 2 - top;
  return std::clamp(room / static_cast<float>(rows - 1), 0.f, padding);
}

}  // namespace

Pack::Pack(MainObject& m, float, float y, const platform::Bounds& keep_clear) : main(m) {
  const pelmora::Config& c = *main.config;
  view = platform::display::new_group();
  view->name = "pack";
  const int count = static_cast<int>(main.bonus_list.size());
  box_selection_list = reveal_order(count, main.bonus_index);
  const float top = c.center_y + 2 * y;
  const float spacing = row_spacing(top, c.pack.padding_y, count, keep_clear);
  for (int n = 1; n <= count; ++n) {
    // Two entries share a row, odd left and even right: entry 5 stands left in row 3.
    const int row = (n + 1) / 2;
    const float bx = column_x(n);
    const float by = top + spacing * static_cast<float>(row - 1);
    box_list.push_back(
        std::make_unique<Box>(*this, main.bonus_list[static_cast<std::size_t>(n - 1)], bx, by,
                              c.pack.box_width, c.pack.box_height, c.font_default));
    view->insert(box_list.back()->view);
  }
}

Pack::~Pack() {
  view->remove_self();
}

std::int64_t Pack::box_mark() {
  if (box_index >= static_cast<int>(box_selection_list.size())) return 0;
  ++box_index;
  const int entry = box_selection_list[static_cast<std::size_t>(box_index - 1)];
  Box& box = *box_list[static_cast<std::size_t>(entry - 1)];
  if (box_index < static_cast<int>(box_selection_list.size())) box.mark();
  return box.index;
}

void Pack::safe_pick(Vault& vault, int index) {
  vault.safe(index).content_text->set_text(std::to_string(box_mark()) + "X");
}

}  // namespace app::engine::korvane_vorlanbox::lib
