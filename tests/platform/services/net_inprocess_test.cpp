// The HTTP front's checks and the in-process backend, all on the virtual clock.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/net.hpp"
#include "platform/runtime.hpp"
#include "support/names.hpp"

namespace fs = std::filesystem;
using namespace platform;
using namespace platform::http;

namespace {

using test_support::test_tag;

class InProcessNet : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime().use_virtual_clock();
    backend_ = &use_in_process_backend();
  }
  void TearDown() override { shutdown(); }

  // Sends a request whose events are collected in `events`.
  RequestId send(std::string url, std::string method = "GET", RequestOptions options = {}) {
    return request(
        std::move(url), std::move(method), [this](const NetworkEvent& ev) { events.push_back(ev); },
        std::move(options));
  }

  InProcessBackend& backend() { return *backend_; }

  std::vector<NetworkEvent> events;

 private:
  InProcessBackend* backend_ = nullptr;
};

TEST_F(InProcessNet, RoutesByMethodAndPathAndFallsBackToCatchAllThen404) {
  backend().route("GET", "/ping", [](const RecordedRequest&) { return Reply::answer("pong"); });
  backend().route("POST", "/ping",
                  [](const RecordedRequest&) { return Reply::answer("posted", 201); });
  send("https://game.example.test/ping");
  send("https://game.example.test/ping?x=1", "POST");
  send("https://game.example.test/other");
  runtime().advance(0);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].response, "pong");
  EXPECT_EQ(events[1].response, "posted");
  EXPECT_EQ(events[1].status, 201);
  EXPECT_EQ(events[2].status, 404);
  EXPECT_FALSE(events[2].is_error);

  backend().route_any([](const RecordedRequest& r) { return Reply::answer("any " + r.path); });
  send("https://game.example.test/other");
  runtime().advance(0);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[3].response, "any /other");
}

TEST_F(InProcessNet, RecordsMethodUrlHeadersAndBodyAndDropsGetBodies) {
  RequestOptions post;
  post.headers = {{"Content-Type", "application/json"}, {"X-Trace", "7"}};
  post.body = R"({"id":"abc"})";
  send("https://game.example.test/client", "post", post);
  RequestOptions get;
  get.body = "ignored";
  send("https://game.example.test/ping", "GET", get);

  ASSERT_EQ(backend().requests().size(), 2u);
  const RecordedRequest& r = backend().requests()[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.url, "https://game.example.test/client");
  EXPECT_EQ(r.path, "/client");
  EXPECT_EQ(r.header("content-type"), "application/json");
  EXPECT_EQ(r.header("X-TRACE"), "7");
  EXPECT_EQ(r.body, R"({"id":"abc"})");
  EXPECT_EQ(backend().requests()[1].body, "");
  EXPECT_EQ(backend().requests_to("/ping").size(), 1u);
}

TEST_F(InProcessNet, NeverCallsTheListenerInsideRequest) {
  backend().route_any([](const RecordedRequest&) { return Reply::answer("{}"); });
  send("https://game.example.test/a");
  EXPECT_TRUE(events.empty());
  runtime().advance(0);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(InProcessNet, DelaysTheAnswerOnTheVirtualClock) {
  backend().route_any([](const RecordedRequest&) { return Reply::answer("late").after(500); });
  send("https://game.example.test/a");
  runtime().advance(499);
  EXPECT_TRUE(events.empty());
  runtime().advance(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].response, "late");
}

struct TimeOutCase {
  const char* name;
  Reply reply;
};
void PrintTo(const TimeOutCase& c, std::ostream* os) {
  *os << c.name;
}

class InProcessTimeOut : public InProcessNet, public ::testing::WithParamInterface<TimeOutCase> {};

