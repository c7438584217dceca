#pragma once
// The game-loading scene: the interstitial rule, the boost reset, and routing to the engine.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace app {
struct Data;
}

namespace app::scene::gameloading {

// Whether a game launch shows an interstitial: the configuration has an `ad_config` whose
// `game_display` is 1, the player's `ad_enabled` is 1 and `level` reaches `level_activate`,
// and the app does not run in the simulator.
bool interstitial_due(const nlohmann::json& configuration, int ad_enabled, std::int64_t level,
                      bool simulator);

// What a game's `type` or `index` that is not a plain name is reported as: such a game is
// refused as unknown ("unknown game: (invalid name)").
inline constexpr std::string_view kInvalidName = "(invalid name)";

// Registers "scene.gameloading".
void register_scene();

}  // namespace app::scene::gameloading
