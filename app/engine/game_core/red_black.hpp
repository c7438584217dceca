#pragma once
// What the red-or-black gambles share: the reply of `/the-red-and-the-black/play` checked
// before any of it is used, the pause between a reveal and its outcome and before the next
// guess, and the newest-first list of the cards drawn so far. Each gamble keeps its own faces,
// rounds and layout.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace app::engine::game_core::red_black {

// ms from a reveal to its outcome, and from a right guess's outcome to the next guess.
inline constexpr double kRevealMs = 1150;
inline constexpr double kNextRoundMs = 1500;

// Where a reply names the drawn card's suit.
enum class SuitFrom {
  Dealer,       // only `dealer.suite`
  TopOrDealer,  // `suite`, else `dealer.suite`
};

// One round's reply as a gamble uses it.
struct Round {
  std::int64_t win = 0;  // above 0: the guess was right, and this is the win now at stake
  std::string suite;     // the suit text as sent; the gamble picks the face
  bool right() const { return win > 0; }
};

// The round in `reply`, or nothing when its `win` is not a whole amount (0 up to the largest
// amount a player record takes), no suit text stands where `from` looks, or a `player` is
// missing (when `player_needed`) or not one the player record takes.
std::optional<Round> read_round(const nlohmann::json& reply, SuitFrom from, bool player_needed);

// Puts `card` in front of `history` and keeps at most `slots` entries, newest first.
template <class Card>
void push_front(std::vector<Card>& history, Card card, std::size_t slots) {
  history.insert(history.begin(), std::move(card));
  if (history.size() > slots) history.resize(slots);
}

}  // namespace app::engine::game_core::red_black
