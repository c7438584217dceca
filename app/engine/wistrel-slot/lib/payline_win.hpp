#pragma once
// The win display of the animated titles: the winning lines of a spin over the reels, pulsing.
// WinDisplay::Iterate shows one line at a time with its caption, the next every 1500 ms, and
// starts over after the last; WinDisplay::All draws every line at once and asks the scene to go
// on every 1500 ms. A spin that also won by scatters hands off to the scatter display instead,
// once, after the last line.

#include <functional>
#include <vector>

#include "engine/slot_core/payline.hpp"
#include "engine/slot_core/record.hpp"
#include "engine/wistrel-slot/lib/pack.hpp"
#include "engine/wistrel-slot/lib/text.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app::engine::wistrel_slot::lib {

// Where the display hands control back to the scene.
struct WinHandOff {
  std::function<void()> check_scatters;
  std::function<void()> check_auto;
};

class PaylineWin {
 public:
  static constexpr int DISPLAY_DELAY = 1500;
  static constexpr float kPulseStep = 0.025f;

  // Prepares the display of the result's winning lines (ascending line number) and starts the
  // pulse; WinDisplay::All draws every line now. `view` is for the scene to insert.
  PaylineWin(const Config& config, const slot_core::GameRecord& game,
             const slot_core::Results& result, slot_core::WinDisplay mode, WinHandOff hand_off);
  ~PaylineWin();
  PaylineWin(const PaylineWin&) = delete;
  PaylineWin& operator=(const PaylineWin&) = delete;

  // Starts the tick (Iterate: the first line at once); nothing while a tick runs.
  void start();
  // Ends the tick (removing the line drawn last) and the pulse.
  void stop();
  // Removes the line drawn last.
  void line_remove();
  // One tick: the next line, a wrap to the first, or the hand-off.
  void draw_next_line();
  void draw_all_lines();

  // The caption of a line win: "4x Wild pays 1,234,567!".
  static std::string caption(const slot_core::GameRecord& game, const slot_core::LineWin& w);

  platform::GroupPtr view;
  platform::GroupPtr lines_view;
  slot_core::WinDisplay mode;
  std::vector<slot_core::LineWin> line_list;
  int line_index = 1;
  platform::GroupPtr line_shape;
  std::shared_ptr<platform::EmbossedText> line_label;

 private:
  void pulse();
  const Config& config_;
  const slot_core::GameRecord& game_;
  std::int64_t scatter_win_ = 0;
  WinHandOff hand_off_;
  platform::Lifetime lifetime_;
  platform::TimerId timer_ = 0;
  platform::ListenerId pulse_ = 0;
};

}  // namespace app::engine::wistrel_slot::lib
