#pragma once
// The competition panel of the profile: the credits the player has played in the running
// competition, the countdown to its end on LED digits and the leaderboard, one row per entry of
// the standing the profile stored in `competition` of the session record, in the server's
// order. The panel only asks the server for the remaining time.

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "platform/display.hpp"
#include "view/panel.hpp"

namespace app {
struct Data;
}

namespace app::view::competition {

using Json = nlohmann::json;

// Rows stand this far apart in the list.
inline constexpr float kRowStep = 50;
// The longest remaining time the countdown takes from the server, in seconds (beyond it the
// display shows 99 days anyway).
inline constexpr std::int64_t kMaxSeconds = std::int64_t{1} << 40;

// The gem award text of a place: "100", "35", "25" for places 1 to 3, "" beyond.
std::string award_text(std::int64_t place);

// What the countdown shows for `s` seconds: day tens, day units, hour tens, hour units, minute
// tens, minute units (days capped at 99), and whether the colon is on (even seconds). Nothing
// for a negative `s`.
struct TimeDigits {
  std::array<int, 6> digits{};
  bool colon_on = false;
};
std::optional<TimeDigits> time_digits(std::int64_t s);

// The seven LED images of `s` seconds in a row centred on the group's origin; null for s < 0.
platform::GroupPtr time_display(std::int64_t s);

// The countdown: the timer background, and once `/competition_time` answered a display that
// is redrawn every second (the first one second after the reply) until the time is up. The
// repeating timer is kept in `competition_timer` of the record so the profile can cancel it;
// it ends with the countdown, and a tick that finds the countdown gone cancels itself.
class Countdown : public panel::Panel {
 public:
  explicit Countdown(Data& data) : data(data) {}
  Data& data;
  std::int64_t remaining = -1;  // -1 until the server answered
  platform::GroupPtr shown;     // the time display drawn last
  platform::TimerId timer_id = 0;

  // Sends `/competition_time`; a usable reply starts the 1000 ms tick.
  void ask_time();
  void tick(const platform::TimerEvent& event);

 protected:
  void on_removed() override;
};
using CountdownPtr = std::shared_ptr<Countdown>;

// Builds the countdown and asks for the time.
CountdownPtr timer(Data& data);

// One leaderboard row for the row record (its `placement` set); null when the row is not a
// record or has no usable `placement`.
platform::GroupPtr item(const Json& row);

// The panel for `competition` of the record, centred on its origin; null when the record holds
// no standing. Writes `placement` into each row and fills a missing `username` ("") and
// `credit_played` (0).
panel::PanelPtr list(Data& data);

}  // namespace app::view::competition
