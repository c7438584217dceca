// Purchases end to end: the app of this process (and the shipped program after it) buys
// through the sandbox store of the shell's choice, and the dev server credits each purchase
// exactly once.

#include <cstdlib>

#include "data.hpp"
#include "e2e/e2e.hpp"
#include "globals.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/store.hpp"

namespace {

using namespace e2e;
namespace ps = platform::store;

constexpr std::int64_t kPackageCredit = 50000;  // every store's package.1 in the catalogue

std::int64_t credits_of(const json& player) {
  return player.is_object() ? player.value("credits", std::int64_t{-1}) : -1;
}

// The store product id of a key in the kept products, or "".
std::string product_id(const app::Data& data, const std::string& key) {
  const json& products = *data.product_list;
  if (!products.is_object() || !products.contains(key)) return "";
  return products[key].value("id", "");
}

class PurchaseOnEachStore : public EndToEnd, public ::testing::WithParamInterface<std::string> {};

TEST_P(PurchaseOnEachStore, TheServerCreditsThePackageOnce) {
  const std::string store = GetParam();
  DevServer server(dir_);
  ASSERT_GT(server.port, 0);
  use_store(store);
  start_client(server.url());
  ASSERT_TRUE(reach_lobby()) << dump();
  app::Data* data = app::data();
  ASSERT_TRUE(data);
  // The products kept are the ones this store sells.
  ASSERT_TRUE(data->product_list->is_object());
  ASSERT_FALSE(data->product_list->empty());
  for (const auto& [key, product] : data->product_list->items()) {
    EXPECT_EQ(key.rfind(store + "-", 0), 0u) << key;
    EXPECT_EQ(product.value("store", ""), store) << key;
  }
  const std::string id = product_id(*data, store + "-package.1");
  ASSERT_FALSE(id.empty());
  const std::string player_id = app::parameter().device_id;
  const std::int64_t before = credits_of(server.player(player_id));
  ASSERT_GE(before, 0);

  // The offer wall's purchase, as the start-up scene defined it; the store says yes.
  EXPECT_EQ(ps::flavour_name(ps::store().flavour()), store);
  ps::store().set_outcome(ps::Outcome::Purchased);
  ASSERT_TRUE(app::globals().tapjoy_purchase);
  app::globals().tapjoy_purchase(id);
  ASSERT_TRUE(run_until([&] { return data->player.credits == before + kPackageCredit; }, 15000))
      << data->player.credits << " " << server.requests(player_id, "/purchase_complete");
  // Let anything that would follow (a second confirmation, a redelivery) happen.
  run_until([] { return false; }, 500);

  EXPECT_EQ(credits_of(server.player(player_id)), before + kPackageCredit);
  auto confirmations = server.requests(player_id, "/purchase_complete");
  ASSERT_EQ(confirmations.size(), 1u);
  EXPECT_EQ(confirmations[0]["body"].value("store", ""), store);
  EXPECT_EQ(confirmations[0]["body"].value("id_product", ""), id);
  EXPECT_EQ(data->player.credits, before + kPackageCredit);
}

INSTANTIATE_TEST_SUITE_P(Stores, PurchaseOnEachStore,
                         ::testing::Values("apple", "google", "amazon"),
                         [](const auto& info) { return info.param; });

// The client half of the kill test, run as a child of this program: it buys and then waits
// (the server holds the confirmation) until it is killed. Skipped when run on its own.
class KilledClient : public EndToEnd {
 protected:
  void SetUp() override {
    if (!std::getenv("BRIMVALE_E2E_CHILD_URL")) GTEST_SKIP() << "runs only as a child";
    EndToEnd::SetUp();
  }
};

TEST_F(KilledClient, BuysAndWaitsForTheConfirmation) {
  const std::string url = std::getenv("BRIMVALE_E2E_CHILD_URL");
  app::parameter().device_id = std::getenv("BRIMVALE_E2E_CHILD_ID");
  platform::files::FolderOptions folders;
  folders.documents = std::getenv("BRIMVALE_E2E_CHILD_DOCUMENTS");
  folders.temporary = dir_ / "tmp";
  platform::files::configure(folders);
  const std::string store = std::getenv("BRIMVALE_E2E_CHILD_STORE");
  use_store(store);
  start_client(url);
  ASSERT_TRUE(reach_lobby());
  const std::string id = product_id(*app::data(), store + "-package.1");
  ASSERT_FALSE(id.empty());
  ps::store().set_outcome(ps::Outcome::Purchased);
  app::globals().tapjoy_purchase(id);
  run_until([] { return false; }, 120000);
}

// kill -9 between the store's delivery and the server's confirmation: the shipped program,
// started again on the same documents, confirms the transaction the store kept; the server
// credits it once, and a third start confirms nothing more.
TEST(EndToEndKill, AKilledPurchaseIsCreditedOnceAfterARestart) {
  if (!fs::exists(BRIMVALE_DEVSERVER_BINARY) || !fs::exists(BRIMVALE_CLIENT_BINARY))
    GTEST_SKIP() << "programs not built";
  test_support::TestFolder folder("bv-e2e-kill");
  const fs::path dir = folder.path();
  const fs::path documents = dir / "docs";
  const std::string store = "google";
  const std::string player_id = "e2e-kill-" + std::to_string(::getpid());
  DevServer server(dir);
  ASSERT_GT(server.port, 0);
  // The first confirmation is received and never answered.
  ASSERT_FALSE(
      server.post("/_control/script", {{"path", "/purchase_complete"}, {"no_answer", true}})
          .is_null());

  std::int64_t before = -1;
  {
    Program child({"/proc/self/exe", "--gtest_filter=KilledClient.*"},
                  {Program::Stderr::Capture,
                   {"BRIMVALE_E2E_CHILD_URL=" + server.url(), "BRIMVALE_E2E_CHILD_ID=" + player_id,
                    "BRIMVALE_E2E_CHILD_DOCUMENTS=" + documents.string(),
                    "BRIMVALE_E2E_CHILD_STORE=" + store}});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(poll_until(
        [&] { return !server.requests(player_id, "/purchase_complete").empty(); }, 60000))
        << child.output();
    before = credits_of(server.player(player_id));
    child.kill9();
  }
  ASSERT_GE(before, 0);

  auto restart = [&] {
    Program client(
        {BRIMVALE_CLIENT_BINARY, "--headless", "--run-ms", "4000", "--server", server.url(),
         "--documents", documents.string(), "--device-id", player_id, "--store", store},
        {Program::Stderr::Capture});
    EXPECT_EQ(client.wait(60000), 0) << client.output();
    return client.output();
  };
  std::string out = restart();
  EXPECT_EQ(credits_of(server.player(player_id)), before + kPackageCredit) << out;
  EXPECT_EQ(server.requests(player_id, "/purchase_complete").size(), 2u) << out;

  out = restart();
  EXPECT_EQ(credits_of(server.player(player_id)), before + kPackageCredit) << out;
  EXPECT_EQ(server.requests(player_id, "/purchase_complete").size(), 2u) << out;
}

}  // namespace
