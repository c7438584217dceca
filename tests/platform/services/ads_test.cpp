// The sandbox interstitial service: cache, show as a placeholder, close and click.

#include "platform/ads.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace ads = platform::ads;
using platform::runtime;

namespace {

// Shared by the calls that pass it in and by the test that searches the log for it, so both use
// the same text.
const std::string kSignature = "ca5dadc7bd0eb0718672af4b731e9699ebd877a6";

// The service queues its events: a call changes its state at once, but the callback that fills
// events runs only when the runtime advances. Tests therefore call advance(0) before they compare
// types().
class AdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime().use_virtual_clock();
    service.init("359d86bb3c67bfb7844e0735", kSignature,
                 [this](const ads::Event& e) { events.push_back(e); });
  }
  // The stage is shared by all tests, so a placeholder left on it would be found by the next
  // test's placeholder().
  void TearDown() override {
    service.reset();
    platform::stage().clear();
  }
  std::vector<std::string> types() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.type);
    return out;
  }
  // Returns null when no live placeholder exists. Removed ones are skipped, so a closed ad does
  // not count as showing.
  static std::shared_ptr<platform::Group> placeholder() {
    for (const auto& child : platform::stage().top_layer()->children())
      if (child->name == "ads.interstitial" && !child->removed())
        return std::static_pointer_cast<platform::Group>(child);
    return nullptr;
  }
  static void touch(const std::shared_ptr<platform::Group>& panel, const std::string& name) {
    for (const auto& child : panel->children())
      if (child->name == name) {
        platform::TouchEvent e;
        e.phase = platform::TouchPhase::Ended;
        // Sends "ended" straight to the child, with no hit test and no "began" before it. The
        // return follows at once because the handler may remove the panel whose children are being
        // looped over.
        child->dispatch_touch(e);
        return;
      }
    ADD_FAILURE() << "no " << name;
  }
  ads::Ads service;
  std::vector<ads::Event> events;
};

TEST_F(AdsTest, CachedInterstitialShowsUntilATouchClosesIt) {
  service.start_session("359d86bb3c67bfb7844e0735", kSignature);
  service.cache();
  EXPECT_TRUE(events.empty());
  runtime().advance(0);
  EXPECT_EQ(types(), (std::vector<std::string>{"cached"}));
  EXPECT_EQ(events[0].location, "interstitial");
  EXPECT_TRUE(service.has_cached());

  service.show();
  EXPECT_TRUE(service.showing());
  EXPECT_FALSE(service.has_cached());
  auto panel = placeholder();
  ASSERT_TRUE(panel);
  // A long wait closes nothing: the ad stays until it is touched.
  runtime().advance(10000);
  EXPECT_EQ(types(), (std::vector<std::string>{"cached", "shown"}));
  EXPECT_TRUE(service.showing());

  touch(panel, "ads.interstitial.cover");
  EXPECT_TRUE(panel->removed());
  EXPECT_FALSE(service.showing());
  runtime().advance(0);
  EXPECT_EQ(types(), (std::vector<std::string>{"cached", "shown", "closed"}));
}

TEST_F(AdsTest, OpeningTheAdReportsClickedThenClosed) {
  service.cache();
  service.show();
  auto panel = placeholder();
  ASSERT_TRUE(panel);
  touch(panel, "ads.interstitial.button.Open");
  runtime().advance(0);
  EXPECT_EQ(types(), (std::vector<std::string>{"cached", "shown", "clicked", "closed"}));
  EXPECT_FALSE(placeholder());
}

// Two failures are expected: one from the cache call, and one from show finding nothing cached.
TEST_F(AdsTest, FailedCacheAndShowingNothingCachedReportFailed) {
  service.set_cache_outcome(ads::CacheOutcome::Failed);
  service.cache();
  service.show();
  runtime().advance(0);
  EXPECT_EQ(types(), (std::vector<std::string>{"failed", "failed"}));
  EXPECT_TRUE(events[0].is_error);
  EXPECT_FALSE(service.showing());
  EXPECT_FALSE(placeholder());
}

// Caching is allowed while an ad is on screen. The second show fails without using up that new ad,
// so it is still cached afterwards.
TEST_F(AdsTest, ShowingWhileOneIsOnScreenFailsAndKeepsTheCache) {
  service.cache();
  service.show();
  service.cache();
  service.show();
  runtime().advance(0);
  EXPECT_EQ(types(), (std::vector<std::string>{"cached", "shown", "cached", "failed"}));
  EXPECT_TRUE(service.has_cached());
  EXPECT_TRUE(service.showing());
}

// Without init there is no callback to report to, so the calls leave only two log entries.
TEST_F(AdsTest, CallsBeforeInitAreRecordedOnly) {
  ads::Ads fresh;
  fresh.cache();
  fresh.show();
  runtime().advance(0);
  EXPECT_FALSE(fresh.showing());
  EXPECT_EQ(fresh.log().size(), 2u);
}

// Looks for the signature as a substring, so it would be found inside a longer argument too. The
// entry for init holds just its first argument.
TEST_F(AdsTest, SignatureIsNeverLogged) {
  service.start_session("359d86bb3c67bfb7844e0735", kSignature);
  for (const auto& call : service.log())
    for (const auto& arg : call.args) EXPECT_EQ(arg.find(kSignature), std::string::npos);
  EXPECT_EQ(service.log().at(0), (platform::ServiceCall{"init", {"359d86bb3c67bfb7844e0735"}}));
}

// The second call passes a value that is not a string, and the outcome set by the first still
// holds.
TEST_F(AdsTest, SettingsScriptTheCache) {
  service.configure(nlohmann::json::parse(R"({"ads": {"cache": "failed"}})"));
  service.configure(nlohmann::json::parse(R"({"ads": {"cache": false}})"));
  service.cache();
  runtime().advance(0);
  EXPECT_EQ(types(), (std::vector<std::string>{"failed"}));
}

}  // namespace
