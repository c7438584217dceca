#include "util/shop.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "app.hpp"
#include "data.hpp"
#include "locale/locale.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "platform/files.hpp"
#include "platform/store.hpp"
#include "util/apiClient.hpp"
#include "util/json.hpp"

namespace app::util::shop {

namespace uj = app::util::json;
namespace ps = platform::store;
using nlohmann::json;

// --- default dialogs ---------------------------------------------------------------------

namespace {

enum class Layout { Success, Other };

platform::TextPtr centred_text(platform::Group* parent, const locale::locale_entry& entry,
                               const std::string& font, float size, float height, float y) {
  const Parameter& p = parameter();
  platform::TextOptions opt;
  opt.text = entry.text;
  opt.font = font;
  opt.size = size;
  opt.box_width = 600;
  opt.box_height = height;
  opt.align = platform::TextAlign::Center;
  auto t = platform::display::new_text(parent, opt);
  t->x = p.halfW;
  t->y = y;
  t->x_scale = static_cast<float>(entry.scale_x);
  t->y_scale = static_cast<float>(entry.scale_y);
  return t;
}

// A dimmed screen with a frame, a title and a message; a touch on it closes it.
std::shared_ptr<platform::Group> text_panel(const locale::locale_entry& title,
                                            const locale::locale_entry& message, Layout layout,
                                            const std::string& name) {
  const Parameter& p = parameter();
  auto group = platform::display::new_group(platform::stage().top_layer().get());
  group->name = name;
  auto dim = platform::display::new_rect(group.get(), p.game_l, p.game_t, p.screen_w, p.screen_h);
  dim->anchor_x = 0;
  dim->anchor_y = 0;
  dim->x = p.game_l;
  dim->y = p.game_t;
  dim->fill = platform::Color{0, 0, 0, 0.75f};
  std::weak_ptr<platform::Group> weak = group;
  dim->add_touch_listener([weak](const platform::TouchEvent& ev) {
    if (ev.phase == platform::TouchPhase::Ended)
      if (auto g = weak.lock()) g->remove_self();
    return true;
  });
  auto frame = platform::display::new_rounded_rect(group.get(), p.halfW, p.halfH, 656, 387, 16);
  frame->x = p.halfW;
  frame->y = p.halfH;
  frame->fill = platform::Color{0.12f, 0.16f, 0.35f, 1};
  frame->stroke = platform::Color{1, 1, 1, 1};
  frame->stroke_width = 3;
  const bool success = layout == Layout::Success;
  centred_text(group.get(), title, p.hudFont, 40, 50, p.halfH - (success ? 80.f : 140.f));
  centred_text(group.get(), message, p.thinFont, 36, 300, p.halfH + (success ? 0.f : 60.f));
  return group;
}

class PanelDialogs final : public Dialogs {
 public:
  void show_wait() override {
    close_wait();
    wait_ =
        text_panel(locale::locale_entry{}, text_entry("STORE_WAIT"), Layout::Success, "store_wait");
  }
  void close_wait() override {
    if (auto g = wait_.lock()) g->remove_self();
    wait_.reset();
  }
  void show_success() override {
    text_panel(text_entry("STORE_SUCCESSTITLE"), text_entry("STORE_SUCCESSMESSAGE"),
               Layout::Success, "store_success");
  }
  void show_error() override {
    text_panel(text_entry("STORE_ERRORTITLE"), text_entry("STORE_ERRORMESSAGE"), Layout::Other,
               "store_error");
  }

