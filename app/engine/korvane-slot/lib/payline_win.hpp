#pragma once
// The win display: one winning line at a time with its caption, stepping every 1500 ms and
// starting over (MODE_ITERATE), or every winning line at once without caption (MODE_ALL).
// Lines are shown in ascending line number.

#include <vector>

#include "assets/gui.hpp"
#include "engine/slot_core/record.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app::engine::korvane_slot::generic_5x5 {
struct Config;
}

namespace app::engine::korvane_slot::lib {

class PaylineWin {
 public:
  static constexpr int DISPLAY_DELAY = 1500;
  static constexpr int MODE_ITERATE = 1;
  static constexpr int MODE_ALL = 2;

  // A new display of the result's winning lines in `mode`; its group is `view`, which the
  // scene inserts into its main group. MODE_ALL draws every line at once.
  PaylineWin(const generic_5x5::Config& config, const slot_core::GameRecord& game,
             const slot_core::Results& result, int mode);
  ~PaylineWin();
  PaylineWin(const PaylineWin&) = delete;
  PaylineWin& operator=(const PaylineWin&) = delete;

  // Draws the first line at once and the next every DISPLAY_DELAY ms until stopped.
  void start();
  // Stops the stepping and removes the line drawn last.
  void stop();
  // Removes the line, tag and tag text drawn last.
  void line_remove();
  void draw_next_line();
  void draw_all_lines();

  platform::GroupPtr view;
  int mode = 0;
  std::vector<slot_core::LineWin> line_list;
  int line_index = 1;
  std::shared_ptr<platform::Line> line_shape;
  platform::ImagePtr line_win_image;
  platform::TextPtr line_win_label;
  assets::gui::ShadowTextPtr line_label;

 private:
  void caption(const std::string& text);
  const generic_5x5::Config& config_;
  const slot_core::GameRecord& game_;
  platform::Lifetime lifetime_;
  platform::TimerId timer_ = 0;
};

}  // namespace app::engine::korvane_slot::lib
