#pragma once
// The wheel's configuration: one table per run, made when first loaded and then installed as
// the running game configuration. Later openings of the wheel use the same table.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "data.hpp"
#include "game_config.hpp"

namespace app::util::apiClient {
class Client;
}

namespace app::engine::nuv_wheel::basicwheel::config {

struct Play {
  int auto_timeout = 1000;
  int MODE_NORMAL = 0;
  int MODE_AUTO = 1;
};

struct Time {
  double run = 0;
  double delta = 0;
  double fps = 16.666666666666668;  // ms of a frame at 60 per second
  // Sets `delta` to the frames since `run` and `run` to the runtime's time.
  void update();
};

struct Bet {
  int modifier = 25;
  std::vector<int> options{1};
};

struct Config : GameConfig {
  float screen_width = 960, screen_height = 640;
  float center_x = 480, center_y = 320;
  std::string font = "arial";
  Play play;
  Time time;
  Bet bet;
  // Set by the overlay as it is made.
  std::shared_ptr<util::apiClient::Client> client_api;
  std::optional<JsonValue> round_data;
  Data* client_data = nullptr;
  std::function<void(const nlohmann::json&)> complete_handler;
};

// The run's table. The first call makes it, installs it as the running game configuration
// (replacing what that held) and seeds the app's generator with the time in whole seconds.
Config& load();

}  // namespace app::engine::nuv_wheel::basicwheel::config
