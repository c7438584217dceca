// The front of the HTTP client: checks every request before a backend sees it, keeps the
// listeners and hands events to them on the event thread.

#include "platform/net.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/runtime.hpp"
#include "platform_parts.hpp"

namespace platform::http {}  // namespace platform::http

namespace platform {
// The listeners of the requests in flight and the backend that carries them.
struct detail::NetClient {
  std::unique_ptr<http::Backend> backend;
  std::map<http::RequestId, http::Listener> listeners;
  // The owners' clean-ups, given back when a request ends.
  std::map<http::RequestId, Lifetime::Link> links;
  // Starts at 1, so 0 is not given to a request.
  http::RequestId next_id = 1;
  // Listeners and links go first, so no listener is left to be called while the backend stops its
  // transfers.
  ~NetClient() {
    listeners.clear();
    links.clear();
    backend.reset();  // stops its transfers and removes partial files
  }
};
detail::NetClient* detail::make_net_client() {
  return new NetClient;
}
void detail::destroy(NetClient* p) {
  delete p;
}
}  // namespace platform

namespace platform::http {

namespace {

using Client = detail::NetClient;

Client& client() {
  return detail::need(Platform::current().parts().network, "network");
}

// Makes the curl backend on first use, so a backend set before the first request keeps curl from
// being started.
Backend& backend() {
  Client& c = client();
  if (!c.backend) c.backend = make_curl_backend();
  return *c.backend;
}

// The size test comes first because std::equal reads as many characters of b as a has. tolower
// needs the unsigned char casts, as a negative char would be undefined.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool is_token_char(char ch) {
  return std::isalnum(static_cast<unsigned char>(ch)) ||
         std::strchr("!#$%&'*+-.^_`|~", ch) != nullptr;
}

bool valid_header(const std::pair<std::string, std::string>& h) {
  if (h.first.empty() || !std::all_of(h.first.begin(), h.first.end(), is_token_char)) return false;
  // A line break in a value would begin another header line. The length 3 is spelled out because
  // the set itself contains a NUL.
  return h.second.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// Runs after start has changed the method to upper case, so "post" is accepted as POST.
bool valid_method(const std::string& m) {
  return !m.empty() && m.size() <= 16 &&
         std::all_of(m.begin(), m.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
}

struct UrlCheck {
  Failure failure = Failure::None;
  std::string error;
};

// Accepts http and https; plain http only for a loopback host.
UrlCheck check_url(const std::string& url) {
  UrlCheck out;
  CURLU* u = curl_url();
  if (!u) return {Failure::BadRequest, "out of memory"};
  char* scheme = nullptr;
  char* host = nullptr;
  // curl's own parser splits the address, so this check and the transfer agree on the host. No
  // default scheme is allowed, so "example.com/x" is malformed, whereas an ftp address parses and
  // is refused further down.
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
      curl_url_get(u, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
    out = {Failure::BadRequest, "malformed address"};
  } else if (iequals(scheme, "https")) {
    // Verified TLS to any host.
  } else if (iequals(scheme, "http")) {
    if (!is_loopback_host(host))
      out = {Failure::InsecureUrl, "plain http is allowed only to a loopback host"};
  } else {
    out = {Failure::BadRequest, "unsupported scheme"};
  }
  // Reached on each path once u exists; curl_free accepts the null pointers left by a failed
  // parse.
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(u);
  return out;
}

bool is_loopback_ipv4(std::string_view host) {
  int parts = 0;
  int first = -1;
  std::size_t i = 0;
  // The equal sign lets a trailing dot, or an empty host, yield an empty part, which is refused.
  while (i <= host.size()) {
    std::size_t j = host.find('.', i);
    if (j == std::string_view::npos) j = host.size();
    std::string_view part = host.substr(i, j - i);
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    for (char ch : part) {
      if (ch < '0' || ch > '9') return false;
      value = value * 10 + (ch - '0');
    }
    if (value > 255) return false;
    if (parts == 0) first = value;
    ++parts;
    i = j + 1;
    if (j == host.size()) break;
  }
  return parts == 4 && first == 127;
}

// The phase is Ended so that deliver drops the listener along with this only event.
NetworkEvent failure_event(RequestId id, const std::string& url, Failure failure,
                           std::string error) {
  NetworkEvent ev;
  ev.is_error = true;
  ev.url = url;
  ev.failure = failure;
  ev.error = std::move(error);
  ev.request_id = id;
  ev.phase = Phase::Ended;
  return ev;
}

// Returns an id even for a request that is refused; the caller hears of the refusal through its
// listener. The first check that fails decides the error.
RequestId start(Transfer t, Listener listener, RequestOptions& options) {
  Client& c = client();
  RequestId id = c.next_id++;
  t.id = id;
  Lifetime* owner = options.owner;
  // The owner is already gone, so nothing is sent and the listener is dropped uncalled.
  if (owner && !owner->alive()) return id;

  std::transform(t.method.begin(), t.method.end(), t.method.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  t.headers = std::move(options.headers);
  if (t.method != "GET" && t.method != "HEAD") t.body = std::move(options.body);
  // A negative timeout becomes 0, which the curl backend takes as no overall limit.
  t.timeout_ms = std::max(0L, options.timeout_ms);

  UrlCheck check = check_url(t.url);
  if (check.failure == Failure::None && !valid_method(t.method))
    check = {Failure::BadRequest, "malformed method"};
  if (check.failure == Failure::None &&
      !std::all_of(t.headers.begin(), t.headers.end(), valid_header))
    check = {Failure::BadRequest, "malformed header"};
  if (check.failure == Failure::None && t.is_download && t.file.empty())
    check = {Failure::BadRequest, "no file named"};

  // Registered before the backend starts, because deliver drops events for ids it doesn't find.
  c.listeners[id] = owner ? Listener(owner->guard(std::move(listener))) : std::move(listener);
  // Ties the request to its owner: the link's clean-up cancels it.
  if (owner) c.links[id] = owner->link([id] { cancel(id); });

  if (check.failure != Failure::None) {
    NetworkEvent ev = failure_event(id, t.url, check.failure, check.error);
    // Posted rather than delivered here, so the caller has the id before its listener runs.
    runtime().post([ev] { deliver(ev); });
    return id;
  }
  backend().start(t);
  return id;
}

}  // namespace

bool is_loopback_host(std::string_view host) {
  if (iequals(host, "localhost")) return true;
  if (is_loopback_ipv4(host)) return true;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    std::string inner(host.substr(1, host.size() - 2));
    in6_addr addr{};
    if (inet_pton(AF_INET6, inner.c_str(), &addr) == 1)
      return std::memcmp(&addr, &in6addr_loopback, sizeof addr) == 0;
  }
  return false;
}

RequestId request(std::string url, std::string method, Listener listener, RequestOptions options) {
  Transfer t;
  t.url = std::move(url);
  t.method = std::move(method);
  // A limit of 0 stands for the default, not for unlimited.
  t.max_bytes = options.max_bytes ? options.max_bytes : kMaxReplyBytes;
  return start(std::move(t), std::move(listener), options);
}

RequestId download(std::string url, std::filesystem::path file, Listener listener,
                   RequestOptions options) {
  Transfer t;
  t.url = std::move(url);
  t.method = "GET";
  t.is_download = true;
  t.file = std::move(file);
  t.max_bytes = options.max_bytes ? options.max_bytes : kMaxDownloadBytes;
  return start(std::move(t), std::move(listener), options);
}

// Ends a request without any event to its listener. An unknown or finished id does nothing, so
// cancelling twice is harmless.
void cancel(RequestId id) {
  Client& c = client();
  c.links.erase(id);
  if (c.listeners.erase(id) == 0) return;
  if (c.backend) c.backend->cancel(id);
}

// Includes refused requests whose failure event is still waiting in the queue.
std::size_t in_flight() {
  return client().listeners.size();
}

// Events for cancelled requests find no listener and vanish here, even when they were posted
// earlier.
void deliver(const NetworkEvent& event) {
  Client& c = client();
  auto it = c.listeners.find(event.request_id);
  if (it == c.listeners.end()) return;
  Listener fn;
  if (event.phase == Phase::Ended) {
    // The entry is removed before the call, so the listener no longer sees its own request in
    // flight.
    fn = std::move(it->second);
    c.listeners.erase(it);
    c.links.erase(event.request_id);
  } else {
    // A copy, since the listener may cancel its own request and so destroy the stored function
    // while it runs.
    fn = it->second;
  }
  if (fn) runtime().guarded([&] { fn(event); });
}

// Requests in flight end silently: their listeners are dropped before the old backend goes.
void set_backend(std::unique_ptr<Backend> next) {
  Client& c = client();
  c.listeners.clear();
  c.links.clear();
  // The old backend stops its transfers and removes partial files as it goes.
  std::unique_ptr<Backend> old = std::move(c.backend);
  c.backend = std::move(next);
  old.reset();
}

void shutdown() {
  set_backend(nullptr);
}

bool wait_for_replies(double ms) {
  Client& c = client();
  // Tests c.backend directly so that waiting doesn't create one. False also covers the case of
  // nothing to wait for.
  return c.backend && !c.listeners.empty() && c.backend->wait(ms);
}

InProcessBackend& use_in_process_backend() {
  auto b = std::make_unique<InProcessBackend>();
  // Taken before the move, which passes on ownership but leaves the object where it is; the
  // reference holds until the backend is replaced.
  InProcessBackend& ref = *b;
  set_backend(std::move(b));
  return ref;
}

}  // namespace platform::http
