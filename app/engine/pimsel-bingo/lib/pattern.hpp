#pragma once
// The pattern display: a small picture of each pattern with its value, animating the states that
// the cards of the last reply anticipate or have won.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assets/gui.hpp"
#include "engine/pimsel-bingo/lib/cell.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app::engine::pimsel_bingo::lib {

class Host;

struct BingoPattern {
  std::vector<int> match_list;  // 1 where the position belongs to the pattern
  int cell_count = 0;
  std::vector<std::unique_ptr<Cell>> cell_list;
  platform::GroupPtr group;
  assets::gui::OutlinedTextPtr index_text;
  std::vector<std::string> animation;  // the states it cycles through, or none
  int animation_index = 1;
  platform::TimerId timer = 0;
};

class PatternBoard {
 public:
  explicit PatternBoard(Host& main) : main_(main) {}
  ~PatternBoard();

  // Builds the patterns at (x, y); returns the group.
  platform::GroupPtr init(float x, float y);
  // Starts the animations of the last reply's enabled cards and counts their pattern wins.
  void list_update();
  // Stops and resets every pattern to its plain look.
  void list_reset();
  // Removes every pattern and the group.
  void list_destroy();

  std::vector<std::unique_ptr<BingoPattern>> list;
  int win_count = 0;
  std::map<int, std::set<std::string>> animation_list;  // pattern number from 1 -> states
  platform::GroupPtr group;

 private:
  void plain(BingoPattern& p);
  void show(BingoPattern& p, const std::string& state);
  void tick(BingoPattern& p);
  void reset(BingoPattern& p);
  Host& main_;
};

}  // namespace app::engine::pimsel_bingo::lib
