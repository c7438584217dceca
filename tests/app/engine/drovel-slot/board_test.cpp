// The dice-race board over the board-bonus scene: its turns and their timings, the walk's
// multiplier, the jail's verdicts, Collect, a board whose turns run out, and the spin's end after
// it.

#include "drovel_fixture.hpp"
#include "engine/drovel-slot/board/passage.hpp"
#include "globals.hpp"

namespace drovel_test {
namespace {

namespace board = app::engine::drovel_slot::board;

// Without a result the key is left out altogether rather than set to null. The tests use such
// turns for landings that bring no verdict.
json turn(const char* character, int roll, const char* result = nullptr) {
  json t = {{"character", character}, {"roll", roll}};
  if (result) t["result"] = result;
  return t;
}

// The fixture's board b multiplies square q by b * 100 + q.
std::int64_t square(int board_number, int q) {
  // Gives every square its own value, so a sum shows which squares scored: square 6 of board 1 is
  // 106, and at a stake of 40 that makes 4240.
  return board_number * 100 + q;
}

// Drives the board through the scene's own spin. The tests then move the clock by exact amounts,
// so their sums rely on these durations: 500 ms for the die, 300 ms a step, 500 ms between turns
// that run by themselves.
class DrovelBoard : public DrovelTest {
 protected:
  // A spin whose reply opens board `count` - 2 with these turns; waits until it is shown.
  void spin_board(const json& play_list, int count = 3, bool automatic = false) {
    // The reply must be queued before the spin is tapped or held. A count of 3 opens board 1 and a
    // count of 4 opens board 2.
    enter();
    json r = results(1000, 0, 0);
    r["bet"] = 40;
    r["bonus_award"] = {{"name", "nightheist"}, {"symbol_count", count}, {"play_list", play_list}};
    answer(r);
    if (automatic)
      hold_spin();
    else
      tap_spin();
    advance(2400);
    ASSERT_TRUE(b()) << dump();
  }
  // Asked anew at each use, since the running board becomes null once it closes and a kept pointer
  // would outlive it.
  const board::Board* b() const { return board::running(); }
  void start() {
    ASSERT_TRUE(b()->start_button);
    tap(*b()->start_button->button);
  }
  std::string message() const { return b()->message->text_default->text(); }
};

TEST_F(DrovelBoard, OpensOnTheStakeWithNothingWonAndEverySoundStopped) {
  spin_board(json::array({turn("cop", 1, "busted")}), 4);
  EXPECT_EQ(b()->stake, 40);
  EXPECT_EQ(b()->number, 2);
  EXPECT_EQ(b()->stake_text->text_default->text(), "40");
  EXPECT_EQ(b()->total_text->text_default->text(), "0");
  EXPECT_EQ(b()->multiplier_text->text_default->text(), "0");
  EXPECT_EQ(message(), board::kReady);
  EXPECT_FALSE(b()->start_mark->visible);
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) {
    return o.source.ends_with("nightheist/board/image/board-2-multiplier.png");
  }));
  EXPECT_EQ(b()->red_die->frame(), 6);
  bool stopped = false, announced = false;
  // The flag stays set once channel 0 has been stopped, so an announcement counts only if it was
  // played after that stop.
  for (const auto& r : platform::audio::log()) {
    if (r.call == "stop" && r.channel == 0) stopped = true;
    if (stopped && r.call == "play" && r.sound.ends_with("feature-announce.mp3")) announced = true;
  }
  EXPECT_TRUE(announced);
  EXPECT_TRUE(locked()) << "the scene waits for the board";
  // Compares addresses, not contents: the running configuration must be the slot's own object.
  EXPECT_EQ(app::globals().config.get(), slot()->config_ptr.get())
      << "the board's own configuration is never the running one";
}

