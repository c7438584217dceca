// Frame cost of the board-bonus scene and its dice-race board, each against the same SDL calls
// made again in plain SDL in the same run.
//
// BM_SpinningReelsUnderLines   the scene's five reels spinning behind their mask (they restart
//                              as they stop) under the preview of all 20 lines. Counters: both
//                              frame times and their ratio (target at most 1.2), the copies.
// BM_BoardCharactersMoving     the board over the scene while its turns play: the robber's and
//                              the cop's sprites running and sliding, the dice rolling. The same
//                              counters.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "app.hpp"
#include "bench_main.hpp"
#include "data.hpp"
#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "engine/drovel-slot/board/main.hpp"
#include "engine/drovel-slot/main.hpp"
#include "engine/slot_core/payline.hpp"
#include "engine/slot_core/reel.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "view/hud.hpp"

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

// The app with the board-bonus scene entered on the in-process network.
struct DrovelScene {
  DrovelScene() {
    auto& net = http::use_in_process_backend();
    net.route_any(
        [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
    audio::init(audio::Backend::Recording);
    stage().clear();
    app.emplace();
    app::Data& data = app->make_data();
    data.player.credits = 1'000'000;
    data.player.lineBetChoices = {1, 2, 5, 10};
    data.game = game_record();
    drovel::main::register_scene();
    scenes().goto_scene(std::string(drovel::main::kSceneName),
                        {SceneEffect::None, 0, std::any(&data)});
    runtime().advance(3000);
    main = drovel::main::running();
    if (!main) std::abort();
  }
  ~DrovelScene() {
    scenes().drop_all();
    app.reset();
    stage().clear();
    audio::quit();
    http::shutdown();
  }
  std::optional<app::App> app;
  drovel::main::MainObject* main = nullptr;
};

void BM_SpinningReelsUnderLines(benchmark::State& state) {
  DrovelScene s;
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  s.main->payline_control->draw_lines(20);
  // Only the reels and the lines: the rest of the screen is hidden.
  for (const auto& child : s.main->view->children())
    if (child != s.main->reel_view && !std::dynamic_pointer_cast<Line>(child))
      child->visible = false;
  s.main->hud_view->visible = false;
  int stop = 0;
  bench_support::time_tree_against_plain(state, *renderer, [&] {
    for (auto& reel : s.main->reel_list)
      if (!reel->active) reel->play(1 + (stop++ % reel->reel_length));
    runtime().frames(1);
    for (auto& reel : s.main->reel_list) reel->update();
  });
}
BENCHMARK(BM_SpinningReelsUnderLines)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_BoardCharactersMoving(benchmark::State& state) {
  DrovelScene s;
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  // Turns enough for the run: the robber and the cop in turn, each running six squares.
  json turns = json::array();
  for (int i = 0; i < 2000; ++i)
    turns.push_back({{"character", i % 2 ? "cop" : "robber"}, {"roll", 6}});
  drovel::board::Params params;
  params.win_amount = 100;
  params.bonus_award = {{"name", "nightheist"}, {"symbol_count", 3}, {"play_list", turns}};
  params.boards = {std::array<std::int64_t, 18>{}};
  params.config = s.main->config_ptr;
  if (!drovel::board::open(std::move(params), 0)) std::abort();
  runtime().advance(500);
  const drovel::board::Board* b = drovel::board::running();
  if (!b) std::abort();
  bench_support::time_tree_against_plain(state, *renderer, [&] {
    if (b->start_button && b->start_button->button->enabled() &&
        b->start_button->button->on_release)
      b->start_button->button->on_release(TouchEvent{});
    runtime().frames(1);
  });
}
BENCHMARK(BM_BoardCharactersMoving)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run(argc, argv, platform::Clock::Virtual);
}
