// The native bridge, attribution and offer wall: which library serves, the first-time
// attribution events kept in the preferences, and where each call goes per store.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_fixture.hpp"
#include "data.hpp"
#include "globals.hpp"
#include "lib/kochava.hpp"
#include "lib/library_android.hpp"
#include "lib/tapjoy.hpp"
#include "parameter.hpp"
#include "platform/device.hpp"
#include "platform/native_bridge.hpp"
#include "platform/prefs.hpp"
#include "platform/runtime.hpp"
#include "support/test_folder.hpp"

namespace {

namespace fs = std::filesystem;
namespace android = app::lib::library_android;
namespace kochava = app::lib::kochava;
namespace tapjoy = app::lib::tapjoy;
using nlohmann::json;
using platform::runtime;

using Sent = std::vector<std::pair<std::string, std::string>>;

// Sends attribution and offer wall calls through the app's bridge functions and checks where they
// end up. Two settings steer a call: the configured device decides, when the library is chosen,
// whether a native library or the fallback serves, and the store parameter decides whether an
// event goes to the iOS handler or to that library. The fixture collects the iOS side in a list,
// and the tests read the native side back from the bridge's call log. Device, store, handler and
// globals are process-wide, so teardown puts them back.
class Bridges : public app_test::AppTest {
 protected:
  void SetUp() override {
    runtime().use_virtual_clock();
    folder_.emplace("brimvale-bridge-test");
    dir_ = folder_->path();
    saved_ = app::parameter();
    // The handler captures this fixture, so TearDown has to take it out again before the fixture
    // is destroyed.
    kochava::set_ios([this](const std::string& name, const std::string& value) {
      ios.emplace_back(name, value);
    });
  }
  void TearDown() override {
    kochava::set_ios({});
    // One test stores callbacks here that refer to its own local variables, which are gone once
    // its body has ended.
    app::globals() = app::Globals{};
    app::parameter() = saved_;
    platform::device::configure({});
    // The choice is made from the device configured at that moment, so this has to follow
    // configure; the other way round, the next test would start with this test's library.
    android::choose_library();
    folder_.reset();
  }

  // Runs as an Android device on the given store, with the native library serving.
  void use_android(const std::string& store) {
    platform::device::DeviceOptions d;
    d.platform = platform::device::Platform::Android;
    d.model = "Pixel 7";
    d.device_id = "android-device-1";
    platform::device::configure(d);
    // Configuring the device does not replace a library already chosen, so the choice is made
    // again here.
    android::choose_library();
    app::parameter().store = store;
    // A failed ASSERT leaves just this helper, and the calling test would carry on. It also
    // requires the helper to return void.
    ASSERT_NE(android::bridge(), nullptr);
  }

  // The native library's calls of one operation, as their arguments.
  std::vector<std::vector<std::string>> native_calls(const std::string& name) {
    // Keeps the order of the calls. The bridge is null while the fallback serves, so this may be
    // used only with the native library chosen.
    std::vector<std::vector<std::string>> out;
    for (const auto& c : android::bridge()->log())
      if (c.name == name) out.push_back(c.args);
    return out;
  }

  bool pref_true(const char* key) {
    // A missing key, a value that is not a boolean and a stored false all count as false.
    auto v = platform::prefs::read(key);
    return v && v->is_boolean() && v->get<bool>();
  }

  Sent ios;

 private:
  std::optional<test_support::TestFolder> folder_;
  fs::path dir_;
  app::Parameter saved_;
};

// The first argument wins over the model: true gives the fallback even for "Android". With false,
// the start of the model name decides, and its case matters.
TEST(LibraryChoice, TheFallbackServesInTheSimulatorAndOnApplesDevices) {
  EXPECT_TRUE(android::fallback_for(true, "Android"));
  EXPECT_TRUE(android::fallback_for(false, "iPad"));
  EXPECT_TRUE(android::fallback_for(false, "iPhone"));
  EXPECT_FALSE(android::fallback_for(false, "Pixel 7"));
  EXPECT_FALSE(android::fallback_for(false, "ip"));  // the rule is "iP" exactly
}

TEST_F(Bridges, TheNativeLibraryGetsTheCallsAndGivesTheDeviceId) {
  use_android("google");
  EXPECT_FALSE(android::uses_fallback());
  android::init("kochava-app-id");
  EXPECT_EQ(android::device_id(), std::optional<std::string>("android-device-1"));
  EXPECT_EQ(native_calls("init"), (std::vector<std::vector<std::string>>{{"kochava-app-id"}}));

  // Default options stand for the simulator, so choosing again switches from the native library to
  // the fallback.
  platform::device::DeviceOptions sim;
  platform::device::configure(sim);
  android::choose_library();
  EXPECT_TRUE(android::uses_fallback());
  EXPECT_EQ(android::bridge(), nullptr);
  EXPECT_EQ(android::device_id(), std::nullopt);
  // The fallback swallows everything.
  android::kochava_event_send("Launch", "x");
  // With no bridge behind them these calls have nothing to record; the test passes if they return
  // normally.
  android::tapjoy_action({}, "app-launch", "app-launch");
  android::tapjoy_user_level(3);
}

struct FirstCase {
  const char* what;
  std::vector<const char*> events;  // sent in order, each with the value "v"
  Sent expected;
  // In the order of first_game_download_complete, first_spin and first_deal.
  bool download, spin, deal;  // the preferences afterwards
};

// A variant follows the event that caused it. In the third case the download opens the way, the
// first Spin sends Spin and FirstSpin, and the second sends Spin alone.
TEST_F(Bridges, FirstTimeVariantsFollowTheFirstGameDownload) {
  const FirstCase cases[] = {
      {"spin and deal before any download make no variant",
       {"Spin", "Deal"},
       {{"Spin", "v"}, {"Deal", "v"}},
       false,
       false,
       false},
      {"the first download sends its variant once",
       {"GameDownloadComplete", "GameDownloadComplete"},
       {{"GameDownloadComplete", "v"},
        {"FirstGameDownloadComplete", "v"},
        {"GameDownloadComplete", "v"}},
       true,
       false,
       false},
      {"first spin and first deal after a download, once each",
       {"GameDownloadComplete", "Spin", "Spin", "Deal", "Deal"},
       {{"GameDownloadComplete", "v"},
        {"FirstGameDownloadComplete", "v"},
        {"Spin", "v"},
        {"FirstSpin", "v"},
        {"Spin", "v"},
        {"Deal", "v"},
        {"FirstDeal", "v"},
        {"Deal", "v"}},
       true,
       true,
       true},
      {"other events never have a variant",
       {"Launch", "SaleProductComplete", "GameDownloadStart"},
       {{"Launch", "v"}, {"SaleProductComplete", "v"}, {"GameDownloadStart", "v"}},
       false,
       false,
       false},
  };
  app::parameter().store = "apple";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases share one preference store, so the flags are put back to false; otherwise the second
    // case's download would still count in the third.
    platform::prefs::save(json{
        {"first_game_download_complete", false}, {"first_spin", false}, {"first_deal", false}});
    ios.clear();
    for (const char* e : c.events) kochava::event_send(e, "v");
    EXPECT_EQ(ios, c.expected);
    EXPECT_EQ(pref_true("first_game_download_complete"), c.download);
    EXPECT_EQ(pref_true("first_spin"), c.spin);
    EXPECT_EQ(pref_true("first_deal"), c.deal);
  }
}

