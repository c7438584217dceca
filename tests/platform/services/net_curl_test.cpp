// The libcurl backend against real servers on loopback: a small HTTP server, a port where
// nothing answers, a closed port and a TLS server with a self-signed certificate.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/net.hpp"
#include "platform/runtime.hpp"
#include "support/names.hpp"

namespace fs = std::filesystem;
using namespace platform;
using namespace platform::http;

namespace {

using test_support::test_tag;

// Runs the event loop until `done` holds; false after 10 s of real time.
template <class Pred>
bool pump(Pred done, double limit_ms = 10000) {
  double start = system_time_ms();
  while (!done()) {
    if (system_time_ms() - start > limit_ms) return false;
    runtime().advance(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A socket bound on loopback; listening ones queue connections that nobody accepts.
class LoopbackSocket {
 public:
  explicit LoopbackSocket(bool listening) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (listening) ::listen(fd_, 8);
  }
  ~LoopbackSocket() { close(); }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd() const { return fd_; }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

struct HttpRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> query;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  int remote_port = 0;
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

struct HttpResponse {
  int status = 200;
  std::string body;
  bool chunked = false;  // send `body` in chunks, without a length
  // Above the body's size: the length announced, then the connection closes after the body.
  std::size_t announced = 0;
  // When set, the body is streamed: each call gives the next chunk, nothing ends it.
  std::function<std::optional<std::string>()> next_chunk;
};

using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A small HTTP/1.1 server on 127.0.0.1 with keep-alive, one thread per connection.
class MiniHttpServer {
 public:
  MiniHttpServer() : socket_(true) {
    accept_thread_ = std::thread([this] { accept_loop(); });
  }
  ~MiniHttpServer() {
    stopping = true;
    accept_thread_.join();
    for (auto& t : connections_) t.join();
  }
  void on(const std::string& method, const std::string& path, HttpHandler handler) {
    std::lock_guard lock(mutex_);
    routes_[{method, path}] = std::move(handler);
  }
  int port() const { return socket_.port(); }
  std::atomic<bool> stopping{false};

 private:
  void accept_loop() {
    while (!stopping) {
      pollfd p{socket_.fd(), POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      sockaddr_in peer{};
      socklen_t len = sizeof peer;
      int fd = ::accept(socket_.fd(), reinterpret_cast<sockaddr*>(&peer), &len);
      if (fd < 0) continue;
      int port = ntohs(peer.sin_port);
      connections_.emplace_back([this, fd, port] {
        serve(fd, port);
        ::close(fd);
      });
    }
  }

  // Reads until `buf` holds `n` bytes; false when the peer went away or the server stops.
  bool fill(int fd, std::string& buf, std::size_t n) {
    char tmp[65536];
    while (buf.size() < n) {
      if (stopping) return false;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t got = ::recv(fd, tmp, sizeof tmp, 0);
      if (got <= 0) return false;
      buf.append(tmp, static_cast<std::size_t>(got));
    }
    return true;
  }

  bool read_head(int fd, std::string& buf, std::string& head) {
    for (;;) {
      std::size_t end = buf.find("\r\n\r\n");
      if (end != std::string::npos) {
        head = buf.substr(0, end);
        buf.erase(0, end + 4);
        return true;
      }
      if (!fill(fd, buf, buf.size() + 1)) return false;
    }
  }

  void serve(int fd, int port) {
    std::string buf;
    for (;;) {
      std::string head;
      if (!read_head(fd, buf, head)) return;
      HttpRequest req;
      req.remote_port = port;
      std::size_t line_end = head.find("\r\n");
      std::string first = head.substr(0, line_end);
      std::size_t sp1 = first.find(' ');
      std::size_t sp2 = first.find(' ', sp1 + 1);
      req.method = first.substr(0, sp1);
      std::string target = first.substr(sp1 + 1, sp2 - sp1 - 1);
      std::size_t q = target.find('?');
      req.path = target.substr(0, q);
      if (q != std::string::npos) {
        std::string rest = target.substr(q + 1);
        std::size_t at = 0;
        while (at <= rest.size()) {
          std::size_t amp = rest.find('&', at);
          if (amp == std::string::npos) amp = rest.size();
          std::string pair = rest.substr(at, amp - at);
          std::size_t eq = pair.find('=');
          if (eq != std::string::npos) req.query[pair.substr(0, eq)] = pair.substr(eq + 1);
          at = amp + 1;
        }
      }
      std::size_t at = line_end == std::string::npos ? head.size() : line_end + 2;
      while (at < head.size()) {
        std::size_t end = head.find("\r\n", at);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(at, end - at);
        std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
          std::size_t v = line.find_first_not_of(' ', colon + 1);
          req.headers[lower(line.substr(0, colon))] = v == std::string::npos ? "" : line.substr(v);
        }
        at = end + 2;
      }
      std::size_t length = 0;
      if (auto it = req.headers.find("content-length"); it != req.headers.end())
        length = std::stoull(it->second);
      if (!fill(fd, buf, length)) return;
      req.body = buf.substr(0, length);
      buf.erase(0, length);

      HttpResponse res;
      HttpHandler handler;
      {
        std::lock_guard lock(mutex_);
        auto r = routes_.find({req.method, req.path});
        if (r != routes_.end()) handler = r->second;
      }
      if (handler)
        handler(req, res);
      else
        res.status = 404;
      if (!respond(fd, res)) return;
    }
  }

  bool respond(int fd, HttpResponse& res) {
    std::string head = "HTTP/1.1 " + std::to_string(res.status) + " X\r\n";
    bool chunked = res.chunked || res.next_chunk;
    head += chunked
                ? "Transfer-Encoding: chunked\r\n"
                : "Content-Length: " + std::to_string(std::max(res.announced, res.body.size())) +
                      "\r\n";
    head += "\r\n";
    if (!send_all(fd, head)) return false;
    auto chunk = [fd](std::string_view data) {
      char size[32];
      std::snprintf(size, sizeof size, "%zx\r\n", data.size());
      return send_all(fd, size) && send_all(fd, data) && send_all(fd, "\r\n");
    };
    if (res.next_chunk) {
      while (auto data = res.next_chunk())
        if (stopping || !chunk(*data)) return false;
      return false;
    }
    if (!chunked) return send_all(fd, res.body) && res.announced <= res.body.size();
    for (std::size_t off = 0; off < res.body.size(); off += 65536)
      if (!chunk(std::string_view(res.body).substr(off, 65536))) return false;
    return send_all(fd, "0\r\n\r\n");
  }

  LoopbackSocket socket_;
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, HttpHandler> routes_;
  std::thread accept_thread_;
  std::vector<std::thread> connections_;
};

struct Seen {
  std::mutex mutex;
  HttpRequest last;
  int requests = 0;
};

std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
  return s;
}

class CurlNet : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime().use_virtual_clock();
    set_backend(make_curl_backend());
    main_thread_ = std::this_thread::get_id();
    dir_ = fs::temp_directory_path() /
           ("brimvale-curl-" + std::to_string(::getpid()) + "-" + test_tag());
    fs::remove_all(dir_);
    fs::create_directories(dir_);

    server_.on("GET", "/ping", [this](const HttpRequest& req, HttpResponse& res) {
      record(req);
      res.body = R"({"code":"success"})";
    });
    server_.on("POST", "/echo", [this](const HttpRequest& req, HttpResponse& res) {
      record(req);
      res.status = 201;
      res.body = req.body;
    });
    server_.on("GET", "/error", [](const HttpRequest&, HttpResponse& res) {
      res.status = 500;
      res.body = "<html>down</html>";
    });
    server_.on("GET", "/port", [](const HttpRequest& req, HttpResponse& res) {
      res.body = std::to_string(req.remote_port);
    });
    // /bytes?n=N&chunked=1 : N bytes of a pattern, with or without a length.
    server_.on("GET", "/bytes", [](const HttpRequest& req, HttpResponse& res) {
      res.body = pattern(std::stoull(req.query.at("n")));
      res.chunked = req.query.count("chunked") && req.query.at("chunked") == "1";
    });
    // Trickles data until the client goes away or the test ends.
    server_.on("GET", "/slow", [this](const HttpRequest&, HttpResponse& res) {
      res.next_chunk = [this, sent = 0]() mutable -> std::optional<std::string> {
        if (server_.stopping || sent++ > 1000) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::string(4096, 'z');
      };
    });
  }

  void TearDown() override {
    shutdown();
    fs::remove_all(dir_);
  }

  void record(const HttpRequest& req) {
    std::lock_guard lock(seen_.mutex);
    seen_.last = req;
    seen_.requests++;
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server_.port()) + path;
  }

