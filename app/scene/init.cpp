/*
 * Runs the start-up sequence as a chain of server replies. show() first moves the player to the
 * current device id if a different one was stored, then after_migration() either requests the
 * client data at once or waits for a country from the picker. client_success() fills the session
 * record from the reply and moves on to the lobby loading. A failed migration or client request
 * ends in one shared retry bar, which restarts the scene from the beginning. Registration also
 * installs the purchase hook of the offer wall.
 */
#include "scene/init.hpp"

#include <spdlog/spdlog.h>

#include <array>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "globals.hpp"
#include "parameter.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "scene/common.hpp"
#include "util/apiClient.hpp"
#include "util/event_process.hpp"
#include "util/json.hpp"
#include "util/player.hpp"
#include "util/shop.hpp"
#include "view/disabled.hpp"
#include "view/hud.hpp"

namespace app::scene::init {

namespace {

using Json = nlohmann::json;
namespace jsn = util::json;

constexpr std::string_view kHomeEdition = "brimvalecasino";

const std::array<Country, 15> kCountries = {{
    {"de", "germany", "german"},
    {"at", "austria", "german"},
    {"za", "southafrica", "english"},
    {"uk", "unitedkingdom", "english"},
    {"ca", "canada", "english"},
    {"pe", "peru", "spanish"},
    {"cl", "chile", "spanish"},
    {"br", "brazil", "portuguese"},
    {"mx", "mexico", "spanish"},
    {"ar", "argentina", "spanish"},
    {"jp", "japan", "japanese"},
    {"in", "india", "english"},
    {"sgp", "singapore", "english"},
    {"hkg", "hongkong", "english"},
    {"au", "australia", "english"},
}};

// Each name here and in the lower row needs an entry in kCountries: touching a flag without one
// would do nothing, as country_by_flag() would give null.
constexpr std::array<std::string_view, 7> kUpperRow = {"germany", "unitedkingdom", "peru", "brazil",
                                                       "mexico",  "singapore",     "japan"};
constexpr std::array<std::string_view, 8> kLowerRow = {
    "austria", "southafrica", "chile", "argentina", "canada", "india", "australia", "hongkong"};

// The one retry bar of the start-up scene, kept across its rebuilds.
struct RetryBar {
  std::weak_ptr<platform::Group> bar;
};

std::weak_ptr<platform::Group>& retry_bar_shown() {
  return App::current().state<RetryBar>().bar;
}

class InitScene final : public platform::Scene {
 public:
  void create(const platform::SceneEvent&) override {
    // The first start makes the record; a retry starts it over.
    data_ = &App::current().make_data();
    data_->create_startup_fields();
    show_loading_screen(view(), LoadingPulse::Hidden);
  }

  void show(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did) return;
    const std::string& id = parameter().device_id;
    auto stored = platform::prefs::read("device_id");
    std::string saved = stored ? jsn::as_str(*stored, "") : "";
    // An empty or missing stored id means there is nothing to move from, and an equal one means
    // there is nothing left to move.
    if (!saved.empty() && saved != id) {
      api_.player_migrate(
          saved, id, [this](const Json&) { after_migration(); },
          [](const platform::http::NetworkEvent&) { show_retry(); });
    } else {
      after_migration();
    }
  }

  void hide(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did) return;
    if (picker_) picker_->remove_self();
    picker_.reset();
  }

 private:
  void after_migration() {
    auto& p = parameter();
    // Saved only after a migration has succeeded or proved unnecessary. Storing the new id earlier
    // would make a retry see equal ids and skip the migration that failed.
    platform::prefs::save(Json{{"device_id", p.device_id}});
    if (p.product == kHomeEdition) {
      api_.promotions(p.device_id, p.country, nullptr);
      request_client(p.country);
    } else {
      show_picker();
    }
  }

  void show_picker() {
    auto& p = parameter();
    picker_ = platform::display::new_group(&view());
    picker_->name = "country_picker";
    picker_->insert(assets::gui::general::text(text_entry("LOADING_COUNTRY"), p.halfW,
                                               p.halfH - 120, p.screenW, 50, p.boldFont, 40,
                                               platform::TextAlign::Center));
    auto row = [&](auto& names, float y) {
      const float n = static_cast<float>(names.size());
      for (std::size_t i = 0; i < names.size(); ++i) {
        // Centres each flag in its share of the width: with game_l 0 and screen_w 960, seven flags
        // get about 137 units each, so the first sits near 69 and the last near 891.
        float x = p.game_l + p.screen_w * (static_cast<float>(i) + 0.5f) / n;
        std::string flag(names[i]);
        auto button = assets::gui::general::flag_button(
            flag, x, y, lifetime().guard([this, flag](const platform::TouchEvent&) {
              if (const Country* c = country_by_flag(flag)) pick(*c);
            }));
        if (button) picker_->insert(button);
      }
    };
    row(kUpperRow, p.halfH - 20);
    row(kLowerRow, p.halfH + 80);
  }

