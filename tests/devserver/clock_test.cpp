// The boost, daily-bonus, wheel and competition clocks, moved by the injected time source.

#include "fixture.hpp"

namespace devserver::test {
namespace {

// These tests move an injected clock instead of waiting, and check what the timed features report
// just before, at and after their deadlines. A test reads the remaining seconds from a reply,
// advances the clock by that amount and asks again. Most tests use one device name, while the
// standings need several players. State builds up within a test, and some reads settle what they
// report, so the order of calls matters.
class ClockTest : public ServerTest {
 protected:
  const std::string device_ = "clocked";
  // The replies count in seconds and the clock in milliseconds, so tests can pass a reported time
  // straight in.
  void advance_s(std::int64_t seconds) { clock_->advance_ms(seconds * 1000); }
  json boost_update() {
    // The update and the reset share one path and differ only in the key sent with them.
    return call("/boost_update", {{"id", device_}, {"key", guard_.boost_update}})["player"];
  }
  json boost_reset() {
    return call("/boost_update", {{"id", device_}, {"key", guard_.boost_reset}})["player"];
  }
};

TEST_F(ClockTest, BoostCountsDownReportsItsEndOnceAndThenIsOff) {
  set_player(device_, {{"boost_time", 120}, {"boost_gem", 7}});
  EXPECT_EQ(boost_update()["boost_time"], 120);
  advance_s(100);
  // 100 of the 120 seconds have passed, so the boost still runs with 20 left.
  json p = call("/boost_activate", {{"id", device_}})["player"];
  EXPECT_EQ(p["boost_active"], 1);
  EXPECT_EQ(p["boost_time"], 20);

  // This lands exactly on the end, which already counts as over.
  advance_s(20);
  // Reads that do not settle the boost keep reporting its end.
  EXPECT_EQ(call("/boost_activate", {{"id", device_}})["player"]["boost_active"], 2);
  // This first update reports the end together with the 7 gems and settles it; the same call
  // afterwards finds the boost off and the gems at 0.
  p = boost_update();
  EXPECT_EQ(p["boost_active"], 2);
  EXPECT_EQ(p["boost_gem"], 7);
  EXPECT_EQ(p["boost_time"], 0);
  p = boost_update();
  EXPECT_EQ(p["boost_active"], 0);
  EXPECT_EQ(p["boost_gem"], 0);
}

TEST_F(ClockTest, ResetKeepsARunningBoostAndForgetsAnEndedOne) {
  set_player(device_, {{"boost_time", 60}});
  advance_s(10);
  json p = boost_reset();
  EXPECT_EQ(p["boost_active"], 1);
  EXPECT_EQ(p["boost_time"], 50);
  advance_s(50);
  // After the end a reset answers 0 straight away, without the state 2 that an update would report
  // once.
  EXPECT_EQ(boost_reset()["boost_active"], 0);
}

TEST_F(ClockTest, BoostKeyTellsUpdateFromReset) {
  // This key belongs to another operation, so a known key in the wrong place is refused.
  const Reply wrong = post("/boost_update", {{"id", device_}, {"key", guard_.migrate_key}});
  EXPECT_EQ(wrong.status, 403);
  EXPECT_EQ(wrong.code(), "bad_key");
}

TEST_F(ClockTest, DailyBonusPaysOncePerInterval) {
  const std::int64_t start = player(device_)["credits"].get<std::int64_t>();
  json t = call("/bonus_time", {{"id", device_}});
  const std::int64_t total = t["time_total"].get<std::int64_t>();
  EXPECT_EQ(t["time_remaining"], 0) << "a new player's first bonus is due";

  json c = call("/bonus_collect", {{"id", device_}});
  ASSERT_EQ(c["collected"], true);
  const std::int64_t credit = c["credit"].get<std::int64_t>();
  EXPECT_GT(credit, 0);
  EXPECT_EQ(c["gem"], 1);
  EXPECT_EQ(c["time_total"], total);
  EXPECT_EQ(c["player"]["credits"], start + credit);

  // A collect that comes too early still gets an ordinary answer, with collected false and nothing
  // credited.
  c = call("/bonus_collect", {{"id", device_}});
  EXPECT_EQ(c["collected"], false);
  EXPECT_EQ(c["credit"], 0);
  // The full interval counts from the successful collect, and the early attempt has not shifted
  // it.
  EXPECT_EQ(call("/bonus_time", {{"id", device_}})["time_remaining"], total);

  // One second before the deadline the bonus is still held back, and the next single second
  // releases it, which pins the limit exactly.
  advance_s(total - 1);
  EXPECT_EQ(call("/bonus_time", {{"id", device_}})["time_remaining"], 1);
  EXPECT_EQ(call("/bonus_collect", {{"id", device_}})["collected"], false);
  advance_s(1);
  EXPECT_EQ(call("/bonus_collect", {{"id", device_}})["collected"], true);
  // Four collects were sent and two paid, each the same amount, so the balance shows that the
  // early ones added nothing.
  EXPECT_EQ(player(device_)["credits"], start + 2 * credit);
}

TEST_F(ClockTest, ControlClockOffsetMovesTheBonusClock) {
  // Collecting first starts an interval, so there is a wait for the clock request to skip.
  call("/bonus_collect", {{"id", device_}});
  const std::int64_t remaining = call("/bonus_time", {{"id", device_}})["time_remaining"];
  // The time is moved through the server's own control request here, not through the fixture's
  // clock.
  call("/_control/clock", {{"advance_ms", remaining * 1000}});
  EXPECT_EQ(call("/bonus_time", {{"id", device_}})["time_remaining"], 0);
  EXPECT_EQ(call("/bonus_collect", {{"id", device_}})["collected"], true);
}

TEST_F(ClockTest, WheelCreditsTheSliceItDecidesAndWaitsForTheNextRound) {
  const json p = player(device_);
  const json round = call("/wheel_round", {{"id", p["id"]}});
  ASSERT_EQ(round["offer_round"], true);
  ASSERT_EQ(round["slice_count"], 10);
  ASSERT_EQ(round["table"].size(), 10u);
  const auto slice = round["slice_index"].get<std::size_t>();
  // This has to hold before the table is read, because indexing a constant JSON array past its end
  // is undefined.
  ASSERT_LT(slice, 10u);
  const json& won = round["table"][slice];
  EXPECT_EQ(won["award_type"], "credits");
  // The award must match the slice the reply names, so what the wheel shows and what is credited
  // can't drift apart.
  EXPECT_EQ(round["player"]["credits"],
            p["credits"].get<std::int64_t>() + won["award_value"].get<std::int64_t>());

  const json next = call("/wheel_round", {{"id", p["id"]}});
  EXPECT_EQ(next["offer_round"], false);
  const std::int64_t wait = next["next_poll_time"].get<std::int64_t>();
  // The clock has not moved between the two calls, so asking again must not lengthen the wait.
  EXPECT_EQ(wait, round["next_poll_time"]);
  advance_s(wait);
  EXPECT_EQ(call("/wheel_round", {{"id", p["id"]}})["offer_round"], true);

  // The round can be confirmed with its token, and only with it.
  EXPECT_EQ(
      post("/wheel_complete",
           {{"id", p["id"]}, {"round", round["round_index"]}, {"token", round["server_token"]}})
          .code(),
      "success");
  // The right token has just been accepted for this round, and a wrong one is still refused.
  EXPECT_EQ(
      post("/wheel_complete", {{"id", p["id"]}, {"round", round["round_index"]}, {"token", "00ff"}})
          .code(),
      "bad_token");
  // The wheel knows players by their player id, not by the device id.
  EXPECT_EQ(post("/wheel_round", {{"id", device_}}).code(), "unknown_player");
}

TEST_F(ClockTest, TheInGameStandingLeavesTheNameOutForANamelessPlayer) {
  set_player("named", {{"username", "Rita"}, {"credit_played", 900}});
  set_player("nameless", {{"username", ""}, {"credit_played", 400}});
  const json result = call("/competition_result_ingame", {{"id", "nameless"}});
  // The field must be absent altogether; an empty string would fail this check.
  EXPECT_FALSE(result["player"].contains("username"));
  EXPECT_EQ(result["player"]["credit_played"], 400);
  ASSERT_EQ(result["list"].size(), 2u);
  // The player with 900 played comes before the one with 400. The nameless entry can only be
  // recognised by its id, which is compared below.
  EXPECT_EQ(result["list"][0]["username"], "Rita");
  EXPECT_FALSE(result["list"][1].contains("username"));
  EXPECT_EQ(result["list"][1]["id"], result["player"]["id"]);
  EXPECT_EQ(call("/competition_result_ingame", {{"id", "named"}})["player"]["username"], "Rita");
  // The profile's standing keeps its text field.
  EXPECT_EQ(call("/competition_result", {{"id", "named"}})["list"][1]["username"], "");
}

TEST_F(ClockTest, CompetitionRanksByCreditsPlayedAndPaysThePlacesWhenThePeriodEnds) {
  // The amounts are out of order on purpose of ranking: places must follow 9000, 7000, 3000, 500
  // and not the order of creation, and the zero drops out.
  const std::int64_t played[] = {500, 9000, 0, 3000, 7000};
  for (int i = 0; i < 5; ++i) {
    const std::string device = "rival-" + std::to_string(i);
    set_player(device, {{"username", "Rival " + std::to_string(i)}, {"credit_played", played[i]}});
  }
  const json result = call("/competition_result", {{"id", "rival-3"}});
  EXPECT_EQ(result["player"]["credit_played"], 3000);
  ASSERT_EQ(result["list"].size(), 4u) << "players who played nothing are not listed";
  EXPECT_EQ(result["list"][0]["username"], "Rival 1");
  EXPECT_EQ(result["list"][1]["username"], "Rival 4");
  EXPECT_EQ(result["list"][2]["username"], "Rival 3");
  EXPECT_EQ(result["list"][3]["credit_played"], 500);

  // Read before the period ends, so the prize can be measured as a difference.
  const std::int64_t gems_before = player("rival-1")["gems"].get<std::int64_t>();
  const std::int64_t remaining = call("/competition_time", {{"id", "rival-1"}})["time_remaining"];
  ASSERT_GT(remaining, 0);
  advance_s(remaining);
  // A full period is left again, at least as long as the time just skipped, so the next one has
  // begun instead of the clock stopping at 0.
  EXPECT_GT(call("/competition_time", {{"id", "rival-1"}})["time_remaining"].get<std::int64_t>(),
            remaining - 1);
  // The amounts played start afresh with the new period, so nobody qualifies for the list yet.
  EXPECT_EQ(call("/competition_result", {{"id", "rival-1"}})["list"].size(), 0u);

  const json winner = call("/notification_list", {{"id", "rival-1"}});
  ASSERT_EQ(winner["notification"].size(), 2u);  // the joining achievement, then the win
  const json& notice = winner["notification"][1];
  EXPECT_EQ(notice["type"], "competition_winner");
  // The data field is text that holds JSON of its own, so it needs a second parse before its
  // fields can be read.
  const json data = json::parse(notice["data"].get<std::string>());
  EXPECT_EQ(data["placement"], 1);
  EXPECT_EQ(winner["player"]["gems"], gems_before + data["gem"].get<std::int64_t>());

  const json fourth = call("/notification_list", {{"id", "rival-0"}})["notification"];
  ASSERT_EQ(fourth.size(), 2u);
  // Fourth place gets a notice too, but as a loser. The player who played nothing gets none, which
  // leaves rival-2 with a single notification.
  EXPECT_EQ(fourth[1]["type"], "competition_loser");
  EXPECT_EQ(json::parse(fourth[1]["data"].get<std::string>())["placement"], 4);
  EXPECT_EQ(call("/notification_list", {{"id", "rival-2"}})["notification"].size(), 1u);

  // A later request does not pay the same period again.
  EXPECT_EQ(call("/notification_list", {{"id", "rival-1"}})["notification"].size(), 0u);
}

}  // namespace
}  // namespace devserver::test
