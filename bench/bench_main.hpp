#pragma once
// What the benchmark programs share: one Platform around the whole run, and the figures of a
// frame drawn through the display tree beside the same draw calls made in plain SDL.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "platform/display.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"

namespace bench_support {

// Reports the mean tree frame (under `tree_name`) and plain-SDL frame in µs over the state's
// iterations, and their ratio (0 when plain SDL took no time).
inline void report_pair(benchmark::State& state, const char* tree_name, double tree_ns,
                        double plain_ns) {
  const double it = static_cast<double>(state.iterations());
  state.counters[tree_name] = tree_ns / it / 1000;
  state.counters["plain_sdl_us"] = plain_ns / it / 1000;
  state.counters["ratio"] = plain_ns > 0 ? tree_ns / plain_ns : 0;
}

// Times every iteration of `state`: `step`, then one frame of the stage drawn through the
// display tree; beside it, outside the benchmark's timing, the frame's recorded SDL calls
// (copies, fills, clips) made again in plain SDL. Reports both as `report_pair` does, and the
// calls of a frame.
inline void time_tree_against_plain(benchmark::State& state, platform::Renderer& r,
                                    const std::function<void()>& step) {
  r.set_recording(true);
  for (int i = 0; i < 3; ++i) r.draw(platform::stage());  // warm the caches
  using clock = std::chrono::steady_clock;
  double tree_ns = 0, plain_ns = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    step();
    r.draw(platform::stage());
    auto t1 = clock::now();
    state.PauseTiming();
    r.replay_recorded();
    auto t2 = clock::now();
    state.ResumeTiming();
    tree_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plain_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  report_pair(state, "frame_us", tree_ns, plain_ns);
  state.counters["copies"] = static_cast<double>(r.recorded_copies());
  r.set_recording(false);
}

// Runs the benchmarks the command line selects.
inline int run_benchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Runs the program's benchmarks inside one Platform on `clock`.
inline int run(int argc, char** argv, platform::Clock clock) {
  platform::Platform platform({clock});
  return run_benchmarks(argc, argv);
}

}  // namespace bench_support
