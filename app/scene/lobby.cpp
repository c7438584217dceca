#include "scene/lobby.hpp"

// [SECTION] neighbours
// [SECTION] module record
// [SECTION] the scene
// [SECTION] entry points

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "engine/nuv-wheel/lib/wheelbonus.hpp"
#include "globals.hpp"
#include "lib/tapjoy.hpp"
#include "parameter.hpp"
#include "platform/ads.hpp"
#include "platform/audio.hpp"
#include "platform/device.hpp"
#include "platform/input.hpp"
#include "platform/native_ui.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "platform/system_services.hpp"
#include "platform/widgets.hpp"
#include "scene/common.hpp"
#include "util/apiClient.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"
#include "view/boost.hpp"
#include "view/dialog.hpp"
#include "view/game.hpp"
#include "view/game_download.hpp"
#include "view/hud.hpp"
#include "view/notification.hpp"
#include "view/reward.hpp"
#include "view/tutorial.hpp"

namespace app::scene::lobby {

namespace {

namespace gui = assets::gui;
namespace uj = util::json;

// [SECTION] neighbours --------------------------------------------------------------------

namespace wheel = engine::nuv_wheel::lib::wheelbonus;
using view::game_download::Unpacked;

bool open_wheel(const Json* round, Data& data, std::function<void(const Json&)> on_complete) {
  wheel::Params params;
  if (round) params.round_data = JsonValue(*round);
  params.client_data = &data;
  params.complete_handler = std::move(on_complete);
  return wheel::open(std::move(params));
}

// [SECTION] module record -----------------------------------------------------------------

class LobbyScene;

// Where the wheel of the visit is: notices that come meanwhile wait behind it.
enum class WheelStage { Idle, Asked, Open };

struct LobbyState {
  util::apiClient::Client api;  // answers outlive a visit where they must
  platform::Lifetime life;      // the roll-up and next-poll timers, the cover's unpackings
  LobbyScene* visit = nullptr;  // the visit from create until it starts to hide
  platform::GroupPtr cover;     // the first-install cover and its loading image
  int cover_waits = 0;          // unpackings and refresh still running under the cover
  int exit_alerts = 0;          // open exit alerts
  WheelStage wheel = WheelStage::Idle;
  Data* wheel_data = nullptr;  // the record and bar of the visit that opened the wheel
  std::weak_ptr<view::hud::Hud> wheel_hud;
  Json wheel_player;  // the round reply's player record, the balance once the round is paid
};

LobbyState& state() {
  return App::current().state<LobbyState>();
}

// [SECTION] the scene ---------------------------------------------------------------------

class LobbyScene final : public platform::Scene {
 public:
  ~LobbyScene() override {
    if (App::exists() && state().visit == this) state().visit = nullptr;
  }

  Data* data() const { return data_; }
  view::hud::HudPtr hud() const { return hud_.lock(); }
  bool shown() const { return data_ && data_->scene_active; }

