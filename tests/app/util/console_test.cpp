// The developer console and the memory overlay: idle without developer mode; with it, the
// square, the "`" key, the two panel modes and the server statistics on the in-process network.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/app_fixture.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "platform/native_ui.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "platform/widgets.hpp"
#include "support/harness.hpp"
#include "support/test_folder.hpp"
#include "util/debugger.hpp"
#include "util/developer_console.hpp"

namespace {

namespace fs = std::filesystem;
namespace http = platform::http;
namespace console = app::util::developer_console;
namespace debugger = app::util::debugger;
using nlohmann::json;
using test_support::Visibility;

// Screen points the tests tap: the first lands on the console's square, the second on the open
// panel and clear of the square.
constexpr platform::Point kSquare{30, 30};
constexpr platform::Point kOnPanel{460, 500};

// Default health reply. The three load figures differ from each other, so a figure drawn on the
// wrong row fails the row checks, and as sums of powers of two they print without rounding noise.
const json kHealth = {{"code", "success"},
                      {"result",
                       {{"version", "1.2.3"},
                        {"hostname", "game-7"},
                        {"uptime", 90061},
                        {"freemem", 1024},
                        {"totalmem", 4096},
                        {"load", {0.5, 0.25, 0.125}}}}};

// Fixture for both tools. Each test picks developer mode through load_console or the parameter
// itself, sets up replies with serve, then taps and advances the clock to let the delayed replies
// arrive.
class DeveloperTools : public app_test::AppTest {
 protected:
  void SetUp() override {
    folder_.emplace("brimvale-console-test");
    dir_ = folder_->path();
    app::parameter().url = "https://game.example.test";
  }
  // The console and the overlay are reached through namespace functions, so their state belongs to
  // no fixture object. Both are unloaded here so that a panel or field left open by one test
  // cannot show up in the next.
  void TearDown() override {
    console::unload();
    debugger::unload();
    folder_.reset();
  }

  // The flag has to be set before load, because load is what turns it into a visible or hidden
  // square.
  void load_console(bool developer_mode) {
    app::parameter().developer_mode = developer_mode;
    console::load();
  }

  // Answers `/ping` and `/health_check` after the given delays.
  void serve(double ping_ms, double health_ms, const json& health = kHealth) {
    // The delay is captured by value, since the handler runs long after serve has returned.
    net().route("GET", "/ping", [ping_ms](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success"})").after(ping_ms);
    });
    // The body is serialised now and kept in the lambda. The health argument is only a reference,
    // often to a temporary, and must not be used once serve is over.
    net().route("GET", "/health_check",
                [health_ms, body = health.dump()](const http::RecordedRequest&) {
                  return http::Reply::answer(body).after(health_ms);
                });
  }

  // The text of the value shown on the same row as a label, or "<none>".
  std::string row_value(const std::string& label) {
    auto l = find_text(label);
    if (!l) return "<none>";
    auto v = find_if([&](const platform::DisplayObject& o) {
      auto* t = dynamic_cast<const platform::Text*>(&o);
      return t && t != l.get() && t->y == l->y && t->x == console::kValueX;
    });
    // The cast needs no check, because the predicate above accepted Text objects only.
    return v ? static_cast<const platform::Text&>(*v).text() : "<none>";
  }

 private:
  std::optional<test_support::TestFolder> folder_;
  fs::path dir_;
};

TEST_F(DeveloperTools, WithoutDeveloperModeNothingOpens) {
  serve(0, 0);
  load_console(false);
  ASSERT_NE(console::square(), nullptr);
  EXPECT_FALSE(console::square()->visible);

  // Both ways of opening are tried, the square and the key. Neither may create a panel or send a
  // request, even though replies are ready.
  tap(kSquare);
  key("`");
  advance(100);
  EXPECT_EQ(console::panel(), nullptr);
  EXPECT_TRUE(console::closed());
  EXPECT_TRUE(net().requests().empty());

  debugger::load();
  EXPECT_EQ(debugger::debugField(), nullptr);
  // Searching with Visibility::Any proves that the button was not created at all, rather than
  // created and hidden.
  EXPECT_EQ(find_source("test", Visibility::Any), nullptr);
}

