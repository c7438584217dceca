/*
 * Swings four arrows about a point by way of one shared distance: a repeating timer changes it by
 * a step and place() turns it into four positions, so the arrows stay symmetrical.
 */
#include "engine/pimsel-bingo/lib/alert.hpp"

#include "assets/gui.hpp"
#include "engine/pimsel-bingo/partyhall/config.hpp"

namespace app::engine::pimsel_bingo::lib {

namespace gen = assets::gui::general;

Alert::Alert(const partyhall::Config& config, platform::Group& parent, platform::Lifetime& timers,
             float x, float y, float near, float far)
    : distance_in(-near),
      distance_out(-far),
      speed(config.alert.speed),
      time(config.alert.time),
      x_(x),
      y_(y),
      distance_(far),
      timers_(timers) {
  arrows = {gen::arrow_left_image(0, 0), gen::arrow_right_image(0, 0), gen::arrow_left_image(0, 0),
            gen::arrow_right_image(0, 0)};
  arrows[0]->rotation = -90;  // above, pointing down
  arrows[3]->rotation = -90;  // below, pointing up
  for (auto& a : arrows) {
    a->name = "extraball-arrow";
    parent.insert(a);
  }
  place();
}

Alert::~Alert() {
  destroy();
}

void Alert::place() {
  arrows[0]->x = x_;
  arrows[0]->y = y_ - distance_;
  arrows[1]->x = x_ - distance_;
  arrows[1]->y = y_;
  arrows[2]->x = x_ + distance_;
  arrows[2]->y = y_;
  arrows[3]->x = x_;
  arrows[3]->y = y_ + distance_;
}

void Alert::transition_translate() {
  if (timer) return;
  direction = 1;
  timer = platform::timer::perform_with_delay(
      time,
      [this](const platform::TimerEvent&) {
        // The bounds are stored negated, so -distance_in is `near` and -distance_out is `far`. The
        // turn comes on the tick after a bound has been passed: with near 100, far 120 and speed 5
        // the distance runs from 120 down to 95, then up to 125 and back.
        if (distance_ < -distance_in) direction = -1;
        if (distance_ > -distance_out) direction = 1;
        distance_ -= speed * static_cast<float>(direction);
        place();
      },
      0, &timers_);
}

void Alert::destroy() {
  // The callback holds `this`, so the timer has to end before the alert does.
  if (timer) platform::timer::cancel(timer);
  timer = 0;
  for (auto& a : arrows)
    if (a) a->remove_self();
}

}  // namespace app::engine::pimsel_bingo::lib
