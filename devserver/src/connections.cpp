#include "devserver/connections.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

namespace devserver {
namespace {

constexpr int kSliceMs = 20;  // how often a wait looks at the clock and the halt flag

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

// The connection as the library reads and writes it: reads end at the request's deadline,
// writes after a time-out of their own; both end when the server halts.
class ArrivingStream final : public httplib::Stream {
 public:
  enum class Head { Complete, Closed, Late, TooLarge };

  ArrivingStream(socket_t sock, const Clock& clock, std::int64_t deadline_ms,
                 const ArrivalLimits& limits, const std::atomic<bool>& halted)
      : sock_(sock), clock_(clock), deadline_ms_(deadline_ms), limits_(limits), halted_(halted) {}

  // Reads until the head's blank line is in; `head` is the head without it.
  Head read_head(std::string& head) {
    for (;;) {
      if (const std::size_t end = buffer_.find("\r\n\r\n"); end != std::string::npos) {
        if (end > limits_.max_head_bytes) return Head::TooLarge;
        head = buffer_.substr(0, end);
        return Head::Complete;
      }
      if (buffer_.size() > limits_.max_head_bytes) return Head::TooLarge;
      if (!wait_readable()) return late_ ? Head::Late : Head::Closed;
      char chunk[4096];
      const ssize_t n = ::recv(sock_, chunk, sizeof chunk, 0);
      if (n <= 0) return Head::Closed;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  bool late() const { return late_; }

  bool is_readable() const override {
    return taken_ < buffer_.size() || const_cast<ArrivingStream*>(this)->wait_readable();
  }

  // A reply's time-out is real time: it guards against a client that stops reading.
  bool is_writable() const override {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(limits_.write_timeout_ms);
    while (!late_ && !halted_) {
      pollfd ready{sock_, POLLOUT, 0};
      if (::poll(&ready, 1, kSliceMs) > 0) return (ready.revents & POLLOUT) != 0;
      if (std::chrono::steady_clock::now() >= until) return false;
    }
    return false;
  }

  ssize_t read(char* ptr, std::size_t size) override {
    if (taken_ < buffer_.size()) {
      const std::size_t n = std::min(size, buffer_.size() - taken_);
      std::memcpy(ptr, buffer_.data() + taken_, n);
      taken_ += n;
      return static_cast<ssize_t>(n);
    }
    if (!wait_readable()) return -1;
    if (size >= 4096) return ::recv(sock_, ptr, size, 0);
    // The library reads the head a byte at a time: fill the buffer and hand out from it.
    char chunk[4096];
    const ssize_t n = ::recv(sock_, chunk, sizeof chunk, 0);
    if (n <= 0) return n;
    buffer_.assign(chunk, static_cast<std::size_t>(n));
    taken_ = 0;
    return read(ptr, size);
  }

  ssize_t write(const char* ptr, std::size_t size) override {
    if (!is_writable()) return -1;
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);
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
  // Waits for bytes to read; false at the deadline (then `late_`), when halted or on a failure.
  bool wait_readable() {
    while (!halted_) {
      if (clock_.now_ms() >= deadline_ms_) {
        late_ = true;
        return false;
      }
      pollfd ready{sock_, POLLIN, 0};
      const int n = ::poll(&ready, 1, kSliceMs);
      if (n > 0) return true;
      if (n < 0 && errno != EINTR) return false;
    }
    return false;
  }

  socket_t sock_;
  const Clock& clock_;
  std::int64_t deadline_ms_;
  const ArrivalLimits& limits_;
  const std::atomic<bool>& halted_;
  std::string buffer_;
  std::size_t taken_ = 0;  // bytes of `buffer_` handed to the library
  bool late_ = false;
};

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
  return {};
}

GuardedServer::GuardedServer(std::shared_ptr<const Clock> clock, ArrivalLimits limits,
                             std::function<void(int, const std::string&)> on_refused)
    : clock_(std::move(clock)), limits_(limits), on_refused_(std::move(on_refused)) {
  set_payload_max_length(limits_.max_body_bytes);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  ArrivingStream stream(sock, *clock_, clock_->now_ms() + limits_.deadline_ms, limits_, halted_);
  std::string head;
  bool served = false;
  switch (stream.read_head(head)) {
    case ArrivingStream::Head::Complete:
      if (const HeadCheck check = check_head(head, limits_.max_body_bytes); check.status != 0) {
        on_refused_(check.status, check.code);
        refuse(sock, check.status, check.code, check.message);
        break;
      }
      {
        bool connection_closed = false;
        served = process_request(stream, /*close_connection=*/true, connection_closed, nullptr);
        if (stream.late()) on_refused_(0, "too_slow");
      }
      break;
    case ArrivingStream::Head::Late:
      on_refused_(0, "too_slow");
      break;
    case ArrivingStream::Head::TooLarge:
      on_refused_(431, "bad_http_request");
      refuse(sock, 431, "bad_http_request", "the request head is too large");
      break;
    case ArrivingStream::Head::Closed:
      break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

}  // namespace devserver
