#include "engine/game_core/stake_ledger.hpp"

#include <spdlog/spdlog.h>

#include <numeric>

#include "util/player.hpp"

namespace app::engine::game_core {

// Every move is logged, so that a run's log shows each debit ending in one settle or refund.

void StakeLedger::take(std::int64_t amount) {
  if (amount <= 0) return;
  player_->credits -= amount;
  debits_.push_back(amount);
  spdlog::info("ledger take {}", amount);
}

void StakeLedger::settle() {
  if (debits_.empty()) return;
  debits_.clear();
  spdlog::info("ledger settle");
}

std::int64_t StakeLedger::refund() {
  const std::int64_t amount = outstanding();
  if (debits_.empty()) return 0;
  player_->credits += amount;
  debits_.clear();
  spdlog::info("ledger refund {}", amount);
  return amount;
}

std::int64_t StakeLedger::outstanding() const {
  return std::accumulate(debits_.begin(), debits_.end(), std::int64_t{0});
}

}  // namespace app::engine::game_core
