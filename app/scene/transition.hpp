#pragma once
// The one-step hop into the lobby or the profile.

namespace app::scene::transition {
// Registers "scene.transition".
void register_scene();
}  // namespace app::scene::transition
