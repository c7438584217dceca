#pragma once
// The lobby's game area: the category page (ten tiles in two rows) or the list of one
// category (a back tile, then the game tiles in two rows), each in a horizontal scroller. A
// game tile shows whether its game is playable, needs a download, is coming soon or is locked
// below a level; a tap launches, offers the download or does nothing.
//
// The module's record lives with the app: the page the player last opened (`category_index`
// of the session record) comes back on the next lobby visit.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.hpp"

namespace app {
struct Data;
}
namespace app::util::player {
struct Player;
}

namespace app::view::game {

using Json = nlohmann::json;

// What a game's tile shows.
enum class TileState { None, Playable, Download, ComingSoon, Locked };

// A game's tile as the list holds it: the tile, its caption and padlock, at the tile's
// top-left corner.
class GameTile : public platform::Group {
 public:
  TileState state = TileState::None;
  std::string index;
};

// The entries of the game list that a list shows: for `type` "category" every game of every
// type list once per entry of its `categories` equal to `category`; otherwise the games at
// positions `first` to `last` (from 1) of that type's list, a game without categories once
// and one with categories once per entry equal to `category`.
std::vector<Json> select_games(const Json& game_list, const std::string& type, int first, int last,
                               const std::string& category);

// The tile state of a game for a player; `is_installed` says whether its bundle is in place.
// A game whose `index` or `version` is not a safe name gets no tile.
TileState tile_state(const Json& game, const util::player::Player& player, bool is_installed);

// Where each selected game's tile stands on the page: `placed[i]` says whether game i yields a
// tile; the result holds its top-left corner, or nothing for a game without a tile. The row
// length is ceil(n / 2); a row ends after a placed tile whose place (from 1) is a multiple of it.
std::vector<std::optional<platform::Point>> layout(const std::vector<bool>& placed);

// Builds the page named by `category_index` of `data` ("category" when absent) into a new game
// area and returns it; a list reopened this way plays the button sound once.
platform::GroupPtr init(Data& data);

// The pages.
void category();
void slot_list();
void card_list();
void keno_list();
void bingo_latin_list();
void category_new_game_list();
// Builds a game list: the back tile, then the tiles of `select_games(type, first, last, key)`.
void list(const std::string& type, int first, int last, const std::string& category);
// One game tile, or null for a game that gets none.
platform::ObjectPtr item(const Json& game);
// Button sound, then the category page.
void category_return();
// Posts the referral code, then goes to the profile's friends tab.
void friend_load();
// Goes to the profile's competition tab.
void competition_load();
// Opens the gift-card store's categories.
void gift_cards_list();
// Offers the download of a game that is not installed.
void download_dialog(const Json& game);
// Removes the current scrollers (only forgets them while `init` runs).
void clear_view();

// Whether the page last built scrolls.
bool lobbyScrollable();
// The page key shown ("category", "slot", ...).
std::string page();

// The game area's scroller id of the page shown: "category_view" or "list_view".
inline constexpr const char* kCategoryView = "category_view";
inline constexpr const char* kListView = "list_view";
// Horizontal travel past which a touch on a scrolling page is a drag, not a tap.
inline constexpr float kDragDistance = 15;

}  // namespace app::view::game
