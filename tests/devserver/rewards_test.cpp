// Gift-card redemption: its refusals, the debit, paid delivery options, and orders told apart by
// their request ids.

#include "devserver/rewards.hpp"

#include "fixture.hpp"

namespace devserver::test {
namespace {

// Redeems gift cards over the server's interface and checks the reply, the stored gem balance and
// the number of redemption rows. Helpers build a complete order, send it, and record a store
// purchase for the options that must be paid for. Each test sets a device's gems first, then
// orders, and reads the balance again through a separate call, so a reply that disagrees with the
// stored state is noticed.
class RewardsTest : public ServerTest {
 protected:
  // Card and product are passed as JSON so that a test can send either a number or text in the
  // same field.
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
  // Records a paid product for the device. A failed ASSERT leaves only this helper and not the
  // calling test, and GoogleTest requires the void return type for it.
  void buy(const std::string& device, const std::string& product, const std::string& tx) {
    ASSERT_EQ(
        post("/purchase_complete", purchase_request(guard_, device, "google", product, tx)).code(),
        "success");
  }
  std::int64_t gems(const std::string& device) { return player(device)["gems"]; }
};

// Each row is one order from a given balance. Card 1 costs 400 gems: 399 is refused and stays 399,
// 400 is taken down to 0, and 1000 with the delivery option paid leaves 600.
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
    // A device of its own for each row keeps gems and purchases from leaking into the next one.
    const std::string device = "shopper-" + std::to_string(++n);
    set_player(device, {{"gems", c.gems}});
    if (c.bought) buy(device, "delivery_50", "GPA." + device);
    const json reply = redeem(body(device, c.card, c.option, c.product));
    // A reply without an error is turned into null, which equals the nullptr of the rows that
    // expect success.
    EXPECT_EQ(reply.contains("error") ? reply["error"] : json(), c.error);
    // Refusals carry the player too, so the balance can be compared in every row, here in the
    // reply and next as stored.
    EXPECT_EQ(reply["player"]["gems"], c.gems_after);
    EXPECT_EQ(gems(device), c.gems_after);
  }
}

TEST_F(RewardsTest, OrdersAreToldApartByTheirRequestIdAlone) {
  const std::string device = "twice";
  set_player(device, {{"gems", 2000}});
  const json order = body(device, 1, "0", 0);
  // Counts the orders really written. The query gives its values as text, hence the comparisons
  // with "2" and "3".
  const auto rows = [&] { return query("SELECT count(*) FROM redemptions").at(0); };

  // The same card to the same address, ordered twice: two orders.
  const Reply first = post("/reward_redeem", order, "order-1");
  ASSERT_EQ(first.code(), "success");
  EXPECT_EQ(first.data["player"]["gems"], 1600);
  const Reply second = post("/reward_redeem", order, "order-2");
  ASSERT_EQ(second.code(), "success");
  EXPECT_EQ(second.data["player"]["gems"], 1200);
  EXPECT_EQ(rows(), "2");

  // A resend of either, however late within the kept time, is answered and not done again.
  EXPECT_EQ(post("/reward_redeem", order, "order-2").data, second.data);
  // Moves the test clock on by five minutes without waiting.
  clock_->advance_ms(300'000);
  // The repeat returns the first answer as it was, with 1600 gems in it, although the balance is
  // 1200 by now.
  EXPECT_EQ(post("/reward_redeem", order, "order-1").data, first.data);
  EXPECT_EQ(gems(device), 1200);
  EXPECT_EQ(rows(), "2");

  // Without a request id nothing tells a resend, so the body alone makes no repeat.
  EXPECT_EQ(redeem(order)["player"]["gems"], 800);
  EXPECT_EQ(rows(), "3");
}

// A refusal must not be remembered as the answer to this body: the same order goes through once
// the gems equal the cost.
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
  // The single purchase was used up by the first order, so a different card with the same product
  // is refused.
  EXPECT_EQ(redeem(body(device, 2, "1", "delivery_50"))["error"], rewards::kProductNotPaid);
  // 5000 - 400: only the first order was debited.
  EXPECT_EQ(gems(device), 4600);
}

}  // namespace
}  // namespace devserver::test
