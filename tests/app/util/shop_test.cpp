// In-app purchases on the three sandbox stores against the in-process game server: what each
// outcome shows, what it finishes or consumes with the store, and whether the caller's
// completion callback runs.

#include "util/shop.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "platform/runtime.hpp"
#include "platform/store.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace http = platform::http;
namespace ps = platform::store;
namespace shop = app::util::shop;
using nlohmann::json;
using platform::runtime;

constexpr const char* kProduct = "prod.coins.1";

// Records what the purchase flow shows.
class RecordingDialogs final : public shop::Dialogs {
 public:
  void show_wait() override {
    calls.push_back("wait");
    wait_open = true;
  }
  // A close without an open wait leaves no entry, so the recorded sequence shows closings that had
  // an effect, and tests need not care how many times the flow closes.
  void close_wait() override {
    if (!wait_open) return;
    calls.push_back("close_wait");
    wait_open = false;
  }
  void show_success() override { calls.push_back("success"); }
  void show_error() override { calls.push_back("error"); }
  std::vector<std::string> calls;
  bool wait_open = false;
};

// Holds the world around a purchase: a virtual clock, an in-process server, a temporary folder for
// the store's journal and the app's global settings. A test picks a store with `start_store`,
// scripts the store's answer, calls `purchase` and lets time pass with `settle`; without that last
// step the delayed answers would not arrive.
class Shop : public app_test::AppTest {
 protected:
  // The defaults let a plain purchase succeed: the ping answers, and the confirmation raises
  // credits from 100 to 5100 and gems from 1 to 3. Tests that need another answer replace the
  // route. The clock is switched first, so that what follows runs on virtual time.
  void SetUp() override {
    runtime().use_virtual_clock();
    platform::stage().clear();
    net_ = &http::use_in_process_backend();
    folder_.emplace("brimvale-shop-test");
    dir_ = folder_->path();
    test_support::use_folders_in(dir_);
    auto& p = app::parameter();
    p.url = "https://game.example.test";
    p.device_id = "dev-1";
    p.product = "brimvalecasino";
    p.requestSalt = "0123456789abc";
    p.store_receipt_key = "receipt-key";

    net_->route("GET", "/ping", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success"})");
    });
    confirm_with(R"({"code":"success","player":{"credits":5100,"gems":3}})");

    data = &app().make_data();
    data->product_list_by_id = json{{kProduct, {{"id", kProduct}, {"key", "x-package.1"}}}};
    data->player.credits = 100;
    data->player.gems = 1;
  }
  // Shop, store and server are shared by the whole process, so they are reset before the next test
  // can meet leftovers. The file layer is pointed away from the folder before the folder goes.
  void TearDown() override {
    shop::reset();
    ps::store().reset();
    http::shutdown();
    platform::stage().clear();
    platform::files::configure({});
    folder_.reset();
  }

  // Starts the store as the app does at start-up. A fresh store has an empty journal; a
  // restart keeps the journal of the previous start.
  enum class Journal { Fresh, Kept };
  // Order matters. A fresh start moves to a new documents folder (documents-1, documents-2 and so
  // on), so an unfinished transaction of an earlier start cannot come back; a kept start leaves
  // the folder as it is. The store name must be set and the dialogs installed before `init`,
  // because leftovers are delivered once the store runs. New dialogs at each start mean that
  // `calls` begins empty.
  void start_store(ps::Flavour flavour, Journal journal = Journal::Fresh) {
    if (journal == Journal::Fresh) {
      test_support::use_folders_in(dir_, test_support::Resources::Installed,
                                   "documents-" + std::to_string(++starts_));
    }
    ps::store().reset();
    app::parameter().store = ps::flavour_name(flavour);
    shop::reset();
    dialogs = std::make_shared<RecordingDialogs>();
    shop::set_dialogs(dialogs);
    shop::init();
  }

  // Body and delay are captured by value because the handler runs after this call has returned. A
  // later call takes over for later requests, so set the answer before the step that sends the
  // confirmation.
  void confirm_with(std::string body, double delay_ms = 0) {
    net_->route("POST", "/purchase_complete", [body, delay_ms](const http::RecordedRequest&) {
      return http::Reply::answer(body).after(delay_ms);
    });
  }

  // Store calls of one kind, in order.
  std::vector<platform::ServiceCall> store_calls(const std::string& name) {
    std::vector<platform::ServiceCall> out;
    for (const auto& c : ps::store().log())
      if (c.name == name) out.push_back(c);
    return out;
  }

  // Advances in ten equal steps, 10 ms each by default, so that work queued in one step, such as
  // the store's question after the ping, can run in a later one.
  void settle(double ms = 100) {
    for (int i = 0; i < 10; ++i) runtime().advance(ms / 10);
  }

  http::InProcessBackend& net() { return *net_; }

  app::Data* data = nullptr;  // the app's session record
  std::shared_ptr<RecordingDialogs> dialogs;

 private:
  http::InProcessBackend* net_ = nullptr;
  std::optional<test_support::TestFolder> folder_;
  fs::path dir_;
  int starts_ = 0;
};