  void create(const platform::SceneEvent& ev) override {
    data_ = data_param(ev);
    if (!data_) return;
    Data& d = *data_;
    const Parameter& p = parameter();
    state().visit = this;
    state().wheel = WheelStage::Idle;
    // 1-3: the record, the boost view, the header bar.
    d.scene = SceneRef(Parameter::typeLobby);
    d.scene_active = false;
    view::boost::init(d);
    auto bar = view::hud::init(Parameter::typeLobby, d);
    hud_ = bar;
    App::current().set_hudView(bar);
    // 4: free coins.
    auto coins = gui::general::video_ad_button(
        text_entry("GENERAL_FREE_COINS"), "", p.halfW + 80, p.game_t - 8, 218, 95,
        lifetime().guard([this](const platform::TouchEvent&) { free_coins(); }), 25);
    coins->name = "free_coins";
    // 5: the daily-bonus countdown.
    auto countdown = view::dialog::bonus(d, bar);
    // 6: the first visit after install.
    d.player_new = false;
    if (!platform::prefs::read("install_new")) {
      d.player_new = true;
      platform::prefs::save(Json{{"install_new", false}});
      cover_install();
    }
    // 7: a new player by the server's count.
    if (d.player.loginCount && *d.player.loginCount == 1) {
      d.player_new = true;
      d.player.loginCount = 2;
    }
    // 8-10.
    auto background = gui::lobby::background_image(p.halfW, p.halfH);
    logo_ = gui::general::logo_sprite(p.game_l + 255, p.game_t + 42);
    game_area_ = view::game::init(d);
    view::reward::init(d, bar);
    platform::ObjectPtr featured = view::reward::featured_view();
    // 11: back to front.
    for (const platform::ObjectPtr& o :
         {platform::ObjectPtr(background), platform::ObjectPtr(logo_),
          platform::ObjectPtr(game_area_), platform::ObjectPtr(bar), platform::ObjectPtr(countdown),
          platform::ObjectPtr(coins), featured})
      if (o) view().insert(o);
    if (featured) {
      auto caption =
          gui::general::text(text_entry("REWARD_FEATUREDCARDS"), 0, 0, 0, 0, p.hudFont, 20);
      caption->anchor_x = caption->anchor_y = 0;
      const auto box = featured->content_bounds();
      caption->x = box.x_min;
      caption->y = box.y_min - 24;
      view().insert(caption);
    }
    // 12.
    view::reward::redeem_force(d, bar, &view());
    // 13-14: the first visit of a run.
    if (d.startup) {
      if (d.audio.lobby_load) platform::audio::play(d.audio.lobby_load);
      lib::tapjoy::action([] {}, "app-launch", "app-launch");
      report_last_error();
    }
    d.startup = false;
    // 15: back from the tutorial's achievements.
    if (view::tutorial::running() && view::tutorial::module().achievement_click) {
      auto& t = view::tutorial::module();
      if (t.achievement_group) t.achievement_group->remove_self();
      t.achievement_group.reset();
      view::tutorial::steps(d, bar, "lobby2", "lobby2_start");
    }
    // 16: the refresh; held back while the tutorial runs (the cover waits only on the
    // unpackings then).
    if (view::tutorial::running())
      cover_end();
    else
      refresh();
    // 17.
    interstitial();
  }

  void show(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did || !data_) return;
    Data& d = *data_;
    d.scene_active = true;
    if (d.audio.casino_ambiance)
      d.audio.casino_ambiance_channel =
          platform::audio::play(d.audio.casino_ambiance, {.loops = platform::audio::kLoopForever});
    if (logo_) logo_->play();
    key_listener_ = platform::input().add_key_listener(
        [](const platform::KeyEvent& key) { return on_key(key); }, &lifetime());
  }

  void hide(const platform::SceneEvent& ev) override {
    if (!data_) return;
    Data& d = *data_;
    if (ev.phase == platform::ScenePhase::Will) {
      // From here on the visit opens nothing: replies that come during the change wait for the
      // next visit, and a notice left open would stand over the next scene.
      d.scene_active = false;
      if (state().visit == this) state().visit = nullptr;
      view::notification::close_open();
      return;
    }
    d.scene_active = false;
    if (state().visit == this) state().visit = nullptr;
    if (d.bonus_timer) platform::timer::cancel(d.bonus_timer);
    d.bonus_timer = 0;
    if (d.bonus_poll_timer) platform::timer::cancel(d.bonus_poll_timer);
    d.bonus_poll_timer = 0;
    if (d.tapjoy_reward_timer) platform::timer::cancel(d.tapjoy_reward_timer);
    if (d.audio.casino_ambiance_channel > 0) platform::audio::stop(d.audio.casino_ambiance_channel);
    d.audio.casino_ambiance_channel = 0;
    auto bar = hud_.lock();
    if (bar) bar->hide();
    if (bar && app::hudView() == bar) App::current().set_hudView(nullptr);
    if (key_listener_) platform::input().remove_key_listener(key_listener_);
    key_listener_ = 0;
    view::reward::unload();
  }

