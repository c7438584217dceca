/*
 * Reloads the shared sounds into the session record, shows the loading screen, and fades on to the
 * lobby with that same record once its own entry has finished.
 */
#include "scene/lobbyloading.hpp"

#include "data.hpp"
#include "platform/audio.hpp"
#include "platform/scene.hpp"
#include "scene/common.hpp"

namespace app::scene::lobbyloading {

namespace {

class LobbyLoadingScene final : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override {
    data_ = data_param(ev);
    if (data_) {
      // Loaded anew on every run, replacing what an earlier run loaded.
      auto load = [](const char* name) {
        return platform::audio::load_sound(std::string("assets/general/") + name + ".mp3");
      };
      // Replacing the whole struct also returns its other members, such as the ambiance channel
      // number, to their defaults before the new handles go in.
      data_->audio = SharedSounds{};
      data_->audio.lobby_load = load("lobby_load");
      data_->audio.casino_ambiance = load("casino_ambiance");
      data_->audio.dialog_award = load("dialog_award");
      data_->audio.button_press = load("button_press");
    }
    show_loading_screen(view(), LoadingPulse::Shown);
  }

  void show(const platform::SceneEvent& ev) override {
    // The scene is left in the Did phase alone, so other phases of the same entry don't start a
    // second change.
    if (ev.phase != platform::ScenePhase::Did) return;
    platform::scenes().goto_scene("scene.lobby",
                                  {platform::SceneEffect::Fade, 200, std::any(data_)});
  }

 private:
  Data* data_ = nullptr;  // the app's session record
};

}  // namespace

void register_scene() {
  platform::scenes().register_scene("scene.lobbyloading",
                                    [] { return std::make_unique<LobbyLoadingScene>(); });
}

}  // namespace app::scene::lobbyloading
