// The sandbox stores: outcomes per flavour, receipts and signatures, consume and finish, the
// journal that keeps unfinished transactions across restarts, and the confirm panel.

#include "platform/store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "support/names.hpp"

namespace store = platform::store;
using platform::runtime;
using store::Flavour;
using store::Outcome;
using store::TransactionState;

namespace {

// Each store opened through start() signs with this one key, so tests can check a signature with
// the same constant, also after a restart.
const std::string kKey = "6f32860910ca0fb2a20c7fda143666b09dbf8db5238195c90a586fb542ff0cad";

// The tests drive a store through purchase, consume and finish, then call runtime().advance() to
// let the queued events reach a listener. Because nothing arrives before that, a test can check
// both that a call returned without delivering and what came later.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the virtual clock, time moves by advance() and not by itself, so a slow machine can't
    // change the outcome.
    runtime().use_virtual_clock();
    // Pins the wall clock, because it ends up in a transaction's date and in the time inside its
    // receipt, both of which are compared exactly.
    platform::set_virtual_wall_start(1'800'000'000.0);
    // The process id keeps runs that go on side by side out of each other's journal. The folder is
    // a real one on disk, so a second Store in the same test finds what the first one wrote.
    dir_ = std::filesystem::temp_directory_path() /
           ("brimvale-store-" + std::to_string(getpid()) + "-" + test_support::test_tag());
    // A journal left by an aborted run with the same name would deliver its old transactions into
    // this test. A missing folder is no error here.
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override {
    // The stage is shared by the whole process, so a confirm panel left open here would be found
    // by confirm_panel() in the next test.
    platform::stage().clear();
    std::filesystem::remove_all(dir_);
  }
  // The listener keeps a reference to the vector, not a copy, so the vector must still exist
  // whenever advance() delivers an event.
  store::TransactionListener collect(std::vector<store::Transaction>& into) {
    return [&into](const store::TransactionEvent& e) {
      EXPECT_EQ(e.name, "storeTransaction");
      into.push_back(e.transaction);
    };
  }
  // Calling this for a second Store in one test acts as a restart, since both use the same folder
  // and key. The listener given here also receives the result of a consume() that brings no
  // listener of its own.
  void start(store::Store& s, Flavour f, std::vector<store::Transaction>& into) {
    s.init(f, dir_.string(), kKey, collect(into));
  }
  std::filesystem::path dir_;
};

// One row of the table below: what the store is told to do, and the state the listener must then
// see.
struct OutcomeCase {
  Flavour flavour;
  Outcome outcome;
  TransactionState state;
};
// Its name in test output.
void PrintTo(const OutcomeCase& c, std::ostream* os) {
  *os << store::flavour_name(c.flavour) << "_" << store::state_name(c.state);
}

class StoreOutcomes : public StoreTest, public ::testing::WithParamInterface<OutcomeCase> {};

// Runs one purchase for each row and checks the fields that depend on how it ended: receipt and
// signature after a sale, error type and text otherwise.
TEST_P(StoreOutcomes, PurchaseEndsInOneTransactionDeliveredLater) {
  const OutcomeCase& c = GetParam();
  store::Store s;
  std::vector<store::Transaction> got;
  start(s, c.flavour, got);
  // With an outcome set, the store decides by itself. Without it, the purchase would open the
  // confirm panel and wait for an answer.
  s.set_outcome(c.outcome);
  ASSERT_TRUE(s.can_make_purchases());
  // Covers both forms of the call, a list of products and a single product. Either must lead to
  // exactly one transaction here.
  if (c.flavour == Flavour::Apple)
    s.purchase(std::vector<std::string>{"coins_1"});
  else
    s.purchase("coins_1");
  EXPECT_TRUE(got.empty()) << "delivered inside the purchase call";
  // Moves the clock by nothing, but lets what is already due run, which includes the event queued
  // by purchase().
  runtime().advance(0);
  ASSERT_EQ(got.size(), 1u);
  const auto& t = got[0];
  EXPECT_EQ(t.state, c.state);
  EXPECT_EQ(t.product_identifier, "coins_1");
  EXPECT_FALSE(t.identifier.empty());
  // No virtual time has passed since SetUp, so the date is exactly the pinned start.
  EXPECT_DOUBLE_EQ(t.date, 1'800'000'000.0);
  if (c.state == TransactionState::Purchased) {
    // Rebuilds the receipt from the transaction's own identifier and the pinned time. The
    // signature must fit this bare text for each flavour, so any change to the receipt's layout
    // shows here.
    const std::string bare = store::make_receipt("coins_1", t.identifier, 1'800'000'000, c.flavour);
    EXPECT_TRUE(store::verify_receipt(bare, t.signature, kKey));
    // A signature can't cover itself, so it is made over the bare receipt and added afterwards:
    // the last brace is cut off, the signature key appended and the brace put back. Whoever checks
    // such a receipt must undo this first.
    if (c.flavour == Flavour::Amazon) {
      // Amazon's receipt carries its signature as a last key.
      EXPECT_EQ(t.receipt,
                bare.substr(0, bare.size() - 1) + ",\"signature\":\"" + t.signature + "\"}");
    } else {
      EXPECT_EQ(t.receipt, bare);
    }
    EXPECT_TRUE(t.error_type.empty());
  } else {
    // Nothing was sold, so there must be nothing that could pass as proof of a sale.
    EXPECT_TRUE(t.receipt.empty());
    EXPECT_TRUE(t.signature.empty());
    EXPECT_FALSE(t.error_type.empty());
    EXPECT_FALSE(t.error_string.empty());
  }
  // The transaction was not finished, yet it must not come a second time while the same store
  // runs. Repeated delivery belongs to the next init.
  runtime().advance(1000);
  EXPECT_EQ(got.size(), 1u);
}

// Three flavours by three outcomes give nine rows. The expected state is written out in each row
// instead of being derived from the outcome, so a wrong mapping in the store can't hide.
INSTANTIATE_TEST_SUITE_P(
    FlavourByOutcome, StoreOutcomes,
    ::testing::Values(OutcomeCase{Flavour::Apple, Outcome::Purchased, TransactionState::Purchased},
                      OutcomeCase{Flavour::Apple, Outcome::Failed, TransactionState::Failed},
                      OutcomeCase{Flavour::Apple, Outcome::Cancelled, TransactionState::Cancelled},
                      OutcomeCase{Flavour::Google, Outcome::Purchased, TransactionState::Purchased},
                      OutcomeCase{Flavour::Google, Outcome::Failed, TransactionState::Failed},
                      OutcomeCase{Flavour::Google, Outcome::Cancelled, TransactionState::Cancelled},
                      OutcomeCase{Flavour::Amazon, Outcome::Purchased, TransactionState::Purchased},
                      OutcomeCase{Flavour::Amazon, Outcome::Failed, TransactionState::Failed},
                      OutcomeCase{Flavour::Amazon, Outcome::Cancelled,
                                  TransactionState::Cancelled}),
    [](const auto& info) {
      // GoogleTest needs a distinct name for each row; flavour and state together differ in all
      // nine.
      return std::string(store::flavour_name(info.param.flavour)) + "_" +
             store::state_name(info.param.state);
    });

// The signature covers the receipt's exact bytes, so key order and spacing are part of the format.
// A writer that sorts its keys would put store before time and transaction_id, and fail here.
TEST_F(StoreTest, ReceiptIsCompactWithItsKeysInOrder) {
  EXPECT_EQ(
      store::make_receipt("coins_1", "t-1", 1800000123, Flavour::Google),
      R"({"product_id":"coins_1","transaction_id":"t-1","time":1800000123,"store":"google"})");
  // A quote inside a product id must be escaped, or it would end the JSON string early. Time 0 is
  // written as a plain 0 and not left out.
  EXPECT_EQ(store::make_receipt("a\"b", "t", 0, Flavour::Apple),
            R"({"product_id":"a\"b","transaction_id":"t","time":0,"store":"apple"})");
}

// Starts from one matching receipt, signature and key, then changes one of them at a time, so each
// refusal has a single cause.
TEST_F(StoreTest, SignatureVerifiesOnlyWithTheSharedKeyAndTheExactReceipt) {
  const std::string receipt = store::make_receipt("boost_1", "t-9", 1800000000, Flavour::Apple);
  const std::string sig = store::sign_receipt(receipt, kKey);
  // The signature is an HMAC-SHA256: 32 bytes, written as two lower-case hex digits each, which
  // makes 64 characters.
  EXPECT_EQ(sig.size(), 64u);
  EXPECT_EQ(sig.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_TRUE(store::verify_receipt(receipt, sig, kKey));
  EXPECT_FALSE(store::verify_receipt(receipt, sig, "another key"));
  // One added blank leaves the JSON meaning the same but changes the bytes, and the bytes are what
  // counts.
  EXPECT_FALSE(store::verify_receipt(receipt + " ", sig, kKey));
  // Dropping the first digit leaves 63 characters. A signature of the wrong length must give false
  // like any other mismatch.
  EXPECT_FALSE(store::verify_receipt(receipt, sig.substr(1), kKey));
  // RFC 4231 test case 2.
  EXPECT_EQ(store::sign_receipt("what do ya want for nothing?", "Jefe"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST_F(StoreTest, ScriptedOutcomesComeFirstThenTheDefault) {
  store::Store s;
  std::vector<store::Transaction> got;
  start(s, Flavour::Amazon, got);
  s.set_outcome(Outcome::Purchased);
  // Scripted outcomes are used up from the front, one per purchase: p0 takes Failed, p1 takes
  // Cancelled, and p2 finds the script empty and falls back to the default, Purchased.
  s.script({Outcome::Failed, Outcome::Cancelled});
  for (int i = 0; i < 3; ++i) s.purchase("p" + std::to_string(i));
  runtime().advance(0);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].state, TransactionState::Failed);
  EXPECT_EQ(got[1].state, TransactionState::Cancelled);
  EXPECT_EQ(got[2].state, TransactionState::Purchased);
}

TEST_F(StoreTest, InactiveStoreOrDisabledPurchasesNeverBuy) {
  store::Store s;
  // Set to succeed on purpose, so that only the missing init or the disabled purchases can stop
  // the sale.
  s.set_outcome(Outcome::Purchased);
  EXPECT_FALSE(s.is_active());
  EXPECT_FALSE(s.can_make_purchases());
  s.purchase("coins_1");  // before init: recorded, nothing else
  std::vector<store::Transaction> got;
  start(s, Flavour::Apple, got);
  s.set_can_make_purchases(false);
  EXPECT_FALSE(s.can_make_purchases());
  s.purchase("coins_1");
  runtime().advance(0);
  // Two purchases were tried but one transaction arrives. The first call came before init and left
  // no event behind; the second, with purchases disabled, is reported as Failed in spite of the
  // outcome set above.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].state, TransactionState::Failed);
  // The first entry is the call made before init, so init must not empty the log.
  EXPECT_EQ(s.log().front(), (platform::ServiceCall{"purchase", {"coins_1"}}));
}

// The listener may be gone before it has handled a sale, so a purchase counts as open until
// finish() is called for it, and the journal carries it over to the next start.
TEST_F(StoreTest, UnfinishedPurchaseIsDeliveredAgainAfterARestart) {
  // Declared outside the block because the first store and its vector end with it, while the
  // transaction is compared later.
  store::Transaction first;
  {
    // The end of this block destroys the store without a finish(), which stands for the app
    // closing too early.
    store::Store s;
    std::vector<store::Transaction> got;
    start(s, Flavour::Apple, got);
    s.set_outcome(Outcome::Purchased);
    s.purchase(std::vector<std::string>{"coins_2"});
    runtime().advance(0);
    ASSERT_EQ(got.size(), 1u);
    first = got[0];
  }
  store::Store again;
  std::vector<store::Transaction> got;
  start(again, Flavour::Apple, got);
  EXPECT_TRUE(got.empty()) << "delivered inside init";
  runtime().advance(0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].state, TransactionState::Purchased);
  // The old transaction comes back with its identifier, receipt and signature, not as a new sale,
  // so a receiver can recognise a repeat by its identifier.
  EXPECT_EQ(got[0].identifier, first.identifier);
  EXPECT_EQ(got[0].receipt, first.receipt);
  EXPECT_EQ(got[0].signature, first.signature);

  // Another store's journal entries are not its own.
  store::Store google;
  std::vector<store::Transaction> other;
  // Uses the same folder, so the open Apple purchase is in the journal this store reads. It must
  // be left out because of its flavour.
  start(google, Flavour::Google, other);
  runtime().advance(0);
  EXPECT_TRUE(other.empty());

  // Finished, it is gone for good.
  again.finish(got[0]);
  // The earlier stores are still alive here and share the journal, so the finish() above must be
  // visible to a store that opens it right afterwards.
  store::Store third;
  std::vector<store::Transaction> none;
  start(third, Flavour::Apple, none);
  runtime().advance(0);
  EXPECT_TRUE(none.empty());
}

TEST_F(StoreTest, GoogleConsumeDeliversConsumedAndEndsOwnership) {
  store::Store s;
  // Two vectors tell the listeners apart: got belongs to init, consumed to the consume() calls.
  std::vector<store::Transaction> got, consumed;
  start(s, Flavour::Google, got);
  s.set_outcome(Outcome::Purchased);
  s.purchase("coins_3");
  runtime().advance(0);
  ASSERT_EQ(got.size(), 1u);

  // The listener passed here receives the Consumed event. As with a purchase, it comes at the next
  // advance and not inside the call.
  s.consume({"coins_3"}, collect(consumed));
  EXPECT_TRUE(consumed.empty());
  runtime().advance(0);
  ASSERT_EQ(consumed.size(), 1u);
  EXPECT_EQ(consumed[0].state, TransactionState::Consumed);
  // Consuming continues the transaction of the purchase and doesn't open another one, hence the
  // same identifier.
  EXPECT_EQ(consumed[0].identifier, got[0].identifier);
  s.finish(consumed[0]);

  // Consuming again, or something never bought, gives nothing.
  s.consume({"coins_3", "coins_4"}, collect(consumed));
  runtime().advance(0);
  // The count of one covers both products: coins_3 is no longer owned and coins_4 was not bought.
  // Neither yields an event, not even a failed one.
  EXPECT_EQ(consumed.size(), 1u);

  store::Store restarted;
  std::vector<store::Transaction> after;
  start(restarted, Flavour::Google, after);
  runtime().advance(0);
  // Consumed and finished, the purchase has no open entry left, so a new start has nothing to
  // deliver.
  EXPECT_TRUE(after.empty());
}

// On Google, finishing and consuming are separate. finish() ends the repeated delivery, while
// consume() ends ownership and allows the product to be bought again.
TEST_F(StoreTest, GoogleProductFinishedButNotConsumedStaysOwned) {
  store::Store s;
  std::vector<store::Transaction> got;
  start(s, Flavour::Google, got);
  s.set_outcome(Outcome::Purchased);
  s.purchase("coins_1");
  runtime().advance(0);
  ASSERT_EQ(got.size(), 1u);
  s.finish(got[0]);
  // The outcome is still Purchased, so the failure below can come only from the product being
  // owned already.
  s.purchase("coins_1");
  runtime().advance(0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].state, TransactionState::Failed);
  EXPECT_EQ(got[1].error_type, "item_already_owned");

  // Finished: not delivered again at the next start, but still consumable.
  store::Store restarted;
  std::vector<store::Transaction> after;
  start(restarted, Flavour::Google, after);
  runtime().advance(0);
  EXPECT_TRUE(after.empty());
  restarted.set_outcome(Outcome::Purchased);
  // Called without a listener, so its event goes to the one from init and lands in the same vector
  // as the purchase.
  restarted.consume({"coins_1"});
  // Both calls are made before any event is delivered, so ownership must end within consume()
  // itself. If it ended at delivery, this purchase would fail as already owned.
  restarted.purchase("coins_1");
  runtime().advance(0);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].state, TransactionState::Consumed);
  EXPECT_EQ(after[1].state, TransactionState::Purchased);
}

