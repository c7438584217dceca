// Social posts against the sandbox social network and the in-process game server.

#include "lib/facebook.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/device.hpp"
#include "platform/display.hpp"
#include "platform/net.hpp"
#include "platform/runtime.hpp"
#include "platform/social.hpp"

namespace {

namespace http = platform::http;
namespace social = platform::social;
namespace facebook = app::lib::facebook;
using nlohmann::json;
using platform::runtime;

// Runs a social post from login to the reported share, with the network, the social service and
// the clock all replaced by ones the test controls. A post calls its started callback at once;
// then, as the virtual clock advances, it logs in, publishes the feed entry if there is one,
// copies the profile into the player data and sends the share to the game server, whose reply
// reaches the last callback. Device, parameters, social service and network are process-wide, so
// setup prepares them and teardown resets them.
class Facebook : public app_test::AppTest {
 protected:
  void SetUp() override {
    runtime().use_virtual_clock();
    net_ = &http::use_in_process_backend();
    // The default answer accepts the share; a test that needs a refusal routes the same path
    // again.
    net_->route("POST", "/player_share", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","player":{"credits":900}})");
    });
    // Copied before the fields below are changed, so that TearDown restores the values from before
    // the test.
    saved_ = app::parameter();
    auto& p = app::parameter();
    p.url = "https://game.example.test";
    p.device_id = "dev-1";
    p.facebook_id = "011253964383095";
    // With the default device, the simulator, a post does nothing, so the tests need a real
    // platform here.
    platform::device::DeviceOptions d;
    d.platform = platform::device::Platform::Android;
    d.model = "Pixel 7";
    platform::device::configure(d);
    social::social().reset();
    social::Profile profile;
    profile.id = "100000000000001";
    profile.name = "Ada Lovelace";
    profile.email = "ada@example.test";
    social::social().set_profile(profile);
    data = std::make_shared<app::Data>();
    // Differs from the profile, so a test can tell whether the post has overwritten the player's
    // data.
    data->player.username = "old name";
    data->player.email = "old@example.test";
  }
  void TearDown() override {
    social::social().reset();
    platform::device::configure({});
    app::parameter() = saved_;
    http::shutdown();
    platform::stage().clear();
  }

  facebook::FeedEntry entry() {
    facebook::FeedEntry e;
    e.name = "I reached level 12";
    e.link = "https://play.example.test/brimvale";
    e.caption = "Brimvale";
    e.description = "Come and play";
    e.picture = "https://assets.example.test/icon/level-up.png";
    // Reads the link, so it has to come after the link is set.
    e.actions = facebook::install_actions(e.link);
    return e;
  }

  http::InProcessBackend& net() { return *net_; }
  std::shared_ptr<app::Data> data;

 private:
  // Points at the backend that http hands out; the fixture does not own it.
  http::InProcessBackend* net_ = nullptr;
  app::Parameter saved_;
};

TEST_F(Facebook, APostLogsInPostsReadsTheProfileAndReportsTheShare) {
  std::vector<std::string> order;
  json shared;
  // The callbacks refer to local variables, so the post has to finish within this test, which the
  // advance below sees to.
  facebook::post(
      data.get(), "level_up", entry(), [&] { order.push_back("started"); },
      [&](const json& reply) {
        order.push_back("shared");
        shared = reply;
      });
  // Started at once, before the login answers.
  EXPECT_EQ(order, (std::vector<std::string>{"started"}));
  // The post has returned but the clock has not moved, so no profile has arrived yet.
  EXPECT_EQ(data->player.username, "old name");
  runtime().advance(50);

  // Stops the test here if nothing was posted, since the next line reads the first element.
  ASSERT_EQ(social::social().feed_posts().size(), 1u);
  const auto& posted = social::social().feed_posts()[0];
  EXPECT_EQ(posted.at("name"), "I reached level 12");
  EXPECT_EQ(posted.at("picture"), "https://assets.example.test/icon/level-up.png");
  // The actions travel as JSON text inside the post, so they are parsed and compared by value, not
  // by spacing or key order.
  EXPECT_EQ(json::parse(posted.at("actions")),
            json::array({{{"name", "Install"}, {"link", "https://play.example.test/brimvale"}}}));

  EXPECT_EQ(data->player.username, "Ada Lovelace");
  EXPECT_EQ(data->player.email, "ada@example.test");
  const auto shares = net().requests_to("/player_share");
  ASSERT_EQ(shares.size(), 1u);  // the feed post's reply reports nothing
  EXPECT_EQ(json::parse(shares[0].body), json({{"id", "dev-1"},
                                               {"share_type", "level_up"},
                                               {"facebook_data",
                                                {{"id", "100000000000001"},
                                                 {"name", "Ada Lovelace"},
                                                 {"email", "ada@example.test"}}}}));
  EXPECT_EQ(order, (std::vector<std::string>{"started", "shared"}));
  // The callback receives the server's whole reply, here the 900 credits from the route in SetUp.
  EXPECT_EQ(shared["player"]["credits"], 900);

  // The login asked for the two permissions with the app id.
  bool saw_login = false;
  // The flag is needed because a log without a login would skip the check in the loop and pass.
  for (const auto& c : social::social().log())
    if (c.name == "login") {
      saw_login = true;
      EXPECT_EQ(c.args.at(0), "011253964383095");
    }
  EXPECT_TRUE(saw_login);
}

