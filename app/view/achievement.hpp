#pragma once
// The achievements panel of the profile: one card per achievement of the server's catalogue
// with its badge, description, award while not collected, and a Collect button (earned) or the
// collected mark. While the player has no e-mail address every build of the panel also opens
// the e-mail dialog.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/display.hpp"
#include "view/dialog.hpp"
#include "view/panel.hpp"

namespace app {
struct Data;
namespace util::player {
struct Player;
}
}  // namespace app

namespace app::view::achievement {

using Json = nlohmann::json;

// Cards stand this far apart in the strip.
inline constexpr float kCardStep = 200;
// The achievement left out while the player has an address and no record of it.
inline constexpr std::int64_t kSubscribeId = 9;

// A card's state by the player's record of the achievement.
enum class CardState { NotEarned, Earned, Collected };
CardState card_state(const util::player::Player& player, std::int64_t id);

// Whether the card of achievement `id` is shown to the player.
bool card_shown(const util::player::Player& player, std::int64_t id);

// The panel for `achievement_list` of the record, centred on its origin. `reload` is what a
// collect calls after its reply; the e-mail dialog, opened here while the player has no
// address, calls it too and closes when `owner` ends.
panel::PanelPtr list(Data& data, panel::Reload reload, platform::Lifetime* owner);

// One card; null when `achievement` is not a record with a whole `id`. The Collect button's
// request ends with `panel`.
platform::GroupPtr item(Data& data, const Json& achievement, panel::Reload reload,
                        panel::Panel& panel);

// The e-mail dialog: an address field showing "Email", the opt-in box ticked, OK and close.
// A valid address goes to `/player_email` with `email_opt_out` when the box is off; its answer
// keeps the address, calls `reload` and closes the dialog.
dialog::DialogPtr email(Data& data, panel::Reload reload);

}  // namespace app::view::achievement
