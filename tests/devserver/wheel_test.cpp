// The wheel's forced slices and the offer wall's rewards, through the control API.

#include <nlohmann/json.hpp>
#include <set>

#include "devserver/control.hpp"
#include "devserver/crypto.hpp"
#include "fixture.hpp"

namespace devserver::test {
namespace {

// Control calls name the player by device id, while the rounds are asked for with the id the
// server gave the player; the fixture keeps both.
class WheelTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // The base set-up must have run, since this id comes from a server reply. Fetching it also
    // means the player exists before a test forces anything.
    id_ = player(device_)["id"].get<std::string>();
  }
  void force(const json& outcome) {
    call("/_control/force", {{"id", device_}, {"path", "/wheel_round"}, {"outcome", outcome}});
  }
  json round() { return call("/wheel_round", {{"id", id_}}); }

  const std::string device_ = "wheel-device-1";
  std::string id_;
};

// Collects the top-level key names without their values, so two replies can be compared by shape
// while slices and credits differ.
std::set<std::string> keys_of(const json& j) {
  std::set<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.insert(k);
  return keys;
}

TEST_F(WheelTest, ForcedSlicesComeInOrderInTheUsualFormWhateverTheWait) {
  // This round is not forced. It starts the wait that the forced rounds must get past, and its
  // reply is the pattern for their keys and table.
  const json drawn = round();
  ASSERT_EQ(drawn["offer_round"], true);
  // Slices 0 and 9 are the two ends of the table, and the order 7, 0, 9 is not sorted, so serving
  // the queue by value would fail.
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
    // Only slices that award credits move the balance; for the others the running total must stay
    // as it was.
    if (won["award_type"] == "credits") credits += won["award_value"].get<std::int64_t>();
    EXPECT_EQ(r["player"]["credits"], credits) << slice;
  }
  // Once the queue is empty the wait holds again.
  EXPECT_EQ(round()["offer_round"], false);
  EXPECT_EQ(player(device_)["credits"], credits);
}

TEST_F(WheelTest, ForcedNoneOffersNothingEvenWhenARoundIsDue) {
  // No round has been played yet, so one is due, and only the forced outcome can hold it back.
  force({{"kind", "none"}});
  const json r = round();
  EXPECT_EQ(r["offer_round"], false);
  EXPECT_GE(r["next_poll_time"].get<std::int64_t>(), 0);
  // The forced refusal is used up by one request and starts no wait, so the round that was due is
  // still offered.
  EXPECT_EQ(round()["offer_round"], true);
}

TEST_F(WheelTest, MalformedForcedSlicesAreRefused) {
  // The first two lie just outside 0 to 9. Then come text, a fraction, a slice together with a
  // kind, a kind and a form that do not belong to the wheel, and an empty object.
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
  // The repeated request id brings back the stored answer. A second real round would fall into the
  // wait and answer differently.
  const Reply again = post("/wheel_round", {{"id", id_}}, "wheel-req-1");
  ASSERT_EQ(first.code(), "success");
  EXPECT_EQ(again.data, first.data);
  // The balance still equals the one in the first reply, so the slice was not paid twice.
  EXPECT_EQ(player(device_)["credits"], first.data["player"]["credits"]);
}

TEST_F(WheelTest, OfferWallCreditsTheRewardAndQueuesItsNotice) {
  const std::int64_t before = player(device_)["credits"];
  // Fetching the list also empties it, so the one notice counted below can only come from the
  // offer wall.
  call("/notification_list", {{"id", device_}});  // what a new player has waiting
  const json reply = call("/_control/offer_wall", {{"id", device_}, {"reward", 250}});
  EXPECT_EQ(reply["player"]["credits"], before + 250);
  const json list = call("/notification_list", {{"id", device_}});
  ASSERT_EQ(list["notification"].size(), 1u);
  const json& notice = list["notification"][0];
  EXPECT_EQ(notice["type"], "incentivized_ad");
  ASSERT_TRUE(notice["data"].is_string());
  // The data field is a string that itself holds JSON, so it is parsed before comparing, which
  // makes key order irrelevant. Its credit is the new balance, not the amount added; that is the
  // reward.
  EXPECT_EQ(json::parse(notice["data"].get<std::string>()),
            (json{{"credit", before + 250}, {"reward", 250}}));
  EXPECT_EQ(player(device_)["credits"], before + 250);
  // Notices come once.
  EXPECT_TRUE(call("/notification_list", {{"id", device_}})["notification"].empty());

  // A negative reward, none, one as text, and a request that names no player.
  for (const json& bad : {json{{"id", device_}, {"reward", -1}}, json{{"id", device_}},
                          json{{"id", device_}, {"reward", "5"}}, json{{"reward", 5}}})
    EXPECT_EQ(post("/_control/offer_wall", bad).status, 400) << bad.dump();
  EXPECT_EQ(player(device_)["credits"], before + 250);
}

TEST_F(WheelTest, OfferWallReportsCreditOnlyWhenSignedAndOncePerTransaction) {
  const std::int64_t before = player(device_)["credits"];
  call("/notification_list", {{"id", device_}});
  const json report = offer_wall_report(guard_, device_, "tj-1", 300);

  struct Forged {
    const char* what;
    json body;
    int status;
  };
  // The copies are changed after signing, so their verifier still belongs to the old text and no
  // longer matches.
  json other_reward = report;
  other_reward["reward"] = 3000;
  json other_player = report;
  other_player["id"] = "someone-else";
  json wrong_key = report;
  // The signed text is the correct one and only the key differs, so this fails only if the server
  // really checks the key.
  wrong_key["verifier"] =
      hmac_sha256_hex("not-the-key", offer_wall_signed_text(device_, "tj-1", 300));
  json unsigned_report = report;
  unsigned_report.erase("verifier");
  // A verifier that does not match gets 403, while a missing one counts as a malformed request and
  // gets 400. The zero reward is properly signed, so its amount alone gets it refused.
  const std::vector<Forged> forged = {
      {"a raised reward", other_reward, 403},
      {"another player", other_player, 403},
      {"another key", wrong_key, 403},
      {"no verifier", unsigned_report, 400},
      {"no reward", offer_wall_report(guard_, device_, "tj-2", 0), 400},
  };
  // The forgeries go first. Were one of them to use up transaction tj-1, the honest report below
  // would no longer be paid.
  for (const Forged& f : forged)
    EXPECT_EQ(post("/offer_wall_reward", f.body).status, f.status) << f.what;
  EXPECT_EQ(player(device_)["credits"], before);
  EXPECT_TRUE(call("/notification_list", {{"id", device_}})["notification"].empty());

  const json first = call("/offer_wall_reward", report);
  EXPECT_EQ(first["player"]["credits"], before + 300);
  // The same report again (a retry of the offer wall's server) answers alike and pays nothing.
  EXPECT_EQ(call("/offer_wall_reward", report), first);
  EXPECT_EQ(player(device_)["credits"], before + 300);
  const json list = call("/notification_list", {{"id", device_}});
  // Two accepted reports must leave one notice, so the retry may repeat neither the payment nor
  // the message.
  ASSERT_EQ(list["notification"].size(), 1u);
  EXPECT_EQ(list["notification"][0]["type"], "incentivized_ad");
  EXPECT_EQ(json::parse(list["notification"][0]["data"].get<std::string>()),
            (json{{"credit", before + 300}, {"reward", 300}}));
  // Its transaction is this player's: a signed report of it for another player is refused.
  EXPECT_EQ(post("/offer_wall_reward", offer_wall_report(guard_, "thief", "tj-1", 300)).status,
            409);
}

}  // namespace
}  // namespace devserver::test
