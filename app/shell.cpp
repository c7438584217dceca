/*
 * Drives and reports on the running app from outside its scenes. The two starters each put a frame
 * listener on the runtime that polls until the lobby is current and idle, removes itself and then
 * acts, so they may be called before the lobby is up. The state functions read the scenes, the
 * stage and the session record at the moment of the call.
 */
#include "shell.hpp"

#include <spdlog/spdlog.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "util/json.hpp"
#include "view/tutorial.hpp"

namespace app::shell {

namespace {

using Json = nlohmann::json;
namespace jsn = util::json;

// The record of the title `index` in any type's list, or null.
Json find_game(const Data& data, const std::string& index) {
  const Json& lists = *data.game_list;
  if (!lists.is_object()) return nullptr;
  for (const auto& [type, games] : lists.items()) {
    if (!games.is_array()) continue;
    // The first match ends the search, so an index listed under two types yields the one in the
    // type whose key sorts first.
    for (const Json& game : games)
      if (jsn::get_str(game, "index") == index) return game;
  }
  return nullptr;
}

}  // namespace

void open_game_when_lobby_up(const std::string& index, std::function<void()> on_missing) {
  // The id is known only after the listener is added, so the callback shares a heap slot that is
  // filled in afterwards.
  auto listener = std::make_shared<platform::ListenerId>(0);
  *listener = platform::runtime().add_frame_listener(
      [index, on_missing = std::move(on_missing), listener](double) {
        auto& scenes = platform::scenes();
        if (scenes.current_scene_name() != "scene.lobby" || scenes.busy()) return;
        // Removed before the lookup, so the success and the missing-game path both run once.
        platform::runtime().remove_frame_listener(*listener);
        Data* data = app::data();
        Json game = data ? find_game(*data, index) : Json();
        // A null session record also gives a null game, so `data` can be used below this check.
        if (game.is_null()) {
          spdlog::error("--game {}: the lobby has no such game", index);
          if (on_missing) on_missing();
          return;
        }
        spdlog::info("--game {}: opening it", index);
        data->game = game;
        scenes.goto_scene("scene.gameloading", {platform::SceneEffect::Fade, 200, std::any(data)});
      });
}

void start_tutorial_when_lobby_up() {
  auto listener = std::make_shared<platform::ListenerId>(0);
  *listener = platform::runtime().add_frame_listener([listener](double) {
    auto& scenes = platform::scenes();
    // Unlike the game opener, this one keeps waiting while there is no session record.
    if (scenes.current_scene_name() != "scene.lobby" || scenes.busy() || !app::data()) return;
    platform::runtime().remove_frame_listener(*listener);
    spdlog::info("--idle-view tutorial: showing the first prompt");
    view::tutorial::init();
    view::tutorial::slot(*app::data(), app::hudView());
  });
}

Json state_record() {
  auto& scenes = platform::scenes();
  Json overlays = Json::array();
  if (auto name = scenes.overlay_name(); !name.empty()) overlays.push_back(name);
  // What is shown above the scenes, but the overlay scene's own group.
  const platform::Group* overlay_view = scenes.overlay() ? &scenes.overlay()->view() : nullptr;
  Json dialogs = Json::array();
  for (const auto* layer : {&platform::stage().overlay_layer(), &platform::stage().top_layer()}) {
    for (const auto& child : (*layer)->children()) {
      // The overlay scene is already listed under `overlays`.
      if (!child->effectively_visible() || child.get() == overlay_view) continue;
      dialogs.push_back(!child->name.empty() ? child->name : child->source);
    }
  }
  const Data* data = app::data();
  return Json{{"scene", scenes.current_scene_name()},
              {"overlays", overlays},
              {"dialogs", dialogs},
              {"credits", data ? Json(data->player.credits) : Json()},
              {"gems", data ? Json(data->player.gems) : Json()}};
}

bool write_state(const std::filesystem::path& file) {
  // A failed open leaves the stream in its error state, the write then does nothing and the result
  // is false.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << state_record().dump(2) << '\n';
  return static_cast<bool>(out);
}

std::string assets_url_option(const std::string& server, const std::string& assets_url) {
  if (!assets_url.empty() || server.empty()) return assets_url;
  // Cuts trailing slashes first: for "host//" the last other character is at 3, so 4 characters
  // stay and the result is "host/assets".
  return server.substr(0, server.find_last_not_of('/') + 1) + "/assets";
}

}  // namespace app::shell
