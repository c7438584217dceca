#pragma once
// The keno console: the bet buttons, the bet and win displays, the play button with
// hold-to-auto, the auto button that stops automatic play, and the clear, quick-pick and boost
// buttons. It owns only the auto mode; every other action goes to the scene.

#include <cstdint>
#include <functional>

#include "engine/korvane-keno/lib/config.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "platform/widgets.hpp"
#include "view/led_new.hpp"

namespace app::engine::korvane_keno::lib {

// The console's play modes.
enum class PlayMode { Normal = 0, Auto = 1 };

// What the console's buttons call on the scene.
struct ConsoleMain {
  std::function<void()> bet_decrease, bet_increase, bet_max, play, card_clear, card_shuffle,
      boost_button_press;
};

class Console {
 public:
  // Builds the controls in a group at (x, y); auto mode starts off. Its hold timers run through
  // `lifetime`.
  Console(const Config& c, ConsoleMain main, platform::Lifetime& lifetime, float x, float y);

  // The win display shows 0.
  void reset();
  // Every control but the auto button usable, their disabled looks hidden.
  void enable();
  // Every control but the auto button unusable, their disabled looks shown.
  void disable();
  // The bet display shows the option times the bet modifier.
  void bet_update(std::int64_t option);
  void win_update(std::int64_t credits);
  // Auto mode on or off; the auto button shows exactly while it is on.
  void play_mode(PlayMode mode);

  bool play_auto = false;
  bool play_button_state = false;
  float button_spacer = 0;
  view::led_new::LedPtr bet_widget, win_widget;
  platform::GroupPtr view;
  platform::ButtonPtr bet_decrease_button, bet_increase_button, bet_max_button, play_button,
      auto_button, card_clear_button, card_shuffle_button, boost_button;
  platform::ImagePtr bet_decrease_disabled, bet_increase_disabled, bet_max_disabled, play_disabled,
      card_clear_disabled, card_shuffle_disabled;

 private:
  void play_press();
  void play_release();
  const Config& c_;
  ConsoleMain main_;
  platform::Lifetime& lifetime_;
};

}  // namespace app::engine::korvane_keno::lib
