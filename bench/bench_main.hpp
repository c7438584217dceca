#pragma once
// What the benchmark programs share: one Platform around the whole run, and the figures of a
// frame drawn through the display tree beside the same draw calls made in plain SDL.

#include <benchmark/benchmark.h>

#include "platform/platform.hpp"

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

// Runs the program's benchmarks inside one Platform on `clock`.
inline int run(int argc, char** argv, platform::Clock clock) {
  platform::Platform platform({clock});
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench_support