TEST_F(StoreTest, ConsumeOffGoogleDoesNothing) {
  store::Store s;
  std::vector<store::Transaction> got;
  start(s, Flavour::Amazon, got);
  s.set_outcome(Outcome::Purchased);
  s.purchase("coins_1");
  // Called while the purchase event is still waiting. The single Purchased transaction below shows
  // that the call adds no Consumed event and doesn't disturb the waiting one.
  s.consume({"coins_1"});
  runtime().advance(0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].state, TransactionState::Purchased);
}

TEST_F(StoreTest, JournalIsPrivateAndTakesAnyProductIdAsData) {
  // Pasted into an SQL text, the quote and bracket would close the statement and the rest would
  // run as a second one. Coming back unchanged after a restart shows that the id was stored as a
  // value.
  const std::string odd = "x'); DROP TABLE transactions; --";
  {
    store::Store s;
    std::vector<store::Transaction> got;
    start(s, Flavour::Amazon, got);
    s.set_outcome(Outcome::Purchased);
    s.purchase(odd);
    runtime().advance(0);
  }
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "store_transactions.sqlite").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions. 0600 means that the owner may
  // read and write, and group and others may do nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  store::Store again;
  std::vector<store::Transaction> got;
  start(again, Flavour::Amazon, got);
  runtime().advance(0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].product_identifier, odd);
}

