// /purchase_complete: the hash, the store receipt's signature, the product and the transaction
// are all checked, and a transaction credits once.

#include "devserver/crypto.hpp"
#include "fixture.hpp"

namespace devserver::test {
namespace {

// Sends purchases to /purchase_complete and compares the player's credits before and after. Each
// request starts as a genuine one from purchase_request, signed and hashed with the fixture's
// keys. The accepted cases cover three stores and a repeated transaction. The refused ones come
// from a table whose entries each spoil one part of a genuine request and name the status and code
// expected in return.
class PurchaseTest : public ServerTest {
 protected:
  const std::string device_ = "buyer";
  std::int64_t credits() { return player(device_)["credits"].get<std::int64_t>(); }
};

TEST_F(PurchaseTest, ValidReceiptCreditsTheProductOnceAndARepeatGetsTheSameReply) {
  const std::int64_t before = credits();
  const json request = purchase_request(guard_, device_, "google", "package_2", "GPA.1111-2222");
  const Reply first = post("/purchase_complete", request);
  ASSERT_EQ(first.code(), "success") << first.body;
  expect_full_player(first.data["player"]);
  // package_2 is worth 150000 credits; the same figure is used for the later balance checks.
  EXPECT_EQ(first.data["player"]["credits"], before + 150000);

  // The store delivers an unfinished transaction again at the next start.
  const Reply repeat = post("/purchase_complete", request);
  ASSERT_EQ(repeat.code(), "success") << repeat.body;
  // Neither call passes a request id, so the transaction id in the receipt is what marks the
  // second as a repeat.
  EXPECT_EQ(repeat.data, first.data);
  EXPECT_EQ(credits(), before + 150000);

  // Another player cannot cash the same transaction.
  json stolen = purchase_request(guard_, "thief", "google", "package_2", "GPA.1111-2222");
  // The receipt is valid and signed, only for another player, so the refusal rests on the
  // transaction id having been credited already.
  EXPECT_EQ(post("/purchase_complete", stolen).code(), "transaction_used");
}

TEST_F(PurchaseTest, BoostProductStartsTheBoost) {
  const Reply reply =
      post("/purchase_complete",
           purchase_request(guard_, device_, "apple", "com.brimvale.internationalcasino.booster2",
                            "apple-tx-1"));
  ASSERT_EQ(reply.code(), "success") << reply.body;
  EXPECT_EQ(reply.data["player"]["boost_active"], 1);
  // The time is in seconds: thirty minutes are 1800.
  EXPECT_EQ(reply.data["player"]["boost_time"], 30 * 60);
  EXPECT_EQ(reply.data["player"]["boost_multiplier"], 2);
}

TEST_F(PurchaseTest, AmazonReceiptCarriesItsOwnSignature) {
  const std::int64_t before = credits();
  // Find a product of the Amazon store from the catalogue reply.
  const json client = post("/client", {{"id", device_}, {"country", "us"}}).data;
  std::string product_id;
  for (const auto& p : client["product_list"])
    if (p["store"] == "amazon") {
      product_id = p["id"].get<std::string>();
      break;
    }
  // An empty id means the catalogue lists no Amazon product, and the purchase below would then
  // test nothing useful.
  ASSERT_FALSE(product_id.empty());
  const json request = purchase_request(guard_, device_, "amazon", product_id, "amzn-tx-1");
  const Reply ok = post("/purchase_complete", request);
  ASSERT_EQ(ok.code(), "success") << ok.body;
  EXPECT_GT(credits(), before);

  // A receipt whose embedded signature was made for other contents is refused.
  json forged = purchase_request(guard_, device_, "amazon", product_id, "amzn-tx-2");
  // ordered_json keeps the receipt's fields in their order, whereas plain json would sort them on
  // dump. The transaction id is then the only difference from the signed text.
  nlohmann::ordered_json receipt =
      nlohmann::ordered_json::parse(forged["transaction"].get<std::string>());
  // The embedded signature was made for amzn-tx-2 and is left as it was, so it no longer matches
  // the contents.
  receipt["transaction_id"] = "amzn-tx-3";
  forged["transaction"] = receipt.dump();
  EXPECT_EQ(post("/purchase_complete", forged).code(), "bad_signature");
}

struct BadPurchase {
  const char* name;
  // Changes a genuine request in place. It is a plain function pointer, so the lambdas in the
  // table cannot capture and receive the keys through guard.
  void (*spoil)(json& request, const Guard& guard);
  int status;
  const char* code;
};

// Signs the transaction text as it stands now, so it has to come after any change to that text.
// With a valid signature the request passes that check, and the refusal must come from a later
// one.
void resign(json& r, const Guard& guard) {
  r["signature"] = hmac_sha256_hex(guard.store_receipt_key, r["transaction"].get<std::string>());
}

// Each entry aims at a single check, so whatever else that check depends on is made valid again
// first. A refusal with another code would mean that an earlier check had stopped the request.
const BadPurchase kBadPurchases[] = {
    {"signature of another text",
     [](json& r, const Guard& g) { r["signature"] = hmac_sha256_hex(g.store_receipt_key, "x"); },
     403, "bad_signature"},
    {"signature under another key",
     [](json& r, const Guard&) {
       r["signature"] = hmac_sha256_hex("not the key", r["transaction"].get<std::string>());
     },
     403, "bad_signature"},
    {"receipt changed after signing",
     [](json& r, const Guard&) {
       std::string t = r["transaction"].get<std::string>();
       // Swaps three characters for three others and keeps the old signature, which now belongs to
       // a different text.
       t.replace(t.find("GPA"), 3, "GPB");
       r["transaction"] = t;
     },
     403, "bad_signature"},
    {"hash of another key",
     [](json& r, const Guard&) { r["key"] = r["key"].get<std::int64_t>() + 1; }, 403, "bad_hash"},
    {"hash without the salt",
     [](json& r, const Guard&) {
       // The expected hash has the salt in front of the id, product and key, as in the unknown
       // product case below; here the salt is left out.
       r["hash"] = md5_hex(r["id"].get<std::string>() + r["id_product"].get<std::string>() +
                           std::to_string(r["key"].get<std::int64_t>()));
     },
     403, "bad_hash"},
    {"unknown product",
     [](json& r, const Guard& g) {
       // The receipt, its signature and the hash are all redone for the new name, leaving the
       // product's absence from the catalogue as the only reason to refuse.
       r["id_product"] = "package_99";
       r["transaction"] = json{
           {"product_id", "package_99"},
           {"transaction_id", "GPA.9"},
           {"time", 1},
           {"store",
            "google"}}.dump();
       resign(r, g);
       r["hash"] = md5_hex(g.request_salt + r["id"].get<std::string>() + "package_99" +
                           std::to_string(r["key"].get<std::int64_t>()));
     },
     404, "unknown_product"},
    {"product of another store",
     [](json& r, const Guard& g) {
       // The store is changed in both the request and the receipt so that they agree. The hash can
       // stay, since it covers the id, product and key but not the store.
       r["store"] = "apple";
       r["transaction"] = json{
           {"product_id", "package_2"},
           {"transaction_id", "GPA.9"},
           {"time", 1},
           {"store", "apple"}}.dump();
       resign(r, g);
     },
     404, "unknown_product"},
    {"receipt names another product",
     [](json& r, const Guard& g) {
       // The request still asks for package_2 with its matching hash, while the correctly signed
       // receipt is for package_4.
       r["transaction"] = json{
           {"product_id", "package_4"},
           {"transaction_id", "GPA.9"},
           {"time", 1},
           {"store",
            "google"}}.dump();
       resign(r, g);
     },
     400, "bad_receipt"},
    {"receipt without a transaction id",
     [](json& r, const Guard& g) {
       r["transaction"] =
           json{{"product_id", "package_2"}, {"time", 1}, {"store", "google"}}.dump();
       resign(r, g);
     },
     400, "bad_receipt"},
    {"receipt that is not JSON",
     [](json& r, const Guard& g) {
       // The text is signed like a real receipt, so it is the parsing that fails and not the
       // signature.
       r["transaction"] = "receipt-data";
       resign(r, g);
     },
     400, "bad_receipt"},
    {"key below ten digits", [](json& r, const Guard&) { r["key"] = 999999999; }, 400,
     "invalid_request"},
    {"no signature", [](json& r, const Guard&) { r.erase("signature"); }, 400, "invalid_request"},
};

TEST_F(PurchaseTest, RefusedPurchasesCreditNothing) {
  const std::int64_t before = credits();
  for (const BadPurchase& bad : kBadPurchases) {
    SCOPED_TRACE(bad.name);
    // Each round starts from a new genuine request, so one entry's damage does not reach the next.
    // All of them use the same transaction id, which the last check depends on.
    json request = purchase_request(guard_, device_, "google", "package_2", "GPA.5555");
    bad.spoil(request, guard_);
    const Reply reply = post("/purchase_complete", request);
    EXPECT_EQ(reply.status, bad.status) << reply.body;
    EXPECT_EQ(reply.code(), bad.code) << reply.body;
  }
  EXPECT_EQ(credits(), before);
  // The transaction id was never used, so the genuine receipt still credits.
  EXPECT_EQ(post("/purchase_complete",
                 purchase_request(guard_, device_, "google", "package_2", "GPA.5555"))
                .code(),
            "success");
  // Exactly one credit over the whole test: the refused attempts added nothing and did not use up
  // GPA.5555.
  EXPECT_EQ(credits(), before + 150000);
}

}  // namespace
}  // namespace devserver::test
