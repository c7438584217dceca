#pragma once
// The draw: the intro of the letters, the balls of a base draw and each extra ball flying into
// the tubes, the big ball in the draw window and the extra-ball target. Its group is masked by
// the title's mask, so balls show only where the mask is open.

#include <memory>
#include <vector>

#include "engine/pimsel-bingo/lib/ball.hpp"
#include "engine/pimsel-bingo/lib/balldraw.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app::engine::pimsel_bingo::lib {

class Host;

class Launcher {
 public:
  explicit Launcher(Host& main) : main_(main) {}
  ~Launcher();

  // Builds the draw with its group at (x, y): the mask and the disarmed target.
  platform::GroupPtr init(float x, float y);
  // The intro: a letter every intro step, then the closing sound.
  void intro_init();
  // The base draw of the last reply: a ball at once and one more every launch delay.
  void launch();
  // The last reply's one extra ball, at the position after the last ball drawn.
  void launch_extra();
  // Removes the launched balls and empties the tubes; the big ball stays.
  void reset();
  // Arms a tap on the target (once), which plays an extra ball; `extraball_off` disarms it.
  void extraball_on();
  void extraball_off();
  // A ball has landed: the cards mark it, and the last ball of the reply ends the draw.
  void ball_complete(const Ball& ball);
  // Removes the draw and stops its timers.
  void destroy();

  bool intro_running() const { return intro_timer != 0; }
  bool armed() const { return extraball_listener != 0; }

  std::vector<std::unique_ptr<Ball>> ball_list;
  int ball_index = 0;
  int column_index = 0;
  platform::Point position_source, position_target;
  std::unique_ptr<BallDraw> balldraw;
  std::shared_ptr<platform::Rect> extraball_button;
  platform::ListenerId extraball_listener = 0;
  int intro_index = 0;
  platform::TimerId intro_timer = 0;
  platform::TimerId launch_timer = 0;
  platform::GroupPtr group;

 private:
  void intro_step();
  void intro_end();
  void open_tube();
  void launch_one();
  void launch_chain();
  void big_ball(BallKind kind, int value, const std::string& letter, Leave leave);
  Host& main_;
};

}  // namespace app::engine::pimsel_bingo::lib
