#pragma once
// The scene an engine's main object lives in. Created, it reads the session record and has the
// engine make its main object, or sends a record the engine cannot play back to the lobby;
// shown, it shows the object; hidden, it closes the object and drops it. The engine's running
// main object is kept in a slot of the App's, one for each main-object type.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app.hpp"
#include "platform/display.hpp"
#include "platform/scene.hpp"
#include "scene/routing.hpp"

namespace app {
struct Data;
struct GameConfig;
}  // namespace app

namespace app::engine::game_core {

namespace detail {
template <class Main>
struct RunningMain {
  Main* main = nullptr;
};
}  // namespace detail

// The App's slot for an engine's main object: the object sets it while it lives and clears it
// when it goes.
template <class Main>
Main*& running_slot() {
  return App::current().state<detail::RunningMain<Main>>().main;
}

// The engine's main object of the visit running now, or null (also when no App exists).
template <class Main>
Main* running() {
  return App::exists() ? running_slot<Main>() : nullptr;
}

// What a scene's creation hands its engine: the session record, its game record and the
// title's index.
struct SceneEntry {
  Data* data = nullptr;
  const nlohmann::json* game = nullptr;
  std::string index;
};

// The entry of a scene's creation, or nothing when the scene was entered without the session
// record.
std::optional<SceneEntry> scene_entry(const platform::SceneEvent& ev);

// Logs that the engine cannot play the title's record and goes back to the lobby once the
// creation is over; routing refuses such a record, so only a stale one reaches here.
void refuse_entry(Data& data, std::string_view engine, const std::string& index);

// Ties a title's run configuration to the visit: the settings table and the session record.
void bind_config(GameConfig& config, Data& data);

// The same for a configuration that also keeps the title key (`game_path`).
template <class Config>
void bind_config(Config& config, Data& data, const std::string& index) {
  bind_config(static_cast<GameConfig&>(config), data);
  config.game_path = index;
}

// The scene of an engine whose main object is `Main`; `Close` is what hiding the scene calls on
// the object before dropping it.
template <class Main, auto Close = &Main::hide>
class SceneHost final : public platform::Scene {
 public:
  // Makes the main object for the title, or gives null when the record is not playable here.
  using Make = std::unique_ptr<Main> (*)(Data& data, const nlohmann::json& game,
                                         const std::string& index, platform::Group& view);

  SceneHost(std::string engine, Make make) : engine_(std::move(engine)), make_(make) {}

  void create(const platform::SceneEvent& ev) override {
    std::optional<SceneEntry> entry = scene_entry(ev);
    if (!entry) return;
    main_ = make_(*entry->data, *entry->game, entry->index, view());
    if (!main_) refuse_entry(*entry->data, engine_, entry->index);
  }

  void show(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did || !main_) return;
    main_->show();
  }

  void hide(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did || !main_) return;
    ((*main_).*Close)();
    main_.reset();
  }

 private:
  std::string engine_;
  Make make_;
  std::unique_ptr<Main> main_;
};

// Registers the engine's scene under `scene_name`, its main object made by `make` (`engine`
// names it in the log), and routes to it the titles `accepts` takes.
template <class Main, auto Close = &Main::hide>
void register_scene_host(std::string_view scene_name, std::string_view engine,
                         typename SceneHost<Main, Close>::Make make,
                         scene::routing::TitleCheck accepts) {
  platform::scenes().register_scene(std::string(scene_name), [engine = std::string(engine), make] {
    return std::make_unique<SceneHost<Main, Close>>(engine, make);
  });
  scene::routing::register_engine(std::string(scene_name), std::move(accepts));
}

}  // namespace app::engine::game_core
