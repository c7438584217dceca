#pragma once
// The lobby's place until the real lobby is built: the header bar over a plain list of the
// server's games, each of which launches through the game-loading scene.

namespace app::scene::lobby {
// Registers "scene.lobby".
void register_scene();
}  // namespace app::scene::lobby
