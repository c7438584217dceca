#include "app.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

#include "data.hpp"
#include "engine/drovel-slot/main.hpp"
#include "engine/frenn-videopoker/main.hpp"
#include "engine/korvane-keno/main.hpp"
#include "engine/korvane-slot/main.hpp"
#include "engine/korvane-vorlanbox/main.hpp"
#include "engine/nuv-blackjack/main.hpp"
#include "engine/nuv-wheel/lib/wheelbonus.hpp"
#include "engine/pimsel-bingo/main.hpp"
#include "engine/wistrel-slot/grimparty/config.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "engine/wistrel-slot/meadowslots/gamble/main.hpp"
#include "lib/library_android.hpp"
#include "parameter.hpp"
#include "platform/ads.hpp"
#include "platform/audio.hpp"
#include "platform/device.hpp"
#include "platform/display.hpp"
#include "platform/input.hpp"
#include "platform/prefs.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/system_services.hpp"
#include "scene/gameloading.hpp"
#include "scene/init.hpp"
#include "scene/lobby.hpp"
#include "scene/lobbyloading.hpp"
#include "scene/profile.hpp"
#include "scene/transition.hpp"
#include "util/apiClient.hpp"
#include "util/debugger.hpp"
#include "util/developer_console.hpp"
#include "util/json.hpp"
#include "util/shop.hpp"
#include "view/dialog.hpp"
#include "view/friend.hpp"
#include "view/hud.hpp"

namespace app {

namespace {

using Json = nlohmann::json;

App* g_current = nullptr;  // the app being run; set and cleared by App itself

struct MainState {
  std::optional<std::int64_t> session_id;  // the app-wide play session, once the server named it
  std::vector<platform::ListenerId> app_listeners;
  bool error_handler_set = false;
  util::apiClient::Client api;
};

MainState& state() {
  return App::current().state<MainState>();
}

util::apiClient::Client& api() {
  return state().api;
}

void start_session() {
  api().session_start(parameter().device_id, 0, session_id_success, session_id_fail);
}

void register_scenes() {
  scene::init::register_scene();
  scene::lobbyloading::register_scene();
  scene::gameloading::register_scene();
  engine::korvane_slot::main::register_scene();
  engine::wistrel_slot::main::register_scene();
  engine::wistrel_slot::meadowslots::gamble::main::register_scene();
  engine::wistrel_slot::grimparty::config::register_pack();
  engine::drovel_slot::main::register_scene();
  scene::transition::register_scene();
  scene::lobby::register_scene();
  engine::nuv_wheel::lib::wheelbonus::register_scene();
  engine::korvane_vorlanbox::register_scene(std::string(engine::korvane_slot::main::kSceneName));
  engine::frenn_videopoker::register_scene();
  scene::profile::register_scene();
  engine::nuv_blackjack::main::register_scene();
  engine::pimsel_bingo::main::register_scene();
  engine::korvane_keno::register_scene();
}

}  // namespace

App::App() {
  if (g_current) throw std::logic_error("an App is already built");
  g_current = this;
  try {
    // The bridge is chosen first: the settings table asks it for the Android device id.
    lib::library_android::choose_library();
    parameter_ = parameter_for_device();
  } catch (...) {
    drop_states();
    g_current = nullptr;
    throw;
  }
}

App::~App() {
  // The running scenes and what the app put on the stage go first, while the records they use
  // still exist.
  platform::scenes().drop_all();
  platform::stage().clear();
  drop_states();
  hud_view_.reset();
  data_.reset();
  globals_ = Globals{};
  g_current = nullptr;
}

Data& App::make_data() {
  if (!data_) data_ = std::make_unique<Data>();
  return *data_;
}

Data* data() {
  return App::current().data();
}

const std::shared_ptr<view::hud::Hud>& hudView() {
  return App::current().hudView();
}

void App::drop_states() {
  while (!states_.empty()) {
    StateSlot slot = states_.back();
    states_.pop_back();
    slot.destroy(slot.record);
  }
}

App& App::current() {
  if (!g_current) throw std::logic_error("no App is built");
  return *g_current;
}

bool App::exists() {
  return g_current != nullptr;
}

void* App::find_state(std::type_index type) const {
  for (const auto& slot : states_)
    if (slot.type == type) return slot.record;
  return nullptr;
}

void session_id_success(const Json& reply) {
  const Json& id = util::json::field(reply, "id_session");
  if (id.is_number_integer() || id.is_number_unsigned()) {
    state().session_id = util::json::as_int(id, 0);
  } else if (id.is_string()) {
    // A numeric text is taken as the number it spells; anything else keeps no id.
    std::int64_t v = util::json::as_int(id, -1);
    if (v >= 0) state().session_id = v;
  }
}

void session_id_fail(const platform::http::NetworkEvent&) {}

std::optional<std::int64_t> session_id() {
  return state().session_id;
}

void onSystemEvent(const platform::AppEvent& ev) {
  const auto& p = parameter();
  switch (ev.kind) {
    case platform::AppEventKind::Start:
    case platform::AppEventKind::Resume:
      start_session();
      if (!platform::device::is_simulator()) {
        platform::ads::ads().start_session(p.chartboost_id, p.chartboost_signature);
        platform::ads::ads().cache(platform::ads::kInterstitial);
      }
      break;
    case platform::AppEventKind::Suspend:
      api().session_end(p.device_id, 0, state().session_id, nullptr, nullptr);
      break;
  }
}

void unhandled_error(const std::exception& e) {
  std::string text = std::string("Unhandled Client Error: ") + e.what();
  spdlog::error("{}", text);
  platform::prefs::save(Json{{"error_last", text}});
}

void remove_app_listeners() {
  for (auto id : state().app_listeners) platform::input().remove_app_listener(id);
  state().app_listeners.clear();
  platform::runtime().set_error_handler(nullptr);
  state().error_handler_set = false;
  // The developer tools' key and per-frame listeners are the app's too.
  util::developer_console::remove_key_listener();
  util::debugger::remove_frame_listener();
}

void start() {
  auto& p = parameter();
  const bool simulator = platform::device::is_simulator();
  platform::system_services().set_status_bar(platform::StatusBar::Hidden);
  // The ad service needs no loading step of its own here.
  api();
  lib::library_android::init(p.kochava_id);
  if (!simulator) {
    platform::ads::ads().init(
        p.chartboost_id, p.chartboost_signature, [](const platform::ads::Event& ev) {
          spdlog::info("ads: {} {}{}", ev.type, ev.location, ev.is_error ? " (error)" : "");
        });
  }
  platform::audio::reserve_channels(2);
  state().app_listeners.push_back(platform::input().add_app_listener(onSystemEvent));
  platform::runtime().set_error_handler(unhandled_error);
  state().error_handler_set = true;
  platform::system_services().set_idle_timer(platform::IdleTimer::Allowed);

  register_scenes();
  // Idle unless the settings table turns developer mode on.
  util::developer_console::load();
  // The purchase flow listens to the store before the first screen.
  util::shop::init();
  // The dialogs: the shop's panels, the header bar's store, the post-play queue's openers.
  view::dialog::load();
  // A name given on the way to recruiting goes on to the friends panel's recruitment dialog;
  // the lobby sets the notice step when it runs.
  view::dialog::set_name_hooks(
      [](Data& data, const view::dialog::HudPtr& hud) { view::friend_::new_(data, hud); }, {});
  platform::scenes().goto_scene("scene.init");
}

}  // namespace app
