/*
 * Runs what the game operations share around a round: a queue of forced outcomes in the database,
 * the debit of the stake and the closing of the round. An operation takes at most one forced
 * outcome, debits the stake, works out its result and hands it to finish_round, which pays the
 * win, moves the level and gem counters and saves the player. round_player comes last and builds
 * the player part of the reply.
 */
#include "devserver/games/round.hpp"

#include <algorithm>

#include "devserver/games/gamble.hpp"
#include "devserver/games/games.hpp"

namespace devserver {
namespace {

using nlohmann::json;

// What reaching a level brings: credits by the level reached, gems and boost time.
constexpr std::int64_t kLevelCreditsPerLevel = 500;
constexpr std::int64_t kLevelGems = 1;
constexpr std::int64_t kLevelBoostS = 600;
// A paid round moves the gem meter 0 to kGemStepMax points; a full meter (100) pays a gem.
constexpr std::int64_t kGemStepMax = 4;

// A level of 0 or below counts as 1, so with a positive base the threshold stays above 0 and the
// loop in finish_round ends.
std::int64_t level_xp_needed(const Rules& rules, std::int64_t level) {
  return rules.level_xp_base * std::max<std::int64_t>(1, level);
}

void grant_level(Context& c, Player& p, json& awards) {
  // Raised first, because the credits follow the new level: going from 3 to 4 pays 500 * 4 = 2000.
  p.level += 1;
  const Award award{kLevelCreditsPerLevel * p.level, kLevelGems, kLevelBoostS};
  c.accounts.grant(p, award, c.now_s);
  awards.push_back({{"name", "level"},
                    {"level", p.level},
                    {"credits", award.credits},
                    {"gems", award.gems},
                    {"boost_time", award.boost_s}});
}

}  // namespace

void queue_forced(Context& c, const std::string& player_id, const std::string& path,
                  const json& outcome) {
  // Checked before the insert, so a malformed outcome never enters the queue.
  c.games.forms.check(path, outcome);
  Stmt s(c.db, "INSERT INTO forced_outcomes (player_id, path, outcome) VALUES (?1, ?2, ?3)");
  s.bind(player_id, path, outcome.dump());
  s.run();
}

std::optional<json> take_forced(Context& c, const std::string& player_id, const std::string& path) {
  Stmt s(c.db,
         "SELECT seq, outcome FROM forced_outcomes WHERE player_id = ?1 AND path = ?2 ORDER BY "
         "seq LIMIT 1");
  s.bind(player_id, path);
  if (!s.step()) return std::nullopt;
  const std::int64_t seq = s.int_at(0);
  json outcome = json::parse(s.text_at(1));
  Stmt drop(c.db, "DELETE FROM forced_outcomes WHERE seq = ?1");
  drop.bind(seq);
  drop.run();
  return outcome;
}

void refuse_forced(Context& c, const RequestError& why) {
  // Commits the deletion made by take_forced before the throw, so the next play does not meet the
  // same outcome again.
  c.db.commit_so_far();
  throw why;
}

RoundExtras forced_extras(const json& outcome) {
  return {outcome.value("level_up", false), outcome.value("gems", std::int64_t{0})};
}

void debit_stake(Player& p, std::int64_t stake) {
  if (stake > p.credits)
    throw RequestError(402, "credit_insufficient", "the player has too few credits");
  p.credits -= stake;
}

json finish_round(Context& c, Player& p, const RoundEnd& end) {
  c.settled.settled = true;
  c.settled.stake += end.paid_stake;
  c.settled.win += end.win;
  hilo::PlayOutcome play = end.play;
  if (end.paid_stake == 0) play.gamble_rounds = 0;  // only a paid win is gambled
  gamble::give_back_begun(c, p);
  hilo::record_play(c, p, play);
  const Rules& rules = c.catalogue.rules();
  const std::int64_t paid_stake = end.paid_stake;
  const RoundExtras& extras = end.extras;
  json awards = json::array();
  p.credits += end.win;
  if (paid_stake > 0) {
    // Forced rounds count here too, while level XP and the gem meter move on drawn rounds only.
    c.accounts.set_credit_played(
        p.player_id, c.accounts.credit_played(p.player_id, c.now_s) + paid_stake, c.now_s);
  }
  if (paid_stake > 0 && end.origin == RoundOrigin::Drawn) {
    p.level_xp += paid_stake;
    // One stake can pass several levels: with a base of 100, level 1 and 350 XP, it takes 100,
    // then 200, and stops at level 3 with 50 left.
    while (p.level_xp >= level_xp_needed(rules, p.level)) {
      p.level_xp -= level_xp_needed(rules, p.level);
      grant_level(c, p, awards);
    }
    p.gem_meter += std::uniform_int_distribution<std::int64_t>(0, kGemStepMax)(c.random);
    // One test is enough, as a step adds at most 4: 98 + 4 pays a gem and leaves 2.
    if (p.gem_meter >= 100) {
      p.gem_meter -= 100;
      p.gems += 1;
      awards.push_back({{"name", "random_gem"}, {"gems", 1}});
    }
  }
  if (extras.level_up) {
    p.level_xp = 0;
    grant_level(c, p, awards);
  }
  if (extras.gems > 0) {
    p.gems += extras.gems;
    awards.push_back({{"name", "random_gem"}, {"gems", extras.gems}});
  }
  c.accounts.save(p);
  return awards;
}

json round_player(Context& c, Player& p) {
  // Built before the boost is settled, so the reply shows the player as they were until then.
  json player = c.accounts.player_json(p, c.now_s);
  c.accounts.settle_boost(p, c.now_s);
  c.accounts.save(p);
  return player;
}

}  // namespace devserver
