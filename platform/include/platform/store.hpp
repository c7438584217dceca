#pragma once
// The app stores (Apple, Google, Amazon) as a sandbox of ours that behaves towards the app as
// the real store does: a purchase ends in a transaction delivered to the listener on the event
// thread, never inside the purchase call; a purchased transaction stays in a journal in the
// documents folder until it is finished (or consumed on Google) and is delivered again at the
// next init.
//
// Receipt:
// {"product_id":"...","transaction_id":"...","time":<seconds>,"store":"apple|google|amazon"} (these
// keys in this order, compact). Signature: lower-case hex HMAC-SHA-256 of the receipt text under
// the key given at init.
//
// The outcome of a purchase is scripted by tests (`script`, `set_outcome`) or by the `store`
// entry of the settings file's "services" section:
//   "store": {
//     "outcome": "purchased" | "failed" | "cancelled" | "ask",   // "ask" (default) shows
//                                                                  // "Buy <product>?" with
//                                                                  Buy/Cancel
//     "can_make_purchases": true,
//     "amazon_user_id": "sandbox-amazon-user"
//   }

#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/system_services.hpp"

namespace platform {
class Group;
}

namespace platform::store {

enum class Flavour { Apple, Google, Amazon };
enum class TransactionState { Purchased, Failed, Cancelled, Restored, Consumed, Refunded };
enum class Outcome { Purchased, Failed, Cancelled, Ask };

// "apple", "google", "amazon".
const char* flavour_name(Flavour flavour);
// "purchased", "failed", "cancelled", "restored", "consumed", "refunded".
const char* state_name(TransactionState state);

struct Transaction {
  TransactionState state = TransactionState::Failed;
  std::string product_identifier;
  std::string receipt;
  std::string signature;
  std::string identifier;  // the transaction id
  double date = 0;         // seconds since the epoch
  std::string error_type;  // failed and cancelled transactions
  std::string error_string;
};

struct TransactionEvent {
  std::string name = "storeTransaction";
  Transaction transaction;
};

using TransactionListener = std::function<void(const TransactionEvent&)>;

// The receipt text of a transaction, byte for byte as the game server verifies it.
std::string make_receipt(const std::string& product_id, const std::string& transaction_id,
                         long long time_s, Flavour flavour);
// Lower-case hex HMAC-SHA-256 of the receipt under the key.
std::string sign_receipt(const std::string& receipt, const std::string& key);
// Whether the signature is the receipt's under the key (compared in constant time).
bool verify_receipt(const std::string& receipt, const std::string& signature,
                    const std::string& key);

class Store {
 public:
  Store();
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Starts the store of a flavour with its transaction listener. The journal lives in
  // `documents_folder`; the key signs receipts and is never logged. Transactions left
  // unfinished by an earlier run are delivered to the listener again, after this call.
  void init(Flavour flavour, const std::string& documents_folder, const std::string& receipt_key,
            TransactionListener listener);
  // Whether `init` ran; whether purchases are possible now; the flavour started.
  bool is_active() const { return active_; }
  bool can_make_purchases() const { return active_ && can_make_purchases_; }
  Flavour flavour() const { return flavour_; }

  // Buys a product (Google, Amazon) or each product of a list (Apple).
  void purchase(const std::string& product_id);
  void purchase(const std::vector<std::string>& product_ids);
  // Google: consumes the purchased, unconsumed products; each gives a "consumed" transaction
  // to `listener` (or the transaction listener) and leaves the journal.
  void consume(const std::vector<std::string>& product_ids, TransactionListener listener = nullptr);
  // Ends a transaction with the store: it is not delivered again. (A Google product stays
  // owned, and cannot be bought again, until it is consumed.)
  void finish(const Transaction& transaction);
  // The Amazon user id.
  const std::string& user_id() const { return user_id_; }

  // ---- scripting (tests, the settings file) ----

  // The outcome of purchases that have no scripted outcome of their own.
  void set_outcome(Outcome outcome) { default_outcome_ = outcome; }
  // Outcomes for the next purchases, one each, before the default applies again.
  void script(std::vector<Outcome> outcomes);
  // Turns purchases off (as a device's parental settings do) or on.
  void set_can_make_purchases(bool can) { can_make_purchases_ = can; }
  // Reads the "store" entry of the settings' "services" section.
  void configure(const nlohmann::json& services);
  // Answers the open "Buy <product>?" panel (Buy or Cancel); false when none is open.
  bool answer(Outcome outcome);
  // Whether a purchase waits for its answer.
  bool asking() const { return !asks_.empty(); }
  // Products waiting for an answer, the shown one first.
  std::vector<std::string> asked_products() const;

  // Calls made to the store, in order (never the key, receipts or signatures).
  const ServiceLog& log() const { return log_; }
  // Closes the store (and its journal), drops the log, script and panel.
  void reset();

 private:
  struct Journal;
  void buy(const std::string& product_id, Outcome outcome);
  void complete(const std::string& product_id, Outcome outcome);
  void deliver(TransactionListener listener, Transaction t);
  void show_ask();
  Outcome next_outcome();

  bool active_ = false;
  bool can_make_purchases_ = true;
  Flavour flavour_ = Flavour::Apple;
  std::string receipt_key_;
  std::string user_id_ = "sandbox-amazon-user";
  TransactionListener listener_;
  std::unique_ptr<Journal> journal_;
  Outcome default_outcome_ = Outcome::Ask;
  std::deque<Outcome> script_;
  std::deque<std::string> asks_;
  std::shared_ptr<Group> panel_;
  ServiceLog log_;
  std::shared_ptr<bool> alive_;  // posted deliveries check it
};

// The process's store.
Store& store();

}  // namespace platform::store
