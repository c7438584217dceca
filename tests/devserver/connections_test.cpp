// Hostile clients of the HTTP side: malformed framing, bodies over the limit, and connections
// that send a byte now and then to hold the server's threads.

#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <regex>

#include "fixture.hpp"

namespace devserver::test {
namespace {

// A bare TCP connection to the server, for requests no HTTP client would send.
class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Sends what it can; the server may have closed the connection already.
  void send(std::string_view bytes) {
    if (!closed_) ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }

  // Takes in what the server sends until it closes the connection or `ms` of real time pass;
  // true once it is closed.
  bool closed_within(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!closed_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      pollfd ready{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
      char chunk[4096];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0)
        closed_ = true;
      else
        received_.append(chunk, static_cast<std::size_t>(n));
    }
    return closed_;
  }

  // Waits (up to 20 s) until the server has sent `text`.
  bool wait_for(std::string_view text) {
    for (int i = 0; i < 1000 && received_.find(text) == std::string::npos && !closed_; ++i)
      closed_within(20);
    return received_.find(text) != std::string::npos;
  }

  // Everything the server sends until it closes the connection (at most 20 s).
  const std::string& read_to_end() {
    EXPECT_TRUE(closed_within(20000)) << "the server held the connection";
    return received_;
  }
  const std::string& received() const { return received_; }
  int fd() const { return fd_; }

 private:
  int fd_;
  std::string received_;
  bool closed_ = false;
};

class ConnectionTest : public ServerTest {
 protected:
  std::unique_ptr<RawConnection> connect() {
    return std::make_unique<RawConnection>(server_->port());
  }

  // Moves the clock past the request deadline until every connection has been closed (or 20 s
  // of real time pass), sending one more byte on each every time, as a slow client would.
  bool drop_all(const std::vector<std::unique_ptr<RawConnection>>& slow) {
    for (int round = 0; round < 1000; ++round) {
      bool open = false;
      for (const auto& c : slow) open = !c->closed_within(5) || open;
      if (!open) return true;
      clock_->advance_ms(request_deadline_ms_ + 1);
      for (const auto& c : slow) c->send("x");
    }
    return false;
  }
};

TEST_F(ConnectionTest, FramingIsCheckedBeforeAnyBodyIsRead) {
  struct Case {
    const char* name;
    std::string head;
    const char* status;
    const char* code;
  };
  const std::string post = "POST /player HTTP/1.1\r\nHost: t\r\n";
  const Case cases[] = {
      {"an expected body over the limit",
       post + "Expect: 100-continue\r\nContent-Length: 262145\r\n\r\n", "413", "payload_too_large"},
      {"a body over the limit", post + "Content-Length: 300000\r\n\r\n", "413",
       "payload_too_large"},
      {"a length that is not a number", post + "Content-Length: abc\r\n\r\n", "400",
       "bad_content_length"},
      {"a negative length", post + "Content-Length: -1\r\n\r\n", "400", "bad_content_length"},
      {"a length past every limit", post + "Content-Length: 99999999999999999999999\r\n\r\n", "400",
       "bad_content_length"},
      {"a length in exponent form", post + "Content-Length: 1e3\r\n\r\n", "400",
       "bad_content_length"},
      {"lengths that disagree", post + "Content-Length: 2\r\ncontent-length: 5\r\n\r\n", "400",
       "bad_content_length"},
      {"a body without a length", post + "Transfer-Encoding: chunked\r\n\r\n", "411",
       "length_required"},
      {"a head past its limit", post + "X-Fill: " + std::string(20000, 'a') + "\r\n\r\n", "431",
       "bad_http_request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto connection = connect();
    connection->send(c.head);
    const std::string& reply = connection->read_to_end();
    EXPECT_EQ(reply.rfind(std::string("HTTP/1.1 ") + c.status + " ", 0), 0u) << reply;
    EXPECT_NE(reply.find(std::string("\"code\":\"") + c.code + "\""), std::string::npos) << reply;
  }
  EXPECT_EQ(query("SELECT count(*) FROM players"), std::vector<std::string>{"0"});
}

TEST_F(ConnectionTest, AnExpectedBodyWithinTheLimitIsAskedForAndServed) {
  const std::string body = json{{"id", "expecting"}}.dump();
  auto connection = connect();
  connection->send("POST /player HTTP/1.1\r\nHost: t\r\nExpect: 100-continue\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n");
  ASSERT_TRUE(connection->wait_for("HTTP/1.1 100 Continue\r\n\r\n")) << connection->received();
  connection->send(body);
  const std::string& reply = connection->read_to_end();
  EXPECT_NE(reply.find("HTTP/1.1 200 "), std::string::npos) << reply;
  EXPECT_NE(reply.find("\"code\":\"success\""), std::string::npos) << reply;
}

TEST_F(ConnectionTest, SixteenSlowConnectionsDoNotStallTheServer) {
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 16; ++i) {
    slow.push_back(connect());
    // Half stall in the head, half in the body.
    slow.back()->send(i % 2
                          ? "POST /player HTTP/1.1\r\nHo"
                          : "POST /player HTTP/1.1\r\nHost: t\r\nContent-Length: 40\r\n\r\n{\"id");
  }
  for (const auto& c : slow) c->send("s");
  EXPECT_EQ(post("/player", {{"id", "patient"}}).code(), "success");

  // Past the deadline each of them is dropped without a reply.
  ASSERT_TRUE(drop_all(slow));
  for (const auto& c : slow) EXPECT_EQ(c->received(), "");
}

