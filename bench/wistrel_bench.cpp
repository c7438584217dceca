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
#include "bench_main.hpp"
#include "data.hpp"
#include "engine/wistrel-slot/lib/payline_win.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "engine/wistrel-slot/meadowslots/config.hpp"
#include "parameter.hpp"
#include "plain_mask.hpp"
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

json game_record() {
  json strips = json::array();
  for (int k = 0; k < 5; ++k) {
    json s = json::array();
    for (int i = 0; i < 30; ++i) s.push_back((i * 5 + k) % 11);
    strips.push_back(s);
  }
  json lines = json::array();
  for (int n = 0; n < 20; ++n) {
    json l = json::array();
    for (int k = 0; k < 5; ++k) l.push_back(((n + k) % 4) * 5 + k);
    lines.push_back(l);
  }
  json syms = json::array();
  const auto config = ws::meadowslots::config::build(960);
  for (const auto& art : config->symbol) syms.push_back({{"id", art.name}, {"display", art.name}});
  return {{"id", 3},
          {"index", "meadowslots"},
          {"type", "slot"},
          {"line_count", 20},
          {"reel_column_count", 5},
          {"reel_row_count", 4},
          {"reel_list", strips},
          {"payline_list", lines},
          {"symbol_list", syms}};
}

// The app with the scene entered on the in-process network, everything but the reels hidden.
struct Scene {
  Scene() {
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
    ws::main::register_scene();
    scenes().goto_scene(std::string(ws::main::kSceneName), {SceneEffect::None, 0, std::any(&data)});
    runtime().advance(3000);
    main = ws::main::running();
    if (!main) std::abort();
    for (const auto& child : main->view->children())
      if (child != main->reel_view) child->visible = false;
    main->hud_view->visible = false;
  }
  ~Scene() {
    scenes().drop_all();
    app.reset();
    stage().clear();
    audio::quit();
    http::shutdown();
  }
  std::optional<app::App> app;
  ws::main::MainObject* main = nullptr;
};

// The reel window drawn with SDL calls only: tiles copied into an offscreen layer of the
// window's size, the mask multiplied in, the layer put onto the screen; lines as quads.
struct PlainWindow {
  static constexpr int kW = 726, kH = 400, kTileW = 133, kTileH = 100;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::vector<SDL_Texture*> tiles;
  SDL_Texture* layer = nullptr;
  std::vector<Uint8> cover;
  std::vector<Uint32> pixels;
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;

  PlainWindow() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = SDL_CreateSoftwareRenderer(surface);
    for (int i = 0; i < 11; ++i) {
      // A sheet of frames, as the sprites draw from.
      SDL_Surface* t =
          SDL_CreateRGBSurfaceWithFormat(0, kTileW * 4, kTileH, 32, SDL_PIXELFORMAT_RGBA32);
      SDL_FillRect(t, nullptr, SDL_MapRGBA(t->format, 40 + 15 * i, 200 - 10 * i, 90, 255));
      SDL_Texture* tex = SDL_CreateTextureFromSurface(sdl, t);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      tiles.push_back(tex);
      SDL_FreeSurface(t);
    }
    layer = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
    cover.assign(static_cast<std::size_t>(kW) * kH, 255);
    pixels.resize(cover.size());
  }
  ~PlainWindow() {
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }

  void begin() {
    SDL_SetRenderTarget(sdl, nullptr);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
  }

  // The masked window with a tile (frame `frame` of its sheet) at each point.
  void window(const std::vector<std::pair<float, float>>& at, const std::vector<int>& ids,
              int frame) {
    const SDL_Rect all{0, 0, kW, kH};
    SDL_SetRenderTarget(sdl, layer);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderFillRect(sdl, &all);
    const SDL_Rect src{(frame % 4) * kTileW, 0, kTileW, kTileH};
    for (std::size_t i = 0; i < at.size(); ++i) {
      SDL_FRect dst{at[i].first - kTileW / 2.f, at[i].second - kTileH / 2.f, kTileW, kTileH};
      SDL_RenderCopyF(sdl, tiles[static_cast<std::size_t>(ids[i]) % tiles.size()], &src, &dst);
    }
    SDL_RenderReadPixels(sdl, &all, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kW * 4);
    bench_support::apply_cover(pixels, cover);
    SDL_UpdateTexture(layer, &all, pixels.data(), kW * 4);
    SDL_SetRenderTarget(sdl, nullptr);
    SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_BLEND);
    const SDL_Rect box{480 - kW / 2, 271 - kH / 2, kW, kH};
    SDL_RenderCopy(sdl, layer, &all, &box);
  }

  // One polyline of half-width `hw` as quads in one geometry call.
  void line(const std::vector<SDL_FPoint>& pts, float hw, SDL_Color col) {
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    verts.clear();
    indices.clear();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      const SDL_FPoint a = pts[i], b = pts[i + 1];
      const float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
      if (len <= 0) continue;
      const float nx = -dy / len * hw, ny = dx / len * hw;
      const int base = static_cast<int>(verts.size());
      verts.push_back({{a.x + nx, a.y + ny}, col, {0, 0}});
      verts.push_back({{b.x + nx, b.y + ny}, col, {0, 0}});
      verts.push_back({{b.x - nx, b.y - ny}, col, {0, 0}});
      verts.push_back({{a.x - nx, a.y - ny}, col, {0, 0}});
      indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    }
    SDL_RenderGeometry(sdl, nullptr, verts.data(), static_cast<int>(verts.size()), indices.data(),
                       static_cast<int>(indices.size()));
  }
};

