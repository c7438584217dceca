// The device's services: links (schemes, no shell), pop-ups, exit, push and the no-ops.

#include "platform/system_services.hpp"

#include <gtest/gtest.h>

#include "platform/display.hpp"
#include "platform/runtime.hpp"

using platform::runtime;
using platform::ServiceCall;
using platform::SystemServices;

namespace {

// The spawner is replaced by one that only notes the command line, so no test starts a real
// program. The tests then compare three things: what a call returns, what would have been started,
// and what the log says.
class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime().use_virtual_clock();
    // Headless runs don't start an opener, so the mode must be off for the spawner to be reached.
    platform::set_headless(false);
    sys.set_spawner([this](const std::vector<std::string>& argv) {
      spawned.push_back(argv);
      // Returning true reports that the program started, which the log shows as "opened".
      return true;
    });
  }
  void TearDown() override {
    sys.reset();
    // The headless switch belongs to the process and not to this object, so a test that turned it
    // on must not pass it to the next.
    platform::set_headless(false);
    platform::stage().clear();
  }
  SystemServices sys;
  std::vector<std::vector<std::string>> spawned;
};

// One link, with whether it may reach the opener. The name becomes part of the test's name.
struct UrlCase {
  const char* name;
  const char* url;
  bool allowed;
};
// Its name in test output.
void PrintTo(const UrlCase& c, std::ostream* os) {
  *os << c.name;
}

class UrlSchemes : public SystemTest, public ::testing::WithParamInterface<UrlCase> {};

