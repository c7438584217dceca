#pragma once
// The benchmark programs of app screens: one Platform and one App around the whole run.

#include "app.hpp"
#include "bench_main.hpp"

namespace bench_support {

// Runs the program's benchmarks inside one Platform on the virtual clock and one App.
inline int run_app(int argc, char** argv) {
  platform::Platform platform({platform::Clock::Virtual});
  app::App app;
  return run_benchmarks(argc, argv);
}

}  // namespace bench_support