TEST_F(DrovelBoard, RobberTurnsRunByThemselvesAndTheSixthStepComes1800MsAfterTheDie) {
  spin_board(json::array(
      {turn("robber", 6), turn("robber", 1), turn("cop", 2), turn("cop", 1, "busted")}));
  start();
  EXPECT_EQ(message(), "Robber Running");
  EXPECT_FALSE(b()->start_button->button->enabled());
  EXPECT_TRUE(b()->start_mark->visible);
  EXPECT_EQ(b()->red_die->sequence(), "loop");
  advance(500);
  EXPECT_EQ(b()->red_die->sequence(), "dice6");
  // Six steps of 300 ms take 1800 ms, so one millisecond earlier the robber still stands on square
  // 5.
  advance(1799);
  EXPECT_EQ(b()->robber->position_count, 5);
  advance(1);
  EXPECT_EQ(b()->robber->position_count, 6);
  EXPECT_EQ(b()->multiplier, square(1, 6));
  EXPECT_EQ(b()->total, 40 * square(1, 6));
  EXPECT_EQ(b()->total_text->text_default->text(), std::to_string(40 * square(1, 6)));
  // The next robber turn begins 500 ms after the landing, without a press.
  advance(499);
  // The list began with four turns and a turn is taken off as it starts, so three left means that
  // the second has not begun.
  EXPECT_EQ(b()->play_list.size(), 3u);
  advance(1);
  EXPECT_EQ(b()->play_list.size(), 2u);
  advance(800);  // its die (500) and its one step (300)
  EXPECT_EQ(b()->robber->position_count, 7);
  EXPECT_LT(b()->robber->character_sprite->x_scale, 0) << "faces left from square 7";
  // A cop turn follows a robber landing by itself too; a landing without verdict changes
  // nothing, and the next turn waits for a press.
  const std::int64_t before = b()->multiplier;
  advance(500);
  EXPECT_EQ(message(), "Copper Running");
  // The die takes 500 ms and the cop's two steps take 600 ms.
  advance(500 + 600);
  EXPECT_EQ(b()->cop->position_count, 2);
  EXPECT_EQ(b()->multiplier, before) << "cops never score";
  EXPECT_TRUE(b()->start_button->button->enabled());
  EXPECT_EQ(message(), board::kReady);
  advance(2000);
  // The last turn is still in the list after two idle seconds, which shows that it waits for the
  // button.
  EXPECT_EQ(b()->play_list.size(), 1u);
}

TEST_F(DrovelBoard, AFullLapScoresTheStartSquare) {
  spin_board(json::array(
      {turn("robber", 6), turn("robber", 6), turn("robber", 6), turn("cop", 1, "busted")}));
  start();
  // Each of the three turns takes a die, six steps and a pause, 2800 ms together. Eighteen steps
  // bring the robber back to square 0.
  advance(3 * (500 + 1800 + 500));
  EXPECT_EQ(b()->robber->position_count, 0);
  // The landings add up: 106 + 112 + 100 = 318. The start square scores like any other.
  EXPECT_EQ(b()->multiplier, square(1, 6) + square(1, 12) + square(1, 0));
}

TEST_F(DrovelBoard, TheJailGivesItsVerdict3000MsAfterTheFight) {
  spin_board(json::array(
      {turn("cop", 1, "compensation"), turn("cop", 1, "freetogo"), turn("cop", 1, "busted")}));
  start();
  advance(500 + 300);
  EXPECT_EQ(message(), "");
  ASSERT_TRUE(b()->fight);
  EXPECT_FALSE(b()->start_button->button->enabled());
  advance(1000);  // the fight has played
  EXPECT_FALSE(b()->fight);
  ASSERT_TRUE(b()->jail_view);
  advance(150);
  int lit = 0;
  for (const auto& l : b()->lit) lit += l->visible;
  EXPECT_EQ(lit, 1) << "one portrait flickers at a time";
  // With the 150 ms above this makes 2999 ms since the fight ended, one short of the verdict.
  advance(2849);
  EXPECT_FALSE(b()->verdict_text);
  advance(1);
  ASSERT_TRUE(b()->verdict_text);
  EXPECT_EQ(b()->verdict_text->text_default->text(), "Compensation");
  EXPECT_TRUE(b()->lit[2]->visible);
  // Compensation adds 3 to a multiplier of 0, and 3 times the stake of 40 gives 120.
  EXPECT_EQ(b()->multiplier, 3);
  EXPECT_EQ(b()->total, 120);
  EXPECT_TRUE(b()->start_button->button->enabled());
  EXPECT_FALSE(b()->jail_cell);

  start();
  EXPECT_FALSE(b()->jail_view) << "the next turn takes the verdict away";
  // Die, one step, fight and jail together. Free To Go then leaves the multiplier at 3.
  advance(500 + 300 + 1000 + 3000);
  EXPECT_EQ(b()->verdict_text->text_default->text(), "Free To Go");
  EXPECT_EQ(b()->multiplier, 3);

  start();
  advance(500 + 300 + 1000 + 3000);
  EXPECT_EQ(b()->verdict_text->text_default->text(), "Busted");
  EXPECT_TRUE(b()->lit[1]->visible);
  EXPECT_FALSE(b()->start_button->button->enabled());
  EXPECT_FALSE(b()->collect_button);
  advance(2000);
  ASSERT_TRUE(b()->collect_button);
  EXPECT_FALSE(b()->jail_view);
}