TEST_P(InProcessTimeOut, FailsExactlyAtTheRequestsTimeOut) {
  Reply reply = GetParam().reply;
  backend().route_any([reply](const RecordedRequest&) { return reply; });
  RequestOptions o;
  o.timeout_ms = 8000;
  send("https://game.example.test/slow", "POST", o);
  runtime().advance(7999);
  EXPECT_TRUE(events.empty());
  runtime().advance(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].is_error);
  EXPECT_EQ(events[0].failure, Failure::TimedOut);
  EXPECT_EQ(events[0].status, 0);
  EXPECT_EQ(backend().pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InProcessTimeOut,
    ::testing::Values(TimeOutCase{"silent", Reply::time_out()},
                      TimeOutCase{"slower_than_limit", Reply::answer("x").after(9000)},
                      TimeOutCase{"exactly_at_limit", Reply::answer("x").after(8000)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InProcessNet, RefusesAndAnswersAnyStatus) {
  backend().route("GET", "/refuse", [](const RecordedRequest&) { return Reply::refuse(); });
  backend().route("GET", "/boom",
                  [](const RecordedRequest&) { return Reply::answer("<html>oops</html>", 500); });
  send("https://game.example.test/refuse");
  send("https://game.example.test/boom");
  runtime().advance(0);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].is_error);
  EXPECT_EQ(events[0].failure, Failure::ConnectionRefused);
  EXPECT_FALSE(events[1].is_error);
  EXPECT_EQ(events[1].status, 500);
  EXPECT_EQ(events[1].response, "<html>oops</html>");
}

TEST_F(InProcessNet, BodyOverFourMebibytesIsAnErrorNotATruncatedReply) {
  backend().route("GET", "/big", [](const RecordedRequest&) {
    return Reply::answer(std::string(kMaxReplyBytes + 1, 'x'));
  });
  backend().route("GET", "/edge", [](const RecordedRequest&) {
    return Reply::answer(std::string(kMaxReplyBytes, 'x'));
  });
  send("https://game.example.test/big");
  send("https://game.example.test/edge");
  runtime().advance(0);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].is_error);
  EXPECT_EQ(events[0].failure, Failure::BodyTooLarge);
  EXPECT_EQ(events[0].status, 200);
  EXPECT_TRUE(events[0].response.empty());
  EXPECT_FALSE(events[1].is_error);
  EXPECT_EQ(events[1].response.size(), kMaxReplyBytes);
}

TEST_F(InProcessNet, ABodyCutOffBeforeItsLengthIsALostConnectionNotAReply) {
  Reply cut = Reply::answer(R"({"code":"success","player":{"credits":5}})");
  cut.cut_after = 12;
  backend().route("POST", "/slot_play", [cut](const RecordedRequest&) { return cut; });
  Reply whole = cut;
  whole.cut_after = static_cast<long>(whole.body.size());
  backend().route("POST", "/player", [whole](const RecordedRequest&) { return whole; });
  send("https://game.example.test/slot_play", "POST");
  send("https://game.example.test/player", "POST");
  runtime().advance(0);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].is_error);
  EXPECT_EQ(events[0].failure, Failure::Network);
  EXPECT_EQ(events[0].response, "");
  EXPECT_EQ(events[0].bytes_transferred, 12);
  EXPECT_FALSE(events[1].is_error);
  EXPECT_EQ(events[1].response, whole.body);
}

TEST_F(InProcessNet, CancelledRequestDeliversNothing) {
  backend().route_any([](const RecordedRequest&) { return Reply::answer("x").after(100); });
  RequestId id = send("https://game.example.test/a");
  EXPECT_EQ(in_flight(), 1u);
  cancel(id);
  cancel(id);  // twice is harmless
  runtime().advance(1000);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(in_flight(), 0u);
  EXPECT_EQ(backend().pending(), 0u);
}

TEST_F(InProcessNet, LateReplyToAnEndedOwnerIsDropped) {
  backend().route_any([](const RecordedRequest&) { return Reply::answer("x").after(100); });
  auto owner = std::make_unique<Lifetime>();
  RequestOptions o;
  o.owner = owner.get();
  send("https://game.example.test/a", "GET", o);
  runtime().advance(50);
  owner.reset();
  EXPECT_EQ(in_flight(), 0u);
  runtime().advance(1000);
  EXPECT_TRUE(events.empty());

  Lifetime ended;
  ended.end();
  o.owner = &ended;
  send("https://game.example.test/a", "GET", o);
  runtime().advance(1000);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(in_flight(), 0u);
}

