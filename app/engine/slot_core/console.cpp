/*
 * Builds the reel console's fields, buttons and disabled faces in one group and turns button
 * events into calls of the scene's handlers. A press of the spin button sets `play_button_state`
 * and starts a timer; when it fires, `auto_check` reads that flag to decide on automatic play, and
 * the release clears the flag and asks for the spin. `play_auto` only records the mode: no spin is
 * started from it here. Values reach the LED fields through the update methods, which all respect
 * `fields_`.
 */
#include "engine/slot_core/console.hpp"

#include <cstdint>

#include "app.hpp"
#include "util/game_process.hpp"

namespace app::engine::slot_core {

namespace led = view::led_new;

namespace {

// What of the console lives for the run.
struct ConsoleRecord {
  std::optional<std::string> reelstop_option;
};

// Calls a handler of the scene when it is set.
std::function<void(const platform::TouchEvent&)> call(const std::function<void()>& fn) {
  // The handler is captured by reference, so `fn` must live as long as the button. The constructor
  // passes members of `main`, which stay in place because a Console cannot be copied; a handler
  // replaced there later is the one called.
  return [&fn](const platform::TouchEvent&) {
    if (fn) fn();
  };
}

platform::Point centre_of(const platform::Button& b) {
  // Works for any anchor: a button 126 wide at x 100 has its centre at 163 when anchored at its
  // left edge (0), and at 100 when anchored in the middle (0.5).
  return {b.x + b.width() * (0.5f - b.anchor_x), b.y + b.height() * (0.5f - b.anchor_y)};
}

// A disabled face over its button, hidden.
platform::ImagePtr face_over(platform::Group& group, const platform::Button& button,
                             console_skin::Face make) {
  // The button must already exist and be placed, since the face takes its position from it once,
  // here. Inserting the face after the button puts it on top.
  const auto c = centre_of(button);
  auto face = make(c.x, c.y);
  face->visible = false;
  group.insert(face);
  return face;
}

}  // namespace

Console::Console(ConsoleMain handlers, const ConsoleLayout& layout, float game_r, float x, float y,
                 const console_skin::Skin& skin)
    : main(std::move(handlers)),
      auto_timeout_(layout.auto_timeout),
      spin_when_disabled_(layout.spin_when_disabled),
      fields_(layout.fields) {
  view = platform::display::new_group(nullptr);
  view->x = x;
  view->y = y;
  auto add = [this](const platform::ObjectPtr& o) { view->insert(o); };
  // With `per_r` 1, `x` -100 and a right edge at 960 the piece stands at 860; with `per_r` 0 it
  // stays at `x` whatever the screen's width.
  const auto at_x = [game_r](const ConsolePlace& p) { return p.per_r * game_r + p.x; };
  const auto field = [&](const ConsoleField& f, console_skin::Face background) {
    auto w = led::new_(f.kind, f.digits, at_x(f.at), f.at.y, 0, 0, background);
    add(w->view);
    return w;
  };
  const auto button = [&](const ConsolePlace& p, console_skin::Button make,
                          const std::function<void()>& fn) {
    auto b = make(at_x(p), p.y, call(fn));
    add(b);
    return b;
  };

  bet_line_widget = field(layout.bet_line, skin.bet_line_background);
  bet_button = button(layout.bet_button, skin.bet_button, main.bet_button_press);
  bet_button_disabled = face_over(*view, *bet_button, skin.bet_button_disabled);

  payline_widget = field(layout.payline, skin.payline_background);
  payline_button = button(layout.payline_button, skin.payline_button, main.payline_button_press);
  payline_button_disabled = face_over(*view, *payline_button, skin.payline_button_disabled);

  bet_max_button = button(layout.bet_max_button, skin.bet_max_button, main.bet_max_button_press);
  bet_max_button_disabled = face_over(*view, *bet_max_button, skin.bet_max_button_disabled);

  bet_total_widget = field(layout.bet_total, skin.bet_total_background);
  win_widget = field(layout.win, skin.win_background);

  play_button = skin.play_button(
      at_x(layout.play_button), layout.play_button.y,
      [this](const platform::TouchEvent&) { play_press(); },
      [this](const platform::TouchEvent&) { play_release(); });
  add(play_button);
  play_button_disabled = face_over(*view, *play_button, skin.play_button_disabled);

  // Shares the spin button's place in the layout and is added after it and its disabled face, so
  // it lies above both when visible.
  auto_button = skin.auto_button(at_x(layout.play_button), layout.play_button.y,
                                 [this](const platform::TouchEvent&) { auto_(); });
  add(auto_button);

  boost_button = button(layout.boost_button, skin.boost_button, main.boost_button_press);
  boost_button->visible = layout.boost == BoostButton::Shown;

  // The manual state is set directly because `play_mode` returns early during the tutorial and
  // would leave the auto button as it was created.
  play_auto = false;
  auto_button->visible = false;
  auto_button->set_enabled(false);
  win_update(0);
}

Console::~Console() {
  // The hold timer is tied to this lifetime and its callback uses `this`, so the lifetime is ended
  // before anything else is taken down.
  lifetime_.end();
  if (view) view->remove_self();
}

const std::optional<std::string>& Console::reelstop_option() {
  return App::current().state<ConsoleRecord>().reelstop_option;
}

void Console::set_reelstop_option(std::string option) {
  App::current().state<ConsoleRecord>().reelstop_option = std::move(option);
}

void Console::reset() {
  win_update(0);
}

void Console::play_mode(PlayMode mode) {
  // Stored before the tutorial check, so the mode changes even when the button is left alone.
  play_auto = mode == PlayMode::Auto;
  if (util::game_process::tutorial_running()) return;
  auto_button->visible = play_auto;
  auto_button->set_enabled(play_auto);
}

void Console::play_press() {
  play_button_state = true;
  // Fires once per press. With a hold time of 1000 ms, a single press released after 300 finds the
  // flag cleared and the mode stays as it was.
  platform::timer::perform_with_delay(
      auto_timeout_, [this](const platform::TimerEvent&) { auto_check(); }, 1, &lifetime_);
}

void Console::auto_check() {
  if (play_button_state) play_mode(PlayMode::Auto);
}

void Console::play_release() {
  // Cleared before the handler runs, so whatever the handler calls already sees the button as up.
  // The spin is asked for after a long hold too, which is how a switch to automatic play gets its
  // first spin.
  play_button_state = false;
  if (main.play_button_press) main.play_button_press();
}

void Console::auto_() {
  play_mode(PlayMode::Normal);
}

void Console::disable() {
  for (auto* b : {&bet_button, &payline_button, &bet_max_button, &boost_button})
    (*b)->set_enabled(false);
  for (auto* f : {&bet_button_disabled, &payline_button_disabled, &bet_max_button_disabled})
    (*f)->visible = true;
  // On such a layout the spin button's disabled face stays hidden as well, so `enable` has nothing
  // to undo for it.
  if (spin_when_disabled_ == SpinWhenDisabled::Usable) return;
  play_button->set_enabled(false);
  play_button_disabled->visible = true;
}

void Console::enable() {
  for (auto* b : {&bet_button, &payline_button, &bet_max_button, &boost_button, &play_button})
    (*b)->set_enabled(true);
  for (auto* f : {&bet_button_disabled, &payline_button_disabled, &bet_max_button_disabled,
                  &play_button_disabled})
    (*f)->visible = false;
}

void Console::bet_line_update(std::int64_t value) {
  if (fields_ == ConsoleFields::Shown) bet_line_widget->set(value);
}
void Console::payline_update(std::int64_t value) {
  if (fields_ == ConsoleFields::Shown) payline_widget->set(value);
}
void Console::win_update(std::int64_t value) {
  if (fields_ == ConsoleFields::Shown) win_widget->set(value);
}
void Console::bet_total_update(std::int64_t a, std::int64_t b) {
  // Dividing first finds an overflow without performing it: 3 × 25 gives 75, while a product
  // beyond the 64-bit range is replaced by INT64_MAX. Testing `b > 0` before the division also
  // keeps a zero out of the divisor.
  if (fields_ == ConsoleFields::Shown)
    bet_total_widget->set(a > 0 && b > 0 && a > INT64_MAX / b ? INT64_MAX : a * b);
}

}  // namespace app::engine::slot_core
