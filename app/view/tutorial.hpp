#pragma once
// The guided tutorial: a walk through the app in eight stretches, each step a dimmed overlay
// over the real screen with a text box, optional Skip and Continue and at most one highlighted
// copy of a real control whose press performs the real action. The steps are the script of
// `view.tutorial_data`; this module shows them, binds their actions, counts the plays of the
// first game and keeps the flags through which the lobby, profile, dialogs and game scenes
// hand the walk on. Until `init` it is idle: `running` is false and every hook elsewhere takes
// its ordinary path.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "view/tutorial_data.hpp"

namespace app {
struct Data;
namespace view::hud {
struct Hud;
}
}  // namespace app

namespace app::view::tutorial {

using HudPtr = std::shared_ptr<hud::Hud>;

enum class PlayMode { Normal = 0, Auto = 1 };

// The game a step of a game stretch acts on: the main object's presses and the console's
// release and mode. A scene hands out one that turns inert once the scene is gone.
class Game {
 public:
  virtual ~Game() = default;
  virtual void bet_button_press() = 0;
  virtual void payline_button_press() = 0;
  virtual void bet_max_button_press() = 0;
  virtual void play_button_press() = 0;
  virtual void boost_button_press() = 0;
  // The lines in play.
  virtual int line_count() const = 0;
  // A release of the spin button: one play.
  virtual void play_release() = 0;
  virtual void play_mode(PlayMode mode) = 0;
};
using GamePtr = std::shared_ptr<Game>;

// What the tutorial reaches of the lobby's game list, the achievements view and the header
// bar; tests replace them.
struct Services {
  std::function<void()> friend_load, slot_list, category_return, gift_cards_list;
  std::function<void(const nlohmann::json& game)> download_dialog;
  // The achievements list for the record (the `achievement` action lays it over the screen).
  std::function<platform::GroupPtr(Data& data)> achievement_list;
  // The header bar's module actions.
  std::function<void()> back, profile, openStoreDialog;
};

// The module's record, one per app.
struct Tutorial {
  bool running = false;
  int play_count = 0;
  std::vector<tutorial_data::tutorial_step> data;  // the script, loaded by `init`
  platform::GroupPtr view;                         // the overlay of the step on screen
  platform::GroupPtr achievement_group;
  bool friends_click = false, achievement_click = false, store_click = false,
       game_category_back_click = false, bayrunner_click = false, meadow_click = false,
       boost_store_click = false, package_store_click = false;
  Services services;
  // The game of the step on screen, when it belongs to a game stretch.
  GamePtr view_game;
  platform::Lifetime lifetime;
};

// The record of the current app, with the default services on first use.
Tutorial& module();
// Whether the tutorial runs (false while no app exists).
bool running();

// Sets `running`, loads the script and installs the flag the post-play queue reads.
void init();
// Builds and returns the first prompt, shown over the lobby.
platform::GroupPtr slot(Data& params, HudPtr hud);
// Removes the current overlay and shows the step `step` of `view`; no step only removes it.
void steps(Data& params, HudPtr hud, const std::string& view, std::optional<std::string> step,
           GamePtr game = nullptr);
// Counts a play of the first tutorial game and shows what follows it; nothing while idle.
void play_complete(Data& params, HudPtr hud, GamePtr game);
// The actions of one step's context, by name.
std::map<std::string, std::function<void()>> steps_function_context(
    Data& params, GamePtr game, const std::string& view, const std::string& step, HudPtr hud,
    std::function<void()> on_skip, std::function<void()> on_continue);
// Removes the current overlay, if any; removing it twice does nothing.
void destroy();
// A game scene hides: a step of its game still up is removed (its controls would reach a
// scene that is gone); a step of no game stays.
void scene_gone(const Game* game);

}  // namespace app::view::tutorial
