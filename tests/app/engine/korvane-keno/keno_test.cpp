// The keno scene on the virtual clock over the in-process network: the opening quick pick,
// plays and their ledger, the reply checks, refusals, awards and big wins, automatic play, the
// console's hold and displays, the card, the ticket, the draw's schedule and late callbacks.

#include <random>

#include "keno_fixture.hpp"
#include "platform/input.hpp"
#include "scene/routing.hpp"

namespace keno_test {
namespace {

// Ball n starts (n - 1) * 200 ms after the launch, so the 20th starts at 3800 and lands 200 + 970
// ms later, at 4970.
constexpr double kFlintDraw = 19 * 200 + 200 + 970;  // 20 plain balls, from the launch

std::string text_of(const char* id) {
  return app::text_entry(id).text;
}

// [SECTION] opening and controls ----------------------------------------------------------------

TEST_F(KenoTest, OpensWithTenSilentQuickPicksTheTopBetAndTheConsoleUsableAt700Ms) {
  data->game = game_record();
  platform::scenes().goto_scene(kScene, {platform::SceneEffect::None, 0, std::any(data)});
  // Checks at 650 and 710 ms stand on both sides of the end of the redraws at 700.
  advance(650);
  ASSERT_TRUE(keno());
  EXPECT_EQ(keno()->card->spot_count, 10);
  EXPECT_FALSE(console_enabled()) << "the redraws still run";
  advance(60);
  EXPECT_TRUE(console_enabled());
  // The index counts from 1, so 4 is the last of the choices 1, 2, 5 and 10. The stake is 25 times
  // the choice: 10 * 25 = 250.
  EXPECT_EQ(keno()->bet_index, 4);
  EXPECT_EQ(test_support::shown(*keno()->console->bet_widget), "250");
  EXPECT_EQ(test_support::shown(*keno()->console->win_widget), "0");
  EXPECT_EQ(keno()->ticket->pick_count, 10);
  EXPECT_EQ(played("spot-select.mp3") + played("spot-deselect.mp3"), 0);
  EXPECT_EQ(played("win-03.mp3"), 1) << "the third win sound greets the player";
}

TEST_F(KenoTest, AQuickPickRedrawsTenDistinctSpotsAndEndsUsable) {
  enter();
  // Seven picks, so the ten counted afterwards can only come from the shuffle.
  pick({1, 2, 3, 4, 5, 6, 7});
  tap(*keno()->console->card_shuffle_button);
  EXPECT_FALSE(console_enabled());
  advance(710);
  EXPECT_TRUE(console_enabled());
  EXPECT_EQ(picks().size(), 10u);
  EXPECT_EQ(keno()->ticket->pick_count, 10);
  EXPECT_EQ(played("card-new.mp3"), 1);
}

TEST_F(KenoTest, BetButtonsStopAtTheEndsAndPlayTheirSoundsEvenThere) {
  data->player.lineBetChoices.clear();
  // Choice i has the value i, so the index and the line bet are the same number and the top stake
  // is 25 * 25 = 625.
  for (int i = 1; i <= 25; ++i) data->player.lineBetChoices.push_back(i);
  enter("orbitkeno");
  platform::audio::clear_log();
  // The scene opens at the top bet, so this tap can't raise it, yet its sound is still played.
  tap(*keno()->console->bet_increase_button);
  EXPECT_EQ(keno()->bet_index, 25);
  EXPECT_EQ(sounds().back(), "bet-05.mp3") << "25 plays bet sound 25 - 20";
  for (int i = 0; i < 8; ++i) tap(*keno()->console->bet_decrease_button);
  EXPECT_EQ(keno()->bet_index, 17);
  EXPECT_EQ(sounds().back(), "bet-07.mp3") << "17 plays bet sound 17 - 10";
  tap(*keno()->console->bet_decrease_button);
  tap(*keno()->console->bet_decrease_button);
  tap(*keno()->console->bet_decrease_button);
  // Three more steps down from 17 reach 14, and 14 - 10 gives sound 4.
  EXPECT_EQ(sounds().back(), "bet-04.mp3");
  tap(*keno()->console->bet_max_button);
  EXPECT_EQ(keno()->bet_index, 25);
  EXPECT_EQ(sounds().back(), "bet-10.mp3") << "orbit's bet max is bet sound 10";
  EXPECT_EQ(test_support::shown(*keno()->console->bet_widget), "625");
}

TEST_F(KenoTest, ATitleWithoutASoundSkipsIt) {
  data->player.lineBetChoices = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  enter("tesskeno");
  // Set by hand so that one tap lands on 10, the index whose sound this title lacks.
  keno()->bet_index = 9;
  platform::audio::clear_log();
  tap(*keno()->console->bet_increase_button);  // to 10: tess has no bet sound 10
  tap(*keno()->console->bet_max_button);       // tess has no bet-max sound
  EXPECT_TRUE(sounds().empty()) << ::testing::PrintToString(sounds());
}

TEST_F(KenoTest, AnEleventhSpotIsRefusedWithItsSoundAndTheTicketDropsItsTopRow) {
  enter();
  pick({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  platform::audio::clear_log();
  // Entry 20 is spot 21, which is not among the ten picks.
  tap(*keno()->card->spot_list[20]->default_button);
  EXPECT_EQ(picks().size(), 10u);
  EXPECT_EQ(played("spot-disabled.mp3"), 1);
  EXPECT_EQ(keno()->ticket->pick_count, 10);
  // Dropping spot 4 takes the top row; the rest are priced for nine picks.
  tap(*keno()->card->spot_list[3]->selected_button);
  EXPECT_EQ(played("spot-deselect.mp3"), 1);
  // Fatal on a mismatch, because the next line reads the last row of the ticket.
  ASSERT_EQ(keno()->ticket->pick_count, 9);
  EXPECT_EQ(keno()->ticket->pick_list.back()->id, 9);
}

TEST_F(KenoTest, PickProcessGivesThePicksInAscendingOrder) {
  enter();
  // Tapped out of order on purpose: both the card's answer and the request must give 3, 7, 59.
  pick({7, 3, 59});
  EXPECT_EQ(picks(), (std::vector<std::int64_t>{3, 7, 59}));
  // Queued without a delay, unlike replies from answer(), as this test looks only at what was
  // sent.
  replies.push_back(http::Reply::answer(keno_reply(balls_for({3, 7, 59}, 0), 0, 250, 9750).dump()));
  tap_play();
  advance(10);
  ASSERT_EQ(plays_sent(), 1u);
  EXPECT_EQ(play_body(0)["pick_list"], json({3, 7, 59}));
  // The request carries the index counted from 1, not the stake of 250.
  EXPECT_EQ(play_body(0)["bet_index"], 4);
}

TEST_F(KenoTest, TicketRowsShowTheirPrizesFromTheTopAndDashesForNothing) {
  // One choice of 1 makes the stake 25, so each row shows its prize times 25: 1000 gives 25,000
  // and 125 gives 3,125. The three zero prizes show as dashes.
  data->player.lineBetChoices = {1};
  enter();
  pick({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  std::vector<std::string> rows;
  for (int k = 10; k >= 1; --k)
    rows.push_back(keno()->ticket->pick_list[static_cast<std::size_t>(k - 1)]->payout());
  EXPECT_EQ(rows, (std::vector<std::string>{"25,000", "12,500", "3,125", "625", "250", "100", "25",
                                            "--", "--", "--"}));
  // Y grows downwards, so the smaller value is the higher row.
  EXPECT_LT(keno()->ticket->pick_list[9]->view->y, keno()->ticket->pick_list[0]->view->y)
      << "the row for ten hits stands on top";
  // The split panel at the option: entries 18, 19, 20 times 25.
  ASSERT_TRUE(keno()->ticket->split_widget);
  // Value 2 is the third of the panel, entry 20 with its prize of 500, and 500 * 25 = 12,500.
  EXPECT_EQ(keno()->ticket->split_widget->values[2]->text_default->text(), "12,500");
}

TEST_F(KenoTest, TheBetAndWinDisplaysGoBlankPastTheirDigits) {
  enter();
  // The bet display has four digits. Index 400 as a line bet makes 400 * 25 = 10,000, one digit
  // too many, while 399 makes 9975 and still fits.
  keno()->console->bet_update(400);  // 10,000
  EXPECT_EQ(test_support::shown(*keno()->console->bet_widget), "");
  keno()->console->bet_update(399);
  EXPECT_EQ(test_support::shown(*keno()->console->bet_widget), "9975");
  // The win display has six digits, so 999,999 is the largest win it shows.
  keno()->console->win_update(1'000'000);
  EXPECT_EQ(test_support::shown(*keno()->console->win_widget), "");
  keno()->console->win_update(999'999);
  EXPECT_EQ(test_support::shown(*keno()->console->win_widget), "999999");
}

// One hold of the play button and whether automatic play should be on after it.
struct HoldCase {
  double ms;
  bool auto_on;
};

class KenoHold : public KenoTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(KenoHold, HoldingPlayASecondTurnsAutoOnAndTheReleasePlays) {
  enter();
  hold_play(GetParam().ms);
  EXPECT_EQ(keno()->console->play_auto, GetParam().auto_on);
  EXPECT_EQ(keno()->console->auto_button->visible, GetParam().auto_on);
  // Lets the request go out. Both cases expect one play, so a hold that turns auto on needs no
  // further tap to start.
  advance(10);
  EXPECT_EQ(plays_sent(), 1u) << "the release plays";
}

// The two values sit on either side of the threshold: 999 ms is still a plain tap and 1000 ms
// already counts as a hold.
INSTANTIATE_TEST_SUITE_P(Ms, KenoHold,
                         ::testing::Values(HoldCase{999, false}, HoldCase{1000, true}),
                         [](const auto& info) { return std::to_string(int(info.param.ms)); });

TEST_F(KenoTest, EnableAndDisableLeaveTheAutoButtonAlone) {
  enter();
  // Auto mode is what shows the auto button, so it is switched on before disable and enable are
  // tried on it.
  keno()->console->play_mode(keno::lib::PlayMode::Auto);
  keno()->console->disable();
  EXPECT_TRUE(keno()->console->auto_button->enabled());
  EXPECT_TRUE(keno()->console->play_disabled->visible);
  keno()->console->enable();
  EXPECT_TRUE(keno()->console->auto_button->visible);
}

// [SECTION] plays -------------------------------------------------------------------------------

struct SessionCase {
  std::string name;
  int hits;
  std::int64_t win;
};

// Lets the test framework print the case by its name instead of its raw bytes.
void PrintTo(const SessionCase& c, std::ostream* out) {
  *out << c.name;
}

class KenoSession : public KenoTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(KenoSession, APlayDebitsDrawsCountsAndSettles) {
  const SessionCase& c = GetParam();
  enter();
  // Past the last change of the guide at 6000 ms, so that it can't overwrite the card message
  // checked below.
  advance(6000);  // the flint guide's rotation is over
  // Four picks, because the largest case needs four hits.
  pick({3, 7, 59, 60});
  platform::audio::clear_log();
  const std::vector<std::int64_t> p = {3, 7, 59, 60};
  // The reply carries the balance after the stake and the win: for a win of 4000 that is 10000 -
  // 250 + 4000 = 13750.
  const std::int64_t after = 10000 - 250 + c.win;
  answer(keno_reply(balls_for(p, c.hits), c.win, 250, after));
  tap_play();
  EXPECT_EQ(data->player.credits, 9750) << "the stake is debited at once";
  EXPECT_FALSE(console_enabled());
  EXPECT_FALSE(bar_enabled());
  // The reply comes after 100 ms, so the draw is now 50 ms old.
  advance(150);
  EXPECT_EQ(data->player.credits, after) << "the reply's player fields apply";
  EXPECT_EQ(balls_flying(), 20u);
  // This brings the draw to 4920 of its 4970 ms, and the 200 ms after it carry it past the end.
  advance(kFlintDraw - 100);
  EXPECT_TRUE(keno()->playing) << "the last ball is still in the air";
  advance(200);
  EXPECT_FALSE(keno()->playing);
  EXPECT_EQ(keno()->match_count, c.hits);
  EXPECT_EQ(played("ball-miss.mp3"), 20 - c.hits);
  // A draw without hits leaves the empty text, not a count of zero.
  std::string message =
      c.hits ? text_of("KENO_CATCH") + " " + std::to_string(c.hits) + " " + text_of("KENO_WINNER")
             : text_of("EMPTY_TEXT");
  EXPECT_EQ(keno()->card->message(), message);
  EXPECT_EQ(test_support::shown(*keno()->console->win_widget), std::to_string(c.win));
  EXPECT_TRUE(console_enabled());
  EXPECT_TRUE(bar_enabled());
  EXPECT_EQ(keno()->ledger.outstanding(), 0);
  // Hit sounds follow the landing by 350 ms, so the last one may still be due when the draw ends.
  advance(500);
  // The nth hit plays the sound numbered n, so the one for the final count is heard once. Without
  // hits, max picks number 1, which must not have been played at all.
  EXPECT_EQ(played("ball-hit-0" + std::to_string(std::max(c.hits, 1)) + ".mp3"), c.hits ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Plays, KenoSession,
                         ::testing::Values(SessionCase{"twenty_misses", 0, 0},
                                           SessionCase{"two_hits", 2, 100},
                                           SessionCase{"four_hits", 4, 4000}),
                         [](const auto& info) { return info.param.name; });

TEST_F(KenoTest, TheCardMessageNamesTheFlintMultiplier) {
  enter();
  advance(6000);  // the flint guide's rotation is over
  pick({3, 7});
  json reply = keno_reply(balls_for({3, 7}, 2), 400, 250, 10150);
  // Only the multiplier is changed; the reply has no special win, and the text still names the
  // multiplier.
  reply["keno_result"]["special_multiplier"] = 4;
  answer(reply);
  tap_play();
  advance(6000);
  EXPECT_EQ(keno()->card->message(),
            text_of("KENO_CATCH") + " 2 " + text_of("KENO_PRIZE6") + text_of("KENO_WINNER"));
}

TEST_F(KenoTest, AnOrbitSpecialWinShowsTheAlertInPlaceOfTheLogoUntilTheCardIsCleared) {
  enter("orbitkeno", {{{"index", 20}}});
  pick({3, 7});
  json balls = balls_for({3, 7}, 2);
  // The second hit moves to the 20th place, which is the special ball of this record, so the
  // special win rests on a hit there.
  std::swap(balls[1], balls[19]);
  json reply = keno_reply(balls, 800, 250, 10550);
  reply["keno_result"]["special_win"] = true;
  reply["keno_result"]["special_multiplier"] = 4;
  answer(reply);
  tap_play();
  // The reply's 100 ms and a draw with a special ball both end well within this time.
  advance(6000);
  EXPECT_FALSE(keno()->logo_image->visible);
  EXPECT_TRUE(keno()->win_alert_sprite->visible);
  EXPECT_EQ(keno()->win_alert_sprite->x, keno()->logo_image->x);
  EXPECT_EQ(keno()->card->message(),
            text_of("KENO_CATCH") + " 2 " + text_of("KENO_ORBIT") + text_of("KENO_WINNER"));
  // Clearing the card is what brings the logo back; the end of the draw leaves the alert up.
  tap(*keno()->console->card_clear_button);
  EXPECT_TRUE(keno()->logo_image->visible);
  EXPECT_FALSE(keno()->win_alert_sprite->visible);
}

TEST_F(KenoTest, TheFlintGuideTurnsToItsNextTextsAt3000And6000Ms) {
  data->game = game_record();
  platform::scenes().goto_scene(kScene, {platform::SceneEffect::None, 0, std::any(data)});
  advance(100);
  ASSERT_TRUE(keno());
  // Read 100 ms after the scene was asked for.
  const double built = now();
  EXPECT_EQ(keno()->card->message(), text_of("KENO_FLINT_GUIDE1"));
  // No time passes between the two reads of the clock, so this is 3050 ms and the check falls just
  // past the first change. The next 3000 ms pass the second one.
  advance(3000 - (now() - built) + 50);
  EXPECT_EQ(keno()->card->message(), text_of("KENO_FLINT_GUIDE2"));
  advance(3000);
  EXPECT_EQ(keno()->card->message(), text_of("KENO_FLINT_GUIDE3"));
  // The third text is the last: the guide doesn't start over.
  advance(6000);
  EXPECT_EQ(keno()->card->message(), text_of("KENO_FLINT_GUIDE3"));
}

// Every way a play can fail gives the stake back, enables the controls, keeps auto mode as it
// was and flies no ball.
struct FailureCase {
  std::string name;
  std::function<http::Reply(const std::vector<std::int64_t>& picks)> reply;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class KenoFailure : public KenoTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(KenoFailure, RefundsEnablesKeepsAutoAndFliesNothing) {
  enter();
  pick({3, 7, 59});
  // Each attempt of the transport gets the failing reply (a time-out is sent four times).
  for (int i = 0; i < 4; ++i) replies.push_back(GetParam().reply({3, 7, 59}));
  hold_play(1000);  // auto on, one play sent
  // A fatal check, as the rest of the test means nothing if the hold sent no play.
  ASSERT_EQ(plays_sent(), 1u);
  EXPECT_EQ(data->player.credits, 9750);
  // Long enough for a time-out to use up its attempts; the other cases fail at the first reply.
  advance(40000);
  EXPECT_EQ(data->player.credits, 10000) << "the stake came back";
  EXPECT_EQ(keno()->ledger.outstanding(), 0);
  EXPECT_FALSE(keno()->playing);
  EXPECT_TRUE(console_enabled());
  EXPECT_TRUE(bar_enabled());
  EXPECT_TRUE(keno()->console->play_auto) << "auto mode stays as it was";
  EXPECT_TRUE(keno()->console->auto_button->visible);
  EXPECT_EQ(balls_flying(), 0u);
  // Counted only now, so that repeated attempts of a timed-out play are not taken for new plays.
  // The 5000 ms after it are well over the 1500 ms wait between automatic plays.
  const std::size_t sent = plays_sent();
  advance(5000);
  EXPECT_EQ(plays_sent(), sent) << "no automatic play follows an abort";
}

json with_result(const std::vector<std::int64_t>& p, const std::function<void(json&)>& change) {
  // Starts from a reply that would be accepted, so the one change is the sole cause of a refusal.
  json reply = keno_reply(balls_for(p, 1), 0, 250, 9750);
  change(reply);
  return reply;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, KenoFailure,
    ::testing::Values(
        FailureCase{"error_code",
                    [](const auto&) { return http::Reply::answer(R"({"code":"error"})"); }},
        FailureCase{"no_keno_result",
                    [](const auto&) {
                      // The credits of 5 must not get through: the test expects 10000 at the end,
                      // so the player fields of a refused reply are not applied.
                      return http::Reply::answer(R"({"code":"success","player":{"credits":5}})");
                    }},
        FailureCase{"nineteen_balls",
                    [](const auto& p) {
                      return http::Reply::answer(with_result(p, [](json& r) {
                                                   // Removes the last of the 20 balls, one short of the
                                                   // record's ball_count.
                                                   r["keno_result"]["ball_list"].erase(19);
                                                 }).dump());
                    }},
        FailureCase{"ball_81",
                    [](const auto& p) {
                      return http::Reply::answer(with_result(p, [](json& r) {
                                                   // One above the record's 80 spots.
                                                   r["keno_result"]["ball_list"][5]["index"] = 81;
                                                 }).dump());
                    }},
        FailureCase{"matched_yes",
                    [](const auto& p) {
                      return http::Reply::answer(with_result(p, [](json& r) {
                                                   r["keno_result"]["ball_list"][0]["matched"] =
                                                       "yes";
                                                 }).dump());
                    }},
        FailureCase{"win_a_fraction",
                    [](const auto& p) {
                      return http::Reply::answer(
                          with_result(p, [](json& r) { r["keno_result"]["win"] = 2.5; }).dump());
                    }},
        FailureCase{"multiplier_zero",
                    [](const auto& p) {
                      return http::Reply::answer(with_result(p, [](json& r) {
                                                   r["keno_result"]["special_multiplier"] = 0;
                                                 }).dump());
                    }},
        FailureCase{"undecodable", [](const auto&) { return http::Reply::answer("{not json"); }},
        FailureCase{"time_out", [](const auto&) { return http::Reply::time_out(); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(KenoTest, ACreditCheckComesBeforeThePickCheckAndBothEndAuto) {
  enter();
  // One pick: the guide, the disabled sound, nothing sent or debited.
  pick({5});
  // Auto is switched on by hand, so that its being off afterwards shows that the refused play
  // ended it.
  keno()->console->play_mode(keno::lib::PlayMode::Auto);
  platform::audio::clear_log();
  keno()->play();  // as the automatic play calls it
  EXPECT_EQ(keno()->card->message(), text_of("KENO_GUIDE"));
  EXPECT_EQ(played("spot-disabled.mp3"), 1);
  EXPECT_FALSE(keno()->console->play_auto);
  EXPECT_EQ(plays_sent(), 0u);
  EXPECT_EQ(data->player.credits, 10000);

  // Four picks and too few credits: the store, not the guide.
  pick({1, 2, 3, 4});
  // One credit below the stake of 250.
  data->player.credits = 249;
  keno()->console->play_mode(keno::lib::PlayMode::Auto);
  keno()->play();
  advance(100);
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) { return o.name == "store"; }));
  EXPECT_NE(keno()->card->message(), text_of("KENO_GUIDE"));
  EXPECT_FALSE(keno()->console->play_auto);
  EXPECT_EQ(plays_sent(), 0u);
  EXPECT_EQ(data->player.credits, 249);
  // A play refused for lack of credits leaves the player free to go on.
  EXPECT_TRUE(console_enabled());
}

// The win and bet of the reply and whether they count as a big win.
struct BigWinCase {
  std::int64_t win, bet;
  bool big;
};

class KenoBigWin : public KenoTest, public ::testing::WithParamInterface<BigWinCase> {};

TEST_P(KenoBigWin, IsJudgedByTheRuleSafeForABetOfZero) {
  const BigWinCase& c = GetParam();
  enter();
  pick({3, 7});
  // The bet here is the reply's, not the 250 staked by the scene, so the size of the win is
  // measured against the reply. Two awards go along to fix their place in the queue before the big
  // win.
  answer(keno_reply(balls_for({3, 7}, 1), c.win, c.bet, 10000,
                    {{{"name", "level"}, {"level", 4}}, {{"name", "random_gem"}, {"gems", 2}}}));
  tap_play();
  advance(6000);
  // Awards open in the order of the reply, and only then the big win with its hilo.
  std::vector<std::string> expected = {"level_up", "gem_result"};
  if (c.big) {
    expected.push_back("bigwin");
    expected.push_back("hilo");
  }
  EXPECT_EQ(shown_items, expected);
}

// The pairs stand at the edge: 250 is ten times 25 and is big, 249 is not. With a bet of 0 a win
// of 5 is big and a win of 0 isn't, so the rule can't rest on dividing by the bet.
INSTANTIATE_TEST_SUITE_P(Wins, KenoBigWin,
                         ::testing::Values(BigWinCase{250, 25, true}, BigWinCase{5, 0, true},
                                           BigWinCase{249, 25, false}, BigWinCase{0, 0, false}),
                         [](const auto& info) {
                           return std::to_string(info.param.win) + "_" +
                                  std::to_string(info.param.bet);
                         });

// [SECTION] automatic play ----------------------------------------------------------------------

TEST_F(KenoTest, AutoPlayRunsAfterTheQueueAndALevelMovesItToTheNewTopBet) {
  enter();
  pick({3, 7});
  answer(keno_reply(balls_for({3, 7}, 0), 0, 250, 9750, {{{"name", "level"}, {"level", 4}}}));
  hold_play(1000);
  advance(200);
  // Changed while the balls fly, after the reply has come, so the move to a new top bet can only
  // happen at the end of the draw.
  data->player.lineBetChoices = {1, 2, 5, 10, 20};  // the level's reply brought a new choice
  advance(kFlintDraw);
  EXPECT_FALSE(keno()->playing);
  EXPECT_FALSE(console_enabled()) << "the controls stay off between automatic plays";
  // The new choice of 20 is the fifth, and 20 * 25 makes the 500 shown.
  EXPECT_EQ(keno()->bet_index, 5);
  EXPECT_EQ(test_support::shown(*keno()->console->bet_widget), "500");
  // The two waits close in on the next play: none is sent by the end of the first, and one is
  // within the following 150 ms.
  advance(kCloseMs + 1400);
  EXPECT_EQ(plays_sent(), 1u) << "1500 ms after the level dialog closed";
  advance(150);
  ASSERT_EQ(plays_sent(), 2u);
  EXPECT_EQ(play_body(1)["bet_index"], 5);
}

TEST_F(KenoTest, AutoTappedDuringTheWaitLetsOneMorePlayRunThenStops) {
  enter();
  pick({3, 7});
  hold_play(1000);
  // 100 ms for the reply, the whole draw, and 100 ms to spare. No reply is queued in this test, so
  // the draws come from the fixture's fallback.
  advance(100 + kFlintDraw + 100);
  ASSERT_EQ(plays_sent(), 1u);
  advance(500);  // inside the 1500 ms wait
  tap(*keno()->console->auto_button);
  EXPECT_FALSE(keno()->console->play_auto);
  // Together with the 500 ms before the tap this passes the 1500 ms wait. Turning auto off does
  // not cancel a play already waiting; it only stops another from being set up after it.
  advance(1000);
  EXPECT_EQ(plays_sent(), 2u) << "the armed play still runs";
  EXPECT_FALSE(console_enabled());
  advance(100 + kFlintDraw + 100);
  EXPECT_TRUE(console_enabled());
  advance(5000);
  EXPECT_EQ(plays_sent(), 2u);
}

TEST_F(KenoTest, RunningOutOfCreditsInAutoOpensTheStoreAndEnablesEverything) {
  // Enough for one stake of 250 and no more: the reply leaves 10.
  data->player.credits = 260;
  enter();
  pick({3, 7});
  answer(keno_reply(balls_for({3, 7}, 0), 0, 250, 10));
  hold_play(1000);
  // Goes past the 1500 ms wait, so the second automatic play has been tried and turned away for
  // lack of credits.
  advance(100 + kFlintDraw + 1600);
  EXPECT_EQ(plays_sent(), 1u);
  EXPECT_FALSE(keno()->console->play_auto);
  EXPECT_TRUE(console_enabled());
  EXPECT_TRUE(bar_enabled());
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) { return o.name == "store"; }));
}

// [SECTION] the draw ----------------------------------------------------------------------------

struct LandingCase {
  std::string name;
  std::string index;
  json special_list;
  double last_lands;  // ms after the launch
};

void PrintTo(const LandingCase& c, std::ostream* out) {
  *out << c.name;
}

class KenoLanding : public KenoTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(KenoLanding, TheLastBallLandsOnTheTitlesSchedule) {
  const LandingCase& c = GetParam();
  enter(c.index, c.special_list);
  pick({3, 7});
  answer(keno_reply(balls_for({3, 7}, 2), 0, 250, 9750), 100);
  std::vector<int> order;
  tap_play();
  advance(100);  // the reply arrives: the draw is launched
  // Fatal, because the loop below reads the balls in flight.
  ASSERT_EQ(balls_flying(), 20u);
  const double launched = now();
  double last = 0;
  // The limit of 9000 ms keeps a draw that never ends from hanging the test.
  while (keno()->playing && now() - launched < 9000) {
    advance(10);
    for (const auto& b : keno()->launcher->ball_list)
      if (b->landed && std::find(order.begin(), order.end(), b->index) == order.end()) {
        // The index is the place in the draw, not the number on the ball: picks 3 and 7 are drawn
        // first, yet the expected order is simply 1 to 20. Each ball is noted once, and `last`
        // ends as the time of the final landing.
        order.push_back(b->index);
        last = now() - launched;
      }
  }
  // The clock moves in steps of 10 ms and landings fall on frames, so the time is compared with
  // some room.
  EXPECT_NEAR(last, c.last_lands, 30) << "transitions end on frames";
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
  EXPECT_EQ(order, expected) << "every ball reports once, in draw order";
  EXPECT_EQ(keno()->launcher->launch_channel, 0) << "the tune stopped";
}

// Plain flint and orbit balls end at 3800 + 1170 = 4970 and tess at 3800 + 2000 = 5800. Special
// balls lengthen the draw by title: balls 19 and 20 add 1000 ms in flint, ball 20 adds 100 in
// orbit.
INSTANTIATE_TEST_SUITE_P(
    Titles, KenoLanding,
    ::testing::Values(
        LandingCase{"flint", "flintkeno", json::array(), 4970},
        LandingCase{"orbit", "orbitkeno", json::array(), 4970},
        LandingCase{"tess", "tesskeno", json::array(), 5800},
        LandingCase{"flint_special_19_20", "flintkeno", {{{"index", 19}}, {{"index", 20}}}, 5970},
        LandingCase{"orbit_special_20", "orbitkeno", {{{"index", 20}}}, 5070}),
    [](const auto& info) { return info.param.name; });

struct HitSoundCase {
  std::string index;
  double delay;
};

class KenoHitSound : public KenoTest, public ::testing::WithParamInterface<HitSoundCase> {};

TEST_P(KenoHitSound, TheHitSoundFollowsTheLandingByTheTitlesDelay) {
  enter(GetParam().index);
  pick({3, 7});
  answer(keno_reply(balls_for({3, 7}, 1), 0, 250, 9750));
  tap_play();
  advance(100);
  // The ball drawn first is the hit, since balls_for puts hits at the front.
  auto& first = *keno()->launcher->ball_list.front();
  while (!first.landed) advance(1);
  // With no delay the sound belongs to the landing itself; otherwise it must not have been heard
  // yet.
  EXPECT_EQ(played("ball-hit-01.mp3"), GetParam().delay == 0 ? 1 : 0);
  advance(GetParam().delay + 1);
  EXPECT_EQ(played("ball-hit-01.mp3"), 1);
}

INSTANTIATE_TEST_SUITE_P(Titles, KenoHitSound,
                         ::testing::Values(HitSoundCase{"flintkeno", 350},
                                           HitSoundCase{"tesskeno", 0},
                                           HitSoundCase{"orbitkeno", 350}),
                         [](const auto& info) { return info.param.index; });

TEST_F(KenoTest, TessMarksEachDrawnSpotAndTheNextPlayClearsTheMarks) {
  enter("tesskeno");
  pick({3, 7});
  answer(keno_reply(balls_for({3, 7}, 1), 0, 250, 9750));
  tap_play();
  // The reply's 100 ms, then the start of the 20th ball at 3800 and its 2000 ms of flight, with
  // 100 to spare.
  advance(100 + 19 * 200 + 2000 + 100);
  ASSERT_FALSE(keno()->playing);
  // Entry n - 1 is spot n. With one hit the draw is 3 and then numbers from 1 up without 7, so the
  // three spots checked are a hit, a pick not drawn and a miss.
  const auto& spots = keno()->card->spot_list;
  EXPECT_TRUE(spots[2]->match_image->visible) << "3 was hit";
  EXPECT_FALSE(spots[6]->match_image->visible) << "7 was not drawn";
  EXPECT_FALSE(spots[6]->miss_image->visible);
  EXPECT_TRUE(spots[0]->miss_image->visible) << "1 was drawn and missed";
  EXPECT_EQ(keno()->launcher->ball_list.back()->view->y, -520) << "balls 19 and 20 top the stack";
  answer(keno_reply(balls_for({3, 7}, 0), 0, 250, 9500));
  tap_play();
  // Checked without advancing the clock: the tap itself clears the marks, before any reply.
  EXPECT_FALSE(spots[2]->match_image->visible);
  EXPECT_FALSE(spots[0]->miss_image->visible);
}

TEST_F(KenoTest, TheSplitCountersCountEveryBallByItsHalf) {
  enter();
  // Picks outside the drawn numbers, so that all 20 balls are misses and must still be counted.
  pick({79, 80});
  json balls = json::array();
  // The record splits the card at 40, so twelve balls belong to the top half and the eight from 41
  // to 48 to the bottom.
  for (int n = 1; n <= 12; ++n) balls.push_back({{"index", n}, {"matched", false}});
  for (int n = 41; n <= 48; ++n) balls.push_back({{"index", n}, {"matched", false}});
  answer(keno_reply(balls, 0, 250, 9750));
  tap_play();
  // The draw is 50 ms old here, and its first ball lands at 1170.
  advance(150);
  EXPECT_FALSE(keno()->card->number_top) << "no counts before the first ball lands";
  advance(kFlintDraw + 100);
  EXPECT_EQ(keno()->card->top_count, 12);
  EXPECT_EQ(keno()->card->bottom_count, 8);
  ASSERT_TRUE(keno()->card->number_top);
  EXPECT_EQ(keno()->card->number_top->text_default->text(), "12");
  EXPECT_EQ(keno()->card->number_bottom->text_default->text(), "8");
}

TEST_F(KenoTest, AHitIsHighlighted300MsAfterItLandsAndAResetBeforeThenIsInert) {
  enter();
  pick({3, 7});
  answer(keno_reply(balls_for({3, 7}, 2), 100, 250, 9850));
  tap_play();
  // Stops 20 ms before the first landing; the loop then finds it in steps of 2 ms, which keeps the
  // next two waits exact enough.
  advance(100 + 200 + 970 - 20);
  auto& first = *keno()->launcher->ball_list.front();
  while (!first.landed) advance(2);  // ball 1, a hit, lands
  EXPECT_FALSE(first.match_image->visible);
  // These 290 ms stay short of the 300 and the 12 after them go over it.
  advance(290);
  EXPECT_FALSE(first.match_image->visible);
  advance(12);
  EXPECT_TRUE(first.match_image->visible);
  EXPECT_FALSE(first.image->visible);
  advance(kFlintDraw);
  // A pick change right after the draw removes the balls; nothing of them runs later.
  tap(*keno()->card->spot_list[10]->default_button);
  EXPECT_EQ(balls_flying(), 0u);
  // Nothing is checked after this: a leftover callback that touched a removed ball would have to
  // show itself while the time runs.
  advance(2000);
}

TEST_F(KenoTest, TheFlintCreatureBreathesFireForASpecialHitOnly) {
  // Makes the 20th ball special.
  enter("flintkeno", {{{"index", 20}}});
  pick({3, 7});
  json balls = balls_for({3, 7}, 1);
  std::swap(balls[0], balls[19]);  // the hit is drawn 20th: the special ball
  answer(keno_reply(balls, 100, 250, 9850));
  platform::audio::clear_log();
  tap_play();
  // The reply, the start of the 20th ball and its first 200 ms have passed by now. One sound in
  // the whole draw shows that the 19 plain balls set off none.
  advance(100 + 19 * 200 + 200 + 10);
  EXPECT_EQ(played("flint-breathe.mp3"), 1);
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) {
    return o.source.find("ball-fire.png") != std::string::npos;
  }));
  advance(400);
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) {
    return o.source.find("ball-explode.png") != std::string::npos;
  }));
  advance(3000);
  EXPECT_FALSE(keno()->playing);
}

// [SECTION] leaving -----------------------------------------------------------------------------

struct BackCase {
  std::string name;
  double after_ms;  // from the tap on play (or, for the quick pick, from its tap)
  bool quick_pick;
};

void PrintTo(const BackCase& c, std::ostream* out) {
  *out << c.name;
}

class KenoBack : public KenoTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(KenoBack, TheBackKeyLeavesAtOnceAndNothingLateReachesTheScene) {
  const BackCase& c = GetParam();
  enter();
  pick({3, 7});
  // Delayed by 500 ms so that a case can leave while the play is still unanswered. In the quick
  // pick case no play is sent and this reply stays in the queue.
  answer(keno_reply(balls_for({3, 7}, 2), 100, 250, 9850), 500);
  if (c.quick_pick)
    tap(*keno()->console->card_shuffle_button);
  else
    tap_play();
  advance(c.after_ms);
  key("back");
  // Long enough for the reply, the rest of the draw and its timers to come due after the scene has
  // gone.
  advance(8000);
  EXPECT_FALSE(keno());
  EXPECT_EQ(data->scene.name(), "scene.lobby");
  if (!c.quick_pick && c.after_ms < 500) {
    // Neither the 9850 of the reply nor a refund reaches the player once the scene is gone, so the
    // balance is 10000 - 250.
    EXPECT_EQ(data->player.credits, 9750) << "the local debit stays until a later reply";
  }
}

// The reply comes at 500 ms, so 200 is before it and 2500 is in the middle of the draw. The quick
// pick takes 700 ms, and 300 is inside it.
INSTANTIATE_TEST_SUITE_P(Moments, KenoBack,
                         ::testing::Values(BackCase{"waiting_for_the_reply", 200, false},
                                           BackCase{"in_a_quick_pick", 300, true},
                                           BackCase{"mid_draw", 2500, false}),
                         [](const auto& info) { return info.param.name; });

// [SECTION] checks ------------------------------------------------------------------------------

TEST(KenoRecord, RoutingTakesOnlyRecordsTheEngineCanUse) {
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    bool ok;
  };
  // The first record is unchanged and accepted, which shows that each refusal below comes from its
  // change and not from the record itself.
  const Case cases[] = {
      {"the catalogue's record", [](json&) {}, true},
      {"pick_min 0", [](json& g) { g["pick_min"] = 0; }, false},
      {"pick_min above pick_max", [](json& g) { g["pick_min"] = 9, g["pick_max"] = 8; }, false},
      {"pick_max 11", [](json& g) { g["pick_max"] = 11; }, false},
      {"spot_count 9", [](json& g) { g["spot_count"] = 9; }, false},
      {"spot_count 81", [](json& g) { g["spot_count"] = 81; }, false},
      {"ball_count 0", [](json& g) { g["ball_count"] = 0; }, false},
      {"ball_count above spot_count", [](json& g) { g["ball_count"] = 81; }, false},
      {"a special ball past ball_count",
       [](json& g) {
         g["special_list"] = {{{"index", 21}}};
       },
       false},
      {"a special ball 0",
       [](json& g) {
         g["special_list"] = {{{"index", 0}}};
       },
       false},
      {"a text prize", [](json& g) { g["paytable"][3][2] = "6"; }, false},
      {"a negative prize", [](json& g) { g["paytable"][3][2] = -6; }, false},
      {"a fraction prize", [](json& g) { g["paytable_split"][17] = 0.5; }, false},
      {"no pay table", [](json& g) { g.erase("paytable"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh record each time, so that changes don't add up.
    json g = game_record();
    c.change(g);
    EXPECT_EQ(keno::read_game(g).has_value(), c.ok);
  }
}

TEST_F(KenoTest, RoutingFindsTheTitlesByTheirPacksOnly) {
  EXPECT_EQ(app::scene::routing::playable_scene("keno", "flintkeno", game_record("flintkeno")),
            std::string(kScene));
  EXPECT_EQ(app::scene::routing::playable_scene("keno", "orbitkeno", game_record("orbitkeno")),
            std::string(kScene));
  // The record is well formed, so the refusal comes from the title's name.
  EXPECT_FALSE(app::scene::routing::playable_scene("keno", "lottokeno", game_record("lottokeno")));
  EXPECT_FALSE(app::scene::routing::playable_scene("keno", "../x", game_record("../x")));
  // The opposite case: a title that has its pack but whose record can't be used.
  json broken = game_record("tesskeno");
  broken["pick_max"] = 12;
  EXPECT_FALSE(app::scene::routing::playable_scene("keno", "tesskeno", broken));
}

// Valid replies changed at random: each is applied or refunded, and nothing crashes.
TEST_F(KenoTest, MutatedRepliesAreEachAppliedOrRefunded) {
  enter();
  // A fixed seed, so that a failing round can be run again.
  std::mt19937 random(20261228);
  const std::vector<std::int64_t> p = {3, 7};
  pick({3, 7});
  const json mutations[] = {json(nullptr), json("x"),      json(-1), json(2.5),  json(true),
                            json::array(), json::object(), json(81), json(1e300)};
  int applied = 0, refunded = 0;
  for (int round = 0; round < 40; ++round) {
    // The reply carries the credits from before the stake, so an accepted play costs nothing in
    // the end. Otherwise 40 stakes of 250 would use up the 10000 credits and the last rounds could
    // not play.
    json reply = keno_reply(balls_for(p, 1), 0, 250, data->player.credits);
    // A reference into the reply, so the changes below alter what is sent.
    json& k = reply["keno_result"];
    const int what = std::uniform_int_distribution<int>(0, 5)(random);
    // The upper bound is the last index of `mutations` and must follow its length.
    const json& value = mutations[std::uniform_int_distribution<std::size_t>(0, 8)(random)];
    const auto ball = std::uniform_int_distribution<std::size_t>(0, 19)(random);
    switch (what) {
      case 0:
        k["ball_list"][ball]["index"] = value;
        break;
      case 1:
        k["ball_list"][ball]["matched"] = value;
        break;
      case 2:
        k["win"] = value;
        break;
      case 3:
        k["match_count"] = value;
        break;
      case 4:
        k["special_multiplier"] = value;
        break;
      case 5:
        // Replaces the whole ball and not one of its fields.
        k["ball_list"][ball] = value;
        break;
    }
    const std::int64_t before = data->player.credits;
    answer(reply);
    tap_play();
    advance(100 + kFlintDraw + 200);
    ASSERT_FALSE(keno()->playing) << reply.dump();
    // Landed balls stay in the list after the draw, so 20 of them mean that the reply was applied,
    // and a refused one flies none.
    if (balls_flying() == 20u)
      applied += 1;
    else {
      refunded += 1;
      EXPECT_EQ(data->player.credits, before) << reply.dump();
    }
    // Applied or refunded, no stake may be left open in the ledger after a round.
    EXPECT_EQ(keno()->ledger.outstanding(), 0);
  }
  // Both outcomes must have come up, or the rounds would have tested only one of them.
  EXPECT_GT(applied, 0);
  EXPECT_GT(refunded, 0);
}

}  // namespace
}  // namespace keno_test
