// Stand-in art against loaded files, in one run: a screen of 200 images of mixed sizes drawn
// once painted by the stand-in rules and once from real files of the same sizes and pixels,
// and the heap allocations of an idle frame of the painted screen.
//
// BM_StandinScreen  counters: standin_us and loaded_us per frame drawn in full, their ratio,
//                   heap allocations (C++ and SDL's own) per unchanged frame and per full
//                   redraw of the stand-ins, and the painting time of the first frame (paid
//                   once).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench_main.hpp"
#include "counting_new.hpp"
#include "platform/display.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/standin.hpp"

namespace {

using namespace platform;
namespace fs = std::filesystem;

// The screen: which picture each of the 200 images shows and at which size.
struct Piece {
  std::string rel;  // path below the art folder
  float w, h;
};
std::vector<Piece> screen() {
  const char* symbols[] = {"cop", "car", "safe", "key", "dog", "king", "queen", "wild"};
  std::vector<Piece> out;
  for (int i = 0; i < 200; ++i) {
    switch (i % 5) {
      case 0:
        out.push_back({std::string("image/symbols/") + symbols[i % 8] + ".png", 115, 103});
        break;
      case 1:
        out.push_back({"deck/h" + std::to_string(1 + i % 13) + ".png", 70, 110});
        break;
      case 2:
        out.push_back({"ball/ball-" + std::to_string(1 + i % 75) + ".png", 64, 64});
        break;
      case 3:
        out.push_back({"console/bet-button-default.png", 86, 86});
        break;
      default:
        out.push_back({"general/coin-icon-default.png", 50, 52});
        break;
    }
  }
  return out;
}

// Writes, for every distinct piece, a real file under `loaded` with the pixels its stand-in
// has (the same sizes and the same transparency, so only the way they reach the screen differs).
void write_files(const fs::path& loaded, const std::vector<Piece>& pieces) {
  for (const Piece& p : pieces) {
    const fs::path file = loaded / p.rel;
    if (fs::exists(file)) continue;
    fs::create_directories(file.parent_path());
    standin::write_png(p.rel, static_cast<int>(p.w), static_cast<int>(p.h), file.string());
  }
}

// One group of the 200 images with their files under `folder`, hidden.
std::shared_ptr<Group> build(const fs::path& folder, const std::vector<Piece>& pieces) {
  auto g = display::new_group(stage().scene_layer().get());
  g->visible = false;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    auto img =
        display::new_image(g.get(), (folder / pieces[i].rel).string(), pieces[i].w, pieces[i].h);
    img->x = static_cast<float>((i * 37) % 900 + 30);
    img->y = static_cast<float>((i * 53) % 580 + 30);
  }
  return g;
}

// Mean time of `frames` draws; each forced to draw the whole stage again when `full`.
double frame_us(Renderer& r, int frames, bool full) {
  using clock = std::chrono::steady_clock;
  auto t0 = clock::now();
  for (int i = 0; i < frames; ++i) {
    if (full) r.invalidate();
    r.draw(stage());
  }
  return std::chrono::duration<double, std::micro>(clock::now() - t0).count() / frames;
}

void BM_StandinScreen(benchmark::State& state) {
  const auto pieces = screen();
  const fs::path root = fs::temp_directory_path() / "brimvale-standin-bench";
  const fs::path painted = root / "painted";  // never written: every file is missing
  const fs::path loaded = root / "loaded";
  write_files(loaded, pieces);
  auto r = Renderer::create_headless(960, 640);

  // Both screens stay alive (their textures referenced); only one is shown at a time.
  stage().clear();
  auto with_standins = build(painted, pieces);
  auto with_files = build(loaded, pieces);
  using clock = std::chrono::steady_clock;
  with_standins->visible = true;
  auto p0 = clock::now();
  r->draw(stage());  // paints every stand-in once
  const double first_ms = std::chrono::duration<double, std::milli>(clock::now() - p0).count();
  with_standins->visible = false;
  with_files->visible = true;
  r->draw(stage());

  double standin = 0, file = 0;
  std::uint64_t idle_news = 0, idle_sdl = 0, full_news = 0, full_sdl = 0, counted = 0;
  for (auto _ : state) {
    with_files->visible = false;
    with_standins->visible = true;
    r->draw(stage());
    std::uint64_t n0 = g_news.load(), s0 = sdl_allocation_count();
    frame_us(*r, 20, false);  // unchanged frames
    idle_news += g_news.load() - n0;
    idle_sdl += sdl_allocation_count() - s0;
    n0 = g_news.load(), s0 = sdl_allocation_count();
    standin += frame_us(*r, 20, true);
    full_news += g_news.load() - n0;
    full_sdl += sdl_allocation_count() - s0;
    counted += 20;
    with_standins->visible = false;
    with_files->visible = true;
    r->draw(stage());
    file += frame_us(*r, 20, true);
  }
  const double it = static_cast<double>(state.iterations());
  const double frames = static_cast<double>(counted);
  state.counters["standin_us"] = standin / it;
  state.counters["loaded_us"] = file / it;
  state.counters["ratio"] = file > 0 ? standin / file : 0;
  state.counters["idle_news_per_frame"] = static_cast<double>(idle_news) / frames;
  state.counters["idle_sdl_allocs_per_frame"] = static_cast<double>(idle_sdl) / frames;
  state.counters["redraw_news_per_frame"] = static_cast<double>(full_news) / frames;
  state.counters["redraw_sdl_allocs_per_frame"] = static_cast<double>(full_sdl) / frames;
  state.counters["first_frame_paint_ms"] = first_ms;
  stage().clear();
}
BENCHMARK(BM_StandinScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run(argc, argv, platform::Clock::Virtual);
}
