// The red-or-black gamble on a board-bonus win: its stake, its rounds and their balance, its
// refusals, its forced cards and its return.

#include <random>
#include <string>
#include <vector>

#include "devserver/games/gamble.hpp"
#include "slot_fixture.hpp"

namespace devserver::test {
namespace {

// These tests check the red-or-black card rules directly, then drive the same gamble through
// posted requests. A server test queues an outcome, spins to win a stake, queues a card and
// guesses a round, so each forced outcome has to be queued before the request that uses it. The
// expected balance is worked out from the credits without the win plus a multiple of that win.
// Refusals, repeats and resent requests are judged by comparing database snapshots, stored replies
// or the balance.
constexpr std::int64_t kJollyorchard = 5;
constexpr std::int64_t kNightheist = 6;
constexpr const char* kPath = "/the-red-and-the-black/play";

// [SECTION] the deck ----------------------------------------------------------------------------

TEST(BoardGambleDeck, AGuessReturnsExactlyItsStakeByTheDeckAndNeverMore) {
  // Both colours are run over the whole deck because the deck itself is the proof: 26 matching
  // cards pay 2000 each, which is 52000, the same as 52 stakes of 1000.
  for (const bool red : {true, false}) {
    std::int64_t paid = 0;
    int reds = 0;
    for (int place = 0; place < gamble::kDeckSize; ++place) {
      const gamble::Card card = gamble::deck_card(place);
      EXPECT_GE(card.index, 1);
      EXPECT_LE(card.index, 13);
      reds += gamble::is_red(card) ? 1 : 0;
      const std::int64_t win = gamble::judge(red, card, 1000);
      EXPECT_TRUE(win == 0 || win == 2000);
      paid += win;
    }
    EXPECT_EQ(reds, 26);
    EXPECT_EQ(paid, 1000 * gamble::kDeckSize) << (red ? "red" : "black");
  }
}

// The fixed seed repeats the same random stream on each run. A guess pays 0 or 2, so the mean of a
// million guesses strays by about 0.001, and the tolerance of 0.005 is some five times that.
TEST(BoardGambleDeck, SeededAlwaysRedGuessesReturnTheStakeWithinHalfAPercent) {
  std::mt19937_64 random(2026);
  constexpr int kGuesses = 1'000'000;
  std::int64_t paid = 0;
  for (int i = 0; i < kGuesses; ++i) paid += gamble::judge(true, gamble::draw_card(random), 1);
  const double ratio = static_cast<double>(paid) / kGuesses;
  EXPECT_NEAR(ratio, 1.0, 0.005);
}

// [SECTION] the operation -----------------------------------------------------------------------

class BoardGambleServerTest : public SlotPlayTest {
 protected:
  // A paid spin of the title with a forced line win; returns its win.
  std::int64_t winning_spin(const std::string& d, std::int64_t title = kNightheist) {
    // The outcome is queued before the play that uses it. Swapping the two would leave this spin
    // to chance and the forced win waiting for a later one.
    call("/_control/force",
         {{"id", d}, {"path", "/drovel_slot_play"}, {"outcome", {{"kind", "line"}}}});
    return play(d, title)["results"]["win"];
  }
  json play(const std::string& d, std::int64_t title) {
    return call("/drovel_slot_play",
                {{"id", d}, {"id_game", title}, {"line_bet", 1}, {"lines", 20}});
  }
  // Only the suite decides a guess here; the index defaults to 7 so that the rounds test can look
  // for that same number in the reply.
  void force_card(const std::string& d, const char* suite, int index = 7) {
    call("/_control/force",
         {{"id", d}, {"path", kPath}, {"outcome", {{"suite", suite}, {"index", index}}}});
  }
  Reply guess(const std::string& d, std::int64_t round, const char* choice,
              const std::string& request_id = "") {
    const json body = {{"id", d}, {"round", round}, {"choice", choice}};
    // An empty id selects the post call without an explicit request id, so only tests about
    // resending have to name one.
    return request_id.empty() ? post(kPath, body) : post(kPath, body, request_id);
  }
  std::int64_t credits(const std::string& d) { return player(d)["credits"]; }
};

TEST_F(BoardGambleServerTest, RoundsDoubleOrEndAndSettleTheBalanceInOrder) {
  const std::string d = "gamble-rounds";
  player(d);
  const std::int64_t w = winning_spin(d);
  ASSERT_GT(w, 0);
  // The win is already in the balance when this is read. With a win of 50 and a held value of 4,
  // the balance expected later is base + 200; after a loss it is base alone.
  const std::int64_t base = credits(d) - w;  // the balance without the win

  struct Step {
    const char* what;
    std::int64_t round;
    const char* choice;
    const char* card;   // forced suite, or nullptr
    const char* code;   // "success" or the refusal
    std::int64_t held;  // the win standing afterwards, in stakes
  };
  // The steps share one player and one gamble, so their order is part of the test. Each row's held
  // value carries on from the row before, and refusals and repeats leave it as it was.
  std::vector<Step> steps = {
      {"a wrong round first", 2, "red", nullptr, "wrong_round", 1},
      {"another choice", 1, "green", nullptr, "invalid_request", 1},
      {"right, red on hearts", 1, "red", "h", "success", 2},
      {"a repeat of the last round", 1, "red", nullptr, "success", 2},
      {"right, black on spades", 2, "black", "s", "success", 4},
      {"right, red on diamonds", 3, "red", "d", "success", 8},
      {"right, black on clubs", 4, "black", "c", "success", 16},
  };
  // The held win is two to the power of the round: round 5 gives 32 stakes and round 11 gives
  // 2048, which the rows after the end still expect.
  for (std::int64_t r = 5; r <= 11; ++r)
    steps.push_back({"right to the last round", r, "red", "h", "success", std::int64_t{1} << r});
  steps.push_back({"past the last round", 12, "red", nullptr, "wrong_round", 2048});
  steps.push_back({"round 1 after the end", 1, "red", nullptr, "wrong_round", 2048});
  steps.push_back({"a repeat of round 11 after the end", 11, "red", nullptr, "success", 2048});

  json last;
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.what) + " (round " + std::to_string(s.round) + ")");
    // Rows that draw no card queue none, since a card left over from a refusal or a repeat could
    // decide a later round.
    if (s.card) force_card(d, s.card);
    // The snapshot is taken after the card is queued, so queueing does not count as a change made
    // by the guess.
    const std::string before = database_snapshot();
    const std::string before_moves = snapshot_without_credit_moves();
    const Reply reply = guess(d, s.round, s.choice);
    EXPECT_EQ(reply.code(), s.code) << reply.body;
    // Wrapping one side in std::string compares the text; two plain char pointers would be
    // compared by address.
    if (s.code != std::string("success")) {
      EXPECT_EQ(reply.status, s.round == 1 && s.choice == std::string("green") ? 400 : 409);
      EXPECT_EQ(database_snapshot(), before);
    } else if (std::string(s.what).rfind("a repeat", 0) == 0) {
      // This branch is chosen by the label's first words, so rewording a row's text changes which
      // checks it gets. The reply must equal that of the last round actually played.
      EXPECT_EQ(reply.data, last);
      // A repeat runs and is logged, moving nothing.
      EXPECT_EQ(snapshot_without_credit_moves(), before_moves);
    } else {
      EXPECT_EQ(reply.data["win"], w * s.held);
      EXPECT_EQ(reply.data["suite"], s.card);
      EXPECT_EQ(reply.data["dealer"]["suite"], s.card);
      EXPECT_EQ(reply.data["dealer"]["index"], 7);
      expect_full_player(reply.data["player"]);
      EXPECT_EQ(reply.data["player"]["credits"], base + w * s.held);
      last = reply.data;
    }
    // This runs for refusals and repeats too, so a step that moved credits without showing it in
    // its reply would be caught here.
    EXPECT_EQ(credits(d), base + w * s.held);
  }
}