// Where each symbol of the reels stands in the window's coordinates, and its symbol.
void symbols(const ws::main::MainObject& main, std::vector<std::pair<float, float>>& at,
             std::vector<int>& ids) {
  at.clear();
  ids.clear();
  for (const auto& reel : main.reel_list)
    for (const auto& sym : reel->symbol_list) {
      at.emplace_back(reel->view->x + PlainWindow::kW / 2.f,
                      reel->view->y + sym->view->y + PlainWindow::kH / 2.f + 49);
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
  PlainWindow plain;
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
    symbols(*s.main, at, ids);
    state.ResumeTiming();
    auto t2 = clock::now();
    plain.begin();
    plain.window(at, ids, 0);
    SDL_RenderFlush(plain.sdl);
    auto t3 = clock::now();
    tree_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plain_ns += std::chrono::duration<double, std::nano>(t3 - t2).count();
  }
  bench_support::report_pair(state, "frame_us", tree_ns, plain_ns);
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
  PlainWindow plain;
  std::vector<std::pair<float, float>> at;
  std::vector<int> ids;
  std::vector<std::vector<SDL_FPoint>> polylines;
  std::vector<std::pair<float, SDL_Color>> strokes;
  for (const auto& group : lines.lines_view->children())
    for (const auto& child : std::static_pointer_cast<Group>(group)->children())
      if (auto line = std::dynamic_pointer_cast<Line>(child)) {
        std::vector<SDL_FPoint> pts;
        const float cx = s.main->view->x + line->x, cy = s.main->view->y + line->y;
        for (const Point& p : line->points()) pts.push_back({p.x + cx, p.y + cy});
        polylines.push_back(std::move(pts));
        strokes.emplace_back(line->stroke_width / 2,
                             SDL_Color{static_cast<Uint8>(line->color.r * 255),
                                       static_cast<Uint8>(line->color.g * 255),
                                       static_cast<Uint8>(line->color.b * 255), 128});
      }
  for (int i = 0; i < 3; ++i) renderer->draw(stage());
  using clock = std::chrono::steady_clock;
  double tree_ns = 0, plain_ns = 0;
  int frame = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    runtime().frames(1);
    renderer->draw(stage());
    auto t1 = clock::now();
    state.PauseTiming();
    symbols(*s.main, at, ids);
    state.ResumeTiming();
    auto t2 = clock::now();
    plain.begin();
    plain.window(at, ids, frame++);
    for (std::size_t i = 0; i < polylines.size(); ++i)
      plain.line(polylines[i], strokes[i].first, strokes[i].second);
    SDL_RenderFlush(plain.sdl);
    auto t3 = clock::now();
    tree_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plain_ns += std::chrono::duration<double, std::nano>(t3 - t2).count();
  }
  bench_support::report_pair(state, "frame_us", tree_ns, plain_ns);
  state.counters["strokes"] = static_cast<double>(polylines.size());
}
BENCHMARK(BM_PulsingLines)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run(argc, argv, platform::Clock::Virtual);
}
