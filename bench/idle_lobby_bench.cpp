// CPU cost of the real program resting at the lobby: the dev server on a free port, the client
// headless on the system clock, the country picked by a scripted tap, then 10 s in which
// nothing happens on screen.
//
// BM_IdleLobby  counters give the client's CPU time over those 10 s as a share of one core
//               (all its threads, read from the kernel's scheduler statistics at the start
//               and the end of the 10 s), and the client's whole run as getrusage reports it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kSettleMs = 4500;  // start-up, the country tap at 1.5 s, the lobby built
constexpr double kIdleMs = 10000;

pid_t spawn(const std::vector<std::string>& args, int out_fd = -1) {
  pid_t pid = fork();
  if (pid == 0) {
    if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    if (out_fd < 0) dup2(null, STDOUT_FILENO);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// On-CPU time of every thread of a process, in ms.
double cpu_ms(pid_t pid) {
  double ns = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream f(task.path() / "schedstat");
    double run = 0;
    if (f >> run) ns += run;
  }
  return ns / 1e6;
}

// Starts the dev server on a free port; returns its pid and port.
std::pair<pid_t, int> start_server(const fs::path& db) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  pid_t pid =
      spawn({BRIMVALE_DEVSERVER_BINARY, "--port", "0", "--quiet", "--db", db.string()}, fds[1]);
  close(fds[1]);
  std::string line;
  char ch;
  while (read(fds[0], &ch, 1) == 1 && ch != '\n') line += ch;
  close(fds[0]);
  auto colon = line.rfind(':');
  int port = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
  return {pid, port};
}

void BM_IdleLobby(benchmark::State& state) {
  const fs::path dir =
      fs::temp_directory_path() / ("brimvale_idle_lobby_" + std::to_string(getpid()));
  fs::create_directories(dir);
  auto [server, port] = start_server(dir / "dev.db");
  if (port <= 0) {
    state.SkipWithError("the dev server did not start");
    return;
  }
  const fs::path script = dir / "script.txt";
  std::ofstream(script) << "wait 1500\ntap 67 300\n";
  double idle_share = 0, run_cpu_s = 0;
  for (auto _ : state) {
    fs::remove_all(dir / "documents");
    const double run_ms = kSettleMs + kIdleMs + 1000;
    pid_t client = spawn({BRIMVALE_CLIENT_BINARY, "--headless", "--run-ms",
                          std::to_string(static_cast<int>(run_ms)), "--server",
                          "http://127.0.0.1:" + std::to_string(port), "--documents",
                          (dir / "documents").string(), "--script", script.string()});
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kSettleMs));
    const double c0 = cpu_ms(client);
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kIdleMs));
    const double c1 = cpu_ms(client);
    int status = 0;
    rusage usage{};
    wait4(client, &status, 0, &usage);
    idle_share = (c1 - c0) / kIdleMs;
    run_cpu_s = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the client failed");
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  fs::remove_all(dir);
  state.counters["idle_core_percent"] = idle_share * 100;
  state.counters["whole_run_cpu_s"] = run_cpu_s;
}
BENCHMARK(BM_IdleLobby)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
