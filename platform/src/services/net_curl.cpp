// The libcurl backend: one multi handle for the whole run (so connections are reused), driven
// by a runtime poller and, between frames, by the event loop waiting on its sockets. Curl's
// callbacks only record; events are made and delivered after curl_multi_perform has returned.

#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "platform/net.hpp"
#include "platform/runtime.hpp"

namespace platform::http {

namespace {

// Gives up on a transfer that moves less than a byte per second for this long.
constexpr long kStallSeconds = 30;
// Limits the connecting step alone, also for requests without an overall timeout.
constexpr long kConnectTimeoutMs = 30000;

// State of one transfer. Curl keeps raw pointers to this object, its error buffer and its request
// body, so it must stay at one address and outlive the easy handle; release() therefore comes
// before its destruction.
struct CurlTransfer {
  RequestId id = 0;
  std::string url;
  bool is_download = false;
  std::filesystem::path file;
  // Downloads are written here and renamed to file only on success, so file never holds a partial
  // reply.
  std::filesystem::path part;
  std::FILE* out = nullptr;
  std::string body;
  std::size_t max_bytes = 0;
  std::size_t received = 0;
  // A write callback can only refuse data, which curl reports as a plain write error. This flag
  // and the next keep the real reason for final_event.
  bool too_large = false;
  bool write_failed = false;
  bool headers_done = false;
  bool began_sent = false;
  // The byte count in the latest event, used to skip polls that brought nothing new; -1 before the
  // first.
  std::int64_t reported = -1;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  char error[CURL_ERROR_SIZE] = {};
  std::string request_body;
};

// Whether the address names a loopback host.
bool to_loopback(const std::string& url) {
  // An address that doesn't parse counts as not loopback. The clean-up calls accept null, so they
  // need no checks.
  CURLU* u = curl_url();
  char* host = nullptr;
  bool loopback = u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                  curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && is_loopback_host(host);
  curl_free(host);
  curl_url_cleanup(u);
  return loopback;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<CurlTransfer*>(user);
  std::size_t n = size * count;
  // The whole chunk is refused when it would pass the limit: with a limit of 100 and 90 received,
  // 20 more bytes stop the transfer and none of them are kept. Returning less than n makes curl
  // abort.
  if (t->received + n > t->max_bytes) {
    t->too_large = true;
    return 0;
  }
  if (t->is_download) {
    if (!t->out || std::fwrite(data, 1, n, t->out) != n) {
      t->write_failed = true;
      return 0;
    }
  } else {
    t->body.append(data, n);
  }
  t->received += n;
  return n;
}

// Curl hands over one header line per call, and a blank line ends a block. After "100 Continue"
// the flag is briefly true, then the status line of the real reply clears it.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<CurlTransfer*>(user);
  std::size_t n = size * count;
  if (n == 2 && data[0] == '\r' && data[1] == '\n')
    t->headers_done = true;
  else if (n == 1 && data[0] == '\n')
    t->headers_done = true;
  else
    t->headers_done = false;  // a following response (after 1xx) starts anew
  return n;
}

void remove_quietly(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::remove(p, ec);
}

// Timeouts include the stall limit, which curl reports with the same code. A failed name lookup
// has no case of its own and becomes Network.
Failure classify(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return Failure::TimedOut;
    case CURLE_COULDNT_CONNECT:
      return Failure::ConnectionRefused;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return Failure::TlsVerification;
    case CURLE_FILESIZE_EXCEEDED:
      return Failure::BodyTooLarge;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return Failure::BadRequest;
    default:
      return Failure::Network;
  }
}

