// Frame cost of the red-or-black gamble over the board-bonus scene, against the same SDL calls
// made again in plain SDL in the same run.
//
// BM_GambleRevealing   the gamble over the scene while it plays its rounds: a guess, the card
//                      revealed and the history redrawn, the amounts doubled; a gamble that
//                      ends is opened again. Counters: both frame times and their ratio (target
//                      at most 1.2), the copies.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "app.hpp"
#include "bench_main.hpp"
#include "data.hpp"
#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "engine/drovel-slot/gamble/main.hpp"
#include "engine/drovel-slot/main.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"

namespace {

using namespace platform;
using nlohmann::json;
namespace drovel = app::engine::drovel_slot;

json game_record() {
  const auto config = drovel::generic_5x5::build(960);
  const auto& art = config->symbol_list.at("nightheist");
  json strips = json::array();
  for (int k = 0; k < 5; ++k) {
    json s = json::array();
    for (int i = 0; i < 30; ++i) s.push_back((i * 5 + k) % 13);
    strips.push_back(s);
  }
  json lines = json::array();
  for (int n = 0; n < 20; ++n) {
    json l = json::array();
    for (int k = 0; k < 5; ++k) l.push_back(((n + k) % 3) * 5 + k);
    lines.push_back(l);
  }
  json syms = json::array();
  for (const auto& a : art) {
    json s = {{"id", a.name}, {"display", a.name}};
    if (a.board) s["game_boards"] = {std::vector<int>(18, 1)};
    syms.push_back(s);
  }
  return {{"id", 6},
          {"index", "nightheist"},
          {"type", "slot"},
          {"line_count", 20},
          {"reel_column_count", 5},
          {"reel_row_count", 3},
          {"reel_list", strips},
          {"payline_list", lines},
          {"symbol_list", syms}};
}

void BM_GambleRevealing(benchmark::State& state) {
  auto& net = http::use_in_process_backend();
  int round = 0;
  net.route("POST", "/the-red-and-the-black/play", [&round](const http::RecordedRequest&) {
    const char* suites[] = {"c", "s", "h", "d"};
    ++round;
    return http::Reply::answer(
        json{{"code", "success"}, {"win", 100}, {"suite", suites[round % 4]}}.dump());
  });
  net.route_any(
      [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
  audio::init(audio::Backend::Recording);
  stage().clear();
  std::optional<app::App> app;
  app.emplace();
  app::Data& data = app->make_data();
  data.player.credits = 1'000'000;
  data.player.lineBetChoices = {1, 2, 5, 10};
  data.game = game_record();
  drovel::main::register_scene();
  scenes().goto_scene(std::string(drovel::main::kSceneName),
                      {SceneEffect::None, 0, std::any(&data)});
  runtime().advance(3000);
  drovel::main::MainObject* main = drovel::main::running();
  if (!main) std::abort();
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  const auto open = [main] {
    drovel::gamble::Params params;
    params.main = main;
    params.complete_handler = [main] { main->gamble_game_remove(); };
    if (!drovel::gamble::open(params, 0)) std::abort();
    runtime().frames(1);
  };
  open();
  bench_support::time_tree_against_plain(state, *renderer, [&] {
    const drovel::gamble::Gamble* g = drovel::gamble::running();
    if (!g) {
      open();
      return;
    }
    if (g->stage == drovel::gamble::Stage::Choosing && g->red->button->on_release)
      g->red->button->on_release(TouchEvent{});
    runtime().frames(1);
  });
  scenes().drop_all();
  app.reset();
  stage().clear();
  audio::quit();
  http::shutdown();
}
BENCHMARK(BM_GambleRevealing)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run(argc, argv, platform::Clock::Virtual);
}
