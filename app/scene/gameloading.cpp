/*
 * Sits between choosing a game and its engine scene. create() draws the loading screen and may
 * show an interstitial; once the scene is fully on screen, show() asks the server for a boost
 * reset. Success leads to route(), which picks the engine scene from the record's game, or reports
 * the game and heads back to the lobby. Failure puts up the retry bar, whose touch loads this
 * scene again.
 */
#include "scene/gameloading.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "app.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/ads.hpp"
#include "platform/device.hpp"
#include "platform/files.hpp"
#include "platform/scene.hpp"
#include "scene/common.hpp"
#include "scene/routing.hpp"
#include "util/apiClient.hpp"
#include "util/json.hpp"
#include "view/boost.hpp"

namespace app::scene::gameloading {

namespace {

using Json = nlohmann::json;
namespace jsn = util::json;

// The one retry bar of the game-loading scene, kept across its rebuilds.
struct RetryBar {
  // Weak, so the slot doesn't keep a removed bar alive: once the bar is gone, lock() gives null
  // and show_retry() may put up another.
  std::weak_ptr<platform::Group> bar;
};

std::weak_ptr<platform::Group>& retry_bar_shown() {
  return App::current().state<RetryBar>().bar;
}

class GameLoadingScene final : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override {
    data_ = data_param(ev);
    if (data_) view::boost::init(*data_);
    show_loading_screen(view(), LoadingPulse::Shown);
    if (data_ && interstitial_due(*data_->configuration, data_->player.ad_enabled,
                                  data_->player.level, platform::device::is_simulator())) {
      platform::ads::ads().show(platform::ads::kInterstitial);
      platform::ads::ads().cache(platform::ads::kInterstitial);
    }
  }

  void show(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did) return;
    api_.boost_reset(
        parameter().device_id, [this](const Json&) { route(); },
        [this](const platform::http::NetworkEvent&) { show_retry(); });
  }

 private:
  void route() {
    if (!data_) return;
    const Json& game = *data_->game;
    std::string type = jsn::get_str(game, "type");
    std::string index = jsn::get_str(game, "index");
    // A type or title key that is not a plain name is neither looked up, logged nor reported.
    if (!platform::files::valid_name(type)) type = kInvalidName;
    if (!platform::files::valid_name(index)) index = kInvalidName;
    // Either name having been replaced skips the lookup, so the game takes the same path as one
    // that routing doesn't know.
    const bool named = type != kInvalidName && index != kInvalidName;
    if (auto scene = named ? routing::playable_scene(type, index, game) : std::nullopt) {
      platform::scenes().goto_scene(*scene, {platform::SceneEffect::Fade, 200, std::any(data_)});
      return;
    }
    // No engine of this build plays it: report it and go back to the lobby.
    spdlog::warn("unknown game: type '{}' index '{}'", type, index);
    util::apiClient::Client().client_error(Json{{"id", parameter().device_id},
                                                {"version", parameter().version},
                                                {"message", "unknown game: " + index}},
                                           nullptr);
    // The next scene is handed only the record, so the destination has to be written there before
    // the switch.
    data_->scene = SceneRef("scene.lobby");
    platform::scenes().goto_scene("scene.transition",
                                  {platform::SceneEffect::Fade, 200, std::any(data_)});
  }

  void show_retry() {
    if (retry_bar_shown().lock()) return;
    // The bar lies above the scenes and can outlast this one, so its handler keeps the record
    // pointer, not `this`.
    auto data = data_;
    retry_bar_shown() = retry_bar([data] {
      platform::scenes().goto_scene("scene.gameloading",
                                    {platform::SceneEffect::Fade, 100, std::any(data)});
    });
  }

  Data* data_ = nullptr;  // the app's session record
  util::apiClient::Client api_{&lifetime()};
};

}  // namespace

// A missing `game_display` reads as 0 and refuses, while a missing `level_activate` reads as 0 and
// sets no real minimum. With `level_activate` 5, level 4 gets no ad and level 5 can.
bool interstitial_due(const Json& configuration, int ad_enabled, std::int64_t level,
                      bool simulator) {
  if (simulator) return false;
  const Json& ad = jsn::field(configuration, "ad_config");
  if (!ad.is_object()) return false;
  return ad_enabled == 1 && jsn::get_int(ad, "game_display", 0) == 1 &&
         level >= jsn::get_int(ad, "level_activate", 0);
}

void register_scene() {
  platform::scenes().register_scene("scene.gameloading",
                                    [] { return std::make_unique<GameLoadingScene>(); });
}

}  // namespace app::scene::gameloading
