/*
 * Checks how paylines are drawn: the preview of a chosen number of lines, the display of a spin's
 * wins, and the point list behind each line. The fixture builds one game record and one layout
 * that the display tests share. Win displays either step through the winning lines on a timer or
 * show them all at once, and a policy decides on captions, tags and what happens when a pass ends.
 * The tests advance the clock in steps of 1500 ms, the time one line stays on, and count the line
 * shapes left in the display's group.
 */
#include "engine/slot_core/payline.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "app/app_fixture.hpp"
#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "platform/display.hpp"

namespace {

namespace cfg = app::engine::korvane_slot::generic_5x5;
namespace core = app::engine::slot_core;
using app::engine::slot_core::PaylineControl;
using app::engine::slot_core::PaylineWin;
using app::engine::slot_core::WinDisplay;
using nlohmann::json;

class PaylineTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    config = cfg::build(960);
    // Strips hold indexes into the symbol list below, so 0 is Ace, 1 King and 2 Greenfish.
    json strip = {0, 1, 2, 0, 1, 2};
    json syms = {{{"id", "a"}, {"display", "Ace"}},
                 {{"id", "k"}, {"display", "King"}},
                 {{"id", "f"}, {"display", "Greenfish"}}};
    json lines = json::array();
    for (int n = 0; n < 25; ++n) lines.push_back({5 + n % 3, 1, 12, 3, 9});
    game = *core::read_game({{"line_count", 25},
                             {"reel_column_count", 5},
                             {"reel_row_count", 3},
                             {"reel_list", {strip, strip, strip, strip, strip}},
                             {"payline_list", lines},
                             {"symbol_list", syms}},
                            core::Shape{});
    root = platform::display::new_group(nullptr);
  }

  core::Results result_with(std::vector<core::LineWin> lines, std::int64_t scatter = 0) {
    core::Results r;
    r.payline_win_list = std::move(lines);
    r.scatter_win = scatter;
    return r;
  }

  // Looks only at direct children and picks them by type, so labels and tag images in the same
  // group don't count.
  std::vector<std::shared_ptr<platform::Line>> lines_in(const platform::Group& g) const {
    std::vector<std::shared_ptr<platform::Line>> out;
    for (const auto& c : g.children())
      if (auto l = std::dynamic_pointer_cast<platform::Line>(c)) out.push_back(l);
    return out;
  }

  static std::string caption(const PaylineWin& w) {
    // Keeps a display that made no label apart from one whose label is blank.
    return w.line_label ? w.line_label->text_default->text() : "<none>";
  }

  std::shared_ptr<cfg::Config> config;
  core::GameRecord game;
  platform::GroupPtr root;
};

TEST_F(PaylineTest, PreviewShowsExactlyTheLinesAsked) {
  PaylineControl preview(cfg::line_table(*config), game);
  preview.init(root.get());
  preview.draw_lines(25);
  EXPECT_EQ(lines_in(*root).size(), 25u);
  // Clearing comes before the second draw, so the count of 5 shows that none of the 25 earlier
  // shapes stayed behind.
  preview.clear_lines();
  preview.draw_lines(5);
  EXPECT_EQ(lines_in(*root).size(), 5u);
  preview.clear_lines();
  EXPECT_TRUE(lines_in(*root).empty());
}

TEST_F(PaylineTest, LinesRunFromTheirLabelSide) {
  PaylineControl preview(cfg::line_table(*config), game);
  preview.init(root.get());
  preview.draw_lines(10);
  const auto& line1 = *preview.line_shape_list[0];
  const auto& line10 = *preview.line_shape_list[9];
  // Line 1 starts left and meets reel 1 (cell 6) first; line 10 starts right, reel 5 first.
  EXPECT_NEAR(line1.x, -370.46, 0.01);
  // Points are relative to the shape's own position, so x is added back. Points 0 and 1 belong to
  // the label side; point 2 is the first cell.
  EXPECT_NEAR(line1.x + line1.points()[2].x, -284.33, 0.01);
  EXPECT_NEAR(line10.x, 370.46, 0.01);
  EXPECT_NEAR(line10.x + line10.points()[1].x, 350.46, 0.01);
  EXPECT_NEAR(line10.x + line10.points()[2].x, 284.33, 0.01);
  EXPECT_NEAR(line10.y + line10.points()[2].y, -14, 0.01);  // cell 10: reel 5, middle
  EXPECT_FLOAT_EQ(line10.stroke_width, 5);
  EXPECT_FLOAT_EQ(line10.alpha, 0.64f);
  EXPECT_EQ(line10.color, config->line_color[9]);
}

