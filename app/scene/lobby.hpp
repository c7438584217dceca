#pragma once
// The lobby, the app's home screen: the header bar, the daily-bonus countdown, the free-coins
// button, the game area and the featured gift cards. Every visit refreshes the client with the
// server and, unless the player is new, shows the player's notices and asks once whether to
// offer the bonus wheel. The first visit after install unpacks the two bundles shipped with
// the app under a cover.
//
// The entry points below are reachable from the timers, the wheel overlay and the offer wall;
// each acts on the visit that is shown and does nothing (sends nothing) while none is.

#include <nlohmann/json_fwd.hpp>

#include "platform/runtime.hpp"

namespace app::scene::lobby {

using Json = nlohmann::json;

inline constexpr double kWheelPollMs = 1000;
inline constexpr double kOfferWallPollMs = 10000;
inline constexpr double kWheelCloseMs = 500;  // the overlay's fade; the credit follows it
// The message of the report of a shipped bundle that failed to unpack.
inline constexpr const char* kUnzipErrorMessage = "packaged game unzip error/scene.lobby.";

// Registers "scene.lobby" and makes `tapjoy_action_update` of the globals reach the lobby.
void register_scene();

// Asks the server for notices after offer-wall activity; shows them, or asks again in
// 10000 ms while none came. Sends nothing while the lobby is not shown.
void tapjoy_action_update();
// The 1000 ms wheel poll: once the player has a name (or declined one) it stops and asks.
void bonus_launch_on_startup_poll(const platform::TimerEvent& event);
// Asks `/wheel_round` by the player's `id`; a round offered while the lobby is shown opens
// the wheel when it is playable.
void check_wheel_bonus_available_and_launch_if_so();
// Opens the wheel overlay with the round (null: the overlay asks for one itself).
void start_wheel_bonus(const Json* round_data);
// The overlay's completion: closes it with a 500 ms fade and credits 500 ms later.
void wheel_bonus_ended(const Json& event);
// Credits a "success" of award type "credits", refreshes the header bar and arms the
// next-poll timer.
void wheel_bonus_start_rollup(const Json& event);
void enable_wheel_bonus();
void disable_wheel_bonus();

// Whether a `/wheel_round` reply offers a round: `offer_round` present and not false.
bool round_offered(const Json& reply);

}  // namespace app::scene::lobby
