// Frame cost of a game frame with the in-game competition panel: the default slot scene with
// the panel switched on and filled (seven rows, the countdown running), drawn through the
// display tree against the same frame's SDL calls made in plain SDL in the same run.
//
// BM_SlotFrameWithPanel   the whole frame; counters: both frame times and their ratio (target at
//                         most 1.2).
// BM_PanelOnly            the same with only the panel shown, the panel's own share.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app.hpp"
#include "bench_main.hpp"
#include "data.hpp"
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

json game_record() {
  json strips = json::array();
  for (int k = 0; k < 5; ++k) {
    json s = json::array();
    for (int i = 0; i < 30; ++i) s.push_back((i * 5 + k) % 13);
    strips.push_back(s);
  }
  json lines = json::array();
  for (int n = 0; n < 25; ++n) {
    json l = json::array();
    for (int k = 0; k < 5; ++k) l.push_back(((n + k) % 3) * 5 + k);
    lines.push_back(l);
  }
  json syms = json::array();
  for (const auto& t : slot::generic_5x5::title_art())
    if (t.title == "bayrunner")
      for (const auto& art : t.symbols) syms.push_back({{"id", art.name}, {"display", art.name}});
  return {{"id", 7},
          {"index", "bayrunner"},
          {"type", "slot"},
          {"line_count", 25},
          {"reel_column_count", 5},
          {"reel_row_count", 3},
          {"reel_list", strips},
          {"payline_list", lines},
          {"symbol_list", syms}};
}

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

enum class Shown { Everything, PanelOnly };

void frame_with_panel(benchmark::State& state, Shown shown) {
  auto& net = http::use_in_process_backend();
  net.route("POST", "/competition_time", [](const http::RecordedRequest&) {
    return http::Reply::answer(R"({"code":"success","time_remaining":90061})");
  });
  net.route("POST", "/competition_result_ingame",
            [](const http::RecordedRequest&) { return http::Reply::answer(standing().dump()); });
  net.route_any(
      [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
  audio::init(audio::Backend::Recording);
  stage().clear();
  std::optional<app::App> app;
  app.emplace();
  app->parameter().enableInGameCompetitions = true;
  app::Data& data = app->make_data();
  data.player.credits = 1'000'000;
  data.player.lineBetChoices = {1, 2, 5, 10};
  data.game = game_record();
  slot::main::register_scene();
  scenes().goto_scene(std::string(slot::main::kSceneName), {SceneEffect::None, 0, std::any(&data)});
  runtime().advance(3000);
  auto* main = slot::main::running();
  if (!main || !main->competition_view) std::abort();
  if (shown == Shown::PanelOnly) {
    main->view->visible = false;
    main->hud_view->visible = false;
  }
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  bench_support::time_tree_against_plain(state, *renderer, [] { runtime().frames(1); });
  scenes().drop_all();
  app.reset();
  stage().clear();
  audio::quit();
  http::shutdown();
}
void BM_SlotFrameWithPanel(benchmark::State& state) {
  frame_with_panel(state, Shown::Everything);
}
BENCHMARK(BM_SlotFrameWithPanel)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_PanelOnly(benchmark::State& state) {
  frame_with_panel(state, Shown::PanelOnly);
}
BENCHMARK(BM_PanelOnly)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run(argc, argv, platform::Clock::Virtual);
}
