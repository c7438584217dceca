// Frame cost of the bonus wheel while it spins, against plain SDL_RenderCopy calls of the same
// textures in the same run.
//
// BM_WheelSpin   the wheel overlay mid-spin over an empty scene: each frame runs the overlay's
//                update and the spin's transition and draws the stage. Counters: the frame's
//                time, the plain-copy time and their ratio (target at most 1.2).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "app_bench.hpp"
#include "data.hpp"
#include "engine/nuv-wheel/lib/wheelbonus.hpp"
#include "platform/display.hpp"
#include "platform/input.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"

namespace {

using namespace platform;
namespace wb = app::engine::nuv_wheel::lib::wheelbonus;
using nlohmann::json;

constexpr int kSpinFrames = 300;  // of the 360 a spin lasts

json a_round() {
  json table = json::array();
  for (int i = 0; i < 10; ++i) table.push_back({{"award_type", "credits"}, {"award_value", 100}});
  return {{"offer_round", true},
          {"slice_count", 10},
          {"table", table},
          {"slice_index", 6},
          {"next_poll_time", 60}};
}

// Opens the wheel, presses SPIN and runs to the start of the spin.
void start_spin(app::Data& data) {
  scenes().hide_overlay();
  runtime().frames(2);
  wb::Params p;
  p.round_data = app::JsonValue(a_round());
  p.client_data = &data;
  if (!wb::open(std::move(p))) std::abort();
  runtime().advance(700);
  Button* spin = nullptr;
  display::walk(stage().root(), [&](const DisplayObject& o, int) {
    auto* b = dynamic_cast<const Button*>(&o);
    if (b && b->id == "spin_button" && b->visible) spin = const_cast<Button*>(b);
  });
  if (!spin) std::abort();
  const Point c = spin->local_to_content({0, 0});
  const int id = input().new_touch_id();
  input().touch(TouchPhase::Began, c, id);
  input().touch(TouchPhase::Ended, c, id);
  runtime().advance(560);  // the pull-back
}

void BM_WheelSpin(benchmark::State& state) {
  http::use_in_process_backend();
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  Renderer& r = *renderer;
  stage().clear();
  app::Data data;
  wb::register_scene();
  start_spin(data);
  r.set_recording(true);
  for (int i = 0; i < 3; ++i) r.draw(stage());
  using clock = std::chrono::steady_clock;
  double tree_ns = 0, plain_ns = 0, update_ns = 0;
  int frame = 0;
  for (auto _ : state) {
    if (++frame > kSpinFrames) {
      state.PauseTiming();
      start_spin(data);
      frame = 0;
      state.ResumeTiming();
    }
    auto t0 = clock::now();
    runtime().frames(1);
    auto tu = clock::now();
    r.draw(stage());
    auto t1 = clock::now();
    update_ns += std::chrono::duration<double, std::nano>(tu - t0).count();
    state.PauseTiming();
    r.replay_recorded();
    auto t2 = clock::now();
    state.ResumeTiming();
    tree_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plain_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  bench_support::report_pair(state, "frame_us", tree_ns, plain_ns);
  state.counters["update_us"] = update_ns / static_cast<double>(state.iterations()) / 1000;
  state.counters["copies"] = static_cast<double>(r.recorded_copies());
  r.set_recording(false);
  scenes().drop_all();
  stage().clear();
  http::shutdown();
}
BENCHMARK(BM_WheelSpin)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_app(argc, argv);
}
