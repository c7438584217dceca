#include "engine/wistrel-slot/meadowslots/lib/console.hpp"

#include "assets/gui.hpp"
#include "engine/wistrel-slot/meadowslots/gui.hpp"
#include "engine/wistrel-slot/meadowslots/lib/follow.hpp"
#include "parameter.hpp"
#include "platform/transition.hpp"

namespace app::engine::wistrel_slot::meadowslots::lib::console {

namespace {

constexpr const char* kFont = "CharlemagneStd-Bold";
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

Console::Console(wl::ConsoleMain main_, wl::Config& config, float x, float y)
    : main(std::move(main_)), config_(config), game_r_(parameter().game_r) {
  view_ = platform::display::new_group(nullptr);
  view_->x = x;
  view_->y = y;
  ipad_scaler = parameter().screen_h / 640.f;
  const float lift = 120 * (ipad_scaler - 1);
  gui::Gui skin(config_);
  const auto at = [this](const ConsolePlace& p) {
    return platform::Point{p.per_r * game_r_ + p.x, p.y};
  };
  const auto call = [](const std::function<void()>& fn) {
    return [&fn](const platform::TouchEvent&) {
      if (fn) fn();
    };
  };
  const auto led = [&](const char* kind, int digits, const ConsolePlace& p, float up,
                       std::function<platform::ObjectPtr(float, float)> background) {
    const auto pt = at(p);
    auto l = led::new_({kind, digits, pt.x, pt.y - up, 0, 0, std::move(background), 25});
    view_->insert(l->view());
    return l;
  };
  const auto label = [&](const char* text, float size, const ConsolePlace& p, float up) {
    const auto pt = at(p);
    auto l = wl::text::new_(wl::text::single(text, pt.x, pt.y - up, kFont, size, kLabel));
    view_->insert(l.view);
    return l;
  };
  const auto place = [&](const button::ButtonPtr& b) {
    view_->insert(b->view);
    button::enable(*b, true);
    return b;
  };

  bet_line_widget = led("bet_line", 3, kLayout.bet_line, 0,
                        [&skin](float bx, float by) { return skin.bet_line_background(bx, by); });
  auto p = at(kLayout.bet_button);
  bet_button = place(skin.bet_button(p.x, p.y, call(main.buttons.bet_button_press)));
  payline_widget = led("payline", 2, kLayout.payline, 0,
                       [&skin](float bx, float by) { return skin.payline_background(bx, by); });
  p = at(kLayout.payline_button);
  payline_button = place(skin.payline_button(p.x, p.y, call(main.buttons.payline_button_press)));
  p = at(kLayout.bet_max_button);
  bet_max_button = place(skin.bet_max_button(p.x, p.y, call(main.buttons.bet_max_button_press)));
  bet_total_widget = led("bet_total", 4, kLayout.bet_total, lift, {});
  win_widget = led("win", 6, kLayout.win, lift, {});
  bet_total_text = label("TOTAL BET", 23, kLayout.bet_total_text, lift);
  win_text = label("WIN", 23, kLayout.win_text, lift);
  bet_text = label("LINE BET", 20, kLayout.bet_text, 60 * (ipad_scaler - 1));
  lines_text = label("LINES", 20, kLayout.lines_text, lift);
  freespins_text = label("TOTAL WIN", 23, kLayout.freespins_text, lift);
  freespins_text.visible(false);

  p = at(kLayout.play_button);
  play_button = place(skin.play_button(
      p.x, p.y, [this](const platform::TouchEvent&) { play_release(); },
      [this](const platform::TouchEvent&) { play_press(); }));
  auto_button = place(skin.auto_button(p.x, p.y, [this](const platform::TouchEvent&) { auto_(); }));
  button::enable(*auto_button, false);
  button::visible(*auto_button, false);

  p = at(kLayout.boost_button);
  boost_button = assets::gui::console::boost_button(p.x, p.y, [this](const platform::TouchEvent&) {
    if (main.buttons.boost_button_press) main.buttons.boost_button_press();
  });
  view_->insert(boost_button);

  gamble_button = place(skin.gamble_button(kLayout.gamble_start.x, kLayout.gamble_start.y - lift,
                                           [this](const platform::TouchEvent&) {
                                             if (main.show_gamble) main.show_gamble();
                                           }));
  button::visible(*gamble_button, false);
  win_update(0);
}

Console::~Console() {
  lifetime_.end();
  if (view_) view_->remove_self();
}

std::unique_ptr<Console> init(wl::ConsoleMain main, wl::Config& config, float x, float y) {
  return std::make_unique<Console>(std::move(main), config, x, y);
}

void Console::reset() {
  win_update(0);
}

void Console::play_mode(slot_core::PlayMode mode) {
  play_auto_ = mode == slot_core::PlayMode::Auto;
  if (!play_auto_) {
    const bool waiting = main.auto_delay && main.auto_delay();
    const bool spinning = main.playing && main.playing();
    if (!waiting && !spinning) enable();
  }
  button::visible(*auto_button, play_auto_ && !freespin_mode);
  button::enable(*auto_button, play_auto_);
}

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
  bet_total_widget->set(value > 0 && count > 0 && value > INT64_MAX / count ? INT64_MAX
                                                                            : value * count);
}

void Console::win_update(std::int64_t amount) {
  win_widget->set(amount);
}

void Console::gamble_button_show(bool flag) {
  if (!flag) {
    button::visible(*gamble_button, false);
    return;
  }
  const auto& view = gamble_button->view;
  button::visible(*gamble_button, true);
  view->alpha = 0;
  follow::init({kFlightSegmentMs, true}, kFlightRate, {game_r_ / 4 + 140, -70}, view, &lifetime_);
  platform::TweenParams fade;
  fade.alpha = 1;
  fade.time = kGambleFadeMs;
  platform::transition::to(view, fade);
}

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
  button::visible(*auto_button, play_auto_);
  bet_text.visible(true);
  lines_text.visible(true);
  freespins_text.visible(false);
}

}  // namespace app::engine::wistrel_slot::meadowslots::lib::console