TEST_F(DeveloperTools, SquarePanelAndKeyCycleThroughTheModes) {
  serve(10, 20);
  load_console(true);
  EXPECT_TRUE(console::square()->visible);

  tap(kSquare);  // opens in server mode
  ASSERT_NE(console::panel(), nullptr);
  EXPECT_FALSE(console::client_mode());
  advance(100);
  EXPECT_NE(find_text("Server Stats"), nullptr);
  EXPECT_EQ(net().requests_to("/ping").size(), 1u);
  EXPECT_EQ(net().requests_to("/health_check").size(), 1u);

  // A tap on the panel switches mode, while a tap on the square or the key opens and closes. The
  // mode survives closing, which is why the key further down brings back the client panel.
  tap(kOnPanel);  // reopens in client mode
  EXPECT_TRUE(console::client_mode());
  EXPECT_NE(find_text("Client Stats"), nullptr);
  EXPECT_EQ(find_text("Server Stats"), nullptr);
  EXPECT_EQ(net().requests_to("/ping").size(), 1u);  // client mode asks nothing

  tap(kSquare);  // closes
  EXPECT_EQ(console::panel(), nullptr);
  EXPECT_TRUE(console::closed());

  key("`");  // opens again in the mode last used, and the key is not consumed
  EXPECT_NE(find_text("Client Stats"), nullptr);
  key("`");
  EXPECT_EQ(console::panel(), nullptr);

  key("a");  // other keys do nothing
  EXPECT_EQ(console::panel(), nullptr);
}

TEST_F(DeveloperTools, ServerStatsRows) {
  // The ping answers at 30 ms and the stats at 50 ms, so the delta is already known when the rows
  // are drawn and its row reads 30. With the order reversed the row would read differently, as the
  // ping delta test shows.
  serve(30, 50);
  load_console(true);
  tap(kSquare);
  advance(100);

  struct Row {
    const char* label;
    const char* value;
  } rows[] = {
      {"version", "1.2.3"},     {"hostname", "game-7"}, {"free memory", "1024"},
      {"total memory", "4096"}, {"1 minute", "0.5"},    {"5 minute", "0.25"},
      {"15 minute", "0.125"},   {"ping delta", "30"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(row_value(r.label), r.value) << dump();
  }
  EXPECT_NE(find_text("avg load:"), nullptr);

  // 90,061 s: one day, one hour, one minute, one second, each number in yellow.
  auto uptime = find_text("uptime");
  ASSERT_NE(uptime, nullptr);
  // The number for each unit is looked up by position: on the uptime row, to the right of its word
  // and less than 100 units away. That bound keeps the search from picking up the number of a
  // later unit.
  for (const char* part : {"days", "hours", "minutes", "seconds"}) {
    SCOPED_TRACE(part);
    auto word = find_text(part);
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->y, uptime->y);
    auto number = find_if([&](const platform::DisplayObject& o) {
      auto* t = dynamic_cast<const platform::Text*>(&o);
      return t && t->y == uptime->y && t->x > word->x && t->x < word->x + 100;
    });
    ASSERT_NE(number, nullptr);
    const auto& t = static_cast<const platform::Text&>(*number);
    EXPECT_EQ(t.text(), "1");
    EXPECT_EQ(t.color(), (platform::Color{1, 1, 0, 1}));
  }
}