  void pick(const Country& c) {
    auto& p = parameter();
    data_->country = std::string(c.code);
    p.country = std::string(c.code);
    p.language = std::string(c.language);
    // text_entry() goes by `locale` once it is set, so changing `language` alone would leave the
    // texts in the old one.
    p.locale = &locale::table(p.language);
    view().insert(assets::gui::general::loading_sprite(p.halfW, p.screenH - 60));
    api_.promotions(p.device_id, p.country, nullptr);
    request_client(p.country);
    // The flag's own handler is still running: take the picker down once it has returned.
    auto picker = picker_;
    // From here the timer's copy keeps hold of the picker until it is removed; hide() finds the
    // member empty and leaves it alone.
    picker_.reset();
    platform::timer::perform_with_delay(0, [picker](const platform::TimerEvent&) {
      if (picker) picker->remove_self();
    });
  }

  void request_client(const std::string& country) {
    api_.client(
        parameter().device_id, country, [this](const Json& reply) { client_success(reply); },
        [](const platform::http::NetworkEvent&) { show_retry(); });
  }

  void client_success(const Json& reply) {
    auto& p = parameter();
    Data& d = *data_;
    const Json& player = jsn::get_obj(reply, "player");
    // The player is replaced as a whole, so the achievements and friends have to be applied after
    // this.
    d.player = util::player::new_player(player);
    d.player.achievement_update(jsn::get_arr(reply, "player_achievement"));
    d.player.friend_update(jsn::get_arr(reply, "player_friend"));
    d.achievement_list = jsn::get_arr(reply, "achievement_list");
    d.game_list = jsn::get_obj(reply, "game_list");
    d.reward_list = jsn::get_arr(reply, "reward_list");
    d.promotion_text = jsn::get_str(reply, "promotion_text");
    d.configuration = jsn::get_obj(reply, "configuration");
    if (!d.event_process) d.event_process = std::make_shared<util::event_process::EventProcess>();
    // Reads the events out of the configuration just stored, so it has to follow that assignment.
    d.event_process->init(jsn::get_arr(*d.configuration, "event_list"), d);
    if (jsn::get_bool(player, "disabled", false)) {
      util::apiClient::Client().client_error(
          Json{
              {"id", p.device_id}, {"version", p.version}, {"message", "User account is disabled"}},
          nullptr);
      view::disabled::show();
      remove_app_listeners();
    }
    d.set_products(jsn::get_arr(reply, "product_list"), p.store);
    // The lobby's first visit reads this flag to play its opening sound and report the last stored
    // error, then clears it.
    d.startup = true;
    platform::scenes().goto_scene("scene.lobbyloading",
                                  {platform::SceneEffect::Fade, 200, std::any(data_)});
  }

  // Static and without `this`, because the bar can outlast the scene. The record it passes goes
  // unread: create() ignores its event and calls make_data() again.
  static void show_retry() {
    if (retry_bar_shown().lock()) return;
    retry_bar_shown() = retry_bar([] {
      platform::scenes().goto_scene("scene.init",
                                    {platform::SceneEffect::Fade, 100, std::any(app::data())});
    });
  }

  Data* data_ = nullptr;  // the app's session record
  util::apiClient::Client api_{&lifetime()};
  platform::GroupPtr picker_;
};

}  // namespace

const Country* country_by_flag(std::string_view flag) {
  for (const auto& c : kCountries)
    if (c.flag == flag) return &c;
  return nullptr;
}

const std::array<Country, 15>& countries() {
  return kCountries;
}

void register_scene() {
  platform::scenes().register_scene("scene.init", [] { return std::make_unique<InitScene>(); });
  // The offer wall's native side buys through this; the store dialog replaces it when open.
  globals().tapjoy_purchase = [](const std::string& product_id) {
    Data* data = app::data();
    if (!data || !util::shop::is_listed(*data, product_id)) return;
    // Set before the purchase starts, so that its completion finds this handler. The header bar is
    // looked up when the handler runs, as it may have changed or gone by then.
    util::shop::transaction_complete() = [] {
      if (const auto& hud = app::hudView()) hud->update();
    };
    util::shop::offer_wall_purchase(*data, app::hudView(), product_id);
  };
}

}  // namespace app::scene::init
