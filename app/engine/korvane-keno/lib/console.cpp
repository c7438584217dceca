/*
 * Builds the console's buttons and displays into one group and turns touches into calls on the
 * scene. Bet, clear, shuffle and boost touches go straight to the functions in `main_`, while the
 * play button passes through its own press and release handlers so that a long hold can switch on
 * automatic play. `play_auto` and `play_button_state` are the state behind this: the first decides
 * whether the auto button covers the play button, the second tells the hold timer whether the
 * finger is still down. The scene pushes bet and win amounts in and locks or unlocks the controls.
 */
#include "engine/korvane-keno/lib/console.hpp"

#include "assets/gui.hpp"
#include "engine/korvane-keno/lib/skin.hpp"
#include "parameter.hpp"

namespace app::engine::korvane_keno::lib {

namespace {

// The row's buttons stand with their tops this far below the console's origin.
constexpr float kRowTop = -7;
// Half of the 86 high button below the row's top: -7 + 43 = 36.
constexpr float kRowMid = kRowTop + 43;

}  // namespace

Console::Console(const Config& c, ConsoleMain main, platform::Lifetime& lifetime, float x, float y)
    : c_(c), main_(std::move(main)), lifetime_(lifetime) {
  const Parameter& p = parameter();
  view = platform::display::new_group();
  view->x = x;
  view->y = y;
  // The row is laid out in these steps. On a screen 870 wide the step is 100, so the bet buttons
  // start at -390, -290 and -190.
  button_spacer = p.screen_w / 8.7f;
  const float s = button_spacer;
  // Adapts a scene function to a touch handler; an empty function makes the touch do nothing.
  const auto call = [](const std::function<void()>& fn) {
    return [fn](const platform::TouchEvent&) {
      if (fn) fn();
    };
  };
  // The button is placed by its left top corner but its disabled picture by its centre, hence the
  // added half sizes: left -390 and width 86 give -347.
  const auto add = [&](const std::string& name, float left, float top, std::function<void()> fn,
                       float w, float h, platform::ImagePtr* disabled) {
    auto b = skin::console_button(c, name, left, top, call(fn));
    view->insert(b);
    if (disabled) {
      *disabled = skin::console_button_disabled(c, name, left + w / 2, top + h / 2);
      (*disabled)->visible = false;
      (*disabled)->name = name + "_disabled";
      view->insert(*disabled);
    }
    return b;
  };
  const float left = -4 * s + 10;
  bet_decrease_button =
      add("bet_decrease", left, kRowTop, main_.bet_decrease, 86, 86, &bet_decrease_disabled);
  bet_increase_button =
      add("bet_increase", left + s, kRowTop, main_.bet_increase, 86, 86, &bet_increase_disabled);
  bet_max_button = add("bet_max", left + 2 * s, kRowTop, main_.bet_max, 126, 86, &bet_max_disabled);
  bet_widget =
      view::led_new::new_("bet_total", 4, s - 48, kRowMid - 34, 97, 69,
                          [](float bx, float by) { return skin::bet_total_background(bx, by); });
  view->insert(bet_widget->view);
  win_widget = view::led_new::new_("win", 6, 2 * s - 30, kRowMid - 12, 131, 69,
                                   [](float bx, float by) { return skin::win_background(bx, by); });
  view->insert(win_widget->view);

  const float play_left = p.game_r / 2 - 150;
  play_button = skin::console_button(
      c, "play", play_left, kRowTop, [this](const platform::TouchEvent&) { play_release(); },
      [this](const platform::TouchEvent&) { play_press(); });
  view->insert(play_button);
  play_disabled = skin::console_button_disabled(c, "play", play_left + 63, kRowTop + 43);
  play_disabled->visible = false;
  play_disabled->name = "play_disabled";
  view->insert(play_disabled);
  // Takes the same place as the play button, so a touch here ends automatic play instead of
  // starting a game.
  auto_button =
      skin::console_button(c, "auto", play_left, kRowTop,
                           [this](const platform::TouchEvent&) { play_mode(PlayMode::Normal); });
  view->insert(auto_button);

  const float edge = p.game_r / 2 - 75;
  card_clear_button =
      add("card_clear", edge, kRowTop - 150, main_.card_clear, 67, 67, &card_clear_disabled);
  card_shuffle_button =
      add("card_shuffle", edge, kRowTop - 78, main_.card_shuffle, 67, 67, &card_shuffle_disabled);
  // Turns a place on the screen into the group's own coordinates: with y = 300 and a height of 768
  // the result is -604, which is -304 outside the group, 80 below a top edge at -384.
  boost_button = assets::gui::console::boost_button(edge - 10, -(y + p.screen_h / 2) + 80,
                                                    call(main_.boost_button_press));
  view->insert(boost_button);

  // Needs `auto_button` to exist already, since it hides it.
  play_mode(PlayMode::Normal);
  reset();
}

void Console::reset() {
  win_widget->set(0);
}

// The boost button has no disabled picture, so it is missing from the second list.
void Console::enable() {
  for (auto* b : {&bet_decrease_button, &bet_increase_button, &bet_max_button, &play_button,
                  &card_clear_button, &card_shuffle_button, &boost_button})
    (*b)->set_enabled(true);
  for (auto* d : {&bet_decrease_disabled, &bet_increase_disabled, &bet_max_disabled, &play_disabled,
                  &card_clear_disabled, &card_shuffle_disabled})
    (*d)->visible = false;
}

// The auto button is left out, so automatic play can still be stopped while the rest is locked.
void Console::disable() {
  for (auto* b : {&bet_decrease_button, &bet_increase_button, &bet_max_button, &play_button,
                  &card_clear_button, &card_shuffle_button, &boost_button})
    (*b)->set_enabled(false);
  for (auto* d : {&bet_decrease_disabled, &bet_increase_disabled, &bet_max_disabled, &play_disabled,
                  &card_clear_disabled, &card_shuffle_disabled})
    (*d)->visible = true;
}

// With a modifier of 25, option 5 shows 125.
void Console::bet_update(std::int64_t option) {
  bet_widget->set(option * c_.t->modifier);
}

void Console::win_update(std::int64_t credits) {
  win_widget->set(credits);
}

void Console::play_mode(PlayMode mode) {
  if (mode == PlayMode::Normal) play_auto = false;
  if (mode == PlayMode::Auto) play_auto = true;
  auto_button->visible = play_auto;
  auto_button->set_enabled(play_auto);
  // Both buttons share one place, so the auto button has to be raised above the play button.
  if (play_auto) auto_button->to_front();
}

// The timer fires once after `auto_timeout` and switches to auto only if the button is still held
// then.
void Console::play_press() {
  play_button_state = true;
  platform::timer::perform_with_delay(
      c_.t->auto_timeout,
      [this](const platform::TimerEvent&) {
        if (play_button_state) play_mode(PlayMode::Auto);
      },
      1, &lifetime_);
}

// The flag drops before the scene is called, so a touch of 400 ms has ended by the time its 1000
// ms timer looks.
void Console::play_release() {
  play_button_state = false;
  if (main_.play) main_.play();
}

}  // namespace app::engine::korvane_keno::lib
