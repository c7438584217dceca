// What every staked round settles beside its win, seen through /slot_play: experience from paid
// stakes and the level it reaches, the random gem, an ended boost, the hi-lo stake a big win
// leaves, the credits played, free spins per player and title, and the ended session a share
// pays.

#include "devserver/catalogue.hpp"
#include "devserver/games/slot.hpp"
#include "slot_fixture.hpp"

namespace devserver::test {
namespace {

// Plays slot rounds through the server and checks what changes beside the win itself. The tests
// set a player's state, often force the kind of the next round so its outcome is known, spin, and
// compare the reply with balances read before. Where a random award can fall in the same round,
// its amount is read from the reply and added to the expected sum. The helper plays one hi-lo
// guess and returns the whole reply, so a refusal's code can be checked too.
class RoundTest : public SlotPlayTest {
 protected:
  Reply hilo_round(const std::string& device) {
    return post("/hilo_round", {{"id", device}, {"index", 7}, {"choice", 1}, {"round", 1}});
  }
};

// The stake is 2 on each of 25 lines, 50 in all. 99 % of 4000 is 3960 points, and 3960 + 50 = 4010
// passes the level with 10 points over.
TEST_F(RoundTest, PaidStakesReachALevelWithItsCreditsGemsBoostAndBets) {
  const std::string d = "climber";
  // 99 % of level 4's 4000 points: a stake of 50 reaches level 5.
  const json before = set_player(d, {{"level", 4}, {"levelPercentage", 99}});
  // Fixes the starting choices, so that the 50 seen later is known to come from the new level.
  ASSERT_EQ(before["lineBetChoices"], json({1, 2, 5, 10, 25}));
  const json results = spin(d, 2, 25)["results"];
  // Guards the read of the first award, which would be invalid on an empty list.
  ASSERT_FALSE(results["awards"].empty());
  EXPECT_EQ(
      results["awards"][0],
      json({{"name", "level"}, {"level", 5}, {"credits", 2500}, {"gems", 1}, {"boost_time", 600}}));
  const json& p = results["player"];
  EXPECT_EQ(p["level"], 5);
  // The few points left over count towards level 5, so the percentage starts again near zero.
  EXPECT_LT(p["levelPercentage"].get<int>(), 5);
  EXPECT_EQ(p["lineBetChoices"], json({1, 2, 5, 10, 25, 50}));
  // The level's 2500 credits arrive in the same round, on top of the stake and the win.
  EXPECT_EQ(p["credits"].get<std::int64_t>(),
            before["credits"].get<std::int64_t>() - 50 + results["win"].get<std::int64_t>() + 2500);
  // The gem meter may fill in this very round, so a random gem is added when the awards show one.
  EXPECT_EQ(p["gems"].get<std::int64_t>(),
            before["gems"].get<std::int64_t>() + 1 + award_gems(results, "random_gem"));
  EXPECT_EQ(p["boost_active"], 1);
  EXPECT_EQ(p["boost_time"], 600);
  // The new level's bet is taken at once.
  EXPECT_EQ(spin(d, 50, 1)["results"]["bet"], 50);
}

// Starts in the middle of a level so that any experience gained would have room to show.
TEST_F(RoundTest, OnlyPaidDrawnStakesEarnExperience) {
  const std::string d = "free-xp";
  set_player(d, {{"levelPercentage", 50}});
  force(d, {{"kind", "freespin_begin"}});
  const json begun = spin(d, 1, 25)["results"];
  // The session field is 2 in the round that wins free spins, 3 when more are won, 4 on the last
  // one and 0 outside a session.
  ASSERT_EQ(begun["freespin_session"], 2);
  EXPECT_EQ(begun["player"]["levelPercentage"], 50) << "a forced round earns nothing";
  const json free = spin(d, 1, 25)["results"];
  ASSERT_NE(free["freespin_session"], 0);
  EXPECT_EQ(free["player"]["levelPercentage"], 50) << "a free spin earns nothing";
}

TEST_F(RoundTest, CreditsPlayedCountEveryPaidStakeAndNoFreeSpin) {
  const std::string d = "player-of-the-week";
  // Reads the running total through the competition reply, so the checks compare with a starting
  // value and not with zero.
  const auto played = [&] {
    return call("/competition_result", {{"id", d}})["player"]["credit_played"].get<std::int64_t>();
  };
  const std::int64_t start = played();
  spin(d, 2, 25);
  // 2 * 25 = 50 is added; the forced round below adds 1 * 10, which makes 60.
  EXPECT_EQ(played(), start + 50);
  force(d, {{"kind", "freespin_begin"}});
  spin(d, 1, 10);
  EXPECT_EQ(played(), start + 60) << "a forced paid round is played too";
  spin(d, 1, 10);
  EXPECT_EQ(played(), start + 60) << "a free spin stakes nothing";
}

TEST_F(RoundTest, AFullGemMeterPaysOneRandomGem) {
  const std::string d = "gems";
  const json before = set_player(d, {{"gemPercentage", 99}});
  // Each paid round moves the meter by 0 to 4 points.
  json results = spin(d, 1, 25)["results"];
  // A round may move the meter by nothing, so one spin is not enough to be sure. Up to 40 more are
  // played, stopping at the first gem.
  for (int i = 0; i < 40 && award_gems(results, "random_gem") == 0; ++i)
    results = spin(d, 1, 25)["results"];
  ASSERT_EQ(award_gems(results, "random_gem"), 1);
  // Taken from the end of the list, since another award, such as a level, may stand before it.
  EXPECT_EQ(results["awards"].back(), json({{"name", "random_gem"}, {"gems", 1}}));
  EXPECT_EQ(results["player"]["gems"], before["gems"].get<std::int64_t>() + 1);
  // From 99 a step of at most 4 reaches 103, so no more than 3 points are carried over.
  EXPECT_LT(results["player"]["gemPercentage"].get<int>(), 5);
}

// The boost has 5 seconds to run and the clock moves 6. The field goes from 1 to 2 in the first
// round after the end, then to 0.
TEST_F(RoundTest, AnEndedBoostIsSentOnceAsTwo) {
  const std::string d = "boosted";
  set_player(d, {{"boost_time", 5}});
  EXPECT_EQ(spin(d)["results"]["player"]["boost_active"], 1);
  clock_->advance_ms(6000);
  const json ended = spin(d)["results"]["player"];
  EXPECT_EQ(ended["boost_active"], 2);
  EXPECT_EQ(ended["boost_time"], 0);
  EXPECT_EQ(spin(d)["results"]["player"]["boost_active"], 0);
}

TEST_F(RoundTest, ABigWinIsTheHiloStakeUntilTheNextPlay) {
  const std::string d = "lucky";
  struct Case {
    const char* what;
    json next;  // the play after the big win, or null for none
    bool staked;
  };
  const Case cases[] = {
      {"right after the big win", nullptr, true},
      {"after a losing spin", {{"kind", "none"}}, false},
      {"after a smaller win", {{"kind", "line"}}, false},
      {"after another big win", {{"kind", "bigwin"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    force(d, {{"kind", "bigwin"}});
    const json big = spin(d, 1, 25)["results"];
    // A big win is at least ten times the stake: 250 or more for a bet of 25.
    ASSERT_GE(big["win"].get<std::int64_t>(), 10 * big["bet"].get<std::int64_t>());
    if (!c.next.is_null()) {
      force(d, c.next);
      const json next = spin(d, 1, 25)["results"];
      if (!c.staked) {
        // Makes sure the smaller win really stays below the limit, or the row would prove nothing.
        ASSERT_LT(next["win"].get<std::int64_t>(), 10 * next["bet"].get<std::int64_t>());
      }
    }
    EXPECT_EQ(hilo_round(d).code(), c.staked ? "success" : "wrong_round");
    // Finishes the double-up before the next row, which uses the same player.
    call("/hilo_complete", {{"id", d}, {"round", 1}});
  }
}

TEST_F(RoundTest, APlayAfterAnUnfinishedDoubleUpPaysWhatStood) {
  const std::string d = "walked-away";
  const std::int64_t credits = player(d)["credits"];
  // Sets up a stake of 1000 and decides the first guess in advance, so the test does not depend on
  // chance.
  call("/_control/hilo", {{"id", d}, {"stake", 1000}, {"verdicts", {1}}});
  ASSERT_EQ(hilo_round(d).data["hilo_result"], 1);
  // The stake leaves the balance with the first guess and is away until the double-up is settled.
  EXPECT_EQ(player(d)["credits"], credits - 1000);
  // One correct guess of four stood: 1000 * 5 / 4.
  force(d, {{"kind", "none"}});
  const json results = spin(d, 1, 25)["results"];
  // Settled before the spin: -1000 + 1250 - 25 is 225 up, plus any level credits from the round.
  EXPECT_EQ(results["player"]["credits"], credits - 1000 + 1250 - 25 + level_credits(results));
  // The reply and the stored balance must agree, so the payout is not just shown.
  EXPECT_EQ(player(d)["credits"], results["player"]["credits"]);
}

// Follows one session from its start through re-triggers to its end, with another player and
// another title played in between.
TEST_F(RoundTest, FreeSpinsBelongToTheirPlayerAndTitleAndStayUnderTheCap) {
  const std::string d = "spinner";
  set_player(d, {{"level", 2}});
  force(d, {{"kind", "freespin_begin"}});
  const json begun = spin(d, 5, 10)["results"];
  ASSERT_EQ(begun["freespin_session"], 2);
  EXPECT_EQ(begun["bet"], 50);

  // Another player, and the same player on the other title, pay their spins.
  force("other", {{"kind", "none"}});
  EXPECT_EQ(spin("other", 1, 25)["results"]["freespin_session"], 0);
  // A forced losing round makes the expected change on the other title exactly the stake of 25.
  force(d, {{"kind", "none"}});
  const std::int64_t credits = player(d)["credits"];
  EXPECT_EQ(spin(d, 1, 25, kPelmora)["results"]["player"]["credits"], credits - 25);

  // Re-triggers add spins up to the cap; each free spin plays at the stake that won them.
  const std::int64_t cap = title_maths(Catalogue::builtin(), "bayrunner").free_spin_cap;
  std::int64_t left = begun["freespin_index"];
  for (int i = 0; i < 15; ++i) {
    force(d, {{"kind", "freespin_more"}});
    // Asks for 1 on 1 line, yet the round must play at 5 * 10 = 50, the stake that won the spins.
    const json more = spin(d, 1, 1)["results"];
    ASSERT_EQ(more["freespin_session"], 3);
    EXPECT_EQ(more["bet"], 50);
    // Each spin uses one and adds its award: with 10 left and 5 awarded, 14 remain unless the cap
    // is lower.
    EXPECT_EQ(more["freespin_index"],
              std::min(cap, left - 1 + more["freespin_award"].get<std::int64_t>()));
    left = more["freespin_index"];
    EXPECT_LE(left, cap);
  }
  // Proves that the repeats were enough to reach the cap, so the limit was really put to use.
  EXPECT_EQ(left, cap);
  force(d, {{"kind", "freespin_end"}});
  const json last = spin(d, 1, 1)["results"];
  EXPECT_EQ(last["freespin_session"], 4);
  EXPECT_EQ(last["freespin_index"], 0);
  // The requested stake counts again, where a free spin would still have played at 50.
  EXPECT_EQ(spin(d, 1, 1)["results"]["bet"], 1) << "the session is over";
}

TEST_F(RoundTest, AnEndedSessionsWinIsTheShareRewardOnce) {
  const std::string d = "sharer";
  force(d, {{"kind", "freespin_begin"}});
  spin(d);
  force(d, {{"kind", "line"}});
  const std::int64_t free_win = spin(d)["results"]["win"];
  // The win must not be zero, or the sum below could not show that it was included.
  ASSERT_GT(free_win, 0);
  force(d, {{"kind", "freespin_end"}});
  const json last = spin(d)["results"];
  ASSERT_EQ(last["freespin_session"], 4);
  const std::int64_t total = last["freespin_win"];
  // The total is made of the two free spins; the round that started the session is not a term in
  // it.
  EXPECT_EQ(total, free_win + last["win"].get<std::int64_t>());
  const json share = {
      {"id", d}, {"share_type", "facebook_reward"}, {"facebook_data", {{"name", "A"}}}};
  const std::int64_t credits = last["player"]["credits"];
  EXPECT_EQ(call("/player_share", share)["player"]["credits"], credits + total);
  // The same balance again and not credits + 2 * total: the second share succeeds but pays
  // nothing.
  EXPECT_EQ(call("/player_share", share)["player"]["credits"], credits + total);
}

}  // namespace
}  // namespace devserver::test
