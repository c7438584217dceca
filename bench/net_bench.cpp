// Request-to-callback time of the real event loop against a loopback server that stamps its
// own handling time into every reply, so the loop's and the transport's overhead is the
// difference, measured in one run.
//
// BM_RequestToCallback  requests one after another, each sent from the previous one's
//                       callback; counters give the overhead (callback time minus the
//                       server's own time) as median and 90th percentile, in ms.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_main.hpp"
#include "platform/app_loop.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "platform/runtime.hpp"

namespace {

using namespace platform;

double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Answers GET requests on loopback, keeping connections open; each reply's body is the time
// the server spent on it (ms), from the request's last byte to the reply's first.
class LoopbackServer {
 public:
  explicit LoopbackServer(double work_ms) : work_ms_(work_ms) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 8) != 0)
      std::abort();
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  int port() const { return port_; }

 private:
  void serve() {
    while (!stop_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      int one = 1;
      setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::string in;
      char buf[4096];
      for (;;) {
        ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0) break;
        in.append(buf, static_cast<std::size_t>(n));
        std::size_t end = in.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        in.erase(0, end + 4);
        const double t0 = now_ms();
        while (now_ms() - t0 < work_ms_) {
        }
        const std::string body = std::to_string(now_ms() - t0);
        const std::string reply =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        if (write(c, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) break;
      }
      close(c);
    }
  }
  double work_ms_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_RequestToCallback(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LoopbackServer server(0.2);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/ping";
  std::vector<double> overhead, total;
  for (auto _ : state) {
    runtime().use_system_clock();
    http::set_backend(http::make_curl_backend());
    overhead.clear(), total.clear();
    double sent = 0;
    bool failed = false;
    std::function<void()> send = [&] {
      sent = now_ms();
      http::request(url, "GET", [&](const http::NetworkEvent& ev) {
        const double took = now_ms() - sent;
        if (ev.is_error) {
          failed = true;
          return;
        }
        total.push_back(took);
        overhead.push_back(took - std::atof(ev.response.c_str()));
        if (static_cast<int>(total.size()) < count) send();
      });
    };
    AppLoopOptions opt;
    opt.headless = true;
    opt.run_ms = 60000;
    opt.exit_requested = [&] { return failed || static_cast<int>(total.size()) >= count; };
    run_app_loop(opt, send);
    http::shutdown();
    if (failed) state.SkipWithError("a request failed");
  }
  // The first request opens the connection; the rest reuse it.
  if (!overhead.empty()) overhead.erase(overhead.begin());
  state.counters["overhead_median_ms"] = percentile(overhead, 0.5);
  state.counters["overhead_p90_ms"] = percentile(overhead, 0.9);
  state.counters["total_median_ms"] = percentile(total, 0.5);
  state.counters["requests"] = static_cast<double>(total.size());
}
BENCHMARK(BM_RequestToCallback)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run(argc, argv, platform::Clock::System);
}
