// The engine's embossed labels and the meadowslots skin: list labels and their rotations, the
// default emboss colours, the animation timing by frame count, the growing symbol's first stage
// as its still picture, and the line-number columns on two screen heights.

#include "engine/wistrel-slot/lib/text.hpp"
#include "engine/wistrel-slot/meadowslots/gui.hpp"
#include "wistrel_fixture.hpp"

namespace wistrel_test {
namespace {

namespace text = ws::lib::text;

TEST_F(WistrelTest, AListLabelTurnsOnlyTheTextsItHasAnglesFor) {
  text::Spec spec;
  spec.label = {"MAX", "BET"};
  spec.x = {0, 0};
  spec.y = {-3, 20};
  spec.font_size = {24, 15};
  spec.font = "CharlemagneStd-Bold";
  spec.rotate = {-15.f};
  auto label = text::new_(spec);
  ASSERT_EQ(label.view->num_children(), 2);
  const auto& first = dynamic_cast<const platform::EmbossedText&>(*label.view->child(0));
  const auto& second = dynamic_cast<const platform::EmbossedText&>(*label.view->child(1));
  EXPECT_FLOAT_EQ(first.rotation, -15);
  EXPECT_FLOAT_EQ(second.rotation, 0);
  EXPECT_EQ(second.text(), "BET");
  EXPECT_FLOAT_EQ(second.y, 20);
  // No colour effects: a black highlight and a white shadow.
  EXPECT_EQ(first.highlight, (platform::Color{0, 0, 0, 1}));
  EXPECT_EQ(first.shadow, (platform::Color{1, 1, 1, 1}));
  label.visible(false);
  EXPECT_FALSE(label.view->effectively_visible());
}

TEST_F(WistrelTest, AnAnimationOfFewerThanFifteenFramesRunsIn600Ms) {
  const auto config = ws::meadowslots::config::build(960);
  ws::lib::TitleSymbol art;
  for (const auto& [frames, time] : {std::pair{14, 600.0}, std::pair{15, 2000.0}}) {
    art.frame_count = frames;
    EXPECT_DOUBLE_EQ(ws::meadowslots::gui::Gui::symbol_sequence(*config, art).time, time);
  }
  // Every symbol but the growing one repeats; the growing one plays once.
  for (const auto& s : config->symbol) {
    const auto seq = ws::meadowslots::gui::Gui::symbol_sequence(*config, s);
    EXPECT_EQ(seq.loop_count, s.grow ? 1 : 0) << s.name;
  }
}

TEST_F(WistrelTest, TheGrowingScatterShowsItsFirstStageStillAndBlurred) {
  auto config = ws::meadowslots::config::build(960);
  config->game_path = "meadowslots";
  ws::meadowslots::gui::Gui gui(*config);
  const auto& grow = config->symbol[10];
  for (const auto& picture : {gui.symbol_image(11, grow.filename.front(), 0, 0),
                              gui.symbol_image_blur(11, grow.filename.front(), 0, 0)}) {
    const auto& image = dynamic_cast<const platform::Image&>(*picture);
    EXPECT_TRUE(image.path().ends_with("scatter2_1.png")) << image.path();
  }
}

TEST_F(WistrelTest, TheRightLineColumnRisesOnATallerScreenAndBothStretch) {
  auto config = ws::meadowslots::config::build(960);
  config->game_path = "meadowslots";
  for (const auto& [height, y] : {std::pair{640.f, -39.f}, std::pair{720.f, -46.5f}}) {
    app::parameter().screen_h = height;
    ws::meadowslots::gui::Gui gui(*config);
    const auto right = gui.reelline_right_numbers();
    const auto left = gui.reelline_left_numbers();
    EXPECT_FLOAT_EQ(right->y, y);
    EXPECT_FLOAT_EQ(left->y, -55);
    EXPECT_FLOAT_EQ(left->y_scale, 0.8f * height / 640);
  }
  app::parameter().screen_h = 640;
}

TEST_F(WistrelTest, ALevelAwardTakesTheHighestRefreshedBetAndKeepsTheLineCount) {
  enter();
  slot()->payline_button_press();  // 20 -> 1
  slot()->payline_button_press();  // 2 lines
  json r = results(1000);
  r["awards"] = {{{"name", "level"}, {"level", 4}}};
  r["player"]["lineBetChoices"] = {5, 10, 20, 50};
  answer(r);
  tap_spin();
  advance(4000);
  EXPECT_EQ(slot()->line_bet, 50);
  EXPECT_EQ(slot()->line_count, 2);
  EXPECT_EQ(led_text(*console().bet_total_widget), "100");
}

}  // namespace
}  // namespace wistrel_test