TEST_F(PaylineTest, OneLineAtATimeStepsAndStartsOver) {
  // A win is line index, amount, symbol index and count: {2, 12500, 2, 4} is the third line paying
  // 12,500 for four Greenfish.
  const auto r = result_with({{0, 50, 0, 3}, {2, 12500, 2, 4}, {9, 7, 1, 5}});
  PaylineWin win(cfg::line_table(*config), game, r, WinDisplay::Iterate);
  // The label exists before the start but stays blank until the first line is shown.
  EXPECT_EQ(caption(win), "");
  win.start();
  EXPECT_EQ(caption(win), "3x Ace pays 50");
  advance(1500);
  EXPECT_EQ(caption(win), "4x Greenfish pays 12,500");
  EXPECT_EQ(win.line_win_label->text(), "12,500");
  // The previous line's shape is removed at each step, so just one is on.
  EXPECT_EQ(lines_in(*win.view).size(), 1u);
  advance(1500);
  EXPECT_EQ(caption(win), "5x King pays 7");
  EXPECT_FLOAT_EQ(win.line_win_image->x_scale, -1);  // line 10's tag is mirrored
  // The tag sits inwards from the line's start: 370.46 - 34 = 336.46 on the right, and -370.46 +
  // 35 = -335.46 on the left.
  EXPECT_NEAR(win.line_win_image->x, 370.46 - 34, 0.01);
  // The step after the third win wraps to the first, and the tag must lose its mirroring again.
  advance(1500);
  EXPECT_EQ(caption(win), "3x Ace pays 50");
  EXPECT_FLOAT_EQ(win.line_win_image->x_scale, 1);
  EXPECT_NEAR(win.line_win_image->x, -370.46 + 35, 0.01);
  win.stop();
  EXPECT_TRUE(lines_in(*win.view).empty());
  // Two more step times pass, which would redraw a line if stopping had left the timer running.
  advance(3000);
  EXPECT_TRUE(lines_in(*win.view).empty());
}

TEST_F(PaylineTest, ScattersOnlyShowNoLineAndAnEmptyCaption) {
  // The scatter amount adds no entry to the line list, so there is nothing to step to, even after
  // two step times.
  PaylineWin win(cfg::line_table(*config), game, result_with({}, 40), WinDisplay::Iterate);
  win.start();
  advance(3000);
  EXPECT_EQ(caption(win), "");
  EXPECT_TRUE(lines_in(*win.view).empty());
}

TEST_F(PaylineTest, AllLinesAtOnceWithTagsAndNoCaption) {
  const auto r = result_with({{0, 50, 0, 3}, {2, 12500, 2, 4}, {9, 7, 1, 5}});
  // In this mode the lines are drawn on construction; start() isn't called.
  PaylineWin win(cfg::line_table(*config), game, r, WinDisplay::All);
  EXPECT_EQ(caption(win), "<none>");
  EXPECT_EQ(lines_in(*win.view).size(), 3u);
  win.draw_next_line();  // past the last line: nothing more
  EXPECT_EQ(lines_in(*win.view).size(), 3u);
}

TEST_F(PaylineTest, AStoppedOrDroppedDisplayStepsNoMore) {
  auto win = std::make_unique<PaylineWin>(cfg::line_table(*config), game,
                                          result_with({{0, 50, 0, 3}}), WinDisplay::Iterate);
  win->start();
  // Dropped without stop(), while the timer started above may still be due.
  win.reset();
  advance(3000);  // the dropped display's timer is gone (ASan would tell)
  SUCCEED();
}

TEST_F(PaylineTest, AHandOffEndsThePassWithTheLastLineOn) {
  const auto r = result_with({{0, 50, 0, 3}, {2, 12500, 2, 4}});
  struct Case {
    const char* name;
    std::vector<core::LineWin> lines;
    double pass_ms;  // when the pass ends
  };
  // The pass ends when the last line appears, not when its time is up: (lines - 1) * 1500 ms. Two
  // lines give 1500, a single line gives 0.
  for (const Case& c :
       {Case{"two lines", r.payline_win_list, 1500}, Case{"one line", {{9, 7, 1, 5}}, 0}}) {
    int hand_offs = 0;
    core::WinPolicy policy;
    policy.pass_end = [&] { ++hand_offs; };
    PaylineWin win(cfg::line_table(*config), game, result_with(c.lines), WinDisplay::Iterate,
                   policy);
    win.start();
    advance(c.pass_ms);
    EXPECT_EQ(hand_offs, 1) << c.name;
    EXPECT_EQ(lines_in(*win.view).size(), 1u) << c.name;
    // Three more step times: a display that wrapped around would hand off again.
    advance(4500);
    EXPECT_EQ(hand_offs, 1) << c.name << ": the stepping stopped";
  }
}

