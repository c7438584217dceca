#pragma once
// The offer wall: player actions and the player's level, reported through the native bridge on
// the Google and Amazon stores; on the Apple store every call is dropped.

#include <functional>
#include <string>

namespace app::lib::tapjoy {

// Reports an action with its value; the callback goes along to the native side.
void action(std::function<void()> callback, const std::string& action, const std::string& value);
// Reports the player's level.
void user_level(double level);

}  // namespace app::lib::tapjoy
