#pragma once
// Gift-card redemption: the card's gems are debited once, a paid delivery option needs a bought
// and unused store product, and a redemption repeated with an identical body by the same player
// within two minutes is answered with the first reply instead of being done again.

#include <cstdint>
#include <nlohmann/json.hpp>

#include "devserver/operations.hpp"

namespace devserver::rewards {

// Refusals of /reward_redeem, in its reply's `error`.
inline constexpr int kTooFewGems = 1000;
inline constexpr int kUnknownCard = 1001;
inline constexpr int kProductNotPaid = 1002;
// How long an identical request gets the first reply.
inline constexpr std::int64_t kRepeatWindowS = 120;

nlohmann::json op_reward_redeem(Context& c, const Body& b);

}  // namespace devserver::rewards
