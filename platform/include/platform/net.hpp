#pragma once
// The HTTP client: requests with headers, bodies and time-outs, and file downloads with
// progress. Every event reaches its listener on the event thread, never from inside the
// transport. A backend carries the traffic: libcurl in the program, an in-process router in
// tests.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class Lifetime;
}

namespace platform::http {

using RequestId = std::uint64_t;
using Headers = std::vector<std::pair<std::string, std::string>>;

// Largest reply body a request accepts; a longer one fails with Failure::BodyTooLarge.
inline constexpr std::size_t kMaxReplyBytes = 4u << 20;
// Largest file a download writes.
inline constexpr std::size_t kMaxDownloadBytes = 512u << 20;
// Time-out of one request unless its options say otherwise.
inline constexpr long kDefaultTimeoutMs = 30000;

// Where a download stands. Plain requests deliver one event with phase Ended.
enum class Phase { Began, Progress, Ended };

// Why an event is an error.
enum class Failure {
  None,
  Network,            // no connection, name not found, connection lost
  TimedOut,           // the request's time-out passed
  ConnectionRefused,  // nothing listens at the address
  TlsVerification,    // the peer's certificate or host name did not verify
  InsecureUrl,        // plain http to a host that is not loopback; nothing was sent
  BadRequest,         // malformed address, method or header; nothing was sent
  BodyTooLarge,       // the reply or file is over its limit (status holds the reply's status)
  File,               // the download's file could not be written
};

struct NetworkEvent {
  bool is_error = false;
  std::string url;
  // The reply body; for a finished download with a 2xx status, the path of the written file.
  std::string response;
  long status = 0;    // HTTP status, 0 when no reply arrived
  std::string error;  // readable reason when is_error
  Failure failure = Failure::None;
  RequestId request_id = 0;
  Phase phase = Phase::Ended;
  std::int64_t bytes_transferred = 0;
  std::int64_t bytes_estimated = -1;  // -1 when the size is unknown
};

using Listener = std::function<void(const NetworkEvent&)>;

struct RequestOptions {
  Headers headers;
  std::string body;                     // not sent with GET or HEAD
  long timeout_ms = kDefaultTimeoutMs;  // whole exchange; 0 = none (a stalled transfer still fails)
  std::size_t max_bytes = 0;  // 0 = kMaxReplyBytes for requests, kMaxDownloadBytes for downloads
  // When set, the listener runs only while the owner lives, and the request is cancelled
  // when the owner ends.
  Lifetime* owner = nullptr;
};

// Sends a request; its listener later receives exactly one event (unless cancelled).
// Plain http is accepted only for a loopback host; TLS is always verified.
RequestId request(std::string url, std::string method, Listener listener,
                  RequestOptions options = {});

// Fetches `url` into `file` with Began / Progress / Ended events; the file appears only when
// the transfer finished with a 2xx status, and a cancelled or failed download leaves none.
RequestId download(std::string url, std::filesystem::path file, Listener listener,
                   RequestOptions options = {});

// Stops a request or download: no further event reaches its listener and a partial file is
// removed. Unknown or finished ids are ignored.
void cancel(RequestId id);

// Number of requests and downloads still waiting for their last event.
std::size_t in_flight();

// Whether a plain-http URL's host is a loopback address (127.0.0.0/8, localhost, [::1]).
bool is_loopback_host(std::string_view host);

// ---- Backends ---------------------------------------------------------------------------

// One checked transfer as a backend receives it.
struct Transfer {
  RequestId id = 0;
  std::string url;
  std::string method;  // upper case
  Headers headers;
  std::string body;
  long timeout_ms = kDefaultTimeoutMs;
  std::size_t max_bytes = kMaxReplyBytes;
  bool is_download = false;
  std::filesystem::path file;  // downloads
};

// Carries transfers. Implementations report through `deliver`, always on the event thread.
class Backend {
 public:
  virtual ~Backend() = default;
  // Starts a transfer; must not call any listener before returning.
  virtual void start(const Transfer& transfer) = 0;
  // Stops a transfer and removes its partial file; no event for it may follow.
  virtual void cancel(RequestId id) = 0;
  // Waits up to `ms` for news on its transfers and delivers what came. Returns false at
  // once, without waiting, when it has nothing to wait on.
  virtual bool wait(double ms) {
    (void)ms;
    return false;
  }
};

// Hands a backend's event to its request's listener (dropped when the request has ended or
// was cancelled). Event thread only.
void deliver(const NetworkEvent& event);

// Replaces the backend; requests still in flight are cancelled silently.
void set_backend(std::unique_ptr<Backend> backend);
// The libcurl backend: one multi handle for the run, polled on every loop step.
std::unique_ptr<Backend> make_curl_backend();
// Cancels everything and releases the backend (the shell calls it before exit).
void shutdown();
// Waits up to `ms` for replies to the transfers in flight and hands them to their listeners
// as they come (the event loop sleeps here between frames). Returns false at once, without
// waiting, when the backend has nothing in flight to wait on.
bool wait_for_replies(double ms);

// ---- In-process backend for tests -------------------------------------------------------

// What a handler answers.
struct Reply {
  enum class Outcome { Answer, TimeOut, Refuse };
  Outcome outcome = Outcome::Answer;
  long status = 200;
  std::string body;
  double delay_ms = 0;  // virtual time until the answer
  // Downloads only: how the body arrives after `delay_ms`.
  int steps = 1;             // progress events, the body split evenly between them
  double step_ms = 0;        // virtual time between two of them
  bool length_known = true;  // false: no event tells the expected size
  long cut_after = -1;       // >= 0: the connection drops once that many bytes came

  static Reply answer(std::string body, long status = 200);
  static Reply time_out();
  static Reply refuse();
  // The same reply, given after `ms` of runtime time.
  Reply after(double ms) const;
  // The same download reply, its body coming in `n` steps `ms` apart.
  Reply in_steps(int n, double ms) const;
};

struct RecordedRequest {
  RequestId id = 0;
  std::string method;
  std::string url;
  std::string path;  // without the query
  Headers headers;
  std::string body;
  bool is_download = false;
  double time_ms = 0;  // runtime time when it was sent

  // The first header of that name (case-insensitive), or "".
  std::string header(std::string_view name) const;
};

using Handler = std::function<Reply(const RecordedRequest&)>;

// Routes requests to handlers by method and path, on the runtime's clock. A request that
// matches no route and no catch-all gets 404 with an empty body.
class InProcessBackend final : public Backend {
 public:
  InProcessBackend();
  ~InProcessBackend() override;

  // Answers `method` requests to `path` (exact, query ignored). A later route replaces one.
  void route(std::string method, std::string path, Handler handler);
  // Answers every request no route matches.
  void route_any(Handler handler);

  // Every request started, in order.
  const std::vector<RecordedRequest>& requests() const { return requests_; }
  // The requests to one path.
  std::vector<RecordedRequest> requests_to(std::string_view path) const;
  void clear_requests() { requests_.clear(); }
  // Transfers still waiting for their answer.
  std::size_t pending() const { return pending_.size(); }

  void start(const Transfer& transfer) override;
  void cancel(RequestId id) override;

 private:
  void finish(RequestId id);
  void step(RequestId id, int k);  // the k-th progress step of a download
  std::map<std::pair<std::string, std::string>, Handler> routes_;
  Handler any_;
  std::vector<RecordedRequest> requests_;
  struct Pending;
  std::map<RequestId, std::shared_ptr<Pending>> pending_;
  std::shared_ptr<bool> alive_;
};

// Installs a fresh in-process backend and returns it.
InProcessBackend& use_in_process_backend();

}  // namespace platform::http