TEST_F(Bridges, AFreshInstallationHasNoFirstEventsSentYet) {
  app::parameter().store = "apple";
  // Before a download the check gives nothing and also leaves first_spin unwritten, so that the
  // Spin after the download can still be the first.
  EXPECT_EQ(kochava::check_first_action("Spin"), std::nullopt);
  EXPECT_FALSE(platform::prefs::read("first_spin").has_value());
  EXPECT_EQ(kochava::check_first_action("GameDownloadComplete"),
            std::optional<std::string>("FirstGameDownloadComplete"));
  // The check itself records the variant as used, which is why the same question gets a different
  // answer the second time.
  EXPECT_EQ(kochava::check_first_action("GameDownloadComplete"), std::nullopt);
  EXPECT_EQ(kochava::check_first_action("Spin"), std::optional<std::string>("FirstSpin"));
}

TEST_F(Bridges, OffTheAppleStoreEventsAndActionsGoToTheNativeLibrary) {
  for (const char* store : {"google", "amazon"}) {
    SCOPED_TRACE(store);
    // Both rounds expect just their own calls in the log, so choosing the library again has to
    // start an empty one.
    use_android(store);
    kochava::event_send(kochava::event::SALE_PRODUCT_COMPLETE, " success");
    int called = 0;
    tapjoy::action([&called] { ++called; }, "store-open", "store-open");
    tapjoy::action({}, "video-incentivized", "video-incentivized");
    tapjoy::user_level(12);
    EXPECT_EQ(native_calls("kochava_event_send"),
              (std::vector<std::vector<std::string>>{{"SaleProductComplete", " success"}}));
    // The log shows whether a callback was passed: "callback" for the lambda, "none" for the empty
    // function.
    EXPECT_EQ(native_calls("tapjoy_action"),
              (std::vector<std::vector<std::string>>{
                  {"callback", "store-open", "store-open"},
                  {"none", "video-incentivized", "video-incentivized"}}));
    EXPECT_EQ(native_calls("tapjoy_user_level").size(), 1u);
    EXPECT_TRUE(ios.empty());
    EXPECT_EQ(called, 0);  // kept with the call, not run
  }
}

TEST_F(Bridges, OnTheAppleStoreOfferWallCallsAreDroppedAndEventsGoToIos) {
  // The native library serves here although the store is Apple's, so the empty logs below show
  // that the store decides, not a missing library.
  use_android("apple");
  tapjoy::action({}, "app-launch", "app-launch");
  tapjoy::action({}, "level-increase", "7");
  tapjoy::user_level(7);
  kochava::event_send("Launch", "x");
  EXPECT_TRUE(native_calls("tapjoy_action").empty());
  EXPECT_TRUE(native_calls("tapjoy_user_level").empty());
  EXPECT_TRUE(native_calls("kochava_event_send").empty());
  EXPECT_EQ(ios, (Sent{{"Launch", "x"}}));
}

TEST_F(Bridges, TheNativeSideBuysOnlyListedProductsThroughTheGlobal) {
  use_android("google");
  app::Data* data = &app().make_data();
  // Keyed by product id; google.package.9 is left out so that its purchase has to be ignored.
  data->product_list_by_id = json{{"google.package.1", {{"id", "google.package.1"}}}};
  std::vector<std::string> bought;
  app::globals().tapjoy_purchase = [&bought](const std::string& id) { bought.push_back(id); };
  int updates = 0;
  app::globals().tapjoy_action_update = [&updates] { ++updates; };

  android::bridge()->native_tapjoy_purchase("google.package.9");
  android::bridge()->native_tapjoy_purchase("google.package.1");
  android::bridge()->native_tapjoy_action_update();
  // Lets work that is due now run without moving the virtual clock before the results are read.
  runtime().advance(0);
  EXPECT_EQ(bought, (std::vector<std::string>{"google.package.1"}));
  EXPECT_EQ(updates, 1);
}

}  // namespace
