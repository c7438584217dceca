/*
 * Redeems a reward card for gems and records the order. Malformed fields throw a RequestError,
 * while an unknown card, too few gems or an unpaid product return a normal reply with an error
 * code and the player's state. The checks run before the debit, and the one that uses up a
 * purchase comes last. After that the gems are saved, the redemption row is written and the
 * "redeem" earning is reported.
 */
#include "devserver/rewards.hpp"

#include <string>

#include "devserver/accounts.hpp"
#include "devserver/catalogue.hpp"
#include "devserver/db.hpp"

namespace devserver::rewards {

namespace {

using nlohmann::json;

[[noreturn]] void refuse(int status, const char* code, const std::string& message) {
  throw RequestError(status, code, message);
}

// Uses up one bought, unused purchase of the option's product; false when there is none.
bool take_paid_product(Context& c, const std::string& player_id, const json& delivery,
                       const std::string& id_product) {
  // The option's value is tried under each store's key, "apple-" plus the value first. A store
  // counts only if its product has the id the request named and the player holds an unused
  // purchase there.
  for (const char* store : {"apple", "google", "amazon"}) {
    const json* product =
        c.catalogue.find_product_by_key(std::string(store) + "-" + delivery.value("value", ""));
    if (product == nullptr || (*product)["id"] != id_product) continue;
    Stmt s(c.db,
           "SELECT rowid FROM purchases WHERE player_id = ?1 AND store = ?2 AND id_product = ?3 "
           "AND used = 0 ORDER BY created LIMIT 1");
    s.bind(player_id, store, id_product);
    if (!s.step()) continue;
    const std::int64_t purchase = s.int_at(0);
    // Marks by rowid, so a player who bought the product several times loses just the oldest
    // unused purchase.
    Stmt use(c.db, "UPDATE purchases SET used = 1 WHERE rowid = ?1");
    use.bind(purchase);
    use.run();
    return true;
  }
  return false;
}

}  // namespace

json op_reward_redeem(Context& c, const Body& b) {
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  // has is asked first so that only a member that is present gets indexed; a null one is treated
  // as missing.
  const json* id_reward = b.has("id_reward") ? &b.raw()["id_reward"] : nullptr;
  if (id_reward == nullptr || !(id_reward->is_number_integer() || id_reward->is_string()))
    refuse(400, "invalid_request", "field 'id_reward': must be a card id");
  // Called for its check alone; the id is used later in its JSON form.
  if (id_reward->is_string()) b.text("id_reward", {1, 64, TextKind::Printable});
  json details = json::object();
  for (const char* field : {"first_name", "last_name", "address", "state", "city", "zip", "email"})
    details[field] = b.text(field, {1, 100, TextKind::Printable});
  // The phone may be empty, but the field must still be there.
  details["phone"] = b.text("phone", {0, 32, TextKind::Printable});
  if (!is_email(details["email"].get<std::string>()))
    refuse(400, "invalid_request", "field 'email': is not an e-mail address");
  const std::string option = b.text("delivery_option", {1, 1, TextKind::Token});
  if (option != "0" && option != "1" && option != "2")
    refuse(400, "invalid_request", "field 'delivery_option': must be \"0\", \"1\" or \"2\"");
  std::string id_product = "0";
  // A missing field falls back to the number 0 and keeps "0", but an explicit null is neither text
  // nor a whole number and is refused.
  if (const json& raw = b.raw().value("id_product", json(0)); raw.is_string()) {
    id_product = b.text("id_product", {1, 128, TextKind::Token});
  } else if (!raw.is_number_integer() || raw.get<std::int64_t>() != 0) {
    refuse(400, "invalid_request", "field 'id_product': must be 0 or a product id");
  }

  // Every request is an order of its own: a resend carries its request id, and the operation
  // table answers it from the kept reply before this runs. A refusal debits nothing.
  auto refused = [&](int error) {
    return json{{"error", error}, {"player", c.accounts.player_json(p, c.now_s)}};
  };
  const json* card = c.catalogue.find_reward(*id_reward);
  if (card == nullptr) return refused(kUnknownCard);
  const std::int64_t cost = (*card)["cost"].get<std::int64_t>();
  if (p.gems < cost) return refused(kTooFewGems);

  // The option is one of "0" to "2" by now, so the index is 0 to 2; at throws if the configured
  // list is shorter.
  const auto& delivery = c.catalogue.configuration()["reward"]["delivery_list"].at(
      static_cast<std::size_t>(option[0] - '0'));
  // This has to stay the last check: it marks the purchase used, and a refusal after it would cost
  // the player that purchase. Other delivery types skip it.
  if (delivery.value("type", "") == "product" &&
      !take_paid_product(c, p.player_id, delivery, id_product))
    return refused(kProductNotPaid);

  p.gems -= cost;
  c.accounts.save(p);
  Stmt record(
      c.db,
      "INSERT INTO redemptions (player_id, id_reward, delivery_option, id_product, details, "
      "created) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  // dump keeps the id's JSON type apart in the table: the number 12 is stored as 12, the text "12"
  // with its quotes.
  record.bind(p.player_id, id_reward->dump(), static_cast<std::int64_t>(option[0] - '0'),
              id_product, details.dump(), c.now_s);
  record.run();
  c.accounts.earn_for(p.player_id, "redeem", c.now_s);
  return {{"player", c.accounts.player_json(p, c.now_s)}};
}

}  // namespace devserver::rewards