// Each unit takes what the larger one leaves: 3599 is 59 * 60 + 59, so it stays below an hour, and
// 86400 is exactly one day with zeros after it. A negative uptime gives all zeros instead of
// negative parts.
TEST_F(DeveloperTools, UptimeSplits) {
  struct Case {
    long long seconds;
    console::Uptime expected;
  } cases[] = {
      {90061, {1, 1, 1, 1}},  {59, {0, 0, 0, 59}}, {86400, {1, 0, 0, 0}},
      {3599, {0, 0, 59, 59}}, {-5, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    auto u = console::split_uptime(c.seconds);
    EXPECT_EQ(u.days, c.expected.days);
    EXPECT_EQ(u.hours, c.expected.hours);
    EXPECT_EQ(u.minutes, c.expected.minutes);
    EXPECT_EQ(u.seconds, c.expected.seconds);
  }
}

// The row is filled once, when the stats arrive, and is not refreshed by a later ping. First
// opening: stats at 20 ms find no delta and show NA, then the ping stores 50. Second opening:
// stats at 10 ms show that stored 50, then the ping replaces it with 80.
TEST_F(DeveloperTools, PingDeltaShowsWhatIsKnownWhenTheStatsArrive) {
  load_console(true);
  serve(50, 20);  // the stats come first: nothing measured yet
  tap(kSquare);
  advance(100);
  EXPECT_EQ(row_value("ping delta"), "NA");
  EXPECT_EQ(console::ping_delta(), "50");

  // Closes the panel, so that the next tap on the square is a new opening with new requests.
  tap(kSquare);
  serve(80, 10);  // again first: the earlier opening's delta shows
  tap(kSquare);
  advance(100);
  EXPECT_EQ(row_value("ping delta"), "50");
  EXPECT_EQ(console::ping_delta(), "80");
}

// The two requests fail in different ways and each has its own notice: the ping reply is valid
// JSON whose code is not success, while the health check has an error status and a body that is
// not JSON.
TEST_F(DeveloperTools, FailuresShowTheirNotices) {
  load_console(true);
  net().route("GET", "/ping", [](const http::RecordedRequest&) {
    return http::Reply::answer(R"({"code":"error"})");
  });
  net().route("GET", "/health_check", [](const http::RecordedRequest&) {
    return http::Reply::answer("<html>down</html>", 502);
  });
  tap(kSquare);
  advance(100);
  EXPECT_NE(find_text("ping failed"), nullptr);
  EXPECT_NE(find_text("server not available"), nullptr);
  EXPECT_EQ(find_text("Server Stats"), nullptr);
}

TEST_F(DeveloperTools, MalformedStatsDoNotBreakThePanel) {
  load_console(true);
  // Every field is of the wrong type or far too long, and the memory figures are absent. Bad
  // values leave their rows empty one by one, while the rest of the panel is still built.
  serve(0, 0,
        {{"code", "success"},
         {"result",
          {{"version", json::object()},
           {"hostname", std::string(5000, 'h')},
           {"uptime", "soon"},
           {"load", "high"}}}});
  tap(kSquare);
  advance(100);
  EXPECT_NE(find_text("Server Stats"), nullptr);
  EXPECT_EQ(row_value("version"), "<none>");
  EXPECT_LE(row_value("hostname").size(), 64u);
  // The unit words are drawn even when the uptime is not a number.
  EXPECT_EQ(find_text("seconds") != nullptr, true);
  EXPECT_EQ(row_value("1 minute"), "<none>");
}

TEST_F(DeveloperTools, RepliesAfterClosingAreDropped) {
  serve(200, 200);
  load_console(true);
  tap(kSquare);
  tap(kSquare);  // closed before anything came back
  // Runs well past the 200 ms of both replies, so they do come back, but to a closed panel. Not
  // even the ping delta is stored from them.
  advance(500);
  EXPECT_EQ(find_text("Server Stats", Visibility::Any), nullptr);
  EXPECT_EQ(find_text("ping failed", Visibility::Any), nullptr);
  EXPECT_EQ(console::ping_delta(), std::nullopt);
}

TEST_F(DeveloperTools, MemoryOverlayShowsWhatThePlatformReports) {
  app::parameter().developer_mode = true;
  debugger::load();
  auto field = debugger::debugField();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->x, 600);
  EXPECT_EQ(field->y, 350);
  // Lets the overlay run before its text is read. The platform under test supplies neither figure,
  // so both lines fall back to the wording for a missing value.
  frames(2);
  EXPECT_EQ(field->text(), "MemUsage: KB = not reported\nTexMem: MB = not reported");

  auto button = debugger::testPageBtn();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->label(), "test");
  auto box = button->content_bounds();
  EXPECT_EQ(box.x_min, 900);
  EXPECT_EQ(box.y_min, 600);
  tap(*button);  // goes to a scene that does not exist: refused, nothing breaks
  frames(2);

  debugger::unload();
  EXPECT_TRUE(field->removed());
}

// The first figure is printed as given, in KB. The second is in bytes and is divided by 1048576,
// so 524288 prints as 0.500. Each figure is optional on its own, and a missing one does not affect
// the other line.
TEST_F(DeveloperTools, MemoryTextFormatsFiguresThatExist) {
  struct Case {
    debugger::MemoryFigures figures;
    const char* text;
  } cases[] = {
      {{2048, 3 * 1048576.0}, "MemUsage: KB = 2048.000\nTexMem: MB = 3.000"},
      {{std::nullopt, 524288}, "MemUsage: KB = not reported\nTexMem: MB = 0.500"},
      {{}, "MemUsage: KB = not reported\nTexMem: MB = not reported"},
  };
  for (const auto& c : cases) EXPECT_EQ(debugger::memory_text(c.figures), c.text);
}

}  // namespace
