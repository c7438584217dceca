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
nlohmann::json run_operation(Context& context, const Operation& op, const Body& body,
                             const std::optional<RequestStamp>& stamp);

}  // namespace devserver