  // A listener that keeps every event and checks it arrives on the event thread.
  Listener collect(std::vector<NetworkEvent>& into) {
    return [this, &into](const NetworkEvent& ev) {
      EXPECT_EQ(std::this_thread::get_id(), main_thread_);
      into.push_back(ev);
    };
  }

  // Sends one request and waits for its event.
  NetworkEvent exchange(const std::string& address, const std::string& method,
                        RequestOptions options = {}) {
    std::vector<NetworkEvent> events;
    request(address, method, collect(events), std::move(options));
    EXPECT_TRUE(pump([&] { return !events.empty(); }));
    EXPECT_EQ(events.size(), 1u);
    return events.empty() ? NetworkEvent{} : events[0];
  }

  MiniHttpServer server_;
  Seen seen_;
  std::thread::id main_thread_;
  fs::path dir_;
};

TEST_F(CurlNet, GetCarriesNoBody) {
  NetworkEvent ev = exchange(url("/ping"), "GET");
  EXPECT_FALSE(ev.is_error) << ev.error;
  EXPECT_EQ(ev.status, 200);
  EXPECT_EQ(ev.response, R"({"code":"success"})");
  EXPECT_EQ(ev.url, url("/ping"));
  EXPECT_EQ(ev.phase, Phase::Ended);
  std::lock_guard lock(seen_.mutex);
  EXPECT_EQ(seen_.last.method, "GET");
  EXPECT_EQ(seen_.last.body, "");
  EXPECT_EQ(seen_.last.header("content-length"), "");
  EXPECT_EQ(in_flight(), 0u);
}

