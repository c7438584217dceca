#pragma once

// The bookkeeping every staked game shares, run inside the operation's one transaction: the
// stake's debit, the win's credit, experience toward the next level and its award, the
// competition's credits played, the random gem and the hi-lo stake. The reply itself is kept under
// the request id by the operation table.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "devserver/games/hilo.hpp"
#include "devserver/operations.hpp"

namespace devserver {

// Whether a round's outcome came from the generator or from a forced outcome a test queued;
// a forced round earns no experience and no random gem.
enum class RoundOrigin { Drawn, Forced };

// What a forced outcome adds to its round: a level reached and gems, whatever the stake.
struct RoundExtras {
  bool level_up = false;
  std::int64_t gems = 0;
};

// Queues a forced outcome for the player's next request on that path (tests only), once the
// path's form checker took it; throws RequestError (400) naming the field otherwise.
void queue_forced(Context& c, const std::string& player_id, const std::string& path,
                  const nlohmann::json& outcome);

// Takes the oldest outcome queued for the player on that path, if any.
std::optional<nlohmann::json> take_forced(Context& c, const std::string& player_id,
                                          const std::string& path);

// Refuses a play whose forced outcome does not fit the title played with `why`, committing what
// the request wrote so far (taking the outcome, before the round writes anything else) so that
// the outcome stays used up and the player's next play draws.
[[noreturn]] void refuse_forced(Context& c, const RequestError& why);

// The extras a forced outcome asks for.
RoundExtras forced_extras(const nlohmann::json& outcome);

// Takes the stake from the player's credits; refuses (402 "credit_insufficient") when the
// player has fewer credits. A stake of 0 (a free round) always passes.
void debit_stake(Player& player, std::int64_t stake);

// How a play operation's round ends: the stake it paid (0 for a free round), its win, where
// its outcome came from and what it leaves for the double-up and the share reward.
struct RoundEnd {
  std::int64_t paid_stake = 0;
  std::int64_t win = 0;
  RoundOrigin origin = RoundOrigin::Drawn;
  RoundExtras extras;
  hilo::PlayOutcome play;
};

// Ends every play operation's round: records the hi-lo stake and an ended session, credits the
// win, adds the paid stake to experience and credits played, grants any level reached and a
// random gem, saves the player, and returns the round's `awards` (a "level" entry before a
// "random_gem" one).
nlohmann::json finish_round(Context& c, Player& player, const RoundEnd& end);

// The player record of a round's reply; a boost that has ended is reported once, then
// forgotten.
nlohmann::json round_player(Context& c, Player& player);

}  // namespace devserver
