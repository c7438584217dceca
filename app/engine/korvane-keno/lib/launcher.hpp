#pragma once
// The keno launcher: turns the drawn spots into the animated draw. It builds one ball per drawn
// number, launches them on the title's schedule (200 ms apart, the special delay after a special
// ball), plays the tune and the launch sounds, and reports every landed ball to the scene in
// draw order; the report of the last ball ends the draw, after the tune stopped.

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/korvane-keno/lib/ball.hpp"
#include "engine/korvane-keno/lib/config.hpp"
#include "engine/korvane-keno/lib/skin.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app::engine::korvane_keno::lib {

class Launcher {
 public:
  // Builds the launcher's group at (x, y) with the title's machines; `scene_view` is the group
  // the creature's fire is drawn in, above the scene; `ball_complete` gets every landed ball.
  Launcher(Config& c, std::function<void(Ball&)> ball_complete, platform::Lifetime& lifetime,
           platform::Group& scene_view, platform::Group& game_view, float x, float y,
           platform::SpritePtr special_sprite);
  ~Launcher();

  // Starts a draw of the spots in draw order.
  void launch(const std::vector<Spot*>& spots);
  // Called by each ball as it lands; the last one stops the tune first.
  void ball_complete(Ball& ball);
  // Stops the tune.
  void complete();
  // Removes the balls of the last draw.
  void reset();

  // When ball `index` (1-based) of a draw is due, in ms from `launch`.
  double due_time(int index) const;
  bool is_special(int index) const;

  Config& config;
  platform::Lifetime& lifetime;
  platform::Group& scene_view;
  platform::Group& game_view;
  platform::GroupPtr view;
  skin::Device device;
  platform::SpritePtr special_sprite;
  std::vector<std::unique_ptr<Ball>> ball_list;
  int launch_channel = 0;
  float pan_row_y = 0;  // the pan's stack: the row of the last ball launched
  std::mt19937 random{std::random_device{}()};

 private:
  std::function<void(Ball&)> ball_complete_;
};

}  // namespace app::engine::korvane_keno::lib
