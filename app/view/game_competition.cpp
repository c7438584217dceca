/*
 * Draws a countdown and a leaderboard beside a game and fills both from server replies. Building
 * the panel lays out the timer and a fixed set of blank-named rows; the two requests go out
 * afterwards, and each reply takes its own path. A time reply sets the seconds left and starts a
 * chain of one-shot ticks, which asks again once the time has run out. A leaderboard reply is
 * filtered, sorted and written into the existing rows, which remember their last id and name.
 * Callbacks hold a bare `this`, so each view owns a lifetime that its `dispose` and destructor
 * end.
 */
#include "view/game_competition.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>

#include "assets/gui.hpp"
#include "parameter.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"

namespace app::view::game_competition {

namespace gui = assets::gui;
namespace jsn = util::json;
namespace fn = util::functions;

namespace {

constexpr platform::Color kBlack{0, 0, 0, 1};
constexpr platform::Color kGreyStroke{0.25f, 0.25f, 0.25f, 1};
constexpr platform::Color kGreen{0, 1, 0, 1};
constexpr platform::Color kWhite{1, 1, 1, 1};
constexpr float kTimerHeight = 40;
constexpr float kTimerLeft = 9;
constexpr float kDigitsY = 15;
// The x of the seven images from the panel's centre line: d1 d2 h1 h2 colon m1 m2.
constexpr std::array<float, 7> kImageX = {-48, -33, -8, 7, 20, 30, 46};
// A remaining time the countdown takes at most; beyond it the display shows 99 days anyway.
constexpr std::int64_t kMaxSeconds = std::int64_t{1} << 40;

// Rounds to two decimals: 12,345,678 credits arrive as 12.345678 and give "12.35 Million".
// Rounding does not change the unit, so 999,999,999 gives "1000.00 Million".
std::string two_decimals(double value, const char* unit) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f %s", value, unit);
  return buf;
}

}  // namespace

float PANEL_WIDTH_PIXELS() {
  return 0.15f * parameter().screen_w;
}

float PANEL_HEIGHT_PIXELS() {
  return parameter().screen_h;
}

// [SECTION] amounts and names ---------------------------------------------------------------

Credits format_credits(std::int64_t credits) {
  Credits c;
  c.credit_value = credits;
  // Tints stay 0 in this branch, which `update_values` turns into a plain black row. Exactly
  // 10,000,000 already takes the next branch and reads "10.00 Million".
  if (credits < 10'000'000) {
    c.credit_string = fn::commaInteger(credits);
  } else if (credits < 1'000'000'000) {
    c.credit_string = two_decimals(static_cast<double>(credits) / 1e6, "Million");
    c.tint_red = c.tint_green = c.tint_blue = 0.75f;
  } else {
    c.credit_string = two_decimals(static_cast<double>(credits) / 1e9, "Billion");
    c.tint_red = 0.99609375f;
    c.tint_green = 0.83984375f;
    c.tint_blue = 0;
  }
  return c;
}

std::string ensure_username(const std::string& player_id, const std::string& entry_id,
                            const std::string& row_player_id, const std::string& row_username,
                            const std::optional<std::string>& entry_username,
                            const RandomInt& random) {
  // The order of these tests matters: the player's own entry reads "You" only when it carries no
  // name, and an empty name counts as none.
  if (entry_username && !entry_username->empty()) return *entry_username;
  if (entry_id == player_id) return "You";
  // Reusing the name the row already holds keeps a nameless rival from being renamed at each
  // refresh.
  if (!row_player_id.empty() && row_player_id == entry_id && !row_username.empty())
    return row_username;
  // The index is drawn before the number, which a replaced `random` must allow for. Draws of 0 and
  // 42 give "Anna0042".
  const auto name = random(0, static_cast<std::int64_t>(kDefaultNames.size()) - 1);
  const auto number = random(1, 9999);
  char digits[8];
  // The clamp keeps the number to four digits, so it fits the buffer whatever a replaced `random`
  // returns; the index below is clamped for the same reason, to stay inside the array.
  std::snprintf(digits, sizeof digits, "%04d",
                static_cast<int>(std::clamp<std::int64_t>(number, 0, 9999)));
  return std::string(kDefaultNames[static_cast<std::size_t>(
             std::clamp<std::int64_t>(name, 0, kDefaultNames.size() - 1))]) +
         digits;
}

