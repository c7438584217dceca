/*
 * Registers a passing scene that keeps the session record from `create` and, once shown, fades on
 * to the scene that record names, or to the lobby.
 */
#include "scene/transition.hpp"

#include <spdlog/spdlog.h>

#include "data.hpp"
#include "globals.hpp"
#include "platform/scene.hpp"
#include "scene/common.hpp"

namespace app::scene::transition {

namespace {

class TransitionScene final : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override { data_ = data_param(ev); }

  void show(const platform::SceneEvent& ev) override {
    // Other show phases are ignored, so that one showing starts one hop.
    if (ev.phase != platform::ScenePhase::Did) return;
    Data* data = data_;
    // A missing record and an empty name both lead to the lobby; the pointer, even when null, goes
    // along as the next scene's parameter.
    std::string next = data ? data->scene.name() : "";
    if (next.empty()) next = "scene.lobby";
    if (!platform::scenes().goto_scene(next, {platform::SceneEffect::Fade, 200, std::any(data)})) {
      spdlog::error("transition: no scene '{}', going to the lobby", next);
      platform::scenes().goto_scene("scene.lobby",
                                    {platform::SceneEffect::Fade, 200, std::any(data)});
    }
  }

 private:
  Data* data_ = nullptr;  // the app's session record
};

}  // namespace

void register_scene() {
  platform::scenes().register_scene("scene.transition",
                                    [] { return std::make_unique<TransitionScene>(); });
}

}  // namespace app::scene::transition
