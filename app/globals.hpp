#pragma once
// The app's globals, in one record: what the native side and the running game reach without
// being handed it.

#include <functional>
#include <memory>
#include <string>

namespace app {

struct Data;
// The running game's configuration; each engine defines its own.
struct GameConfig;
namespace view::hud {
struct Hud;
}

struct Globals {
  // Starts a store purchase of a product; the offer wall's native side calls it. The start-up
  // scene defines it and the store dialog redefines it each time it opens.
  std::function<void(const std::string& product_id)> tapjoy_purchase;
  // Asks the server for notifications after offer-wall activity; defined by the lobby.
  std::function<void()> tapjoy_action_update;
  // The configuration of the game in play; null outside a game.
  std::shared_ptr<GameConfig> config;
};

// The globals of the current app (see app.hpp).
Globals& globals();

}  // namespace app
