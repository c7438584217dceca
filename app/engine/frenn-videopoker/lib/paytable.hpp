#pragma once
// The pay table above the cards: the hand names and each level's pays over a background that
// follows the bet level, and one win-level line per row that marks the rank just shown.

#include <array>
#include <string>

#include "engine/frenn-videopoker/jacksorbetter/config.hpp"
#include "platform/display.hpp"

namespace app::engine::frenn_videopoker::lib {

class Paytable {
 public:
  // Builds the table's group at (x, y) with the background `paytable0` and every line hidden;
  // the caller inserts `view`.
  Paytable(const jacksorbetter::Config& config, float x, float y);

  // Shows `paytable/<name>.png` behind the lines and texts.
  void update(const std::string& name);
  // Shows the line of `row` (1..9); other rows are ignored.
  void show_winlevel_line(int row);
  // Hides all nine lines.
  void remove_winlevel_line();

  platform::GroupPtr view;
  platform::ImagePtr paytable_background;
  std::array<platform::TextPtr, jacksorbetter::kRows> levels_list;
  std::array<std::shared_ptr<platform::Line>, jacksorbetter::kRows> winline_list;

 private:
  const jacksorbetter::Config& config_;
};

}  // namespace app::engine::frenn_videopoker::lib
