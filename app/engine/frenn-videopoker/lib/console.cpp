/*
 * Lays out the control bar and switches its buttons between usable and disabled. Presses go out
 * through the callbacks in main, and the owner answers by calling disable(), enable() or
 * enable_button(). DEAL and DRAW share one place: enable() returns to DEAL, while enable_button()
 * can put DRAW there for the second half of a hand. The bet and win amounts are passed on to two
 * LED widgets.
 */
#include "engine/frenn-videopoker/lib/console.hpp"

#include "assets/gui.hpp"
#include "engine/frenn-videopoker/jacksorbetter/config.hpp"
#include "engine/frenn-videopoker/jacksorbetter/gui.hpp"
#include "parameter.hpp"

namespace app::engine::frenn_videopoker::lib {

namespace gui = jacksorbetter::gui;
namespace led = view::led_new;

namespace {

using Action = std::function<void()>;

// Holds its own copy of the action, taken when the button is built, so replacing a callback in
// main later does not change what the button runs. An empty action makes the press do nothing.
gui::Handler call(const Action& fn) {
  return [fn](const platform::TouchEvent&) {
    if (fn) fn();
  };
}

// A disabled face centred over its button, hidden.
platform::ImagePtr face_over(const jacksorbetter::Config& c, platform::Group& group,
                             const platform::Button& b, const std::string& name) {
  // Finds the button's centre whatever its anchor: for a width of 126, anchor 0 adds 63 to x and
  // anchor 0.5 adds nothing. The face needs this because it is placed by its centre, the button by
  // its corner.
  const float x = b.x + b.width() * (0.5f - b.anchor_x);
  const float y = b.y + b.height() * (0.5f - b.anchor_y);
  auto face = gui::button_disabled(c, name, x, y);
  face->visible = false;
  group.insert(face);
  return face;
}

}  // namespace

Console::Console(const jacksorbetter::Config& c, ConsoleMain m, float x, float y)
    : main(std::move(m)) {
  const Parameter& p = parameter();
  // A screen width of 960 gives a step of 100, which puts the left edges of the three bet buttons
  // at -360, -260 and -160.
  button_spacer = p.screen_w / 9.6f;
  const float s = button_spacer;
  view = platform::display::new_group();
  view->name = "console";
  view->x = x;
  view->y = y;
  background = gui::console_background(c, 0, 0);
  view->insert(background);
  // Inserts the button and then its disabled face, so the face starts out above it. The face is
  // returned through the reference, the button as the result.
  const auto button = [&](const std::string& name, float left, const Action& fn,
                          platform::ImagePtr& disabled) {
    auto b = gui::button(c, name, left, -40, call(fn));
    view->insert(b);
    disabled = face_over(c, *view, *b, name);
    return b;
  };
  bet_decrease_button =
      button("bet_decrease", -3 * s - 60, main.bet_decrease, bet_decrease_button_disabled);
  bet_increase_button =
      button("bet_increase", -2 * s - 60, main.bet_increase, bet_increase_button_disabled);
  bet_max_button = button("bet_max", -s - 60, main.bet_max, bet_max_button_disabled);
  bet_widget = led::new_("bet_total", 4, s + 30, 0, 0, 0,
                         [](float bx, float by) { return gui::bet_total_background(bx, by); });
  view->insert(bet_widget->view);
  win_widget = led::new_("win", 6, 2 * s + 60, 0, 0, 0,
                         [](float bx, float by) { return gui::win_background(bx, by); });
  view->insert(win_widget->view);
  deal_button = button("deal", p.game_r - 620, main.deal, deal_button_disabled);
  draw_button = button("draw", p.game_r - 620, main.draw, draw_button_disabled);
  // DRAW has the same left edge as DEAL, so it starts hidden and disabled to keep the first press
  // for DEAL.
  draw_button->visible = false;
  draw_button->set_enabled(false);
  boost_button =
      assets::gui::console::boost_button(p.game_r - 560, -510, call(main.boost_button_press));
  view->insert(boost_button);
}

void Console::disable() {
  for (auto* b : {&deal_button, &draw_button, &bet_decrease_button, &bet_increase_button,
                  &bet_max_button, &boost_button})
    (*b)->set_enabled(false);
  // Shows the disabled face of the button the owner reports as clicked, asking about DEAL first;
  // if neither is reported, no face covers that place. The two queries may be empty, hence the
  // checks before calling.
  if (main.deal_isclicked && main.deal_isclicked())
    deal_button_disabled->visible = true;
  else if (main.draw_isclicked && main.draw_isclicked())
    draw_button_disabled->visible = true;
  bet_decrease_button_disabled->visible = true;
  bet_increase_button_disabled->visible = true;
  bet_max_button_disabled->visible = true;
}

// Resets the bar for a new hand: the bet controls, boost and DEAL work again and the disabled
// faces vanish.
void Console::enable() {
  deal_button->visible = true;
  deal_button->set_enabled(true);
  for (auto* b : {&bet_decrease_button, &bet_increase_button, &bet_max_button, &boost_button})
    (*b)->set_enabled(true);
  for (auto* face : {&deal_button_disabled, &draw_button_disabled, &bet_decrease_button_disabled,
                     &bet_increase_button_disabled, &bet_max_button_disabled})
    (*face)->visible = false;
  // DEAL takes DRAW's place again.
  draw_button->visible = false;
  draw_button->set_enabled(false);
}

// A name other than "draw" selects DEAL. The bet and boost buttons are left alone, so after
// disable() they stay locked while DRAW alone can be pressed.
void Console::enable_button(const std::string& name) {
  platform::ButtonPtr& b = name == "draw" ? draw_button : deal_button;
  platform::ImagePtr& face = name == "draw" ? draw_button_disabled : deal_button_disabled;
  b->visible = true;
  b->set_enabled(true);
  b->to_front();
  face->visible = false;
  // Needed because both buttons stand in the same place; enable() makes DEAL visible again.
  if (name == "draw") deal_button->visible = false;
}

void Console::bet_update(std::int64_t value) {
  bet_widget->set(value);
}

void Console::win_update(std::int64_t value) {
  win_widget->set(value);
}

}  // namespace app::engine::frenn_videopoker::lib
