// The double-up on the dev server: the stake is used once, rounds are judged in order and
// replayed, a complete pays once, and a free-spin share pays once per session.

#include "fixture.hpp"

namespace devserver::test {
namespace {

class HiloServerTest : public ServerTest {
 protected:
  const std::string device_ = "gambler";
  std::int64_t credits() { return player(device_)["credits"].get<std::int64_t>(); }
  void stake(std::int64_t amount, json verdicts = json::array()) {
    ASSERT_EQ(
        post("/_control/hilo", {{"id", device_}, {"stake", amount}, {"verdicts", verdicts}}).code(),
        "success");
  }
  Reply round(std::int64_t r, std::int64_t index = 7, std::int64_t choice = 1) {
    return post("/hilo_round",
                {{"id", device_}, {"index", index}, {"choice", choice}, {"round", r}});
  }
  Reply complete(std::int64_t r) { return post("/hilo_complete", {{"id", device_}, {"round", r}}); }
};

TEST_F(HiloServerTest, FourCorrectGuessesDoubleTheStakeAndItIsUsedOnce) {
  set_player(device_, {{"credits", 10000}});
  stake(1000, {1, 1, 1, 1});
  for (int r = 1; r <= 4; ++r) {
    const Reply v = round(r);
    ASSERT_EQ(v.code(), "success") << v.body;
    EXPECT_EQ(v.data["hilo_result"], 1);
  }
  EXPECT_EQ(credits(), 9000);  // the first request took the stake
  const Reply done = complete(5);
  ASSERT_EQ(done.code(), "success") << done.body;
  EXPECT_EQ(done.data["player"]["credits"], 9000 + 2000);
  // Used once: no more rounds, and a repeated complete answers the stored reply.
  EXPECT_EQ(round(5).code(), "wrong_round");
  const Reply again = complete(5);
  EXPECT_EQ(again.data, done.data);
  EXPECT_EQ(credits(), 11000);
}

TEST_F(HiloServerTest, PaysTheStakeTimesFourPlusCorrectOverFourRoundedDown) {
  struct Case {
    std::int64_t stake;
    json verdicts;
    int guesses;
    std::int64_t taken_at, paid;
  };
  const Case cases[] = {{10, {1}, 1, 2, 12},
                        {10, {1, 1}, 2, 3, 15},
                        {10, {1, 1, 1}, 3, 4, 17},
                        {10, json::array(), 0, 1, 10},
                        {1000, {1, 0}, 2, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verdicts.dump());
    set_player(device_, {{"credits", 5000}});
    stake(c.stake, c.verdicts);
    for (int r = 1; r <= c.guesses; ++r) ASSERT_EQ(round(r).code(), "success");
    const Reply done = complete(c.taken_at);
    ASSERT_EQ(done.code(), "success") << done.body;
    EXPECT_EQ(done.data["player"]["credits"], 5000 - c.stake + c.paid);
  }
}

TEST_F(HiloServerTest, WrongAndReplayedRounds) {
  set_player(device_, {{"credits", 5000}});
  stake(400, {1, 0});
  EXPECT_EQ(round(2).code(), "wrong_round");  // not the next place
  const Reply first = round(1);
  ASSERT_EQ(first.code(), "success");
  const Reply replay = round(1);  // the same round again gives the same verdict
  ASSERT_EQ(replay.code(), "success");
  EXPECT_EQ(replay.data["hilo_result"], first.data["hilo_result"]);
  EXPECT_EQ(round(3).code(), "wrong_round");
  EXPECT_EQ(round(2).data["hilo_result"], 0);
  EXPECT_EQ(round(3).code(), "wrong_round");  // lost: nothing more is judged
  EXPECT_EQ(credits(), 4600);                 // debited once
}

TEST_F(HiloServerTest, GuessFieldsAreCheckedButDoNotDecide) {
  stake(100, {1});
  EXPECT_EQ(round(1, 1, 1).status, 400);
  EXPECT_EQ(round(1, 15, 1).status, 400);
  EXPECT_EQ(round(1, 7, 3).status, 400);
  EXPECT_EQ(
      post("/hilo_round", {{"id", device_}, {"index", 7}, {"choice", "1"}, {"round", 1}}).status,
      400);
  EXPECT_EQ(round(1, 14, 1).data["hilo_result"], 1);  // higher than 14, yet won as forced
}

TEST_F(HiloServerTest, CompleteAcceptsOnlyTheCurrentOrLastJudgedPlace) {
  set_player(device_, {{"credits", 1000}});
  stake(100, {1});
  ASSERT_EQ(round(1).code(), "success");
  EXPECT_EQ(complete(5).code(), "wrong_round");  // one correct guess: 5 is refused
  EXPECT_EQ(complete(0).code(), "wrong_round");
  const Reply done = complete(2);
  ASSERT_EQ(done.code(), "success") << done.body;
  EXPECT_EQ(done.data["player"]["credits"], 1000 - 100 + 125);
  stake(100);
  EXPECT_EQ(complete(0).code(), "success");  // taken before any guess: 0 or 1
  stake(100);
  EXPECT_EQ(complete(1).code(), "success");
}

TEST_F(HiloServerTest, WithoutAStakeRoundsAreRefusedAndCompleteLeavesThePlayer) {
  set_player(device_, {{"credits", 777}});
  EXPECT_EQ(round(1).code(), "wrong_round");
  const Reply done = complete(1);
  ASSERT_EQ(done.code(), "success");
  EXPECT_EQ(done.data["player"]["credits"], 777);
}

TEST_F(HiloServerTest, RepeatedCompleteUnderOneRequestIdPaysOnce) {
  set_player(device_, {{"credits", 1000}});
  stake(200);
  const Reply a = post("/hilo_complete", {{"id", device_}, {"round", 1}}, "req-1");
  const Reply b = post("/hilo_complete", {{"id", device_}, {"round", 1}}, "req-1");
  ASSERT_EQ(a.code(), "success");
  EXPECT_EQ(b.data, a.data);
  EXPECT_EQ(credits(), 1000);
}

TEST_F(HiloServerTest, FreespinShareIsPaidOncePerSession) {
  set_player(device_, {{"credits", 100}});
  const json share = {
      {"id", device_}, {"share_type", "facebook_reward"}, {"facebook_data", {{"name", "A"}}}};
  EXPECT_EQ(call("/player_share", share)["player"]["credits"], 100);  // no session yet
  ASSERT_EQ(post("/_control/freespin_session",
                 {{"id", device_}, {"total_win", 400}, {"freespin_count", 10}})
                .code(),
            "success");
  EXPECT_EQ(call("/player_share", share)["player"]["credits"], 500);
  EXPECT_EQ(call("/player_share", share)["player"]["credits"], 500);
  ASSERT_EQ(post("/_control/freespin_session",
                 {{"id", device_}, {"total_win", 50}, {"freespin_count", 5}})
                .code(),
            "success");
  const json after = call("/player_share", share);
  EXPECT_EQ(after["player"]["credits"], 550);
  EXPECT_EQ(after["player"]["facebook_reward"], 1);
}

TEST_F(HiloServerTest, AlwaysTakeReturnsTheStake) {
  // Taking before any guess gives the stake back: the game costs nothing to decline.
  set_player(device_, {{"credits", 1000}});
  for (int i = 0; i < 20; ++i) {
    stake(40);
    ASSERT_EQ(complete(1).code(), "success");
  }
  EXPECT_EQ(credits(), 1000);
  // A stake the balance cannot cover is refused, never paid out of nothing.
  set_player(device_, {{"credits", 10}});
  stake(40);
  EXPECT_EQ(complete(1).code(), "insufficient_credits");
  EXPECT_EQ(credits(), 10);
}

}  // namespace
}  // namespace devserver::test
