/*
 * Passes one spin between a reel scene and its bonus scene through the shared Data, which both
 * scene changes hand on as a pointer and which must therefore outlive them. `bonus_complete` edits
 * the reply that `bonus_enter` stored, so a reply has to be there when it runs.
 */
#include "engine/slot_core/bonus.hpp"

#include <any>
#include <nlohmann/json.hpp>

#include "data.hpp"
#include "engine/game_core/packs.hpp"
#include "platform/scene.hpp"
#include "util/json.hpp"

namespace app::engine::slot_core {

namespace {
constexpr double kEnterMs = 200;
}  // namespace

void register_bonus(const std::string& title, BonusTheme theme) {
  game_core::packs::add(title, std::move(theme));
}

const BonusTheme* find_bonus(std::string_view title) {
  return game_core::packs::find<BonusTheme>(title);
}

bool bonus_pending(const nlohmann::json& award) {
  return award.is_object() && !util::json::get_bool(award, "complete", false);
}

std::function<bool(const nlohmann::json& award)> bonus_check(const std::string& title) {
  return [title](const nlohmann::json& award) {
    if (!bonus_pending(award)) return award.is_object();
    // The theme is looked up when an award is checked, so one registered after this function was
    // made still counts. A theme with an empty `check` accepts the award.
    const BonusTheme* theme = find_bonus(title);
    if (!theme) return true;
    return !theme->check || theme->check(award);
  };
}

void bonus_enter(Data& data, const BonusTheme& theme, const nlohmann::json& reply) {
  data.game_result = reply;
  data.game_continue = true;
  platform::scenes().goto_scene(theme.scene,
                                {platform::SceneEffect::None, kEnterMs, std::any(&data)});
}

void bonus_complete(Data& data, const std::string& back, double fade_ms) {
  nlohmann::json& result = *data.game_result;
  if (result.is_object()) {
    // Once marked, the award is no longer pending for `bonus_pending`.
    auto it = result.find("bonus_award");
    if (it != result.end() && it->is_object()) (*it)["complete"] = true;
  }
  platform::scenes().goto_scene(back, {platform::SceneEffect::Fade, fade_ms, std::any(&data)});
}

}  // namespace app::engine::slot_core
