// The native bridge: recorded operations, the device id, and the native side's calls into
// the app.

#include <gtest/gtest.h>

#include "platform/native_bridge.hpp"
#include "platform/runtime.hpp"

using platform::NativeBridge;
using platform::runtime;
using platform::ServiceCall;

namespace {

// Checks both directions of the bridge. Calls from the app are recorded as a name with text
// arguments, in order, and compared as one list. Calls from the native side are posted to the
// functions the app has set, so they take effect only when the clock is advanced, and they are
// dropped when the bridge is reset or destroyed first.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { runtime().use_virtual_clock(); }
};

TEST_F(BridgeTest, OperationsAreRecordedWithTheirArguments) {
  NativeBridge bridge("3f9a0c1d2e4b5a69");
  bridge.init("kobrimvale-7299594e01c9242bdb8c3179ac510e4b");
  EXPECT_EQ(bridge.device_id(), "3f9a0c1d2e4b5a69");
  // Reading the id is an operation too, so two reads leave two entries in the log.
  EXPECT_EQ(bridge.device_id(), "3f9a0c1d2e4b5a69");
  bridge.kochava_event_send("SaleProductComplete", " success");
  bridge.tapjoy_action([] {}, "store-open", "store-open");
  // A function cannot be compared, so the log only says whether one was given: "callback" or
  // "none".
  bridge.tapjoy_action(nullptr, "video-incentivized", "video-incentivized");
  bridge.tapjoy_user_level(12);
  // Whole levels are logged without decimals, 12 as "12", while 2.5 keeps its fraction.
  bridge.tapjoy_user_level(2.5);
  const std::vector<ServiceCall> expected{
      {"init", {"kobrimvale-7299594e01c9242bdb8c3179ac510e4b"}},
      {"device_id", {}},
      {"device_id", {}},
      {"kochava_event_send", {"SaleProductComplete", " success"}},
      {"tapjoy_action", {"callback", "store-open", "store-open"}},
      {"tapjoy_action", {"none", "video-incentivized", "video-incentivized"}},
      {"tapjoy_user_level", {"12"}},
      {"tapjoy_user_level", {"2.5"}},
  };
  EXPECT_EQ(bridge.log(), expected);
  bridge.reset();
  EXPECT_TRUE(bridge.log().empty());
}

TEST_F(BridgeTest, NativeSideCallsTheAppsFunctionsOnTheEventThreadLater) {
  NativeBridge bridge("id");
  // With no function set there is nobody to call, and the result says so.
  EXPECT_FALSE(bridge.native_tapjoy_purchase("com.brimvale.coins1"));
  EXPECT_FALSE(bridge.native_tapjoy_action_update());

  std::vector<std::string> purchases;
  int updates = 0;
  bridge.set_tapjoy_purchase([&](const std::string& id) { purchases.push_back(id); });
  bridge.set_tapjoy_action_update([&] { ++updates; });
  EXPECT_TRUE(bridge.native_tapjoy_purchase("com.brimvale.coins1"));
  EXPECT_TRUE(bridge.native_tapjoy_action_update());
  EXPECT_TRUE(purchases.empty());
  EXPECT_EQ(updates, 0);
  runtime().advance(0);
  EXPECT_EQ(purchases, (std::vector<std::string>{"com.brimvale.coins1"}));
  EXPECT_EQ(updates, 1);

  // A replaced function is the one that runs.
  bridge.set_tapjoy_purchase([&](const std::string& id) { purchases.push_back("new:" + id); });
  bridge.native_tapjoy_purchase("p2");
  runtime().advance(0);
  EXPECT_EQ(purchases.back(), "new:p2");
}

TEST_F(BridgeTest, CallsOnTheirWayAreDroppedWithTheBridge) {
  int updates = 0;
  {
    NativeBridge bridge("id");
    bridge.set_tapjoy_action_update([&] { ++updates; });
    // The call is posted, and then the bridge goes away at the end of the block. Running it later
    // would reach into a destroyed object.
    bridge.native_tapjoy_action_update();
  }
  NativeBridge other("id");
  other.set_tapjoy_action_update([&] { ++updates; });
  other.native_tapjoy_action_update();
  // A reset drops waiting calls as well, although this bridge lives on.
  other.reset();
  runtime().advance(0);
  EXPECT_EQ(updates, 0);
}

}  // namespace
