// The in-process backend: requests go to handler functions and answers arrive on the
// runtime's clock, so tests decide delays, time-outs and failures without sockets.

#include <curl/curl.h>

#include <fstream>
#include <system_error>

#include "platform/net.hpp"
#include "platform/runtime.hpp"

namespace platform::http {

namespace {

std::string path_of(const std::string& url) {
  std::string out = "/";
  CURLU* u = curl_url();
  if (!u) return out;
  char* path = nullptr;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_PATH, &path, 0) == CURLUE_OK && path)
    out = path;
  curl_free(path);
  curl_url_cleanup(u);
  return out;
}

NetworkEvent event_for(const Transfer& t, Phase phase) {
  NetworkEvent ev;
  ev.url = t.url;
  ev.request_id = t.id;
  ev.phase = phase;
  return ev;
}

// The status stays 0 where no reply had begun, as for a time-out or a refusal; a failure after
// that point passes the reply's own status.
NetworkEvent error_for(const Transfer& t, Failure failure, std::string error, long status = 0) {
  NetworkEvent ev = event_for(t, Phase::Ended);
  ev.is_error = true;
  ev.failure = failure;
  ev.error = std::move(error);
  ev.status = status;
  return ev;
}

// The data goes to a sibling named with ".part" added ("a.png" is written as "a.png.part") and
// takes its final name by rename. Both names lie in the same folder, which keeps the rename within
// one directory.
bool write_whole(const std::filesystem::path& file, const std::string& data) {
  std::filesystem::path part = file;
  part += ".part";
  {
    // The block's end closes the stream and flushes its buffer before the rename.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) {
      out.close();
      std::error_code ec;
      std::filesystem::remove(part, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(part, file, ec);
  if (ec) std::filesystem::remove(part, ec);
  return !ec;
}

}  // namespace

Reply Reply::answer(std::string body, long status) {
  Reply r;
  r.body = std::move(body);
  r.status = status;
  return r;
}

Reply Reply::time_out() {
  Reply r;
  r.outcome = Outcome::TimeOut;
  return r;
}

Reply Reply::refuse() {
  Reply r;
  r.outcome = Outcome::Refuse;
  return r;
}

// Works on a copy, so one base reply can serve several handlers and the calls can be chained:
// Reply::answer("x").after(50).in_steps(4, 10).
Reply Reply::after(double ms) const {
  Reply r = *this;
  r.delay_ms = ms;
  return r;
}

Reply Reply::in_steps(int n, double ms) const {
  Reply r = *this;
  r.steps = std::max(1, n);
  r.step_ms = ms;
  return r;
}

// Names compare without regard to ASCII case, and the first match wins. The sizes are compared
// first because curl_strnequal looks at no more than the given length: without that check
// "Content" would match "Content-Type". An absent header reads the same as an empty one.
std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (key.size() == name.size() && curl_strnequal(key.c_str(), name.data(), name.size()))
      return value;
  return "";
}

// A request between start and its last event. It is shared so that finish and step can keep it
// while a listener runs: the listener may cancel the request, which erases the map entry, and the
// flag then tells them to stop.
struct InProcessBackend::Pending {
  Transfer transfer;
  Reply reply;
  TimerId timer = 0;
  bool cancelled = false;
};

InProcessBackend::InProcessBackend() : alive_(std::make_shared<bool>(true)) {}

// The timer callbacks capture this, so their timers go with the backend. alive_ expires too, which
// the callbacks and the code after a delivery test before using members.
InProcessBackend::~InProcessBackend() {
  for (auto& [id, p] : pending_) runtime().cancel_timer(p->timer);
}

// Matching is on the exact method and path; a second route for the same pair replaces the first.
void InProcessBackend::route(std::string method, std::string path, Handler handler) {
  routes_[{std::move(method), std::move(path)}] = std::move(handler);
}

void InProcessBackend::route_any(Handler handler) {
  any_ = std::move(handler);
}

std::vector<RecordedRequest> InProcessBackend::requests_to(std::string_view path) const {
  std::vector<RecordedRequest> out;
  for (const auto& r : requests_)
    if (r.path == path) out.push_back(r);
  return out;
}

// The handler runs here, at once; its answer waits for the timer. The request is recorded before
// the handler is called, so requests_ also holds those that had no route or whose handler threw.
void InProcessBackend::start(const Transfer& transfer) {
  RecordedRequest rec;
  rec.id = transfer.id;
  rec.method = transfer.method;
  rec.url = transfer.url;
  rec.path = path_of(transfer.url);
  rec.headers = transfer.headers;
  rec.body = transfer.body;
  rec.is_download = transfer.is_download;
  rec.time_ms = runtime().now();
  requests_.push_back(rec);

  auto p = std::make_shared<Pending>();
  p->transfer = transfer;
  auto route = routes_.find({rec.method, rec.path});
  const Handler* handler = route != routes_.end() ? &route->second : (any_ ? &any_ : nullptr);
  // No route gives a 404 and a handler's exception a 500 with its message as the body. Both travel
  // as ordinary answers, not as network failures.
  try {
    p->reply = handler ? (*handler)(rec) : Reply::answer("", 404);
  } catch (const std::exception& e) {
    p->reply = Reply::answer(e.what(), 500);
  }

  double delay = std::max(0.0, p->reply.delay_ms);
  long timeout = transfer.timeout_ms;
  // A delay equal to the limit already times out: with a limit of 1000 ms, 999 answers, while 1000
  // and 1500 both end at 1000. Only delay_ms is compared, not the step_ms waits of a download.
  if (p->reply.outcome == Reply::Outcome::TimeOut ||
      (timeout > 0 && delay >= static_cast<double>(timeout))) {
    p->reply.outcome = Reply::Outcome::TimeOut;
    delay = static_cast<double>(timeout);
  }
  // Stored ahead of the return below, so that a request that never answers can still be cancelled.
  pending_[transfer.id] = p;
  // A time-out without a time limit never answers, as a silent server would.
  if (p->reply.outcome == Reply::Outcome::TimeOut && timeout <= 0) return;

  std::weak_ptr<bool> alive = alive_;
  RequestId id = transfer.id;
  p->timer = runtime().perform_with_delay(delay, [this, alive, id](const TimerEvent&) {
    if (alive.lock()) finish(id);
  });
}

