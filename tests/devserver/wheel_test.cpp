// The wheel's forced slices and the offer wall's rewards, through the control API.

#include <nlohmann/json.hpp>
#include <set>

#include "fixture.hpp"

namespace devserver::test {
namespace {

class WheelTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    id_ = player(device_)["id"].get<std::string>();
  }
  void force(const json& outcome) {
    call("/_control/force", {{"id", device_}, {"path", "/wheel_round"}, {"outcome", outcome}});
  }
  json round() { return call("/wheel_round", {{"id", id_}}); }

  const std::string device_ = "wheel-device-1";
  std::string id_;
};

std::set<std::string> keys_of(const json& j) {
  std::set<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.insert(k);
  return keys;
}

TEST_F(WheelTest, ForcedSlicesComeInOrderInTheUsualFormWhateverTheWait) {
  const json drawn = round();
  ASSERT_EQ(drawn["offer_round"], true);
  force({{"slice_index", 7}});
  force({{"slice_index", 0}});
  force({{"slice_index", 9}});
  std::int64_t credits = drawn["player"]["credits"];
  for (int slice : {7, 0, 9}) {
    // The wait after the drawn round has not passed; a forced round is offered all the same.
    const json r = round();
    ASSERT_EQ(r["offer_round"], true) << slice;
    EXPECT_EQ(r["slice_index"], slice);
    EXPECT_EQ(keys_of(r), keys_of(drawn));
    EXPECT_EQ(r["table"], drawn["table"]);
    const json& won = r["table"][static_cast<std::size_t>(slice)];
    if (won["award_type"] == "credits") credits += won["award_value"].get<std::int64_t>();
    EXPECT_EQ(r["player"]["credits"], credits) << slice;
  }
  // Once the queue is empty the wait holds again.
  EXPECT_EQ(round()["offer_round"], false);
  EXPECT_EQ(player(device_)["credits"], credits);
}

TEST_F(WheelTest, ForcedNoneOffersNothingEvenWhenARoundIsDue) {
  force({{"kind", "none"}});
  const json r = round();
  EXPECT_EQ(r["offer_round"], false);
  EXPECT_GE(r["next_poll_time"].get<std::int64_t>(), 0);
  EXPECT_EQ(round()["offer_round"], true);
}

TEST_F(WheelTest, MalformedForcedSlicesAreRefused) {
  for (const json& bad :
       {json{{"slice_index", 10}}, json{{"slice_index", -1}}, json{{"slice_index", "3"}},
        json{{"slice_index", 2.5}}, json{{"slice_index", 1}, {"kind", "none"}},
        json{{"kind", "line"}}, json{{"stops", {1, 2, 3, 4, 5}}}, json::object()}) {
    const Reply r =
        post("/_control/force", {{"id", device_}, {"path", "/wheel_round"}, {"outcome", bad}});
    EXPECT_EQ(r.status, 400) << bad.dump();
  }
  // Nothing was queued: the next round is drawn as usual.
  EXPECT_EQ(round()["offer_round"], true);
}

TEST_F(WheelTest, AForcedSliceIsPlayedOnceEvenWhenTheRequestIsResent) {
  force({{"slice_index", 4}});
  const Reply first = post("/wheel_round", {{"id", id_}}, "wheel-req-1");
  const Reply again = post("/wheel_round", {{"id", id_}}, "wheel-req-1");
  ASSERT_EQ(first.code(), "success");
  EXPECT_EQ(again.data, first.data);
  EXPECT_EQ(player(device_)["credits"], first.data["player"]["credits"]);
}

TEST_F(WheelTest, OfferWallCreditsTheRewardAndQueuesItsNotice) {
  const std::int64_t before = player(device_)["credits"];
  call("/notification_list", {{"id", device_}});  // what a new player has waiting
  const json reply = call("/_control/offer_wall", {{"id", device_}, {"reward", 250}});
  EXPECT_EQ(reply["player"]["credits"], before + 250);
  const json list = call("/notification_list", {{"id", device_}});
  ASSERT_EQ(list["notification"].size(), 1u);
  const json& notice = list["notification"][0];
  EXPECT_EQ(notice["type"], "incentivized_ad");
  ASSERT_TRUE(notice["data"].is_string());
  EXPECT_EQ(json::parse(notice["data"].get<std::string>()),
            (json{{"credit", before + 250}, {"reward", 250}}));
  EXPECT_EQ(player(device_)["credits"], before + 250);
  // Notices come once.
  EXPECT_TRUE(call("/notification_list", {{"id", device_}})["notification"].empty());

  for (const json& bad : {json{{"id", device_}, {"reward", -1}}, json{{"id", device_}},
                          json{{"id", device_}, {"reward", "5"}}, json{{"reward", 5}}})
    EXPECT_EQ(post("/_control/offer_wall", bad).status, 400) << bad.dump();
  EXPECT_EQ(player(device_)["credits"], before + 250);
}

}  // namespace
}  // namespace devserver::test
