/*
 * Runs an operation on behalf of a request and keeps its reply, so that a resend with the same
 * request id gets the stored reply instead of running the handler twice. The path is: find the
 * account, look for a kept reply, run the handler, record the credit move, store the reply. The
 * handler passes its round totals back through c.settled, which the credit record then reads.
 * Reads skip both the lookup and the storing, and so do requests without a stamp.
 */
#include "devserver/replies.hpp"

#include "devserver/crypto.hpp"

namespace devserver {
namespace {

using nlohmann::json;

// The account the request names, when it exists; an id the operation would refuse names none.
std::optional<Player> named_account(Context& c, const Operation& op, const Body& body) {
  const json& raw = body.raw();
  const auto it = raw.find(op.account.field);
  if (it == raw.end() || !it->is_string()) return std::nullopt;
  const auto& id = it->get_ref<const std::string&>();
  // check_text yields a reason when the text breaks the rule, so a value here means refusal.
  if (check_text(id, kIdRule)) return std::nullopt;
  return op.account.kind == AccountField::Kind::Device ? c.accounts.find_by_device(id)
                                                       : c.accounts.find_by_id(id);
}

// An empty result means this player has no stored reply under the id, and the caller goes on to
// run the operation.
std::optional<json> kept_reply(Db& db, const std::string& player_id, const RequestStamp& stamp) {
  Stmt s(db, "SELECT fingerprint, reply FROM replies WHERE player_id = ?1 AND request_id = ?2");
  s.bind(player_id, stamp.request_id);
  if (!s.step()) return std::nullopt;
  // The fingerprint covers path and body, so an id reused for different content is refused with
  // 409 rather than answered with an unrelated reply.
  if (!equal_constant_time(s.text_at(0), stamp.fingerprint))
    throw RequestError(409, "request_id_reused", "the request id was used for another request");
  return json::parse(s.text_at(1));
}

void keep_reply(Db& db, const std::string& player_id, const RequestStamp& stamp, const json& reply,
                std::int64_t now_s) {
  Stmt insert(db,
              "INSERT INTO replies (player_id, request_id, fingerprint, reply, created) "
              "VALUES (?1, ?2, ?3, ?4, ?5)");
  insert.bind(player_id, stamp.request_id, stamp.fingerprint, reply.dump(), now_s);
  insert.run();
  // By age, not by count: a player may make any number of calls within the resend window.
  Stmt prune(db, "DELETE FROM replies WHERE player_id = ?1 AND created < ?2");
  // Only this player's rows are pruned, and a reply exactly kKeptReplyS old stays. kept_reply does
  // not check age, so an older row still answers until the player's next stored reply removes it.
  prune.bind(player_id, now_s - kKeptReplyS);
  prune.run();
}

void log_move(Db& db, const std::string& player_id, const std::string& path,
              const std::optional<std::string>& request_id, const SettledRounds& settled,
              std::int64_t before, std::int64_t after) {
  Stmt s(db,
         "INSERT INTO credit_moves (player_id, path, request_id, stake, win, credits_before, "
         "credits_after) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  s.bind(player_id, path, request_id);
  if (settled.settled) {
    s.bind_at(4, settled.stake);
    s.bind_at(5, settled.win);
  } else {
    // Null rather than 0 keeps a move without a settled round distinct from a round that staked
    // and won nothing.
    s.bind_at(4, nullptr);
    s.bind_at(5, nullptr);
  }
  s.bind_at(6, before);
  s.bind_at(7, after);
  s.run();
}

// Changes nothing when the repeated operation left no row in credit_moves, as with one whose
// effect is not Credits.
void count_repeat(Db& db, const std::string& player_id, const std::string& request_id) {
  Stmt s(db,
         "UPDATE credit_moves SET repeats = repeats + 1 WHERE player_id = ?1 AND request_id = ?2");
  s.bind(player_id, request_id);
  s.run();
}

}  // namespace

void log_credit_move(Db& db, const std::string& player_id, const std::string& path,
                     std::int64_t credits_before, std::int64_t credits_after) {
  log_move(db, player_id, path, std::nullopt, SettledRounds{}, credits_before, credits_after);
}

// The bound is exclusive: passing the last seq already seen, say 7, returns rows from 8 on, or an
// empty array when there are none.
json credit_moves(Db& db, const std::string& player_id, std::int64_t since) {
  Stmt s(db,
         "SELECT seq, path, request_id, stake, win, credits_before, credits_after, repeats FROM "
         "credit_moves WHERE player_id = ?1 AND seq > ?2 ORDER BY seq");
  s.bind(player_id, since);
  json rounds = json::array();
  while (s.step()) {
    json entry = {{"seq", s.int_at(0)},
                  {"path", s.text_at(1)},
                  {"request_id", s.null_at(2) ? json() : json(s.text_at(2))},
                  {"stake", s.null_at(3) ? json() : json(s.int_at(3))},
                  {"win", s.null_at(4) ? json() : json(s.int_at(4))},
                  {"credits_before", s.int_at(5)},
                  {"credits_after", s.int_at(6)},
                  {"repeats", s.int_at(7)}};
    rounds.push_back(std::move(entry));
  }
  return rounds;
}

RequestStamp request_stamp(const std::string& request_id, const std::string& path,
                           const std::string& body) {
  if (const auto why = check_text(request_id, {1, 64, TextKind::Token}))
    throw RequestError(400, "invalid_request", "header 'X-Request-Id' " + *why);
  // The newline marks where the path ends; without it, "/a" with body "bc" and "/ab" with body "c"
  // would hash alike.
  return {request_id, sha256_hex(path + '\n' + body)};
}

void require_enabled(const Player& player) {
  if (player.disabled) throw RequestError(403, "account_disabled", "the account is disabled");
}

json run_operation(Context& c, const Operation& op, const Body& body,
                   const std::optional<RequestStamp>& stamp) {
  std::optional<std::int64_t> credits_before;
  if (op.effect != Effect::Reads) {
    if (const auto account = named_account(c, op, body)) {
      if (stamp) {
        // This comes before the disabled check, so an account disabled since the first call still
        // gets the reply it earned.
        if (auto kept = kept_reply(c.db, account->player_id, *stamp)) {
          count_repeat(c.db, account->player_id, stamp->request_id);
          return std::move(*kept);
        }
      }
      if (op.effect == Effect::Credits) require_enabled(*account);
      credits_before = account->credits;
    }
  }

  // Clears earlier totals, so a handler that settles nothing does not log a previous round's stake
  // and win.
  c.settled = {};
  // If the handler throws, nothing below runs: no move is logged and no reply kept, so a resend
  // runs the operation again.
  json reply = op.handle(c, body);
  reply["code"] = "success";
  if (op.effect == Effect::Credits) {
    if (const auto account = named_account(c, op, body)) {
      // An account the operation made starts from what its round left it.
      const std::int64_t before =
          credits_before.value_or(account->credits - (c.settled.win - c.settled.stake));
      log_move(c.db, account->player_id, op.path,
               stamp ? std::optional(stamp->request_id) : std::nullopt, c.settled, before,
               account->credits);
    }
  }
  // The account is looked up again: the operation may have made it, or moved the device to it.
  if (op.effect != Effect::Reads && stamp) {
    if (const auto account = named_account(c, op, body))
      keep_reply(c.db, account->player_id, *stamp, reply, c.now_s);
  }
  return reply;
}

}  // namespace devserver