TEST_F(Facebook, WithoutAFeedEntryItStillReadsTheProfileAndReportsTheShare) {
  int shares = 0;
  // The started callback is left empty too, which the post has to accept.
  facebook::post(data.get(), "publish_code", std::nullopt, {}, [&](const json&) { ++shares; });
  runtime().advance(50);
  EXPECT_TRUE(social::social().feed_posts().empty());
  EXPECT_EQ(shares, 1);
  EXPECT_EQ(data->player.username, "Ada Lovelace");
}

// The name is still taken over, so a missing email must not stop the rest of the profile or the
// share.
TEST_F(Facebook, AProfileWithoutEmailLeavesTheEmail) {
  social::Profile p = social::social().profile();
  p.email.reset();
  social::social().set_profile(p);
  facebook::post(data.get(), "bonus_collect", entry());
  runtime().advance(50);
  EXPECT_EQ(data->player.username, "Ada Lovelace");
  EXPECT_EQ(data->player.email, "old@example.test");
  EXPECT_EQ(net().requests_to("/player_share").size(), 1u);
}

TEST_F(Facebook, FailuresEndThePostSilently) {
  struct Case {
    const char* what;
    std::function<void()> script;
    // Tells a post that ended before reaching the game server (0) from one the server turned down
    // (1).
    std::size_t share_requests;
  };
  const Case cases[] = {
      {"login cancelled",
       [] { social::social().set_login_outcome(social::LoginOutcome::Cancelled); }, 0},
      {"login failed", [] { social::social().set_login_outcome(social::LoginOutcome::Failed); }, 0},
      {"graph requests fail",
       [] { social::social().set_request_outcome(social::RequestOutcome::Failed); }, 0},
      {"the share is refused",
       [this] {
         net().route("POST", "/player_share", [](const http::RecordedRequest&) {
           return http::Reply::answer(R"({"code":"error"})");
         });
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the outcome set by the case before, and so has to run ahead of the script that sets
    // the next one.
    social::social().reset();
    net().clear_requests();
    c.script();
    int started = 0, shared = 0;
    facebook::post(
        data.get(), "achievement", entry(), [&] { ++started; }, [&](const json&) { ++shared; });
    runtime().advance(50);
    // Started fires before the login answers, so it is called once even when the post fails later.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(shared, 0);
    EXPECT_EQ(net().requests_to("/player_share").size(), c.share_requests);
  }
}

TEST_F(Facebook, InTheSimulatorAPostDoesNothing) {
  // Undoes the Android device from SetUp.
  platform::device::configure({});
  int started = 0;
  facebook::post(data.get(), "level_up", entry(), [&] { ++started; });
  runtime().advance(50);
  EXPECT_EQ(started, 0);
  // Neither the social service nor the game server may be contacted, not even for a login.
  EXPECT_TRUE(social::social().log().empty());
  EXPECT_TRUE(net().requests().empty());
}

}  // namespace