// url_allowed() and open_url() must agree on each link. The return value tells whether the link
// was accepted, and the log keeps refused links too.
TEST_P(UrlSchemes, OnlyWebAndMailLinksReachTheOpener) {
  const UrlCase& c = GetParam();
  EXPECT_EQ(platform::url_allowed(c.url), c.allowed);
  EXPECT_EQ(sys.open_url(c.url), c.allowed);
  if (c.allowed) {
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", c.url}));
    EXPECT_EQ(sys.log().back(), (ServiceCall{"open_url", {c.url, "opened"}}));
  } else {
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(sys.log().back(), (ServiceCall{"open_url", {c.url, "refused"}}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, UrlSchemes,
    ::testing::Values(UrlCase{"Https", "https://www.example.test/privacy", true},
                      UrlCase{"Http", "http://127.0.0.1:8520/terms", true},
                      UrlCase{"UpperCaseScheme", "HTTPS://EXAMPLE.TEST/", true},
                      UrlCase{"Mailto", "mailto:support@example.test?subject=Hi", true},
                      UrlCase{"File", "file:///etc/passwd", false},
                      UrlCase{"Javascript", "javascript:alert(1)", false},
                      UrlCase{"JavascriptMixedCase", "JavaScript:alert(1)", false},
                      UrlCase{"Ftp", "ftp://example.test/x", false},
                      UrlCase{"AppStoreScheme", "itms-apps://itunes.example.test/app/id1", false},
                      UrlCase{"SingleSlash", "https:/example.test", false},
                      UrlCase{"NoHost", "https:///etc/passwd", false},
                      UrlCase{"Blank", "https://example.test/a b", false},
                      UrlCase{"Newline", "https://example.test/\n--help", false},
                      UrlCase{"EmptyMailto", "mailto:", false},
                      UrlCase{"NoScheme", "//example.test", false}, UrlCase{"Empty", "", false},
                      UrlCase{"Option", "-h", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemTest, ShellCharactersStayInsideTheOneLinkArgument) {
  // Refused for the blank alone; the next link has similar characters but no blank.
  const std::string url = "https://example.test/?q=1;rm -rf ~";
  EXPECT_FALSE(sys.open_url(url)) << "a blank is refused";
  // A shell would act on the semicolon, the $( ), the pipe and the backticks. The link is accepted
  // because the command is a list of arguments, with no shell to read it.
  const std::string tricky = "https://example.test/?a=1;id&b=$(id)|tee`x`'\"<>";
  EXPECT_TRUE(sys.open_url(tricky));
  // One start and not two: the refused link above didn't reach the spawner.
  ASSERT_EQ(spawned.size(), 1u);
  ASSERT_EQ(spawned[0].size(), 2u);
  EXPECT_EQ(spawned[0][0], "xdg-open");
  EXPECT_EQ(spawned[0][1], tricky);
}

TEST_F(SystemTest, HeadlessRunsRecordLinksAndOpenNothing) {
  platform::set_headless(true);
  // The link still counts as accepted, so callers behave as on a real device. Only the last word
  // of the log entry tells that nothing was opened.
  EXPECT_TRUE(sys.open_url("https://example.test/"));
  EXPECT_TRUE(spawned.empty());
  EXPECT_EQ(sys.log().back(), (ServiceCall{"open_url", {"https://example.test/", "headless"}}));
}

TEST_F(SystemTest, FailedStartIsRecorded) {
  sys.set_spawner([](const std::vector<std::string>&) { return false; });
  // True means that the link was allowed, not that the opener ran. A failed start shows only as
  // "failed" in the log.
  EXPECT_TRUE(sys.open_url("https://example.test/"));
  EXPECT_EQ(sys.log().back(), (ServiceCall{"open_url", {"https://example.test/", "failed"}}));
}

TEST_F(SystemTest, ExitPushStatusBarAndIdleTimerAreRecorded) {
  EXPECT_FALSE(sys.exit_requested());
  sys.set_status_bar(platform::StatusBar::Hidden);
  sys.register_push({"badge", "sound", "alert"});
  sys.set_idle_timer(platform::IdleTimer::Allowed);
  // Only sets a flag and makes a log entry; the process goes on, and whoever runs the main loop
  // has to look at exit_requested().
  sys.request_exit();
  EXPECT_TRUE(sys.exit_requested());
  const std::vector<ServiceCall> expected{{"set_status_bar", {"hidden"}},
                                          {"register_push", {"badge", "sound", "alert"}},
                                          {"set_idle_timer", {"allowed"}},
                                          {"request_exit", {}}};
  // Comparing the whole log checks the order too, and that no call wrote a second entry.
  EXPECT_EQ(sys.log(), expected);
  sys.reset();
  EXPECT_FALSE(sys.exit_requested());
  EXPECT_TRUE(sys.log().empty());
}

// Gives the first open pop-up, or null. Panels already marked as removed are skipped, so a pop-up
// closed a moment ago isn't found.
std::shared_ptr<platform::Group> popup_panel() {
  for (const auto& child : platform::stage().top_layer()->children())
    if (child->name == "popup" && !child->removed())
      return std::static_pointer_cast<platform::Group>(child);
  return nullptr;
}

// Returns the text of the object named popup.message anywhere below root. It is empty if there is
// none, and the last one wins if there are several.
std::string panel_text(const platform::DisplayObject& root) {
  std::string text;
  platform::display::walk(root, [&](const platform::DisplayObject& o, int) {
    if (o.name == "popup.message") text = o.source;
  });
  return text;
}

TEST_F(SystemTest, PopupsAreRecordedAndShownUntilTouched) {
  // Holds a pop-up, the log entry it must leave and the line its panel must show.
  struct Case {
    platform::Popup popup;
    ServiceCall logged;
    std::string text;
  };
  platform::Popup mail;
  mail.kind = platform::PopupKind::Mail;
  mail.subject = "Use my code";
  mail.body = "<html><p>hi</p></html>";
  // Ends up as the last word, "html", of the log entry.
  mail.body_is_html = true;
  platform::Popup share;
  share.kind = platform::PopupKind::Share;
  share.service = "twitter";
  share.message = "Play with me (AB12)";
  share.urls = {"https://www.example.test"};
  platform::Popup rate;
  rate.kind = platform::PopupKind::RateApp;
  rate.ios_app_id = "310664732";
  // The log joins the list into one argument, "google,amazon".
  rate.android_stores = {"google", "amazon"};
  const std::vector<Case> cases{
      {mail,
       {"show_popup", {"mail", "", "Use my code", "<html><p>hi</p></html>", "html"}},
       "E-mail: Use my code"},
      {share,
       {"show_popup", {"share", "twitter", "Play with me (AB12)", "https://www.example.test"}},
       "Share on twitter: Play with me (AB12)"},
      {rate, {"show_popup", {"rate", "310664732", "google,amazon"}}, "Rate this app"},
  };
  // The same services object shows all three in turn, so each must be fully closed before the next
  // one opens.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int closed = 0;
    platform::Popup p = c.popup;
    // The counter belongs to this pass of the loop. The handler runs in the advance() below, while
    // the counter still exists.
    p.on_closed = [&closed] { ++closed; };
    EXPECT_TRUE(sys.can_show_popup(p.kind));
    EXPECT_TRUE(sys.show_popup(p));
    EXPECT_EQ(sys.log().back(), c.logged);
    auto panel = popup_panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel_text(*panel), c.text);
    EXPECT_TRUE(sys.popup_open());
    // The cover is the child that takes the closing touch; finding it by name keeps the test free
    // of screen positions.
    for (const auto& child : panel->children())
      if (child->name == "popup.cover") {
        platform::TouchEvent e;
        e.phase = platform::TouchPhase::Ended;
        child->dispatch_touch(e);
      }
    EXPECT_FALSE(sys.popup_open());
    EXPECT_TRUE(panel->removed());
    EXPECT_EQ(closed, 0) << "the return to the app comes later";
    // The panel closes at the touch, but on_closed is queued and runs here, exactly once.
    runtime().advance(0);
    EXPECT_EQ(closed, 1);
  }
}

TEST_F(SystemTest, ASecondPopupReplacesTheFirst) {
  platform::Popup rate;
  rate.kind = platform::PopupKind::RateApp;
  sys.show_popup(rate);
  // Holding the pointer keeps the first panel readable after it is replaced.
  auto first = popup_panel();
  sys.show_popup(rate);
  EXPECT_TRUE(first->removed());
  // Counts all open pop-ups, because popup_panel() stops at the first and wouldn't notice a second
  // one.
  int open = 0;
  for (const auto& child : platform::stage().top_layer()->children())
    if (child->name == "popup" && !child->removed()) ++open;
  EXPECT_EQ(open, 1);
}

}  // namespace
