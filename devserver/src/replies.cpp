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
  if (check_text(id, kIdRule)) return std::nullopt;
  return op.account.kind == AccountField::Kind::Device ? c.accounts.find_by_device(id)
                                                       : c.accounts.find_by_id(id);
}

std::optional<json> kept_reply(Db& db, const std::string& player_id, const RequestStamp& stamp) {
  Stmt s(db, "SELECT fingerprint, reply FROM replies WHERE player_id = ?1 AND request_id = ?2");
  s.bind(player_id, stamp.request_id);
  if (!s.step()) return std::nullopt;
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
  prune.bind(player_id, now_s - kKeptReplyS);
  prune.run();
}

}  // namespace

RequestStamp request_stamp(const std::string& request_id, const std::string& path,
                           const std::string& body) {
  if (const auto why = check_text(request_id, {1, 64, TextKind::Token}))
    throw RequestError(400, "invalid_request", "header 'X-Request-Id' " + *why);
  return {request_id, sha256_hex(path + '\n' + body)};
}

void require_enabled(const Player& player) {
  if (player.disabled) throw RequestError(403, "account_disabled", "the account is disabled");
}

json run_operation(Context& c, const Operation& op, const Body& body,
                   const std::optional<RequestStamp>& stamp) {
  if (op.effect != Effect::Reads) {
    if (const auto account = named_account(c, op, body)) {
      if (stamp) {
        if (auto kept = kept_reply(c.db, account->player_id, *stamp)) return std::move(*kept);
      }
      if (op.effect == Effect::Credits) require_enabled(*account);
    }
  }

  json reply = op.handle(c, body);
  reply["code"] = "success";
  // The account is looked up again: the operation may have made it, or moved the device to it.
  if (op.effect != Effect::Reads && stamp) {
    if (const auto account = named_account(c, op, body))
      keep_reply(c.db, account->player_id, *stamp, reply, c.now_s);
  }
  return reply;
}

}  // namespace devserver
