#pragma once
// The blackjack table's control bar: the action buttons, the bet buttons, Deal and Boost, the
// bet and win displays and the loading indicator, in one of four modes.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/nuv-blackjack/twentyonestandard/gui.hpp"
#include "platform/display.hpp"
#include "platform/widgets.hpp"
#include "view/led_new.hpp"

namespace app::engine::nuv_blackjack::lib {

using twentyonestandard::Config;
using twentyonestandard::gui::ButtonName;

// What the console's buttons call on the table.
struct ConsoleMain {
  std::function<void()> deal, hit, stand, double_, split, insurance, bet_increase, bet_decrease,
      boost_button_press;
};

// The options a reply offers for the open hand.
struct Options {
  bool double_ = false, split = false, insurance = false;
};

class Console {
 public:
  // Builds the console at (x, y): the backdrop, both displays, Deal (enabled) and Boost shown.
  Console(const Config& config, ConsoleMain main, float x, float y);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void enable_button(ButtonName name);
  void disable_button(ButtonName name);
  // Every button disabled, the seven besides Deal and Boost hidden with their disabled
  // pictures, the loading indicator removed.
  void reset();
  // Betting: Deal, bet - and bet +, Boost.
  void default_mode();
  // An open hand: Hit and Stand, the offered options, Boost.
  void game_mode(Options options);
  // A request out: nothing responds, the loading indicator shows.
  void loading_mode();
  void bet_update(std::int64_t value);
  void win_update(std::int64_t value);

  ConsoleMain main;
  platform::GroupPtr view;
  float button_spacer = 100;
  platform::ImagePtr hud_background;
  std::array<platform::ButtonPtr, 8> buttons;          // by ButtonName
  std::array<platform::ImagePtr, 8> buttons_disabled;  // by ButtonName
  view::led_new::LedPtr bet_widget, win_widget;
  platform::ButtonPtr boost_button;
  platform::ImagePtr loading_sprite;

  platform::Button& button(ButtonName name) { return *buttons[static_cast<std::size_t>(name)]; }
  platform::Image& disabled(ButtonName name) {
    return *buttons_disabled[static_cast<std::size_t>(name)];
  }
};

}  // namespace app::engine::nuv_blackjack::lib