TEST_F(BoardGambleServerTest, AWrongGuessEndsAtNothing) {
  const std::string d = "gamble-wrong";
  player(d);
  const std::int64_t w = winning_spin(d, kJollyorchard);
  const std::int64_t base = credits(d) - w;
  // Diamonds count as red, so the guess of black below must lose.
  force_card(d, "d");
  const Reply lost = guess(d, 1, "black");
  ASSERT_EQ(lost.status, 200) << lost.body;
  EXPECT_EQ(lost.data["win"], 0);
  EXPECT_EQ(lost.data["suite"], "d");
  EXPECT_EQ(credits(d), base);
  EXPECT_EQ(guess(d, 2, "red").code(), "wrong_round");
  EXPECT_EQ(guess(d, 1, "black").data, lost.data);  // the repeat gets the stored reply
  EXPECT_EQ(credits(d), base);
}

TEST_F(BoardGambleServerTest, OnlyThePaidWinOfTheLastPlayIsAStake) {
  {
    SCOPED_TRACE("no play yet");
    player("gamble-none");
    EXPECT_EQ(guess("gamble-none", 1, "red").code(), "no_stake");
  }
  {
    SCOPED_TRACE("a play in between closes the gamble");
    const std::string d = "gamble-between";
    player(d);
    winning_spin(d);
    force_card(d, "h");
    ASSERT_EQ(guess(d, 1, "red").status, 200);
    call("/_control/force",
         {{"id", d}, {"path", "/drovel_slot_play"}, {"outcome", {{"kind", "none"}}}});
    const json spin = play(d, kNightheist)["results"];
    // The balance is read after the spin has been paid, so the last check covers the two refused
    // guesses alone.
    const std::int64_t after = credits(d);
    EXPECT_EQ(guess(d, 2, "red").code(), "no_stake");
    // Round 1 was played and would have been answered as a repeat before the spin; the new play
    // has closed that as well.
    EXPECT_EQ(guess(d, 1, "red").code(), "no_stake");
    EXPECT_EQ(credits(d), after);
  }
  {
    SCOPED_TRACE("a free spin's win is no stake and closes the one before");
    const std::string d = "gamble-free";
    player(d);
    call("/_control/force",
         {{"id", d}, {"path", "/drovel_slot_play"}, {"outcome", {{"kind", "freespin_begin"}}}});
    ASSERT_EQ(play(d, kJollyorchard)["results"]["freespin_session"], 2);
    // The session has begun, so this forced line win falls on a free spin. It is above zero and
    // still must not become a stake.
    const std::int64_t free_win = winning_spin(d, kJollyorchard);
    ASSERT_GT(free_win, 0);
    const std::int64_t after = credits(d);
    EXPECT_EQ(guess(d, 1, "red").code(), "no_stake");
    EXPECT_EQ(credits(d), after);
  }
  {
    SCOPED_TRACE("the hi-lo and the gamble share one stake");
    const std::string d = "gamble-shared";
    player(d);
    call("/_control/force",
         {{"id", d}, {"path", "/drovel_slot_play"}, {"outcome", {{"kind", "bigwin"}}}});
    const std::int64_t w = play(d, kNightheist)["results"]["win"];
    force_card(d, "h");
    ASSERT_EQ(guess(d, 1, "red").data["win"], 2 * w);
    // The gamble has used round 1 of the stake, so the hi-lo's round 1 is out of order. The code
    // is wrong_round and not no_stake because the win is still held.
    const Reply hilo = post("/hilo_round", {{"id", d}, {"index", 7}, {"choice", 1}, {"round", 1}});
    EXPECT_EQ(hilo.code(), "wrong_round") << hilo.body;
  }
}

