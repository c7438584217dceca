#pragma once
// The store's own record and the pieces its two files share.

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "locale/locale.hpp"
#include "view/reward.hpp"

namespace app::view::reward {

// The module's record, kept by the app for the run.
struct State {
  Data* data = nullptr;             // the session record of the last `init`
  std::weak_ptr<hud::Hud> hudView;  // the header bar of the last `init`
  std::array<Json, kListNames.size()> lists;
  std::weak_ptr<platform::ScrollView> view_scroller;           // the list view made last
  std::array<locale::locale_entry, kListNames.size()> titles;  // of the category buttons
  bool titles_taken = false;
  bool redeem_required = false;
  std::weak_ptr<platform::Group> redeem_required_view;
  // A delivery product bought and confirmed but not yet used by a successful redemption: the
  // next SEND of its option uses it instead of buying it again.
  std::string bought_product;
};

namespace detail {
State& state();
// The list of a name, or null for an unknown name.
Json* list_of(std::string_view name);
// The shared button sound, when it is loaded.
void button_sound();
// REWARD_VALUE with the record's `value_view`.
std::string value_line(const Json& record);
std::int64_t cost_of(const Json& record);
}  // namespace detail

}  // namespace app::view::reward
