// Frame cost of grimparty's slot scene, against the same drawing made in plain SDL in the same
// run.
//
// BM_AllLinesOverAnimatedCells   the win display in its all-lines mode: all ten lines, pulsing,
//                                over the 15 cells of the window each playing its symbol's
//                                animation, against the same masked window of tile copies and
//                                the same stroke quads in plain SDL. Counters: both frame times
//                                and their ratio (target at most 1.2), the lines and the cells.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "app.hpp"
#include "app_bench.hpp"
#include "bench_main.hpp"
#include "data.hpp"
#include "engine/wistrel-slot/grimparty/config.hpp"
#include "engine/wistrel-slot/lib/payline_win.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "plain_lines.hpp"
#include "plain_window.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "platform/prefs.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "view/hud.hpp"

namespace {

using namespace platform;
using nlohmann::json;
namespace ws = app::engine::wistrel_slot;

constexpr int kSymbols = 13;
constexpr int kLines = 10;
constexpr int kCells = 15;

json game_record() {
  json syms = json::array();
  const auto config = ws::grimparty::config::build(960);
  for (const auto& art : config->symbol) syms.push_back({{"id", art.name}, {"display", art.name}});
  return bench_support::slot_record(4, "grimparty", kLines, 3, syms);
}

// The app with grimparty's scene entered on the in-process network, the intro ticked off.
struct GrimScene : bench_support::EngineScene<ws::main::MainObject> {
  GrimScene()
      : EngineScene({game_record(),
                     {1, 2, 5, 10},
                     3000,
                     [](app::App&, http::InProcessBackend&) {
                       prefs::save({{"grimparty.intro_show", false}});
                       ws::grimparty::config::register_pack();
                     }},
                    &ws::main::register_scene, ws::main::kSceneName, &ws::main::running) {}
};

// The scene's masked reel window as plain SDL draws it, sized and placed as the tree has it.
bench_support::WindowShape window_shape(const ws::main::MainObject& main) {
  const auto& c = *main.config_ptr;
  const Group& rv = *main.reel_view;
  const float row = c.symbol_line[1] - c.symbol_line[0];
  const float w = (c.reel_position[4].x - c.reel_position[0].x + 1.5f * row) * rv.mask_x_scale;
  const float h = static_cast<float>(c.symbol_line.size()) * row * rv.mask_y_scale;
  return {static_cast<int>(w),
          static_cast<int>(h),
          static_cast<int>(main.view->x + rv.x + rv.mask_x),
          static_cast<int>(main.view->y + rv.y + rv.mask_y),
          128,
          128,
          kSymbols};
}

// Where each symbol of the reels stands in the window's coordinates, and its symbol.
void symbols(const ws::main::MainObject& main, const bench_support::WindowShape& shape,
             std::vector<std::pair<float, float>>& at, std::vector<int>& ids) {
  at.clear();
  ids.clear();
  const Group& rv = *main.reel_view;
  for (const auto& reel : main.reel_list)
    for (const auto& sym : reel->symbol_list) {
      at.emplace_back(reel->view->x - rv.mask_x + shape.w / 2.f,
                      reel->view->y + sym->view->y - rv.mask_y + shape.h / 2.f);
      ids.push_back(sym->id);
    }
}

void BM_AllLinesOverAnimatedCells(benchmark::State& state) {
  GrimScene s;
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  for (auto& reel : s.main->reel_list) reel->play(1);
  for (int f = 0; f < 900; ++f) {
    runtime().frames(1);
    for (auto& reel : s.main->reel_list) reel->update();
  }
  runtime().advance(500);  // the landing eases are over
  // Only the reels and their win display: the rest of the screen is hidden.
  for (const auto& child : s.main->view->children())
    if (child != s.main->reel_view) child->visible = false;
  s.main->hud_view->visible = false;

  app::engine::slot_core::Results r;
  r.win = 200;
  r.bet = 100;
  for (int line = 0; line < kLines; ++line) r.payline_win_list.push_back({line, 20, 1, 5});
  r.payline_win_reel.assign(kCells, 1);
  r.scatter_win_reel.assign(kCells, 0);
  s.main->result = r;
  ws::lib::PaylineWin lines(*s.main->config_ptr, s.main->game_record, *s.main->result,
                            app::engine::slot_core::WinDisplay::All, {});
  s.main->reel_view->insert(lines.view);
  for (auto& reel : s.main->reel_list) reel->play_payline_win(r.payline_win_reel);

  // The same frame in plain SDL: the masked window and the lines' quads.
  const bench_support::WindowShape shape = window_shape(*s.main);
  bench_support::PlainWindow plain(shape);
  const auto strokes =
      bench_support::plain_strokes(*lines.lines_view, s.main->view->x, s.main->view->y);
  std::vector<std::pair<float, float>> at;
  std::vector<int> ids;
  bench_support::time_tree_beside_plain(
      state, *renderer, [] { runtime().frames(1); }, [&] { symbols(*s.main, shape, at, ids); },
      [&] {
        plain.begin();
        plain.window(at, ids);
        bench_support::draw_strokes(plain, strokes);
        SDL_RenderFlush(plain.sdl);
      });
  state.counters["lines"] = static_cast<double>(kLines);
  state.counters["strokes"] = static_cast<double>(strokes.size());
  state.counters["cells"] = static_cast<double>(at.size());
}
BENCHMARK(BM_AllLinesOverAnimatedCells)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run(argc, argv, platform::Clock::Virtual);
}
