#pragma once
// The running game configuration's common part: what every engine's configuration record
// carries. Each engine derives its own record from it; the app's globals hold the running one.

#include <string>

namespace app {

struct Data;
struct Parameter;

struct GameConfig {
  virtual ~GameConfig() = default;
  std::string title;         // the configuration's name
  Parameter* nuv = nullptr;  // the settings table
  Data* data = nullptr;      // the session data record of the game in play
};

}  // namespace app