TEST_F(BoardGambleServerTest, AResentRoundIsAnsweredNotPlayedAgain) {
  const std::string d = "gamble-resend";
  player(d);
  const std::int64_t w = winning_spin(d);
  const std::int64_t base = credits(d) - w;
  force_card(d, "h");
  const Reply first = guess(d, 1, "red", "resend-0001");
  ASSERT_EQ(first.status, 200);
  const Reply again = guess(d, 1, "red", "resend-0001");
  // The whole body is compared, not just its data. The balance below then shows one doubling: base
  // + 2 * w, not base + 4 * w.
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(credits(d), base + 2 * w);
}

TEST_F(BoardGambleServerTest, BadForcedCardsAreRefusedWhenQueued) {
  player("gamble-force");
  // Each entry breaks one thing: an unknown or overlong suite, a wrong type, a missing field, or
  // an index just outside 1 to 13.
  const std::vector<json> bad = {
      {{"suite", "x"}, {"index", 3}},
      {{"suite", "hh"}, {"index", 3}},
      {{"suite", 3}, {"index", 3}},
      {{"index", 3}},
      {{"suite", "h"}},
      {{"suite", "h"}, {"index", 0}},
      {{"suite", "h"}, {"index", 14}},
      {{"suite", "h"}, {"index", "3"}},
  };
  for (const json& outcome : bad) {
    SCOPED_TRACE(outcome.dump());
    const Reply r =
        post("/_control/force", {{"id", "gamble-force"}, {"path", kPath}, {"outcome", outcome}});
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.code(), "invalid_request");
  }
  // The highest index is accepted through the same path and player, so the refusals above come
  // from the outcome alone.
  EXPECT_EQ(
      post("/_control/force",
           {{"id", "gamble-force"}, {"path", kPath}, {"outcome", {{"suite", "s"}, {"index", 13}}}})
          .status,
      200);
}

}  // namespace
}  // namespace devserver::test