std::string shorten(const std::string& name, float space,
                    const std::function<float(const std::string&)>& measure) {
  if (measure(name) <= space) return name;
  const std::size_t length = fn::text_length(name);
  std::string tried = name;
  // Drops one more character per round: "Felix" is tried as "Feli...", "Fel...", "Fe..." and
  // "F...". The loop stops with one character left, so the last try is returned even if it is too
  // wide.
  for (std::size_t k = 1; k < length; ++k) {
    tried = fn::cut_text(name, length - k) + "...";
    if (measure(tried) <= space) return tried;
  }
  return tried;
}

// [SECTION] countdown -----------------------------------------------------------------------

TimerView::TimerView(float panel_width) : panel_width_(panel_width) {
  group = std::make_shared<platform::Group>();
  bgrect = std::make_shared<platform::RoundedRect>(panel_width - 15, kTimerHeight, 9.f);
  bgrect->anchor_x = 0;
  bgrect->anchor_y = 0;
  // The group's origin is the panel's centre line, so the box starts 9 right of the panel's left
  // edge and, being 15 narrower than the panel, ends 6 short of the right one.
  bgrect->x = -panel_width / 2 + kTimerLeft;
  bgrect->y = 0;
  bgrect->fill = kBlack;
  bgrect->stroke = kGreyStroke;
  bgrect->stroke_width = 3;
  group->insert(bgrect);
  draw({9, 9, 9, 9, 9, 9}, true);
}

TimerView::~TimerView() {
  lifetime_.end();
}

// Replaces all seven images on each call. It inserts into `group`, so it must not run once
// `dispose` has dropped that.
void TimerView::draw(const std::array<int, 6>& digits, bool colon_on) {
  for (auto& image : images)
    if (image) image->remove_self();
  std::size_t digit = 0;
  for (std::size_t i = 0; i < images.size(); ++i) {
    // Slot 4 is the colon and takes no digit, so `digit` falls one behind `i` from there on: slot
    // 5 shows `digits[4]`.
    images[i] = i == 4
                    ? gui::widget::led_colon_image(colon_on ? "on" : "off", kImageX[i], kDigitsY)
                    : gui::widget::led_image(std::to_string(digits[digit++]), kImageX[i], kDigitsY);
    if (images[i]) group->insert(images[i]);
  }
}

void TimerView::request() {
  if (!lifetime_.alive() || in_flight) return;
  // Set before the call goes out, so that a callback that clears the flag cannot be overwritten
  // afterwards.
  in_flight = true;
  api_.competition_time(
      parameter().device_id, [this](const Json& reply) { callback_network(reply); },
      // The transport shows its bars; the countdown only lets the next tick ask again.
      [this](const platform::http::NetworkEvent&) { in_flight = false; });
}

void TimerView::callback_network(const Json& reply) {
  // Cleared before the reply is checked, so an unusable reply does not block later requests. Such
  // a reply leaves the display and any pending tick as they were.
  in_flight = false;
  const auto remaining = jsn::get_whole(reply, "time_remaining", -kMaxSeconds, kMaxSeconds);
  if (!remaining) return;
  // A negative time shows zero; the next tick asks again.
  active = true;
  update_display(std::max<std::int64_t>(*remaining, 0));
  schedule_tick();
}

void TimerView::schedule_tick() {
  // A reply can arrive while a tick is pending, since `callback_timer` asks and then schedules.
  // Without the cancel two chains of ticks would run and the time would fall twice as fast.
  if (timer) platform::timer::cancel(timer);
  timer = platform::timer::perform_with_delay(
      TIMER_TICK_FREQUENCY * 1000.0, [this](const platform::TimerEvent&) { callback_timer(); }, 1,
      &lifetime_);
}

void TimerView::callback_timer() {
  // This tick has fired, so its id is forgotten before `schedule_tick` could try to cancel it.
  timer = 0;
  std::int64_t next = seconds_remaining - TIMER_TICK_FREQUENCY;
  // Asks only when the time falls below zero: 90 goes to 30, then to -30, which sends a request
  // and shows 0. From exactly 60 the display reaches 0 first and the request follows one tick
  // later. While the time stays 0, each tick tries again.
  if (next < 0) {
    request();
    next = 0;
  }
  update_display(next);
  if (active) schedule_tick();
}

