#pragma once
// The bingo console: the bet buttons, the BET and WIN amounts, PLAY with its hold for auto play,
// AUTO that ends it, and the boost button.

#include <cstdint>

#include "assets/gui.hpp"
#include "platform/display.hpp"
#include "platform/widgets.hpp"

namespace app::engine::pimsel_bingo::lib {

class Host;

// Whether games follow one another by themselves.
enum class PlayMode { Normal = 0, Auto = 1 };

class Console {
 public:
  explicit Console(Host& main) : main_(main) {}
  ~Console();

  // Builds the console out of auto mode with a WIN of 0 at (x, y); returns its group.
  platform::GroupPtr init(float x, float y);
  // WIN back to 0, the cards' texts refreshed.
  void reset() { win_update(0); }
  void play_mode(PlayMode mode);
  void disable();
  void enable();
  // BET shows the option times the stake modifier; the cards follow while no extra ball is
  // offered.
  void bet_update(std::int64_t option);
  // WIN shows the value; the cards show their win or bet texts.
  void win_update(std::int64_t value);

  void play_press();
  void play_release();
  void auto_check();
  void auto_release();

  bool play_auto = false;
  bool play_button_state = false;
  platform::GroupPtr view;
  platform::ButtonPtr bet_decrease_button, bet_increase_button, play_button, auto_button;
  platform::ImagePtr bet_decrease_disabled, bet_increase_disabled, play_disabled;
  platform::ButtonPtr boost_button;
  assets::gui::OutlinedTextPtr bet_label, bet_text, win_label, win_text;

 private:
  Host& main_;
  float bet_label_scale_ = 1, win_label_scale_ = 1;  // the labels' scales as built
};

}  // namespace app::engine::pimsel_bingo::lib
