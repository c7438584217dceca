#pragma once
// The friends panel of the profile: the player's own friend code with three ways to share it
// (a social post, a tweet, an e-mail), the friends list and the add-friend dialog; also the
// recruitment dialog that offers the same code entry to a new player, and the confirmation
// shown after the code was posted.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "platform/display.hpp"
#include "view/dialog.hpp"
#include "view/panel.hpp"

namespace app {
struct Data;
namespace util::player {
struct Friend;
}
namespace view::hud {
struct Hud;
}
}  // namespace app

namespace app::view::friend_ {

using Json = nlohmann::json;

// Friends stand this far apart in the strip.
inline constexpr float kItemStep = 150;
// A name line longer than this many characters is cut and ends in "...".
inline constexpr std::size_t kLineLength = 10;

// The two lines of a friend's name: the last pair of ASCII letter-or-digit runs joined by one
// blank gives the upper and the lower line; a name without one stands whole on the upper line.
// A missing name reads "No Name"; each line is cut to ten characters.
std::pair<std::string, std::string> name_lines(std::string_view username);

// The tweet: the tagline, the code offer with the code in brackets and the free-gems line.
std::string tweet_text(const std::string& code);
// The HTML body of the code e-mail; the texts and the code are HTML-escaped.
std::string mail_body(const std::string& code);

// What the reply's `friend_add` shows in the dialog's error line: the locale id of the error,
// "" to empty the line, or nothing for "OK" (the dialog closes).
enum class AddOutcome { Added, Error, Unknown };
AddOutcome add_outcome(const Json& reply, std::string* error_id);

// The panel, centred on its origin. `reload` is called after a friend was added; the dialogs
// it opens close when `owner` ends.
panel::PanelPtr list(Data& data, panel::Reload reload, platform::Lifetime* owner);

// One friend: the icon and the two lines of the name.
platform::GroupPtr item(const util::player::Friend& friend_record);

// The add-friend dialog: the code field, an error line and Enter. The own code (any letter
// case) is refused without a request; an added friend refreshes the friends list, calls
// `reload` and closes the dialog.
dialog::DialogPtr add(Data& data, panel::Reload reload);

// The recruitment dialog: the same code entry with Skip; an added friend also refreshes the
// player record and `hud`.
dialog::DialogPtr new_(Data& data, std::shared_ptr<hud::Hud> hud);

// The confirmation that the code was shared; OK and close remove it.
dialog::DialogPtr facebook_confirmation(Data& data);

// Replaces a dialog's error line with a red text of the entry in `group`: kind "new_friend"
// 50 points below the centre, "add_friend" below the Enter button. Returns the new line.
platform::TextPtr errortext(std::string_view kind, platform::Group& group,
                            const platform::TextPtr& shown, const std::string& entry_id);

}  // namespace app::view::friend_