 private:
  std::weak_ptr<platform::Group> wait_;
};

// --- purchase state ----------------------------------------------------------------------

struct State {
  Data* data = nullptr;
  std::weak_ptr<view::hud::Hud> hudView;  // the bar to refresh once the purchase is confirmed
  std::string id_product;
  bool purchasing = false;      // from `purchase` until its purchase ends
  bool store_asked = false;     // the store was asked for `id_product`
  std::string own_transaction;  // the transaction the store gave for it, once it came
  unsigned serial = 0;  // counts purchases, so a late reply knows whether it is still its own
  std::function<void()> transaction_complete;
  std::function<void()> transaction_incomplete;
  std::shared_ptr<Dialogs> dialogs;
  std::function<void(view::hud::Hud&)> hud_update;
};

State& state() {
  return App::current().state<State>();
}

Dialogs& dialogs() {
  State& s = state();
  if (!s.dialogs) s.dialogs = default_dialogs();
  return *s.dialogs;
}

apiClient::Client api() {
  return apiClient::Client();
}

ps::Flavour flavour() {
  const std::string& t = type();
  if (t == "apple") return ps::Flavour::Apple;
  if (t == "google") return ps::Flavour::Google;
  return ps::Flavour::Amazon;
}

// Ends the current purchase: its completion callback goes with it.
void end_purchase() {
  State& s = state();
  s.purchasing = false;
  s.store_asked = false;
  s.own_transaction.clear();
  s.transaction_complete = nullptr;
  s.transaction_incomplete = nullptr;
}

// Ends the current purchase without a sale and tells its caller so.
void fail_purchase() {
  auto told = std::move(state().transaction_incomplete);
  end_purchase();
  if (told) told();
}

// Whether a store event answers the purchase that waits: the store was asked for its product
// and has given nothing else for it. A transaction left from an earlier run, delivered again,
// is not the answer, nor is any event while the purchase still waits for the server's ping.
bool answers_current(const ps::Transaction& t) {
  State& s = state();
  if (!s.purchasing || !s.store_asked || t.product_identifier != s.id_product) return false;
  if (t.state != ps::TransactionState::Purchased) return s.own_transaction.empty();
  if (!s.own_transaction.empty()) return s.own_transaction == t.identifier;
  s.own_transaction = t.identifier;
  return true;
}

// Whether a confirmation of `tx` speaks for the current purchase (or, when none waits, may
// speak at all).
enum class Voice { Own, Free, Silent };
Voice voice_of(unsigned serial, const ps::Transaction& tx) {
  const State& s = state();
  if (!s.purchasing) return Voice::Free;
  if (s.serial == serial && s.own_transaction == tx.identifier) return Voice::Own;
  return Voice::Silent;
}

void confirm(ps::Transaction tx) {
  State& s = state();
  if (flavour() == ps::Flavour::Amazon) tx.signature = ps::store().user_id();
  Data* data = s.data ? s.data : app::data();
  std::weak_ptr<view::hud::Hud> hud = s.hudView;
  const unsigned serial = s.serial;
  const json body{{"id", parameter().device_id}, {"id_product", tx.product_identifier},
                  {"app", parameter().product},  {"store", type()},
                  {"transaction", tx.receipt},   {"signature", tx.signature}};
  api().purchase_complete(
      body,
      [tx, data, hud, serial](const json& reply) {
        spdlog::info("shop: purchase of {} confirmed", tx.product_identifier);
        if (flavour() == ps::Flavour::Google)
          ps::store().consume({tx.product_identifier}, transaction_result);
        ps::store().finish(tx);
        // Another purchase that waits keeps its wait dialog: this one is not its answer.
        const Voice voice = voice_of(serial, tx);
        if (voice != Voice::Silent) {
          dialogs().close_wait();
          dialogs().show_success();
        }
        if (const nlohmann::json& player = uj::field(reply, "player");
            data && util::player::usable(player))
          data->player.update(player);
        State& st = state();
        if (auto bar = hud.lock(); bar && st.hud_update) st.hud_update(*bar);
        if (voice == Voice::Own) {
          auto done = std::move(st.transaction_complete);
          end_purchase();
          if (done) done();
        }
      },
      [tx, serial](const platform::http::NetworkEvent&) {
        // The transaction stays with the store, which offers it again at the next start.
        spdlog::warn("shop: purchase of {} not confirmed; left with the store",
                     tx.product_identifier);
        const Voice voice = voice_of(serial, tx);
        if (voice == Voice::Silent) return;
        dialogs().close_wait();
        dialogs().show_error();
        if (voice == Voice::Own) fail_purchase();
      });
}

}  // namespace

std::shared_ptr<Dialogs> default_dialogs() {
  return std::make_shared<PanelDialogs>();
}

void set_dialogs(std::shared_ptr<Dialogs> d) {
  state().dialogs = std::move(d);
}

void set_hud_update(std::function<void(view::hud::Hud&)> update) {
  state().hud_update = std::move(update);
}

const std::string& type() {
  return parameter().store;
}

void init() {
  ps::store().init(flavour(), platform::files::documents_folder().string(),
                   parameter().store_receipt_key, transaction_result);
}

std::function<void()>& transaction_complete() {
  return state().transaction_complete;
}

std::function<void()>& transaction_incomplete() {
  return state().transaction_incomplete;
}

void purchase(Data& data, std::shared_ptr<view::hud::Hud> hud, const std::string& id_product) {
  State& s = state();
  s.data = &data;
  s.hudView = std::move(hud);
  s.id_product = id_product;
  s.store_asked = false;
  s.own_transaction.clear();
  ++s.serial;
  auto& st = ps::store();
  if (!st.is_active() || !st.can_make_purchases()) {
    spdlog::info("shop: the store cannot sell now");
    fail_purchase();
    return;
  }
  s.purchasing = true;
  spdlog::info("shop: purchase of {}", id_product);
  dialogs().show_wait();
  const unsigned serial = s.serial;
  api().ping(
      [serial](const json&) {
        State& cur = state();
        if (!cur.purchasing || cur.serial != serial) return;
        cur.store_asked = true;
        if (flavour() == ps::Flavour::Apple)
          ps::store().purchase(std::vector<std::string>{cur.id_product});
        else
          ps::store().purchase(cur.id_product);
      },
      [serial](const platform::http::NetworkEvent&) {
        if (state().serial != serial) return;
        dialogs().close_wait();
        fail_purchase();
      });
}

bool is_listed(const Data& data, const std::string& id_product) {
  const json& products = *data.product_list_by_id;
  return !id_product.empty() && products.is_object() && products.contains(id_product);
}

bool offer_wall_purchase(Data& data, std::shared_ptr<view::hud::Hud> hud,
                         const std::string& id_product) {
  if (!is_listed(data, id_product)) {
    spdlog::warn("shop: offer-wall purchase of an unlisted product refused");
    return false;
  }
  purchase(data, std::move(hud), id_product);
  return true;
}

void transaction_result(const ps::TransactionEvent& event) {
  const ps::Transaction& t = event.transaction;
  spdlog::info("shop: transaction {} ({})", ps::state_name(t.state), t.product_identifier);
  switch (t.state) {
    case ps::TransactionState::Purchased:
      // The wait dialog stays until the server has confirmed the receipt.
      answers_current(t);
      confirm(t);
      return;
    case ps::TransactionState::Failed:
      if (!answers_current(t)) break;
      dialogs().close_wait();
      if (flavour() != ps::Flavour::Amazon) dialogs().show_error();
      fail_purchase();
      break;
    case ps::TransactionState::Cancelled:
      if (!answers_current(t)) break;
      dialogs().close_wait();
      fail_purchase();
      break;
    case ps::TransactionState::Consumed:
      // The tail of a purchase the server confirmed already.
      break;
    case ps::TransactionState::Restored:
    case ps::TransactionState::Refunded:
      if (answers_current(t)) dialogs().close_wait();
      break;
  }
  ps::store().finish(t);
}

void reset() {
  State& s = state();
  if (s.dialogs) s.dialogs->close_wait();
  s = State{};
}

}  // namespace app::util::shop
