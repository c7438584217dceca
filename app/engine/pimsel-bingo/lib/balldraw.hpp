#pragma once
// The big ball in the draw window: a letter of the intro or the number just drawn. It enters
// from above; one that leaves goes on downwards and is removed.

#include <string>

#include "platform/display.hpp"

namespace app::engine::pimsel_bingo {
namespace partyhall {
struct Config;
}
namespace lib {

enum class BallKind { Letter, Number };
enum class Leave { Stay, AfterArriving };

class BallDraw {
 public:
  // A hidden big ball of the letter `letter` or the number `value`, in `parent`.
  BallDraw(const partyhall::Config& config, platform::Group& parent, BallKind kind, int index,
           int value, const std::string& letter);
  ~BallDraw();
  // Places the ball above the window, shows it and lets it enter; when `leave` says so it leaves
  // once it has arrived.
  void transition_init(Leave leave);
  // Leaves downwards and is removed.
  void transition_out();
  // Removes it at once.
  void destroy();

  BallKind kind;
  int index;
  int value;
  std::string letter;
  platform::GroupPtr group;
  bool arrived = false;

 private:
  const partyhall::Config& config_;
};

}  // namespace lib
}  // namespace app::engine::pimsel_bingo
