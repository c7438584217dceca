#pragma once
// Gift-card redemption: the card's gems are debited once per order, and a paid delivery option
// needs a bought and unused store product. Repeats are told by their X-Request-Id alone (the
// operation table keeps the reply), so two orders with identical bodies are two orders.

#include <cstdint>
#include <nlohmann/json.hpp>

#include "devserver/operations.hpp"

namespace devserver::rewards {

// Refusals of /reward_redeem, in its reply's `error`.
inline constexpr int kTooFewGems = 1000;
inline constexpr int kUnknownCard = 1001;
inline constexpr int kProductNotPaid = 1002;

// Redeems the card named in the body for the player of `id`: debits its cost and records the
// order, or returns `error` with the player unchanged.
nlohmann::json op_reward_redeem(Context& c, const Body& b);

}  // namespace devserver::rewards