TEST_F(StoreTest, DestroyedStoreDeliversNothing) {
  // Outlives the store on purpose: an event that still arrived would then be counted instead of
  // being written to a vector that is gone.
  std::vector<store::Transaction> got;
  {
    store::Store s;
    start(s, Flavour::Apple, got);
    s.set_outcome(Outcome::Purchased);
    s.purchase("coins_1");
  }
  // The purchase queued its event before the store ended. Running the queue now must not reach the
  // listener.
  runtime().advance(0);
  EXPECT_TRUE(got.empty());
}

TEST_F(StoreTest, KeyAndReceiptsNeverReachTheLog) {
  store::Store s;
  std::vector<store::Transaction> got;
  start(s, Flavour::Google, got);
  s.set_outcome(Outcome::Purchased);
  s.purchase("coins_1");
  runtime().advance(0);
  ASSERT_EQ(got.size(), 1u);
  // Consume and finish run too, because they deal with a signed purchase and may write log entries
  // of their own.
  s.consume({"coins_1"});
  s.finish(got[0]);
  for (const auto& call : s.log())
    for (const auto& arg : call.args) {
      // The key is searched for inside each argument, so it is also found as part of a longer
      // text. Receipt and signature are compared as whole arguments.
      EXPECT_EQ(arg.find(kKey), std::string::npos) << call.name;
      EXPECT_NE(arg, got[0].receipt) << call.name;
      EXPECT_NE(arg, got[0].signature) << call.name;
    }
}