enum class Outcome { Confirmed, Unconfirmed, Failed, Cancelled, PingFailed };

const char* outcome_name(Outcome o) {
  switch (o) {
    case Outcome::Confirmed:
      return "purchased + confirmed";
    case Outcome::Unconfirmed:
      return "purchased + confirmation failed";
    case Outcome::Failed:
      return "failed";
    case Outcome::Cancelled:
      return "cancelled";
    case Outcome::PingFailed:
      return "ping failed";
  }
  return "";
}

struct ShopCase {
  ps::Flavour flavour;
  Outcome outcome;
  std::vector<std::string> dialogs;
  int finishes;  // finish calls for the purchase's own transaction
  int consumes;
  bool completed;  // the completion callback ran and the player was refreshed
};

// Sends fifteen combinations, five outcomes on three stores, through one flow. The rule behind the
// counts is that a bought transaction is finished only once the server has confirmed it;
// unconfirmed, it stays open and can be delivered again. Failed and cancelled ones are finished
// without asking the server. Google also consumes a confirmed purchase, and a failure on Amazon
// shows no error.
TEST_F(Shop, EachStoreAndOutcome) {
  using F = ps::Flavour;
  using O = Outcome;
  const std::vector<std::string> ok{"wait", "close_wait", "success"};
  const std::vector<std::string> err{"wait", "close_wait", "error"};
  const std::vector<std::string> quiet{"wait", "close_wait"};
  // Keep the ping failures last: they replace the ping route with one that times out, and no later
  // row puts the working one back.
  const ShopCase cases[] = {
      {F::Apple, O::Confirmed, ok, 1, 0, true},
      {F::Google, O::Confirmed, ok, 1, 1, true},
      {F::Amazon, O::Confirmed, ok, 1, 0, true},
      {F::Apple, O::Unconfirmed, err, 0, 0, false},
      {F::Google, O::Unconfirmed, err, 0, 0, false},
      {F::Amazon, O::Unconfirmed, err, 0, 0, false},
      {F::Apple, O::Failed, err, 1, 0, false},
      {F::Google, O::Failed, err, 1, 0, false},
      {F::Amazon, O::Failed, quiet, 1, 0, false},
      {F::Apple, O::Cancelled, quiet, 1, 0, false},
      {F::Google, O::Cancelled, quiet, 1, 0, false},
      {F::Amazon, O::Cancelled, quiet, 1, 0, false},
      {F::Apple, O::PingFailed, quiet, 0, 0, false},
      {F::Google, O::PingFailed, quiet, 0, 0, false},
      {F::Amazon, O::PingFailed, quiet, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(ps::flavour_name(c.flavour)) + ", " + outcome_name(c.outcome));
    start_store(c.flavour);
    net().clear_requests();
    data->player.credits = 100;
    data->player.gems = 1;
    switch (c.outcome) {
      case O::Confirmed:
        confirm_with(R"({"code":"success","player":{"credits":5100,"gems":3}})");
        ps::store().script({ps::Outcome::Purchased});
        break;
      case O::Unconfirmed:
        confirm_with(R"({"code":"error"})");
        ps::store().script({ps::Outcome::Purchased});
        break;
      case O::Failed:
        ps::store().script({ps::Outcome::Failed});
        break;
      case O::Cancelled:
        ps::store().script({ps::Outcome::Cancelled});
        break;
      case O::PingFailed:
        net().route("GET", "/ping",
                    [](const http::RecordedRequest&) { return http::Reply::time_out(); });
        break;
    }
    int completed = 0, incomplete = 0;
    // The callbacks hold references to counters local to this pass, so they must be gone before
    // the pass ends; the checks after the purchase prove that the shop has emptied both slots.
    shop::transaction_complete() = [&completed] { ++completed; };
    shop::transaction_incomplete() = [&incomplete] { ++incomplete; };
    shop::purchase(*data, nullptr, kProduct);
    // An unanswered ping needs far more virtual time, as the flow ends only when the request times
    // out.
    settle(c.outcome == O::PingFailed ? 33000 : 100);

    EXPECT_EQ(dialogs->calls, c.dialogs);
    EXPECT_EQ(completed, c.completed ? 1 : 0);
    EXPECT_EQ(incomplete, c.completed ? 0 : 1) << "every other end is told once";
    EXPECT_FALSE(shop::transaction_complete()) << "the callback must not outlive its purchase";
    EXPECT_FALSE(shop::transaction_incomplete());
    EXPECT_EQ(data->player.credits, c.completed ? 5100 : 100);
    EXPECT_EQ(data->player.gems, c.completed ? 3 : 1);

    // Finish calls marked "consumed" are left out, so that the count covers the purchase's own
    // transaction. The size is tested first because the mark is the second argument.
    int own_finishes = 0;
    for (const auto& f : store_calls("finish"))
      if (f.args.size() == 2 && f.args[1] != "consumed") ++own_finishes;
    EXPECT_EQ(own_finishes, c.finishes);
    EXPECT_EQ(static_cast<int>(store_calls("consume").size()), c.consumes);
    EXPECT_EQ(store_calls("purchase").size(), c.outcome == O::PingFailed ? 0u : 1u);

    const auto confirmations = net().requests_to("/purchase_complete");
    const bool purchased = c.outcome == O::Confirmed || c.outcome == O::Unconfirmed;
    ASSERT_EQ(confirmations.size(), purchased ? 1u : 0u);
    if (purchased) {
      const json body = json::parse(confirmations[0].body);
      EXPECT_EQ(body["id"], "dev-1");
      EXPECT_EQ(body["id_product"], kProduct);
      EXPECT_EQ(body["app"], "brimvalecasino");
      EXPECT_EQ(body["store"], ps::flavour_name(c.flavour));
      // The receipt travels as JSON text inside the JSON body, so it is parsed a second time. The
      // unparsed string is kept because a signature is checked against that exact text.
      const std::string receipt = body["transaction"].get<std::string>();
      EXPECT_EQ(json::parse(receipt)["product_id"], kProduct);
      // Amazon purchases carry the store's user id in the signature field; for the other two the
      // receipt is signed with the key set in `SetUp`.
      if (c.flavour == F::Amazon)
        EXPECT_EQ(body["signature"], ps::store().user_id());
      else
        EXPECT_TRUE(ps::verify_receipt(receipt, body["signature"], "receipt-key"));
      EXPECT_TRUE(body.contains("hash"));
      EXPECT_TRUE(body.contains("key"));
    }
  }
}

