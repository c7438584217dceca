#include "devserver/connections.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace devserver {
namespace {

constexpr int kSliceMs = 20;  // how often a wait looks at the clock and the halt flag

// Set by a handler on its serving thread: its reply is not written.
thread_local bool t_drop_reply = false;

bool same_name(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

const char* reason(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 431:
      return "Request Header Fields Too Large";
    default:
      return "Error";
  }
}

void address_of(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

// A request read in full, as the library reads it; the reply is written to the connection
// with a time-out of its own for each part, and ends when the server halts.
class ArrivedStream final : public httplib::Stream {
 public:
  ArrivedStream(socket_t sock, std::string_view request, const ArrivalLimits& limits,
                const std::atomic<bool>& halted)
      : sock_(sock), request_(request), limits_(limits), halted_(halted) {}

  bool is_readable() const override { return taken_ < request_.size(); }

  // A reply's time-out is real time: it guards against a client that stops reading.
  bool is_writable() const override {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(limits_.write_timeout_ms);
    while (!halted_) {
      pollfd ready{sock_, POLLOUT, 0};
      if (::poll(&ready, 1, kSliceMs) > 0) return (ready.revents & POLLOUT) != 0;
      if (std::chrono::steady_clock::now() >= until) return false;
    }
    return false;
  }

  ssize_t read(char* ptr, std::size_t size) override {
    const std::size_t n = std::min(size, request_.size() - taken_);
    std::memcpy(ptr, request_.data() + taken_, n);
    taken_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, std::size_t size) override {
    if (t_drop_reply) return -1;
    for (;;) {
      if (!is_writable()) return -1;
      const ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return n;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      address_of(address, ip, port);
  }

  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      address_of(address, ip, port);
  }

  socket_t socket() const override { return sock_; }

 private:
  socket_t sock_;
  std::string_view request_;
  const ArrivalLimits& limits_;
  const std::atomic<bool>& halted_;
  std::size_t taken_ = 0;  // bytes of `request_` handed to the library
};

// Whether a head asks for "100 Continue" before its body; returns the asking line's span.
std::optional<std::pair<std::size_t, std::size_t>> continue_line(std::string_view head) {
  std::size_t start = head.find("\r\n");
  while (start != std::string_view::npos) {
    start += 2;
    const std::size_t end = std::min(head.find("\r\n", start), head.size());
    const std::string_view line = head.substr(start, end - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && same_name(line.substr(0, colon), "Expect") &&
        same_name(trimmed(line.substr(colon + 1)), "100-continue"))
      return std::pair{start, end - start + 2};
    start = end == head.size() ? std::string_view::npos : end;
  }
  return std::nullopt;
}

// Whether the client asks for the connection to end with this request's reply.
bool asks_to_close(std::string_view head) {
  const std::string_view request_line = head.substr(0, head.find("\r\n"));
  bool close = request_line.ends_with("HTTP/1.0");
  std::size_t start = head.find("\r\n");
  while (start != std::string_view::npos) {
    start += 2;
    const std::size_t end = std::min(head.find("\r\n", start), head.size());
    const std::string_view line = head.substr(start, end - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && same_name(line.substr(0, colon), "Connection")) {
      const std::string_view value = trimmed(line.substr(colon + 1));
      if (same_name(value, "close")) return true;
      if (same_name(value, "keep-alive")) close = false;
    }
    start = end == head.size() ? std::string_view::npos : end;
  }
  return close;
}

// The system's largest listen backlog.
int system_backlog() {
  std::ifstream in("/proc/sys/net/core/somaxconn");
  int n = 0;
  return in >> n && n > 0 ? n : SOMAXCONN;
}

// Answers a refused head and closes the connection without reading its body.
void refuse(socket_t sock, int status, const std::string& code, const std::string& message) {
  const std::string body = nlohmann::json{{"code", code}, {"message", message}}.dump();
  const std::string reply =
      "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\nConnection: close\r\n\r\n" + body;
  std::size_t sent = 0;
  while (sent < reply.size()) {
    const ssize_t n =
        ::send(sock, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  // Closing with unread bytes would reset the connection and lose the reply: take in what the
  // client still sends, for a short while.
  ::shutdown(sock, SHUT_WR);
  char sink[4096];
  pollfd ready{sock, POLLIN, 0};
  for (int reads = 0; reads < 64 && ::poll(&ready, 1, 50) > 0; ++reads)
    if (::recv(sock, sink, sizeof sink, 0) <= 0) break;
}

}  // namespace

HeadCheck check_head(std::string_view head, std::size_t max_body_bytes) {
  std::optional<std::uint64_t> length;
  std::size_t start = head.find("\r\n");  // the request line says nothing about the body
  while (start != std::string_view::npos) {
    start += 2;
    const std::size_t end = head.find("\r\n", start);
    const std::string_view line =
        head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (same_name(name, "Transfer-Encoding"))
      return {411, "length_required", "the request body needs a Content-Length"};
    // The HTTP library drops a header without a value, so an empty id would pass as none.
    if (same_name(name, "X-Request-Id") && value.empty())
      return {400, "invalid_request", "header 'X-Request-Id' is empty"};
    if (!same_name(name, "Content-Length")) continue;
    if (value.empty() || value.size() > 18 ||
        value.find_first_not_of("0123456789") != std::string_view::npos)
      return {400, "bad_content_length", "the Content-Length is not a length"};
    std::uint64_t n = 0;
    for (char c : value) n = n * 10 + static_cast<std::uint64_t>(c - '0');
    if (length && *length != n)
      return {400, "bad_content_length", "the Content-Length headers disagree"};
    length = n;
  }
  if (length && *length > max_body_bytes)
    return {413, "payload_too_large", "the request body is too large"};
  HeadCheck sound;
  sound.body_bytes = length.value_or(0);
  return sound;
}

// [SECTION] the doorway ---------------------------------------------------------------------
// One thread watches every connection that is not being served: it reads each request in
// full, drops those that miss their deadline and kept connections past their idle limit, and
// hands complete requests to the serving threads, which give the connection back after the
// reply.

namespace {

// Accepted sockets and connections given back, served in the order they come.
class InlineQueue final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

enum class Phase { Arriving, Idle };
enum class Ending { Kept, Last };  // whether the connection ends after the request being served

struct Connection {
  socket_t sock = -1;
  std::string buffer;  // bytes read and not yet served
  Phase phase = Phase::Arriving;
  std::int64_t deadline_ms = 0;  // Arriving: when the request must be in, on the server's clock
  std::chrono::steady_clock::time_point idle_until;  // Idle: when the connection is closed
  std::uint64_t order = 0;                           // when it last began to wait
  bool peer_done = false;                            // the client sends nothing more
  Ending last = Ending::Kept;
};

}  // namespace

struct GuardedServer::Doorway {
  explicit Doorway(GuardedServer& owner)
      : server(owner),
        limits(owner.limits_),
        pool(static_cast<std::size_t>(std::max(1, owner.limits_.threads))),
        poller(::epoll_create1(EPOLL_CLOEXEC)),
        waker(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (poller < 0 || waker < 0) throw std::runtime_error("cannot watch connections");
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = waker;
    ::epoll_ctl(poller, EPOLL_CTL_ADD, waker, &event);
    thread = std::thread([this] { watch(); });
  }

  ~Doorway() {
    ::close(poller);
    ::close(waker);
  }

  void wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(waker, &one, sizeof one);
  }

  // Takes a connection to watch, from the accepting thread or a serving thread; closes it when
  // the doorway has stopped.
  void give(Connection connection) {
    {
      std::lock_guard lock(mutex);
      if (!stopped) {
        handed.push_back(std::move(connection));
        connection.sock = -1;
      }
    }
    if (connection.sock >= 0)
      drop(connection);
    else
      wake();
  }

  void drop(Connection& connection) {
    ::shutdown(connection.sock, SHUT_RDWR);
    ::close(connection.sock);
    connection.sock = -1;
    --open;
  }

  void watch() {
    auto last_sweep = std::chrono::steady_clock::now();
    std::vector<epoll_event> events(256);
    while (!server.halted_) {
      const int n = ::epoll_wait(poller, events.data(), static_cast<int>(events.size()), kSliceMs);
      take_handed();
      for (int i = 0; i < n; ++i) {
        const int fd = events[static_cast<std::size_t>(i)].data.fd;
        if (fd == waker) {
          std::uint64_t count = 0;
          [[maybe_unused]] const ssize_t r = ::read(waker, &count, sizeof count);
          continue;
        }
        const auto it = waiting.find(fd);
        if (it != waiting.end()) receive(it);
      }
      const auto now = std::chrono::steady_clock::now();
      if (now - last_sweep >= std::chrono::milliseconds(kSliceMs)) {
        last_sweep = now;
        sweep(now);
      }
    }
    std::vector<Connection> left;
    {
      std::lock_guard lock(mutex);
      stopped = true;
      left.swap(handed);
    }
    for (Connection& c : left) drop(c);
    for (auto& [fd, c] : waiting) drop(c);
    waiting.clear();
  }

  void take_handed() {
    std::vector<Connection> taken;
    {
      std::lock_guard lock(mutex);
      taken.swap(handed);
    }
    for (Connection& c : taken) {
      c.order = ++order;
      const socket_t fd = c.sock;
      epoll_event event{};
      event.events = EPOLLIN | EPOLLRDHUP;
      event.data.fd = fd;
      ::epoll_ctl(poller, EPOLL_CTL_ADD, fd, &event);
      waiting.emplace(fd, std::move(c));
      if (open > limits.max_connections) make_room();
      if (const auto again = waiting.find(fd); again != waiting.end()) advance(again);
    }
  }

  // Closes the connection that has waited longest, kept ones before arriving ones.
  void make_room() {
    auto oldest = waiting.end();
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
      if (oldest == waiting.end()) {
        oldest = it;
        continue;
      }
      const auto rank = [](const Connection& c) {
        return std::pair{c.phase == Phase::Idle ? 0 : 1, c.order};
      };
      if (rank(it->second) < rank(oldest->second)) oldest = it;
    }
    if (oldest == waiting.end()) return;
    if (oldest->second.phase == Phase::Arriving) server.on_refused_(0, "too_many_connections");
    forget(oldest);
  }

  using Waiting = std::unordered_map<socket_t, Connection>;

  void forget(Waiting::iterator it) {
    ::epoll_ctl(poller, EPOLL_CTL_DEL, it->first, nullptr);
    drop(it->second);
    waiting.erase(it);
  }

  // The most a connection holds unserved: one request of the largest size.
  std::size_t room() const { return limits.max_head_bytes + 4 + limits.max_body_bytes; }

  void receive(Waiting::iterator it) {
    Connection& c = it->second;
    while (c.buffer.size() < room()) {
      char chunk[16384];
      const std::size_t want = std::min(sizeof chunk, room() - c.buffer.size());
      const ssize_t n = ::recv(c.sock, chunk, want, MSG_DONTWAIT);
      if (n > 0) {
        c.buffer.append(chunk, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n < 0 && errno == EINTR) continue;
      c.peer_done = true;
      break;
    }
    if (c.peer_done) ::epoll_ctl(poller, EPOLL_CTL_DEL, c.sock, nullptr);
    if (!advance(it) && c.peer_done) {
      drop(c);
      waiting.erase(it);
    }
  }

  // Moves a connection on with what it has sent; true when it left for a serving thread.
  bool advance(Waiting::iterator it) {
    Connection& c = it->second;
    if (c.buffer.empty()) return false;
    if (c.phase == Phase::Idle) {
      c.phase = Phase::Arriving;
      c.deadline_ms = server.clock_->now_ms() + limits.deadline_ms;
    }
    const std::size_t end = c.buffer.find("\r\n\r\n");
    if (end == std::string::npos) {
      if (c.buffer.size() <= limits.max_head_bytes) return false;
      refuse_later(it, {431, "bad_http_request", "the request head is too large"});
      return true;
    }
    if (end > limits.max_head_bytes) {
      refuse_later(it, {431, "bad_http_request", "the request head is too large"});
      return true;
    }
    const std::string_view head(c.buffer.data(), end);
    const HeadCheck check = check_head(head, limits.max_body_bytes);
    if (check.status != 0) {
      refuse_later(it, check);
      return true;
    }
    if (c.buffer.size() >= end + 4 + check.body_bytes) {
      c.last = asks_to_close(head) ? Ending::Last : Ending::Kept;
      serve_later(it, end + 4 + check.body_bytes);
      return true;
    }
    // The client waits for this before it sends the body; the library is not asked again.
    if (const auto line = continue_line(head)) {
      constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      ::send(c.sock, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      c.buffer.erase(line->first, line->second);
    }
    return false;
  }

  Connection leave(Waiting::iterator it) {
    ::epoll_ctl(poller, EPOLL_CTL_DEL, it->first, nullptr);
    Connection c = std::move(it->second);
    waiting.erase(it);
    return c;
  }

  void refuse_later(Waiting::iterator it, HeadCheck check) {
    server.on_refused_(check.status, check.code);
    pool.enqueue([this, c = leave(it), check]() mutable {
      refuse(c.sock, check.status, check.code, check.message);
      drop(c);
    });
  }

  void serve_later(Waiting::iterator it, std::size_t length) {
    pool.enqueue([this, c = leave(it), length]() mutable { serve(c, length); });
  }

  // Serves the first `length` bytes of the connection's buffer, then gives it back or closes it.
  void serve(Connection& c, std::size_t length) {
    bool connection_closed = false;
    bool served = false;
    if (!server.halted_) {
      ArrivedStream stream(c.sock, std::string_view(c.buffer.data(), length), limits,
                           server.halted_);
      served = server.serve(stream, c.last == Ending::Last, connection_closed);
    }
    if (!served || connection_closed || c.last == Ending::Last || c.peer_done || server.halted_) {
      drop(c);
      return;
    }
    c.buffer.erase(0, length);
    c.phase = Phase::Idle;
    c.idle_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.idle_ms);
    give(std::move(c));
  }

  void sweep(std::chrono::steady_clock::time_point now) {
    const std::int64_t now_ms = server.clock_->now_ms();
    for (auto it = waiting.begin(); it != waiting.end();) {
      const Connection& c = it->second;
      const bool late = c.phase == Phase::Arriving && now_ms >= c.deadline_ms;
      const bool idle = c.phase == Phase::Idle && now >= c.idle_until;
      if (late) server.on_refused_(0, "too_slow");
      if (!late && !idle) {
        ++it;
        continue;
      }
      const auto next = std::next(it);
      forget(it);
      it = next;
    }
  }

  GuardedServer& server;
  const ArrivalLimits& limits;
  httplib::ThreadPool pool;
  int poller;
  int waker;
  std::thread thread;
  std::mutex mutex;
  std::vector<Connection> handed;  // guarded by `mutex`
  bool stopped = false;            // guarded by `mutex`
  Waiting waiting;                 // the watching thread's own
  std::uint64_t order = 0;
  std::atomic<std::size_t> open{0};
  bool finished = false;
};

GuardedServer::GuardedServer(std::shared_ptr<const Clock> clock, ArrivalLimits limits,
                             std::function<void(int, const std::string&)> on_refused)
    : clock_(std::move(clock)), limits_(limits), on_refused_(std::move(on_refused)) {
  set_payload_max_length(limits_.max_body_bytes);
  set_keep_alive_timeout(std::max(1, limits_.idle_ms / 1000));
  // The library only names this in its reply header; the doorway decides.
  set_keep_alive_max_count(1'000'000);
  new_task_queue = [] { return new InlineQueue; };
  doorway_ = std::make_unique<Doorway>(*this);
}

GuardedServer::~GuardedServer() {
  halt();
  finish();
}

void GuardedServer::widen_backlog() {
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, system_backlog());
}

void GuardedServer::halt() {
  halted_ = true;
  doorway_->wake();
}

void GuardedServer::finish() {
  Doorway& d = *doorway_;
  if (d.finished) return;
  d.finished = true;
  if (d.thread.joinable()) d.thread.join();
  d.pool.shutdown();
}

void GuardedServer::drop_reply() {
  t_drop_reply = true;
}

bool GuardedServer::serve(httplib::Stream& stream, bool close_connection, bool& connection_closed) {
  t_drop_reply = false;
  return process_request(stream, close_connection, connection_closed, nullptr);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  ++doorway_->open;
  int yes = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  Connection c;
  c.sock = sock;
  c.deadline_ms = clock_->now_ms() + limits_.deadline_ms;
  doorway_->give(std::move(c));
  return true;
}

}  // namespace devserver
