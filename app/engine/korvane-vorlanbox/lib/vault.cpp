/*
 * Places the numbered safes and applies requests to lists of them. Construction puts each safe at
 * a start point and glides it to its home point; later `organize` moves a list to the points of a
 * `Layout` and calls the main object once the last one has arrived. Glow, open, win and tap
 * requests go on to the single `Safe` objects, whose listeners carry the sequence further. The
 * lists hold safe numbers, counted from 1.
 */
#include "engine/korvane-vorlanbox/lib/vault.hpp"

#include <algorithm>

#include "engine/korvane-vorlanbox/main.hpp"
#include "engine/korvane-vorlanbox/pelmora/config.hpp"

namespace app::engine::korvane_vorlanbox::lib {

namespace {

constexpr int kPerRow = 6;
// The row tables have four entries, so with six safes a row a number must lie in 1 ... 24.
constexpr float kStartRowDy[4] = {0, 100, 215, 315};
constexpr float kStartRowDx[4] = {0, 20, 0, 20};
constexpr float kHomeRowDx[4] = {-11, 10, -10, 10};

}  // namespace

platform::Point safe_start(int number, float x, float y) {
  const int row = (number - 1) / kPerRow, col = (number - 1) % kPerRow;
  return {x + kStartRowDx[row] + 100.f * static_cast<float>(col), y + kStartRowDy[row]};
}

// Extra gaps after the third column and the second row split the grid into four blocks of six.
// Safe 16 is row 2, column 3: dx = -10 + 294 + 50 = 334 and dy = -16 + 212 + 30 = 226.
platform::Point safe_home(int number, float x, float y) {
  const int row = (number - 1) / kPerRow, col = (number - 1) % kPerRow;
  const float dx = kHomeRowDx[row] + 98.f * static_cast<float>(col) + (col >= 3 ? 50.f : 0.f);
  const float dy = -16.f + 106.f * static_cast<float>(row) + (row >= 2 ? 30.f : 0.f);
  return {x + dx, y + dy};
}

std::vector<platform::Point> layout_points(std::size_t count, const pelmora::Layout& l) {
  std::vector<platform::Point> out;
  out.reserve(count);
  float x = l.x_init, y = l.y_init;
  for (std::size_t k = 1; k <= count; ++k) {
    out.push_back({x, y});
    x += l.x_offset;
    // After `k` points the changes apply to point `k` + 1: with 3 columns, point 4 starts the
    // second row. The stagger below must follow this wrap, which would otherwise overwrite its
    // shift. A `column_count` of 0 means one unbroken row and also keeps the remainder from
    // dividing by zero.
    if (l.column_count > 0 && k % static_cast<std::size_t>(l.column_count) == 0) {
      x = l.x_set_column;
      y += l.y_offset_column;
    }
    for (int s : l.stagger_list)
      if (static_cast<std::size_t>(s) == k) x += l.x_offset_row;
  }
  return out;
}

Vault::Vault(MainObject& m, float x, float y) : main(m) {
  view = platform::display::new_group();
  view->name = "vault";
  const int count = main.config->vault.safe_count;
  for (int n = 1; n <= count; ++n) {
    const platform::Point start = safe_start(n, x, y);
    safe_list.push_back(std::make_unique<Safe>(main, n, start.x, start.y));
    view->insert(safe_list.back()->view);
  }
  for (int n = 1; n <= count; ++n) {
    const platform::Point home = safe_home(n, x, y);
    safe(n).transition(home.x, home.y, 1, 1, kGlideMs, nullptr);
  }
}

Vault::~Vault() {
  safe_list.clear();
  view->remove_self();
}

void Vault::group_glow(const std::vector<int>& list) {
  for (int n : list) safe(n).animate("glowsafe");
}

void Vault::group_open(const std::vector<int>& list) {
  for (int n : list) safe(n).animate("opensafe");
}

void Vault::animation_listener_clear(const std::vector<int>& list) {
  for (int n : list) safe(n).animation_listener_clear();
}

void Vault::organize(const std::vector<int>& list, const pelmora::Layout& layout, bool groups) {
  const auto points = layout_points(list.size(), layout);
  // The vault has one pair of counters, so a new call must wait until the previous moves have
  // finished, or their arrivals would be counted here. An empty list starts no move and so never
  // reports completion.
  organize_index = 0;
  organize_count = static_cast<int>(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    safe(list[i]).transition(points[i].x, points[i].y, layout.scale, layout.scale, kOrganizeMs,
                             [this, groups] {
                               if (++organize_index != organize_count) return;
                               if (groups)
                                 main.group_selection_complete();
                               else
                                 main.safe_selection_complete();
                             });
  }
}

void Vault::group_organize(const std::vector<int>& list, const pelmora::Layout& layout) {
  organize(list, layout, true);
}

void Vault::safe_organize(const std::vector<int>& list, const pelmora::Layout& layout) {
  organize(list, layout, false);
}

void Vault::group_buttonize(const std::vector<int>& list) {
  // The tap passes the place in the list, not the safe's number: in the list 5, 11 a tap on safe
  // 11 passes 2.
  for (std::size_t i = 0; i < list.size(); ++i) safe(list[i]).buttonize(static_cast<int>(i) + 1);
}

void Vault::tap_listener_clear(const std::vector<int>& list) {
  for (int n : list) safe(n).tap_listener_clear();
}

void Vault::safe_open(int n, Advance advance) {
  safe(n).animate("opensafe", advance, OpenMode::Plain);
}

void Vault::safe_open_last(int n, Advance advance) {
  safe(n).animate("opensafe", advance, OpenMode::Last);
}

void Vault::safe_win(int n) {
  safe(n).animate("winsafe", Advance::No, OpenMode::Winner);
}

void Vault::group_remove(const std::vector<int>& list) {
  // Only the views go; the `Safe` objects stay in `safe_list`, which keeps the numbering of the
  // others intact.
  for (int n : list) safe(n).remove();
}

}  // namespace app::engine::korvane_vorlanbox::lib
