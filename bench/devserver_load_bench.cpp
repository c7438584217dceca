// The dev server under load: the real brimvale-devserver program on loopback, driven by clients
// that each keep one connection (when the server lets them) and one account of their own.
//
// BM_SlotPlay/N          N clients spin /slot_play back to back for a few seconds; counters give
//                        spins per second, median and 99th-percentile latency (ms), failed
//                        spins, and the kernel's listen-overflow count before and after.
// BM_PingUnderSlowHeads  1,000 connections send their heads a byte at a time and reconnect when
//                        dropped, while one client pings; counters give the ping latency (ms)
//                        and the pings that failed.
//
// DEVSERVER=/path/to/brimvale-devserver runs another build of the server (for comparisons).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// The kernel's count of connections dropped because a listen queue was full.
long listen_overflows() {
  std::ifstream in("/proc/net/netstat");
  std::string names, values;
  while (std::getline(in, names) && std::getline(in, values)) {
    if (names.rfind("TcpExt:", 0) != 0) continue;
    std::istringstream n(names), v(values);
    std::string name, value;
    while (n >> name && v >> value)
      if (name == "ListenOverflows") return std::stol(value);
  }
  return -1;
}

// The server program on a free port with a fresh database, stopped when this goes.
class DevServer {
 public:
  DevServer() {
    const char* binary = std::getenv("DEVSERVER");
    const std::string program = binary ? binary : BRIMVALE_DEVSERVER_BINARY;
    db_ = (std::filesystem::temp_directory_path() /
           ("devserver-load-" + std::to_string(::getpid()) + ".sqlite"))
              .string();
    int out[2];
    if (::pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {program,     "--port",  "0",      "--db", db_,
                                     "--control", "--quiet", "--seed", "1"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    const auto colon = line.rfind(':');
    if (colon == std::string::npos) std::abort();
    port_ = std::stoi(line.substr(colon + 1));
  }
  ~DevServer() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db_ + suffix);
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string db_;
};

// One player's connection, kept between requests unless the server closes it.
httplib::Client client_for(int port) {
  httplib::Client cli("127.0.0.1", port);
  cli.set_keep_alive(true);
  cli.set_tcp_nodelay(true);  // as the real client sends
  cli.set_read_timeout(std::chrono::seconds(10));
  return cli;
}

// POSTs and returns the decoded reply when it is a success.
std::optional<json> post_ok(httplib::Client& cli, const std::string& path, const json& body) {
  const auto res = cli.Post(path, body.dump(), "application/json");
  if (!res || res->status != 200) {
    if (res && std::getenv("LOAD_VERBOSE")) std::fprintf(stderr, "%s\n", res->body.c_str());
    return std::nullopt;
  }
  json reply = json::parse(res->body, nullptr, false);
  if (!reply.is_object() || reply.value("code", "") != "success") return std::nullopt;
  return reply;
}

// The line bet to go on with: `bet` while the player may still place it (the choices move with
// the level), else the smallest choice.
std::int64_t next_bet(const json& player, std::int64_t bet) {
  const auto it = player.find("lineBetChoices");
  if (it == player.end() || !it->is_array() || it->empty() || !it->front().is_number()) return bet;
  for (const json& choice : *it)
    if (choice == bet) return bet;
  return it->front().get<std::int64_t>();
}

void BM_SlotPlay(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  constexpr auto kRun = std::chrono::seconds(4);
  DevServer server;
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
  std::atomic<long> failed{0};
  long spins = 0;
  double seconds = 0;
  long overflows_before = 0, overflows_after = 0;
  for (auto _ : state) {
    // Every client's account, with credits for the whole run.
    {
      auto cli = client_for(server.port());
      for (int i = 0; i < clients; ++i) {
        const std::string id = "load-" + std::to_string(i);
        if (!post_ok(cli, "/player", {{"id", id}}) ||
            !post_ok(cli, "/_control/player", {{"id", id}, {"set", {{"credits", 1'000'000'000}}}}))
          state.SkipWithError("cannot make the accounts");
      }
    }
    overflows_before = listen_overflows();
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int i = 0; i < clients; ++i) {
      threads.emplace_back([&, i] {
        auto cli = client_for(server.port());
        json body = {
            {"id", "load-" + std::to_string(i)}, {"id_game", 1}, {"line_bet", 1}, {"lines", 25}};
        auto& mine = latencies[static_cast<std::size_t>(i)];
        while (!go) std::this_thread::yield();
        while (Clock::now() - start < kRun) {
          const auto t0 = Clock::now();
          const auto reply = post_ok(cli, "/slot_play", body);
          if (!reply) {
            ++failed;
            continue;
          }
          mine.push_back(ms_since(t0));
          const json results = reply->value("results", json::object());
          body["line_bet"] = next_bet(results.value("player", json::object()),
                                      body["line_bet"].get<std::int64_t>());
        }
      });
    }
    go = true;
    for (auto& t : threads) t.join();
    seconds = ms_since(start) / 1000;
    overflows_after = listen_overflows();
  }
  std::vector<double> all;
  for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  spins = static_cast<long>(all.size());
  state.counters["spins_per_s"] = static_cast<double>(spins) / seconds;
  state.counters["p50_ms"] = percentile(all, 0.5);
  state.counters["p99_ms"] = percentile(all, 0.99);
  state.counters["failed"] = static_cast<double>(failed.load());
  state.counters["overflows_before"] = static_cast<double>(overflows_before);
  state.counters["overflows_after"] = static_cast<double>(overflows_after);
}
BENCHMARK(BM_SlotPlay)->Arg(1)->Arg(10)->Arg(50)->Iterations(1)->Unit(benchmark::kSecond);

int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  return fd;
}

void BM_PingUnderSlowHeads(benchmark::State& state) {
  const int slow_count = static_cast<int>(state.range(0));
  constexpr auto kRun = std::chrono::seconds(8);
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);
  DevServer server;
  std::vector<double> pings;
  long failed = 0, reconnects = 0;
  for (auto _ : state) {
    std::atomic<bool> done{false};
    // Each slow connection sends one more byte of its head every 250 ms, and comes back when
    // the server drops it.
    std::thread slow([&] {
      std::vector<int> fds;
      for (int i = 0; i < slow_count; ++i) fds.push_back(connect_to(server.port()));
      const std::string head = "POST /player HTTP/1.1\r\nHost: t\r\nContent-Length: 2\r\n\r\n{}";
      std::size_t sent = 0;
      while (!done) {
        for (int& fd : fds) {
          char sink[256];
          const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
          if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN)) {
            ::close(fd);
            fd = connect_to(server.port());
            ++reconnects;
          }
          ::send(fd, head.data() + (sent % 20), 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        ++sent;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
      }
      for (int fd : fds) ::close(fd);
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));  // let them all arrive
    auto cli = client_for(server.port());
    cli.set_read_timeout(std::chrono::seconds(2));
    const auto start = Clock::now();
    while (Clock::now() - start < kRun) {
      const auto t0 = Clock::now();
      const auto res = cli.Get("/ping");
      if (res && res->status == 200)
        pings.push_back(ms_since(t0));
      else
        ++failed;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    done = true;
    slow.join();
  }
  state.counters["ping_p50_ms"] = percentile(pings, 0.5);
  state.counters["ping_p99_ms"] = percentile(pings, 0.99);
  state.counters["ping_max_ms"] = percentile(pings, 1.0);
  state.counters["pings"] = static_cast<double>(pings.size());
  state.counters["failed"] = static_cast<double>(failed);
  state.counters["reconnects"] = static_cast<double>(reconnects);
}
BENCHMARK(BM_PingUnderSlowHeads)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
