#pragma once
// The server's notices for the player, shown one at a time in the lobby: a general message,
// a competition result, an achievement, a recruited friend's gems, a watched video's reward,
// and the lobby's own request for the player's name. The queue is `notification` of the
// session record ({type, data} entries, `data` a JSON text); `next` takes entries off its front
// until one opens a dialog, and closing that dialog calls `next` again. Entries that cannot be
// shown are dropped without a word.

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "view/dialog.hpp"

namespace app {
struct Data;
}

namespace app::view::notification {

using Json = nlohmann::json;
using dialog::DialogPtr;
using dialog::HudPtr;

// Shows the next notice of the queue that can be shown; nothing when none is left.
void next(Data& data, const HudPtr& hud);

// The notice dialogs, given the decoded payload (null: none). Each returns the open dialog, or
// null when the payload lacks a required field.
DialogPtr general(Data& data, const Json* payload, const HudPtr& hud);
DialogPtr winner(Data& data, const Json* payload, const HudPtr& hud);
DialogPtr loser(Data& data, const Json* payload, const HudPtr& hud);
DialogPtr achievement(Data& data, const Json* payload, const HudPtr& hud);
DialogPtr recruit(Data& data, const Json* payload, const HudPtr& hud);
DialogPtr incentivized_ad(Data& data, const Json* payload, const HudPtr& hud);

// Stores the `/player_achievement` reply's `player_achievement` list in the player record.
void player_achievement_update(Data& data, const Json& reply);

// Whether the name dialog opened by `next` counts as an open notice.
enum class NameDialog { Counts, Ignored };

// Whether a notice dialog is open, or (when it counts) the name dialog.
bool showing(NameDialog name = NameDialog::Counts);

// Closes the open notice or name dialog without showing the next one; its notice is not shown
// again, and the queue's other entries wait.
void close_open();

// Adds the notices of a `/notification_list` reply to the queue behind those still waiting,
// then the player-name request when the player has no name, none is queued yet and no name
// dialog is open.
void enqueue(Data& data, const Json& reply);

}  // namespace app::view::notification