TEST_F(InProcessNet, ListenerMayCancelOrStartRequestsAndAThrowDoesNotStopOthers) {
  backend().route("GET", "/a", [](const RecordedRequest&) { return Reply::answer("a"); });
  backend().route("GET", "/late",
                  [](const RecordedRequest&) { return Reply::answer("late").after(10); });
  backend().route_any([](const RecordedRequest&) { return Reply::answer("x"); });
  int nested = 0;
  bool late_arrived = false;
  RequestId late = request("https://game.example.test/late", "GET",
                           [&](const NetworkEvent&) { late_arrived = true; });
  request("https://game.example.test/a", "GET",
          [](const NetworkEvent&) { throw std::runtime_error("listener failed"); });
  request("https://game.example.test/a", "GET", [&](const NetworkEvent&) {
    cancel(late);
    request("https://game.example.test/c", "GET", [&](const NetworkEvent&) { ++nested; });
  });
  runtime().advance(100);
  EXPECT_EQ(nested, 1);
  EXPECT_FALSE(late_arrived);
  EXPECT_EQ(in_flight(), 0u);
}

struct UrlCase {
  const char* url;
  Failure expected;
};
void PrintTo(const UrlCase& c, std::ostream* os) {
  *os << c.url;
}

class UrlCheck : public InProcessNet, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(UrlCheck, PlainHttpOnlyToLoopbackAndNothingSentWhenRefused) {
  backend().route_any([](const RecordedRequest&) { return Reply::answer("ok"); });
  send(GetParam().url);
  bool accepted = GetParam().expected == Failure::None;
  EXPECT_EQ(backend().requests().size(), accepted ? 1u : 0u);
  runtime().advance(0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].is_error, !accepted);
  EXPECT_EQ(events[0].failure, GetParam().expected);
  EXPECT_EQ(events[0].url, GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlCheck,
    ::testing::Values(UrlCase{"http://127.0.0.1:8520/ping", Failure::None},
                      UrlCase{"http://127.4.5.6/ping", Failure::None},
                      UrlCase{"http://localhost:8520/ping", Failure::None},
                      UrlCase{"http://LocalHost/ping", Failure::None},
                      UrlCase{"http://[::1]:8520/ping", Failure::None},
                      UrlCase{"https://game.example.test/ping", Failure::None},
                      UrlCase{"HTTPS://game.example.test/ping", Failure::None},
                      UrlCase{"http://game.example.test/ping", Failure::InsecureUrl},
                      UrlCase{"http://10.0.0.1/ping", Failure::InsecureUrl},
                      UrlCase{"http://128.0.0.1/ping", Failure::InsecureUrl},
                      UrlCase{"http://127.0.0.1.example.test/ping", Failure::InsecureUrl},
                      UrlCase{"http://localhost.example.test/ping", Failure::InsecureUrl},
                      UrlCase{"http://[::2]/ping", Failure::InsecureUrl},
                      UrlCase{"http://[::ffff:10.0.0.1]/ping", Failure::InsecureUrl},
                      UrlCase{"ftp://127.0.0.1/ping", Failure::BadRequest},
                      UrlCase{"file:///etc/passwd", Failure::BadRequest},
                      UrlCase{"not a url", Failure::BadRequest}));

TEST(LoopbackHost, RecognisesOnlyLoopbackForms) {
  struct Case {
    const char* host;
    bool loopback;
  } cases[] = {{"127.0.0.1", true},
               {"127.255.255.254", true},
               {"localhost", true},
               {"[::1]", true},
               {"[0:0:0:0:0:0:0:1]", true},
               {"127.0.0", false},
               {"127.0.0.1.1", false},
               {"127.0.0.256", false},
               {"0127.0.0.1", false},
               {"2130706433", false},
               {"127.0.0.01a", false},
               {"::1", false},
               {"", false},
               {"192.168.1.1", false},
               {"localhost.", false}};
  for (const Case& c : cases) EXPECT_EQ(is_loopback_host(c.host), c.loopback) << c.host;
}

TEST_F(InProcessNet, HeadersThatCouldSplitTheRequestAreRefused) {
  const Headers bad[] = {
      {{"X-A", "1\r\nX-Injected: 1"}}, {{"X A", "1"}}, {{"", "1"}}, {{"X-A:", "1"}}};
  for (const Headers& h : bad) {
    RequestOptions o;
    o.headers = h;
    send("https://game.example.test/a", "GET", o);
  }
  send("https://game.example.test/a", "GE T");
  runtime().advance(0);
  EXPECT_TRUE(backend().requests().empty());
  ASSERT_EQ(events.size(), 5u);
  for (const NetworkEvent& ev : events) EXPECT_EQ(ev.failure, Failure::BadRequest);
}

