/*
 * Moves a ball's group with a tween while a separate one-shot timer of the same length decides
 * when the ball has landed and reports it.
 */
#include "engine/pimsel-bingo/lib/ball.hpp"

#include "engine/pimsel-bingo/partyhall/config.hpp"
#include "engine/pimsel-bingo/partyhall/gui.hpp"
#include "platform/transition.hpp"

namespace app::engine::pimsel_bingo::lib {

Ball::Ball(const partyhall::Config& config, platform::Group& parent, int i, int v, float x, float y)
    : index(i), value(v), config_(config) {
  group = platform::display::new_group(&parent);
  group->name = "ball-" + std::to_string(i);
  group->x = x;
  group->y = y;
  group->x_scale = group->y_scale = config.ball.scale;
  group->insert(partyhall::gui::ball_image(config, v, 0, 0));
}

Ball::~Ball() {
  // The landing callback holds `this`; left running, it would reach a destroyed ball.
  if (landing) platform::timer::cancel(landing);
  group->remove_self();
}

void Ball::launch(float x, float y, platform::Lifetime& timers,
                  std::function<void(const Ball&)> landed) {
  platform::TweenParams t;
  t.x = x;
  t.y = y;
  t.time = config_.launcher.launch_time;
  platform::transition::to(group, std::move(t));
  landing = platform::timer::perform_with_delay(
      config_.launcher.launch_time,
      [this, x, y, landed = std::move(landed)](const platform::TimerEvent&) {
        landing = 0;
        // The tween may still be short of its end when the timer fires, so it is stopped and the
        // exact target set by hand.
        platform::transition::cancel(group.get());
        group->x = x;
        group->y = y;
        landed(*this);
      },
      1, &timers);
}

}  // namespace app::engine::pimsel_bingo::lib
