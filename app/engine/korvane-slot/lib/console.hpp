#pragma once
// The slot console: the line-bet, lines, total and win fields, the bet, payline, bet-max and
// spin buttons, the auto button over the spin button during automatic play, and the boost
// button. It holds the play mode; every button calls a handler of the scene. One console per
// visit: the scene builds it when it is created and drops it when hidden.

#include <cstdint>
#include <functional>

#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "platform/widgets.hpp"
#include "view/led_new.hpp"

namespace app::engine::korvane_slot {
namespace generic_5x5 {
struct Config;
}
namespace lib {

// The scene's handlers the buttons call.
struct ConsoleMain {
  std::function<void()> bet_button_press;
  std::function<void()> payline_button_press;
  std::function<void()> bet_max_button_press;
  std::function<void()> play_button_press;
  std::function<void()> boost_button_press;
};

class Console {
 public:
  // Builds the console's group at (x, y), in manual play with the win field at 0.
  Console(ConsoleMain main, const generic_5x5::Config& config, float game_r, float x, float y);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void reset();
  // MODE_NORMAL (0) or MODE_AUTO (1); the auto button shows exactly in automatic play (outside
  // the tutorial, where only the flag changes).
  void play_mode(int mode);
  // The spin button went down: after the hold time a press still held switches to automatic
  // play. A release does not stop that timer.
  void play_press();
  void auto_check();
  // The spin button came up: asks the scene for a spin.
  void play_release();
  // The auto button came up: back to manual play.
  void auto_();
  // Locks / unlocks the console for a spin; the auto button is left alone by both.
  void disable();
  void enable();
  void bet_line_update(std::int64_t value);
  void payline_update(std::int64_t value);
  void win_update(std::int64_t value);
  void bet_total_update(std::int64_t a, std::int64_t b);

  ConsoleMain main;
  platform::GroupPtr view;
  bool play_auto = false;
  bool play_button_state = false;
  view::led_new::LedPtr bet_line_widget, payline_widget, bet_total_widget, win_widget;
  platform::ButtonPtr bet_button, payline_button, bet_max_button, play_button, auto_button,
      boost_button;
  platform::ImagePtr bet_button_disabled, payline_button_disabled, bet_max_button_disabled,
      play_button_disabled;

 private:
  const generic_5x5::Config& config_;
  platform::Lifetime lifetime_;
};

}  // namespace lib
}  // namespace app::engine::korvane_slot
