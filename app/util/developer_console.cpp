/*
 * Draws a panel of statistics and switches it between a server and a client view. The square and
 * the key both lead to background_show, which builds or removes the panel, while a touch on the
 * panel rebuilds it in the other mode. In server mode two requests go out, and their callbacks add
 * texts to the panel that is open at that moment. All of them share one State held by the current
 * App, and each opening owns a Lifetime that is ended before its panel is removed.
 */
#include "util/developer_console.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "app.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "platform/input.hpp"
#include "platform/net.hpp"
#include "platform/runtime.hpp"
#include "util/apiClient.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"

namespace app::util::developer_console {

namespace {

namespace display = platform::display;
using Json = nlohmann::json;

// Longest server text shown in a value column, in characters.
constexpr std::size_t kMaxValueChars = 40;
constexpr float kTitleX = kPanelLeft + kPanelWidth / 2;
constexpr float kTitleY = kPanelTop + 40;
constexpr float kNoticeY = kPanelTop + 40;

// Everything here starts afresh on unload. Closing the panel resets only the panel, its Lifetime
// and the closed flag, so the chosen mode and the last ping time carry over to the next opening.
struct State {
  std::shared_ptr<platform::Rect> square;
  platform::GroupPtr panel;
  platform::ListenerId key_listener = 0;
  // Ends with each opening of the panel, so its late replies are dropped.
  std::unique_ptr<platform::Lifetime> opening;
  bool closed = true;
  bool client_mode = false;
  // The runtime clock when the requests had been issued; on_ping measures from it.
  double send_time = 0;
  std::optional<std::string> ping_delta;
};

State& state() {
  return App::current().state<State>();
}

// Adds a text to the open panel (nothing when none is open).
void add_text(const std::string& text, float x, float y, platform::Color color = {1, 1, 1, 1},
              float anchor_x = 0) {
  if (!state().panel) return;
  auto t = display::new_text(state().panel.get(),
                             {.text = text, .size = kTextSize, .align = platform::TextAlign::Left});
  t->anchor_x = anchor_x;
  t->x = x;
  t->y = y;
  t->set_color(color);
}

// Row 0 lies at 40 + 80 = 120 and row 9, the last one used, at 480, above the panel's lower edge
// at 610.
float row_y(int row) {
  return kPanelTop + kFirstRowBelowTop + kRowStep * static_cast<float>(row);
}

void add_row(int row, const std::string& label, const std::string& value) {
  add_text(label, kLabelX, row_y(row));
  // An empty value leaves the column free, which the uptime row uses to place its own texts there.
  if (!value.empty()) add_text(value, kValueX, row_y(row));
}

std::string value_text(const Json& v) {
  return functions::cut_text(json::as_str(v, ""), kMaxValueChars);
}

void build_panel() {
  auto& s = state();
  // Must exist before the stats function runs, because server_stats_show hands it to the client
  // that sends the requests.
  s.opening = std::make_unique<platform::Lifetime>();
  s.panel = display::new_group(platform::stage().top_layer().get());
  s.panel->name = "developer_console";
  auto bg = display::new_rounded_rect(s.panel.get(), kPanelLeft + kPanelWidth / 2,
                                      kPanelTop + kPanelHeight / 2, kPanelWidth, kPanelHeight,
                                      kPanelRadius);
  bg->fill = {0, 0, 0, 1};
  bg->alpha = kPanelAlpha;
  bg->add_touch_listener([](const platform::TouchEvent& ev) { return background_touch(ev); });
  // The square stays reachable above the panel, so it can close it.
  if (s.square) s.square->to_front();
  if (s.client_mode)
    client_stats_show();
  else
    server_stats_show();
}

void remove_panel() {
  auto& s = state();
  if (s.opening) s.opening->end();
  s.opening.reset();
  if (s.panel) s.panel->remove_self();
  // With the pointer cleared, add_text does nothing until the next panel is built.
  s.panel.reset();
}

void on_ping(const Json&) {
  // A clock that stepped back counts as 0. The cast below drops the fraction, so 41.8 is kept as
  // "41".
  auto ms = std::max(0.0, platform::runtime().now() - state().send_time);
  state().ping_delta = std::to_string(static_cast<long long>(ms));
}

void on_ping_failed(const platform::http::NetworkEvent&) {
  // Anchored at its right end at x 890, while the other notice starts at the left on the same
  // height, so both can be shown together.
  add_text("ping failed", kPanelLeft + kPanelWidth - 20, kNoticeY, {1, 1, 1, 1}, 1);
}

// Fills the whole table in one go when the health reply arrives. The title appears only here, so a
// failed request leaves just its notice on the panel.
void on_health(const Json& reply) {
  const Json& result = json::get_obj(reply, "result");
  add_text("Server Stats", kTitleX, kTitleY, {1, 1, 1, 1}, 0.5f);
  add_row(0, "version", value_text(json::field(result, "version")));
  add_row(1, "hostname", value_text(json::field(result, "hostname")));

  add_row(2, "uptime", "");
  const auto up = split_uptime(json::get_int(result, "uptime", 0));
  const std::pair<const char*, long long> parts[] = {
      {"days", up.days}, {"hours", up.hours}, {"minutes", up.minutes}, {"seconds", up.seconds}};
  constexpr float kPartStep = 140, kNumberOffset = 95;
  const platform::Color yellow{1, 1, 0, 1};
  for (int i = 0; i < 4; ++i) {
    // Part names start at x 320, 460, 600 and 740, each with its number 95 further right.
    const float x = kValueX + kPartStep * static_cast<float>(i);
    add_text(parts[i].first, x, row_y(2));
    add_text(std::to_string(parts[i].second), x + kNumberOffset, row_y(2), yellow);
  }

  add_row(3, "free memory", value_text(json::field(result, "freemem")));
  add_row(4, "total memory", value_text(json::field(result, "totalmem")));
  add_row(5, "avg load:", "");
  const Json& load = json::get_arr(result, "load");
  const char* load_labels[] = {"1 minute", "5 minute", "15 minute"};
  for (std::size_t i = 0; i < 3; ++i) {
    // A load list with fewer than three entries still gets all three labels, the missing values
    // staying blank.
    std::string v = i < load.size() ? value_text(load[i]) : std::string();
    add_row(6 + static_cast<int>(i), load_labels[i], v);
  }
  // Shows the time stored at this moment: this opening's if its ping was answered first, otherwise
  // the one from an earlier opening, or "NA" when there is none. A ping reply that comes later
  // does not redraw the row.
  add_row(9, "ping delta", state().ping_delta.value_or("NA"));
}

void on_health_failed(const platform::http::NetworkEvent&) {
  add_text("server not available", kLabelX, kNoticeY);
}

}  // namespace

void load() {
  // Clears the earlier square and listener first, so loading twice does not leave two of them
  // reacting to one press.
  unload();
  auto& s = state();
  s.square = display::new_rect(platform::stage().top_layer().get(), kSquareSize / 2,
                               kSquareSize / 2, kSquareSize, kSquareSize);
  s.square->name = "developer_console_toggle";
  s.square->fill = {1, 0, 0, 1};
  s.square->add_touch_listener([](const platform::TouchEvent& ev) { return rect_touch(ev); });
  s.square->visible = app::parameter().developer_mode;
  if (app::parameter().developer_mode)
    s.key_listener = platform::input().add_key_listener(
        [](const platform::KeyEvent& ev) { return key_press(ev); });
}

void unload() {
  auto& s = state();
  remove_panel();
  remove_key_listener();
  if (s.square) s.square->remove_self();
  // Also returns to server mode and forgets the last ping time.
  s = State{};
}

void remove_key_listener() {
  auto& s = state();
  if (s.key_listener) platform::input().remove_key_listener(s.key_listener);
  s.key_listener = 0;
}

void background_show() {
  if (state().closed) {
    // closed becomes false inside the stats function that build_panel calls, so only the other
    // branch sets the flag here.
    build_panel();
  } else {
    remove_panel();
    state().closed = true;
  }
}

bool background_touch(const platform::TouchEvent& event) {
  if (event.phase == platform::TouchPhase::Began) {
    // Switched before the rebuild, since build_panel reads it to choose the view. closed stays
    // false throughout, because remove_panel does not touch it.
    state().client_mode = !state().client_mode;
    remove_panel();
    build_panel();
  }
  return true;
}

void client_stats_show() {
  state().closed = false;
  add_text("Client Stats", kTitleX, kTitleY, {1, 1, 1, 1}, 0.5f);
}

// Expects build_panel to have made the Lifetime and the panel already. The ping reply only stores
// a time, and the health reply draws it.
void server_stats_show() {
  auto& s = state();
  s.closed = false;
  apiClient::Client client(s.opening.get());
  client.ping(on_ping, on_ping_failed);
  client.health_check(on_health, on_health_failed);
  s.send_time = platform::runtime().now();
}

bool rect_touch(const platform::TouchEvent& event) {
  if (event.phase != platform::TouchPhase::Began) return false;
  background_show();
  return true;
}

bool key_press(const platform::KeyEvent& event) {
  if (event.phase == platform::KeyPhase::Down && event.name == "`") background_show();
  return false;
}

Uptime split_uptime(long long uptime_seconds) {
  // 93784 seconds give 1 day, 2 hours, 3 minutes and 4 seconds: each remainder removes the larger
  // units before the division.
  const long long u = std::max(0LL, uptime_seconds);
  return {u / 86400, (u % 86400) / 3600, (u % 3600) / 60, u % 60};
}

bool closed() {
  return state().closed;
}

bool client_mode() {
  return state().client_mode;
}

std::shared_ptr<platform::Group> panel() {
  return state().panel;
}

std::shared_ptr<platform::Rect> square() {
  return state().square;
}

std::optional<std::string> ping_delta() {
  return state().ping_delta;
}

}  // namespace app::util::developer_console
