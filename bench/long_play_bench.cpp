// Memory of the real program over a long play: the dev server on a free port, the client
// headless on the system clock, the country picked by a scripted tap, a slot title opened from
// the lobby and automatic play started by holding the spin button; then many spins. The queue's
// dialogs that stop automatic play (a level reached, an award) are closed as a player would, by
// their close button (a red one where they have no cross), a case-picking bonus by its choices and
// safes, and automatic play goes on. The slot scene is built anew when a bonus ends and starts
// in normal play, so whenever the spin button is free to hold, it is held again.
//
// BM_LongPlay/<title>  counters give the client's resident memory in MiB at the lobby (when the
//                      title is opened), after the first spin and after the last one, the
//                      growth between those two, and its peak over the run (the kernel's high
//                      water mark). Targets: growth at most 10 MiB, peak at most 80 MiB.
//
// BRIMVALE_LONG_PLAY_SPINS=N plays N spins instead of 500. A run that stops early (no spin for
// two minutes, or the client quiet for one) keeps the client's log, its state record and its
// last frame in a folder it names in its label.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "child_process.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kDefaultSpins = 500;
// How often the script looks for a dialog to close, and for how long.
constexpr int kCloseEveryMs = 2000;
constexpr int kPlayMs = 3'600'000;
// Automatic play that has not spun for this long (well past a bonus game) has stopped.
constexpr int kNoSpinS = 120;

using bench::Child;
using bench::read_line;
using bench::spawn;

// A field of /proc/<pid>/status in MiB ("VmRSS", "VmHWM"), or -1.
double status_mib(pid_t pid, const std::string& key) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string name;
  double kib = 0;
  std::string unit;
  while (f >> name) {
    if (name == key + ":") {
      f >> kib >> unit;
      return kib / 1024;
    }
    f.ignore(4096, '\n');
  }
  return -1;
}

void BM_LongPlay(benchmark::State& state, const std::string& title) {
  const fs::path dir =
      fs::temp_directory_path() / ("brimvale_long_play_" + title + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  Child server = spawn({BRIMVALE_DEVSERVER_BINARY, "--port", "0", "--quiet", "--control", "--db",
                        (dir / "dev.db").string()},
                       STDOUT_FILENO);
  std::string line;
  read_line(server.out, line, 10000);
  const auto colon = line.rfind(':');
  const int port = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
  if (port <= 0) {
    state.SkipWithError("the dev server did not start");
    return;
  }
  // The player exists with credits enough for the whole run before the client starts.
  const std::string id = "long-play-" + title;
  httplib::Client http("127.0.0.1", port);
  http.Post("/client", json{{"id", id}, {"country", "de"}}.dump(), "application/json");
  http.Post("/_control/player",
            json{{"id", id}, {"set", {{"credits", 500'000'000}, {"level", 80}}}}.dump(),
            "application/json");

  const fs::path script = dir / "script.txt";
  {
    std::ofstream out(script);
    out << "wait 1500\ntap 67 300\nwait 9000\n"
        << "hold_source 1500 assets/console/spin-button-default.png\n";
    for (int ms = 0; ms < kPlayMs; ms += kCloseEveryMs)
      out << "wait " << kCloseEveryMs << "\n"
          << "try tap_source assets/general/x-button-default.png\n"
          << "try tap_source assets/general/x-blue-button-default.png\n"
          << "try tap_source assets/general/red-button-default.png\n"
          // A case-picking bonus: its console's choices, then the safes.
          << "try tap_source vorlanbox/image/console-button-default.png\n"
          << "try tap_source vorlanbox/image/console-highlight-button-default.png\n"
          << "try tap_source safe-default.png\n"
          // Automatic play ended (a bonus came back in normal play): start it again. While it
          // runs, its button covers the spin button and this finds nothing.
          << "try hold_source 1500 assets/console/spin-button-default.png\n";
  }
  const char* spins_env = std::getenv("BRIMVALE_LONG_PLAY_SPINS");
  const int want = spins_env && std::atoi(spins_env) > 0 ? std::atoi(spins_env) : kDefaultSpins;
  double lobby = -1, first = -1, last = -1, peak = -1;
  int spins = 0;
  bool stalled = false;
  for (auto _ : state) {
    const char* other = std::getenv("BRIMVALE_BENCH_CLIENT");
    Child client = spawn(
        {other ? other : BRIMVALE_CLIENT_BINARY, "--headless", "--server",
         "http://127.0.0.1:" + std::to_string(port), "--documents", (dir / "documents").string(),
         "--device-id", id, "--game", title, "--script", script.string(), "--state-out",
         (dir / "state.json").string(), "--screenshot", (dir / "last-frame.png").string()},
        STDERR_FILENO);
    std::ofstream log(dir / "client.log");
    std::string last_line;
    // Automatic play that stops for longer than any spin takes has stopped for good: the
    // script keeps talking, so the log alone would go quiet only once the script is over.
    auto last_spin = std::chrono::steady_clock::now();
    std::string why = "the client went quiet for a minute";
    while (spins < want && read_line(client.out, line, 60000)) {
      log << line << '\n';
      last_line = line;
      if (line.find("--game " + title + ": opening it") != std::string::npos)
        lobby = status_mib(client.pid, "VmRSS");
      if (line.find("spin done") == std::string::npos) {
        if (std::chrono::steady_clock::now() - last_spin > std::chrono::seconds(kNoSpinS)) {
          why = "no spin for " + std::to_string(kNoSpinS) + " s";
          break;
        }
        continue;
      }
      last_spin = std::chrono::steady_clock::now();
      last = status_mib(client.pid, "VmRSS");
      if (++spins == 1) first = last;
    }
    peak = status_mib(client.pid, "VmHWM");
    kill(client.pid, SIGTERM);
    // What it logs while it stops (the state record, the last frame) goes to the log too.
    while (read_line(client.out, line, 10000)) log << line << '\n';
    waitpid(client.pid, nullptr, 0);
    close(client.out);
    // A dialog the script does not close ends the run early; the figures up to there stand.
    stalled = spins < want;
    if (stalled)
      state.SetLabel("stopped: " + why + "; last line: " + last_line +
                     " (log, state and last frame in " + dir.string() + ")");
  }
  kill(server.pid, SIGTERM);
  waitpid(server.pid, nullptr, 0);
  close(server.out);
  if (!stalled) fs::remove_all(dir);
  state.counters["spins"] = spins;
  state.counters["rss_lobby_mib"] = lobby;
  state.counters["rss_first_spin_mib"] = first;
  state.counters["rss_last_spin_mib"] = last;
  state.counters["growth_mib"] = last - first;
  state.counters["peak_mib"] = peak;
}
BENCHMARK_CAPTURE(BM_LongPlay, bayrunner, std::string("bayrunner"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_LongPlay, pelmora, std::string("pelmora"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