TEST_F(Shop, SuccessShowsAndTheStoreIsToldOnlyAfterTheServerConfirmed) {
  start_store(ps::Flavour::Google);
  // At 100 ms the answer, due after 500, is still pending, so only the wait dialog may show. The
  // next 500 ms bring the total to 600 and let it arrive.
  confirm_with(R"({"code":"success","player":{"credits":5100}})", 500);
  ps::store().script({ps::Outcome::Purchased});
  shop::purchase(*data, nullptr, kProduct);
  settle(100);
  EXPECT_EQ(dialogs->calls, (std::vector<std::string>{"wait"}));
  EXPECT_TRUE(store_calls("finish").empty());
  EXPECT_TRUE(store_calls("consume").empty());
  settle(500);
  EXPECT_EQ(dialogs->calls, (std::vector<std::string>{"wait", "close_wait", "success"}));
  EXPECT_EQ(store_calls("consume").size(), 1u);
}

TEST_F(Shop, AnUnconfirmedPurchaseIsDeliveredAgainAtTheNextStartAndThenConfirmed) {
  for (auto flavour : {ps::Flavour::Apple, ps::Flavour::Google, ps::Flavour::Amazon}) {
    SCOPED_TRACE(ps::flavour_name(flavour));
    data->player.credits = 100;
    start_store(flavour);
    confirm_with(R"({"code":"error"})");
    ps::store().script({ps::Outcome::Purchased});
    shop::purchase(*data, nullptr, kProduct);
    settle();
    EXPECT_EQ(data->player.credits, 100);

    // The next start: the store offers the transaction again, and now the server confirms it.
    net().clear_requests();
    // The answer is set before the restart because the leftover may be sent for confirmation
    // during the start itself.
    confirm_with(R"({"code":"success","player":{"credits":5100}})");
    start_store(flavour, Journal::Kept);
    settle();
    ASSERT_EQ(net().requests_to("/purchase_complete").size(), 1u);
    EXPECT_EQ(data->player.credits, 5100);
    // No purchase was begun in this run, so no wait dialog was opened or closed, yet the player is
    // told of the success.
    EXPECT_EQ(dialogs->calls, (std::vector<std::string>{"success"}));

    // Finished now: a third start offers nothing.
    net().clear_requests();
    start_store(flavour, Journal::Kept);
    settle();
    EXPECT_TRUE(net().requests_to("/purchase_complete").empty());
  }
}

