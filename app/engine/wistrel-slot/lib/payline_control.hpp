#pragma once
// The lines of the animated titles over their reels: one line drawn as three strokes of its
// polyline (white and black 8 wide at 0.2 opacity, the black one point lower, and the line's
// colour 5 wide on top), and the preview of the lines in play, each fading in as the line count
// grows.

#include <map>

#include "engine/slot_core/record.hpp"
#include "engine/wistrel-slot/lib/pack.hpp"
#include "platform/display.hpp"

namespace app::engine::wistrel_slot::lib {

// The polyline of line `n` (1-based): its start points, its cells (moved by its padding) in its
// direction, its end points; every point moved by (dx, dy). Stroke `width`, in `color`.
std::shared_ptr<platform::Line> render_line(const Config& config, const slot_core::GameRecord& game,
                                            int n, float dx, float dy, float width,
                                            platform::Color color);

// The three strokes of line `n` in a new group, not inserted anywhere.
platform::GroupPtr line_group(const Config& config, const slot_core::GameRecord& game, int n);

class PaylineControl {
 public:
  static constexpr double kFadeMs = 300;

  PaylineControl(const Config& config, const slot_core::GameRecord& game);
  ~PaylineControl();
  PaylineControl(const PaylineControl&) = delete;
  PaylineControl& operator=(const PaylineControl&) = delete;

  // The group the preview lines go into; starts an empty preview with a count of 1.
  void init(platform::Group* view);
  // Shows lines 1 to `count`; a count below the last one first clears every line.
  void draw_lines(int count);
  // Removes every preview line; the count stays.
  void clear_lines();

  int line_shape_index = 1;
  std::map<int, platform::GroupPtr> line_shape_list;  // by 1-based line number

 private:
  const Config& config_;
  const slot_core::GameRecord& game_;
  platform::Group* view_ = nullptr;
};

}  // namespace app::engine::wistrel_slot::lib