  // The notice step: the reply's player and notices into the records; shown while the visit
  // is and neither a notice nor the wheel is open or asked for, kept for later otherwise.
  static void notices(Data& d, const Json& reply) {
    if (const Json& player = uj::field(reply, "player"); player.is_object())
      d.player.update(player);
    view::notification::enqueue(d, reply);
    LobbyScene* visit = state().visit;
    if (!visit || visit->data_ != &d) return;
    auto bar = visit->hud();
    if (bar) bar->update();
    show_waiting_notices();
  }

  // Opens the first waiting notice of the visit, unless a notice or the wheel is in the way.
  static void show_waiting_notices() {
    LobbyScene* visit = state().visit;
    if (!visit || !visit->data_ || state().wheel != WheelStage::Idle) return;
    if (view::notification::showing()) return;
    const Json& queue = *visit->data_->notification;
    if (queue.is_array() && !queue.empty()) view::notification::next(*visit->data_, visit->hud());
  }

  // The wheel poll, started by the refresh of a visit that is not a new player's.
  void start_poll() {
    Data& d = *data_;
    if (d.bonus_poll_timer) platform::timer::cancel(d.bonus_poll_timer);
    d.bonus_poll_timer = platform::timer::perform_with_delay(
        kWheelPollMs, [](const platform::TimerEvent& e) { bonus_launch_on_startup_poll(e); }, 0,
        &lifetime());
  }

  // Rebuilds the game area in its place (bundles may have changed what is installed).
  void rebuild_game_area() {
    if (!data_ || !game_area_) return;
    const int at = view().index_of(game_area_.get());
    game_area_->remove_self();
    game_area_ = view::game::init(*data_);
    view().insert(at < 0 ? 1 : at + 1, game_area_);
  }

 private:
  void free_coins() {
    Data& d = *data_;
    if (d.tapjoy_reward_timer) platform::timer::cancel(d.tapjoy_reward_timer);
    d.tapjoy_reward_timer = 0;
    lib::tapjoy::action([] {}, "video-incentivized", "video-incentivized");
  }

  // The cover stays until both unpackings and the refresh have ended, whatever their result.
  void cover_install() {
    LobbyState& s = state();
    const Parameter& p = parameter();
    if (s.cover) s.cover->remove_self();
    s.cover = platform::display::new_group(platform::stage().top_layer().get());
    s.cover->name = "install_cover";
    auto dim = gui::general::background_alpha_rect(p.game_l, p.game_t, 0.5f);
    dim->add_touch_listener(util::functions::noop);
    dim->add_tap_listener(util::functions::noop);
    s.cover->insert(dim);
    s.cover->insert(gui::general::loading_sprite(p.halfW, p.halfH));
    s.cover_waits = 3;
    for (std::string_view file : view::game_download::kPackagedBundles)
      view::game_download::unpack_packaged(
          file, [](Unpacked) { cover_end(); }, &s.life);
  }

  static void cover_end() {
    LobbyState& s = state();
    if (s.cover_waits <= 0 || --s.cover_waits > 0) return;
    if (s.cover) s.cover->remove_self();
    s.cover.reset();
    if (s.visit) s.visit->rebuild_game_area();
  }

  void report_last_error() {
    auto stored = platform::prefs::read("error_last");
    std::string text = stored ? uj::as_str(*stored, "") : "";
    if (text.empty()) return;
    const Parameter& p = parameter();
    state().api.client_error(Json{{"id", p.device_id}, {"version", p.version}, {"message", text}},
                             nullptr);
    platform::prefs::save(Json{{"error_last", ""}});
  }

