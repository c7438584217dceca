// The daily-bonus countdown, the player-name dialog and the connect prompt.

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "assets/gui.hpp"
#include "data.hpp"
#include "globals.hpp"
#include "parameter.hpp"
#include "platform/native_ui.hpp"
#include "util/json.hpp"
#include "util/player.hpp"
#include "view/dialog.hpp"
#include "view/dialog_detail.hpp"
#include "view/hud.hpp"

namespace app::view::dialog {

namespace gui = assets::gui;
namespace uj = util::json;
using namespace detail;

// Shows the daily bonus as a ticking clock that turns into a collect button, and builds the
// dialogs that name a player and offer a guest or Facebook start. BonusCountdown runs in a loop:
// ask_time fetches the times and starts a one-second timer, tick redraws until the time runs out,
// and press_collect pays the award and calls ask_time again. The timer id sits in Data, so a fresh
// ask_time can stop the timer of an earlier one. The guest button of login leads on to
// player_name, which runs a registered hook once the name is accepted.
void social_post_login(Data& data, std::function<void()> on_started);

namespace {

// Largest credit or gem amount a collect may pay; above it the reply is refused.
constexpr std::int64_t kMaxAward = 1'000'000'000'000;

// Whether `key` holds a JSON number that is a whole number within [lo, hi].
bool number_in(const Json& reply, std::string_view key, std::int64_t lo, std::int64_t hi) {
  return uj::get_whole(reply, key, lo, hi).has_value();
}

// The reply's times when usable: both whole numbers of seconds from 0, or both -1 (no bonus
// known yet), in a reply whose player record is usable.
std::optional<std::pair<std::int64_t, std::int64_t>> bonus_times(const Json& reply) {
  constexpr std::int64_t kMax = std::int64_t{1} << 40;
  if (!util::player::usable(uj::field(reply, "player"))) return std::nullopt;
  const bool known =
      number_in(reply, "time_total", 0, kMax) && number_in(reply, "time_remaining", 0, kMax);
  const bool unknown =
      number_in(reply, "time_total", -1, -1) && number_in(reply, "time_remaining", -1, -1);
  // The two times must be in the same state: a total of -1 beside a remaining time of 5 fits
  // neither test, and the reply is refused.
  if (!known && !unknown) return std::nullopt;
  return std::pair{uj::get_int(reply, "time_total", -1), uj::get_int(reply, "time_remaining", -1)};
}

}  // namespace

// --- daily-bonus countdown ----------------------------------------------------------------

platform::GroupPtr led_clock(std::int64_t t) {
  const Parameter& p = parameter();
  // Wraps the time into one day, so 90000 shows as 01 00 00; the second modulo lifts a negative
  // remainder, -1 becoming 86399.
  const std::int64_t day = ((t % 86400) + 86400) % 86400;
  const std::int64_t parts[3] = {day / 3600, (day % 3600) / 60, day % 60};
  // Digit offsets from the right edge of the game area, left to right: 16 apart within a pair and
  // 25 apart between pairs.
  constexpr float kX[6] = {-1030, -1014, -989, -973, -948, -932};
  auto group = platform::display::new_group();
  group->name = "led";
  const float y = p.game_t + 12;
  for (int i = 0; i < 6; ++i) {
    const std::int64_t pair = parts[i / 2];
    // Even places take the tens and odd places the units: 3725 seconds give the parts 1, 2 and 5,
    // drawn as 01 02 05.
    const std::int64_t digit = i % 2 == 0 ? pair / 10 : pair % 10;
    if (auto image = gui::widget::led_image(std::to_string(digit), p.game_r + kX[i], y))
      group->insert(image);
  }
  // The colon blinks with the parity of the time, lit on even seconds, midway between the second
  // and third digits.
  group->insert(
      gui::widget::led_colon_image(t % 2 == 0 ? "on" : "off", p.game_r + (kX[1] + kX[2]) / 2, y));
  return group;
}

BonusCountdown::BonusCountdown(Data& d, HudPtr bar) : data(d), hud(bar) {}

// Ends the life that the request handlers and the timer are tied to before the group itself goes,
// since they all use this object.
void BonusCountdown::on_removed() {
  life.end();
  Group::on_removed();
}

// Asks the server for the times and starts the countdown from its answer. An unusable reply
// changes nothing, so a countdown already running goes on.
void BonusCountdown::ask_time() {
  api.bonus_time(parameter().device_id, life.guard([this](const Json& reply) {
    auto times = bonus_times(reply);
    if (!times) {
      spdlog::warn("bonus: unusable /bonus_time reply");
      return;
    }
    time_total = times->first;
    time_remaining = times->second;
    // The id is shared through Data, so the timer of an earlier call is stopped first; two running
    // at once would count down twice a second.
    if (data.bonus_timer) platform::timer::cancel(data.bonus_timer);
    data.bonus_timer = platform::runtime().perform_with_delay(
        1000, life.guard([this](const platform::TimerEvent& ev) { tick(ev); }), 0, &life);
  }));
}

// Redraws the bonus once a second: the clock while time is left, then the collect button, after
// which the timer has no more work and is cancelled.
void BonusCountdown::tick(const platform::TimerEvent& event) {
  if (removed()) {
    platform::timer::cancel(event.source);
    return;
  }
  // Last second's pieces go before anything is decided, so a collect button that was used
  // disappears on the first tick of the next countdown, even when no new bonus is known.
  for (platform::ObjectPtr* piece : {&background, &led, &collect})
    if (*piece) {
      (*piece)->remove_self();
      piece->reset();
    }
  if (time_total == -1 && time_remaining == -1) return;
  // Counted down before drawing: a reply of 10 first shows 9, one second later, while replies of 1
  // and 0 both bring the button on the first tick.
  --time_remaining;
  const Parameter& p = parameter();
  if (time_remaining > 0) {
    background = gui::hud::bonus_background_image(p.game_r - 980, p.game_t + 2);
    insert(background);
    led = led_clock(time_remaining);
    insert(led);
    return;
  }
  auto button = gui::general::bonus_collect_button(
      text_entry("BONUS_COLLECT_BUTTON"), "", p.screen_w / 2 - 588, p.game_t - 50, 179, 108,
      life.guard([this](const platform::TouchEvent&) { press_collect(); }), 32);
  button->name = "bonus_collect";
  collect = button;
  insert(button);
  platform::timer::cancel(event.source);
  // Data may hold the id of another timer by now, so it is cleared just when it is this one.
  if (data.bonus_timer == event.source) data.bonus_timer = 0;
}

// Sends the collect request with the button disabled, so a second tap cannot send another. A
// failed request or an unusable reply enables it again for a new try.
void BonusCountdown::press_collect() {
  auto button = std::dynamic_pointer_cast<gui::FaceButton>(collect);
  if (!button || !button->button->enabled()) return;
  button->button->set_enabled(false);
  // Held weakly because tick may drop the button while the request is under way; enabling it then
  // does nothing.
  std::weak_ptr<gui::FaceButton> weak = button;
  auto enable = [weak] {
    if (auto b = weak.lock()) b->button->set_enabled(true);
  };
  api.bonus_collect(parameter().device_id, life.guard([this, enable](const Json& reply) {
    // The amounts are checked just for a reply that says it collected; otherwise they are not
    // read, and a usable player record is enough to go on.
    const bool collected = uj::get_bool(reply, "collected", false);
    if (!util::player::usable(uj::field(reply, "player")) ||
        (collected &&
         !(number_in(reply, "credit", 0, kMaxAward) && number_in(reply, "gem", 0, kMaxAward)))) {
      spdlog::warn("bonus: unusable /bonus_collect amounts");
      enable();
      return;
    }
    if (collected) {
      const std::int64_t credit = uj::get_int(reply, "credit", 0);
      const std::int64_t gem = uj::get_int(reply, "gem", 0);
      loginAward(data, hud.lock(),
                 Json{{"credits", credit},
                      {"gems", gem},
                      {"time_total", uj::get_int(reply, "time_total", 0)}});
      data.player.bank_increase(credit, gem);
      if (auto bar = hud.lock()) bar->update();
    }
    // Reached whether or not the bonus was paid, as both cases need the server's current times.
    // The button stays disabled until tick removes it.
    ask_time();
  }),
                    life.guard([enable](const platform::http::NetworkEvent&) { enable(); }));
}

std::shared_ptr<BonusCountdown> bonus(Data& data, HudPtr hud) {
  auto countdown = std::make_shared<BonusCountdown>(data, std::move(hud));
  countdown->name = "bonus";
  countdown->x = 900;
  countdown->y = 40;
  countdown->ask_time();
  return countdown;
}

// --- player name ------------------------------------------------------------------------

void set_name_hooks(NameHook friend_new, NameHook notification_next) {
  state().friend_new = std::move(friend_new);
  state().notification_next = std::move(notification_next);
}

// Replaces the notification hook alone and leaves the friend hook as it was.
void set_notification_next(NameHook notification_next) {
  state().notification_next = std::move(notification_next);
}

// Asks for a name when the player has none, an empty username or "0" both counting as none;
// otherwise it returns without opening anything. `next` picks the hook to run after a successful
// naming.
void player_name(Data& data, HudPtr hud, int next) {
  const Parameter& p = parameter();
  const std::string& name = data.player.username;
  if (!name.empty() && name != "0") return;
  auto d = std::make_shared<Dialog>(data, Dim::Swallow);
  d->name = "player_name";
  d->open();
  insert_frame(*d, gui::lobby::dialog_image(0, 0));
  d->body->insert(text(text_entry("PLAYERNAME_TITLE"), 0, -100, 0, 0, p.hudFont, 36, kWhite));
  d->body->insert(gui::widget::name_textfield_image(0, -10));
  const std::string placeholder = text_entry("PLAYERNAME_FIELD").text;
  auto field = platform::native::new_text_field(d->body.get(), 0, -10, 220, 42);
  field->name = "player_name";
  field->set_placeholder(placeholder);
  // The placeholder is also put in as real text, and the OK handler compares against it to tell
  // whether the player typed a name.
  field->set_text(placeholder);
  d->attach_text_entry(*field);
  std::weak_ptr<platform::TextField> weak_field = field;
  d->body->insert(gui::general::button(
      text_entry("OK_BUTTON"), "green", -64, 70, 128, 62,
      on_release(d, [weak_field, placeholder, hud, next](Dialog& dialog) {
        auto f = weak_field.lock();
        if (!f) return;
        // Untouched text means the player chose no name: they are marked as a default player and
        // the dialog closes with no request and no hook.
        if (f->text() == placeholder) {
          f->set_text("");
          dialog.data.player.is_default_player = true;
          dialog.button_sound();
          dialog.close();
          return;
        }
        // Copied now because the reply comes later: the name stored is the one that was sent,
        // whatever the field holds by then.
        const std::string username = f->text();
        dialog.api.player_name(parameter().device_id, username,
                               dialog.guard([&dialog, username, hud, next](const Json&) {
                                 dialog.data.player.username = username;
                                 const auto& g = state();
                                 const NameHook& hook =
                                     next == static_cast<int>(NameNext::FriendAdd) ? g.friend_new
                                     : next == static_cast<int>(NameNext::Notification)
                                         ? g.notification_next
                                         : NameHook{};
                                 // A `next` that matches neither known value gives an empty hook,
                                 // which is skipped. The username is already stored here, so the
                                 // hook can read it.
                                 if (hook) hook(dialog.data, hud);
                                 dialog.button_sound();
                                 dialog.close();
                               }));
      })));
}

// --- connect prompt ---------------------------------------------------------------------

DialogPtr login(Data& data, HudPtr hud) {
  const Parameter& p = parameter();
  auto d = std::make_shared<Dialog>(data, Dim::PassThrough);
  d->name = "login";
  d->open();
  insert_frame(*d, gui::lobby::dialog_image(0, 0));
  d->body->insert(text(text_entry("CONNECT_TITLE"), 0, -110, 0, 0, p.hudFont, 36, kWhite));
  // Between the title and the buttons, made smaller where a language's text is longer.
  auto description =
      text(text_entry("CONNECT_DESCRIPTION"), 0, -20, 440, 0, p.hudFont, 36, kLightGrey);
  fit_height(*description, 120);
  d->body->insert(description);
  d->body->insert(gui::general::button(text_entry("GUEST_BUTTON"), "purple", -195, 80, 182, 62,
                                       on_release(d, [hud](Dialog& dialog) {
                                         dialog.button_sound();
                                         // Taken before the close, so that opening the name dialog
                                         // does not go through a dialog that has just been closed.
                                         Data& record = dialog.data;
                                         dialog.close();
                                         player_name(record, hud, 1);
                                       })));
  d->body->insert(gui::general::facebook_button(
      text_entry("CONNECT_BUTTON"), 25, 85, 164, 52, on_release(d, [](Dialog& dialog) {
        // The login may outlast this prompt, so its callback holds the dialog weakly and closes it
        // if it still exists. Until that callback runs the prompt stays open.
        std::weak_ptr<Dialog> weak = std::static_pointer_cast<Dialog>(dialog.shared_from_this());
        social_post_login(dialog.data, [weak] {
          if (auto open = weak.lock()) open->close();
        });
      })));
  return d;
}

}  // namespace app::view::dialog