TEST_F(CurlNet, PostSendsHeadersAndJsonBody) {
  RequestOptions o;
  o.headers = {{"Content-Type", "application/json"}, {"X-Trace", "t-1"}};
  o.body = R"({"id":"abc","credit":100})";
  NetworkEvent ev = exchange(url("/echo"), "POST", o);
  EXPECT_FALSE(ev.is_error) << ev.error;
  EXPECT_EQ(ev.status, 201);
  EXPECT_EQ(ev.response, R"({"id":"abc","credit":100})");
  std::lock_guard lock(seen_.mutex);
  EXPECT_EQ(seen_.last.method, "POST");
  EXPECT_EQ(seen_.last.header("content-type"), "application/json");
  EXPECT_EQ(seen_.last.header("x-trace"), "t-1");
  EXPECT_EQ(seen_.last.body, R"({"id":"abc","credit":100})");
}

TEST_F(CurlNet, ErrorStatusIsAReplyNotAFailure) {
  NetworkEvent ev = exchange(url("/error"), "GET");
  EXPECT_FALSE(ev.is_error);
  EXPECT_EQ(ev.status, 500);
  EXPECT_EQ(ev.response, "<html>down</html>");
}

TEST_F(CurlNet, ABodyCutOffBeforeItsAnnouncedLengthIsANetworkFailure) {
  server_.on("POST", "/cut", [](const HttpRequest&, HttpResponse& res) {
    res.body = R"({"code":"success","pla)";
    res.announced = 2 * res.body.size();
  });
  RequestOptions o;
  o.body = "{}";
  NetworkEvent ev = exchange(url("/cut"), "POST", o);
  EXPECT_TRUE(ev.is_error);
  EXPECT_EQ(ev.failure, Failure::Network) << ev.error;
  EXPECT_EQ(ev.response, "");
}