void TimerView::update_display(std::int64_t t) {
  t = std::max<std::int64_t>(t, 0);
  seconds_remaining = t;
  // For 100,000 seconds this gives 1 day, 3 hours, 46 minutes and 40 seconds, drawn as 01 03:46
  // with the colon on. Only the days are capped; hours and minutes remain the true remainder.
  days_value = std::min<std::int64_t>(t / 86400, kMaxDays);
  hours_value = (t % 86400) / 3600;
  minutes_value = (t % 3600) / 60;
  seconds_value = t % 60;
  const auto tens = [](std::int64_t v) { return static_cast<int>(v / 10); };
  const auto units = [](std::int64_t v) { return static_cast<int>(v % 10); };
  draw({tens(days_value), units(days_value), tens(hours_value), units(hours_value),
        tens(minutes_value), units(minutes_value)},
       seconds_value % 2 == 0);
}

void TimerView::dispose() {
  active = false;
  // The pending tick is bound to this lifetime, so its id is simply dropped below instead of being
  // cancelled.
  lifetime_.end();
  timer = 0;
  if (group) group->remove_self();
  group.reset();
  bgrect.reset();
  images = {};
}

// [SECTION] panel ---------------------------------------------------------------------------

CompetitionView::CompetitionView() {
  random = [](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(fn::random_generator());
  };
  // The layout measures the timer and the rows, so they have to be built first.
  init_display_elements();
  update_layout();
}

CompetitionView::~CompetitionView() {
  lifetime_.end();
}

void CompetitionView::init_display_elements() {
  const float w = PANEL_WIDTH_PIXELS(), h = PANEL_HEIGHT_PIXELS();
  group = std::make_shared<platform::Group>();
  group->name = "game_competition";
  bgrect = std::make_shared<platform::Rect>(w, h);
  bgrect->anchor_x = 0;
  bgrect->anchor_y = 0;
  bgrect->fill = kBlack;
  group->insert(bgrect);
  timer_view = std::make_unique<TimerView>(w);
  group->insert(timer_view->group);
  const float timer_h = timer_view->group->content_height();
  // Shares out what remains after twice the timer's height, two timer pads and one gap per row.
  // With a screen 768 high and a timer 40 high that is (768 - 80 - 20 - 28) / 7, rounded down to
  // 91.
  item_height = static_cast<int>(
      std::floor((h - 2 * timer_h - 2 * timer_pad - max_items * item_pad) / max_items));
  // Rows are created only here; later replies rewrite them and never add any.
  for (int i = 0; i < max_items; ++i) {
    items.push_back(new_item(static_cast<float>(item_height)));
    group->insert(items.back().group);
  }
}

// Builds a row around its own centre, with the name at the top, the credits at the bottom and the
// rank mark in the middle. The caller inserts and positions the group.
Item CompetitionView::new_item(float height) {
  const Parameter& p = parameter();
  Item item;
  item.group = std::make_shared<platform::Group>();
  item.bgrect =
      std::make_shared<platform::RoundedRect>(PANEL_WIDTH_PIXELS() - 15, height, item_round);
  item.bgrect->gradient = std::make_pair(platform::Color{0.4f, 0.4f, 0.4f, 1}, kBlack);
  item.bgrect->stroke = kGreyStroke;
  item.bgrect->stroke_width = item_stroke;
  item.group->insert(item.bgrect);
  const auto text = [&](const char* shown, float y) {
    auto t = std::make_shared<platform::Text>(
        platform::TextOptions{shown, p.hudFont, font_size, 0, 0, platform::TextAlign::Center});
    t->x = 0;
    t->y = y;
    t->set_color(kWhite);
    item.group->insert(t);
    return t;
  };
  item.username_text = text("USER", -height / 2 + font_size / 2);
  item.credits_text = text("####", height / 2 - font_size / 2);
  item.ranking_text = text("*", 0);
  return item;
}

