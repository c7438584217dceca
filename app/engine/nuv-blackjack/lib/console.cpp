/*
 * Lays out the control bar and switches it between modes. Each named button is a pair, a live
 * button and a disabled picture at the same place, and the modes choose which of the two shows.
 * Every mode change starts with reset() and then turns on what that mode needs, so no mode depends
 * on undoing the one before. Presses are passed to the callbacks in `main`, and the two displays
 * are set separately from the modes.
 */
#include "engine/nuv-blackjack/lib/console.hpp"

#include "assets/gui.hpp"
#include "engine/nuv-blackjack/twentyonestandard/config.hpp"
#include "parameter.hpp"

namespace app::engine::nuv_blackjack::lib {

namespace gui = twentyonestandard::gui;

namespace {

// The enumerator is the index into both button arrays, so its values must stay within 0 to 7.
std::size_t at(ButtonName n) {
  return static_cast<std::size_t>(n);
}

// The console's place of each button's top-left corner, s being the button spacer.
platform::Point place(ButtonName n, float s, float game_r) {
  // With a spacer of 100, Hit, Stand, Double, Split and Insurance start at x -25, -125, -225, -325
  // and -465. The bet buttons, at -40 and -140, nearly share the places of Hit and Stand, so the
  // two sets must not be shown together.
  switch (n) {
    case ButtonName::hit:
      return {-25, -40};
    case ButtonName::stand:
      return {-s - 25, -40};
    case ButtonName::double_:
      return {-2 * s - 25, -40};
    case ButtonName::split:
      return {-3 * s - 25, -40};
    case ButtonName::insurance:
      return {-4 * s - 65, -40};
    case ButtonName::bet_decrease:
      return {-s - 40, -40};
    case ButtonName::bet_increase:
      return {-40, -40};
    case ButtonName::deal:
      return {game_r - 620, -40};
  }
  return {0, 0};
}

// Returns a reference into `m`, so it is valid only as long as that object lives.
const std::function<void()>& handler(const ConsoleMain& m, ButtonName n) {
  switch (n) {
    case ButtonName::deal:
      return m.deal;
    case ButtonName::hit:
      return m.hit;
    case ButtonName::stand:
      return m.stand;
    case ButtonName::double_:
      return m.double_;
    case ButtonName::split:
      return m.split;
    case ButtonName::insurance:
      return m.insurance;
    case ButtonName::bet_increase:
      return m.bet_increase;
    case ButtonName::bet_decrease:
      return m.bet_decrease;
  }
  return m.deal;
}

}  // namespace

Console::Console(const Config& c, ConsoleMain m, float x, float y) : main(std::move(m)) {
  const Parameter& p = parameter();
  view = platform::display::new_group(nullptr);
  view->x = x;
  view->y = y;
  // A screen width of 960 gives a spacer of 100.
  button_spacer = p.screen_w / 9.6f;
  hud_background = gui::hud_background(c, 0, 0);
  view->insert(hud_background);
  for (const ButtonName n : gui::kButtons) {
    const platform::Point tl = place(n, button_spacer, p.game_r);
    const platform::Point size = gui::button_size(n);
    // The callback is looked up at each press, so a later change to `main` takes effect, and an
    // empty one is ignored. The lambda keeps `this`, so the console must stay at its address.
    buttons[at(n)] = gui::button(c, n, tl.x, tl.y, [this, n](const platform::TouchEvent&) {
      if (const auto& fn = handler(main, n)) fn();
    });
    view->insert(buttons[at(n)]);
    // The live button is placed by its top-left corner and the picture by its centre, hence the
    // half size added.
    buttons_disabled[at(n)] = gui::button_disabled(c, n, tl.x + size.x / 2, tl.y + size.y / 2);
    view->insert(buttons_disabled[at(n)]);
  }
  bet_widget =
      view::led_new::new_("bet_total", 4, button_spacer + 30, 0, 0, 0,
                          [](float bx, float by) { return gui::bet_total_background(bx, by); });
  view->insert(bet_widget->view);
  win_widget = view::led_new::new_("win", 6, 2 * button_spacer + 60, 0, 0, 0,
                                   [](float bx, float by) { return gui::win_background(bx, by); });
  view->insert(win_widget->view);
  boost_button = assets::gui::console::boost_button(p.game_r - 550, p.game_t - 470,
                                                    [this](const platform::TouchEvent&) {
                                                      if (main.boost_button_press)
                                                        main.boost_button_press();
                                                    });
  view->insert(boost_button);
  // Both pictures of each pair were built visible; this leaves Deal as the only live one of the
  // named buttons.
  for (const ButtonName n : gui::kButtons) {
    buttons_disabled[at(n)]->visible = false;
    if (n == ButtonName::deal) continue;
    buttons[at(n)]->visible = false;
    buttons[at(n)]->set_enabled(false);
  }
  bet_widget->set(0);
  win_widget->set(0);
}

Console::~Console() {
  if (view) view->remove_self();
}

// Swaps the pair, so exactly one of the button and its disabled picture shows; disable_button does
// the reverse.
void Console::enable_button(ButtonName n) {
  buttons[at(n)]->visible = true;
  buttons_disabled[at(n)]->visible = false;
  buttons[at(n)]->set_enabled(true);
}

void Console::disable_button(ButtonName n) {
  buttons[at(n)]->set_enabled(false);
  buttons_disabled[at(n)]->visible = true;
  buttons[at(n)]->visible = false;
}

void Console::reset() {
  if (loading_sprite) loading_sprite->remove_self();
  loading_sprite.reset();
  // Deal is disabled but keeps whichever picture the last mode gave it, so its place on the bar
  // never goes empty.
  for (const ButtonName n : gui::kButtons) {
    buttons[at(n)]->set_enabled(false);
    if (n == ButtonName::deal) continue;
    buttons[at(n)]->visible = false;
    buttons_disabled[at(n)]->visible = false;
  }
  boost_button->set_enabled(false);
}

void Console::default_mode() {
  reset();
  for (const ButtonName n : {ButtonName::deal, ButtonName::bet_decrease, ButtonName::bet_increase})
    enable_button(n);
  boost_button->set_enabled(true);
}

void Console::game_mode(Options o) {
  reset();
  disable_button(ButtonName::deal);
  // The five action buttons first appear as disabled pictures, then the usable ones are swapped
  // in. With only `double_` offered, Hit, Stand and Double are live while Split and Insurance stay
  // disabled.
  for (const ButtonName n : {ButtonName::hit, ButtonName::stand, ButtonName::double_,
                             ButtonName::split, ButtonName::insurance})
    buttons_disabled[at(n)]->visible = true;
  enable_button(ButtonName::hit);
  enable_button(ButtonName::stand);
  if (o.double_) enable_button(ButtonName::double_);
  if (o.split) enable_button(ButtonName::split);
  if (o.insurance) enable_button(ButtonName::insurance);
  boost_button->set_enabled(true);
}

void Console::loading_mode() {
  // Also removes an earlier indicator, so repeated calls do not stack them. Nothing is enabled
  // afterwards, which keeps the bar unresponsive until another mode is set.
  reset();
  loading_sprite = assets::gui::general::loading_sprite(0, 0);
  view->insert(loading_sprite);
}

void Console::bet_update(std::int64_t value) {
  bet_widget->set(value);
}

void Console::win_update(std::int64_t value) {
  win_widget->set(value);
}

}  // namespace app::engine::nuv_blackjack::lib