TEST_F(StoreTest, SettingsScriptTheStore) {
  store::Store s;
  // Settings are applied before init, and init must keep them: the purchase below ends as
  // cancelled without asking.
  s.configure(nlohmann::json::parse(
      R"({"store": {"outcome": "cancelled", "can_make_purchases": true, "amazon_user_id": "amz-7"}})"));
  EXPECT_EQ(s.user_id(), "amz-7");
  std::vector<store::Transaction> got;
  start(s, Flavour::Amazon, got);
  s.purchase("coins_1");
  runtime().advance(0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].state, TransactionState::Cancelled);

  // Wrong types and unknown words change nothing and never throw.
  s.configure(nlohmann::json::parse(R"({"store": {"outcome": 3, "can_make_purchases": "no"}})"));
  // From here the damage moves outwards: an unknown word, a section that is a list, a root that is
  // a list, and a null document.
  s.configure(nlohmann::json::parse(R"({"store": {"outcome": "maybe"}})"));
  s.configure(nlohmann::json::parse(R"({"store": []})"));
  s.configure(nlohmann::json::parse(R"([1, 2])"));
  s.configure(nlohmann::json());
  // The text "no" is not a boolean, so it must not switch purchases off.
  EXPECT_TRUE(s.can_make_purchases());
  s.purchase("coins_1");
  runtime().advance(0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].state, TransactionState::Cancelled);
}