void CompetitionView::update_layout() {
  const float w = PANEL_WIDTH_PIXELS();
  const float timer_h = timer_view->group->content_height();
  timer_view->group->x = w / 2;
  timer_view->group->y = timer_pad;
  float y = timer_pad + 2 * timer_h;
  for (auto& item : items) {
    item.group->x = w / 2;
    item.group->y = y;
    // Steps by the measured height of the row's group, not by `item_height`.
    y += item.group->content_height() + item_pad;
  }
}

float CompetitionView::name_space() const {
  // The width of a row's box less its stroke on both sides: a panel 150 wide leaves 129 for the
  // name.
  return PANEL_WIDTH_PIXELS() - 15 - 2 * item_stroke;
}

void CompetitionView::refresh_data() {
  if (!lifetime_.alive()) return;
  api_.competition_result_ingame(parameter().device_id,
                                 [this](const Json& reply) { callback_network(reply); });
}

void CompetitionView::callback_network(const Json& reply) {
  const Json& player = jsn::field(reply, "player");
  const Json& list = jsn::field(reply, "list");
  // A reply without both parts leaves the rows showing what they had.
  if (!player.is_object() || !list.is_array()) return;
  update_values(jsn::get_str(player, "id"), list);
}

void CompetitionView::update_values(const std::string& player_id, const Json& list) {
  struct Entry {
    std::string id;
    std::optional<std::string> username;
    std::int64_t credit_played;
  };
  std::vector<Entry> entries;
  for (const Json& e : list) {
    // Counts usable entries, so skipped ones take up no row. The cut comes before the sort, so the
    // entries shown are the first usable ones in the server's order.
    if (static_cast<int>(entries.size()) == max_items) break;
    const Json& id = jsn::field(e, "id");
    const auto played = jsn::get_whole(e, "credit_played", 0, INT64_MAX);
    if (!id.is_string() || id.get_ref<const std::string&>().empty() || !played) continue;
    const Json& name = jsn::field(e, "username");
    entries.push_back({id.get<std::string>(),
                       name.is_string() ? std::optional(name.get<std::string>()) : std::nullopt,
                       *played});
  }
  // Highest amount first; the stable sort keeps equal amounts in the server's order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.credit_played > b.credit_played;
  });
  const float space = name_space();
  for (std::size_t i = 0; i < items.size(); ++i) {
    Item& row = items[i];
    if (i >= entries.size()) {
      row.username_text->set_text(" ");
      row.credits_text->set_text(" ");
      row.ranking_text->set_text(" ");
      continue;
    }
    const Entry& e = entries[i];
    // Copied before the row is overwritten; otherwise the id comparison in `ensure_username` would
    // always match and hand the new rival the old one's name.
    const std::string before_id = row.player_id, before_name = row.username;
    row.player_id = e.id;
    row.username = ensure_username(player_id, e.id, before_id, before_name, e.username, random);
    row.credit_played = e.credit_played;
    const Credits c = format_credits(e.credit_played);
    row.credits_text->set_text(c.credit_string);
    platform::Text& shown = *row.username_text;
    // Measures each attempt by putting it into the row's own label, so the label's text changes
    // during the search until the result is set.
    row.username_text->set_text(shorten(row.username, space, [&shown](const std::string& s) {
      shown.set_text(s);
      return shown.drawn_width();
    }));
    row.ranking_text->set_text("*");
    // Set on every update, because the player may have moved and this row may now belong to a
    // rival.
    row.bgrect->stroke = e.id == player_id ? kGreen : kGreyStroke;
    row.bgrect->gradient = std::make_pair(
        platform::Color{0.4f * c.tint_red, 0.4f * c.tint_green, 0.4f * c.tint_blue, 1}, kBlack);
  }
}

void CompetitionView::dispose() {
  lifetime_.end();
  // The timer has a lifetime of its own, so ending the panel's does not stop the countdown.
  if (timer_view) timer_view->dispose();
  if (group) group->remove_self();
  group.reset();
  bgrect.reset();
  items.clear();
}

std::shared_ptr<CompetitionView> new_() {
  auto view = std::make_shared<CompetitionView>();
  view->timer_view->request();
  view->refresh_data();
  return view;
}

}  // namespace app::view::game_competition
