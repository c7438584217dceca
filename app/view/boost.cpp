/*
 * Counts a boost down once a second and lets the server settle when it is over. Call init first:
 * updated, activated and activate only log a warning while no data record is stored. A reply
 * enters through updated or activated, which merge its player into the record and then build or
 * remove the widget. The tick counts down a copy of the time held in the widget; at zero it
 * requests /boost_update, whose reply enters updated again. The update flag hands new time from
 * updated to the next tick.
 */
#include "view/boost.hpp"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "util/apiClient.hpp"
#include "util/json.hpp"

namespace app::view::boost {

namespace {

namespace gui = assets::gui;

struct ModuleState {
  Data* data = nullptr;
  int update = 0;                // 1: the next tick takes the time from the player record
  bool request_pending = false;  // the countdown's /boost_update is in flight
  util::apiClient::Client client;
};

ModuleState& state() {
  return App::current().state<ModuleState>();
}

bool in_game_scene(const Data& d) {
  const int code = d.scene.code();
  return code == Parameter::typeGame || code == Parameter::typeKeno || code == Parameter::typeCard;
}

bool widget_shown(const Data& d) {
  return d.boost_widget && !d.boost_widget->removed();
}

void refresh_player(Data& d, const Json* response) {
  if (!response) return;
  // Without a usable player the record keeps its old values.
  const Json& player = util::json::field(*response, "player");
  if (util::player::usable(player)) d.player.update(player);
}

}  // namespace

void Widget::on_removed() {
  // The countdown ends with its widget, whoever removed it.
  if (timer) {
    platform::timer::cancel(timer);
    // The record may already name a newer widget's timer, and that one must stay.
    if (Data* d = state().data; d && d->boost_timer == timer) d->boost_timer = 0;
    timer = 0;
  }
  Group::on_removed();
}

void init(Data& data) {
  state().data = &data;
}

void updated(const Json* response, OnEnd on_end) {
  Data* d = state().data;
  if (!d) {
    spdlog::warn("boost: updated before init");
    return;
  }
  refresh_player(*d, response);
  // Set even without a response. With boost_time at 300 the next tick loads 300, takes one off and
  // shows 04:59.
  state().update = 1;
  auto& player = d->player;
  // activated still demands boost_active 1, so time left alone builds no widget.
  if (in_game_scene(*d) && !widget_shown(*d) && player.boost_time > 0) {
    activated(nullptr);
  } else if (player.boost_active == 0) {
    widget_destroy();
  } else if (player.boost_active == 2) {
    // Cleared so that a later call without new player data does not run on_end a second time.
    player.boost_active = 0;
    widget_destroy();
    if (on_end) on_end();
  }
}

void activated(const Json* response) {
  Data* d = state().data;
  if (!d) {
    spdlog::warn("boost: activated before init");
    return;
  }
  refresh_player(*d, response);
  if (d->player.boost_active == 1) widget_create();
}

void activate() {
  Data* d = state().data;
  if (!d) {
    spdlog::warn("boost: activate before init");
    return;
  }
  const std::string& id = parameter().device_id;
  if (in_game_scene(*d))
    state().client.boost_activate(id, [](const Json& reply) { activated(&reply); });
  else
    state().client.boost_update(id, [](const Json& reply) { updated(&reply); });
}

void widget_create() {
  Data* d = state().data;
  if (!d) return;
  // Done before the group check, so a call without a game group still takes the old widget down.
  widget_destroy();
  auto group = d->game_group.lock();
  if (!group || group->removed()) {
    spdlog::info("boost: no game group for the widget");
    return;
  }
  WidgetPtr w = widget();
  w->x = -40;
  w->y = parameter().game_t - 297;
  group->insert(w);
  d->boost_widget = w;
}

void widget_destroy() {
  Data* d = state().data;
  if (!d || !d->boost_widget) return;
  if (d->boost_timer) {
    platform::timer::cancel(d->boost_timer);
    d->boost_timer = 0;
  }
  d->boost_widget->remove_self();
  d->boost_widget.reset();
}

WidgetPtr widget() {
  auto w = std::make_shared<Widget>();
  w->name = "boost_widget";
  w->bolt = gui::boost::bolt_big_image(0, 12);
  w->bolt->x_scale = w->bolt->y_scale = 0.7f;
  w->insert(w->bolt);
  w->text = gui::general::text({"", 1, 1}, 20, -4, 103, 0, parameter().hudFont, 24,
                               platform::TextAlign::Left);
  w->insert(w->text);
  Data* d = state().data;
  w->remaining = d ? d->player.boost_time : 0;
  // The text stays empty until the first tick; a boost_time of 90 first shows as 01:29.
  w->timer = platform::timer::perform_with_delay(1000, boost_time_tick, 0);
  if (d) d->boost_timer = w->timer;
  return w;
}

void boost_time_tick(const platform::TimerEvent& event) {
  Data* d = state().data;
  auto w = d ? std::dynamic_pointer_cast<Widget>(d->boost_widget) : nullptr;
  // A timer whose widget is gone, removed or replaced ends itself here, without touching the id of
  // a newer timer.
  if (!w || w->removed() || w->timer != event.source) {
    platform::timer::cancel(event.source);
    if (d && d->boost_timer == event.source) d->boost_timer = 0;
    return;
  }
  if (state().update == 1) {
    state().update = 0;
    w->remaining = d->player.boost_time;
  }
  // A tick at 1 shows 00:00 and returns; the request goes out on the tick after that.
  if (w->remaining > 0) {
    --w->remaining;
    w->text->set_text(countdown_text(w->remaining));
    return;
  }
  // Out of time: ask the server, but only once the previous question has been answered.
  if (state().request_pending) return;
  state().request_pending = true;
  state().client.boost_update(
      parameter().device_id,
      [](const Json& reply) {
        state().request_pending = false;
        // No on_end goes along, so an end found by the countdown just removes the widget.
        updated(&reply);
      },
      [](const util::apiClient::NetworkEvent&) { state().request_pending = false; });
}

std::string countdown_text(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return buf;
}

bool update_request_pending() {
  return state().request_pending;
}

}  // namespace app::view::boost