// ---- the confirm panel ---------------------------------------------------------------------

// The panel group on the top layer, or null.
std::shared_ptr<platform::Group> confirm_panel() {
  // Skips panels marked as removed, so a question that was just answered isn't taken for the one
  // that follows it.
  for (const auto& child : platform::stage().top_layer()->children())
    if (child->name == "store.confirm" && !child->removed())
      return std::static_pointer_cast<platform::Group>(child);
  return nullptr;
}

// Looks through the whole tree below root, so the text may sit at any depth. The walk isn't
// stopped at a match; the flag just stays set.
bool shows_text(const platform::DisplayObject& root, const std::string& text) {
  bool found = false;
  platform::display::walk(root, [&](const platform::DisplayObject& o, int) {
    if (std::string(o.kind()) == "text" && o.source == text) found = true;
  });
  return found;
}

// Sends the touch straight to the button, so the button's position on the panel doesn't matter.
// The Ended phase alone is enough to press it.
void touch_button(const std::shared_ptr<platform::Group>& panel, const std::string& label) {
  for (const auto& child : panel->children())
    if (child->name == "store.confirm.button." + label) {
      platform::TouchEvent e;
      e.phase = platform::TouchPhase::Ended;
      child->dispatch_touch(e);
      // Leaves the loop at once, because the press may close the panel whose children are being
      // walked.
      return;
    }
  // Marks the test as failed but lets it go on, so the checks after the call still run.
  ADD_FAILURE() << "no button " << label;
}