  void refresh() {
    Data* d = data_;
    const bool player_new = d->player_new;
    auto visit_part = lifetime().guard([this, player_new] {
      if (player_new) return;
      Data& record = *data_;
      state().api.notification_list(parameter().device_id,
                                    [&record](const Json& reply) { notices(record, reply); });
      start_poll();
    });
    state().api.client_update(
        parameter().device_id,
        [d, visit_part](const Json& reply) mutable {
          d->promotion_text = uj::get_str(reply, "promotion_text", d->promotion_text);
          cover_end();
          visit_part();
        },
        [](const util::apiClient::NetworkEvent&) { cover_end(); });
  }

  void interstitial() {
    const Data& d = *data_;
    const Json& ad = uj::field(*d.configuration, "ad_config");
    if (!ad.is_object() || d.player.ad_enabled != 1) return;
    if (uj::get_int(ad, "lobby_display", 0) != 1) return;
    if (d.player.level < uj::get_int(ad, "level_activate", 0)) return;
    if (platform::device::is_simulator()) return;
    platform::ads::ads().show();
    platform::ads::ads().cache();
  }

  static bool on_key(const platform::KeyEvent& key) {
    if (key.name != "back") return false;
    LobbyState& s = state();
    // One exit alert at a time: the press and the release are both "back".
    if (s.exit_alerts > 0) return true;
    ++s.exit_alerts;
    platform::native::show_alert(text_entry("EXIT_TITLE").text, text_entry("EXIT_MESSAGE").text,
                                 {text_entry("OK_BUTTON").text, text_entry("CANCEL_BUTTON").text},
                                 [](const platform::AlertEvent& e) {
                                   if (App::exists()) --state().exit_alerts;
                                   if (e.action == platform::AlertAction::Clicked && e.index == 1)
                                     platform::system_services().request_exit();
                                 });
    return true;
  }

  Data* data_ = nullptr;
  std::weak_ptr<view::hud::Hud> hud_;
  platform::GroupPtr game_area_;
  platform::SpritePtr logo_;
  platform::ListenerId key_listener_ = 0;
};

LobbyScene* shown_visit() {
  LobbyScene* v = state().visit;
  return v && v->shown() ? v : nullptr;
}

// The wheel of the visit is over (not offered, failed, or paid): waiting notices may open.
void wheel_done() {
  state().wheel = WheelStage::Idle;
  LobbyScene::show_waiting_notices();
}

// A round reply's `player`, when it carries one, must hold balances the header can show.
bool player_usable(const Json& reply) {
  const Json& player = uj::field(reply, "player");
  if (player.is_null()) return true;
  if (!player.is_object()) return false;
  for (const char* key : {"credits", "gems"}) {
    const Json& v = uj::field(player, key);
    if (!v.is_null() && !uj::as_whole(v, 0, wheel::kMaxAward)) return false;
  }
  return true;
}

}  // namespace

// [SECTION] entry points ------------------------------------------------------------------

void register_scene() {
  platform::scenes().register_scene("scene.lobby", [] { return std::make_unique<LobbyScene>(); });
  globals().tapjoy_action_update = [] { tapjoy_action_update(); };
  view::dialog::set_notification_next(
      [](Data& data, const view::hud::HudPtr& hud) { view::notification::next(data, hud); });
}

void tapjoy_action_update() {
  LobbyScene* visit = shown_visit();
  if (!visit) return;
  Data* d = visit->data();
  state().api.notification_list(parameter().device_id, [d](const Json& reply) {
    if (d->tapjoy_reward_timer) platform::timer::cancel(d->tapjoy_reward_timer);
    d->tapjoy_reward_timer = 0;
    if (!uj::get_arr(reply, "notification").empty()) {
      LobbyScene::notices(*d, reply);
      return;
    }
    LobbyScene* now = shown_visit();
    if (!now || now->data() != d) return;
    d->tapjoy_reward_timer = platform::timer::perform_with_delay(
        kOfferWallPollMs, [](const platform::TimerEvent&) { tapjoy_action_update(); }, 1,
        &now->lifetime());
  });
}

