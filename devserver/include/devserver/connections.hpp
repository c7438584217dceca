#pragma once

// How requests may arrive: one request per connection, its head and body within a deadline, a
// sound Content-Length within the body limit. The HTTP library bounds only each single read, so
// a client sending a byte a second would hold a serving thread for as long as it likes.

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
  std::int64_t deadline_ms = 5000;  // for head and body, from when a thread takes the connection
  std::size_t max_body_bytes = 256 * 1024;
  std::size_t max_head_bytes = 16 * 1024;
  int write_timeout_ms = 5000;  // for each part of the reply
};

// What the head of a request says about its body, read before the body is.
struct HeadCheck {
  int status = 0;    // 0: the body may be read; else the status to refuse it with
  std::string code;  // the error reply's code
  std::string message;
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

  // Ends every wait for a head or body, for a quick stop; call before stop().
  void halt() { halted_ = true; }

 private:
  bool process_and_close_socket(socket_t sock) override;

  std::shared_ptr<const Clock> clock_;
  ArrivalLimits limits_;
  std::function<void(int, const std::string&)> on_refused_;
  std::atomic<bool> halted_{false};
};

}  // namespace devserver
