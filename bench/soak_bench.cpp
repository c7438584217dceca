// Memory over a long soak: each title of the soak program played automatically under faults
// (without the time-outs and slow replies, which only wait) for 2,000 rounds in one process,
// client and dev server together, as the soak plays them.
//
// BM_Soak/<index>   rss_growth_kb, the resident memory at the end less at round 100 (goal below
//                   5 MB); heap_growth_kb, the heap in use at the same two moments: what the
//                   program really holds more, where the rest of the resident growth is memory
//                   the allocator keeps for reuse; heap_late_growth_kb, the heap's growth in the
//                   second half of the run alone: near 0 for caches and logs that fill once and
//                   stop (the in-process dev server's request log holds its last 2,000), about
//                   half of heap_growth_kb for a leak; and the run's rounds.

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.hpp"

namespace {

constexpr int kRounds = 2000;

// The number after `key=` in a figures line, or -1.
long long figure(const std::string& line, const std::string& key) {
  const auto at = line.find(" " + key + "=");
  return at == std::string::npos ? -1 : std::atoll(line.c_str() + at + key.size() + 2);
}

// The titles the soak program plays, by the last part of its tests' names.
std::vector<std::string> titles() {
  bench::Child c = bench::spawn(
      {BRIMVALE_SOAK_PROGRAM, "--gtest_list_tests", "--gtest_filter=*/SoakUnderFaults.*"},
      STDOUT_FILENO);
  std::vector<std::string> out;
  std::string line;
  while (bench::read_line(c.out, line, 60000)) {
    const auto slash = line.find('/');
    if (line.rfind("  ", 0) != 0 || slash == std::string::npos) continue;
    out.push_back(line.substr(slash + 1, line.find(' ', slash) - slash - 1));
  }
  ::close(c.out);
  int status = 0;
  ::waitpid(c.pid, &status, 0);
  return out;
}

void soak(benchmark::State& state, const std::string& index) {
  for (auto _ : state) {
    ::setenv("BRIMVALE_SOAK_ROUNDS", std::to_string(kRounds).c_str(), 1);
    ::setenv("BRIMVALE_SOAK_QUICK", "1", 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    bench::Child c = bench::spawn(
        {BRIMVALE_SOAK_PROGRAM, "--gtest_filter=*/SoakUnderFaults.*/" + index}, STDOUT_FILENO);
    std::string line, figures, memory;
    while (bench::read_line(c.out, line, 3'600'000)) {
      if (line.rfind("soak " + index + " ", 0) == 0) figures = line;
      if (line.rfind("memory " + index + " ", 0) == 0) memory = line;
    }
    ::close(c.out);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    if (figures.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the soak failed or printed no figures");
      return;
    }
    const auto rss = figures.substr(figures.find("rss_kb=") + 7);
    const long long a = std::atoll(rss.c_str());
    const long long b = std::atoll(rss.c_str() + rss.find('/') + 1);
    state.counters["rss_growth_kb"] = static_cast<double>(b - a);
    state.counters["rounds"] = static_cast<double>(figure(figures, "rounds"));
    // heap_kb=A/M/B: at round 100, halfway, at the end.
    if (const auto at = memory.find("heap_kb="); at != std::string::npos) {
      const char* p = memory.c_str() + at + 8;
      char* end = nullptr;
      const long long h_a = std::strtoll(p, &end, 10);
      const long long h_m = std::strtoll(end + 1, &end, 10);
      const long long h_b = std::strtoll(end + 1, &end, 10);
      state.counters["heap_growth_kb"] = static_cast<double>(h_b - h_a);
      state.counters["heap_late_growth_kb"] = static_cast<double>(h_b - h_m);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const std::string& index : titles())
    benchmark::RegisterBenchmark(("BM_Soak/" + index).c_str(),
                                 [index](benchmark::State& s) { soak(s, index); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