TEST_F(PaylineTest, AHandOffMayDropTheDisplay) {
  std::unique_ptr<PaylineWin> win;
  core::WinPolicy policy;
  // The callback destroys the display that is calling it, so that display must not use its own
  // members after the call. The display is declared first because the callback refers to it.
  policy.pass_end = [&] { win.reset(); };
  win = std::make_unique<PaylineWin>(cfg::line_table(*config), game,
                                     result_with({{0, 50, 0, 3}, {2, 12500, 2, 4}}),
                                     WinDisplay::Iterate, policy);
  win->start();
  advance(3000);  // ASan would tell of a display touched after its hand-off
  EXPECT_FALSE(win);
}

TEST_F(PaylineTest, CaptionAndTagsFollowThePolicy) {
  const auto r = result_with({{0, 50, 0, 3}});
  core::WinPolicy bare;
  bare.caption = core::Caption::Never;
  bare.tags = core::Tags::Hidden;
  PaylineWin plain(cfg::line_table(*config), game, r, WinDisplay::Iterate, bare);
  plain.start();
  EXPECT_EQ(caption(plain), "<none>");
  // A hidden tag means no image object at all, so code reading it must allow for null. The line
  // itself is still drawn.
  EXPECT_FALSE(plain.line_win_image);
  EXPECT_EQ(lines_in(*plain.view).size(), 1u);

  core::WinPolicy excited;
  // Goes straight after the amount, with no space added.
  excited.caption_end = "!";
  PaylineWin loud(cfg::line_table(*config), game, r, WinDisplay::Iterate, excited);
  loud.start();
  EXPECT_EQ(caption(loud), "3x Ace pays 50!");
  EXPECT_TRUE(loud.line_win_image);
}

// The points as (x, y) pairs, to compare whole polylines.
std::vector<std::pair<float, float>> pairs(const std::vector<platform::Point>& points) {
  // Standard pairs bring their own == for whole vectors, so one expectation covers the order, the
  // count and each coordinate.
  std::vector<std::pair<float, float>> out;
  for (const auto& p : points) out.emplace_back(p.x, p.y);
  return out;
}

TEST(LinePoints, StartPointsCellsAndEndPointsWithPadding) {
  const std::array<platform::Point, 5> cells{{{-2, 1}, {-1, 2}, {0, 3}, {1, 4}, {2, 5}}};
  // The third start point moves with the cells: (-6, 0) plus (1, -18) gives (-5, -18), and the
  // first cell (-2, 1) becomes (-1, -17). Three start points, five cells and one end point make
  // nine.
  const platform::Point left_start[3] = {{-10, 0}, {-8, 0}, {-6, 0}};
  const platform::Point end[1] = {{12, 12}};
  using P = std::vector<std::pair<float, float>>;
  // The two first start points and the end points stay; the rest moves by the padding.
  EXPECT_EQ(pairs(core::line_points(left_start, cells, end, {1, -18})), (P{{-10, 0},
                                                                           {-8, 0},
                                                                           {-5, -18},
                                                                           {-1, -17},
                                                                           {0, -16},
                                                                           {1, -15},
                                                                           {2, -14},
                                                                           {3, -13},
                                                                           {12, 12}}));
  // With the start on the right the cells come out in reverse, from (2, 5) to (-2, 1), so the line
  // doesn't double back across the reels. No padding is passed, so the cells keep their places,
  // and the empty end list adds nothing: 2 + 5 = 7 points.
  const platform::Point right_start[2] = {{10, 0}, {8, 0}};
  EXPECT_EQ(pairs(core::line_points(right_start, cells, {})),
            (P{{10, 0}, {8, 0}, {2, 5}, {1, 4}, {0, 3}, {-1, 2}, {-2, 1}}));
}

}  // namespace
