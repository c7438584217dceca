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

#include "app_bench.hpp"
#include "bench_main.hpp"
#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "engine/drovel-slot/gamble/main.hpp"
#include "engine/drovel-slot/main.hpp"
#include "platform/display.hpp"
#include "platform/net.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"

namespace {

using namespace platform;
using nlohmann::json;
namespace drovel = app::engine::drovel_slot;

// nightheist's record: 20 lines, its symbols under the names its art table draws, the board
// symbol with one board.
json nightheist_record() {
  const auto config = drovel::generic_5x5::build(960);
  json syms = json::array();
  for (const auto& a : config->symbol_list.at("nightheist")) {
    json s = {{"id", a.name}, {"display", a.name}};
    if (a.board) s["game_boards"] = {std::vector<int>(18, 1)};
    syms.push_back(s);
  }
  return bench_support::slot_record(6, "nightheist", 20, 3, syms);
}

void BM_GambleRevealing(benchmark::State& state) {
  bench_support::SceneEntry entry{nightheist_record()};
  entry.prepare = [](app::App&, http::InProcessBackend& net) {
    auto round = std::make_shared<int>(0);
    net.route("POST", "/the-red-and-the-black/play", [round](const http::RecordedRequest&) {
      const char* suites[] = {"c", "s", "h", "d"};
      ++*round;
      return http::Reply::answer(
          json{{"code", "success"}, {"win", 100}, {"suite", suites[*round % 4]}}.dump());
    });
  };
  const bench_support::EngineScene<drovel::main::MainObject> s(
      entry, &drovel::main::register_scene, drovel::main::kSceneName, &drovel::main::running);
  drovel::main::MainObject* main = s.main;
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
}
BENCHMARK(BM_GambleRevealing)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run(argc, argv, platform::Clock::Virtual);
}
