#pragma once
// The player's own screen: the header bar, the daily-bonus countdown, a row of four tabs
// (Competition, Friends, Achievements, About) and one panel area that shows the chosen tab's
// panel. Entered through the transition scene with `scene` of the record set to
// "scene.profile"; `profile_load` "friend" opens it on the Friends tab.

namespace app::scene::profile {

// Registers "scene.profile".
void register_scene();

// Builds the welcome-code panel into the running profile's panel area; false when the profile
// does not run. Nothing in the app calls it.
bool setPromotion();

}  // namespace app::scene::profile
