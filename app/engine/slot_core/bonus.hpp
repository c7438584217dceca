#pragma once
// The bonus themes this build has, found by title key. A reel scene asks here before it hands a
// spin's `bonus_award` over; a title with no theme completes the spin at once.

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace app::engine::slot_core {

struct BonusTheme {
  std::string scene;  // the bonus scene to enter
  // The engine's own check of the award, whole, before anything is shown.
  std::function<bool(const nlohmann::json& award)> check;
};

void register_bonus(const std::string& title, BonusTheme theme);
// The theme of a title, or nullptr when the build has none.
const BonusTheme* find_bonus(std::string_view title);

}  // namespace app::engine::slot_core
