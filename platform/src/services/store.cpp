/*
 * Simulates an app store inside the process and reports each purchase as a Transaction to a
 * listener. A purchase takes its outcome from the script, then from the default, or waits in a
 * queue while a panel asks the player. These routes meet in complete, which signs and journals a
 * bought item, and then in deliver, which posts the event to the runtime instead of calling the
 * listener directly. The journal keeps bought items until finish or consume settles them, and init
 * announces the unfinished ones again. Before init, the purchase, consume and finish calls are
 * logged and do nothing more.
 */
#include "platform/store.hpp"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "platform_parts.hpp"
#include "system_services_panel.hpp"

namespace platform::store {

// ---- names, receipts ----------------------------------------------------------------------

const char* flavour_name(Flavour flavour) {
  switch (flavour) {
    case Flavour::Apple:
      return "apple";
    case Flavour::Google:
      return "google";
    case Flavour::Amazon:
      return "amazon";
  }
  return "apple";
}

const char* state_name(TransactionState state) {
  switch (state) {
    case TransactionState::Purchased:
      return "purchased";
    case TransactionState::Failed:
      return "failed";
    case TransactionState::Cancelled:
      return "cancelled";
    case TransactionState::Restored:
      return "restored";
    case TransactionState::Consumed:
      return "consumed";
    case TransactionState::Refunded:
      return "refunded";
  }
  return "failed";
}

// The returned text is exactly what gets signed, so a change in key order or spacing changes the
// signature. A result looks like
// {"product_id":"gems","transaction_id":"t1","time":100,"store":"google"}. Both strings must be
// valid UTF-8, because dump throws on anything else.
std::string make_receipt(const std::string& product_id, const std::string& transaction_id,
                         long long time_s, Flavour flavour) {
  // nlohmann's compact dump keeps insertion order only with ordered_json.
  nlohmann::ordered_json r;
  r["product_id"] = product_id;
  r["transaction_id"] = transaction_id;
  r["time"] = time_s;
  r["store"] = flavour_name(flavour);
  return r.dump();
}

// HMAC-SHA256 over the receipt bytes, written as lowercase hex, so the 32 bytes become 64
// characters. An empty result means the HMAC call failed, and verify_receipt depends on that.
std::string sign_receipt(const std::string& receipt, const std::string& key) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(receipt.data()), receipt.size(), mac, &len))
    return {};
  constexpr const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    // High half first: the byte 0xa7 gives 'a' from 0xa7 >> 4 and then '7' from 0xa7 & 15.
    out += hex[mac[i] >> 4];
    out += hex[mac[i] & 15];
  }
  return out;
}

bool verify_receipt(const std::string& receipt, const std::string& signature,
                    const std::string& key) {
  std::string expected = sign_receipt(receipt, key);
  // The empty test keeps a failed signing from matching an empty signature. The sizes must agree
  // before CRYPTO_memcmp, which reads the same count from both buffers and takes the same time
  // wherever they differ. The comparison is case sensitive, so uppercase hex does not match.
  return !expected.empty() && expected.size() == signature.size() &&
         CRYPTO_memcmp(expected.data(), signature.data(), expected.size()) == 0;
}

// ---- journal ------------------------------------------------------------------------------

