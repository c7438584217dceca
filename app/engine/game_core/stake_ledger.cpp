#include "engine/game_core/stake_ledger.hpp"

#include <numeric>

#include "util/player.hpp"

namespace app::engine::game_core {

void StakeLedger::take(std::int64_t amount) {
  if (amount <= 0) return;
  player_->credits -= amount;
  debits_.push_back(amount);
}

void StakeLedger::settle() {
  debits_.clear();
}

std::int64_t StakeLedger::refund() {
  const std::int64_t amount = outstanding();
  player_->credits += amount;
  debits_.clear();
  return amount;
}

std::int64_t StakeLedger::outstanding() const {
  return std::accumulate(debits_.begin(), debits_.end(), std::int64_t{0});
}

}  // namespace app::engine::game_core
