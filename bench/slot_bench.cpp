// Frame cost of the default slot scene, against plain SDL_RenderCopy calls of the same textures
// in the same run, and the allocations of an idle frame.
//
// BM_SpinningReels   the scene's five reels spinning behind their mask (the reels restart as
//                    they stop), against the same 25 tile copies into a masked layer in plain
//                    SDL. Counters: both frame times and their ratio (target at most 1.2).
// BM_TaggedLines     25 winning lines with their tags drawn at once over 15 animating symbols,
//                    against the same masked window, line quads and tag copies in plain SDL.
//                    The same counters.
// BM_IdleFrame       the scene at rest: heap allocations (ours and SDL's) per frame (target 0).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "app_bench.hpp"
#include "bench_main.hpp"
#include "counting_new.hpp"
#include "data.hpp"
#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "engine/korvane-slot/lib/reel.hpp"
#include "engine/korvane-slot/main.hpp"
#include "engine/slot_core/payline.hpp"
#include "engine/slot_core/record.hpp"
#include "parameter.hpp"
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
namespace slot = app::engine::korvane_slot;

// The app with the slot scene entered on the in-process network.
struct SlotScene : bench_support::EngineScene<slot::main::MainObject> {
  SlotScene()
      : EngineScene({bench_support::bayrunner_record()}, &slot::main::register_scene,
                    slot::main::kSceneName, &slot::main::running) {}
};

// The default scene's reel window as plain SDL draws it.
constexpr bench_support::WindowShape kWindow{720, 435, 480, 306, 128, 128, 13};
using bench_support::PlainWindow;

void BM_SpinningReels(benchmark::State& state) {
  SlotScene s;
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  // Only the reels: the rest of the screen is hidden, so both sides draw the same work.
  for (const auto& child : s.main->view->children())
    if (child != s.main->reel_view) child->visible = false;
  s.main->hud_view->visible = false;
  int stop = 0;
  auto spin = [&] {
    for (auto& reel : s.main->reel_list)
      if (!reel->active) reel->play(1 + (stop++ % reel->reel_length));
    runtime().frames(1);
    for (auto& reel : s.main->reel_list) reel->update();
  };
  PlainWindow plain(kWindow);
  std::vector<std::pair<float, float>> at;
  std::vector<int> ids;
  bench_support::time_tree_beside_plain(
      state, *renderer, spin,
      [&] {
        at.clear();
        ids.clear();
        for (auto& reel : s.main->reel_list)
          for (auto& sym : reel->symbol_list) {
            at.emplace_back(reel->x + kWindow.w / 2.f, sym->y + kWindow.h / 2.f);
            ids.push_back(sym->id);
          }
      },
      [&] { plain.frame(at, ids); });
}
BENCHMARK(BM_SpinningReels)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_TaggedLines(benchmark::State& state) {
  SlotScene s;
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  for (const auto& child : s.main->view->children())
    if (child != s.main->reel_view) child->visible = false;
  s.main->hud_view->visible = false;
  // Every reel at rest, then a result where all 25 lines and all 15 cells win.
  for (auto& reel : s.main->reel_list) reel->play(1);
  for (int f = 0; f < 600; ++f) {
    runtime().frames(1);
    for (auto& reel : s.main->reel_list) reel->update();
  }
  app::engine::slot_core::Results r;
  r.win = 250;
  r.bet = 25;
  for (int line = 0; line < 25; ++line) r.payline_win_list.push_back({line, 10, 2, 3});
  r.payline_win_reel.assign(15, 1);
  r.scatter_win_reel.assign(15, 0);
  s.main->result = r;
  app::engine::slot_core::PaylineWin lines(slot::generic_5x5::line_table(*s.main->config),
                                           s.main->game_record, *s.main->result,
                                           app::engine::slot_core::WinDisplay::All);
  s.main->view->insert(lines.view);
  for (auto& reel : s.main->reel_list) reel->play_complete();
  // The same frame in plain SDL: the masked window, the lines' quads, the tags and figures.
  PlainWindow plain(kWindow);
  std::vector<std::pair<float, float>> at;
  std::vector<int> ids;
  for (auto& reel : s.main->reel_list)
    for (auto& sym : reel->symbol_list) {
      at.emplace_back(reel->x + kWindow.w / 2.f, sym->y + kWindow.h / 2.f);
      ids.push_back(sym->id);
    }
  std::vector<std::vector<SDL_FPoint>> polylines;
  std::vector<SDL_FRect> boxes;
  for (const auto& child : lines.view->children()) {
    const float cx = s.main->view->x, cy = s.main->view->y;
    if (auto line = std::dynamic_pointer_cast<Line>(child)) {
      std::vector<SDL_FPoint> pts;
      for (const Point& p : line->points()) pts.push_back({p.x + cx, p.y + cy});
      polylines.push_back(std::move(pts));
    } else {
      const float w = child->width(), h = child->height();
      boxes.push_back({child->x + cx - w / 2, child->y + cy - h / 2, w, h});
    }
  }
  bench_support::time_tree_beside_plain(
      state, *renderer, [] { runtime().frames(1); }, {},
      [&] {
        plain.begin();
        plain.window(at, ids);
        plain.lines(polylines, 2.5f);
        plain.copies(boxes);
        SDL_RenderFlush(plain.sdl);
      });
  state.counters["lines"] = static_cast<double>(polylines.size());
}
BENCHMARK(BM_TaggedLines)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_IdleFrame(benchmark::State& state) {
  SlotScene s;
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  for (int i = 0; i < 60; ++i) {
    runtime().frames(1);
    renderer->draw(stage());
  }
  std::uint64_t news = 0, sdl = 0;
  sdl_allocation_count();
  for (auto _ : state) {
    const std::uint64_t n0 = g_news.load(), s0 = sdl_allocation_count();
    runtime().frames(1);
    renderer->draw(stage());
    news += g_news.load() - n0;
    sdl += sdl_allocation_count() - s0;
  }
  const double it = static_cast<double>(state.iterations());
  state.counters["news_per_frame"] = static_cast<double>(news) / it;
  state.counters["sdl_allocs_per_frame"] = static_cast<double>(sdl) / it;
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run(argc, argv, platform::Clock::Virtual);
}
