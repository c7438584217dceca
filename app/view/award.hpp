#pragma once
// The welcome-code dialog: the player types a welcome code and receives the award the server
// attaches to it (boost time, coins, gems).

#include <cstdint>
#include <memory>
#include <string>

namespace app {
struct Data;
}
namespace app::view::hud {
struct Hud;
}

namespace app::view::award {

// Builds the dialog on the stage's top layer. `data` must live for the run; `hud` (may be null)
// is refreshed after an award.
void welcome_dialog(Data& data, std::shared_ptr<hud::Hud> hud);

// A boost of `seconds` as the award shows it: minutes and two-digit seconds (300 → "5:00",
// 90 → "1:30").
std::string boost_duration_text(std::int64_t seconds);

}  // namespace app::view::award
