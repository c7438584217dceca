/*
 * Lets a player gamble a stored win by guessing place after place, with one stake row per player
 * in hilo_stakes. record_play or set_stake puts the row there, op_hilo_round judges guesses on it,
 * and op_hilo_complete pays it out and keeps the reply for repeats. The stake leaves the balance
 * on the first of these requests, not when the row is made. The same win can also stand in
 * red_black_games, so the gamble that takes it first deletes the other's untaken row.
 */
#include "devserver/games/hilo.hpp"

#include <algorithm>
#include <cmath>
#include <random>
#include <string_view>

#include "devserver/accounts.hpp"
#include "devserver/db.hpp"

namespace devserver::hilo {

extern const std::string_view kRulesJson;  // devserver/data/hilo.json, compiled in

namespace {

using nlohmann::json;

[[noreturn]] void wrong_round() {
  throw RequestError(409, "wrong_round", "field 'round': is not the place in play");
}

// One player's stake as stored.
struct Stake {
  std::int64_t stake = 0;
  bool debited = false;
  std::int64_t place = 1;  // the next place to judge; places + 1 after the last correct guess
  // Rises together with place, so it equals place - 1.
  std::int64_t correct = 0;
  bool lost = false;
  std::int64_t judged = 0;  // the last judged place, 0 before any guess
  std::int64_t verdict = -1;
  json forced = json::array();
  bool settled = false;
  std::string reply;  // the stored /hilo_complete reply once settled
};

std::optional<Stake> load(Db& db, const std::string& player_id) {
  Stmt q(db,
         "SELECT stake, debited, place, correct, lost, judged, verdict, forced, settled, "
         "COALESCE(reply, '') FROM hilo_stakes WHERE player_id = ?1");
  q.bind(player_id);
  if (!q.step()) return std::nullopt;
  Stake s;
  s.stake = q.int_at(0);
  s.debited = q.int_at(1) != 0;
  s.place = q.int_at(2);
  s.correct = q.int_at(3);
  s.lost = q.int_at(4) != 0;
  s.judged = q.int_at(5);
  s.verdict = q.int_at(6);
  s.forced = json::parse(q.text_at(7), nullptr, false);
  // An empty list means random verdicts, so a damaged column does not stop the game.
  if (!s.forced.is_array()) s.forced = json::array();
  s.settled = q.int_at(8) != 0;
  s.reply = q.text_at(9);
  return s;
}

void store(Db& db, const std::string& player_id, const Stake& s) {
  Stmt q(db,
         "INSERT OR REPLACE INTO hilo_stakes (player_id, stake, debited, place, correct, lost, "
         "judged, verdict, forced, settled, reply) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
         "?10, ?11)");
  q.bind(player_id, s.stake, s.debited, s.place, s.correct, s.lost, s.judged, s.verdict,
         s.forced.dump(), s.settled,
         s.settled ? std::optional<std::string>(s.reply) : std::optional<std::string>());
  q.run();
}

// A loss pays nothing; otherwise the stake comes back with a share for each correct guess. With 13
// places, a stake of 100 and 3 correct, whole is 7 and part is 9, so 7 * 16 + 9 * 16 / 13 = 112 +
// 11 = 123. With every place correct the stake doubles.
std::int64_t payout(const Stake& s) {
  if (s.lost) return 0;
  const int places = rules().places;
  // floor(stake * (places + correct) / places) without overflowing for big stakes.
  const std::int64_t whole = s.stake / places, part = s.stake % places;
  return whole * (places + s.correct) + part * (places + s.correct) / places;
}

Player player_of(Context& c, const Body& b) {
  return c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
}

// Takes the stake off the balance on the first request of a game.
void debit(Context& c, Player& p, Stake& s) {
  // The flag lets later requests of the same game pass. The caller must store s afterwards, or the
  // next request would take the stake again.
  if (s.debited) return;
  if (p.credits < s.stake)
    throw RequestError(409, "insufficient_credits", "the balance does not cover the stake");
  p.credits -= s.stake;
  s.debited = true;
  // The win is the hi-lo's now: the red-or-black may not take it as well.
  Stmt drop(c.db, "DELETE FROM red_black_games WHERE player_id = ?1 AND round = 0");
  drop.bind(p.player_id);
  drop.run();
  c.accounts.save(p);
}

}  // namespace

Rules rules() {
  Rules r;
  // Text that is not a JSON object leaves the defaults of Rules. The lower clamp of 1 on places
  // matters because payout divides by it.
  const json j = json::parse(kRulesJson, nullptr, false);
  if (j.is_object()) {
    r.bet = j.value("bet", r.bet);
    r.places = std::clamp(j.value("places", r.places), 1, 13);
    r.win_probability = j.value("win_probability", r.win_probability);
  }
  return r;
}

// Closes what the last play left open and offers the new win. An old stake has to be paid before
// its row is replaced or deleted below. The payment changes p without saving it, so the caller has
// to save.
void record_play(Context& c, Player& p, const PlayOutcome& outcome) {
  // An undebited stake is owed nothing, as nothing was taken for it, and a settled one was paid by
  // op_hilo_complete.
  if (auto old = load(c.db, p.player_id); old && old->debited && !old->settled) {
    // A game left without its complete: what stood is paid, so no debit is lost.
    p.credits += payout(*old);
  }
  if (outcome.big_win && outcome.win > 0) {
    Stake s;
    s.stake = outcome.win;
    store(c.db, p.player_id, s);
  } else {
    Stmt q(c.db, "DELETE FROM hilo_stakes WHERE player_id = ?1");
    q.bind(p.player_id);
    q.run();
  }
  Stmt close(c.db, "DELETE FROM red_black_games WHERE player_id = ?1");
  close.bind(p.player_id);
  close.run();
  if (outcome.gamble_rounds > 0 && outcome.win > 0) {
    Stmt keep(c.db,
              "INSERT INTO red_black_games (player_id, rounds, at_stake) VALUES (?1, ?2, ?3)");
    keep.bind(p.player_id, outcome.gamble_rounds, outcome.win);
    keep.run();
  }
  if (outcome.session_total_win)
    record_session(c, p.player_id, *outcome.session_total_win, outcome.session_freespin_count);
}

// The debited = 0 condition spares a game under way, whose stake has still to be paid out.
void drop_untaken_stake(Context& c, const std::string& player_id) {
  Stmt q(c.db, "DELETE FROM hilo_stakes WHERE player_id = ?1 AND debited = 0");
  q.bind(player_id);
  q.run();
}

void record_session(Context& c, const std::string& player_id, std::int64_t total_win,
                    std::int64_t freespin_count) {
  Stmt q(c.db,
         "INSERT INTO freespin_sessions (player_id, total_win, freespin_count, created) "
         "VALUES (?1, ?2, ?3, ?4)");
  q.bind(player_id, total_win, freespin_count, c.now_s);
  q.run();
}

// Starts a fresh game over the row that was there, without paying it. The verdicts are used up
// from the front, 0 for a loss; after the last one the draw is random.
void set_stake(Context& c, const std::string& player_id, std::int64_t stake,
               const std::vector<int>& verdicts) {
  Stake s;
  s.stake = stake;
  s.forced = verdicts;
  store(c.db, player_id, s);
}

// Looks at the newest session alone and marks it, so a second call gives 0 until another session
// is recorded. The amount is returned and not added to a balance here.
std::int64_t take_share_reward(Context& c, const std::string& player_id) {
  Stmt q(c.db,
         "SELECT id, total_win, shared FROM freespin_sessions WHERE player_id = ?1 "
         "ORDER BY id DESC LIMIT 1");
  q.bind(player_id);
  if (!q.step() || q.int_at(2) != 0) return 0;
  const std::int64_t id = q.int_at(0), win = q.int_at(1);
  Stmt mark(c.db, "UPDATE freespin_sessions SET shared = 1 WHERE id = ?1");
  mark.bind(id);
  mark.run();
  return win;
}

// Judges one place. After a right guess at place 3, place is 4: round 4 is a new guess, round 3
// repeats the stored verdict without a draw, and round 5 is refused.
json op_hilo_round(Context& c, const Body& b) {
  Player p = player_of(c, b);
  // Checked, but never used for the verdict.
  b.integer("index", 2, 14);
  b.integer("choice", 1, 2);
  const std::int64_t round = b.integer("round", 0, 100);
  auto s = load(c.db, p.player_id);
  if (!s || s->settled) wrong_round();
  debit(c, p, *s);
  if (!s->lost && round == s->place && s->place <= rules().places) {
    int verdict;
    if (!s->forced.empty()) {
      verdict = s->forced.front().is_number_integer() && s->forced.front().get<int>() == 0 ? 0 : 1;
      s->forced.erase(s->forced.begin());
    } else {
      verdict = std::bernoulli_distribution(rules().win_probability)(c.random) ? 1 : 0;
    }
    s->judged = round;
    s->verdict = verdict;
    if (verdict == 1) {
      ++s->correct;
      ++s->place;
    } else {
      s->lost = true;
    }
  } else if (round != s->judged || s->judged == 0) {
    // The lowered balance may have just been saved by debit, so the row must say so before the
    // refusal is thrown.
    store(c.db, p.player_id, *s);  // keeps the debit
    wrong_round();
  }
  store(c.db, p.player_id, *s);
  return {{"hilo_result", s->verdict}, {"player", c.accounts.player_json(p, c.now_s)}};
}

json op_hilo_complete(Context& c, const Body& b) {
  Player p = player_of(c, b);
  const std::int64_t round = b.integer("round", 0, 100);
  auto s = load(c.db, p.player_id);
  if (!s) return {{"player", c.accounts.player_json(p, c.now_s)}};
  if (s->settled) {
    json stored = json::parse(s->reply, nullptr, false);
    if (stored.is_object()) return stored;
    return {{"player", c.accounts.player_json(p, c.now_s)}};
  }
  // The place in play is the losing one after a loss and otherwise the next one. Before a guess,
  // rounds 0 and 1 are accepted; after a right guess at place 1, rounds 1 and 2 are.
  const std::int64_t current = s->lost ? s->judged : s->place;
  const bool before_guess = s->judged == 0;
  const bool accepted =
      round == current || (s->judged > 0 && round == s->judged) || (before_guess && round == 0);
  if (!accepted) wrong_round();
  // Completing without a guess takes the stake and pays it straight back. The balance ends as it
  // was, but the win is then used up for the red-or-black too.
  debit(c, p, *s);
  const std::int64_t paid = payout(*s);
  p.credits += paid;
  c.accounts.save(p);
  json reply = {{"hilo_win", paid}, {"player", c.accounts.player_json(p, c.now_s)}};
  s->settled = true;
  s->reply = reply.dump();
  store(c.db, p.player_id, *s);
  return reply;
}

}  // namespace devserver::hilo
