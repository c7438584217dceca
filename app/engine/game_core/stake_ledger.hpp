#pragma once
// The stake a play took off the player's credits before its request: one debit or several (a
// blackjack double or split debits again within its hand). What the server has accounted for
// is settled; everything else comes back when the play fails.

#include <cstdint>
#include <ostream>
#include <vector>

namespace app::util::player {
struct Player;
}

namespace app::engine::game_core {

class StakeLedger {
 public:
  // Keeps the player whose credits it moves (which must live for the run).
  explicit StakeLedger(util::player::Player& player) : player_(&player) {}

  // Takes `amount` off the player's credits as one more debit of the play under way; an amount
  // of 0 or less takes nothing.
  void take(std::int64_t amount);
  // The server has accounted for every debit taken so far: none of them comes back.
  void settle();
  // Gives every debit not yet settled back to the player, once, and returns the amount.
  std::int64_t refund();

  // The credits taken and not yet settled.
  std::int64_t outstanding() const;
  // The debits taken and not yet settled.
  std::size_t open_debits() const { return debits_.size(); }

  // A ledger reads as the amount it has outstanding.
  friend bool operator==(const StakeLedger& ledger, std::int64_t amount) {
    return ledger.outstanding() == amount;
  }
  friend std::ostream& operator<<(std::ostream& out, const StakeLedger& ledger) {
    return out << ledger.outstanding();
  }

 private:
  util::player::Player* player_;
  std::vector<std::int64_t> debits_;
};

}  // namespace app::engine::game_core
