// The sandbox social network: scripted logins, the profile and feed requests, logout.

#include "platform/social.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/runtime.hpp"

namespace social = platform::social;
using platform::runtime;

namespace {

// Tests script a Social object, make calls on it, then advance the runtime and look at what the
// listener collected. Answers wait in the runtime until then, so the calls made before an advance
// show up in events in the order they were made.
class SocialTest : public ::testing::Test {
 protected:
  // Under the virtual clock time moves only when a test advances it, so no answer can arrive
  // between two checks.
  void SetUp() override { runtime().use_virtual_clock(); }
  social::Listener sink() {
    // The listener holds a pointer to the fixture, which outlives the Social objects that the test
    // bodies create as locals.
    return [this](const social::Event& e) { events.push_back(e); };
  }
  std::vector<social::Event> events;
};

// One row for each login outcome. Cancelling is not an error, yet it leaves no session, so the two
// flags are independent.
struct LoginCase {
  social::LoginOutcome outcome;
  const char* phase;
  bool is_error;
  bool logged_in;
};
// Its name in test output.
void PrintTo(const LoginCase& c, std::ostream* os) {
  *os << c.phase;
}

class SocialLogins : public SocialTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(SocialLogins, LoginAnswersWithOneSessionEventLater) {
  const LoginCase& c = GetParam();
  social::Social fb;
  fb.set_login_outcome(c.outcome);
  fb.login("829082404503415", {"publish_actions", "email"}, sink());
  // The login call must return before its listener runs. An advance of 0 is then enough, because
  // the answer is queued with no delay.
  EXPECT_TRUE(events.empty());
  runtime().advance(0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "fbconnect");
  EXPECT_EQ(events[0].type, social::EventType::Session);
  EXPECT_EQ(events[0].phase, c.phase);
  EXPECT_EQ(events[0].is_error, c.is_error);
  EXPECT_EQ(fb.logged_in(), c.logged_in);
  // The permissions are joined with commas into a single argument: the two given here become
  // "publish_actions,email".
  EXPECT_EQ(fb.log().at(0),
            (platform::ServiceCall{"login", {"829082404503415", "publish_actions,email"}}));
}

// The phase becomes the suffix of the test name, so phases have to be unique and made only of
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SocialLogins,
    ::testing::Values(LoginCase{social::LoginOutcome::Login, "login", false, true},
                      LoginCase{social::LoginOutcome::Cancelled, "loginCancelled", false, false},
                      LoginCase{social::LoginOutcome::Failed, "loginFailed", true, false}),
    [](const auto& info) { return std::string(info.param.phase); });

