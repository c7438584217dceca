// Frame cost of the display tree drawn headless, against plain SDL_RenderCopy calls of the
// same textures, and heap allocations of an idle frame.
//
// BM_Frame/N      advance one frame (sprites animate, one object moves, so every frame is
//                 drawn) and draw N objects; counters give the plain-copy time of the same
//                 frame and the ratio between the two.
// BM_IdleFrame/N  draw an unchanged stage (it is not drawn again); counters give the idle
//                 frame's time beside a busy frame's of the same stage in the same run, heap
//                 allocations per frame (C++ and SDL's own), and those of a runtime frame
//                 plus draw.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <random>
#include <string>

#include "bench_main.hpp"
#include "counting_new.hpp"
#include "platform/display.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"

namespace {

using namespace platform;

std::string g_sheet_path;

// Makes the art: a 960 x 640 sheet of 64 x 64 cells drawn by the renderer itself.
void make_art(Renderer& r) {
  if (!g_sheet_path.empty()) return;
  stage().clear();
  for (int row = 0; row < 10; ++row) {
    for (int col = 0; col < 15; ++col) {
      auto cell = display::new_rounded_rect(stage().scene_layer().get(), col * 64.f + 32,
                                            row * 64.f + 32, 60, 60, 12);
      cell->gradient = std::make_pair(Color{col / 15.f, 0.3f, 1 - col / 15.f, 1},
                                      Color{1 - row / 10.f, row / 10.f, 0.5f, 1});
    }
  }
  r.draw(stage());
  g_sheet_path = "/tmp/brimvale_render_bench_sheet.png";
  r.save_png(g_sheet_path);
  stage().clear();
}

// N objects: a third animated sprites, a third images (sheet frames), a third texts.
void build_stage(int n) {
  stage().clear();
  auto sheet = ImageSheet::grid(g_sheet_path, 64, 64, 150);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> px(0, 960), py(0, 640);
  Group* layer = stage().scene_layer().get();
  for (int i = 0; i < n; ++i) {
    switch (i % 3) {
      case 0: {
        SpriteSequence seq;
        seq.start = 1 + (i % 140);
        seq.count = 8;
        seq.time = 400;
        auto s = display::new_sprite(layer, sheet, {seq});
        s->x = px(rng), s->y = py(rng);
        s->set_width(48), s->set_height(48);
        s->play();
        break;
      }
      case 1: {
        auto img = display::new_image(layer, sheet, 1 + (i % 150), 48, 48);
        img->x = px(rng), img->y = py(rng);
        break;
      }
      default: {
        TextOptions opt;
        opt.text = "Credit " + std::to_string(i % 100);
        opt.font = "GothamBoldCondensed";
        opt.size = 18;
        auto t = display::new_text(layer, opt);
        t->x = px(rng), t->y = py(rng);
        break;
      }
    }
  }
}

Renderer& renderer() {
  static std::unique_ptr<Renderer> r = [] {
    sdl_allocation_count();  // starts counting SDL's allocations
    auto made = Renderer::create_headless(960, 640);
    if (!made) std::abort();
    return made;
  }();
  return *r;
}

void BM_Frame(benchmark::State& state) {
  Renderer& r = renderer();
  runtime().use_virtual_clock();
  make_art(r);
  const std::uint64_t setup0 = g_news.load();
  build_stage(static_cast<int>(state.range(0)));
  state.counters["setup_news"] = static_cast<double>(g_news.load() - setup0);
  r.set_recording(true);
  for (int i = 0; i < 3; ++i) r.draw(stage());  // warm the caches
  using clock = std::chrono::steady_clock;
  double tree_ns = 0, plain_ns = 0;
  std::uint64_t news = 0, drawn = 0;
  DisplayObject& mover = *stage().scene_layer()->child(1);
  for (auto _ : state) {
    auto t0 = clock::now();
    std::uint64_t before = g_news.load();
    runtime().advance(Runtime::kFrameMs);
    mover.x = mover.x == 100 ? 101 : 100;
    r.draw(stage());
    drawn += r.last_frame_drawn() ? 1 : 0;
    news += g_news.load() - before;
    auto t1 = clock::now();
    state.PauseTiming();
    r.replay_recorded();
    auto t2 = clock::now();
    state.ResumeTiming();
    tree_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plain_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  const double it = static_cast<double>(state.iterations());
  bench_support::report_pair(state, "frame_us", tree_ns, plain_ns);
  state.counters["copies"] = static_cast<double>(r.recorded_copies());
  state.counters["news_per_frame"] = static_cast<double>(news) / it;
  state.counters["drawn_share"] = static_cast<double>(drawn) / it;
  r.set_recording(false);
  stage().clear();
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_IdleFrame(benchmark::State& state) {
  Renderer& r = renderer();
  runtime().use_virtual_clock();
  make_art(r);
  build_stage(static_cast<int>(state.range(0)));
  runtime().advance(100);
  // Nothing changes from here on: no sprite plays, no text or image is touched.
  for (auto& c : stage().scene_layer()->children()) {
    if (auto* s = dynamic_cast<Sprite*>(c.get())) s->pause();
  }
  for (int i = 0; i < 3; ++i) r.draw(stage());
  using clock = std::chrono::steady_clock;
  std::uint64_t news = 0, sdl = 0, drawn = 0;
  double idle_ns = 0;
  for (auto _ : state) {
    std::uint64_t n0 = g_news.load(), s0 = sdl_allocation_count();
    auto t0 = clock::now();
    r.draw(stage());
    idle_ns += std::chrono::duration<double, std::nano>(clock::now() - t0).count();
    news += g_news.load() - n0;
    sdl += sdl_allocation_count() - s0;
    drawn += r.last_frame_drawn() ? 1 : 0;
  }
  const double it = static_cast<double>(state.iterations());
  // The same stage drawn in full, as a frame in which something changed would be.
  double busy_ns = 0;
  constexpr int kBusy = 20;
  for (int i = 0; i < kBusy; ++i) {
    r.invalidate();
    auto t0 = clock::now();
    r.draw(stage());
    busy_ns += std::chrono::duration<double, std::nano>(clock::now() - t0).count();
  }
  state.counters["idle_frame_us"] = idle_ns / it / 1000;
  state.counters["busy_frame_us"] = busy_ns / kBusy / 1000;
  state.counters["idle_over_busy"] = busy_ns > 0 ? (idle_ns / it) / (busy_ns / kBusy) : 0;
  state.counters["drawn_share"] = static_cast<double>(drawn) / it;
  state.counters["news_per_frame"] = static_cast<double>(news) / it;
  state.counters["sdl_allocs_per_frame"] = static_cast<double>(sdl) / it;
  // The same with the runtime's frame step before the draw (its frame listeners of others).
  std::uint64_t n0 = g_news.load(), s0 = sdl_allocation_count();
  for (int i = 0; i < 10; ++i) {
    runtime().frames(1);
    r.draw(stage());
  }
  r.set_recording(true);
  r.draw(stage());
  std::uint64_t p0 = sdl_allocation_count();
  r.replay_recorded();
  state.counters["plain_sdl_allocs"] = static_cast<double>(sdl_allocation_count() - p0);
  r.set_recording(false);
  state.counters["runtime_frame_news"] = static_cast<double>(g_news.load() - n0) / 10;
  state.counters["runtime_frame_sdl_allocs"] =
      static_cast<double>(sdl_allocation_count() - s0) / 10;
  stage().clear();
}
BENCHMARK(BM_IdleFrame)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run(argc, argv, platform::Clock::Virtual);
}
