#include "scene/lobby.hpp"

#include <nlohmann/json.hpp>

#include "app.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"
#include "scene/common.hpp"
#include "util/apiClient.hpp"
#include "util/json.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace app::scene::lobby {

namespace {

using Json = nlohmann::json;
namespace jsn = util::json;

class LobbyScene final : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override {
    data_ = data_param(ev);
    if (!data_) return;
    Data& d = *data_;
    d.scene = SceneRef(Parameter::typeLobby);
    if (d.startup) report_last_error();
    d.startup = false;
    auto bar = view::hud::init(Parameter::typeLobby, d);
    hud_ = bar;
    App::current().set_hudView(bar);
    build_game_list();
    view().insert(view::dialog::bonus(d, bar));
  }

  void show(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did || !data_) return;
    data_->scene_active = true;
    if (data_->audio.casino_ambiance)
      data_->audio.casino_ambiance_channel = platform::audio::play(
          data_->audio.casino_ambiance, {.loops = platform::audio::kLoopForever});
  }

  void hide(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did || !data_) return;
    data_->scene_active = false;
    if (data_->audio.casino_ambiance_channel > 0)
      platform::audio::stop(data_->audio.casino_ambiance_channel);
    data_->audio.casino_ambiance_channel = 0;
    if (data_->bonus_timer) platform::timer::cancel(data_->bonus_timer);
    data_->bonus_timer = 0;
    auto bar = hud_.lock();
    if (bar) bar->hide();
    if (bar && app::hudView() == bar) App::current().set_hudView(nullptr);
  }

 private:
  // A failure text kept from the last run goes to the server once, then is cleared.
  void report_last_error() {
    auto stored = platform::prefs::read("error_last");
    std::string text = stored ? jsn::as_str(*stored, "") : "";
    if (text.empty()) return;
    util::apiClient::Client().client_error(
        Json{{"id", parameter().device_id}, {"version", parameter().version}, {"message", text}},
        nullptr);
    platform::prefs::save(Json{{"error_last", ""}});
  }

  // One labelled button per game of the server's list, by type, in reply order.
  void build_game_list() {
    const auto& p = parameter();
    const Json& list = *data_->game_list;
    float x0 = p.halfW - 300, y = 190;
    int column = 0;
    for (const char* type : {"slot", "keno", "card", "bingo_latin"}) {
      const Json& games = jsn::get_arr(list, type);
      for (const Json& game : games) {
        std::string title = jsn::get_str(game, "title", jsn::get_str(game, "index"));
        platform::ButtonOptions opt;
        opt.label = title;
        opt.width = 190;
        opt.height = 44;
        opt.x = x0 + 200.f * static_cast<float>(column);
        opt.y = y;
        auto data = data_;
        Json record = game;
        auto button = platform::widget::new_button(&view(), opt);
        button->on_release = lifetime().guard([data, record](const platform::TouchEvent&) {
          data->game = record;
          platform::scenes().goto_scene("scene.gameloading",
                                        {platform::SceneEffect::Fade, 200, std::any(data)});
        });
        if (++column == 4) {
          column = 0;
          y += 56;
        }
      }
    }
  }

  Data* data_ = nullptr;               // the app's session record
  std::weak_ptr<view::hud::Hud> hud_;  // the app's running bar while this lobby runs
};

}  // namespace

void register_scene() {
  platform::scenes().register_scene("scene.lobby", [] { return std::make_unique<LobbyScene>(); });
}

}  // namespace app::scene::lobby
