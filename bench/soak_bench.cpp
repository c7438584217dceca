// Memory over a long soak: each title of the soak program played automatically under faults
// (without the time-outs and slow replies, which only wait) for 2,000 rounds in one process,
// client and dev server together, as the soak plays them.
//
// BM_SoakClient/<index>   the same, the client alone in its process against the dev-server
//                   program, so that nothing of the server's is counted.
//
// BM_Soak/<index>   rss_growth_kb, the resident memory at the end less at round 100 (goal below
//                   5 MB); heap_growth_kb, the heap in use at the same two moments: what the
//                   program really holds more, where the rest of the resident growth is memory
//                   the allocator keeps for reuse; heap_late_growth_kb, the heap's growth in the
//                   second half of the run alone: near 0 for caches and logs that fill once and
//                   stop (the in-process dev server's request log holds its last 2,000), about
//                   half of heap_growth_kb for a leak; and the run's rounds.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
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

// The dev-server program on a free port with a database in `dir`; its port, or 0.
int start_devserver(bench::Child& server, const std::filesystem::path& dir) {
  server = bench::spawn({BRIMVALE_DEVSERVER_BINARY, "--port", "0", "--quiet", "--control", "--db",
                         (dir / "server.sqlite").string()},
                        STDOUT_FILENO);
  std::string line;
  const std::string prefix = "listening on 127.0.0.1:";
  if (!bench::read_line(server.out, line, 60000) || line.rfind(prefix, 0) != 0) return 0;
  return std::atoi(line.c_str() + prefix.size());
}

// With `client_alone`, the soak's child plays against the dev-server program; otherwise the
// soak runs with its dev server in process.
void soak(benchmark::State& state, const std::string& index, bool client_alone) {
  for (auto _ : state) {
    ::setenv("BRIMVALE_SOAK_ROUNDS", std::to_string(kRounds).c_str(), 1);
    ::setenv("BRIMVALE_SOAK_QUICK", "1", 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string filter = "--gtest_filter=*/SoakUnderFaults.*/" + index;
    bench::Child server;
    std::filesystem::path dir;
    if (client_alone) {
      char name[] = "/tmp/bv-soak-bench-XXXXXX";
      if (::mkdtemp(name) == nullptr) {
        state.SkipWithError("no folder for the dev server");
        return;
      }
      dir = name;
      const int port = start_devserver(server, dir);
      if (port == 0) {
        state.SkipWithError("the dev server did not start");
        return;
      }
      ::setenv("BRIMVALE_SOAK_CHILD_PORT", std::to_string(port).c_str(), 1);
      ::setenv("BRIMVALE_SOAK_CHILD_INDEX", index.c_str(), 1);
      ::setenv("BRIMVALE_SOAK_CHILD_FOLDER", (dir / "client").c_str(), 1);
      ::setenv("BRIMVALE_SOAK_CHILD_DEVICE", ("soak-bench-" + index).c_str(), 1);
      ::setenv("BRIMVALE_SOAK_CHILD_FRESH", "1", 1);
      filter = "--gtest_filter=SoakKillChild.*";
    }
    bench::Child c = bench::spawn({BRIMVALE_SOAK_PROGRAM, filter}, STDOUT_FILENO);
    std::string line, figures, memory;
    while (bench::read_line(c.out, line, 3'600'000)) {
      if (line.rfind("soak " + index + " ", 0) == 0) figures = line;
      if (line.rfind("memory " + index + " ", 0) == 0) memory = line;
    }
    ::close(c.out);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    if (client_alone) {
      for (const char* name :
           {"BRIMVALE_SOAK_CHILD_PORT", "BRIMVALE_SOAK_CHILD_INDEX", "BRIMVALE_SOAK_CHILD_FOLDER",
            "BRIMVALE_SOAK_CHILD_DEVICE", "BRIMVALE_SOAK_CHILD_FRESH"})
        ::unsetenv(name);
      ::kill(server.pid, SIGTERM);
      ::close(server.out);
      ::waitpid(server.pid, nullptr, 0);
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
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
  for (const bool client_alone : {true, false})
    for (const std::string& index : titles())
      benchmark::RegisterBenchmark(
          ((client_alone ? "BM_SoakClient/" : "BM_Soak/") + index).c_str(),
          [index, client_alone](benchmark::State& s) { soak(s, index, client_alone); })
          ->Iterations(1)
          ->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
