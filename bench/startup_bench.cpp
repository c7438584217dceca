// Start-up of the real program: the dev server on a free port, the client headless on the
// system clock, timed by the timestamps of its own log lines against the moment it was
// started (fork and exec).
//
// BM_Startup/first   a fresh documents folder: the country is picked by a scripted tap at
//                    1.5 s. Counters: exec to the first frame shown, exec to the lobby
//                    (the transition into it starts), in ms.
// BM_Startup/second  the same folder again: what the first start left is read back. The same
//                    counters. Targets: first frame at most 150 ms on a first start and
//                    100 ms on a second; the lobby at most 100 ms beyond the fades and waits.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.hpp"

namespace {

namespace fs = std::filesystem;

using bench::Child;
using bench::read_line;
using bench::spawn;

// Milliseconds since local midnight now, and of a log line's "HH:MM:SS.mmm" head (-1: none).
double local_ms_now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto ms =
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
      1'000'000;
  return ((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 1000.0 + static_cast<double>(ms) / 1000;
}
double line_ms(const std::string& line) {
  int h = 0, m = 0, s = 0, ms = 0;
  if (std::sscanf(line.c_str(), "%d:%d:%d.%d", &h, &m, &s, &ms) != 4) return -1;
  return ((h * 60 + m) * 60 + s) * 1000.0 + ms;
}

struct Times {
  double first_frame = -1, lobby = -1;
};

Times run_client(const std::string& url, const fs::path& docs, const fs::path& script) {
  Times t;
  const double exec_at = local_ms_now();
  Child client = spawn({BRIMVALE_CLIENT_BINARY, "--headless", "--run-ms", "8000", "--server", url,
                        "--documents", docs.string(), "--script", script.string()},
                       STDERR_FILENO);
  std::string line;
  while (read_line(client.out, line, 10000)) {
    if (t.first_frame < 0 && line.find("first frame shown") != std::string::npos)
      t.first_frame = line_ms(line) - exec_at;
    if (t.lobby < 0 && line.find("-> scene.lobby ") != std::string::npos) {
      t.lobby = line_ms(line) - exec_at;
      break;
    }
  }
  kill(client.pid, SIGTERM);
  waitpid(client.pid, nullptr, 0);
  close(client.out);
  return t;
}

void BM_Startup(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("brimvale_startup_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  Child server = spawn(
      {BRIMVALE_DEVSERVER_BINARY, "--port", "0", "--quiet", "--db", (dir / "dev.db").string()},
      STDOUT_FILENO);
  std::string line;
  read_line(server.out, line, 10000);
  const auto colon = line.rfind(':');
  const int port = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
  if (port <= 0) {
    state.SkipWithError("the dev server did not start");
    return;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  const fs::path script = dir / "script.txt";
  std::ofstream(script) << "wait 1500\ntap 67 300\nwait 4000\n";
  const bool second = state.range(0) == 1;
  Times t;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir / "documents");
    if (second) run_client(url, dir / "documents", script);  // the first start, untimed
    state.ResumeTiming();
    t = run_client(url, dir / "documents", script);
  }
  kill(server.pid, SIGTERM);
  waitpid(server.pid, nullptr, 0);
  close(server.out);
  fs::remove_all(dir);
  state.counters["exec_to_first_frame_ms"] = t.first_frame;
  state.counters["exec_to_lobby_ms"] = t.lobby;
}
BENCHMARK(BM_Startup)
    ->ArgName("second")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