TEST_F(DrovelBoard, CollectCompletesTheSpinOnceAndClosesTheBoard) {
  spin_board(json::array({turn("robber", 2), turn("cop", 1, "busted")}), 3, true);
  EXPECT_FALSE(console().auto_button->visible) << "no AUTO during the bonus";
  start();
  // The parts in order are the robber's die, two steps and pause, then the cop's die, step, fight
  // and verdict, and last the wait for Collect: 8400 ms.
  advance(500 + 600 + 500 + 500 + 300 + 1000 + 3000 + 2000);
  ASSERT_TRUE(b()->collect_button);
  EXPECT_TRUE(shown_items.empty());
  // Counted before the tap, so the last check shows that exactly one spin followed from it.
  const auto sent = spins_sent();
  tap(*b()->collect_button->button);
  EXPECT_TRUE(slot()->result->bonus_award["complete"].get<bool>());
  EXPECT_FALSE(locked() && !console().play_auto);
  advance(450);
  EXPECT_FALSE(b());
  EXPECT_TRUE(console().play_auto) << "auto play comes back";
  EXPECT_TRUE(console().auto_button->visible);
  advance(600);
  EXPECT_EQ(spins_sent(), sent + 1) << "and goes on once";
}

TEST_F(DrovelBoard, TurnsThatRunOutWithoutBustedShowCollect2000MsAfterTheLastOne) {
  spin_board(json::array({turn("robber", 1)}));
  start();
  advance(500 + 300);
  EXPECT_EQ(b()->multiplier, square(1, 1));
  advance(1999);
  EXPECT_FALSE(b()->collect_button);
  advance(1);
  ASSERT_TRUE(b()->collect_button);
  tap(*b()->collect_button->button);
  advance(450);
  EXPECT_FALSE(b());
  EXPECT_FALSE(locked());
}

TEST_F(DrovelBoard, LeavingTheSceneDuringTheBoardChangesNothingLater) {
  spin_board(json::array({turn("robber", 2), turn("cop", 1, "busted")}));
  start();
  key("back");
  // Longer than the rest of the board would have taken, so any timer left behind would have fired
  // by now.
  advance(10000);
  EXPECT_FALSE(slot());
}

TEST(DrovelBoardTrack, TheRingFollowsTheScreen) {
  struct Case {
    float game_r, screen_h, start_x, step_x;
  };
  // The widths sample different stretches: the start is shifted by -70 at 960 and by -60 at 980,
  // and no longer at 1024 and 1100, while the step has its own correction up to 1024.
  const Case cases[] = {
      {960, 640, 705 - 960 - 70, 960 / 9.2f + 5},
      {980, 640, 705 - 980 - 60, 980 / 9.2f + 70.f / 9},
      {1024, 640, 705 - 1024, 1024 / 9.2f - 3.5f},
      {1100, 640, 705 - 1100, 1100 / 9.2f},
  };
  for (const Case& c : cases) {
    const board::Track t = board::track(c.game_r, c.screen_h);
    EXPECT_FLOAT_EQ(t.start_x, c.start_x) << c.game_r;
    EXPECT_FLOAT_EQ(t.step_x, c.step_x) << c.game_r;
    EXPECT_FLOAT_EQ(t.start_y, -170);
    EXPECT_FLOAT_EQ(t.step_y, 109);
  }
  // A height of 768 is 1.2 times 640, so the start drops by 90 * 1.2 - 90 = 18, from -170 to -188.
  EXPECT_FLOAT_EQ(board::track(960, 768).start_y, -170 - (90 * 1.2f - 90));
}

}  // namespace
}  // namespace drovel_test
