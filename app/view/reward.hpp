#pragma once
// The gift-card store: the catalogue of the start-up reply sorted into seven lists, the
// featured strip along the bottom of the lobby, the category dialog with its grid, the card
// view, the forced redemption and the redeem form with its delivery dialog.
//
// The module keeps one record for the run (in the App): the session record and header bar of
// the last `init`, the seven lists, the list view made last and the forced-redemption state.
// Every dialog it opens lies on the stage's top layer and owns a lifetime, so a late reply or
// timer of a closed dialog changes nothing.

#include <array>
#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Group;
class ScrollView;
struct TouchEvent;
}  // namespace platform
namespace app {
struct Data;
namespace view::hud {
struct Hud;
}
}  // namespace app

namespace app::view::reward {

using Json = nlohmann::json;
using HudPtr = std::shared_ptr<hud::Hud>;
using GroupPtr = std::shared_ptr<platform::Group>;
using ScrollViewPtr = std::shared_ptr<platform::ScrollView>;

// The lists in the category table's order; each name is also its category button's id.
inline constexpr std::array<std::string_view, 7> kListNames = {
    "featured_list",    "dining_list", "clothing_list", "electronics_list",
    "supermarket_list", "misc_list",   "all_list"};

enum class Orientation { Horizontal, Vertical };

// [SECTION] catalogue ------------------------------------------------------------------

// Keeps the session record and the header bar, then `load`s the catalogue.
void init(Data& data, HudPtr hud);
// Appends every gift-card record of `reward_list` to its category list, to `featured_list`
// when featured and always to `all_list`; a missing or non-list `reward_list` adds nothing.
void load();
// Empties the seven lists.
void unload();
// One list by name; an unknown name gives an empty list.
const Json& list(std::string_view name);

// The records of a list view: those with every required field, by name, then by cost.
std::vector<Json> listed(const Json& list);
// Whether a record has every field a listed card needs (`id`, `sku`, `name`, `logo`,
// `description`, `cost`, `value`) and a usable cost.
bool listable(const Json& record);

// [SECTION] list views -----------------------------------------------------------------

// The featured strip for the lobby's view (kept as the list view made last).
ScrollViewPtr featured_view();
// The strip (horizontal) or two-column grid (vertical) of a list; it becomes the list view
// made last. The grid goes on the stage's top layer, the strip to its caller.
ScrollViewPtr panel_scroll(const Json& list, Orientation orientation);
// The horizontal offset the strip pages to after a limit report in `direction` ("left" or
// "right") from offset `x`, for `cards` cards; `x` itself for any other direction.
float strip_page_offset(float x, std::size_t cards, std::string_view direction);
// One card of the strip.
GroupPtr list_item(const Json& record);
// One card of the grid.
GroupPtr category_list_item(const Json& record);

// [SECTION] dialogs --------------------------------------------------------------------

// Opens the category dialog on `all_list`; without a close button while a forced redemption
// is pending. Returns the dialog's group.
GroupPtr category_view();
// Replaces the grid by the list whose name is the pressed button's id.
void category_button_clicked(const platform::TouchEvent& event);
// The redeem press of a card: the not-enough-gems notice when the gems are fewer than the
// cost, else the card view.
void redeem_press(const Json& record);
// Opens the card view of a record.
GroupPtr card(const Json& record);
// Opens the description dialog of a record.
GroupPtr card_details(const Json& record);
// At every lobby create: in country "za", while a listed card costs no more than the
// player's gems (and they are at least 500), opens the category dialog without a close
// button and a notice above it, until a redemption succeeds.
void redeem_force(Data& data, HudPtr hud, platform::Group* lobby_view);

// [SECTION] redemption -----------------------------------------------------------------

// Opens the redeem form of a record; returns its outer group.
GroupPtr card_final(const Json& record);

// The forced-redemption state and the views it names (null when none).
bool redeem_required();
GroupPtr redeem_required_view();
ScrollViewPtr view_scroller();

}  // namespace app::view::reward