// A transaction left from an earlier run is delivered again at start; its confirmation may
// come back while the player waits on a new purchase of the same product. It is not that
// purchase's answer: the wait dialog stays, no dialog speaks for it and its callback waits.
TEST_F(Shop, ALeftoverConfirmedWhileANewPurchaseWaitsLeavesThatPurchaseAlone) {
  for (const bool leftover_confirmed : {true, false}) {
    for (auto flavour : {ps::Flavour::Apple, ps::Flavour::Google, ps::Flavour::Amazon}) {
      SCOPED_TRACE(std::string(ps::flavour_name(flavour)) +
                   (leftover_confirmed ? ", leftover confirmed" : ", leftover refused"));
      data->player.credits = 100;
      start_store(flavour);
      confirm_with(R"({"code":"error"})");
      ps::store().script({ps::Outcome::Purchased});
      shop::purchase(*data, nullptr, kProduct);
      settle();
      ASSERT_EQ(store_calls("finish").size(), 0u);

      // The next start: the leftover arrives and its confirmation is slow.
      net().clear_requests();
      confirm_with(leftover_confirmed ? R"({"code":"success","player":{"credits":5100}})"
                                      : R"({"code":"error"})",
                   500);
      start_store(flavour, Journal::Kept);
      // Ten milliseconds are enough to send the confirmation and far too few for its 500 ms
      // answer, so the leftover is in flight when the new purchase begins.
      settle(10);
      ASSERT_EQ(net().requests_to("/purchase_complete").size(), 1u);

      // Meanwhile a new purchase waits on the store's question. (Google sells no product again
      // while an unconsumed purchase of it stays with the store.)
      const bool owned = flavour == ps::Flavour::Google && !leftover_confirmed;
      int completed = 0;
      shop::transaction_complete() = [&completed] { ++completed; };
      // `Ask` keeps the store's question open until `answer` is called. That holds the purchase in
      // its waiting state while the leftover's confirmation comes in during the 600 ms below.
      ps::store().set_outcome(ps::Outcome::Ask);
      shop::purchase(*data, nullptr, owned ? "prod.coins.2" : kProduct);
      settle(600);
      ASSERT_TRUE(ps::store().asking());
      // The leftover's credits are booked, 5100 when confirmed, but its success or error stays
      // silent and the callback remains set for the new purchase.
      EXPECT_EQ(dialogs->calls, (std::vector<std::string>{"wait"}));
      EXPECT_EQ(completed, 0);
      EXPECT_TRUE(shop::transaction_complete());
      EXPECT_EQ(data->player.credits, leftover_confirmed ? 5100 : 100);

      // The new purchase's own transaction ends it.
      confirm_with(R"({"code":"success","player":{"credits":10100}})", 500);
      ASSERT_TRUE(ps::store().answer(ps::Outcome::Purchased));
      settle(100);
      EXPECT_EQ(dialogs->calls, (std::vector<std::string>{"wait"}));
      settle(500);
      EXPECT_EQ(dialogs->calls, (std::vector<std::string>{"wait", "close_wait", "success"}));
      EXPECT_EQ(completed, 1);
      EXPECT_EQ(data->player.credits, 10100);
    }
  }
}

