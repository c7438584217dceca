#pragma once
// The bonus-wheel overlay: stages a round the game server decided (the award of every slice and
// the winning slice). The wheel turns slowly until SPIN is pressed, spins for six seconds onto
// the winning slice, blinks it, counts the award up and, 2500 ms after the count ended, hands
// its owner the completion event. It never closes itself and never credits: its owner hides it
// in answer to the event and credits a credit award itself.

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "data.hpp"

namespace app::engine::nuv_wheel::lib::wheelbonus {

inline constexpr std::string_view kSceneName = "engine.nuv-wheel.lib.wheelbonus";
inline constexpr std::string_view kCompleteEvent = "bonusRoundComplete";
// The wheel has this many slices; a round must name as many.
inline constexpr int SLICE_COUNT = 10;
// The fade of the overlay as its owner opens it, ms.
inline constexpr double kOpenFadeMs = 250;

// The largest award a round may carry, as every reply's credit amounts are bounded.
inline constexpr std::int64_t kMaxAward = 1'000'000'000'000'000;

// Whether a `/wheel_round` reply is a round the wheel can play: `slice_count` 10, a `table` of
// at least 10 entries each with a whole `award_value` from 0 to kMaxAward, a whole `slice_index`
// from 0 to 9, and a `multiplier` (1 when absent) that is a whole number of at least 1 and keeps
// the winning award within kMaxAward. The owner checks a round with it before opening the
// wheel; the overlay checks every round it plays again.
bool round_playable(const nlohmann::json& round);

// What a playable round wins: the winning slice's `award_value` times the `multiplier`.
std::int64_t round_win(const nlohmann::json& round);

// Called with the completion event record (awardValue: `round_win`):
//   {name "bonusRoundComplete", type "success", nextPoll (ms), awardType, awardValue}
// or, when the overlay's own round was unusable or its `/wheel_round` request failed,
//   {name "bonusRoundComplete", type "error", awardType "", awardValue 0} (no nextPoll).
// When the overlay is hidden after it received a playable round but before the event was due,
// the "success" event is handed over at once, from inside the hide, so that the award the server
// already paid is not lost.
using CompleteHandler = std::function<void(const nlohmann::json& event)>;

struct Params {
  // The `/wheel_round` reply to play; without one the overlay asks `/wheel_round` itself.
  std::optional<JsonValue> round_data;
  // The session record; the overlay reads its player's `id`. Must outlive the overlay.
  Data* client_data = nullptr;
  CompleteHandler complete_handler;
};

// Opens the overlay over the current scene, modal, with a 250 ms fade. False when the scene
// manager refused (the overlay scene is not registered).
bool open(Params params);

// Spin geometry. Angles are clockwise in degrees, 0 pointing up; slices count from 1.
// The rotation at which a wheel turned to `rotation` stops with `winning_index` pointing up:
// always above `rotation`, by about 1.1 to 4 turns.
double final_rotation(double rotation, int slice_count, int winning_index);
// The slice whose sector holds an angle in [0, 360): slice i reaches from s(i-1) - s/2 to
// s(i-1) + s/2, ends included, the first in slice order winning a shared end; 0 for none.
int slice_index(double angle, int slice_count);
// The prompt that shows a win: the language's `WHEEL_WIN` text with the value, its thousands
// separated by ",".
std::string win_text(std::int64_t value);
// The roll-up's step per frame for an award: 1 up to 100, 2 up to 200, 5 up to 500, else 10.
int rollup_step(std::int64_t award);

// Registers the overlay scene under kSceneName.
void register_scene();

}  // namespace app::engine::nuv_wheel::lib::wheelbonus