TEST_F(SocialTest, FeedPostIsRecordedAndProfileRepliesCarryNameAndEmail) {
  social::Social fb;
  fb.set_profile({"42", "Ana Lima", std::string("ana@example.test")});
  fb.login("app", {"publish_actions", "email"}, sink());
  runtime().advance(0);
  social::Params feed{{"name", "I reached level 5!"},
                      {"link", "https://play.example.test/x"},
                      {"caption", "Brimvale"},
                      {"description", "Come play"},
                      {"picture", "http://127.0.0.1:8520/assets/icon/level-up.png"},
                      {"actions", R"([{"name":"Install","link":"https://play.example.test/x"}])"}};
  // Requests take no listener of their own; their replies go to the one passed to login().
  fb.request("me/feed", "POST", feed);
  fb.request("me", "GET");
  // Only the login answer is here so far: both requests are still queued.
  EXPECT_EQ(events.size(), 1u);
  runtime().advance(0);
  ASSERT_EQ(events.size(), 3u);

  EXPECT_EQ(events[1].type, social::EventType::Request);
  EXPECT_FALSE(events[1].is_error);
  auto post_reply = nlohmann::json::parse(events[1].response);
  // A reply to a post carries an id but no name, while a profile reply has both, so the name tells
  // the two apart.
  EXPECT_FALSE(post_reply.contains("name"));
  EXPECT_TRUE(post_reply.contains("id"));

  auto me = nlohmann::json::parse(events[2].response);
  EXPECT_EQ(me["name"], "Ana Lima");
  EXPECT_EQ(me["email"], "ana@example.test");
  EXPECT_EQ(me["id"], "42");

  ASSERT_EQ(fb.feed_posts().size(), 1u);
  EXPECT_EQ(fb.feed_posts()[0], feed);
  // Entry 0 is the login. A request is logged as path, method and its parameters as JSON text,
  // which is why the last argument is parsed before comparing.
  const auto& logged = fb.log().at(1);
  EXPECT_EQ(logged.name, "request");
  ASSERT_EQ(logged.args.size(), 3u);
  EXPECT_EQ(logged.args[0], "me/feed");
  EXPECT_EQ(logged.args[1], "POST");
  EXPECT_EQ(nlohmann::json::parse(logged.args[2])["picture"], feed["picture"]);
}

TEST_F(SocialTest, ProfileWithoutEmailHasNoEmailField) {
  social::Social fb;
  fb.set_profile({"7", "No Mail", std::nullopt});
  fb.login("app", {}, sink());
  // The request is made before the login answer has been delivered and still succeeds, so callers
  // need not wait for the session event. The method is left out and the profile is returned all
  // the same.
  fb.request("me");
  runtime().advance(0);
  ASSERT_EQ(events.size(), 2u);
  auto me = nlohmann::json::parse(events[1].response);
  EXPECT_EQ(me["name"], "No Mail");
  EXPECT_FALSE(me.contains("email"));
}

TEST_F(SocialTest, RequestsWithoutASessionOrScriptedToFailAreErrors) {
  social::Social fb;
  fb.set_login_outcome(social::LoginOutcome::Cancelled);
  fb.login("app", {}, sink());
  fb.request("me");
  fb.set_login_outcome(social::LoginOutcome::Login);
  fb.login("app", {}, sink());
  fb.set_request_outcome(social::RequestOutcome::Failed);
  fb.request("me");
  // The outcome is switched back before any answer is delivered, yet the second "me" must still
  // fail, so a request's outcome is fixed when the call is made.
  fb.set_request_outcome(social::RequestOutcome::Success);
  fb.request("me/friends", "GET");
  runtime().advance(0);
  // Five calls give five events: cancelled login, refused request, login, scripted failure, and
  // the request for "me/friends".
  ASSERT_EQ(events.size(), 5u);
  EXPECT_TRUE(events[1].is_error);
  EXPECT_TRUE(events[3].is_error);
  // This request has a session and a success outcome, but its path is not one the sandbox answers,
  // so it is an error too.
  EXPECT_TRUE(events[4].is_error);
  EXPECT_TRUE(nlohmann::json::parse(events[4].response).contains("error"));
  EXPECT_TRUE(fb.feed_posts().empty());
}

TEST_F(SocialTest, LogoutEndsTheSession) {
  social::Social fb;
  fb.login("app", {}, sink());
  fb.logout();
  // A second logout is silent: login, logout and the refused request make 3 events, where a
  // repeated logout event would make 4.
  fb.logout();
  fb.request("me");
  runtime().advance(0);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].phase, "logout");
  EXPECT_TRUE(events[2].is_error);
  EXPECT_FALSE(fb.logged_in());
}

TEST_F(SocialTest, SettingsScriptTheNetworkAndBadValuesAreIgnored) {
  social::Social fb;
  fb.configure(
      nlohmann::json::parse(R"({"facebook": {"login": "failed", "name": "Bo", "email": ""}})"));
  EXPECT_EQ(fb.profile().name, "Bo");
  // An empty email in the settings means no email at all, not an email of zero length.
  EXPECT_FALSE(fb.profile().email);
  // Wrong types, a section that is not an object and a root that is not an object each leave the
  // earlier values alone. The name stays "Bo", and the login below still fails as the first call
  // scripted.
  fb.configure(nlohmann::json::parse(R"({"facebook": {"login": 1, "name": null, "email": 5}})"));
  fb.configure(nlohmann::json::parse(R"({"facebook": "login"})"));
  fb.configure(nlohmann::json::parse(R"("services")"));
  EXPECT_EQ(fb.profile().name, "Bo");
  fb.login("app", {}, sink());
  runtime().advance(0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].phase, "loginFailed");
}

TEST_F(SocialTest, ResetAndDestructionDropAnswersOnTheirWay) {
  {
    social::Social fb;
    // This object is destroyed with its answer still queued, so the queue must not call into it or
    // its listener when the clock moves below.
    fb.login("app", {}, sink());
  }
  social::Social fb;
  fb.login("app", {}, sink());
  // Reset drops the queued answer and clears the call log, though the object itself lives on. The
  // single advance that follows checks both this case and the destroyed object.
  fb.reset();
  runtime().advance(0);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(fb.log().empty());
}

}  // namespace
