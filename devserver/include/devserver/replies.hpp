#pragma once

// A resent request is answered, not done again: the replies of operations that change an
// account are kept per player under the request id the client sends in X-Request-Id.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "devserver/operations.hpp"

namespace devserver {

// What tells one call of the client from another: its request id, and a digest of the path and
// body it asked with (a resend carries both unchanged).
struct RequestStamp {
  std::string request_id;
  std::string fingerprint;
};

// The stamp of a request carrying an X-Request-Id header; throws RequestError (400) for an id
// that is not 1 to 64 ASCII letters, digits and . _ : -.
RequestStamp request_stamp(const std::string& request_id, const std::string& path,
                           const std::string& body);

// How long a kept reply is kept at least: longer than the client resends a call, so that no
// resend is ever done twice. Older replies are forgotten when the player's next reply is kept.
inline constexpr std::int64_t kKeptReplyS = 10 * 60;

// Refuses (403 "account_disabled") anything that would credit a disabled account.
void require_enabled(const Player& player);

// Runs the operation in the caller's transaction and returns its reply, `code` included. For an
// operation that changes an account, a stamp answered before for the same player gets the kept
// reply and nothing runs; the successful reply of a first run is kept in the same transaction.
// Refuses a request id reused for another request (409) and a `Credits` operation for a
// disabled account (403). A refused request changes nothing and is not kept.
// A `Credits` operation that ran is recorded in the log of credit moves, with the credits
// before and after and the stake and win of a round it settled; a repeat answered from the kept
// reply adds 1 to its entry's `repeats`.
nlohmann::json run_operation(Context& context, const Operation& op, const Body& body,
                             const std::optional<RequestStamp>& stamp);

// Records a change of credits made outside the operations (a control call), in the same log.
void log_credit_move(Db& db, const std::string& player_id, const std::string& path,
                     std::int64_t credits_before, std::int64_t credits_after);

// The player's log entries after `since`, oldest first:
// [{seq, path, request_id, stake, win, credits_before, credits_after, repeats}].
nlohmann::json credit_moves(Db& db, const std::string& player_id, std::int64_t since);

}  // namespace devserver
