// Gift-card redemption: its refusals, the debit, paid delivery options, and repeats of one
// redemption answered once.

#include "devserver/rewards.hpp"

#include "fixture.hpp"

namespace devserver::test {
namespace {

class RewardsTest : public ServerTest {
 protected:
  static json body(const std::string& device, const json& card, const std::string& option,
                   const json& product) {
    return {{"id", device},
            {"id_reward", card},
            {"first_name", "Ana"},
            {"last_name", "Lima"},
            {"address", "1 Main St"},
            {"state", "CA"},
            {"city", "Town"},
            {"zip", "90210"},
            {"email", "ana@example.org"},
            {"phone", ""},
            {"delivery_option", option},
            {"id_product", product}};
  }
  json redeem(const json& b) { return call("/reward_redeem", b); }
  void buy(const std::string& device, const std::string& product, const std::string& tx) {
    ASSERT_EQ(
        post("/purchase_complete", purchase_request(guard_, device, "google", product, tx)).code(),
        "success");
  }
  std::int64_t gems(const std::string& device) { return player(device)["gems"]; }
};

TEST_F(RewardsTest, Outcomes) {
  struct Case {
    const char* name;
    int gems;
    json card;
    const char* option;
    json product;
    bool bought;
    json error;  // null: redeemed
    int gems_after;
  };
  const Case cases[] = {
      {"too few gems", 399, 1, "0", 0, false, rewards::kTooFewGems, 399},
      {"gems equal to the cost", 400, 1, "0", 0, false, nullptr, 0},
      {"unknown card", 5000, 999, "0", 0, false, rewards::kUnknownCard, 5000},
      {"unknown card named by text", 5000, "nine", "0", 0, false, rewards::kUnknownCard, 5000},
      {"paid option without a product", 1000, 1, "1", 0, false, rewards::kProductNotPaid, 1000},
      {"paid option not bought", 1000, 1, "1", "delivery_50", false, rewards::kProductNotPaid,
       1000},
      {"paid option with the other option's product", 1000, 1, "2", "delivery_50", true,
       rewards::kProductNotPaid, 1000},
      {"paid option bought", 1000, 1, "1", "delivery_50", true, nullptr, 600},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string device = "shopper-" + std::to_string(++n);
    set_player(device, {{"gems", c.gems}});
    if (c.bought) buy(device, "delivery_50", "GPA." + device);
    const json reply = redeem(body(device, c.card, c.option, c.product));
    EXPECT_EQ(reply.contains("error") ? reply["error"] : json(), c.error);
    EXPECT_EQ(reply["player"]["gems"], c.gems_after);
    EXPECT_EQ(gems(device), c.gems_after);
  }
}

TEST_F(RewardsTest, AResentRedemptionDebitsOnceWithinTwoMinutes) {
  const std::string device = "twice";
  set_player(device, {{"gems", 2000}});
  const json first = redeem(body(device, 1, "0", 0));
  ASSERT_FALSE(first.contains("error"));
  EXPECT_EQ(first["player"]["gems"], 1600);
  // Again with a new request id, and with none: the first reply, no second debit.
  clock_->advance_ms(119'000);
  EXPECT_EQ(post("/reward_redeem", body(device, 1, "0", 0), "other-id").data, first);
  EXPECT_EQ(redeem(body(device, 1, "0", 0)), first);
  EXPECT_EQ(gems(device), 1600);
  EXPECT_EQ(query("SELECT count(*) FROM redemptions"), std::vector<std::string>{"1"});
  // Another body (another card, another address) is a redemption of its own.
  json other = body(device, 1, "0", 0);
  other["zip"] = "10001";
  EXPECT_EQ(redeem(other)["player"]["gems"], 1200);
  // After the window the same body redeems again.
  clock_->advance_ms(2'000);
  EXPECT_EQ(redeem(body(device, 1, "0", 0))["player"]["gems"], 800);
  // Another player's identical body is that player's own.
  set_player("other", {{"gems", 400}});
  EXPECT_EQ(redeem(body("other", 1, "0", 0))["player"]["gems"], 0);
}

TEST_F(RewardsTest, ARefusalIsDecidedAfreshOnceTheGemsAreThere) {
  const std::string device = "saver";
  set_player(device, {{"gems", 100}});
  EXPECT_EQ(redeem(body(device, 1, "0", 0))["error"], rewards::kTooFewGems);
  set_player(device, {{"gems", 400}});
  const json reply = redeem(body(device, 1, "0", 0));
  EXPECT_FALSE(reply.contains("error"));
  EXPECT_EQ(gems(device), 0);
}

TEST_F(RewardsTest, OneBoughtProductPaysForOneRedemption) {
  const std::string device = "payer";
  set_player(device, {{"gems", 5000}});
  buy(device, "delivery_50", "GPA.P1");
  EXPECT_FALSE(redeem(body(device, 1, "1", "delivery_50")).contains("error"));
  EXPECT_EQ(redeem(body(device, 2, "1", "delivery_50"))["error"], rewards::kProductNotPaid);
  EXPECT_EQ(gems(device), 4600);
}

}  // namespace
}  // namespace devserver::test
