#pragma once
// Paylines over the reels: the preview of the lines in play, and the win display, which shows
// one winning line at a time with its caption, stepping every 1500 ms (WinDisplay::Iterate),
// or every winning line at once (WinDisplay::All). Lines are shown in ascending line number.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/gui.hpp"
#include "engine/slot_core/geometry.hpp"
#include "engine/slot_core/record.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app::engine::slot_core {

// Payline n (1-based) as the preview and the win display draw it: from its tab through its
// cells, stroke 5 in the line's colour at alpha 0.64. Not yet in any group.
std::shared_ptr<platform::Line> render_line(const LineTable& table, const GameRecord& game, int n);

class PaylineControl {
 public:
  PaylineControl(LineTable table, const GameRecord& game);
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
  LineTable table_;
  const GameRecord& game_;
  platform::Group* view_ = nullptr;
};

enum class WinDisplay { Iterate = 1, All = 2 };

// When the win display shows a caption.
enum class Caption { WhenIterating, Never };
// Whether each drawn line carries its win tag.
enum class Tags { Shown, Hidden };

// How a win display dresses its lines and what it does after the last one.
struct WinPolicy {
  Caption caption = Caption::WhenIterating;
  Tags tags = Tags::Shown;
  std::string caption_end;  // put after "<count>x <symbol> pays <win>"
  // Called once a stepping pass has shown every line; the stepping then stops with the last
  // line on. None: the display starts over.
  std::function<void()> pass_end;
};

class PaylineWin {
 public:
  static constexpr int DISPLAY_DELAY = 1500;

  // A new display of the result's winning lines; its group is `view`, which the scene inserts
  // into its main group. WinDisplay::All draws every line at once.
  PaylineWin(LineTable table, const GameRecord& game, const Results& result, WinDisplay mode,
             WinPolicy policy = {});
  ~PaylineWin();
  PaylineWin(const PaylineWin&) = delete;
  PaylineWin& operator=(const PaylineWin&) = delete;

  // Draws the first line at once and the next every DISPLAY_DELAY ms until stopped.
  void start();
  // Stops the stepping and removes the line drawn last.
  void stop();
  // Removes the line, tag and tag text drawn last.
  void line_remove();
  // Draws the next winning line (Algorithms of the display: steps, wraps or hands off).
  void draw_next_line();
  // Draws every winning line.
  void draw_all_lines();

  platform::GroupPtr view;
  WinDisplay mode = WinDisplay::Iterate;
  std::vector<LineWin> line_list;
  int line_index = 1;
  std::shared_ptr<platform::Line> line_shape;
  platform::ImagePtr line_win_image;
  platform::TextPtr line_win_label;
  assets::gui::ShadowTextPtr line_label;

 private:
  void caption(const std::string& text);
  // A stepping pass has shown its last line and hands off.
  bool pass_over() const;
  void draw_tag(platform::Point label, const std::string& win);
  LineTable table_;
  const GameRecord& game_;
  WinPolicy policy_;
  platform::Lifetime lifetime_;
  platform::TimerId timer_ = 0;
};

}  // namespace app::engine::slot_core
