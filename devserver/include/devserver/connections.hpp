#pragma once

// How requests may arrive: each request's head and body within a deadline, a sound
// Content-Length within the body limit, connections kept between requests for an idle limit. A
// request is read in full by one thread that watches every connection before a serving thread
// takes it, so a client sending a byte a second holds no serving thread at all.

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "devserver/clock.hpp"

namespace devserver {

struct ArrivalLimits {
  std::int64_t deadline_ms = 5000;  // for head and body: from the accept, or the first byte
  std::size_t max_body_bytes = 256 * 1024;
  std::size_t max_head_bytes = 16 * 1024;
  int write_timeout_ms = 5000;         // for each part of the reply
  int threads = 64;                    // requests served at once
  int idle_ms = 5000;                  // real time a kept connection may wait for its next request
  std::size_t max_connections = 4096;  // past it the longest-waiting connection is closed
};

// What the head of a request says about its body, read before the body is.
struct HeadCheck {
  int status = 0;    // 0: the body may be read; else the status to refuse it with
  std::string code;  // the error reply's code
  std::string message;
  std::size_t body_bytes = 0;  // the Content-Length, when the head is sound
};

// Checks the framing headers of a request head (request line and headers, without the blank
// line): every Content-Length holds only digits, several agree, the length is within the limit,
// and no Transfer-Encoding asks for a body of unknown length.
HeadCheck check_head(std::string_view head, std::size_t max_body_bytes);

// An HTTP server that enforces the arrival limits. A request whose head or body is not in by the
// deadline is dropped without a reply; a refused head is answered with its status and the
// connection closed before any body is read. The deadline follows `clock`.
class GuardedServer : public httplib::Server {
 public:
  // `on_refused` is told of each request dropped (status 0) or refused here.
  GuardedServer(std::shared_ptr<const Clock> clock, ArrivalLimits limits,
                std::function<void(int status, const std::string& code)> on_refused);
  ~GuardedServer() override;

  // From a handler: the reply of the request this thread serves is not sent, and its connection
  // is closed without a byte of it.
  static void drop_reply();

  // Lets the bound socket queue as many connections as the system allows; call after binding.
  void widen_backlog();
  // Ends every wait for a request or a reply's progress, for a quick stop; call before stop().
  void halt();
  // After halt(): waits until every connection is closed and every serving thread has ended.
  void finish();

 private:
  struct Doorway;
  bool process_and_close_socket(socket_t sock) override;
  bool serve(httplib::Stream& stream, bool close_connection, bool& connection_closed);

  std::shared_ptr<const Clock> clock_;
  ArrivalLimits limits_;
  std::function<void(int, const std::string&)> on_refused_;
  std::atomic<bool> halted_{false};
  std::unique_ptr<Doorway> doorway_;
};

}  // namespace devserver
