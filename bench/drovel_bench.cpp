// Frame cost of the board-bonus scene and its dice-race board, each against the same SDL calls
// made again in plain SDL in the same run.
//
// BM_SpinningReelsUnderLines   the scene's five reels spinning behind their mask (they restart
//                              as they stop) under the preview of all 20 lines, against the
//                              same tile copies into a masked layer and the lines' quads in
//                              plain SDL. Counters: both frame times and their ratio (target at
//                              most 1.2), the lines and symbols.
// BM_BoardCharactersMoving     the board over the scene while its turns play: the robber's and
//                              the cop's sprites running and sliding, the dice rolling. The same
//                              counters.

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
#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "engine/drovel-slot/board/main.hpp"
#include "engine/drovel-slot/main.hpp"
#include "engine/slot_core/payline.hpp"
#include "engine/slot_core/reel.hpp"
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
namespace drovel = app::engine::drovel_slot;

constexpr int kSymbolCount = 13;  // the symbols the strips cycle through

// nightheist, its board symbols with a board each; the strips cycle through the first
// kSymbolCount symbols.
json game_record() {
  const auto config = drovel::generic_5x5::build(960);
  json syms = json::array();
  for (const auto& a : config->symbol_list.at("nightheist")) {
    json s = {{"id", a.name}, {"display", a.name}};
    if (a.board) s["game_boards"] = {std::vector<int>(18, 1)};
    syms.push_back(s);
  }
  json game = bench_support::slot_record(6, "nightheist", 20, 3, syms);
  for (int k = 0; k < 5; ++k)
    for (int i = 0; i < 30; ++i) game["reel_list"][k][i] = (i * 5 + k) % kSymbolCount;
  return game;
}

// The app with the board-bonus scene entered on the in-process network.
struct DrovelScene : bench_support::EngineScene<drovel::main::MainObject> {
  DrovelScene()
      : EngineScene({game_record()}, &drovel::main::register_scene, drovel::main::kSceneName,
                    &drovel::main::running) {}
};

// The scene's masked reel window as plain SDL draws it, sized and placed as the tree has it.
bench_support::WindowShape window_shape(const drovel::main::MainObject& main) {
  const auto& c = *main.config_ptr;
  const Group& rv = *main.reel_view;
  const float row = c.SYMBOL_LINE_2 - c.SYMBOL_LINE_1;
  const float w = (c.reel_position[4].x - c.reel_position[0].x + row) * rv.mask_x_scale;
  const float h = (c.SYMBOL_LINE_3 - c.SYMBOL_LINE_1 + row) * rv.mask_y_scale;
  const auto& sym = *main.reel_list.front()->symbol_list.front()->view;
  return {static_cast<int>(w),
          static_cast<int>(h),
          static_cast<int>(main.view->x + rv.x + rv.mask_x),
          static_cast<int>(main.view->y + rv.y + rv.mask_y),
          static_cast<int>(sym.width()),
          static_cast<int>(sym.height()),
          kSymbolCount};
}

// Where each symbol of the reels stands in the window's coordinates, and its symbol.
void symbols(const drovel::main::MainObject& main, const bench_support::WindowShape& shape,
             std::vector<std::pair<float, float>>& at, std::vector<int>& ids) {
  at.clear();
  ids.clear();
  const Group& rv = *main.reel_view;
  for (const auto& reel : main.reel_list)
    for (const auto& sym : reel->symbol_list) {
      at.emplace_back(reel->x - rv.mask_x + shape.w / 2.f,
                      reel->y + sym->y - rv.mask_y + shape.h / 2.f);
      ids.push_back(sym->id);
    }
}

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
  auto spin = [&] {
    for (auto& reel : s.main->reel_list)
      if (!reel->active) reel->play(1 + (stop++ % reel->reel_length));
    runtime().frames(1);
    for (auto& reel : s.main->reel_list) reel->update();
  };
  // The same frame in plain SDL: the masked window and the lines' quads.
  const bench_support::WindowShape shape = window_shape(*s.main);
  bench_support::PlainWindow plain(shape);
  std::vector<std::vector<SDL_FPoint>> polylines;
  std::vector<std::pair<float, SDL_Color>> strokes;
  for (const auto& child : s.main->view->children())
    if (auto line = std::dynamic_pointer_cast<Line>(child); line && line->visible) {
      std::vector<SDL_FPoint> pts;
      const float cx = s.main->view->x + line->x, cy = s.main->view->y + line->y;
      for (const Point& p : line->points()) pts.push_back({p.x + cx, p.y + cy});
      polylines.push_back(std::move(pts));
      auto u8 = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255); };
      strokes.emplace_back(line->stroke_width / 2,
                           SDL_Color{u8(line->color.r), u8(line->color.g), u8(line->color.b),
                                     u8(line->color.a * line->alpha)});
    }
  if (polylines.size() != 20) std::abort();
  std::vector<std::pair<float, float>> at;
  std::vector<int> ids;
  for (int i = 0; i < 3; ++i) renderer->draw(stage());
  using clock = std::chrono::steady_clock;
  double tree_ns = 0, plain_ns = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    spin();
    renderer->draw(stage());
    auto t1 = clock::now();
    state.PauseTiming();
    symbols(*s.main, shape, at, ids);
    state.ResumeTiming();
    auto t2 = clock::now();
    plain.begin();
    plain.window(at, ids);
    for (std::size_t i = 0; i < polylines.size(); ++i)
      plain.line(polylines[i], strokes[i].first, strokes[i].second);
    SDL_RenderFlush(plain.sdl);
    auto t3 = clock::now();
    tree_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plain_ns += std::chrono::duration<double, std::nano>(t3 - t2).count();
  }
  bench_support::report_pair(state, "frame_us", tree_ns, plain_ns);
  state.counters["lines"] = static_cast<double>(polylines.size());
  state.counters["symbols"] = static_cast<double>(at.size());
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
