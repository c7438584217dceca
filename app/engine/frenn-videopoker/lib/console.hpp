#pragma once
// The video-poker console: bet down, bet up and MAX, the BET and WIN displays, DEAL and DRAW in
// one place, and the shared boost button. Its look follows the hand's phase, read from the
// scene's flags; its buttons call the scene's actions.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/display.hpp"
#include "platform/widgets.hpp"
#include "view/led_new.hpp"

namespace app::engine::frenn_videopoker {

namespace jacksorbetter {
struct Config;
}

namespace lib {

// What the console reads and calls of the scene.
struct ConsoleMain {
  std::function<void()> bet_decrease, bet_increase, bet_max, deal, draw, boost_button_press;
  std::function<bool()> deal_isclicked, draw_isclicked;
};

class Console {
 public:
  // Builds the console's group at (x, y), in the ready look; the caller inserts `view`.
  Console(const jacksorbetter::Config& config, ConsoleMain main, float x, float y);

  // Every button stops responding; the disabled faces of the phase show.
  void disable();
  // The ready look: DEAL shown, bet and boost buttons responding.
  void enable();
  // Shows the button `<name>_button` ("deal" or "draw") and lets it respond.
  void enable_button(const std::string& name);
  void bet_update(std::int64_t value);
  void win_update(std::int64_t value);

  ConsoleMain main;
  platform::GroupPtr view;
  float button_spacer = 100;
  platform::ImagePtr background;
  platform::ButtonPtr bet_decrease_button, bet_increase_button, bet_max_button, deal_button,
      draw_button, boost_button;
  platform::ImagePtr bet_decrease_button_disabled, bet_increase_button_disabled,
      bet_max_button_disabled, deal_button_disabled, draw_button_disabled;
  view::led_new::LedPtr bet_widget, win_widget;
};

}  // namespace lib
}  // namespace app::engine::frenn_videopoker
