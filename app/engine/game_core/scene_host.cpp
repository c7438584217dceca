/*
 * Holds the scene host's steps that do not depend on the main object's type. `SceneHost::create`
 * calls `scene_entry` first and turns to `refuse_entry` only when the engine's factory returns
 * null.
 */
#include "engine/game_core/scene_host.hpp"

#include <spdlog/spdlog.h>

#include <any>
#include <nlohmann/json.hpp>

#include "data.hpp"
#include "game_config.hpp"
#include "parameter.hpp"
#include "platform/runtime.hpp"
#include "scene/common.hpp"
#include "util/json.hpp"

namespace app::engine::game_core {

// The two pointers in the entry are borrowed from the session record; only the index is a copy.
std::optional<SceneEntry> scene_entry(const platform::SceneEvent& ev) {
  Data* data = scene::data_param(ev);
  if (!data) return std::nullopt;
  const nlohmann::json& game = *data->game;
  return SceneEntry{data, &game, util::json::get_str(game, "index")};
}

void bind_config(GameConfig& config, Data& data) {
  config.nuv = &parameter();
  config.data = &data;
}

void refuse_entry(Data& data, std::string_view engine, const std::string& index) {
  spdlog::warn("{}: the game record of '{}' is not playable", engine, index);
  data.scene = SceneRef("scene.lobby");
  Data* entered = &data;
  // The task captures the session record by pointer, so the record must still exist when the task
  // runs.
  platform::runtime().post([entered] {
    platform::scenes().goto_scene("scene.transition",
                                  {platform::SceneEffect::Fade, 200, std::any(entered)});
  });
}

}  // namespace app::engine::game_core
