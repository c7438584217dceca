/*
 * Turns the stored standing into a panel: list() lays out the title, the player's own credits and
 * a scroll view, writes each entry's place into the record, and has item() draw the row from it.
 * timer() builds the countdown shown beside them, which sends one request and draws no digits
 * until a usable reply starts its repeating timer. Each tick then takes one second off and
 * replaces the LED group, which time_display() builds from the digits of time_digits(). The
 * timer's id is held both by the countdown and by the session record, and the record's copy is
 * cleared only while it still names that same timer.
 */
#include "view/competition.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "assets/gui.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/widgets.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"
#include "view/dialog_detail.hpp"

namespace app::view::competition {

namespace gui = assets::gui;
namespace uj = util::json;
using dialog::detail::plain;
using dialog::detail::text;

namespace {

constexpr platform::Color kWhite{1, 1, 1, 1};
constexpr platform::Color kEvenShade{34 / 255.f, 6 / 255.f, 102 / 255.f, 1};
constexpr platform::Color kOddShade{24 / 255.f, 4 / 255.f, 73 / 255.f, 1};
// The x of each of the seven images of the time display, from the group's origin.
constexpr std::array<float, 7> kGlyphX = {-56, -36, -12, 8, 24, 40, 60};
constexpr float kListHeight = 256;
constexpr float kListY = 100;  // the list's centre below the panel's centre
// Countdown::tick() takes off exactly one second per call, so the display keeps pace only while
// this is one second.
constexpr double kTickMs = 1000;

}  // namespace

std::string award_text(std::int64_t place) {
  switch (place) {
    case 1:
      return "100";
    case 2:
      return "35";
    case 3:
      return "25";
    default:
      return "";
  }
}

// Each division drops the smaller remainder, so seconds show only through the colon. For example
// 93784 s is 1 day, 2 h, 3 min and 4 s: the digits become 0 1 0 2 0 3 and the colon is on.
std::optional<TimeDigits> time_digits(std::int64_t s) {
  if (s < 0) return std::nullopt;
  // Only the days are capped; hours and minutes still come from the full `s`, so 100 days and 5
  // hours shows as 99 05 00. The cap keeps the tens digit a single digit for led_image().
  const std::int64_t days = std::min<std::int64_t>(s / 86400, 99);
  const std::int64_t hours = (s % 86400) / 3600;
  const std::int64_t minutes = (s % 3600) / 60;
  TimeDigits t;
  t.digits = {static_cast<int>(days / 10),    static_cast<int>(days % 10),
              static_cast<int>(hours / 10),   static_cast<int>(hours % 10),
              static_cast<int>(minutes / 10), static_cast<int>(minutes % 10)};
  t.colon_on = s % 2 == 0;
  return t;
}

platform::GroupPtr time_display(std::int64_t s) {
  const auto t = time_digits(s);
  if (!t) return nullptr;
  auto group = platform::display::new_group();
  group->name = "competition_time";
  // Counts digits apart from `i` because image 4 is the colon: images 0 to 3 take digits 0 to 3,
  // images 5 and 6 take digits 4 and 5.
  std::size_t digit = 0;
  for (std::size_t i = 0; i < kGlyphX.size(); ++i) {
    if (i == 4) {
      group->insert(gui::widget::led_colon_image(t->colon_on ? "on" : "off", kGlyphX[i], 0));
      continue;
    }
    group->insert(gui::widget::led_image(std::to_string(t->digits[digit++]), kGlyphX[i], 0));
  }
  return group;
}

// [SECTION] countdown -----------------------------------------------------------------------

void Countdown::ask_time() {
  // Both callbacks hold only this weak pointer, so a pending reply or a running timer does not
  // keep a removed countdown alive. shared_from_this() needs an owning shared_ptr, so this cannot
  // be called from the constructor.
  std::weak_ptr<Countdown> weak = std::static_pointer_cast<Countdown>(shared_from_this());
  api.competition_time(parameter().device_id, [weak](const Json& reply) {
    auto self = weak.lock();
    if (!self || self->removed()) return;
    // A value that is no whole number starts nothing; an absurd one is capped.
    if (!uj::has_int_in(reply, "time_remaining", INT64_MIN, INT64_MAX)) return;
    // Any negative value becomes -1 and the top is capped, so the subtraction in tick() cannot
    // overflow.
    self->remaining =
        std::clamp<std::int64_t>(uj::get_int(reply, "time_remaining", 0), -1, kMaxSeconds);
    self->timer_id = platform::timer::perform_with_delay(
        kTickMs,
        [weak](const platform::TimerEvent& ev) {
          auto alive = weak.lock();
          if (!alive || alive->removed()) {
            platform::timer::cancel(ev.source);
            return;
          }
          alive->tick(ev);
        },
        0, &self->life);
    self->data.competition_timer = self->timer_id;
  });
}

// Counts down before it draws: a reply of 90 first shows 89 (one minute, colon off). A reply of 1
// or less draws nothing, and the first tick ends the timer.
void Countdown::tick(const platform::TimerEvent& ev) {
  if (shown) shown->remove_self();
  shown = nullptr;
  remaining -= 1;
  // Above zero time_display() has no null to return, so insert() gets a real group.
  if (remaining > 0) {
    shown = time_display(remaining);
    insert(shown);
    return;
  }
  platform::timer::cancel(ev.source);
  // A countdown built later may have stored its own timer in the record by now; that id must stay.
  if (data.competition_timer == ev.source) data.competition_timer = 0;
}

// Before a usable reply `timer_id` is 0, and after the last tick the record no longer holds it, so
// in both cases nothing is cancelled here.
void Countdown::on_removed() {
  if (timer_id && data.competition_timer == timer_id) {
    platform::timer::cancel(timer_id);
    data.competition_timer = 0;
  }
  Panel::on_removed();
}

// The request is sent only after make_shared has returned, as ask_time() needs the shared owner.
// The background goes in first, and the digits of later ticks are added after it.
CountdownPtr timer(Data& data) {
  auto countdown = std::make_shared<Countdown>(data);
  countdown->name = "competition_countdown";
  countdown->insert(gui::competition::timer_background_image(0, 0));
  countdown->ask_time();
  return countdown;
}

// [SECTION] rows and panel ------------------------------------------------------------------

platform::GroupPtr item(const Json& row) {
  if (!row.is_object() || !uj::has_int_in(row, "placement", 1, INT64_MAX)) return nullptr;
  const Parameter& p = parameter();
  const std::int64_t place = uj::get_int(row, "placement", 0);
  auto group = platform::display::new_group();
  group->name = "competition_row";
  const float width = p.screen_w - 90;
  auto shade = platform::display::new_rect(group.get(), 0, 0, width, 45);
  shade->fill = place % 2 == 0 ? kEvenShade : kOddShade;
  shade->name = place % 2 == 0 ? "even" : "odd";

  // The row is centred on its origin, so columns are measured from its edges: a screen 960 wide
  // gives a width of 870 and `left` at -435.
  const float left = -width / 2;
  if (place <= 3) {
    group->insert(gui::competition::award_list_image(static_cast<int>(place), left + 40, 0));
  } else {
    group->insert(gui::competition::placement_list_image(left + 40, 0));
    group->insert(plain(std::to_string(place), left + 40, 0, 54, 0, p.hudFont, 24, kWhite));
  }
  group->insert(plain(uj::get_str(row, "username", ""), left + 240, 0, 300, 36, p.thinFont, 26,
                      kWhite, platform::TextAlign::Left));
  group->insert(gui::general::coin_default_image(40, 0));
  group->insert(plain(util::functions::commaInteger(uj::get_int(row, "credit_played", 0)), 170, 0,
                      200, 0, p.hudFont, 26, kWhite, platform::TextAlign::Left));
  // This limit and the one above must match award_text(), which has a text only for places 1 to 3.
  if (place <= 3) {
    auto gem = gui::general::gem_default_image(width / 2 - 110, 0);
    gem->x_scale = gem->y_scale = 0.8f;
    group->insert(gem);
    group->insert(plain(award_text(place), width / 2 - 50, 0, 80, 0, p.hudFont, 26, kWhite,
                        platform::TextAlign::Left));
  } else {
    group->insert(
        text(text_entry("COMPETITION_NOAWARD"), width / 2 - 80, 0, 150, 0, p.thinFont, 22, kWhite));
  }
  return group;
}

panel::PanelPtr list(Data& data) {
  Json& standing = *data.competition;
  // The check also protects the lookup of "list" below, since operator[] with a key throws on an
  // array or a string.
  if (!standing.is_object()) return nullptr;
  const Parameter& p = parameter();
  auto panel = std::make_shared<panel::Panel>();
  panel->name = "competition_panel";

  const Json& own = uj::field(standing, "player");
  const std::string credits =
      uj::field(own, "credit_played").is_null()
          ? "0"
          : util::functions::commaInteger(uj::get_int(own, "credit_played", 0));

  const float left = -p.screen_w / 2 + 40;
  // One line, made smaller where a language's title would wrap onto the description.
  auto title = text(text_entry("COMPETITION_TITLE"), left + 190, -150, 380, 0, p.hudFont, 40,
                    kWhite, platform::TextAlign::Left);
  dialog::detail::fit_height(*title, 48);
  panel->insert(title);
  panel->insert(text(text_entry("COMPETITION_DESCRIPTION"), left + 190, -104, 380, 50, p.thinFont,
                     22, {0.9f, 0.9f, 0.9f, 1}, platform::TextAlign::Left));

  panel->insert(gui::competition::placement_frame_image(90, -110));
  panel->insert(text(text_entry("COMPETITION_PLAYED"), 90, -138, 250, 0, p.thinFont, 22, kWhite));
  auto coin = gui::general::coin_default_image(10, -95);
  coin->x_scale = coin->y_scale = 0.7f;
  panel->insert(coin);
  auto own_text =
      plain(credits, 115, -95, 170, 0, p.hudFont, 30, kWhite, platform::TextAlign::Left);
  own_text->name = "credit_played";
  panel->insert(own_text);

  auto countdown = timer(data);
  countdown->x = p.screen_w / 2 - 110;
  countdown->y = -110;
  panel->insert(countdown);

  platform::ScrollViewOptions opt;
  opt.id = "competition_list";
  opt.width = p.screen_w - 60;
  opt.height = kListHeight;
  opt.x = 0;
  opt.y = kListY;
  opt.horizontal_scroll_disabled = true;
  opt.hide_background = true;
  auto scroll = platform::widget::new_scroll_view(panel.get(), opt);

  // On a missing key operator[] adds a null entry to the record; it is no array, so the panel is
  // then returned with an empty list.
  Json& rows = standing["list"];
  if (rows.is_array()) {
    std::int64_t place = 0;
    for (Json& row : rows) {
      // Counts every entry, even one that is skipped, so later rows keep their place in the
      // server's order and a gap stays where the skipped one would be.
      ++place;
      if (!row.is_object()) continue;
      row["placement"] = place;
      if (!row.contains("username") || row["username"].is_null()) row["username"] = "";
      if (!row.contains("credit_played") || row["credit_played"].is_null())
        row["credit_played"] = 0;
      auto shown = item(row);
      if (!shown) continue;
      // Positions in the scroll view run from its top left corner, unlike the panel's, which run
      // from the centre. Place 1 is centred at y 25, half a row step down, and place 3 at 125.
      shown->x = opt.width / 2;
      shown->y = 25 + kRowStep * static_cast<float>(place - 1);
      scroll->insert(shown);
    }
  }
  return panel;
}

}  // namespace app::view::competition
