// Frame cost of a game frame with the in-game competition panel: the default slot scene and the
// keno scene with the panel switched on and filled (seven rows, the countdown running), drawn
// through the display tree against the same frame's SDL calls made in plain SDL in the same run.
//
// BM_SlotFrameWithPanel   the whole frame; counters: both frame times and their ratio (target at
//                         most 1.2).
// BM_PanelOnly            the same with only the panel shown, the panel's own share.
// BM_KenoFrameWithPanel   flintkeno's frame with the panel (the card scaled both ways to make
//                         room), at rest after its opening; the same counters.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app.hpp"
#include "app_bench.hpp"
#include "bench_main.hpp"
#include "data.hpp"
#include "engine/korvane-keno/main.hpp"
#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "engine/korvane-slot/main.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"
#include "platform/net.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "view/game_competition.hpp"
#include "view/hud.hpp"

namespace {

using namespace platform;
using nlohmann::json;
namespace slot = app::engine::korvane_slot;
namespace keno = app::engine::korvane_keno;

json standing() {
  json list = json::array();
  const char* names[] = {"Rita", nullptr, "Omar", "Lena", nullptr, "Kai", "Mia"};
  for (int i = 0; i < 7; ++i) {
    json e = {{"id", "p" + std::to_string(i)}, {"credit_played", 3'000'000'000LL / (i + 1)}};
    if (names[i]) e["username"] = names[i];
    list.push_back(e);
  }
  return {{"code", "success"}, {"player", {{"id", "p3"}}}, {"list", list}};
}

// A scene entered with the panel switched on, the server's countdown and standings routed.
bench_support::SceneEntry with_panel(json game) {
  bench_support::SceneEntry entry{std::move(game)};
  entry.prepare = [](app::App& app, http::InProcessBackend& net) {
    net.route("POST", "/competition_time", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","time_remaining":90061})");
    });
    net.route("POST", "/competition_result_ingame",
              [](const http::RecordedRequest&) { return http::Reply::answer(standing().dump()); });
    app.parameter().enableInGameCompetitions = true;
  };
  return entry;
}

enum class Shown { Everything, PanelOnly };

// Times the frame of a scene with the panel; with Shown::PanelOnly the game and the header bar
// are hidden.
template <class Main>
void time_with_panel(benchmark::State& state, const bench_support::EngineScene<Main>& s,
                     Shown shown) {
  if (!s.main->competition_view) std::abort();
  if (shown == Shown::PanelOnly) {
    s.main->view->visible = false;
    s.main->hud_view->visible = false;
  }
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  bench_support::time_tree_against_plain(state, *renderer, [] { runtime().frames(1); });
}

void slot_frame_with_panel(benchmark::State& state, Shown shown) {
  const bench_support::EngineScene<slot::main::MainObject> s(
      with_panel(bench_support::bayrunner_record()), &slot::main::register_scene,
      slot::main::kSceneName, &slot::main::running);
  time_with_panel(state, s, shown);
}

void BM_SlotFrameWithPanel(benchmark::State& state) {
  slot_frame_with_panel(state, Shown::Everything);
}
BENCHMARK(BM_SlotFrameWithPanel)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_PanelOnly(benchmark::State& state) {
  slot_frame_with_panel(state, Shown::PanelOnly);
}
BENCHMARK(BM_PanelOnly)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_KenoFrameWithPanel(benchmark::State& state) {
  bench_support::SceneEntry entry = with_panel(bench_support::keno_record());
  entry.bet_choices = {1};
  const bench_support::EngineScene<keno::KenoMain> s(entry, &keno::register_scene, keno::kSceneName,
                                                     &keno::running);
  time_with_panel(state, s, Shown::Everything);
}
BENCHMARK(BM_KenoFrameWithPanel)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run(argc, argv, platform::Clock::Virtual);
}
