/*
 * Runs the test controls of the dev server: operations under /_control/ that script replies, edit
 * accounts, queue outcomes, shift the clock, inject faults and read the request log, plus the
 * signed offer-wall report. handle_control picks an operation by exact path; each one checks its
 * fields, reporting bad input as a RequestError, and then changes either the in-memory Control
 * object or the database reached through Context. Scripts, log, clock offset and fault plan live
 * in Control, whose methods here guard them with one mutex, and op_reset clears them together with
 * the queued outcomes in the database.
 */
#include "devserver/control.hpp"

#include <algorithm>
#include <cstdlib>

#include "devserver/assets.hpp"
#include "devserver/crypto.hpp"
#include "devserver/games/hilo.hpp"
#include "devserver/games/round.hpp"
#include "devserver/replies.hpp"

namespace devserver {
namespace {

using nlohmann::json;

// Once the log holds this many entries, each new request pushes out the oldest.
constexpr std::size_t kLogLimit = 2000;

// It always throws, so code after a failed check may rely on the check having held.
[[noreturn]] void bad(const std::string& message) {
  throw RequestError(400, "invalid_request", message);
}

// Both bounds are inclusive. A number written with a fraction, such as 5.0, is parsed as floating
// point and refused even though its value is whole.
std::int64_t whole(const json& value, const std::string& name, std::int64_t min, std::int64_t max) {
  if (!value.is_number_integer()) bad("field '" + name + "': must be a whole number");
  const auto n = value.get<std::int64_t>();
  if (n < min || n > max) bad("field '" + name + "': is out of range");
  return n;
}

// The limit counts bytes, not characters, so text outside ASCII reaches it sooner. Empty text
// passes; a caller that needs content must check for it, as configure_faults does for its paths.
std::string text(const json& value, const std::string& name, std::size_t max) {
  if (!value.is_string() || value.get_ref<const std::string&>().size() > max)
    bad("field '" + name + "': must be text of at most " + std::to_string(max) + " bytes");
  return value.get<std::string>();
}

// Builds one ScriptedReply and queues it under its path, where Control::take finds it. Fields the
// request leaves out keep the defaults of ScriptedReply, except those set explicitly below.
json op_script(const Body& b, Control& control) {
  const std::string path = b.text("path", {1, 256, TextKind::Printable});
  if (path.front() != '/') bad("field 'path': must start with '/'");
  ScriptedReply reply;
  if (const auto status = b.optional_integer("status", 100, 599)) reply.status = int(*status);
  // The two differ in form: 'raw' is sent as the given text and labelled HTML, while 'body' is any
  // JSON value, serialised again here.
  if (b.has("raw") && b.has("body")) bad("give either 'raw' or 'body'");
  if (b.has("raw")) {
    reply.body = b.text("raw", {0, 1 << 20, TextKind::Message});
    reply.content_type = "text/html; charset=utf-8";
  } else if (b.has("body")) {
    reply.body = b.raw()["body"].dump();
  } else if (b.has("status")) {
    // A status given alone sets an explicitly empty body.
    reply.body = "";
  }
  // Read after the 'raw' branch so that an explicit type replaces the HTML one set there.
  if (const auto type = b.optional_text("content_type", {1, 128, TextKind::Printable}))
    reply.content_type = *type;
  reply.delay_ms = b.optional_integer("delay_ms", 0, 600000).value_or(0);
  reply.no_answer = b.has("no_answer") && b.boolean("no_answer");
  reply.count = int(b.optional_integer("count", 1, 1000).value_or(1));
  control.push(path, reply);
  return json::object();
}

// Applies one field of /_control/player to the account.
void set_field(Context& c, Player& p, const std::string& name, const json& v) {
  // Shared by the on/off markers and by the login count, which is why it accepts up to 1000000 and
  // not just 0 and 1.
  auto flag = [&](std::int64_t& field) { field = whole(v, name, 0, 1000000); };
  const std::int64_t now = c.now_s;
  if (name == "credits") {
    // Capping at a quarter of the 64-bit range leaves room for later additions before the balance
    // could overflow.
    p.credits = whole(v, name, 0, INT64_MAX / 4);
  } else if (name == "gems") {
    p.gems = whole(v, name, 0, INT64_MAX / 4);
  } else if (name == "level") {
    p.level = whole(v, name, 1, 100000);
  } else if (name == "levelPercentage") {
    // Turns a percentage into experience points using the level p has at this moment. With a base
    // of 1000 and level 3, 50 percent gives 50 * 1000 * 3 / 100 = 1500. The division comes last so
    // that integer rounding loses as little as possible. JSON object keys are visited in sorted
    // order, so a 'level' in the same request is applied before this field.
    p.level_xp = whole(v, name, 0, 99) * c.catalogue.rules().level_xp_base * p.level / 100;
  } else if (name == "gemPercentage") {
    p.gem_meter = whole(v, name, 0, 99);
  } else if (name == "username") {
    p.username = text(v, name, 256);
  } else if (name == "email") {
    p.email = text(v, name, 256);
  } else if (name == "rated") {
    flag(p.rated);
  } else if (name == "facebook_reward") {
    flag(p.facebook_reward);
  } else if (name == "welcome_reward") {
    flag(p.welcome_reward);
  } else if (name == "email_reward") {
    flag(p.email_reward);
  } else if (name == "level_game_requirement") {
    flag(p.level_game_requirement);
  } else if (name == "ad_enabled") {
    flag(p.ad_enabled);
  } else if (name == "loginCount") {
    flag(p.login_count);
  } else if (name == "share_reward") {
    p.share_reward = whole(v, name, 0, INT64_MAX / 4);
  } else if (name == "disabled") {
    if (!v.is_boolean()) bad("field 'disabled': must be true or false");
    p.disabled = v.get<bool>();
  } else if (name == "boost_time") {
    const auto seconds = whole(v, name, 0, 100000000);
    // Zero seconds stores 0 rather than the current time, which keeps "no boost" distinct from the
    // just-ended boost that 'boost_ended' sets.
    p.boost_end = seconds > 0 ? now + seconds : 0;
  } else if (name == "boost_ended") {
    // Only the JSON value true passes; the number 1 is a different JSON type and does not compare
    // equal.
    if (v != true) bad("field 'boost_ended': must be true");
    p.boost_end = now;
  } else if (name == "boost_gem") {
    p.boost_gem = whole(v, name, 0, INT64_MAX / 4);
  } else if (name == "bonus_remaining") {
    p.bonus_next = now + whole(v, name, 0, 100000000);
  } else if (name == "wheel_remaining") {
    p.wheel_next = now + whole(v, name, 0, 100000000);
  } else if (name == "lineBetChoices") {
    if (v.is_null()) {
      // Null removes the account's own list, leaving the optional empty.
      p.line_bets.reset();
    } else {
      if (!v.is_array() || v.empty() || v.size() > 64) bad("field 'lineBetChoices': bad list");
      // Called for its check alone; the value it returns is not needed, because the whole list is
      // stored as JSON text below.
      for (const auto& bet : v) whole(bet, name, 1, 1000000000);
      p.line_bets = v.dump();
    }
  } else if (name == "credit_played") {
    // Goes through the account store by player id instead of changing p, so it does not wait for
    // the save in op_player.
    c.accounts.set_credit_played(p.player_id, whole(v, name, 0, INT64_MAX / 4), now);
  } else if (name == "achievements") {
    if (!v.is_object()) bad("field 'achievements': must map ids to 0 or 1");
    for (const auto& [key, state] : v.items()) {
      const std::int64_t id = std::atoll(key.c_str());
      if (c.catalogue.find_achievement(id) == nullptr) bad("unknown achievement " + key);
      // Written straight to the table, one row per player and achievement. Setting an achievement
      // twice updates its row, and state 0 keeps a row with collected = 0 rather than deleting it.
      Stmt s(c.db,
             "INSERT INTO player_achievements (player_id, id_achievement, collected) VALUES "
             "(?1, ?2, ?3) ON CONFLICT (player_id, id_achievement) DO UPDATE SET collected = "
             "excluded.collected");
      s.bind(p.player_id, id, whole(state, "achievements", 0, 1));
      s.run();
    }
  } else {
    bad("unknown player field '" + name + "'");
  }
}

// Applies the fields of 'set' one by one to a single Player copy and saves it once at the end.
// Without 'set' it just returns the account.
json op_player(const Body& b, Context& c) {
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  // Kept from before the edits so that the log gets one entry for the net change, and none when
  // the credits end up where they began.
  const std::int64_t before = p.credits;
  if (const json* fields = b.optional_object("set")) {
    for (const auto& [name, value] : fields->items()) set_field(c, p, name, value);
  }
  c.accounts.save(p);
  if (p.credits != before)
    log_credit_move(c.db, p.player_id, "/_control/player", before, p.credits);
  return {{"player", c.accounts.player_json(p, c.now_s)}};
}

json op_notification(const Body& b, Context& c) {
  const Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  const std::string type = b.text("type", {1, 64, TextKind::Printable});
  // Missing data becomes an empty object, so the notice carries a value of an accepted type either
  // way.
  const json data = b.has("data") ? b.raw()["data"] : json::object();
  if (!data.is_object() && !data.is_string()) bad("field 'data': must be an object or a text");
  c.accounts.notify(p.player_id, type, data, c.now_s);
  return json::object();
}

// Queues an outcome for one player and one path. Only the presence of 'outcome' is checked here;
// its content is passed on as given.
json op_force(const Body& b, Context& c) {
  const Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  const std::string path = b.text("path", {1, 256, TextKind::Printable});
  if (path.front() != '/') bad("field 'path': must start with '/'");
  if (!b.has("outcome")) bad("field 'outcome': is required");
  queue_forced(c, p.player_id, path, b.raw()["outcome"]);
  return json::object();
}

// Credits an offer-wall reward and queues its notice; a disabled account gets nothing.
json credit_offer_wall(Player& p, std::int64_t reward, Context& c) {
  // Must come before the grant, so that a refused account is neither changed nor notified.
  require_enabled(p);
  c.accounts.grant(p, Award{reward, 0, 0}, c.now_s);
  c.accounts.save(p);
  // Sent after the grant so that 'credit' carries the new balance, with the amount added beside it
  // as 'reward'.
  c.accounts.notify(p.player_id, "incentivized_ad", {{"credit", p.credits}, {"reward", reward}},
                    c.now_s);
  return {{"player", c.accounts.player_json(p, c.now_s)}};
}

// A video watched on the offer wall {id, reward}, unsigned: the test shortcut of the report
// that `/offer_wall_reward` checks.
json op_offer_wall(const Body& b, Context& c) {
  // No transaction id is involved, so the same request sent twice credits twice, unlike the signed
  // report. A reward of 0 is accepted here too.
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  const std::int64_t reward = b.integer("reward", 0, 1000000000);
  const std::int64_t before = p.credits;
  json reply = credit_offer_wall(p, reward, c);
  // p was passed by reference, so p.credits now holds the balance after the grant.
  log_credit_move(c.db, p.player_id, "/_control/offer_wall", before, p.credits);
  return reply;
}

// The log of credit moves of the device's account {id, since}.
json op_rounds(const Body& b, Context& c) {
  const std::string id = b.text("id", kIdRule);
  // The id may be a device id or a player id, tried in that order. Unlike the other account
  // operations this one creates no account: an unknown id yields an empty list.
  auto p = c.accounts.find_by_device(id);
  if (!p) p = c.accounts.find_by_id(id);
  if (!p) return {{"rounds", json::array()}};
  return {{"rounds", credit_moves(c.db, p->player_id,
                                  b.optional_integer("since", 0, INT64_MAX).value_or(0))}};
}

json op_clock(const Body& b, Control& control) {
  // One hundred years of 365 days in milliseconds, 3153600000000, applied to each field in either
  // direction.
  constexpr std::int64_t kLimit = 100LL * 365 * 24 * 3600 * 1000;
  if (const auto offset = b.optional_integer("offset_ms", -kLimit, kLimit))
    control.set_offset_ms(*offset);
  // Applied after 'offset_ms', so a request with both adds the step to the new offset: offset 1000
  // and advance 500 give 1500.
  if (const auto step = b.optional_integer("advance_ms", -kLimit, kLimit))
    control.set_offset_ms(control.offset_ms() + *step);
  return {{"offset_ms", control.offset_ms()}};
}

// Clears the in-memory state and the queued outcomes every time, but the accounts only when
// 'accounts' is true.
json op_reset(const Body& b, Control& control, Context& c) {
  control.reset();
  // Queued forced outcomes are scripts too: a reset leaves every player's next play drawn.
  Stmt forced(c.db, "DELETE FROM forced_outcomes");
  forced.run();
  if (b.has("accounts") && b.boolean("accounts")) {
    clear_accounts(c.db);
  }
  return json::object();
}

}  // namespace

// The exact bytes the verifier is computed over: the three values joined by newlines, with none at
// the end. Id "a", transaction "t1" and reward 50 give "a", "t1" and "50" on three lines. Any
// change here breaks every sender that signs the old form.
std::string offer_wall_signed_text(const std::string& id, const std::string& transaction_id,
                                   std::int64_t reward) {
  return id + "\n" + transaction_id + "\n" + std::to_string(reward);
}

// Checks the signature first, then looks for an earlier report with the same transaction id, and
// only then credits. That order keeps an unsigned request from creating an account and a repeated
// one from being paid again.
json op_offer_wall_reward(Context& c, const Body& b) {
  const std::string id = b.text("id", kIdRule);
  const std::string transaction_id = b.text("transaction_id", {1, 128, TextKind::Token});
  const std::int64_t reward = b.integer("reward", 1, 1000000000);
  const std::string verifier = b.text("verifier", {64, 64, TextKind::Token});
  // The verifier is the HMAC-SHA256 in hex, hence exactly 64 characters. The constant-time
  // comparison keeps the response time from showing how much of it matched.
  if (!equal_constant_time(verifier,
                           hmac_sha256_hex(c.guard.offer_wall_key,
                                           offer_wall_signed_text(id, transaction_id, reward))))
    throw RequestError(403, "bad_signature", "field 'verifier' does not match");

  Player p = c.accounts.get_or_create(id, c.now_s);
  Stmt earlier(c.db, "SELECT player_id, reply FROM offer_wall_rewards WHERE transaction_id = ?1");
  earlier.bind(transaction_id);
  if (earlier.step()) {
    // A report sent again gets the first answer and no second credit.
    if (earlier.text_at(0) != p.player_id)
      throw RequestError(409, "transaction_used", "the transaction belongs to another player");
    return json::parse(earlier.text_at(1));
  }
  json reply = credit_offer_wall(p, reward, c);
  // Keeps the whole reply as text, which is what a repeat of this transaction is answered with,
  // even if the balance has moved on since.
  Stmt kept(c.db,
            "INSERT INTO offer_wall_rewards (transaction_id, player_id, reply, created) "
            "VALUES (?1, ?2, ?3, ?4)");
  kept.bind(transaction_id, p.player_id, reply.dump(), c.now_s);
  kept.run();
  return reply;
}

void Control::push(const std::string& path, ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  scripts_[path].push_back(std::move(reply));
}

// Hands out the oldest script of the path. An entry with count 3 serves three calls: the copy is
// taken before the count drops, and the entry leaves the queue when it reaches 0, letting the next
// one take over.
std::optional<ScriptedReply> Control::take(const std::string& path) {
  std::lock_guard lock(mutex_);
  const auto it = scripts_.find(path);
  // A path whose scripts are used up keeps its empty queue in the map, so both cases mean there is
  // nothing to play.
  if (it == scripts_.end() || it->second.empty()) return std::nullopt;
  ScriptedReply reply = it->second.front();
  if (--it->second.front().count <= 0) it->second.pop_front();
  return reply;
}

// An empty body is logged as null under 'body', a parsed one as JSON under 'body', and one that
// did not parse as text under 'raw'. The request id is cut to 128 bytes, or null when absent.
void Control::record(const std::string& method, const std::string& path,
                     const std::optional<std::string>& request_id, const std::string& body,
                     const json* parsed, std::int64_t time_ms) {
  json entry = {{"seq", 0}, {"method", method}, {"path", path}, {"time_ms", time_ms}};
  entry["request_id"] = request_id ? json(request_id->substr(0, 128)) : json();
  if (body.empty())
    entry["body"] = nullptr;
  else if (parsed != nullptr)
    entry["body"] = *parsed;
  else
    entry["raw"] = body;
  std::lock_guard lock(mutex_);
  // Numbered under the same lock as the append, so log order and 'seq' agree even when requests
  // arrive together.
  entry["seq"] = ++sequence_;
  log_.push_back(std::move(entry));
  while (log_.size() > kLogLimit) log_.pop_front();
}

json Control::requests() const {
  std::lock_guard lock(mutex_);
  return json(log_);
}

// sequence_ is left alone, so numbers go on rising across resets and no entry repeats an earlier
// 'seq'. Fault counts go along with the plan.
void Control::reset() {
  std::lock_guard lock(mutex_);
  scripts_.clear();
  log_.clear();
  offset_ms_ = 0;
  faults_ = Faults{};
}

// The order matters: draw_fault stacks the rates in this order, so moving an entry changes which
// fault a given seed produces. The names are also the keys accepted in 'rates' and shown in the
// counts.
const std::vector<std::pair<FaultKind, const char*>>& fault_kinds() {
  static const std::vector<std::pair<FaultKind, const char*>> kinds = {
      {FaultKind::Error, "error"}, {FaultKind::NonJson, "non_json"}, {FaultKind::Drop, "drop"},
      {FaultKind::Slow, "slow"},   {FaultKind::Timeout, "timeout"},  {FaultKind::Cut, "cut"},
      {FaultKind::Lost, "lost"},   {FaultKind::Garbled, "garbled"},
  };
  return kinds;
}

namespace {

const char* fault_name(FaultKind kind) {
  for (const auto& [k, name] : fault_kinds())
    if (k == kind) return name;
  return "none";
}

// A [lo, hi] pair of milliseconds.
std::pair<std::int64_t, std::int64_t> span(const json& value, const std::string& name) {
  if (!value.is_array() || value.size() != 2) bad("field '" + name + "': must be [lo, hi]");
  // Checking lo against hi matters later, because the uniform distribution in draw_fault requires
  // lo <= hi.
  const std::int64_t lo = whole(value[0], name, 0, 600000);
  const std::int64_t hi = whole(value[1], name, 0, 600000);
  if (lo > hi) bad("field '" + name + "': lo is above hi");
  return {lo, hi};
}

}  // namespace

// Reads faults_ without locking. The caller must hold mutex_, as configure_faults does; locking
// here again would hang on a plain mutex.
json Control::faults_json() const {
  json paths = faults_.every_path ? json("*") : json(faults_.paths);
  json rates = json::object();
  for (const auto& [kind, rate] : faults_.rates) rates[fault_name(kind)] = rate;
  json injected = json::object();
  for (const auto& [path, counts] : faults_.injected) injected[path] = counts;
  return {{"on", faults_.on},
          {"paths", std::move(paths)},
          {"rates", std::move(rates)},
          {"seed", faults_.seed},
          {"slow_ms", {faults_.slow_lo, faults_.slow_hi}},
          {"hold_ms", faults_.hold_ms},
          {"injected", std::move(injected)}};
}

// An empty object just reports the current plan, {"off": true} switches it off, and anything else
// is a full new plan that needs 'rates'. Optional fields left out of a new plan take the defaults
// of Faults or, for 'paths', "*"; they are not inherited from the previous plan.
json Control::configure_faults(const json& body) {
  if (!body.is_object()) bad("the body must be a JSON object");
  std::lock_guard lock(mutex_);
  if (body.empty()) return faults_json();
  if (body.contains("off")) {
    if (body["off"] != true || body.size() != 1) bad("field 'off': must be true, alone");
    // Only the switch changes, so the rates and counts still show in the reply.
    faults_.on = false;
    return faults_json();
  }
  // Refusing unknown names turns a misspelt field into an error instead of a silently ignored
  // setting.
  for (const auto& [name, value] : body.items())
    if (name != "paths" && name != "rates" && name != "seed" && name != "slow_ms" &&
        name != "hold_ms")
      bad("unknown field '" + name + "'");
  Faults next;
  next.injected = std::move(faults_.injected);
  const json paths = body.value("paths", json("*"));
  if (paths == "*") {
    next.every_path = true;
  } else {
    if (!paths.is_array() || paths.size() > 256) bad("field 'paths': must be \"*\" or a list");
    for (const json& path : paths) {
      const std::string p = text(path, "paths", 256);
      // Control paths are refused so that a plan cannot be aimed at the operations needed to
      // change it; asset paths are refused as well.
      if (p.empty() || p.front() != '/' || is_control_path(p) || AssetHost::is_asset_path(p))
        bad("field 'paths': '" + p + "' is not a game operation's path");
      next.paths.insert(p);
    }
  }
  if (!body.contains("rates") || !body["rates"].is_object())
    bad("field 'rates': must map fault kinds to rates");
  double total = 0;
  for (const auto& [name, value] : body["rates"].items()) {
    const auto kind = std::find_if(fault_kinds().begin(), fault_kinds().end(),
                                   [&](const auto& k) { return name == k.second; });
    if (kind == fault_kinds().end()) bad("field 'rates': unknown fault kind '" + name + "'");
    if (!value.is_number() || value.get<double>() < 0 || value.get<double>() > 1)
      bad("field 'rates': '" + name + "' must be a number from 0 to 1");
    next.rates[kind->first] = value.get<double>();
    total += value.get<double>();
  }
  // Rates are shares of a single draw, so together they may not exceed 1. The small tolerance
  // admits decimal rates whose binary sum lands a hair above it.
  if (total > 1 + 1e-9) bad("field 'rates': the rates add up to more than 1");
  if (body.contains("seed"))
    next.seed = static_cast<std::uint64_t>(whole(body["seed"], "seed", 0, INT64_MAX));
  if (body.contains("slow_ms"))
    std::tie(next.slow_lo, next.slow_hi) = span(body["slow_ms"], "slow_ms");
  if (body.contains("hold_ms")) next.hold_ms = whole(body["hold_ms"], "hold_ms", 0, 600000);
  // Reseeding with each new plan means that sending the same plan again replays the same sequence
  // of draws.
  next.random.seed(next.seed);
  next.on = true;
  faults_ = std::move(next);
  return faults_json();
}

// Stacks the rates into bands on the range from 0 to 1 and returns the kind whose band holds u.
// With error 0.1 and drop 0.2, error covers 0 to 0.1 and drop 0.1 to 0.3, so u = 0.25 gives drop
// and u = 0.5 gives no fault.
Fault Control::draw_fault(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (!faults_.on) return {};
  // With "*" just the known operations qualify, otherwise the listed paths. Other requests return
  // before any number is drawn, so they do not shift the sequence.
  if (faults_.every_path ? find_operation(path) == nullptr : faults_.paths.count(path) == 0)
    return {};
  // One draw per request, whatever it finds, so that a seed gives one sequence.
  const double u = std::uniform_real_distribution<double>(0, 1)(faults_.random);
  // Drawn even when the fault turns out not to be slow, so that each covered request takes its
  // pause from the generator too.
  const std::int64_t pause =
      std::uniform_int_distribution<std::int64_t>(faults_.slow_lo, faults_.slow_hi)(faults_.random);
  double edge = 0;
  for (const auto& [kind, name] : fault_kinds()) {
    const auto rate = faults_.rates.find(kind);
    if (rate == faults_.rates.end()) continue;
    edge += rate->second;
    if (u >= edge) continue;
    // Counted when drawn, by path and kind; faults_json reports these totals as 'injected'.
    ++faults_.injected[path][name];
    Fault fault{kind, 0};
    if (kind == FaultKind::Slow) fault.pause_ms = pause;
    if (kind == FaultKind::Timeout) fault.pause_ms = faults_.hold_ms;
    return fault;
  }
  return {};
}

namespace {

// A stake for the double-up {id, stake, verdicts}: the next guesses get the verdicts in order.
json op_hilo(const Body& b, Context& c) {
  // The verdicts are optional; without them an empty list goes along with the stake.
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  std::vector<int> verdicts;
  const json& list = b.raw().contains("verdicts") ? b.raw()["verdicts"] : json::array();
  if (!list.is_array() || list.size() > 64) bad("field 'verdicts': must be a list of 0 and 1");
  for (const json& v : list) verdicts.push_back(int(whole(v, "verdicts", 0, 1)));
  hilo::set_stake(c, p.player_id, b.integer("stake", 1, INT64_MAX / 16), verdicts);
  return json::object();
}

// An ended free-spin session {id, total_win, freespin_count}, as a slot play records it.
json op_freespin_session(const Body& b, Context& c) {
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  hilo::record_session(c, p.player_id, b.integer("total_win", 0, INT64_MAX / 16),
                       b.integer("freespin_count", 0, 1000000));
  return json::object();
}

}  // namespace

bool is_control_path(const std::string& path) {
  // Searching backwards from position 0 can match only at the very start, so this is a prefix test
  // that does not scan the rest of the path.
  return path.rfind("/_control/", 0) == 0;
}

// Control operations get Control, account operations get Context, and reset needs both. Paths must
// match in full, so a trailing slash ends in the 404 below.
json handle_control(const std::string& path, const Body& body, Control& control, Context& context) {
  if (path == "/_control/script") return op_script(body, control);
  if (path == "/_control/player") return op_player(body, context);
  if (path == "/_control/notification") return op_notification(body, context);
  if (path == "/_control/requests") return {{"requests", control.requests()}};
  if (path == "/_control/force") return op_force(body, context);
  if (path == "/_control/offer_wall") return op_offer_wall(body, context);
  if (path == "/_control/clock") return op_clock(body, control);
  if (path == "/_control/reset") return op_reset(body, control, context);
  if (path == "/_control/hilo") return op_hilo(body, context);
  if (path == "/_control/freespin_session") return op_freespin_session(body, context);
  if (path == "/_control/faults") return control.configure_faults(body.raw());
  if (path == "/_control/rounds") return op_rounds(body, context);
  throw RequestError(404, "unknown_operation", "no such control operation");
}

}  // namespace devserver
