#pragma once
// One drawn ball of a keno draw: built at the start point, launched when due by its title's
// prelude, flown along its title's path onto its spot (or into the pan), highlighted when it
// hit a pick, and reported to the launcher when it lands. Every timer of a ball ends with it, so
// a step that comes due after the ball was removed does nothing.

#include <functional>
#include <memory>

#include "assets/gui.hpp"
#include "engine/korvane-keno/lib/config.hpp"
#include "engine/korvane-keno/lib/spot.hpp"
#include "engine/korvane-keno/lib/ticket.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app::engine::korvane_keno::lib {

class Launcher;

class Ball {
 public:
  // Builds the ball of draw position `index` for `spot` at (x, y) of the launcher's group.
  Ball(Launcher& launcher, Config& c, int index, BallType type, Spot* spot, float x, float y,
       float width, float height);
  ~Ball();
  Ball(const Ball&) = delete;
  Ball& operator=(const Ball&) = delete;

  // Schedules the launch `due_ms` after the draw began: the machine of the ball's type plays
  // (the other one hides for a special ball), the creature takes the ball, or the ball rolls.
  void launch_init(const platform::SpritePtr& machine, const platform::SpritePtr& other,
                   double delay, double due_ms, const platform::SpritePtr& special_sprite);
  // The landing: the highlight of a hit, the creature sent back, the report.
  void complete();
  // The highlight of a hit.
  void matched();

  const int index;
  const BallType type;
  Spot* const spot;
  Point projectile;
  platform::GroupPtr view;
  platform::ImagePtr image, match_image;
  platform::SpritePtr match_decoration_sprite;
  assets::gui::ShadowTextPtr text;
  ColorPair color;
  platform::SpritePtr flint, flint_ball, flint_ball_explosion;
  bool landed = false;

 private:
  void fly();
  void breathe_fire();
  void after(double ms, std::function<void()> fn);
  void draw_number(const ColorPair& colors);
  Launcher& launcher_;
  Config& c_;
  platform::Lifetime lifetime_;
};

}  // namespace app::engine::korvane_keno::lib