class CurlBackend final : public Backend {
 public:
  // libcurl counts its global set-up and clean-up, so each backend holds one of its own.
  CurlBackend() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
  }

  ~CurlBackend() override {
    // The poller's function holds this object, so it goes before anything is torn down.
    runtime().remove_poller(poller_);
    // Easy handles must leave the multi handle before that is cleaned up; unfinished .part files
    // are removed too.
    for (auto& [id, t] : transfers_) release(*t, Keep::Nothing);
    transfers_.clear();
    if (multi_) curl_multi_cleanup(multi_);
    curl_global_cleanup();
  }

  // Failures are not returned but posted as events. A transfer enters the map only after curl has
  // accepted it, so each failing path before that cleans up by itself.
  void start(const Transfer& job) override {
    auto t = std::make_unique<CurlTransfer>();
    t->id = job.id;
    t->url = job.url;
    t->is_download = job.is_download;
    t->max_bytes = job.max_bytes;
    t->request_body = job.body;
    if (job.is_download) {
      t->file = job.file;
      t->part = job.file;
      t->part += ".part";
      t->out = std::fopen(t->part.c_str(), "wb");
      if (!t->out) {
        fail_soon(job, Failure::File, "cannot write " + job.file.string());
        return;
      }
    }
    CURL* e = curl_easy_init();
    if (!multi_ || !e) {
      if (e) curl_easy_cleanup(e);
      // Closes and removes the .part file opened above; with no easy handle set, the multi handle
      // isn't touched.
      release(*t, Keep::Nothing);
      fail_soon(job, Failure::Network, "out of memory");
      return;
    }
    t->easy = e;
    // Redirects are not followed, as curl leaves that off by default: a 302 reaches the listener
    // as the final status.
    curl_easy_setopt(e, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Loopback traffic (the development server, guard values included) never leaves the machine
    // through a proxy of the environment.
    if (to_loopback(job.url)) curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    // Lets curl refuse at once a reply whose announced length is too large; on_write covers
    // replies that announce none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.max_bytes));
    if (job.timeout_ms > 0) {
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, job.timeout_ms);
      // A timeout of 5000 also limits connecting to 5000, while 60000 leaves it at 30000.
      curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(job.timeout_ms, kConnectTimeoutMs));
    } else {
      curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    }
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kStallSeconds);

    if (job.method == "GET") {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (job.method == "HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
      // CURLOPT_POST makes curl send the body, and the custom name changes just the word in the
      // request line, so PUT and the like take the same path.
      if (job.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, job.method.c_str());
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      // Curl does not copy this data, so it points into the transfer, which outlives the job. The
      // explicit size keeps NUL bytes in the body.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request_body.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(t->request_body.size()));
    }

    // Without a Content-Type header curl would label a body as a form.
    bool has_type = false;
    for (const auto& [name, value] : job.headers) {
      if (curl_strequal(name.c_str(), "Accept-Encoding")) {
        // Let curl negotiate and decode, so limits count the decoded bytes.
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, value.c_str());
        continue;
      }
      if (curl_strequal(name.c_str(), "Content-Type")) has_type = true;
      // For curl "Name:" with nothing after it means removing the header; "Name;" is its way to
      // send one with an empty value.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      t->headers = curl_slist_append(t->headers, line.c_str());
    }
    if (!has_type && !t->request_body.empty())
      t->headers = curl_slist_append(t->headers, "Content-Type:");
    // Removes the Expect header, so curl doesn't hold back a larger body to wait for a "100
    // Continue".
    t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
      release(*t, Keep::Nothing);
      fail_soon(job, Failure::Network, "cannot start transfer");
      return;
    }
    // Moving the unique_ptr leaves the object in place, so the pointers given to curl stay valid.
    transfers_[job.id] = std::move(t);
    ensure_poller();
    // Sends at once rather than at the next frame; finished transfers wait for poll().
    int running = 0;
    curl_multi_perform(multi_, &running);
  }

  void cancel(RequestId id) override {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    // Detaches from curl before the erase frees the memory that curl points to. No event is made.
    release(*it->second, Keep::Nothing);
    transfers_.erase(it);
  }

  bool wait(double ms) override {
    if (transfers_.empty()) return false;
    int ready = 0;
    // Returns early once a socket is ready; a negative time counts as 0, a mere check.
    curl_multi_poll(multi_, nullptr, 0, static_cast<int>(std::max(0.0, ms)), &ready);
    poll();  // may deliver, and listeners may replace this backend: nothing after it
    return true;
  }

 private:
  enum class Keep { Nothing, File };

  // Re-registered on every start: a runtime reset drops pollers.
  void ensure_poller() {
    // Removing the former one first keeps a single poller however many transfers start.
    runtime().remove_poller(poller_);
    poller_ = runtime().add_poller([this] { poll(); });
  }

  // Posted, so the listener does not run inside the call that started the request.
  void fail_soon(const Transfer& job, Failure failure, std::string error) {
    NetworkEvent ev;
    ev.is_error = true;
    ev.url = job.url;
    ev.failure = failure;
    ev.error = std::move(error);
    ev.request_id = job.id;
    runtime().post([ev] { deliver(ev); });
  }

  // Detaches the easy handle and closes the file; keeps the finished file or removes it.
  void release(CurlTransfer& t, Keep keep) {
    // The easy handle goes first because it still refers to the header list and the error buffer.
    // Each pointer is cleared after use, so a second call finds nothing to free.
    if (t.easy) {
      curl_multi_remove_handle(multi_, t.easy);
      curl_easy_cleanup(t.easy);
      t.easy = nullptr;
    }
    if (t.headers) {
      curl_slist_free_all(t.headers);
      t.headers = nullptr;
    }
    if (t.out) {
      // fclose writes out what is still buffered, so a full disk may show only here; final_event
      // looks at write_failed again for that reason.
      bool ok = std::fclose(t.out) == 0;
      t.out = nullptr;
      if (!ok) t.write_failed = true;
    }
    if (t.is_download && keep == Keep::Nothing) remove_quietly(t.part);
  }

  // Reads the status and length from the easy handle, so it must run before release(). An unknown
  // length is given as -1.
  NetworkEvent base_event(const CurlTransfer& t, Phase phase) const {
    NetworkEvent ev;
    ev.url = t.url;
    ev.request_id = t.id;
    ev.phase = phase;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    ev.status = status;
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    ev.bytes_estimated = length >= 0 ? static_cast<std::int64_t>(length) : -1;
    ev.bytes_transferred = static_cast<std::int64_t>(t.received);
    return ev;
  }

  // Makes Began once per download, then Progress when the byte count has changed. If 500 bytes are
  // there at the first poll it adds both events; a second poll still at 500 adds none.
  void progress_events(CurlTransfer& t, std::vector<NetworkEvent>& out) {
    if (!t.is_download) return;
    if (!t.began_sent) {
      long status = 0;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      // Interim 1xx replies don't count as the start of the download.
      if (!t.headers_done || status < 200) return;
      t.began_sent = true;
      t.reported = static_cast<std::int64_t>(t.received);
      out.push_back(base_event(t, Phase::Began));
      if (t.received == 0) return;
    } else if (t.reported == static_cast<std::int64_t>(t.received)) {
      return;
    }
    t.reported = static_cast<std::int64_t>(t.received);
    out.push_back(base_event(t, Phase::Progress));
  }

  NetworkEvent final_event(CurlTransfer& t, CURLcode code) {
    // Filled in while the easy handle still exists, since each path below releases it.
    NetworkEvent ev = base_event(t, Phase::Ended);
    // The two flags are tested before the code, because curl would describe both cases as a failed
    // write.
    if (t.too_large || code == CURLE_FILESIZE_EXCEEDED) {
      ev.is_error = true;
      ev.failure = Failure::BodyTooLarge;
      ev.error = "reply over " + std::to_string(t.max_bytes) + " bytes";
    } else if (t.write_failed) {
      ev.is_error = true;
      ev.failure = Failure::File;
      ev.error = "cannot write " + t.file.string();
    } else if (code != CURLE_OK) {
      ev.is_error = true;
      ev.failure = classify(code);
      ev.error = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
      // A status may have arrived before the transfer broke off; it is cleared so that it can't
      // pass for a complete reply.
      ev.status = 0;
    }
    if (ev.is_error) {
      release(t, Keep::Nothing);
      return ev;
    }
    if (!t.is_download) {
      ev.response = std::move(t.body);
      release(t, Keep::Nothing);
      return ev;
    }
    // A text reply is handed over whatever its status, but a download is kept only for 2xx. A 404
    // therefore ends without is_error, with its status, an empty response and no file.
    bool success = ev.status >= 200 && ev.status < 300;
    release(t, success ? Keep::File : Keep::Nothing);
    // Closing the file may have failed just now, after it was marked to be kept, so the .part file
    // is removed here.
    if (t.write_failed) {
      remove_quietly(t.part);
      ev.is_error = true;
      ev.failure = Failure::File;
      ev.error = "cannot write " + t.file.string();
      return ev;
    }
    if (success) {
      std::error_code ec;
      // Both names lie in the same folder, so the rename replaces an older file in one step.
      std::filesystem::rename(t.part, t.file, ec);
      if (ec) {
        remove_quietly(t.part);
        ev.is_error = true;
        ev.failure = Failure::File;
        ev.error = "cannot write " + t.file.string();
        return ev;
      }
      ev.response = t.file.string();
    }
    return ev;
  }

  // Runs from the poller and from wait(). It lets curl work, gathers events in a local list and
  // delivers them last, when neither the map nor curl is in use.
  void poll() {
    if (transfers_.empty()) return;
    int running = 0;
    curl_multi_perform(multi_, &running);

    std::vector<NetworkEvent> out;
    // Runs before the finished transfers are read, so Began and Progress stand ahead of Ended in
    // the list.
    for (auto& [id, t] : transfers_) progress_events(*t, out);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      // Copied now because msg is no longer valid once final_event has removed the handle.
      CURLcode code = msg->data.result;
      CURL* easy = msg->easy_handle;
      auto it = std::find_if(transfers_.begin(), transfers_.end(),
                             [easy](const auto& kv) { return kv.second->easy == easy; });
      if (it == transfers_.end()) continue;
      auto t = std::move(it->second);
      transfers_.erase(it);
      // A download that finished before Began could be made gets another chance here, so Began
      // still comes before Ended when the status is 200 or more.
      if (t->is_download && !t->began_sent && !t->too_large && code == CURLE_OK) {
        t->headers_done = true;
        progress_events(*t, out);
      }
      out.push_back(final_event(*t, code));
    }
    // Listeners may start, cancel or even replace this backend: touch no member from here.
    for (const NetworkEvent& ev : out) deliver(ev);
  }

  CURLM* multi_ = nullptr;
  std::map<RequestId, std::unique_ptr<CurlTransfer>> transfers_;
  // Kept so that the poller can be replaced on each start and removed in the destructor, since its
  // function holds this object.
  ListenerId poller_ = 0;
};

}  // namespace

std::unique_ptr<Backend> make_curl_backend() {
  return std::make_unique<CurlBackend>();
}

}  // namespace platform::http
