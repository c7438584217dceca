#pragma once
// The lobby-loading scene: loads the shared sounds and opens the lobby.

namespace app::scene::lobbyloading {
// Registers "scene.lobbyloading".
void register_scene();
}  // namespace app::scene::lobbyloading
