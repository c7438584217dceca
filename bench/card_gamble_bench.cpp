// Frame cost of meadowslots' card gamble over the slot scene, against the same SDL calls made
// again in plain SDL in the same run.
//
// BM_CardGambleReveal   the overlay while it plays its rounds: the dealer's card and the four
//                       cards dealt and turning, a pick, the two-step reveal of the faces, the
//                       won display and the next round; a gamble that ends is opened again.
//                       The plain side makes the frame's recorded calls again and, as the
//                       renderer does for the masked card layer, draws a layer of the mask's
//                       size, reads it back, multiplies the mask in and puts it on the screen.
//                       Counters: both frame times and their ratio (target at most 1.2), the
//                       copies.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "app.hpp"
#include "app_bench.hpp"
#include "bench_main.hpp"
#include "data.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "engine/wistrel-slot/meadowslots/config.hpp"
#include "engine/wistrel-slot/meadowslots/gamble/main.hpp"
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
namespace mg = ws::meadowslots::gamble;

// meadowslots, its symbols under the names of its art.
json game_record() {
  json syms = json::array();
  const auto config = ws::meadowslots::config::build(960);
  for (const auto& art : config->symbol) syms.push_back({{"id", art.name}, {"display", art.name}});
  return bench_support::slot_record(3, "meadowslots", 20, 4, syms);
}

// The masked card layer's own work in plain SDL: a layer of the mask's box cleared, read
// back, multiplied by the mask's cover and put onto the screen.
struct PlainMaskedLayer {
  static constexpr int kW = 896, kH = 336;  // the mask's 1120 x 420 at the layer's 0.8
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  SDL_Texture* layer = nullptr;
  std::vector<Uint8> cover;
  std::vector<Uint32> pixels;

  PlainMaskedLayer() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = SDL_CreateSoftwareRenderer(surface);
    layer = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
    cover.assign(static_cast<std::size_t>(kW) * kH, 255);
    pixels.resize(cover.size());
  }
  ~PlainMaskedLayer() {
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  void draw() {
    const SDL_Rect all{0, 0, kW, kH};
    SDL_SetRenderTarget(sdl, layer);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderFillRect(sdl, &all);
    SDL_RenderReadPixels(sdl, &all, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kW * 4);
    bench_support::apply_cover(pixels, cover);
    SDL_UpdateTexture(layer, &all, pixels.data(), kW * 4);
    SDL_SetRenderTarget(sdl, nullptr);
    SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_BLEND);
    const SDL_Rect box{480 - kW / 2, 376 - kH / 2, kW, kH};
    SDL_RenderCopy(sdl, layer, &all, &box);
    SDL_RenderFlush(sdl);
  }
};

json card(const char* suite, int index) {
  return {{"suite", suite}, {"index", index}};
}

// The gamble's two requests: each deal differs, every pick wins.
void gamble_routes(http::InProcessBackend& net, int& deal) {
  net.route("POST", "/gamble/begin", [&deal](const http::RecordedRequest&) {
    const char* suites[] = {"c", "s", "h", "d"};
    ++deal;
    return http::Reply::answer(json{{"code", "success"},
                                    {"player", {{"credits", 1'000'000}}},
                                    {"wager", 100},
                                    {"dealer", card(suites[deal % 4], 2 + deal % 5)}}
                                   .dump());
  });
  net.route("POST", "/gamble/round", [&deal](const http::RecordedRequest&) {
    return http::Reply::answer(
        json{{"code", "success"},
             {"player", {{"credits", 1'000'100}}},
             {"win", 200},
             {"cards",
              {card("s", 1 + deal % 13), card("h", 13), card("d", 10), card("c", 1 + deal % 7)}}}
            .dump());
  });
}

void BM_CardGambleReveal(benchmark::State& state) {
  int deal = 0;
  bench_support::SceneEntry entry{game_record()};
  entry.prepare = [&deal](app::App&, http::InProcessBackend& net) {
    gamble_routes(net, deal);
    mg::main::register_scene();
  };
  bench_support::EngineScene<ws::main::MainObject> scene(entry, &ws::main::register_scene,
                                                         ws::main::kSceneName, &ws::main::running);
  ws::main::MainObject* main = scene.main;
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  // The reveal alone: the slot screen under the overlay's opaque table is not drawn.
  main->view->visible = false;
  main->hud_view->visible = false;
  const auto open = [main] {
    main->show_gamble();
    if (!main->gamble_active) std::abort();
    runtime().advance(300);
  };
  open();
  const auto step = [&] {
    const mg::main::Overlay* o = mg::main::running();
    if (!o) {
      if (!main->gamble_active) open();
      runtime().frames(1);
      return;
    }
    bool choosing = true;
    for (const auto& b : o->card_buttons) choosing = choosing && b && b->visible;
    if (choosing && o->card_buttons[0]->on_release) o->card_buttons[0]->on_release(TouchEvent{});
    if (o->gamble->view->visible && o->gamble->view->alpha >= 1 && o->gamble->release_function)
      o->gamble->release_function(TouchEvent{});
    runtime().frames(1);
  };
  // One whole gamble first, so that every sheet and text is painted before the timing.
  for (int f = 0; f < 3600; ++f) {
    step();
    renderer->draw(stage());
  }
  PlainMaskedLayer masked;
  renderer->set_recording(true);
  using clock = std::chrono::steady_clock;
  double tree_ns = 0, plain_ns = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    step();
    renderer->draw(stage());
    auto t1 = clock::now();
    renderer->replay_recorded();
    masked.draw();
    auto t2 = clock::now();
    tree_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plain_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  bench_support::report_pair(state, "frame_us", tree_ns, plain_ns);
  state.counters["copies"] = static_cast<double>(renderer->recorded_copies());
  renderer->set_recording(false);
}
BENCHMARK(BM_CardGambleReveal)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run(argc, argv, platform::Clock::Virtual);
}