class InProcessDownload : public InProcessNet {
 protected:
  void SetUp() override {
    InProcessNet::SetUp();
    dir_ = fs::temp_directory_path() /
           ("brimvale-net-" + std::to_string(::getpid()) + "-" + test_tag());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    InProcessNet::TearDown();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(InProcessDownload, WritesTheFileWithBeganProgressEnded) {
  backend().route("GET", "/game/bayrunner-1.0.zip",
                  [](const RecordedRequest&) { return Reply::answer("PK-bytes"); });
  fs::path file = dir_ / "bayrunner-1.0.zip";
  download("https://assets.example.test/game/bayrunner-1.0.zip", file,
           [this](const NetworkEvent& ev) { events.push_back(ev); });
  runtime().advance(0);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].phase, Phase::Began);
  EXPECT_EQ(events[0].bytes_estimated, 8);
  EXPECT_EQ(events[1].phase, Phase::Progress);
  EXPECT_EQ(events[1].bytes_transferred, 8);
  EXPECT_EQ(events[2].phase, Phase::Ended);
  EXPECT_EQ(events[2].status, 200);
  EXPECT_EQ(events[2].response, file.string());
  std::ifstream in(file);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "PK-bytes");
  EXPECT_TRUE(backend().requests()[0].is_download);
}

TEST_F(InProcessDownload, CancelInProgressLeavesNoFile) {
  backend().route_any([](const RecordedRequest&) { return Reply::answer("PK-bytes"); });
  fs::path file = dir_ / "a.zip";
  RequestId id = 0;
  id = download("https://assets.example.test/game/a.zip", file, [&](const NetworkEvent& ev) {
    events.push_back(ev);
    if (ev.phase == Phase::Began) cancel(id);
  });
  runtime().advance(100);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(InProcessDownload, NotFoundEndsWithoutAFile) {
  fs::path file = dir_ / "missing.zip";
  download("https://assets.example.test/game/missing.zip", file,
           [this](const NetworkEvent& ev) { events.push_back(ev); });
  runtime().advance(0);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().phase, Phase::Ended);
  EXPECT_EQ(events.back().status, 404);
  EXPECT_EQ(events.back().response, "");
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(InProcessDownload, StepsSpreadTheBodyOverTimeAndCanHideTheLengthOrDropTheLine) {
  struct Case {
    const char* name;
    Reply reply;
    std::vector<std::int64_t> progress;  // bytes of each progress event
    std::int64_t estimated;
    bool file;
  };
  const Reply body = Reply::answer(std::string(100, 'z')).in_steps(4, 50);
  Reply unknown = body;
  unknown.length_known = false;
  Reply cut = body;
  cut.cut_after = 60;
  for (const Case& c : {Case{"known", body, {25, 50, 75, 100}, 100, true},
                        Case{"no_length", unknown, {25, 50, 75, 100}, -1, true},
                        Case{"cut_off", cut, {25, 50, 60}, 100, false}}) {
    SCOPED_TRACE(c.name);
    events.clear();
    backend().route_any([&c](const RecordedRequest&) { return c.reply; });
    fs::path file = dir_ / (std::string(c.name) + ".zip");
    download("https://assets.example.test/game/x.zip", file,
             [this](const NetworkEvent& ev) { events.push_back(ev); });
    runtime().advance(0);
    ASSERT_EQ(events.size(), 2u);  // began and the first quarter at once
    runtime().advance(49);
    EXPECT_EQ(events.size(), 2u);
    runtime().advance(200);
    std::vector<std::int64_t> progress;
    for (const NetworkEvent& ev : events) {
      EXPECT_EQ(ev.bytes_estimated, c.estimated);
      if (ev.phase == Phase::Progress) progress.push_back(ev.bytes_transferred);
    }
    EXPECT_EQ(progress, c.progress);
    EXPECT_EQ(events.back().phase, Phase::Ended);
    EXPECT_EQ(events.back().is_error, !c.file);
    EXPECT_EQ(fs::exists(file), c.file);
  }
}

}  // namespace
