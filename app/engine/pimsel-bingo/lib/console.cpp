/*
 * Builds the betting row and turns its touches into calls on the host, which decides what a bet
 * change or a play does. Amounts come back through bet_update and win_update, which set the text,
 * refit the label beside it and pass the change on to the cards. Holding PLAY is told from tapping
 * it by a flag that press raises and release lowers, read once by a timer in between. init has to
 * run before the methods that touch the widgets; play_mode alone checks for them.
 */
#include "engine/pimsel-bingo/lib/console.hpp"

#include "engine/pimsel-bingo/lib/card.hpp"
#include "engine/pimsel-bingo/lib/host.hpp"
#include "engine/pimsel-bingo/lib/label_fit.hpp"
#include "engine/pimsel-bingo/partyhall/config.hpp"
#include "engine/pimsel-bingo/partyhall/gui.hpp"
#include "parameter.hpp"

namespace app::engine::pimsel_bingo::lib {

namespace gen = assets::gui::general;
namespace skin = partyhall::gui;

Console::~Console() {
  if (view) view->remove_self();
}

platform::GroupPtr Console::init(float x, float y) {
  const partyhall::Config& c = main_.config();
  view = platform::display::new_group();
  view->name = "console";
  view->x = x;
  view->y = y;
  play_auto = false;
  play_button_state = false;
  // The touch callbacks below hold `this` and are wrapped by the host's lifetime, the same one
  // that owns the timers.
  platform::Lifetime& timers = main_.timers();

  bet_decrease_button = skin::bet_decrease_button(
      c, -480, 5, timers.guard([this](const platform::TouchEvent&) { main_.bet_decrease(); }));
  bet_decrease_disabled = skin::bet_decrease_button_disabled(c, -480 + 43, 5 + 43);
  bet_increase_button = skin::bet_increase_button(
      c, -395, 5, timers.guard([this](const platform::TouchEvent&) { main_.bet_increase(); }));
  bet_increase_disabled = skin::bet_increase_button_disabled(c, -395 + 43, 5 + 43);
  for (const platform::ObjectPtr& o :
       {platform::ObjectPtr(bet_decrease_button), platform::ObjectPtr(bet_decrease_disabled),
        platform::ObjectPtr(bet_increase_button), platform::ObjectPtr(bet_increase_disabled)})
    view->insert(o);
  bet_decrease_disabled->visible = bet_increase_disabled->visible = false;

  bet_label = gen::text_outline(text_entry("BINGOLATIN_BET"), -134, -10, 200, 0, c.font_default, 40,
                                2, platform::TextAlign::Left);
  bet_text = gen::text_outline(std::string("0"), -140, -10, 200, 0, c.font_default, 40, 2,
                               platform::TextAlign::Right);
  win_label = gen::text_outline(text_entry("BINGOLATIN_WIN"), 140, -10, 200, 0, c.font_default, 40,
                                2, platform::TextAlign::Left);
  win_text = gen::text_outline(std::string("0"), 134, -10, 200, 0, c.font_default, 40, 2,
                               platform::TextAlign::Right);
  // Taken before the first fit, which may narrow the labels; every later fit is measured against
  // these scales.
  bet_label_scale_ = bet_label->x_scale;
  win_label_scale_ = win_label->x_scale;
  fit_label(*bet_label, bet_label_scale_, *bet_text);
  fit_label(*win_label, win_label_scale_, *win_text);
  bet_text->name = "bet_text";
  win_text->name = "win_text";
  for (const auto& t : {bet_label, bet_text, win_label, win_text}) view->insert(t);

  play_button = skin::play_button(
      c, 355, 5, timers.guard([this](const platform::TouchEvent&) { play_press(); }),
      timers.guard([this](const platform::TouchEvent&) { play_release(); }));
  play_disabled = skin::play_button_disabled(c, 355 + 63, 5 + 43);
  play_disabled->visible = false;
  auto_button = skin::auto_button(
      c, 355, 5, timers.guard([this](const platform::TouchEvent&) { auto_release(); }));
  // AUTO sits at the same place as PLAY, so it starts both hidden and disabled and play_mode
  // switches the two properties together.
  auto_button->visible = false;
  auto_button->set_enabled(false);
  boost_button = assets::gui::console::boost_button(
      410, -470, timers.guard([this](const platform::TouchEvent&) { main_.boost_button_press(); }));
  for (const platform::ObjectPtr& o :
       {platform::ObjectPtr(play_button), platform::ObjectPtr(play_disabled),
        platform::ObjectPtr(auto_button), platform::ObjectPtr(boost_button)})
    view->insert(o);
  return view;
}

void Console::play_mode(PlayMode mode) {
  play_auto = mode == PlayMode::Auto;
  // Before init there is no button yet. The flag is still set, though init puts it back to false.
  if (!auto_button) return;
  auto_button->visible = play_auto;
  auto_button->set_enabled(play_auto);
}

// Leaves AUTO alone, so auto play can be ended while the other buttons are blocked. The boost
// button is blocked too but has no picture for that state.
void Console::disable() {
  bet_decrease_button->set_enabled(false);
  bet_increase_button->set_enabled(false);
  bet_decrease_disabled->visible = bet_increase_disabled->visible = true;
  boost_button->set_enabled(false);
  play_button->set_enabled(false);
  play_disabled->visible = true;
}

void Console::enable() {
  bet_decrease_button->set_enabled(true);
  bet_increase_button->set_enabled(true);
  play_button->set_enabled(true);
  boost_button->set_enabled(true);
  bet_decrease_disabled->visible = bet_increase_disabled->visible = false;
  play_disabled->visible = false;
}

void Console::bet_update(std::int64_t option) {
  // With a modifier of 5, option 20 shows a stake of 100, and four cards would then show 25 each.
  const std::int64_t stake = option * main_.config().bet.modifier;
  bet_text->set(static_cast<double>(stake));
  fit_label(*bet_label, bet_label_scale_, *bet_text);
  // While an extra ball is on offer the cards keep their texts, so a new stake does not replace
  // the wins on show.
  if (main_.game_start()) main_.card_board().list_bet_update(stake);
}

void Console::win_update(std::int64_t value) {
  win_text->set(static_cast<double>(value));
  fit_label(*win_label, win_label_scale_, *win_text);
  // The cards do not use `value`: they read their own wins from the host's last reply, which
  // therefore has to be in place before this call. Even reset(), which passes 0, shows what that
  // reply holds.
  main_.card_board().list_win_update();
}

void Console::play_press() {
  play_button_state = true;
  // One shot: when it fires, auto_check turns auto mode on if the flag is up at that moment.
  platform::timer::perform_with_delay(
      main_.config().play.auto_timeout, [this](const platform::TimerEvent&) { auto_check(); }, 1,
      &main_.timers());
}

void Console::auto_check() {
  if (play_button_state) play_mode(PlayMode::Auto);
}

void Console::play_release() {
  play_button_state = false;
  // The mode is set before play(), which acts on the current one; an extra-ball mode left from
  // before would otherwise be played again. This runs after a long hold too, so entering auto mode
  // also starts a game.
  main_.set_mode(Mode::Play);
  main_.play();
}

void Console::auto_release() {
  // Changes the mode only; a game already under way is not stopped.
  play_mode(PlayMode::Normal);
}

}  // namespace app::engine::pimsel_bingo::lib
