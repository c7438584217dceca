// The animated slot scene with the meadowslots pack: the credit check and the debit, the reply's
// checks and the refund of a failed spin, free spins, the queue's items and their order, big
// wins, the bet displays, the back key, the gamble seam and routing.

#include <algorithm>

#include "engine/game_core/overlay.hpp"
#include "scene/routing.hpp"
#include "wistrel_fixture.hpp"

namespace wistrel_test {
namespace {

// [SECTION] spins and credits ---------------------------------------------------------------

TEST_F(WistrelTest, TheOpeningBetIsTheHighestOnEveryLineAndTheDisplaysShowCredits) {
  // The highest choice, 5, is taken on all 20 lines, which makes the total 100.
  data->player.lineBetChoices = {1, 2, 5};
  enter();
  EXPECT_EQ(slot()->line_bet, 5);
  EXPECT_EQ(slot()->line_count, 20);
  EXPECT_EQ(led_text(*console().bet_line_widget), "5");
  EXPECT_EQ(led_text(*console().payline_widget), "20");
  EXPECT_EQ(led_text(*console().bet_total_widget), "100");
  EXPECT_EQ(led_text(*console().win_widget), "0");
}

// The stake is a line bet of 10 on 20 lines, 200 in all. Exactly 200 credits are enough and leave
// 0; with 199 nothing is sent or taken, and the controls must be free again.
TEST_F(WistrelTest, CreditsEqualToTheStakeSpinAndOneBelowOpenTheStore) {
  struct Case {
    std::int64_t credits;
    bool spins;
  };
  for (const Case c : {Case{200, true}, Case{199, false}}) {
    SCOPED_TRACE(c.credits);
    data->player.credits = c.credits;
    enter();
    // Requests add up over the cases, so each case compares with the number sent before its own
    // press.
    const std::size_t before = spins_sent();
    tap_spin();
    advance(10);
    EXPECT_EQ(spins_sent() - before, c.spins ? 1u : 0u);
    EXPECT_EQ(data->player.credits, c.spins ? 0 : c.credits);
    if (!c.spins) {
      EXPECT_FALSE(slot()->playing);
      EXPECT_FALSE(locked());
    }
    // Lets a started spin run to its end before the scenes are dropped, so that nothing of it
    // reaches the next case.
    advance(3000);
    platform::scenes().drop_all();
    advance(10);
  }
}

TEST_F(WistrelTest, ASpinSendsLineBetAndLinesAndTheReelsStopInOrder) {
  enter();
  answer(results(800));
  std::vector<int> stopped;
  // Each reel's own callback is wrapped, not replaced: the spin ends only if the scene still hears
  // of every stop, so the old callback is kept and called after the id is noted.
  for (auto& reel : slot()->reel_list) {
    const int id = reel->id;
    auto done = reel->reel_complete;
    reel->reel_complete = [&stopped, id, done] {
      stopped.push_back(id);
      done();
    };
  }
  tap_spin();
  // The request goes out within the press itself, so its body can be read before the clock moves.
  const json body = spin_body(0);
  EXPECT_EQ(body["line_bet"], 10);
  EXPECT_EQ(body["lines"], 20);
  EXPECT_EQ(body["id_game"], 3);
  advance(4000);
  EXPECT_EQ(stopped, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(slot()->playing);
  EXPECT_EQ(data->player.credits, 800);
}

// The stake is taken off unless the reply before began, continued or added to a session.
class WistrelDebit : public WistrelTest, public ::testing::WithParamInterface<int> {};

// The first reply carries the code under test, and that code decides what the second spin costs.
// Queued replies are used up in order, one for each spin.
TEST_P(WistrelDebit, FollowsThePreviousSessionCode) {
  const int previous = GetParam();
  // The expected outcome comes from the engine's own rule, so this test checks that the scene
  // obeys spin_is_free, not which codes the rule names.
  const bool debited = !app::engine::slot_core::spin_is_free(previous);
  enter();
  answer(results(1000, previous));
  answer(results(1000, 0));
  tap_spin();
  // Read before the clock moves, so this is the debit alone: 1000 - 10 * 20 = 800.
  EXPECT_EQ(data->player.credits, 800) << "the first spin of a visit is paid";
  advance(3000);
  if (debited) {
    tap_spin();
    // The first reply set the credits back to 1000 and the second stake brings them to 800 again.
    EXPECT_EQ(data->player.credits, 800);
  } else {
    // The free spin goes out by itself and takes nothing.
    for (int i = 0; i < 300 && spins_sent() < 2; ++i) advance(10);
    EXPECT_EQ(spins_sent(), 2u);
    EXPECT_EQ(data->player.credits, 1000);
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, WistrelDebit, ::testing::Values(0, 1, 2, 3, 4));

// Code 2 makes the next spin free. The credit check must be passed over for it, or a player with
// nothing left could not use the spins already won.
TEST_F(WistrelTest, ADueFreeSpinIsNotCreditCheckedAndSpins) {
  enter();
  answer(results(0, 2));
  tap_spin();
  // Emptied after the first stake was taken, so only the free spin meets the empty balance.
  data->player.credits = 0;
  answer(results(0, 1));
  advance(8000);
  // At least two, since the second reply's code 1 keeps the session going and a further spin may
  // have left within the 8 seconds.
  EXPECT_GE(spins_sent(), 2u) << "the free spin went out on no credits";
  EXPECT_EQ(data->player.credits, 0);
}

// Every case must end alike: the 200 taken at the press comes back, the reels stand, the queue is
// empty and the controls are free. A refund made twice would show as 1200.
TEST_F(WistrelTest, UnusableRepliesGiveTheDebitBackOnceAndTheNextSpinPlays) {
  struct Case {
    const char* what;
    std::function<http::Reply()> reply;
  };
  // Starts from a usable reply and changes one field, so the refusal can only come from that
  // field.
  const auto with = [](const std::function<void(json&)>& change) {
    json r = results(800);
    change(r);
    return http::Reply::answer(reply(r));
  };
  const Case cases[] = {
      {"an error code", [] { return http::Reply::answer(R"({"code":"server_error"})"); }},
      {"time-outs", [] { return http::Reply::time_out(); }},
      {"no results", [] { return http::Reply::answer(R"({"code":"success"})"); }},
      {"not JSON", [] { return http::Reply::answer("<html>busy</html>"); }},
      {"four stops", [&] { return with([](json& r) {
                             // Five reels need five stops.
                             r["reel_spin"] = {1, 2, 3, 4};
                           }); }},
      {"a stop off its strip", [&] { return with([](json& r) { r["reel_spin"][4] = 12; }); }},
      {"15 flags",
       [&] {
         // The flags cover the 20 cells one by one, so 15 are too few.
         return with([](json& r) { r["payline_win_reel"] = json(std::vector<int>(15, 0)); });
       }},
      {"line key 20",
       [&] { return with([](json& r) {
               // Line keys count from 0: the 20 lines end at key 19, and 20 is the first one
               // outside.
               r["payline_win_list"] = {{"20", {10, 1, 3}}};
             }); }},
      {"symbol 11",
       [&] { return with([](json& r) {
               r["payline_win_list"] = {{"0", {10, 11, 3}}};
             }); }},
      {"a text win", [&] { return with([](json& r) { r["win"] = "100"; }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data->player.credits = 1000;
    enter();
    // A time-out is sent again; every try times out.
    const int tries = std::string(c.what) == "time-outs" ? 4 : 1;
    for (int i = 0; i < tries; ++i) replies.push_back(c.reply());
    tap_spin();
    // Long enough for all the repeats to run out.
    advance(40000);
    EXPECT_EQ(data->player.credits, 1000) << "the debit came back once";
    EXPECT_FALSE(slot()->playing);
    EXPECT_FALSE(locked());
    EXPECT_FALSE(slot()->reel_list[0]->motion.active);
    EXPECT_EQ(gp::queue_size(), 0u);
    // The tries so far differ from case to case, so the next spin is counted from here.
    const std::size_t sent = spins_sent();
    answer(results(900));
    tap_spin();
    advance(4000);
    EXPECT_EQ(spins_sent(), sent + 1) << "the next spin plays";
    EXPECT_EQ(data->player.credits, 900);
    platform::scenes().drop_all();
    advance(10);
  }
}

// The extra presses call the scene directly, so the refusal does not rest on the button alone. A
// second stake would bring the credits down to 600.
TEST_F(WistrelTest, ASpinPressWhileASpinRunsDoesNothing) {
  enter();
  answer(results(800));
  tap_spin();
  advance(100);
  slot()->spin_press();
  advance(300);
  slot()->spin_press();
  EXPECT_EQ(spins_sent(), 1u);
  EXPECT_EQ(data->player.credits, 800);
}

// [SECTION] the queue -----------------------------------------------------------------------

TEST_F(WistrelTest, ABeginWithALineWinQueuesItsItemsInOrderWithWinAnimationLastAndNoGamble) {
  enter();
  // One reply brings a session's begin, a win of 50 and an award, so that the order of the
  // different items can be seen together.
  json r = results(1000, 2, 50);
  r["awards"] = {{{"name", "random_gem"}, {"gems", 2}}};
  answer(r);
  std::vector<std::string> queued;
  tap_spin();
  // The completion queues every item of the spin and shows the first at once.
  for (int i = 0; i < 400 && queued.empty(); ++i) {
    advance(10);
    for (const json& item : gp::queue()) queued.push_back(item.value("type", ""));
  }
  EXPECT_EQ(queued,
            (std::vector<std::string>{"freespin_widget_on", "gem_result", "win_animation_start"}));
  // The win alone would allow a gamble, but the free spins that were just won rule it out.
  EXPECT_FALSE(console().gamble_button->view->visible);
  EXPECT_EQ(shown_items.front(), "freespin_begin");
}

// A win counts as big from ten times the bet: 100 on 10 is, 99 is not. A bet of 0 must not be
// divided by; there a win of 50 is big and a win of 0 is not.
TEST_F(WistrelTest, BigWinsFollowTheRuleSafelyForABetOfZero) {
  struct Case {
    std::int64_t win, bet;
    bool big;
  };
  for (const Case c :
       {Case{100, 10, true}, Case{99, 10, false}, Case{50, 0, true}, Case{0, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.win) + "/" + std::to_string(c.bet));
    // The list of shown items lasts across visits, so it is emptied for the count below.
    shown_items.clear();
    enter();
    answer(results(1000, 0, c.win, c.bet));
    tap_spin();
    advance(4000);
    EXPECT_EQ(std::count(shown_items.begin(), shown_items.end(), "bigwin"), c.big ? 1 : 0);
    EXPECT_EQ(std::count(shown_items.begin(), shown_items.end(), "hilo"), 0) << "no double-up";
    platform::scenes().drop_all();
    advance(10);
  }
}

// The first reply has code 1, a session already under way, so no begin is ever seen. The look, the
// counter and the console must follow from that code alone.
TEST_F(WistrelTest, AVisitEnteredInsideASessionTurnsTheFreeSpinLookOnAtItsFirstReply) {
  enter();
  answer(results(1000, 1));
  tap_spin();
  advance(3000);
  EXPECT_TRUE(slot()->freespin_look);
  EXPECT_TRUE(slot()->freespin_counter) << "freespin_widget_on was queued";
  EXPECT_FALSE(console().play_button->view->visible) << "the free-spin console";
  EXPECT_EQ(slot()->freespin_count, 0);
}

// The second spin is the free one that fails. The session is still open, so the look stays, but
// the spin button has to return or the player would be stuck without a way to go on.
TEST_F(WistrelTest, AFailedFreeSpinBringsSpinBackToTakeItAgain) {
  enter();
  answer(results(1000, 2));
  replies.push_back(http::Reply::answer(R"({"code":"server_error"})"));
  answer(results(1000, 1));
  answer(results(1000, 0));
  tap_spin();
  // Waits for the failure itself, however many virtual milliseconds it takes up to 20 seconds, and
  // prints the state if it never comes.
  ASSERT_TRUE(run_for([&] { return spins_sent() == 2 && !slot()->playing; }, 20000)) << dump();
  advance(3000);
  EXPECT_EQ(spins_sent(), 2u) << "nothing follows a failed spin by itself";
  EXPECT_TRUE(slot()->freespin_look);
  ASSERT_TRUE(console().play_button->view->visible) << "the free spin can be taken again";
  EXPECT_FALSE(locked());
  const std::int64_t credits = data->player.credits;
  tap_spin();
  EXPECT_EQ(spins_sent(), 3u);
  EXPECT_FALSE(console().play_button->view->visible) << "the free-spin console while it spins";
  EXPECT_EQ(data->player.credits, credits) << "a free spin takes no stake";
  // The third reply has code 1, so the fourth spin follows without a press.
  ASSERT_TRUE(run_for([&] { return spins_sent() == 4; }, 20000)) << "the session goes on";
}

// The reply that would have ended the session is lost, so the scene still believes in free spins.
// The third reply's code 0 is what must put this right, though no end was ever read.
TEST_F(WistrelTest, APaidSpinAfterAnUnreadFreeSpinEndLeavesTheFreeSpinLook) {
  enter();
  answer(results(1000, 2));
  replies.push_back(http::Reply::answer(R"({"code":"server_error"})"));  // the session's end
  answer(results(1000, 0));
  answer(results(1000, 0));
  tap_spin();
  ASSERT_TRUE(run_for([&] { return spins_sent() == 2 && !slot()->playing; }, 20000)) << dump();
  advance(3000);
  ASSERT_TRUE(slot()->freespin_look);
  tap_spin();
  ASSERT_TRUE(run_for([&] { return spins_sent() == 3 && !slot()->playing; }, 20000)) << dump();
  advance(3000);
  EXPECT_FALSE(slot()->freespin_look) << "a paid reply ends the look";
  ASSERT_TRUE(console().play_button->view->visible) << dump();
  EXPECT_FALSE(locked());
  tap_spin();
  EXPECT_EQ(spins_sent(), 4u) << "the next spin can be taken";
}

// A single press starts all three spins, since the codes 2 and 3 each make the next one go out by
// itself. The stored count must match the one on the scene.
TEST_F(WistrelTest, TheFreeSpinCountRestartsAtABeginAndIsKeptInThePreferences) {
  enter();
  answer(results(1000, 2));
  answer(results(1000, 3));
  answer(results(1000, 4));
  tap_spin();
  advance(20000);
  EXPECT_EQ(slot()->freespin_count, 10);
  const auto stored = platform::prefs::read("freespin_count");
  // Asserted first, because the value is dereferenced on the next line.
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, 10);
  EXPECT_FALSE(slot()->freespin_look);
  EXPECT_NE(std::find(shown_items.begin(), shown_items.end(), "freespin_end"), shown_items.end());
}

// [SECTION] controls ------------------------------------------------------------------------

TEST_F(WistrelTest, LineBetFiveOnTwentyLinesShowsFiveAndOneHundred) {
  data->player.lineBetChoices = {1, 5, 10};
  enter();
  slot()->bet_button_press();  // 10 -> 1
  slot()->bet_button_press();  // -> 5
  EXPECT_EQ(slot()->line_bet, 5);
  EXPECT_EQ(led_text(*console().bet_line_widget), "5");
  EXPECT_EQ(led_text(*console().bet_total_widget), "100");
  answer(results(900));
  tap_spin();
  EXPECT_EQ(spin_body(0)["line_bet"], 5);
  EXPECT_EQ(data->player.credits, 900);
}

TEST_F(WistrelTest, TheBackKeyMidSpinLeavesAndTheReplyIsDropped) {
  enter();
  // The reply comes 300 ms after the press, while the back key is pressed at 50 ms, so it arrives
  // when the slot scene is gone and must find nothing to act on.
  replies.push_back(http::Reply::answer(reply(results(800))).after(300));
  tap_spin();
  advance(50);
  key("back");
  advance(1000);
  EXPECT_EQ(slot(), nullptr);
  EXPECT_EQ(data->scene.name(), "scene.lobby");
}

// [SECTION] the gamble seam -----------------------------------------------------------------

std::string slot_pack_gamble() {
  return ws::lib::find_pack("meadowslots")->gamble;
}

// A gamble overlay that shuts itself 100 ms after it opened, playing no round.
class StubGamble final : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override {
    // The pointer form of any_cast gives null for parameters of another type instead of throwing;
    // the stub then does nothing.
    const auto* params = std::any_cast<ws::main::GambleParams>(&ev.params);
    if (!params) return;
    // The handler is copied into the timer, because the event's parameters need not last until it
    // fires.
    auto done = params->complete_handler;
    platform::timer::perform_with_delay(100, [done](const platform::TimerEvent&) { done(); });
  }
};

// The pack names a gamble scene, but this test registers none under that name. The button stays
// hidden after a win, and even a direct call must not mark a gamble as active.
TEST_F(WistrelTest, APackWithoutItsGambleSceneOffersNoGamble) {
  enter();
  answer(results(1000, 0, 50));
  tap_spin();
  advance(3000);
  EXPECT_FALSE(slot()->offers_gamble());
  EXPECT_FALSE(console().gamble_button->view->visible);
  slot()->show_gamble();
  EXPECT_FALSE(slot()->gamble_active);
}

// A spin armed before the gamble opened can be started by two things, the gamble's end and its own
// timer. Exactly one of them may do so.
TEST_F(WistrelTest, AGambleShutWhileAnAutomaticSpinIsArmedStartsItOnce) {
  platform::scenes().register_scene(slot_pack_gamble(),
                                    [] { return std::make_unique<StubGamble>(); });
  enter();
  answer(results(1000, 0, 50));
  tap_spin();
  advance(3000);
  EXPECT_TRUE(console().gamble_button->view->visible) << "GAMBLE after a won spin";
  // Auto mode on; the queue's next arms the spin, and the gamble opens while it is armed.
  console().play_mode(app::engine::slot_core::PlayMode::Auto);
  // Arms the delayed spin by hand, the way the queue does in auto mode; auto_delay holds the
  // waiting timer.
  slot()->play_auto();
  ASSERT_TRUE(slot()->auto_delay);
  slot()->show_gamble();
  ASSERT_TRUE(slot()->gamble_active);
  // Back to manual play: the armed spin still runs, nothing after it.
  console().play_mode(app::engine::slot_core::PlayMode::Normal);
  answer(results(1000));
  // At 110 ms the 400 ms delay has not run out, so a spin sent by now was started by the gamble's
  // closing.
  advance(110);  // the gamble shuts after 100 ms: the armed spin starts at once
  EXPECT_EQ(spins_sent(), 2u);
  EXPECT_FALSE(slot()->gamble_active);
  // Well past the time of the armed timer; had it not been cancelled, a third request would show
  // up here.
  advance(3000);
  EXPECT_EQ(spins_sent(), 2u) << "the armed spin's own timer no longer runs";
}

// [SECTION] routing -------------------------------------------------------------------------

TEST_F(WistrelTest, ATitleWithoutAPackReachingTheSceneGoesBackToTheLobby) {
  data->game = game_record("sandvault");
  platform::scenes().goto_scene(kScene, {platform::SceneEffect::None, 0, std::any(data)});
  advance(500);
  EXPECT_EQ(slot(), nullptr);
  EXPECT_EQ(data->scene.name(), "scene.lobby");
  EXPECT_EQ(spins_sent(), 0u);
}

// Each refused record is the good one with a single change: another title, three rows, a missing
// symbol, or a symbol id the pack does not have. The row count and the symbols must fit the pack
// exactly, since its layout and art are fixed.
TEST_F(WistrelTest, RoutingTakesTheTitleOnlyWithItsPackAndAFittingRecord) {
  using app::scene::routing::playable_scene;
  EXPECT_EQ(playable_scene("slot", "meadowslots", game_record()), kScene);
  EXPECT_FALSE(playable_scene("slot", "sandvault", game_record("sandvault")));
  json three_rows = game_record();
  three_rows["reel_row_count"] = 3;
  EXPECT_FALSE(playable_scene("slot", "meadowslots", three_rows));
  json short_art = game_record();
  // Removing one entry leaves the record with fewer symbols than the pack has art for.
  short_art["symbol_list"].erase(10);
  EXPECT_FALSE(playable_scene("slot", "meadowslots", short_art));
  json renamed = game_record();
  renamed["symbol_list"][9]["id"] = "sunflower";
  EXPECT_FALSE(playable_scene("slot", "meadowslots", renamed));
}

}  // namespace
}  // namespace wistrel_test
