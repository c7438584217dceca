#pragma once
// In-app purchases on the Apple, Google and Amazon stores, one at a time: the wait dialog, the
// server reachability check, the store's purchase, the server's confirmation of the receipt,
// the player refresh and the caller's completion callback.
//
// A purchased transaction is finished with the store (and consumed on Google) only after the
// game server confirmed it; until then the wait dialog stays. An unconfirmed transaction stays
// with the store, which delivers it again at the next start. The completion callback belongs
// to one purchase and is cleared whenever that purchase ends.

#include <functional>
#include <memory>
#include <string>

namespace platform::store {
struct TransactionEvent;
}

namespace app {
struct Data;
namespace view::hud {
struct Hud;
}
}  // namespace app

namespace app::util::shop {

// What the purchase flow shows. The dialog module supplies its own; the default shows a text
// panel on the stage's top layer that a touch closes.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The wait dialog (empty title, STORE_WAIT).
  virtual void show_wait() = 0;
  // Removes the wait dialog when it is shown; nothing otherwise.
  virtual void close_wait() = 0;
  // The success dialog (STORE_SUCCESSTITLE, STORE_SUCCESSMESSAGE).
  virtual void show_success() = 0;
  // The error dialog (STORE_ERRORTITLE, STORE_ERRORMESSAGE).
  virtual void show_error() = 0;
};

// The default text panels.
std::shared_ptr<Dialogs> default_dialogs();
// Replaces the dialogs; null restores the default.
void set_dialogs(std::shared_ptr<Dialogs> dialogs);

// Refreshes a header bar after a confirmed purchase; the header bar module installs it.
void set_hud_update(std::function<void(view::hud::Hud&)> update);

// The store kind: the settings table's `store`, decided once from what the device offers, so
// the products kept and the store that sells them always agree.
const std::string& type();
// Starts the store with `transaction_result` as its transaction listener; transactions left
// unconfirmed by an earlier run then arrive at it.
void init();

// The caller's completion callback, run once after its purchase is confirmed. Set it before
// `purchase`; it is cleared when that purchase ends in any way.
std::function<void()>& transaction_complete();
// The caller's second callback, run once when its purchase ends without a confirmed sale: the
// store could not start it, the server was unreachable, the store reported it failed or
// cancelled, or the server refused the receipt. Set it before `purchase`; it is cleared when
// that purchase ends in any way.
std::function<void()>& transaction_incomplete();

// Starts a purchase of a store product id for a session data record (which must live for the
// run) and an optional header bar. Nothing happens when the store is inactive or cannot sell.
void purchase(Data& data, std::shared_ptr<view::hud::Hud> hud, const std::string& id_product);

// Whether the product id is one of the record's products of this store.
bool is_listed(const Data& data, const std::string& id_product);
// The offer wall's purchase: starts `purchase` only for a listed product; false otherwise.
bool offer_wall_purchase(Data& data, std::shared_ptr<view::hud::Hud> hud,
                         const std::string& id_product);

// The store's transaction listener.
void transaction_result(const platform::store::TransactionEvent& event);

// Forgets the current purchase, the callback, the hud hook and the dialogs (tests).
void reset();

}  // namespace app::util::shop
