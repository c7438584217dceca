#pragma once
// The post-play queue: what a game shows after a play (level-up, gem, big win, double-up offer,
// free-spin banners and counter, win animation, event awards, boost summary), kept as typed
// items and shown strictly one at a time. Whatever an item opens calls its close callback when
// done, which moves the queue on; an empty queue hands control back to the engine.
//
// The dialogs and banners are reached through openers registered by name: an item type
// ("level_up", "boost_result", "gem_result", "email_award", "hilo", a server event's name) or
// a banner module ("view.game_event", or an engine's own "<game_type>view.game_event").

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DisplayObject;
}
namespace app {
struct Data;
struct GameConfig;
namespace view::hud {
struct Hud;
}
}  // namespace app

namespace app::util::game_process {

using Json = nlohmann::json;

// What the engine's free-spin counter is asked to do.
enum class FreespinState { On, Off };

// The engine's main object as the queue sees it. The engine owns it; the queue holds it weakly,
// so once the engine drops it nothing of the queue reaches the engine any more.
struct Main {
  // The session data record of the game (lives for the run).
  Data* data = nullptr;
  // The game's header bar; refreshed at the end of every `next`.
  std::shared_ptr<view::hud::Hud> hud_view;
  // Starts the next automatic or free play when the engine's own conditions hold; empty: none.
  std::function<void()> play_auto;
  // Slides the free-spin counter in or out, then calls `next`.
  std::function<void(FreespinState state)> freespin_control;
  // Starts the win display, which calls `next` when it has run through.
  std::function<void()> win_animation_start;
};

// The close callback handed to what an item opens: moves the queue on, once; later calls, and
// calls after the game that opened it is gone, do nothing.
using Close = std::function<void()>;

// What an opener is handed: the fields its dialog or banner takes.
struct Request {
  Data& data;
  std::shared_ptr<view::hud::Hud> hud_view;
  Close close;
  const Json& item;  // the queue item itself
  // Banners only: the kind ("freespin_begin", "freespin_more", "freespin_end",
  // "freespin_share_end", "bigwin"), the amount, the free-spin count when it has one, and the
  // running game configuration for an engine's own banner module.
  std::string kind;
  std::int64_t amount = 0;
  std::optional<std::int64_t> freespin_count;
  std::shared_ptr<GameConfig> config_t;
};

// What an opener reports: whether it opened something that will call the close callback, and
// the dialog it opened when the queue keeps one (a level-up, boost-result, gem-result or e-mail
// dialog). A dialog that decided not to show and already called `close` may report either.
struct Opened {
  Opened(bool shown = false) : opened(shown) {}  // NOLINT: `return true;` from an opener
  template <class T>
  Opened(std::shared_ptr<T> shown)  // NOLINT: `return dialog;`
      : opened(shown != nullptr), dialog(std::move(shown)) {}
  bool opened = false;
  std::shared_ptr<platform::DisplayObject> dialog;
};

using Opener = std::function<Opened(const Request& request)>;

// Installs the opener of an item type or banner module (an empty function removes it) and
// returns the one it replaces.
Opener register_opener(const std::string& name, Opener opener);

// Registers the engine's main object; pending items stay, and close callbacks and delayed
// banners of the game before no longer move the queue.
void init(const std::shared_ptr<Main>& main);

// Appends an item ({type, ...}) to the queue. Suits `init_game` of the server events.
void push(const Json& item);

// Shows the oldest item, going straight on past items that open nothing, or, with the queue
// empty, calls `play_auto` of the main object; in every case then refreshes its header bar.
// Does nothing while no main object is registered or the registered one is gone.
void next();

// Drops every pending item, calls `play_auto` of the main object and refreshes its header bar;
// engines call it in place of `next` while the guided tutorial runs.
void next_tutorial();

// Whether the guided tutorial runs (engines then call `next_tutorial`); false until the
// tutorial installs its flag.
bool tutorial_running();
// Installs the tutorial's flag (an empty function: never running).
void set_tutorial_running(std::function<bool()> running);

// Pushes the summary of a boost that has just ended, with the player's `boost_gem`; handed to
// the boost view as its end callback.
void boost_gem_dialog();

// Makes the banners come from the engine's own banner module `<game_type>view.game_event`,
// handed `game_config`; an empty type goes back to the shared banner module.
void set_game_type(const std::string& game_type, const std::shared_ptr<GameConfig>& game_config);
// The current module-path prefix of the banners ("" for the shared module).
const std::string& game_type();

// The pending items, oldest first; engines start an automatic play only when it is empty.
std::size_t queue_size();
std::vector<Json> queue();

// The dialog kept for the item being shown: `level_dialog` ("level_up"), `gem_dialog`
// ("boost_result"), `gem_win_dialog` ("gem_result") or `email_award_dialog` ("email_award");
// null when none is kept.
std::shared_ptr<platform::DisplayObject> kept_dialog(std::string_view type);

}  // namespace app::util::game_process
