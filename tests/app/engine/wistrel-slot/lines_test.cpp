// The lines of the animated titles on the virtual clock: the title's geometry on two screen
// widths, a line's points and strokes, the win display's two modes and their hand-offs, the
// caption, and the preview as the line count grows, wraps and goes to the maximum.

#include "engine/wistrel-slot/lib/payline_control.hpp"
#include "engine/wistrel-slot/lib/payline_win.hpp"
#include "wistrel_fixture.hpp"

namespace wistrel_test {
namespace {

namespace core = app::engine::slot_core;
using ws::lib::PaylineWin;

TEST(MeadowslotsGeometry, ReelsAndTabsFollowTheScreensRightEdge) {
  struct Case {
    float game_r, reel1, left_tab;
  };
  // Widening the edge by 88 moves reel 1 by 48.89 but the tab by 67.69, so one shared offset for
  // both could not pass the two cases.
  for (const Case c : {Case{960, -287.33f, -364.46f}, Case{1048, -336.22f, -432.15f}}) {
    SCOPED_TRACE(c.game_r);
    const auto config = ws::meadowslots::config::build(c.game_r);
    EXPECT_NEAR(config->reel_position[0].x, c.reel1, 0.01);
    EXPECT_NEAR(config->payline_position_start[1][0].x, c.left_tab, 0.01) << "line 2, left";
    EXPECT_NEAR(config->payline_position_start[0][0].x, -c.left_tab, 0.01) << "line 1, right";
    // Each tab's second point lies 20 further in towards the reels, so the sign depends on the
    // side the line starts from.
    EXPECT_FLOAT_EQ(config->payline_position_start[1][1].x,
                    config->payline_position_start[1][0].x + 20);
    EXPECT_FLOAT_EQ(config->payline_position_start[0][1].x,
                    config->payline_position_start[0][0].x - 20);
  }
  const auto config = ws::meadowslots::config::build(960);
  // An assertion, not an expectation, because cell 19 is read below and a shorter list would be
  // read past its end.
  ASSERT_EQ(config->symbol_position.size(), 20u);
  EXPECT_FLOAT_EQ(config->symbol_position[0].y, -199);
  EXPECT_FLOAT_EQ(config->symbol_position[19].y, 101);
  EXPECT_FLOAT_EQ(config->line_padding[8].y, -40) << "line 9 drawn 40 above its cells";
  EXPECT_FLOAT_EQ(config->line_padding[9].y, 40);
}

class WistrelLines : public WistrelTest {
 protected:
  void SetUp() override {
    WistrelTest::SetUp();
    config->game_path = "meadowslots";
    game = *ws::lib::read_record("meadowslots", game_record());
  }
  core::Results result(std::vector<int> lines, std::int64_t scatter_win = 0) {
    core::Results r;
    for (int n : lines) r.payline_win_list.push_back({n, 10 * (n + 1), 0, 3});
    r.scatter_win = scatter_win;
    return r;
  }
  std::shared_ptr<ws::lib::Config> config = ws::meadowslots::config::build(960);
  core::GameRecord game;
  // Each hand-off stores the virtual time it was called at, so a test can check both how often it
  // ran and when.
  std::vector<double> scatters, autos;
  ws::lib::WinHandOff hand_off{[this] { scatters.push_back(now()); },
                               [this] { autos.push_back(now()); }};
};

TEST_F(WistrelLines, ALineRunsFromItsTabThroughItsPaddedCellsInItsDirection) {
  // Line 1 starts on the right: reel 5 first; line 9 is moved 40 points up.
  // Points are kept relative to the line's first one, where the line stands.
  const auto at = [](const platform::Line& l, std::size_t i) {
    return platform::Point{l.x + l.points()[i].x, l.y + l.points()[i].y};
  };
  const auto line1 = ws::lib::render_line(*config, game, 1, 0, 0, 5, {1, 0, 0, 1});
  // Seven points are two for the tab and one for each of the five reels, so the cells start at
  // point 2.
  ASSERT_EQ(line1->points().size(), 7u);
  EXPECT_GT(at(*line1, 0).x, 0);
  EXPECT_FLOAT_EQ(at(*line1, 2).x, config->reel_position[4].x);
  EXPECT_FLOAT_EQ(at(*line1, 6).x, config->reel_position[0].x);
  const auto line9 = ws::lib::render_line(*config, game, 9, 0, 0, 5, {1, 0, 0, 1});
  const int cell = game.payline_list[8][0];
  EXPECT_FLOAT_EQ(at(*line9, 2).y, config->symbol_position[static_cast<std::size_t>(cell)].y - 40);
  // Three strokes: white and black 8 wide at 0.2, the black one lower, the colour on top.
  const auto group = ws::lib::line_group(*config, game, 1);
  ASSERT_EQ(group->num_children(), 3);
  // Children are read in drawing order, later ones on top. The reference cast throws if a child is
  // not a line, which fails the test.
  const auto& black = dynamic_cast<const platform::Line&>(*group->child(1));
  const auto& top = dynamic_cast<const platform::Line&>(*group->child(2));
  EXPECT_FLOAT_EQ(black.stroke_width, 8);
  EXPECT_FLOAT_EQ(black.alpha, 0.2f);
  EXPECT_FLOAT_EQ(at(black, 0).y, at(*line1, 0).y + 1);
  EXPECT_FLOAT_EQ(top.stroke_width, 5);
  EXPECT_EQ(top.color, config->line_color[0]);
}

// The reply's line index, 3, does not appear in the caption; the symbol index 0 gives the name and
// the last field gives the count.
TEST_F(WistrelLines, TheCaptionGroupsTheWinsDigits) {
  EXPECT_EQ(PaylineWin::caption(game, {3, 1234567, 0, 4}), "4x Wild pays 1,234,567!");
}

TEST_F(WistrelLines, IterateRepeatsOneLineAndNeverHandsOff) {
  PaylineWin display(*config, game, result({4}), core::WinDisplay::Iterate, hand_off);
  display.start();
  // The first line is there as soon as start returns, without waiting for a 1500 ms tick.
  ASSERT_TRUE(display.line_shape);
  EXPECT_EQ(display.line_label->text(), "3x Wild pays 50!");
  for (int i = 0; i < 4; ++i) {
    advance(1500);
    EXPECT_TRUE(display.line_shape) << "the line drawn again";
    EXPECT_EQ(display.line_label->text(), "3x Wild pays 50!");
  }
  EXPECT_TRUE(scatters.empty());
  EXPECT_TRUE(autos.empty());
}

// The lines pay 10, 60 and 130. They show at 0, 1500 and 3000 ms, and the third keeps its full
// 1500 ms, so the hand-off comes at 4500 ms.
TEST_F(WistrelLines, IterateWithAScatterWinHandsOffAfterItsLastLine) {
  const double t0 = now();
  PaylineWin display(*config, game, result({0, 5, 12}, 40), core::WinDisplay::Iterate, hand_off);
  display.start();
  advance(1500);
  EXPECT_EQ(display.line_label->text(), "3x Wild pays 60!");
  advance(1500);
  EXPECT_EQ(display.line_label->text(), "3x Wild pays 130!");
  advance(1500);
  ASSERT_EQ(scatters.size(), 1u);
  EXPECT_DOUBLE_EQ(scatters[0] - t0, 4500);
  EXPECT_FALSE(display.line_label) << "the caption went";
  EXPECT_FALSE(display.line_shape) << "the line went";
  // Four more tick lengths pass, to show that the display stays ended and does not hand off again.
  advance(6000);
  EXPECT_EQ(scatters.size(), 1u);
  EXPECT_TRUE(autos.empty());
}

// In this mode the lines are drawn by the constructor and there is no caption. Only the ticks
// depend on start, each one calling the second hand-off.
TEST_F(WistrelLines, AllDrawsEveryLineAndAsksToGoOnEveryTick) {
  const double t0 = now();
  PaylineWin display(*config, game, result({0, 1, 2}), core::WinDisplay::All, hand_off);
  EXPECT_EQ(display.lines_view->num_children(), 3) << "every line at once";
  EXPECT_FALSE(display.line_label);
  display.start();
  display.start();  // a second start runs no second tick
  // Three ticks of 1500 ms fit here; a doubled timer would give more than three calls.
  advance(4500);
  ASSERT_EQ(autos.size(), 3u);
  EXPECT_DOUBLE_EQ(autos[0] - t0, 1500);
  EXPECT_DOUBLE_EQ(autos[1] - t0, 3000);
  EXPECT_DOUBLE_EQ(autos[2] - t0, 4500);
  display.stop();
  advance(3000);
  EXPECT_EQ(autos.size(), 3u);
}

// The pulse runs without a call to start, and stop leaves the alpha where it was instead of
// resetting it.
TEST_F(WistrelLines, TheLinesPulseBetweenNothingAndFull) {
  PaylineWin display(*config, game, result({0}), core::WinDisplay::All, hand_off);
  // Each bound starts at the opposite end, so only alphas really seen during the 90 frames can
  // bring them to 0 and 1.
  float low = 1, high = 0;
  for (int i = 0; i < 90; ++i) {
    frames(1);
    low = std::min(low, display.lines_view->alpha);
    high = std::max(high, display.lines_view->alpha);
  }
  EXPECT_FLOAT_EQ(low, 0);
  EXPECT_FLOAT_EQ(high, 1);
  display.stop();
  const float held = display.lines_view->alpha;
  frames(10);
  EXPECT_FLOAT_EQ(display.lines_view->alpha, held) << "the pulse ended";
}

// The scatter win of 40 matters: with lines in the list it would lead to a hand-off after the last
// one, but with no line to finish there is none. The caption object still exists, with empty text.
TEST_F(WistrelLines, AnEmptyListDrawsNothingAndNeverHandsOff) {
  PaylineWin display(*config, game, result({}, 40), core::WinDisplay::Iterate, hand_off);
  display.start();
  advance(6000);
  EXPECT_FALSE(display.line_shape);
  EXPECT_EQ(display.line_label->text(), "");
  EXPECT_TRUE(scatters.empty());
}

TEST_F(WistrelLines, ThePreviewFadesInOnlyItsNewLinesAndStartsOverWhenTheCountFalls) {
  auto group = platform::display::new_group(nullptr);
  ws::lib::PaylineControl preview(*config, game);
  preview.init(group.get());
  preview.draw_lines(1);
  const auto first = preview.line_shape_list.at(1);
  EXPECT_FLOAT_EQ(first->alpha, 0);
  advance(300);
  EXPECT_FLOAT_EQ(first->alpha, 1);
  preview.draw_lines(2);
  preview.draw_lines(3);
  EXPECT_EQ(preview.line_shape_list.at(1), first) << "shown lines are not drawn again";
  EXPECT_FLOAT_EQ(preview.line_shape_list.at(3)->alpha, 0);
  advance(300);
  EXPECT_EQ(group->num_children(), 3);

  preview.draw_lines(20);
  advance(300);
  EXPECT_EQ(group->num_children(), 20);
  preview.draw_lines(1);  // LINES wraps from 20 to 1
  EXPECT_EQ(group->num_children(), 1);
  EXPECT_NE(preview.line_shape_list.at(1), first);
  EXPECT_EQ(preview.line_shape_index, 1);

  preview.clear_lines();
  // Clearing an already empty preview must be harmless and must not touch the count.
  preview.clear_lines();
  EXPECT_EQ(group->num_children(), 0);
  EXPECT_EQ(preview.line_shape_index, 1) << "the count stays";
}

// The visit opens on the highest bet and 20 lines, so a single press wraps each of them to 1. The
// maximum then gives 3 * 20 = 60.
TEST_F(WistrelTest, MaxBetFadesEveryLineInAndLinesWrapsToOne) {
  data->player.lineBetChoices = {1, 2, 3};
  enter();
  slot()->bet_button_press();      // 3 -> 1
  slot()->payline_button_press();  // 20 -> 1
  EXPECT_EQ(slot()->line_count, 1);
  EXPECT_EQ(slot()->payline_control->line_shape_list.size(), 1u);
  slot()->payline_button_press();
  slot()->payline_button_press();
  EXPECT_EQ(slot()->payline_control->line_shape_list.size(), 3u);
  slot()->bet_max_button_press();
  EXPECT_EQ(slot()->line_count, 20);
  EXPECT_EQ(slot()->line_bet, 3);
  ASSERT_EQ(slot()->payline_control->line_shape_list.size(), 20u);
  for (const auto& [n, line] : slot()->payline_control->line_shape_list)
    EXPECT_FLOAT_EQ(line->alpha, 0) << "line " << n << " fades in afresh";
  EXPECT_EQ(led_text(*console().bet_total_widget), "60");
}

TEST_F(WistrelTest, AScatterOnlyWinMovesTheQueueOnAfterOneSecond) {
  enter();
  json r = results(1000);
  // The win equals the scatter win and no line is added, so the scatter is the only thing to show.
  r["win"] = 40;
  r["scatter_win"] = 40;
  r["scatter_win_reel"][0] = 1;
  answer(r);
  // In auto mode the queue's next arms the next spin, which goes out PLAY_DELAY later.
  tap_spin();
  console().play_mode(app::engine::slot_core::PlayMode::Auto);
  ASSERT_EQ(spins_sent(), 1u);
  // Reads the animate flag of the symbol on the first reel whose identity_index is 1; without such
  // a symbol the answer is false.
  const auto scatter_animates = [&] {
    for (const auto& s : slot()->reel_list[0]->symbol_list)
      if (s->identity_index == 1) return s->animate;
    return false;
  };
  // A time of -1 means not seen yet. Steps of 5 ms, for at most 5 seconds, keep both readings well
  // inside the tolerance of 20.
  double animated = -1, next_spin = -1;
  for (int i = 0; i < 1000 && next_spin < 0; ++i) {
    advance(5);
    if (animated < 0 && scatter_animates()) animated = now();
    if (spins_sent() == 2) next_spin = now();
  }
  ASSERT_GT(animated, 0);
  EXPECT_FALSE(slot()->payline_win_widget) << "no lines for a scatter-only win";
  // One second for the scatter, then the 400 ms of PLAY_DELAY before the armed spin is sent.
  EXPECT_NEAR(next_spin - animated, 1000 + 400, 20);
}

}  // namespace
}  // namespace wistrel_test