// Sends no event, and an id that is unknown or has already ended is ignored.
void InProcessBackend::cancel(RequestId id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  it->second->cancelled = true;
  runtime().cancel_timer(it->second->timer);
  pending_.erase(it);
}

void InProcessBackend::finish(RequestId id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  // This reference keeps t and r valid after the map entry is erased.
  std::shared_ptr<Pending> p = it->second;
  const Transfer& t = p->transfer;
  const Reply& r = p->reply;

  // Everything but a download with an acceptable answer ends here in a single event. The size
  // limit holds for downloads too; a body of exactly max_bytes passes.
  if (r.outcome != Reply::Outcome::Answer || r.body.size() > t.max_bytes || !t.is_download) {
    // Erased before the event goes out, so a cancel made by the listener finds nothing.
    pending_.erase(it);
    NetworkEvent ev;
    if (r.outcome == Reply::Outcome::TimeOut)
      ev = error_for(t, Failure::TimedOut, "timed out");
    else if (r.outcome == Reply::Outcome::Refuse)
      ev = error_for(t, Failure::ConnectionRefused, "connection refused");
    else if (r.body.size() > t.max_bytes)
      ev = error_for(t, Failure::BodyTooLarge,
                     "reply over " + std::to_string(t.max_bytes) + " bytes", r.status);
    else if (r.cut_after >= 0 && static_cast<std::size_t>(r.cut_after) < r.body.size()) {
      // Short of its announced length the reply is a lost connection, not a reply.
      ev = error_for(t, Failure::Network, "connection lost", r.status);
      ev.bytes_transferred = r.cut_after;
      ev.bytes_estimated = static_cast<std::int64_t>(r.body.size());
    } else {
      ev = event_for(t, Phase::Ended);
      ev.status = r.status;
      ev.response = r.body;
      ev.bytes_transferred = static_cast<std::int64_t>(r.body.size());
      ev.bytes_estimated = static_cast<std::int64_t>(r.body.size());
    }
    deliver(ev);
    return;
  }

  // A download: began, its progress steps, then the file and the end.
  auto size = static_cast<std::int64_t>(r.body.size());
  NetworkEvent began = event_for(t, Phase::Began);
  began.status = r.status;
  began.bytes_estimated = r.length_known ? size : -1;
  std::weak_ptr<bool> alive = alive_;
  deliver(began);
  // The listener may have destroyed the backend or cancelled the request. The order matters:
  // members may be touched only once both tests pass, and p is a local reference.
  if (!alive.lock() || p->cancelled) return;
  step(id, 1);
}

// Step k reports size * k / steps bytes in total: 10 bytes in 3 steps give 3, 6 and 10, so the
// last step lands on the full size. With cut_after 5 the second step reports 5 and the connection
// is then lost.
void InProcessBackend::step(RequestId id, int k) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  std::shared_ptr<Pending> p = it->second;
  const Transfer& t = p->transfer;
  const Reply& r = p->reply;
  const auto size = static_cast<std::int64_t>(r.body.size());
  const int steps = std::max(1, r.steps);
  const std::int64_t upto = size * k / steps;
  const bool cut = r.cut_after >= 0 && upto >= r.cut_after;
  NetworkEvent ev = event_for(t, Phase::Progress);
  ev.status = r.status;
  ev.bytes_estimated = r.length_known ? size : -1;
  ev.bytes_transferred = cut ? r.cut_after : upto;
  std::weak_ptr<bool> alive = alive_;
  // Zero bytes are not reported: an empty body, or a first step that rounds down to nothing (2
  // bytes in 4 steps).
  if (ev.bytes_transferred > 0) {
    deliver(ev);
    if (!alive.lock() || p->cancelled) return;
  }
  if (cut) {
    pending_.erase(id);
    NetworkEvent lost = error_for(t, Failure::Network, "connection lost", r.status);
    lost.bytes_transferred = r.cut_after;
    lost.bytes_estimated = ev.bytes_estimated;
    deliver(lost);
    return;
  }
  if (k < steps) {
    p->timer = runtime().perform_with_delay(std::max(0.0, r.step_ms),
                                            [this, alive, id, k](const TimerEvent&) {
                                              if (alive.lock()) step(id, k + 1);
                                            });
    return;
  }
  pending_.erase(id);
  NetworkEvent ended = ev;
  ended.phase = Phase::Ended;
  ended.bytes_transferred = size;
  // Other statuses write no file, yet end without is_error, so the listener has to look at the
  // status. On success the response holds the file's path, not the body.
  if (r.status >= 200 && r.status < 300) {
    if (write_whole(t.file, r.body)) {
      ended.response = t.file.string();
    } else {
      ended = error_for(t, Failure::File, "cannot write " + t.file.string(), r.status);
    }
  }
  deliver(ended);
}

}  // namespace platform::http
