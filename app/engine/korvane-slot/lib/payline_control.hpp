#pragma once
// The preview of the lines in play: lines 1 to n drawn over the reels.

#include <vector>

#include "platform/display.hpp"

namespace app::engine::slot_core {
struct GameRecord;
}
namespace app::engine::korvane_slot::generic_5x5 {
struct Config;
}

namespace app::engine::korvane_slot::lib {

// Payline n (1-based) as drawn by the preview and the win display: from its label point through
// its cells, stroke 5 in the line's colour at alpha 0.64. Not yet in any group.
std::shared_ptr<platform::Line> render_line(const generic_5x5::Config& config,
                                            const slot_core::GameRecord& game, int n);

class PaylineControl {
 public:
  PaylineControl(const generic_5x5::Config& config, const slot_core::GameRecord& game);
  ~PaylineControl();
  PaylineControl(const PaylineControl&) = delete;
  PaylineControl& operator=(const PaylineControl&) = delete;

  // The group that receives the preview.
  void init(platform::Group* view);
  // Draws lines 1 to n (at most the game's lines) and keeps them.
  void draw_lines(int n);
  // Removes every kept line.
  void clear_lines();

  std::vector<std::shared_ptr<platform::Line>> line_shape_list;

 private:
  const generic_5x5::Config& config_;
  const slot_core::GameRecord& game_;
  platform::Group* view_ = nullptr;
};

}  // namespace app::engine::korvane_slot::lib