namespace {

struct Row {
  Transaction transaction;
  // Set by finish on Google, where the row stays behind as proof of ownership until consume
  // deletes it.
  bool finished = false;
};

// Owns one prepared statement and finalizes it. When preparing fails or db is null, stmt_ stays
// null and bind, row and run turn into no-ops or return false, so a broken journal does not stop a
// purchase. The column readers are for use after row() has returned true.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      spdlog::warn("store journal: {}", sqlite3_errmsg(db));
      stmt_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. Journal::rows binds a temporary string
    // that is gone before the first step, so a borrowed pointer would dangle.
    if (stmt_) sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int i, double v) {
    if (stmt_) sqlite3_bind_double(stmt_, i, v);
    return *this;
  }
  // Steps once; true while a row is available.
  bool row() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
  bool run() {
    if (!stmt_) return false;
    int rc = sqlite3_step(stmt_);
    // A row also counts as success, since the statement ran even if it had something to return.
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }
  std::string text(int col) {
    // The text must be fetched before its byte count, because fetching may convert the value and
    // the count then refers to the converted form. SQL NULL becomes an empty string.
    auto p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }
  double number(int col) { return sqlite3_column_double(stmt_, col); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Gives two digits per byte, so random_hex(8) returns 16 characters.
std::string random_hex(int bytes) {
  constexpr const char* hex = "0123456789abcdef";
  std::random_device rng;
  std::string out;
  for (int i = 0; i < bytes; ++i) {
    auto b = static_cast<unsigned>(rng() & 0xff);
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

}  // namespace

// Purchased transactions not yet finished (or, on Google, not yet consumed), one SQLite file
// in the documents folder, private to the user.
struct Store::Journal {
  sqlite3* db = nullptr;

  explicit Journal(const std::string& folder) {
    std::error_code ec;
    // An error here is ignored on purpose of the fallback below: without the folder SQLite cannot
    // open the file, and the journal goes to memory.
    std::filesystem::create_directories(folder, ec);
    std::string path = (std::filesystem::path(folder) / "store_transactions.sqlite").string();
    // Create the file private before SQLite opens it; its journal files take the same mode.
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    // The mode passed to open applies only to a newly created file, so fchmod is what narrows one
    // that already exists. A failed open is passed over, and SQLite's own attempt decides.
    if (fd >= 0) {
      ::fchmod(fd, 0600);
      ::close(fd);
    }
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      spdlog::warn("store journal could not be opened; transactions last for this run only");
      // SQLite usually hands back a handle even when opening fails, so it has to be closed before
      // db is reused for the in-memory database.
      sqlite3_close(db);
      db = nullptr;
      sqlite3_open(":memory:", &db);
    }
    Statement(db,
              "CREATE TABLE IF NOT EXISTS transactions (id TEXT PRIMARY KEY, store TEXT NOT NULL,"
              " product TEXT NOT NULL, receipt TEXT NOT NULL, signature TEXT NOT NULL,"
              " time REAL NOT NULL, finished INTEGER NOT NULL DEFAULT 0)")
        .run();
  }
  ~Journal() { sqlite3_close(db); }

  // Replacing a row with the same id also sets finished back to 0, because the column is left out
  // and takes its default.
  void add(Flavour f, const Transaction& t) {
    Statement(db,
              "INSERT OR REPLACE INTO transactions (id, store, product, receipt, signature, time)"
              " VALUES (?, ?, ?, ?, ?, ?)")
        .bind(1, t.identifier)
        .bind(2, std::string(flavour_name(f)))
        .bind(3, t.product_identifier)
        .bind(4, t.receipt)
        .bind(5, t.signature)
        .bind(6, t.date)
        .run();
  }

  // Returns copies in insertion order, so init repeats purchases in the order they were made. Rows
  // of other flavours in the same file are filtered out. The state is not stored: complete adds a
  // row only for a Purchased transaction, so that value is filled in here.
  std::vector<Row> rows(Flavour f) {
    std::vector<Row> out;
    Statement q(db,
                "SELECT id, product, receipt, signature, time, finished FROM transactions"
                " WHERE store = ? ORDER BY rowid");
    q.bind(1, std::string(flavour_name(f)));
    while (q.row()) {
      Row r;
      r.transaction.state = TransactionState::Purchased;
      r.transaction.identifier = q.text(0);
      r.transaction.product_identifier = q.text(1);
      r.transaction.receipt = q.text(2);
      r.transaction.signature = q.text(3);
      r.transaction.date = q.number(4);
      r.finished = q.number(5) != 0;
      out.push_back(std::move(r));
    }
    return out;
  }

  void remove(const std::string& id) {
    Statement(db, "DELETE FROM transactions WHERE id = ?").bind(1, id).run();
  }

  void mark_finished(const std::string& id) {
    Statement(db, "UPDATE transactions SET finished = 1 WHERE id = ?").bind(1, id).run();
  }
};

// ---- store --------------------------------------------------------------------------------

Store::Store() : alive_(std::make_shared<bool>(true)) {}
// Destroying alive_ along with the store also makes events still waiting in the runtime queue drop
// themselves; see deliver.
Store::~Store() {
  // The panel's buttons point here. (At process exit the stage may be gone already.)
  if (panel_ && panel_->parent()) panel_->remove_self();
}

Store& store() {
  return detail::need(Platform::current().parts().store, "app store");
}

// The flavour, listener and journal must be in place before the loop, which uses all three.
// Unfinished rows are announced again so that the app can complete a purchase cut short by an
// earlier exit. Finished Google rows are not announced, yet they still block buying the same
// product again.
void Store::init(Flavour flavour, const std::string& documents_folder,
                 const std::string& receipt_key, TransactionListener listener) {
  log_.push_back({"init", {flavour_name(flavour)}});
  flavour_ = flavour;
  receipt_key_ = receipt_key;
  listener_ = std::move(listener);
  journal_ = std::make_unique<Journal>(documents_folder);
  active_ = true;
  for (auto& row : journal_->rows(flavour_))
    if (!row.finished) deliver(listener_, row.transaction);
}

void Store::purchase(const std::string& product_id) {
  log_.push_back({"purchase", {product_id}});
  if (!active_) return;
  // This test comes before next_outcome, so a purchase made while purchases are disabled does not
  // use up a scripted outcome.
  if (!can_make_purchases_) {
    complete(product_id, Outcome::Failed);
    return;
  }
  Outcome outcome = next_outcome();
  if (outcome == Outcome::Ask) {
    asks_.push_back(product_id);
    // Only the first waiting product opens a panel. Three asks in a row show one panel, and answer
    // opens the next as each is settled.
    if (asks_.size() == 1) show_ask();
    return;
  }
  complete(product_id, outcome);
}

// Each id is a purchase of its own, with its own log entry, outcome and transaction; duplicates
// are not merged.
void Store::purchase(const std::vector<std::string>& product_ids) {
  for (const auto& id : product_ids) purchase(id);
}

// Has an effect on Google alone. Every journal row of a listed product is deleted and reported as
// Consumed, whether or not it was finished; a product without a row produces no event. The events
// go to the listener given here, or to the one from init when it is empty.
void Store::consume(const std::vector<std::string>& product_ids, TransactionListener listener) {
  log_.push_back({"consume", product_ids});
  if (!active_ || flavour_ != Flavour::Google) return;
  TransactionListener to = listener ? std::move(listener) : listener_;
  // The loop runs over a copied list, so deleting rows inside it does not disturb the iteration.
  for (auto& row : journal_->rows(flavour_)) {
    if (std::find(product_ids.begin(), product_ids.end(), row.transaction.product_identifier) ==
        product_ids.end())
      continue;
    journal_->remove(row.transaction.identifier);
    row.transaction.state = TransactionState::Consumed;
    deliver(to, row.transaction);
  }
}

// On Google the row is kept and marked, because complete looks for it to tell that the product is
// still owned. For the other flavours nothing more depends on it, so it is deleted. An id that is
// not in the journal, such as that of a failed purchase, changes nothing.
void Store::finish(const Transaction& transaction) {
  log_.push_back({"finish", {transaction.identifier, state_name(transaction.state)}});
  if (!active_ || transaction.identifier.empty()) return;
  if (flavour_ == Flavour::Google)
    journal_->mark_finished(transaction.identifier);
  else
    journal_->remove(transaction.identifier);
}

void Store::script(std::vector<Outcome> outcomes) {
  for (auto o : outcomes) script_.push_back(o);
}

// Scripted outcomes are used up in order, one per purchase, and the default applies once they run
// out.
Outcome Store::next_outcome() {
  if (script_.empty()) return default_outcome_;
  Outcome o = script_.front();
  script_.pop_front();
  return o;
}

// Reads the "store" object inside the services settings. A missing key, a value of the wrong type
// or an unknown outcome leaves the current setting as it was.
void Store::configure(const nlohmann::json& services) {
  if (!services.is_object()) return;
  auto it = services.find("store");
  if (it == services.end() || !it->is_object()) return;
  const auto& s = *it;
  if (auto o = s.find("outcome"); o != s.end() && o->is_string()) {
    const std::string v = o->get<std::string>();
    if (v == "purchased")
      default_outcome_ = Outcome::Purchased;
    else if (v == "failed")
      default_outcome_ = Outcome::Failed;
    else if (v == "cancelled")
      default_outcome_ = Outcome::Cancelled;
    else if (v == "ask")
      default_outcome_ = Outcome::Ask;
    else
      spdlog::warn("services.store.outcome: unknown outcome {}", v);
  }
  if (auto c = s.find("can_make_purchases"); c != s.end() && c->is_boolean())
    can_make_purchases_ = c->get<bool>();
  if (auto u = s.find("amazon_user_id"); u != s.end() && u->is_string() && !u->empty())
    user_id_ = u->get<std::string>();
}

// Settles the oldest waiting purchase, from a panel button or a direct call, and returns false
// when none is waiting. The panel is closed before complete runs, and the next one opens
// afterwards.
bool Store::answer(Outcome outcome) {
  if (asks_.empty()) return false;
  std::string product = asks_.front();
  asks_.pop_front();
  if (panel_) panel_->remove_self();
  panel_.reset();
  // Ask would not settle anything, so it counts as a cancellation. The log writes "cancel" for
  // Failed too, though complete still receives the real outcome.
  if (outcome == Outcome::Ask) outcome = Outcome::Cancelled;
  log_.push_back({"answer", {product, outcome == Outcome::Purchased ? "buy" : "cancel"}});
  complete(product, outcome);
  if (!asks_.empty()) show_ask();
  return true;
}

std::vector<std::string> Store::asked_products() const {
  return {asks_.begin(), asks_.end()};
}

void Store::show_ask() {
  service_panel::PanelLayout layout;
  layout.name = "store.confirm";
  // Needs at least one waiting product, since front() on an empty queue is undefined. Both callers
  // check this first.
  layout.message = "Buy " + asks_.front() + "?";
  layout.buttons.push_back({"Buy", [this] { answer(Outcome::Purchased); }});
  layout.buttons.push_back({"Cancel", [this] { answer(Outcome::Cancelled); }});
  panel_ = service_panel::show(std::move(layout));
}

// Builds one transaction for any outcome and delivers it. Failed and cancelled ones get an id as
// well, in the form sandbox-google- followed by 16 hex digits, but no receipt, signature or
// journal row.
void Store::complete(const std::string& product_id, Outcome outcome) {
  Transaction t;
  t.product_identifier = product_id;
  t.identifier = std::string("sandbox-") + flavour_name(flavour_) + "-" + random_hex(8);
  // Whole seconds keep the date equal to the integer time in the receipt: 1000.7 becomes 1000 in
  // both.
  t.date = std::floor(wall_time_s());
  switch (outcome) {
    case Outcome::Purchased: {
      // A Google product counts as owned while any row for it exists, finished or not. A second
      // purchase therefore fails until consume removes the row.
      bool owned = false;
      if (flavour_ == Flavour::Google)
        for (auto& row : journal_->rows(flavour_))
          if (row.transaction.product_identifier == product_id) owned = true;
      if (owned) {
        t.state = TransactionState::Failed;
        t.error_type = "item_already_owned";
        t.error_string = "The product is owned and not yet consumed.";
        break;
      }
      t.state = TransactionState::Purchased;
      t.receipt = make_receipt(product_id, t.identifier, static_cast<long long>(t.date), flavour_);
      t.signature = sign_receipt(t.receipt, receipt_key_);
      if (flavour_ == Flavour::Amazon) {
        // The app sends the Amazon user id where the others send the signature, so an Amazon
        // receipt carries its own signature as a last key.
        auto full = nlohmann::ordered_json::parse(t.receipt);
        // The signature covers the receipt as it stood before this key was added. Checking it
        // means taking the key out and dumping the rest in the same order.
        full["signature"] = t.signature;
        t.receipt = full.dump();
      }
      // The row is written before the event is posted, so if the process ends in between, the next
      // init announces the purchase.
      journal_->add(flavour_, t);
      break;
    }
    case Outcome::Failed:
      t.state = TransactionState::Failed;
      t.error_type = can_make_purchases_ ? "payment_failed" : "purchases_disabled";
      t.error_string = can_make_purchases_ ? "The sandbox store declined the purchase."
                                           : "Purchases are turned off on this device.";
      break;
    case Outcome::Cancelled:
    case Outcome::Ask:
      t.state = TransactionState::Cancelled;
      t.error_type = "cancelled";
      t.error_string = "The player cancelled the purchase.";
      break;
  }
  deliver(listener_, std::move(t));
}

// The posted task holds a weak pointer to alive_, and both the destructor and reset let that
// pointer expire, so late events vanish instead of reaching a listener of an earlier session. The
// listener travels with the task, so a later init does not redirect it. Without a listener the
// event is dropped, but a journal row remains.
void Store::deliver(TransactionListener listener, Transaction t) {
  if (!listener) return;
  std::weak_ptr<bool> alive = alive_;
  runtime().post([alive, listener = std::move(listener), t = std::move(t)] {
    if (alive.expired()) return;
    TransactionEvent ev;
    ev.transaction = t;
    listener(ev);
  });
}

void Store::reset() {
  if (panel_) panel_->remove_self();
  panel_.reset();
  // Replacing the flag expires the events that were posted before the reset.
  alive_ = std::make_shared<bool>(true);
  active_ = false;
  can_make_purchases_ = true;
  default_outcome_ = Outcome::Ask;
  script_.clear();
  asks_.clear();
  listener_ = nullptr;
  // Closes the database but deletes no rows; with an on-disk journal, the next init on the same
  // folder finds them again.
  journal_.reset();
  log_.clear();
  user_id_ = "sandbox-amazon-user";
}

}  // namespace platform::store