void bonus_launch_on_startup_poll(const platform::TimerEvent& event) {
  LobbyScene* visit = state().visit;
  if (!visit || !visit->data()) {
    platform::timer::cancel(event.source);
    return;
  }
  Data& d = *visit->data();
  if (view::tutorial::running()) return;
  if (d.player.username.empty() && !d.player.is_default_player) return;
  // The server pays the round when it is asked: ask only when the wheel can show at once.
  // The name dialog holds the wheel by the name rule above.
  if (!visit->shown() || view::notification::showing(view::notification::NameDialog::Ignored))
    return;
  platform::timer::cancel(event.source);
  d.bonus_poll_timer = 0;
  check_wheel_bonus_available_and_launch_if_so();
}

void check_wheel_bonus_available_and_launch_if_so() {
  LobbyScene* visit = state().visit;
  if (!visit || !visit->data()) return;
  Data* d = visit->data();
  state().wheel = WheelStage::Asked;
  state().api.wheel_round(d->player.id, visit->lifetime().guard([d](const Json& reply) {
    if (!d->scene_active) return;
    if (round_offered(reply) && wheel::round_playable(reply) && player_usable(reply)) {
      start_wheel_bonus(&reply);
      return;
    }
    disable_wheel_bonus();
    wheel_done();
  }),
                          [](const util::apiClient::NetworkEvent&) {
                            disable_wheel_bonus();
                            wheel_done();
                          });
}

void start_wheel_bonus(const Json* round_data) {
  LobbyScene* visit = shown_visit();
  if (!visit) return;
  LobbyState& s = state();
  s.wheel = WheelStage::Open;
  s.wheel_data = visit->data();
  s.wheel_hud = visit->hud();
  s.wheel_player = round_data ? uj::field(*round_data, "player") : Json();
  if (!open_wheel(round_data, *visit->data(),
                  [](const Json& event) { wheel_bonus_ended(event); })) {
    // No wheel to show: what the server paid is settled at once.
    wheel_bonus_start_rollup(Json{{"type", "error"}});
  }
  disable_wheel_bonus();
}

void wheel_bonus_ended(const Json& event) {
  platform::scenes().hide_overlay(platform::SceneEffect::Fade, kWheelCloseMs);
  Json carried = event;
  platform::timer::perform_with_delay(
      kWheelCloseMs, [carried](const platform::TimerEvent&) { wheel_bonus_start_rollup(carried); },
      1, &state().life);
}

void wheel_bonus_start_rollup(const Json& event) {
  LobbyState& s = state();
  Data* d = s.wheel_data;
  if (!d) return;
  const Json player = std::exchange(s.wheel_player, Json());
  if (player.is_object()) {
    // The round was paid when the server decided it: its balance is the one to show.
    d->player.update(player);
    if (auto bar = s.wheel_hud.lock()) bar->update();
  } else if (uj::get_str(event, "type") == "success" &&
             uj::get_str(event, "awardType") == "credits") {
    d->player.credits += uj::get_whole(event, "awardValue", 0, wheel::kMaxAward).value_or(0);
    if (auto bar = s.wheel_hud.lock()) bar->update();
  }
  if (!uj::field(event, "nextPoll").is_null()) {
    const double ms =
        static_cast<double>(std::max<std::int64_t>(0, uj::get_int(event, "nextPoll", 0)));
    platform::timer::perform_with_delay(
        ms, [](const platform::TimerEvent&) { enable_wheel_bonus(); }, 1, &state().life);
  }
  // A visit that was left meanwhile has a wheel of its own, or none.
  if (s.wheel == WheelStage::Open) wheel_done();
}

void enable_wheel_bonus() {}
void disable_wheel_bonus() {}

bool round_offered(const Json& reply) {
  const Json& offer = uj::field(reply, "offer_round");
  return !offer.is_null() && !(offer.is_boolean() && !offer.get<bool>());
}

}  // namespace app::scene::lobby
