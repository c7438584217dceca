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
#include "bench_main.hpp"
#include "data.hpp"
#include "engine/wistrel-slot/grimparty/config.hpp"
#include "engine/wistrel-slot/lib/payline_win.hpp"
#include "engine/wistrel-slot/main.hpp"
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
  json strips = json::array();
  for (int k = 0; k < 5; ++k) {
    json s = json::array();
    for (int i = 0; i < 30; ++i) s.push_back((i * 5 + k) % kSymbols);
    strips.push_back(s);
  }
  json lines = json::array();
  for (int n = 0; n < kLines; ++n) {
    json l = json::array();
    for (int k = 0; k < 5; ++k) l.push_back(((n + k) % 3) * 5 + k);
    lines.push_back(l);
  }
  json syms = json::array();
  const auto config = ws::grimparty::config::build(960);
  for (const auto& art : config->symbol) syms.push_back({{"id", art.name}, {"display", art.name}});
  return {{"id", 4},
          {"index", "grimparty"},
          {"type", "slot"},
          {"line_count", kLines},
          {"reel_column_count", 5},
          {"reel_row_count", 3},
          {"reel_list", strips},
          {"payline_list", lines},
          {"symbol_list", syms}};
}

// The app with grimparty's scene entered on the in-process network, the intro ticked off.
struct GrimScene {
  GrimScene() {
    auto& net = http::use_in_process_backend();
    net.route_any(
        [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
    audio::init(audio::Backend::Recording);
    stage().clear();
    app.emplace();
    prefs::save({{"grimparty.intro_show", false}});
    app::Data& data = app->make_data();
    data.player.credits = 1'000'000;
    data.player.lineBetChoices = {1, 2, 5, 10};
    data.game = game_record();
    ws::main::register_scene();
    ws::grimparty::config::register_pack();
    scenes().goto_scene(std::string(ws::main::kSceneName), {SceneEffect::None, 0, std::any(&data)});
    runtime().advance(3000);
    main = ws::main::running();
    if (!main) std::abort();
  }
  ~GrimScene() {
    scenes().drop_all();
    app.reset();
    stage().clear();
    audio::quit();
    http::shutdown();
  }
  std::optional<app::App> app;
  ws::main::MainObject* main = nullptr;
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
  std::vector<std::vector<SDL_FPoint>> polylines;
  std::vector<std::pair<float, SDL_Color>> strokes;
  for (const auto& group : lines.lines_view->children())
    for (const auto& child : std::static_pointer_cast<Group>(group)->children())
      if (auto line = std::dynamic_pointer_cast<Line>(child)) {
        std::vector<SDL_FPoint> pts;
        const float cx = s.main->view->x + line->x, cy = s.main->view->y + line->y;
        for (const Point& p : line->points()) pts.push_back({p.x + cx, p.y + cy});
        polylines.push_back(std::move(pts));
        auto u8 = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255); };
        strokes.emplace_back(line->stroke_width / 2,
                             SDL_Color{u8(line->color.r), u8(line->color.g), u8(line->color.b),
                                       u8(line->color.a * 0.5f)});
      }
  std::vector<std::pair<float, float>> at;
  std::vector<int> ids;
  symbols(*s.main, shape, at, ids);
  for (int i = 0; i < 3; ++i) renderer->draw(stage());
  using clock = std::chrono::steady_clock;
  double tree_ns = 0, plain_ns = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    runtime().frames(1);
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
  state.counters["lines"] = static_cast<double>(kLines);
  state.counters["strokes"] = static_cast<double>(polylines.size());
  state.counters["cells"] = static_cast<double>(at.size());
}
BENCHMARK(BM_AllLinesOverAnimatedCells)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run(argc, argv, platform::Clock::Virtual);
}
