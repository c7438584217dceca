/*
 * Builds the slot's control panel and turns touches on it into calls to the scene's handlers. The
 * constructor lays out fields and buttons in one group, with positions derived from game_r, and
 * lays a hidden disabled face over four of the buttons. Holding the spin button starts a timer
 * that may switch to automatic play, while releasing it asks for a spin; play_auto carries the
 * chosen mode to whoever reads it. The scene locks and unlocks the panel around a spin and pushes
 * new numbers into the fields.
 */
#include "engine/korvane-slot/lib/console.hpp"

#include <cstdint>

#include "assets/gui.hpp"
#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "engine/korvane-slot/5x5_generic/gui.hpp"
#include "util/game_process.hpp"

namespace app::engine::korvane_slot::lib {

namespace skin = generic_5x5::gui;
namespace led = view::led_new;

namespace {

// Calls a handler of the scene when it is set.
std::function<void(const platform::TouchEvent&)> call(const std::function<void()>& fn) {
  // Captures the handler by reference, so a handler assigned to main later is the one called; fn
  // must therefore be a member that lives as long as the button, not a temporary.
  return [&fn](const platform::TouchEvent&) {
    if (fn) fn();
  };
}

platform::Point centre_of(const platform::Button& b) {
  // Shifts from the anchor to the middle: a button at x 10, 100 wide, with anchor 0 gives 10 + 100
  // * 0.5 = 60, and with anchor 0.5 the shift is zero.
  return {b.x + b.width() * (0.5f - b.anchor_x), b.y + b.height() * (0.5f - b.anchor_y)};
}

// A disabled face over its button, hidden.
platform::ImagePtr face_over(platform::Group& group, const platform::Button& button,
                             platform::ImagePtr (*make)(float, float)) {
  // The face is placed by the button's centre so that the two line up whatever anchor the button
  // uses.
  const auto c = centre_of(button);
  auto face = make(c.x, c.y);
  face->visible = false;
  group.insert(face);
  return face;
}

}  // namespace

Console::Console(ConsoleMain handlers, const generic_5x5::Config& config, float game_r, float x,
                 float y)
    : main(std::move(handlers)), config_(config) {
  view = platform::display::new_group(nullptr);
  view->x = x;
  view->y = y;
  auto add = [this](const platform::ObjectPtr& o) { view->insert(o); };

  bet_line_widget =
      led::new_("bet_line", 3, -game_r / 2 + 130, 40, 0, 0, skin::bet_line_background);
  add(bet_line_widget->view);
  bet_button = skin::bet_button(-game_r / 2 + 185, 0, call(main.bet_button_press));
  add(bet_button);
  bet_button_disabled = face_over(*view, *bet_button, skin::bet_button_disabled);

  payline_widget = led::new_("payline", 2, -game_r / 4 + 65, 40, 0, 0, skin::payline_background);
  add(payline_widget->view);
  payline_button = skin::payline_button(-game_r / 4 + 105, 0, call(main.payline_button_press));
  add(payline_button);
  payline_button_disabled = face_over(*view, *payline_button, skin::payline_button_disabled);

  bet_max_button = skin::bet_max_button(-45, 0, call(main.bet_max_button_press));
  add(bet_max_button);
  bet_max_button_disabled = face_over(*view, *bet_max_button, skin::bet_max_button_disabled);

  bet_total_widget =
      led::new_("bet_total", 4, game_r / 4 - 100, 40, 0, 0, skin::bet_total_background);
  add(bet_total_widget->view);
  win_widget = led::new_("win", 6, game_r / 4 + 30, 40, 0, 0, skin::win_background);
  add(win_widget->view);

  play_button = skin::play_button(
      game_r / 2 - 135, 0, [this](const platform::TouchEvent&) { play_press(); },
      [this](const platform::TouchEvent&) { play_release(); });
  add(play_button);
  play_button_disabled = face_over(*view, *play_button, skin::play_button_disabled);

  // Shares the spin button's position, so only its visibility and enabled state decide whether it
  // takes part.
  auto_button =
      skin::auto_button(game_r / 2 - 135, 0, [this](const platform::TouchEvent&) { auto_(); });
  add(auto_button);

  boost_button =
      assets::gui::console::boost_button(game_r - 560, -470, call(main.boost_button_press));
  add(boost_button);

  play_auto = false;
  auto_button->visible = false;
  auto_button->set_enabled(false);
  win_update(0);
}

Console::~Console() {
  // The hold timer's callback captures this and is tied to lifetime_, so the lifetime ends before
  // the members it reads are destroyed.
  lifetime_.end();
  if (view) view->remove_self();
}

void Console::reset() {
  win_update(0);
}

void Console::play_mode(int mode) {
  // A mode that equals neither constant leaves the flag as it was, and the auto button is then
  // simply refreshed from it.
  if (mode == config_.play.MODE_NORMAL) play_auto = false;
  if (mode == config_.play.MODE_AUTO) play_auto = true;
  if (util::game_process::tutorial_running()) return;
  auto_button->visible = play_auto;
  auto_button->set_enabled(play_auto);
}

void Console::play_press() {
  play_button_state = true;
  // Fires once; auto_check decides by the button state at that moment, not by the state when the
  // timer was set.
  platform::timer::perform_with_delay(
      config_.play.auto_timeout, [this](const platform::TimerEvent&) { auto_check(); }, 1,
      &lifetime_);
}

void Console::auto_check() {
  if (play_button_state) play_mode(config_.play.MODE_AUTO);
}

void Console::play_release() {
  // Lowered before the handler runs, so a hold timer still pending finds the button up and leaves
  // the mode alone.
  play_button_state = false;
  if (main.play_button_press) main.play_button_press();
}

void Console::auto_() {
  play_mode(config_.play.MODE_NORMAL);
}

void Console::disable() {
  // The boost button is locked here too but has no disabled face, so it is absent from the second
  // list.
  for (auto* b : {&bet_button, &payline_button, &bet_max_button, &boost_button, &play_button})
    (*b)->set_enabled(false);
  for (auto* f : {&bet_button_disabled, &payline_button_disabled, &bet_max_button_disabled,
                  &play_button_disabled})
    (*f)->visible = true;
}

void Console::enable() {
  for (auto* b : {&bet_button, &payline_button, &bet_max_button, &boost_button, &play_button})
    (*b)->set_enabled(true);
  for (auto* f : {&bet_button_disabled, &payline_button_disabled, &bet_max_button_disabled,
                  &play_button_disabled})
    (*f)->visible = false;
}

void Console::bet_line_update(std::int64_t value) {
  bet_line_widget->set(value);
}
void Console::payline_update(std::int64_t value) {
  payline_widget->set(value);
}
void Console::win_update(std::int64_t value) {
  win_widget->set(value);
}
void Console::bet_total_update(std::int64_t a, std::int64_t b) {
  // Caps the product instead of overflowing: 50 * 20 gives 1000, but for b = 2 any a above
  // INT64_MAX / 2 shows INT64_MAX. The division runs only for positive b, so zero is no divisor.
  bet_total_widget->set(a > 0 && b > 0 && a > INT64_MAX / b ? INT64_MAX : a * b);
}

}  // namespace app::engine::korvane_slot::lib