// The script is used up in order, one outcome per purchase. The cancelled purchase must drop its
// callback, or the following success, which sets none, would run it.
TEST_F(Shop, ACallbackOfAFailedPurchaseNeverRunsForALaterOne) {
  start_store(ps::Flavour::Apple);
  int first = 0, second = 0;
  ps::store().script({ps::Outcome::Cancelled, ps::Outcome::Purchased});
  shop::transaction_complete() = [&first] { ++first; };
  shop::purchase(*data, nullptr, kProduct);
  settle();
  // The next purchase sets no callback of its own.
  shop::purchase(*data, nullptr, kProduct);
  settle();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(data->player.credits, 5100);
  shop::transaction_complete() = [&second] { ++second; };
  ps::store().script({ps::Outcome::Purchased});
  shop::purchase(*data, nullptr, kProduct);
  settle();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

// A purchase that cannot start ends before the ping and before any dialog. The incomplete callback
// still runs once, so a caller waiting for either result is not left hanging.
TEST_F(Shop, AStoreThatCannotSellShowsNothingAndDropsTheCallback) {
  start_store(ps::Flavour::Google);
  ps::store().set_can_make_purchases(false);
  int completed = 0, not_started = 0;
  shop::transaction_complete() = [&completed] { ++completed; };
  shop::transaction_incomplete() = [&not_started] { ++not_started; };
  shop::purchase(*data, nullptr, kProduct);
  settle();
  EXPECT_TRUE(dialogs->calls.empty());
  EXPECT_TRUE(net().requests().empty());
  EXPECT_FALSE(shop::transaction_complete());
  EXPECT_EQ(not_started, 1);

  ps::store().reset();  // inactive
  shop::transaction_complete() = [&completed] { ++completed; };
  shop::purchase(*data, nullptr, kProduct);
  settle();
  EXPECT_TRUE(dialogs->calls.empty());
  EXPECT_FALSE(shop::transaction_complete());
  EXPECT_EQ(completed, 0);
}

// Unlisted and empty ids return false before any request or dialog. The scripted outcome is
// therefore still unused when the listed product is bought, and that purchase takes it.
TEST_F(Shop, TheOfferWallBuysOnlyListedProducts) {
  start_store(ps::Flavour::Google);
  ps::store().script({ps::Outcome::Purchased});
  EXPECT_FALSE(shop::offer_wall_purchase(*data, nullptr, "prod.unlisted"));
  EXPECT_FALSE(shop::offer_wall_purchase(*data, nullptr, ""));
  settle();
  EXPECT_TRUE(net().requests().empty());
  EXPECT_TRUE(dialogs->calls.empty());
  EXPECT_TRUE(store_calls("purchase").empty());

  EXPECT_TRUE(shop::offer_wall_purchase(*data, nullptr, kProduct));
  settle();
  EXPECT_EQ(store_calls("purchase").size(), 1u);
  EXPECT_EQ(data->player.credits, 5100);
}

TEST_F(Shop, TheStoreKindIsTheSettingsTables) {
  for (auto flavour : {ps::Flavour::Apple, ps::Flavour::Google, ps::Flavour::Amazon}) {
    app::parameter().store = ps::flavour_name(flavour);
    start_store(flavour);
    EXPECT_EQ(shop::type(), ps::flavour_name(flavour));
    EXPECT_EQ(ps::store().flavour(), flavour);
  }
}

TEST_F(Shop, TheDefaultDialogsAreTextPanelsThatATouchCloses) {
  auto panels = shop::default_dialogs();
  auto& top = *platform::stage().top_layer();
  panels->show_wait();
  ASSERT_EQ(top.num_children(), 1);
  EXPECT_EQ(top.child(0)->name, "store_wait");
  panels->close_wait();
  EXPECT_EQ(top.num_children(), 0);
  panels->close_wait();  // closing a closed dialog does nothing

  panels->show_success();
  ASSERT_EQ(top.num_children(), 1);
  // The cast is needed to reach the panel's children. The pointer also shares ownership, so the
  // panel outlives its own removal from the layer during the touch.
  auto panel = std::dynamic_pointer_cast<platform::Group>(top.child(0));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->name, "store_success");
  // An ended touch on the first child is enough to close the whole panel; no begin has to come
  // before it.
  platform::TouchEvent ended;
  ended.phase = platform::TouchPhase::Ended;
  panel->child(0)->dispatch_touch(ended);
  EXPECT_EQ(top.num_children(), 0);
}

}  // namespace