TEST_F(CurlNet, ReusesTheConnectionBetweenRequests) {
  NetworkEvent first = exchange(url("/port"), "GET");
  NetworkEvent second = exchange(url("/port"), "GET");
  ASSERT_FALSE(first.is_error);
  EXPECT_EQ(first.response, second.response);
}

TEST_F(CurlNet, TimesOutAtTheGivenTime) {
  LoopbackSocket silent(true);
  RequestOptions o;
  o.timeout_ms = 300;
  double start = system_time_ms();
  NetworkEvent ev =
      exchange("http://127.0.0.1:" + std::to_string(silent.port()) + "/never", "GET", o);
  double took = system_time_ms() - start;
  EXPECT_TRUE(ev.is_error);
  EXPECT_EQ(ev.failure, Failure::TimedOut);
  EXPECT_EQ(ev.status, 0);
  EXPECT_GE(took, 290);
  EXPECT_LT(took, 5000);
}

TEST_F(CurlNet, ConnectionRefused) {
  LoopbackSocket closed(false);
  int port = closed.port();
  closed.close();
  NetworkEvent ev = exchange("http://127.0.0.1:" + std::to_string(port) + "/", "GET");
  EXPECT_TRUE(ev.is_error);
  EXPECT_EQ(ev.failure, Failure::ConnectionRefused);
  EXPECT_FALSE(ev.error.empty());
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  void set(const char* name, const std::string& value) {
    keep(name);
    ::setenv(name, value.c_str(), 1);
  }
  void unset(const char* name) {
    keep(name);
    ::unsetenv(name);
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }

 private:
  void keep(const char* name) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(CurlNet, LoopbackTrafficNeverGoesThroughAProxy) {
  // A proxy that takes connections and never answers: a request sent there would time out.
  LoopbackSocket proxy(true);
  const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.port());
  ScopedEnv env;
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY"})
    env.set(name, proxy_url);
  env.unset("no_proxy");
  env.unset("NO_PROXY");
  for (const std::string& host : {std::string("127.0.0.1"), std::string("localhost")}) {
    SCOPED_TRACE(host);
    RequestOptions o;
    o.timeout_ms = 3000;
    NetworkEvent ev =
        exchange("http://" + host + ":" + std::to_string(server_.port()) + "/ping", "GET", o);
    EXPECT_FALSE(ev.is_error) << ev.error;
    EXPECT_EQ(ev.response, R"({"code":"success"})");
  }
  pollfd p{proxy.fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "a connection reached the proxy";
}

struct BodyCase {
  const char* name;
  std::size_t size;
  bool chunked;
  bool accepted;
};
void PrintTo(const BodyCase& c, std::ostream* os) {
  *os << c.name;
}

class CurlBodyLimit : public CurlNet, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(CurlBodyLimit, BodiesOverFourMebibytesFailWhole) {
  const BodyCase& c = GetParam();
  NetworkEvent ev = exchange(
      url("/bytes?n=" + std::to_string(c.size) + "&chunked=" + (c.chunked ? "1" : "0")), "GET");
  EXPECT_EQ(ev.is_error, !c.accepted) << ev.error;
  if (c.accepted) {
    EXPECT_EQ(ev.response, pattern(c.size));
  } else {
    EXPECT_EQ(ev.failure, Failure::BodyTooLarge);
    EXPECT_EQ(ev.status, 200);
    EXPECT_TRUE(ev.response.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CurlBodyLimit,
                         ::testing::Values(BodyCase{"exactly_4MiB", 4u << 20, false, true},
                                           BodyCase{"exactly_4MiB_chunked", 4u << 20, true, true},
                                           BodyCase{"one_over", (4u << 20) + 1, false, false},
                                           BodyCase{"five_MiB", 5u << 20, false, false},
                                           BodyCase{"five_MiB_chunked", 5u << 20, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurlNet, PlainHttpToANonLoopbackHostIsRefusedBeforeAnyLookup) {
  // ".invalid" never resolves: a lookup would fail as Network, not InsecureUrl.
  NetworkEvent ev = exchange("http://game.example.invalid/ping", "GET");
  EXPECT_TRUE(ev.is_error);
  EXPECT_EQ(ev.failure, Failure::InsecureUrl);
}

// A TLS server whose certificate (for 127.0.0.1) is signed by itself.
class SelfSignedTlsServer {
 public:
  SelfSignedTlsServer() : socket_(true) {
    key_ = EVP_EC_gen("P-256");
    cert_ = X509_new();
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert_, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert_, cert_, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(cert_, san, -1);
    X509_EXTENSION_free(san);
    X509_sign(cert_, key_, EVP_sha256());
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, cert_);
    SSL_CTX_use_PrivateKey(ctx_, key_);
    thread_ = std::thread([this] { serve(); });
  }
  ~SelfSignedTlsServer() {
    if (thread_.joinable()) thread_.join();
    SSL_CTX_free(ctx_);
    X509_free(cert_);
    EVP_PKEY_free(key_);
  }
  int port() const { return socket_.port(); }
  bool handshake_started() const { return handshake_started_; }
  bool got_request() const { return got_request_; }

 private:
  void serve() {
    pollfd p{socket_.fd(), POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return;
    int c = ::accept(socket_.fd(), nullptr, nullptr);
    if (c < 0) return;
    timeval tv{5, 0};
    ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    handshake_started_ = true;
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, c);
    if (SSL_accept(ssl) == 1) {
      char buf[256];
      if (SSL_read(ssl, buf, sizeof buf) > 0) got_request_ = true;
    }
    SSL_free(ssl);
    ::close(c);
  }

  LoopbackSocket socket_;
  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
  SSL_CTX* ctx_ = nullptr;
  std::atomic<bool> handshake_started_{false};
  std::atomic<bool> got_request_{false};
  std::thread thread_;
};

TEST_F(CurlNet, HttpsToASelfSignedLoopbackServerIsRefused) {
  SelfSignedTlsServer tls;
  NetworkEvent ev = exchange("https://127.0.0.1:" + std::to_string(tls.port()) + "/ping", "GET");
  EXPECT_TRUE(ev.is_error);
  EXPECT_EQ(ev.failure, Failure::TlsVerification) << ev.error;
  EXPECT_EQ(ev.status, 0);
  EXPECT_TRUE(tls.handshake_started());
  EXPECT_FALSE(tls.got_request());
}

struct DownloadCase {
  const char* name;
  bool chunked;
};
void PrintTo(const DownloadCase& c, std::ostream* os) {
  *os << c.name;
}

class CurlDownload : public CurlNet, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(CurlDownload, ReportsProgressAndWritesTheFile) {
  const std::size_t size = 3u << 20;
  fs::path file = dir_ / "bayrunner-1.0.zip";
  std::vector<NetworkEvent> events;
  download(url("/bytes?n=" + std::to_string(size) + "&chunked=" + (GetParam().chunked ? "1" : "0")),
           file, collect(events));
  ASSERT_TRUE(pump([&] { return !events.empty() && events.back().phase == Phase::Ended; }));

  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front().phase, Phase::Began);
  EXPECT_EQ(events.front().status, 200);
  std::int64_t expected = GetParam().chunked ? -1 : static_cast<std::int64_t>(size);
  std::int64_t last = 0;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].phase, Phase::Progress);
    EXPECT_GE(events[i].bytes_transferred, last);
    EXPECT_EQ(events[i].bytes_estimated, expected);
    last = events[i].bytes_transferred;
  }
  const NetworkEvent& end = events.back();
  EXPECT_FALSE(end.is_error) << end.error;
  EXPECT_EQ(end.status, 200);
  EXPECT_EQ(end.response, file.string());
  EXPECT_EQ(end.bytes_transferred, static_cast<std::int64_t>(size));

  std::ifstream in(file, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(content == pattern(size));
  EXPECT_FALSE(fs::exists(dir_ / "bayrunner-1.0.zip.part"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CurlDownload,
                         ::testing::Values(DownloadCase{"known_length", false},
                                           DownloadCase{"unknown_length", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurlNet, DownloadWithAnErrorStatusLeavesNoFile) {
  fs::path file = dir_ / "missing.zip";
  std::vector<NetworkEvent> events;
  download(url("/no-such-bundle.zip"), file, collect(events));
  ASSERT_TRUE(pump([&] { return !events.empty() && events.back().phase == Phase::Ended; }));
  EXPECT_FALSE(events.back().is_error);
  EXPECT_EQ(events.back().status, 404);
  EXPECT_EQ(events.back().response, "");
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(CurlNet, CancelledDownloadStopsAndRemovesItsPartialFile) {
  fs::path file = dir_ / "slow.zip";
  std::vector<NetworkEvent> events;
  RequestId id = download(url("/slow"), file, collect(events));
  ASSERT_TRUE(pump([&] {
    return !events.empty() && events.back().phase == Phase::Progress &&
           fs::exists(dir_ / "slow.zip.part");
  }));
  cancel(id);
  std::size_t seen = events.size();
  EXPECT_EQ(in_flight(), 0u);
  // Let the server go on trickling for a while: nothing more may arrive.
  double until = system_time_ms() + 200;
  pump([&] { return system_time_ms() > until; });
  EXPECT_EQ(events.size(), seen);
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(CurlNet, EndedOwnerCancelsItsRequests) {
  std::vector<NetworkEvent> events;
  {
    Lifetime owner;
    RequestOptions o;
    o.owner = &owner;
    download(url("/slow"), dir_ / "owned.zip", collect(events), o);
    ASSERT_TRUE(pump([&] { return !events.empty(); }));
  }
  std::size_t seen = events.size();
  EXPECT_EQ(in_flight(), 0u);
  double until = system_time_ms() + 100;
  pump([&] { return system_time_ms() > until; });
  EXPECT_EQ(events.size(), seen);
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(CurlNet, ManyRequestsInFlightEachGetTheirOwnEvent) {
  std::vector<NetworkEvent> events;
  std::vector<RequestId> ids;
  for (int i = 0; i < 8; ++i) {
    RequestOptions o;
    o.body = "{\"n\":" + std::to_string(i) + "}";
    ids.push_back(request(url("/echo"), "POST", collect(events), o));
  }
  ASSERT_TRUE(pump([&] { return events.size() == 8; }));
  for (const NetworkEvent& ev : events) {
    auto at = std::find(ids.begin(), ids.end(), ev.request_id);
    ASSERT_NE(at, ids.end());
    EXPECT_EQ(ev.response, "{\"n\":" + std::to_string(at - ids.begin()) + "}");
  }
}

// The event loop sleeps in wait_for_replies between frames: replies, and requests sent from
// inside a reply's listener, are carried there without any runtime step.
TEST_F(CurlNet, WaitingForRepliesDeliversThemWithoutAFrame) {
  EXPECT_FALSE(wait_for_replies(1000)) << "nothing in flight: no wait";
  const double frame_time = runtime().now();
  std::vector<NetworkEvent> events;
  request(url("/ping"), "GET", [&](const NetworkEvent& ev) {
    events.push_back(ev);
    request(url("/port"), "GET", collect(events));
  });
  const double give_up = system_time_ms() + 10000;
  while (events.size() < 2 && system_time_ms() < give_up) EXPECT_TRUE(wait_for_replies(100));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].response, R"({"code":"success"})");
  EXPECT_FALSE(events[1].is_error) << events[1].error;
  EXPECT_EQ(runtime().now(), frame_time);
  EXPECT_FALSE(wait_for_replies(1000));
}

}  // namespace
