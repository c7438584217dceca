#pragma once
// The reel console: the line-bet, lines, total and win fields, the bet, payline, bet-max and
// spin buttons, the auto button over the spin button during automatic play, and the boost
// button, placed by the engine's layout table. It holds the play mode; every button calls a
// handler of the scene. One console per visit: the scene builds it when it is created and
// drops it when hidden.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/slot_core/console_skin.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "platform/widgets.hpp"
#include "view/led_new.hpp"

namespace app::engine::slot_core {

enum class PlayMode { Normal, Auto };

// The scene's handlers the buttons call.
struct ConsoleMain {
  std::function<void()> bet_button_press;
  std::function<void()> payline_button_press;
  std::function<void()> bet_max_button_press;
  std::function<void()> play_button_press;
  std::function<void()> boost_button_press;
};

// A point in the console's group that follows the screen's right edge: (per_r * game_r + x, y).
struct ConsolePlace {
  float per_r = 0;
  float x = 0;
  float y = 0;
};

// An LED field: its kind, its digits and where it stands.
struct ConsoleField {
  const char* kind = "";
  int digits = 1;
  ConsolePlace at;
};

// Whether `disable` locks the spin button with the others or leaves it usable.
enum class SpinWhenDisabled { Locked, Usable };
// Whether the LED fields show the values handed to them or stay dark.
enum class ConsoleFields { Shown, Dark };
// Whether the boost button is shown; a hidden one is still enabled and disabled with the rest.
enum class BoostButton { Shown, Hidden };

// Where an engine puts its console's pieces; buttons by their top-left corner.
struct ConsoleLayout {
  ConsoleField bet_line, payline, bet_total, win;
  ConsolePlace bet_button, payline_button, bet_max_button, play_button, boost_button;
  int auto_timeout = 1000;  // ms a held spin button takes to start automatic play
  SpinWhenDisabled spin_when_disabled = SpinWhenDisabled::Locked;
  ConsoleFields fields = ConsoleFields::Shown;
  BoostButton boost = BoostButton::Shown;
};

class Console {
 public:
  // Builds the console's group at (x, y) by `layout` for a screen whose right edge is at
  // `game_r`, in manual play with the win field at 0.
  Console(ConsoleMain main, const ConsoleLayout& layout, float game_r, float x, float y,
          const console_skin::Skin& skin = console_skin::kShared);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Sets the win field to 0 (nothing on a console whose fields stay dark).
  void reset();
  // Sets the play mode; the auto button shows exactly in automatic play (outside the tutorial,
  // where only the mode changes).
  void play_mode(PlayMode mode);
  // The spin button went down: after the hold time a press still held switches to automatic
  // play. A release does not stop that timer.
  void play_press();
  // Switches to automatic play when the spin button is still down.
  void auto_check();
  // The spin button came up: asks the scene for a spin.
  void play_release();
  // The auto button came up: back to manual play.
  void auto_();
  // Locks / unlocks the console for a spin; the auto button is left alone by both, and so is
  // the spin button by `disable` on a layout that keeps it usable.
  void disable();
  void enable();
  // Set the line-bet, lines and win fields; a console whose fields stay dark ignores these.
  void bet_line_update(std::int64_t value);
  void payline_update(std::int64_t value);
  void win_update(std::int64_t value);
  // Sets the total field to a × b (blank when it does not fit).
  void bet_total_update(std::int64_t a, std::int64_t b);

  // The option the next spin request carries: none until the first spin of the run, then
  // what the scene last set. It outlives the console, for the whole run.
  static const std::optional<std::string>& reelstop_option();
  // Sets the option for the next spin request.
  static void set_reelstop_option(std::string option);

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
  int auto_timeout_ = 1000;
  SpinWhenDisabled spin_when_disabled_ = SpinWhenDisabled::Locked;
  ConsoleFields fields_ = ConsoleFields::Shown;
  platform::Lifetime lifetime_;
};

}  // namespace app::engine::slot_core