// With neither an outcome nor a script, the player decides. Questions are asked one at a time, in
// the order of the purchases, and an answer brings up the next.
TEST_F(StoreTest, UnscriptedPurchaseAsksOnTheTopLayer) {
  store::Store s;
  std::vector<store::Transaction> got;
  start(s, Flavour::Google, got);
  s.purchase("coins_1");
  s.purchase("boost_1");
  EXPECT_TRUE(s.asking());
  // The list holds the product being asked about first, then those that still wait.
  EXPECT_EQ(s.asked_products(), (std::vector<std::string>{"coins_1", "boost_1"}));
  auto panel = confirm_panel();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(shows_text(*panel, "Buy coins_1?"));
  // An open question has no time-out: waiting alone neither buys nor cancels.
  runtime().advance(5000);
  EXPECT_TRUE(got.empty());

  touch_button(panel, "Buy");
  // The test's own pointer keeps the closed panel alive, so its state can still be read.
  EXPECT_TRUE(panel->removed());
  auto next = confirm_panel();
  ASSERT_TRUE(next);
  EXPECT_TRUE(shows_text(*next, "Buy boost_1?"));
  touch_button(next, "Cancel");
  EXPECT_FALSE(confirm_panel());
  EXPECT_FALSE(s.asking());
  // Both answers were given before this call, so both events arrive together, in the order of the
  // answers.
  runtime().advance(0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].state, TransactionState::Purchased);
  EXPECT_EQ(got[0].product_identifier, "coins_1");
  EXPECT_EQ(got[1].state, TransactionState::Cancelled);
  EXPECT_EQ(got[1].product_identifier, "boost_1");
  // With no question open, an answer is refused and can't be saved up for a later purchase.
  EXPECT_FALSE(s.answer(Outcome::Purchased));
}

TEST_F(StoreTest, ResetClosesTheAskAndDropsPendingEvents) {
  store::Store s;
  std::vector<store::Transaction> got;
  start(s, Flavour::Apple, got);
  s.purchase("coins_1");
  ASSERT_TRUE(confirm_panel());
  // Leaves the event of coins_1 waiting, and the next purchase opens a new question. So reset()
  // meets both kinds of unfinished work at once.
  s.answer(Outcome::Purchased);
  s.purchase("coins_2");
  s.reset();
  EXPECT_FALSE(confirm_panel());
  EXPECT_FALSE(s.asking());
  EXPECT_TRUE(s.log().empty());
  // The sale of coins_1 was already decided, but its event had not been delivered, so reset()
  // drops it as well.
  runtime().advance(0);
  EXPECT_TRUE(got.empty());
}

}  // namespace
