#pragma once
// The bonus hand-over of the reel engines. A spin whose reply carries a `bonus_award` not yet
// `complete` is kept in the session record (`game_result`, `game_continue`) while the title's
// bonus scene plays the award out; the bonus marks the award complete and goes back to the scene
// its theme names, which takes the spin back and finishes it. Themes are parts of the title
// packs: a title with no theme completes such a spin at once.

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace app {
struct Data;
}

namespace app::engine::slot_core {

struct BonusTheme {
  std::string scene;  // the bonus scene to enter
  // The engine's own check of the award, whole, before anything is shown.
  std::function<bool(const nlohmann::json& award)> check;
  std::string back;  // the reel scene the bonus returns to
};

// Adds the bonus theme of a title to its pack, replacing an earlier one.
void register_bonus(const std::string& title, BonusTheme theme);
// The theme of a title, or nullptr when the build has none.
const BonusTheme* find_bonus(std::string_view title);

// Whether an award is still to be played: an object whose `complete` is not true.
bool bonus_pending(const nlohmann::json& award);

// The title's check of a reply's `bonus_award`: an award already played, or one of a title with
// no theme, is taken when it is an object; the theme checks every other.
std::function<bool(const nlohmann::json& award)> bonus_check(const std::string& title);

// Keeps the spin's reply in `data` and enters the theme's bonus scene with the record.
void bonus_enter(Data& data, const BonusTheme& theme, const nlohmann::json& reply);

// Marks the kept spin's award complete and goes back to `back` with a fade of `fade_ms`; the
// way out both of a played bonus and of one that cannot be shown.
void bonus_complete(Data& data, const std::string& back, double fade_ms);

}  // namespace app::engine::slot_core
