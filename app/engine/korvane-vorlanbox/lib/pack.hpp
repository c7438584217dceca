#pragma once
// The bonus board: one box per multiplier of the award in two columns of twelve, and the
// reveal order that decides which multiplier each opened safe shows.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/korvane-vorlanbox/lib/box.hpp"
#include "platform/display.hpp"

namespace app::engine::korvane_vorlanbox {
class MainObject;
}

namespace app::engine::korvane_vorlanbox::lib {

class Vault;

// The positions 1 ... count shuffled by the app's generator, then `won` (1-based) swapped to
// the end.
std::vector<int> reveal_order(int count, int won);

class Pack {
 public:
  // Builds the board with its origin `y` from the screen centre. Rows stand `padding_y` apart,
  // closer only where the last row would otherwise meet `keep_clear` (content coordinates).
  Pack(MainObject& main, float x, float y, const platform::Bounds& keep_clear);
  ~Pack();

  MainObject& main;
  platform::GroupPtr view;                     // in content coordinates
  int box_index = 0;                           // reveals so far
  std::vector<std::unique_ptr<Box>> box_list;  // entry n at n - 1
  std::vector<int> box_selection_list;         // the reveal order, 1-based entries

  // Counts one reveal, marks its box unless it is the last, and returns its multiplier (0 past
  // the last).
  std::int64_t box_mark();
  // Writes the next revealed multiplier followed by "X" into safe `index`.
  void safe_pick(Vault& vault, int index);
};

}  // namespace app::engine::korvane_vorlanbox::lib
