/*
 * Makes the wheel's configuration on the first load and returns that same table later. The app's
 * state and the global configuration share its ownership. Time measures the step between updates
 * in frames.
 */
#include "engine/nuv-wheel/basicwheel/config.hpp"

#include <cmath>
#include <random>

#include "app.hpp"
#include "platform/runtime.hpp"
#include "util/functions.hpp"

namespace app::engine::nuv_wheel::basicwheel::config {

namespace {

// The module's record: the run's table once made.
struct Loaded {
  std::shared_ptr<Config> table;
};

}  // namespace

void Time::update() {
  const double now = platform::runtime().now();
  // Must precede the change of run: a gap of 33.3 gives a delta of about 2.
  delta = (now - run) / fps;
  run = now;
}

Config& load() {
  auto& loaded = App::current().state<Loaded>();
  if (loaded.table) return *loaded.table;
  loaded.table = std::make_shared<Config>();
  Config& c = *loaded.table;
  const Parameter& p = parameter();
  c.title = "basicwheel";
  c.nuv = &App::current().parameter();
  c.data = App::current().data();
  c.screen_width = p.screen_width;
  c.screen_height = p.screen_height;
  c.center_x = p.screen_width / 2;
  c.center_y = p.screen_height / 2;
  globals().config = loaded.table;
  // Seeded on the first load only, so reopening the wheel does not restart the random sequence.
  util::functions::random_generator().seed(
      static_cast<std::mt19937::result_type>(std::floor(platform::wall_time_s())));
  return c;
}

}  // namespace app::engine::nuv_wheel::basicwheel::config