TEST_F(ConnectionTest, SlowRequestsHoldingEveryThreadAreDroppedAtTheDeadline) {
  threads_ = 2;
  restart();
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 4; ++i) {
    slow.push_back(connect());
    slow.back()->send(i % 2
                          ? "POST /player HTTP/1.1\r\nHo"
                          : "POST /player HTTP/1.1\r\nHost: t\r\nContent-Length: 40\r\n\r\n{\"id");
  }
  auto patient = std::async(std::launch::async, [&] {
    return post("/player", {{"id", "patient"}});
  });
  ASSERT_TRUE(drop_all(slow));
  ASSERT_EQ(patient.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(patient.get().code(), "success");
  for (const auto& c : slow) EXPECT_EQ(c->received(), "");
}

// The replies a connection has received so far, by status line.
std::vector<std::string> statuses(const std::string& received) {
  std::vector<std::string> out;
  const std::regex status("HTTP/1\\.1 (\\d{3}) ");
  for (auto it = std::sregex_iterator(received.begin(), received.end(), status);
       it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

std::string ping_request(std::string_view extra = "") {
  return "GET /ping HTTP/1.1\r\nHost: t\r\n" + std::string(extra) + "\r\n";
}

TEST_F(ConnectionTest, AConnectionIsKeptForTheNextRequestUntilItIdles) {
  Config c = config();
  c.idle_ms = 200;
  server_.reset();
  server_ = std::make_unique<RunningServer>(c, clock_);

  auto connection = connect();
  connection->send(ping_request());
  ASSERT_TRUE(connection->wait_for("\"success\"")) << connection->received();
  const std::string body = json{{"id", "kept"}}.dump();
  connection->send("POST /player HTTP/1.1\r\nHost: t\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body);
  // Two requests sent at once are answered in order.
  connection->send(ping_request() + ping_request());
  ASSERT_TRUE(connection->wait_for("\"id\"")) << connection->received();
  // Left alone, the connection is closed after its idle limit.
  const std::string& all = connection->read_to_end();
  EXPECT_EQ(statuses(all), (std::vector<std::string>{"200", "200", "200", "200"})) << all;
  EXPECT_NE(all.find("Keep-Alive: timeout="), std::string::npos) << all;
  EXPECT_EQ(all.find("Connection: close"), std::string::npos) << all;
  EXPECT_EQ(query("SELECT count(*) FROM devices WHERE device_id = 'kept'"),
            std::vector<std::string>{"1"});
}

TEST_F(ConnectionTest, AConnectionAskedToCloseIsClosedAfterItsReply) {
  for (const char* ask : {"Connection: close\r\n", ""}) {
    SCOPED_TRACE(ask);
    auto connection = connect();
    const std::string request =
        ask[0] ? ping_request(ask) : "GET /ping HTTP/1.0\r\nHost: t\r\n\r\n";
    connection->send(request + ping_request());
    const std::string& all = connection->read_to_end();
    EXPECT_EQ(statuses(all), std::vector<std::string>{"200"}) << all;
    EXPECT_NE(all.find("Connection: close"), std::string::npos) << all;
  }
}

TEST_F(ConnectionTest, PastTheCapTheLongestWaitingConnectionMakesRoom) {
  Config c = config();
  c.max_connections = 4;
  server_.reset();
  server_ = std::make_unique<RunningServer>(c, clock_);
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 4; ++i) {
    slow.push_back(connect());
    slow.back()->send("POST /player HTTP/1.1\r\nHo");
    // Each is watched before the next arrives, so their order is known.
    auto ping = connect();
    ping->send(ping_request("Connection: close\r\n"));
    ASSERT_TRUE(ping->wait_for("\"success\"")) << "connection " << i;
  }
  EXPECT_EQ(post("/player", {{"id", "patient"}}).code(), "success");
  ASSERT_TRUE(slow.front()->closed_within(20000));
  EXPECT_EQ(slow.front()->received(), "");
  for (std::size_t i = 1; i < slow.size(); ++i) EXPECT_FALSE(slow[i]->closed_within(0)) << i;
}

TEST_F(ConnectionTest, PingsAreAnsweredWhileAThousandSlowConnectionsAreHeld) {
  // Both ends of every connection live in this process.
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < 2200) GTEST_SKIP() << "too few file descriptors";
  threads_ = 2;
  restart();

  std::vector<std::unique_ptr<RawConnection>> slow;
  const auto hold_all = [&] {
    slow.clear();
    for (int i = 0; i < 1000; ++i) {
      slow.push_back(connect());
      slow.back()->send(i % 2 ? "POST /player HTTP/1.1\r\nHo"
                              : "POST /player HTTP/1.1\r\nHost: t\r\nContent-Length: 9\r\n\r\n{");
    }
  };
  const auto pings_answered = [&] {
    for (int i = 0; i < 10; ++i)
      if (get("/ping").code() != "success") return false;
    return true;
  };
  hold_all();
  EXPECT_TRUE(pings_answered());

  // Past the deadline they are dropped, come back and are held again.
  clock_->advance_ms(request_deadline_ms_ + 1);
  for (const auto& c : slow) {
    pollfd ready{c->fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 20000), 1) << "a slow connection was kept past its deadline";
  }
  hold_all();
  EXPECT_TRUE(pings_answered());
  for (const auto& c : slow) EXPECT_FALSE(c->closed_within(0));
}

}  // namespace
}  // namespace devserver::test
