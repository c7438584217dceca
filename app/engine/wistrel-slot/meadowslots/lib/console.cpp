/*
 * Builds and runs the slot's control console: number readouts, captions, and the bet, line, spin,
 * auto, boost and gamble buttons. The constructor computes every position from the layout table,
 * has a skin make the parts and wires their handlers to the callbacks in main. After that the game
 * drives it through the update calls, enable and disable, and the free-spin switches. Whether a
 * button is visible and whether it is enabled are handled separately, and play_auto_ and
 * freespin_mode together decide when the auto button shows.
 */
#include "engine/wistrel-slot/meadowslots/lib/console.hpp"

#include "assets/gui.hpp"
#include "engine/wistrel-slot/meadowslots/gui.hpp"
#include "engine/wistrel-slot/meadowslots/lib/follow.hpp"
#include "parameter.hpp"
#include "platform/transition.hpp"

namespace app::engine::wistrel_slot::meadowslots::lib::console {

namespace {

constexpr platform::Color kLabel{1, 1, 1, 1};

}  // namespace

// Left group (LINE BET, BET), middle group (LINES and its button), right group (MAX BET, SPIN);
// TOTAL BET above the left group, WIN above the right one, the boost button under the header's
// right end.
const Layout kLayout{
    .bet_line = {-0.5f, 150, 20},
    .bet_button = {-0.5f, 250, 20},
    .payline = {0, -80, 20},
    .payline_button = {0, 20, 20},
    .bet_max_button = {0.5f, -290, 20},
    .play_button = {0.5f, -155, 20},
    .bet_total = {-0.5f, 265, -50},
    .win = {0.5f, -190, -50},
    .boost_button = {0.5f, -90, -460},
    .bet_text = {-0.5f, 150, -25},
    .lines_text = {0, -80, -25},
    .bet_total_text = {-0.5f, 265, -75},
    .win_text = {0.5f, -190, -75},
    .freespins_text = {0, 0, -5},
    .gamble_start = {0, -70},
};

// Turns the table into points for one screen: x is a share of game_r plus an offset, so with
// game_r 960 the bet_line entry lands at -480 + 150 = -330. The scale s only moves the entries
// that are given a lift; the button row keeps its y.
Places layout_places(float game_r, float s) {
  // Zero at s 1; at s 1.2 it is 24, which takes bet_total from y -50 to -74.
  const float lift = 120 * (s - 1);
  const auto at = [game_r](const ConsolePlace& p, float up = 0) {
    return platform::Point{p.per_r * game_r + p.x, p.y - up};
  };
  Places out;
  out.bet_line = at(kLayout.bet_line);
  out.bet_button = at(kLayout.bet_button);
  out.payline = at(kLayout.payline);
  out.payline_button = at(kLayout.payline_button);
  out.bet_max_button = at(kLayout.bet_max_button);
  out.play_button = at(kLayout.play_button);
  out.bet_total = at(kLayout.bet_total, lift);
  out.win = at(kLayout.win, lift);
  out.boost_button = at(kLayout.boost_button);
  // Rises half as far as the other captions: 12 at s 1.2, from -25 to -37.
  out.bet_text = at(kLayout.bet_text, 60 * (s - 1));
  out.lines_text = at(kLayout.lines_text, lift);
  out.bet_total_text = at(kLayout.bet_total_text, lift);
  out.win_text = at(kLayout.win_text, lift);
  out.freespins_text = at(kLayout.freespins_text, lift);
  out.gamble = {kLayout.gamble_start.x, kLayout.gamble_start.y - lift};
  return out;
}

Console::Console(wl::ConsoleMain main_, wl::Config& config, float x, float y, const Style& style)
    : main(std::move(main_)), config_(config), style_(style), game_r_(parameter().game_r) {
  view_ = platform::display::new_group(nullptr);
  view_->x = x;
  view_->y = y;
  ipad_scaler = parameter().screen_h / 640.f;
  const Places places = style_.places(game_r_, ipad_scaler);
  // The skin lives only until the constructor ends, so the buttons it returns must not refer back
  // to it.
  std::unique_ptr<ButtonSkin> owned =
      style_.skin ? style_.skin(config_) : std::make_unique<SkinAdapter<gui::Gui>>(config_);
  ButtonSkin& skin = *owned;
  // The handler keeps a reference to the function, not a copy. Pass only members of main, which
  // last as long as the console; a temporary would dangle.
  const auto call = [](const std::function<void()>& fn) {
    return [&fn](const platform::TouchEvent&) {
      if (fn) fn();
    };
  };
  const auto led = [&](const char* kind, int digits, const platform::Point& pt,
                       std::function<platform::ObjectPtr(float, float)> background) {
    auto l = led::new_({kind, digits, pt.x, pt.y, 0, 0, std::move(background), 25}, style_.led);
    view_->insert(l->view());
    return l;
  };
  const auto label = [&](const char* text, const std::string& font, float size,
                         const platform::Point& pt) {
    auto l = wl::text::new_(wl::text::single(text, pt.x, pt.y, font, size, kLabel));
    view_->insert(l.view);
    return l;
  };
  // Enabling is part of placing, because a new button shows all its layers at once and has no
  // touch listener yet.
  const auto place = [&](const button::ButtonPtr& b) {
    view_->insert(b->view);
    button::enable(*b, true);
    return b;
  };

  bet_line_widget = led("bet_line", 3, places.bet_line,
                        [&skin](float bx, float by) { return skin.bet_line_background(bx, by); });
  auto p = places.bet_button;
  bet_button = place(skin.bet_button(p.x, p.y, call(main.buttons.bet_button_press)));
  payline_widget = led("payline", 2, places.payline,
                       [&skin](float bx, float by) { return skin.payline_background(bx, by); });
  p = places.payline_button;
  payline_button = place(skin.payline_button(p.x, p.y, call(main.buttons.payline_button_press)));
  p = places.bet_max_button;
  bet_max_button = place(skin.bet_max_button(p.x, p.y, call(main.buttons.bet_max_button_press)));
  bet_total_widget = led("bet_total", 4, places.bet_total, {});
  win_widget = led("win", 6, places.win, {});
  bet_total_text = label("TOTAL BET", style_.display_font, 23, places.bet_total_text);
  win_text = label("WIN", style_.display_font, 23, places.win_text);
  bet_text = label("LINE BET", style_.body_font, 20, places.bet_text);
  lines_text = label("LINES", style_.body_font, 20, places.lines_text);
  freespins_text = label("TOTAL WIN", style_.display_font, 23, places.freespins_text);
  freespins_text.visible(false);

  p = places.play_button;
  play_button = place(skin.play_button(
      p.x, p.y, [this](const platform::TouchEvent&) { play_release(); },
      [this](const platform::TouchEvent&) { play_press(); }));
  // Shares the play button's place and starts disabled and hidden; play_mode brings it up when
  // auto play begins.
  auto_button = place(skin.auto_button(p.x, p.y, [this](const platform::TouchEvent&) { auto_(); }));
  button::enable(*auto_button, false);
  button::visible(*auto_button, false);

  p = places.boost_button;
  boost_button = assets::gui::console::boost_button(p.x, p.y, [this](const platform::TouchEvent&) {
    if (main.buttons.boost_button_press) main.buttons.boost_button_press();
  });
  view_->insert(boost_button);

  gamble_button = place(
      skin.gamble_button(places.gamble.x, places.gamble.y, [this](const platform::TouchEvent&) {
        if (main.show_gamble) main.show_gamble();
      }));
  button::visible(*gamble_button, false);
  win_update(0);
}

// The hold checks capture this, so the lifetime they were started under is ended first, before the
// view is removed.
Console::~Console() {
  lifetime_.end();
  if (view_) view_->remove_self();
}

std::unique_ptr<Console> init(wl::ConsoleMain main, wl::Config& config, float x, float y,
                              const Style& style) {
  return std::make_unique<Console>(std::move(main), config, x, y, style);
}

void Console::reset() {
  win_update(0);
}

// Leaving auto play gives the other buttons back only when no auto delay is pending and no spin is
// running; otherwise they stay as they are. A callback that is not set counts as no.
void Console::play_mode(slot_core::PlayMode mode) {
  play_auto_ = mode == slot_core::PlayMode::Auto;
  if (!play_auto_) {
    const bool waiting = main.auto_delay && main.auto_delay();
    const bool spinning = main.playing && main.playing();
    if (!waiting && !spinning) enable();
  }
  // During free spins the button stays hidden even in auto play; freespin_mode_off shows it again
  // from play_auto_.
  button::visible(*auto_button, play_auto_ && !freespin_mode);
  button::enable(*auto_button, play_auto_);
}

// Starts the hold: if play_button_state is still true after auto_timeout, auto_check switches to
// auto play. A play_release before then clears the flag, and the check does nothing.
void Console::play_press() {
  play_button_state = true;
  // Every press has its own hold check.
  platform::timer::perform_with_delay(
      config_.play.auto_timeout, [this](const platform::TimerEvent&) { auto_check(); }, 1,
      &lifetime_);
}

void Console::auto_check() {
  if (play_button_state) play_mode(slot_core::PlayMode::Auto);
}

void Console::play_release() {
  play_button_state = false;
  if (main.buttons.play_button_press) main.buttons.play_button_press();
}

void Console::auto_() {
  play_mode(slot_core::PlayMode::Normal);
}

// Leaves out the auto button on purpose of its own role: it has to keep taking touches while the
// others are locked, as it is what ends auto play.
void Console::disable() {
  for (auto* b : {&bet_button, &payline_button, &bet_max_button, &play_button})
    button::enable(**b, false);
  boost_button->set_enabled(false);
}

void Console::enable() {
  for (auto* b : {&bet_button, &payline_button, &bet_max_button, &play_button})
    button::enable(**b, true);
  boost_button->set_enabled(true);
}

void Console::bet_line_update(std::int64_t value) {
  bet_line_widget->set(value);
}

void Console::payline_update(std::int64_t count) {
  payline_widget->set(count);
}

void Console::bet_total_update(std::int64_t value, std::int64_t count) {
  // Compares by division so that the product cannot overflow: 5 on 20 lines gives 100, while a
  // product beyond INT64_MAX is held at INT64_MAX. The tests for values above zero come first and
  // also rule out a division by zero.
  bet_total_widget->set(value > 0 && count > 0 && value > INT64_MAX / count ? INT64_MAX
                                                                            : value * count);
}

void Console::win_update(std::int64_t amount) {
  win_widget->set(amount);
}

// Hiding takes effect at once, while showing fades in over gamble_fade_ms and, unless the style
// asks for Fade alone, also starts a flight.
void Console::gamble_button_show(bool flag) {
  if (!flag) {
    button::visible(*gamble_button, false);
    return;
  }
  const auto& view = gamble_button->view;
  button::visible(*gamble_button, true);
  // An earlier showing leaves alpha at 1, so it has to be reset or the next fade would have
  // nothing to raise.
  view->alpha = 0;
  platform::TweenParams fade;
  fade.alpha = 1;
  fade.time = style_.gamble_fade_ms;
  if (style_.gamble_entry == GambleEntry::Fade) {
    platform::transition::to(view, fade);
    return;
  }
  // The flight runs under lifetime_, like the hold checks. With game_r 960 the point passed is
  // (380, -70).
  follow::init({kFlightSegmentMs, true}, kFlightRate, {game_r_ / 4 + 140, -70}, view, &lifetime_);
  platform::transition::to(view, fade);
}

// Only visibility changes here; the enabled states stay as enable, disable and play_mode left
// them. The total bet and win readouts remain on view, with the TOTAL WIN caption added.
void Console::freespin_mode_on() {
  freespin_mode = true;
  payline_widget->view()->visible = false;
  bet_line_widget->view()->visible = false;
  for (auto* b : {&bet_button, &payline_button, &bet_max_button, &play_button, &auto_button})
    button::visible(**b, false);
  bet_text.visible(false);
  lines_text.visible(false);
  freespins_text.visible(true);
}

void Console::freespin_mode_off() {
  freespin_mode = false;
  payline_widget->view()->visible = true;
  bet_line_widget->view()->visible = true;
  for (auto* b : {&bet_button, &payline_button, &bet_max_button, &play_button})
    button::visible(**b, true);
  // Unlike the other buttons it returns only if auto play is still on, since it lies over the play
  // button's place.
  button::visible(*auto_button, play_auto_);
  bet_text.visible(true);
  lines_text.visible(true);
  freespins_text.visible(false);
}

}  // namespace app::engine::wistrel_slot::meadowslots::lib::console
