// Frame cost of the animated slot scene (meadowslots), against plain SDL calls doing the same
// drawing in the same run.
//
// BM_SpinningReels   the five four-row reels spinning behind their mask (each restarts as it
//                    stops), against the same 30 tile copies into a masked layer in plain SDL.
//                    Counters: both frame times and their ratio (target at most 1.2).
// BM_PulsingLines    the win display in its all-lines mode: 20 lines of three strokes each,
//                    pulsing, over 20 animated cells, against the same masked window of sprite
//                    frames and the same stroke quads in plain SDL. The same counters.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "app_bench.hpp"
#include "bench_main.hpp"
#include "data.hpp"
#include "engine/wistrel-slot/lib/payline_win.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "engine/wistrel-slot/meadowslots/config.hpp"
#include "parameter.hpp"
#include "plain_lines.hpp"
#include "plain_window.hpp"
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
namespace ws = app::engine::wistrel_slot;

// meadowslots, its symbols under the names of its art.
json game_record() {
  json syms = json::array();
  const auto config = ws::meadowslots::config::build(960);
  for (const auto& art : config->symbol) syms.push_back({{"id", art.name}, {"display", art.name}});
  return bench_support::slot_record(3, "meadowslots", 20, 4, syms);
}

// The app with the scene entered on the in-process network, everything but the reels hidden.
struct Scene : bench_support::EngineScene<ws::main::MainObject> {
  Scene()
      : EngineScene({game_record()}, &ws::main::register_scene, ws::main::kSceneName,
                    &ws::main::running) {
    for (const auto& child : main->view->children())
      if (child != main->reel_view) child->visible = false;
    main->hud_view->visible = false;
  }
};

// The reel window as plain SDL draws it: tiles from sheets of four frames.
constexpr bench_support::WindowShape kWindow{726, 400, 480, 271, 133, 100, 11, 4};
using bench_support::PlainWindow;

// Where each symbol of the reels stands in the window's coordinates, and its symbol.
void symbols(const ws::main::MainObject& main, std::vector<std::pair<float, float>>& at,
             std::vector<int>& ids) {
  at.clear();
  ids.clear();
  for (const auto& reel : main.reel_list)
    for (const auto& sym : reel->symbol_list) {
      at.emplace_back(reel->view->x + kWindow.w / 2.f,
                      reel->view->y + sym->view->y + kWindow.h / 2.f + 49);
      ids.push_back(sym->id);
    }
}

void BM_SpinningReels(benchmark::State& state) {
  Scene s;
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  int stop = 0;
  auto spin = [&] {
    for (auto& reel : s.main->reel_list)
      if (!reel->motion.active) reel->play(1 + (stop++ % reel->motion.reel_length));
    runtime().frames(1);
    for (auto& reel : s.main->reel_list) reel->update();
  };
  PlainWindow plain(kWindow);
  std::vector<std::pair<float, float>> at;
  std::vector<int> ids;
  bench_support::time_tree_beside_plain(
      state, *renderer, spin, [&] { symbols(*s.main, at, ids); },
      [&] {
        plain.begin();
        plain.window(at, ids, 0);
        SDL_RenderFlush(plain.sdl);
      });
}
BENCHMARK(BM_SpinningReels)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_PulsingLines(benchmark::State& state) {
  Scene s;
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  for (auto& reel : s.main->reel_list) reel->play(1);
  for (int f = 0; f < 900; ++f) {
    runtime().frames(1);
    for (auto& reel : s.main->reel_list) reel->update();
  }
  runtime().advance(500);  // the landing eases are over
  app::engine::slot_core::Results r;
  r.win = 200;
  r.bet = 20;
  for (int line = 0; line < 20; ++line) r.payline_win_list.push_back({line, 10, 1, 3});
  r.payline_win_reel.assign(20, 1);
  r.scatter_win_reel.assign(20, 0);
  s.main->result = r;
  ws::lib::PaylineWin lines(*s.main->config_ptr, s.main->game_record, *s.main->result,
                            app::engine::slot_core::WinDisplay::All, {});
  s.main->reel_view->insert(lines.view);
  for (auto& reel : s.main->reel_list) reel->play_payline_win(r.payline_win_reel);
  PlainWindow plain(kWindow);
  std::vector<std::pair<float, float>> at;
  std::vector<int> ids;
  const auto strokes =
      bench_support::plain_strokes(*lines.lines_view, s.main->view->x, s.main->view->y);
  int frame = 0;
  bench_support::time_tree_beside_plain(
      state, *renderer, [] { runtime().frames(1); }, [&] { symbols(*s.main, at, ids); },
      [&] {
        plain.begin();
        plain.window(at, ids, frame++);
        bench_support::draw_strokes(plain, strokes);
        SDL_RenderFlush(plain.sdl);
      });
  state.counters["strokes"] = static_cast<double>(strokes.size());
}
BENCHMARK(BM_PulsingLines)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run(argc, argv, platform::Clock::Virtual);
}
