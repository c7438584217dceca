// The header bar: layouts of every scene kind, the credit count-up, meters, buttons and their
// actions, and what ends a count-up.
//
// Index: layouts; count-up; meters; buttons; what it looks like.

#include "view/hud.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include "assets/gui.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"
#include "scene/transition.hpp"
#include "view_fixture.hpp"

namespace {

using app::Parameter;
using app::view::hud::Hud;
using app::view::hud::HudPtr;
using view_test::text_of;

// The base fixture for the bar tests. SetUp already dereferences data, so the record must exist
// before it runs. A derived fixture that overrides SetUp or TearDown has to call these versions
// too, or it loses the zeroed figures or leaves a store opener behind.
class HudTest : public view_test::ViewTest {
 protected:
  void SetUp() override {
    // A bar takes its first figures from the record when it is built, so these starting values
    // must be in place before build(). A count-up then starts from a known 0.
    data->player.credits = 0;
    data->player.gems = 0;
    data->player.level = 1;
  }
  // The opener is module state that outlives a test, and some tests install lambdas that capture
  // their locals by reference. Clearing it keeps a later tap from calling into a finished test.
  void TearDown() override { app::view::hud::set_store_opener({}); }

  // Builds a bar and puts it on the stage.
  HudPtr build(int kind, std::optional<std::string> title = std::nullopt) {
    // The bar goes on reading this record after it is built: tests change data->player and then
    // call update(), without handing over new figures.
    auto bar = app::view::hud::init(kind, *data, std::move(title));
    platform::stage().scene_layer()->insert(bar);
    return bar;
  }

  // Gives the button's box, so that tests can compare edges and sizes with the screen's edges
  // whatever the button's own anchor is.
  static platform::Bounds button_box(const app::assets::gui::LabelledButton& b) {
    return b.button->content_bounds();
  }
};

// [SECTION] layouts -------------------------------------------------------------------------------

struct LayoutCase {
  int kind;
  float top;
  // A text key, looked up with text_of() in the current language, not the words shown.
  const char* left_label;
  // Kept apart from top because the profile bar's left button starts at 86 while the bar itself
  // starts at 88.
  float left_top;
  // Not a fixed distance from top: 115 is 27 below 88, but 35 is 30 below 5.
  float background_y;
  // What the free function offset() returns once a bar of this kind has been built.
  float offset;
};
// Its name in test output.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << "kind" << c.kind;
}

class HudLayout : public HudTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(HudLayout, PlacesEveryPieceForItsKind) {
  const LayoutCase& c = GetParam();
  const Parameter& p = app::parameter();
  // The literal positions below hold only when the visible screen starts at 0,0. With other edges
  // nearly every one would shift, so the test stops here instead of reporting them all.
  ASSERT_EQ(p.game_l, 0);
  ASSERT_EQ(p.game_t, 0);
  // The two percentages differ so that swapped meters would show up: the covers must come out 75
  // and 25 wide.
  data->player.gemPercentage = 40;
  data->player.levelPercentage = 80;
  auto bar = build(c.kind);

  EXPECT_FLOAT_EQ(bar->top, c.top);
  EXPECT_FLOAT_EQ(app::view::hud::offset(), c.offset);
  const float meter_y = c.top + 31;

  // Stacking order, bottom to top.
  const std::vector<platform::ObjectPtr> expected{
      bar->gem_meter,   bar->gem_cover, bar->level_meter, bar->level_cover, bar->background,
      bar->level_frame, bar->gem_frame, bar->gem_icon,    bar->coin,        bar->level_badge,
      bar->level_text,  bar->gem_text,  bar->credit_text, bar->left_button, bar->store_button};
  // Compares the objects themselves, so a missing, extra or reordered child fails. A cover must
  // come after its meter to hide part of it, and the frames come after the background.
  ASSERT_EQ(bar->children(), expected);

  EXPECT_EQ(bar->gem_meter->sheet()->path(), "assets/hud/meter-gem.png");
  EXPECT_FLOAT_EQ(bar->gem_meter->x, 470);
  EXPECT_FLOAT_EQ(bar->gem_meter->y, meter_y);
  EXPECT_FLOAT_EQ(bar->gem_frame->x, 470);
  EXPECT_EQ(bar->level_meter->sheet()->path(), "assets/hud/meter-level.png");
  EXPECT_FLOAT_EQ(bar->level_meter->x, 250);
  EXPECT_FLOAT_EQ(bar->level_frame->y, meter_y);

  // Covers hang from 5 points right of their strip and hide the unfilled part.
  EXPECT_FLOAT_EQ(bar->gem_cover->x, 470 + 62.5f + 5);
  // The cover spans what is not yet filled: 40 percent leaves 125 * 0.6 = 75. Its x does not
  // depend on its width, so the cover shrinks towards the right as the percentage grows.
  EXPECT_FLOAT_EQ(bar->gem_cover->width(), 125 * 0.6f);
  EXPECT_FLOAT_EQ(bar->gem_cover->height(), 44);
  EXPECT_FLOAT_EQ(bar->level_cover->x, 250 + 62.5f + 5);
  EXPECT_FLOAT_EQ(bar->level_cover->width(), 125 * 0.2f);

  EXPECT_FLOAT_EQ(bar->gem_icon->x, 585);
  // Clear of the gem icon: from its right edge.
  EXPECT_FLOAT_EQ(bar->gem_text->x, 585 + bar->gem_icon->width() / 2);
  EXPECT_FLOAT_EQ(bar->gem_text->y, c.top + 20);
  EXPECT_FLOAT_EQ(bar->gem_text->anchor_x, 0);
  EXPECT_FLOAT_EQ(bar->coin->x, 680);
  EXPECT_FLOAT_EQ(bar->coin->y, c.top + 27);
  EXPECT_FLOAT_EQ(bar->credit_text->x, 740);
  EXPECT_FLOAT_EQ(bar->credit_text->anchor_x, 0.5f);
  EXPECT_FLOAT_EQ(bar->credit_text->y, c.top + 20);
  EXPECT_FLOAT_EQ(bar->level_badge->x, 360);
  // Level 1 has one digit, which starts 24 from the badge's left edge: 360 - 30 + 24 = 354. Two
  // digits start at 20 instead.
  EXPECT_FLOAT_EQ(bar->level_text->x, 360 - 30 + 24);
  EXPECT_FLOAT_EQ(bar->level_text->y, meter_y - 30 + 10);
  for (const auto& t : {bar->level_text, bar->gem_text, bar->credit_text})
    EXPECT_EQ(t->options().font, p.hudFont);
  EXPECT_FLOAT_EQ(bar->level_text->options().size, 30);
  EXPECT_FLOAT_EQ(bar->gem_text->options().size, 28);

  EXPECT_EQ(bar->background->path(), "assets/hud/background.png");
  EXPECT_FLOAT_EQ(bar->background->x, p.halfW);
  EXPECT_FLOAT_EQ(bar->background->y, c.background_y);

  const auto left = button_box(*bar->left_button);
  EXPECT_FLOAT_EQ(left.x_min, p.game_l);
  EXPECT_FLOAT_EQ(left.y_min, c.left_top);
  EXPECT_FLOAT_EQ(left.width(), 148);
  EXPECT_FLOAT_EQ(left.height(), 62);
  EXPECT_EQ(bar->left_button->button_text->text(), text_of(c.left_label));
  EXPECT_EQ(bar->left_button->button->default_image()->path(),
            "assets/general/blue-button-default.png");
  const auto store = button_box(*bar->store_button);
  EXPECT_FLOAT_EQ(store.x_min, p.game_r - 180);
  // The store button follows the bar's top for every kind, including the profile, where the left
  // button sits 2 points higher.
  EXPECT_FLOAT_EQ(store.y_min, c.top);
  EXPECT_EQ(bar->store_button->button_text->text(), text_of("STORE_BUTTON"));
  EXPECT_FLOAT_EQ(bar->store_button->button_text->options().size, 27);
  EXPECT_EQ(bar->store_button->button->default_image()->path(),
            "assets/general/green-button-default.png");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HudLayout,
    ::testing::Values(LayoutCase{Parameter::typeLobby, 88, "PROFILE_BUTTON", 88, 115, 80},
                      LayoutCase{Parameter::typeProfile, 88, "BACK_BUTTON", 86, 115, 80},
                      LayoutCase{Parameter::typeGame, 5, "BACK_BUTTON", 5, 35, 0},
                      LayoutCase{Parameter::typeKeno, 5, "BACK_BUTTON", 5, 35, 0},
                      LayoutCase{Parameter::typeCard, 5, "BACK_BUTTON", 5, 35, 0}),
    [](const auto& info) { return "kind" + std::to_string(info.param.kind); });

TEST_F(HudTest, OnAnIpadTheLobbyAndProfileBarsSitFifteenPointsLower) {
  // Only the model is switched here, not the window, so the extra 15 points (88 + 15 = 103) come
  // from the model. The two game kinds must stay at 5.
  view_test::ModelGuard ipad("iPad");
  EXPECT_FLOAT_EQ(build(Parameter::typeLobby)->top, 103);
  EXPECT_FLOAT_EQ(build(Parameter::typeProfile)->top, 103);
  EXPECT_FLOAT_EQ(build(Parameter::typeGame)->top, 5);
  EXPECT_FLOAT_EQ(build(Parameter::typeCard)->top, 5);
}

// Wide and iPad windows: the pieces follow the visible screen's edges.
struct WindowCase {
  const char* name;
  int width, height;
  // Given separately from the window size because the lobby's top depends on the model as well as
  // on the geometry.
  const char* model;
  // The expected left and top edges of the visible screen, negative where it reaches past the
  // content area. The values fit a 960 by 640 area: 1136 wide leaves 88 on each side, and 1024 by
  // 768 scales to 960 by 720, leaving 40 above and below.
  float game_l, game_t;
};
// Its name in test output.
void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << c.name;
}

class HudWindow : public HudTest, public ::testing::WithParamInterface<WindowCase> {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // The parameters are global, so the whole struct is copied before the geometry changes and put
    // back in TearDown. Otherwise later tests would lay out against this window.
    saved_ = app::parameter();
    platform::stage().set_window_size(GetParam().width, GetParam().height);
    // Works from the stage's current metrics, so it must follow set_window_size() and come before
    // any bar is built.
    app::apply_geometry(app::parameter(), platform::stage().metrics());
  }
  void TearDown() override {
    app::parameter() = saved_;
    HudTest::TearDown();
  }
  app::Parameter saved_;
};

TEST_P(HudWindow, PiecesFollowTheScreenEdges) {
  const WindowCase& c = GetParam();
  view_test::ModelGuard model(c.model);
  const Parameter& p = app::parameter();
  // A tolerance is used because the edges come from a scaled window size, which need not divide
  // exactly.
  ASSERT_NEAR(p.game_l, c.game_l, 0.01);
  ASSERT_NEAR(p.game_t, c.game_t, 0.01);
  const bool ipad = std::string(c.model) == "iPad";
  for (int kind : {Parameter::typeLobby, Parameter::typeGame}) {
    SCOPED_TRACE(kind);
    auto bar = build(kind);
    const bool game = kind == Parameter::typeGame;
    // For example, the lobby bar on the iPad starts at -40 + 103 = 63, and the game bar at -40 + 5
    // = -35.
    const float top = p.game_t + (game ? 5.f : ipad ? 103.f : 88.f);
    const float meter_y = top + 31;
    EXPECT_FLOAT_EQ(bar->top, top);
    // Each piece moves by its own fraction of game_l, which spreads the bar over a wider screen.
    // With game_l at -88 the level meter goes left to 206, while the gem icon goes right to 607
    // and the coin to 724. With game_l at 0 nothing moves sideways.
    EXPECT_FLOAT_EQ(bar->level_meter->x, p.game_l / 2 + 250);
    EXPECT_FLOAT_EQ(bar->level_meter->y, meter_y);
    EXPECT_FLOAT_EQ(bar->gem_icon->x, -p.game_l / 4 + 585);
    EXPECT_FLOAT_EQ(bar->level_badge->x, p.game_l / 3.5f + 360);
    EXPECT_FLOAT_EQ(bar->coin->x, -p.game_l / 2 + 680);
    EXPECT_FLOAT_EQ(bar->coin->y, top + 27);
    EXPECT_FLOAT_EQ(bar->credit_text->x, -p.game_l / 2 + 740);
    EXPECT_FLOAT_EQ(bar->background->x, p.halfW);
    // Unlike the other pieces, the background ignores game_t and keeps the same y in both windows.
    EXPECT_FLOAT_EQ(bar->background->y, game ? 35.f : 115.f);
    const auto left = button_box(*bar->left_button);
    EXPECT_FLOAT_EQ(left.x_min, p.game_l);
    EXPECT_FLOAT_EQ(left.y_min, top);
    const auto store = button_box(*bar->store_button);
    EXPECT_FLOAT_EQ(store.x_min, p.game_r - 180);
    EXPECT_FLOAT_EQ(store.y_min, top);
    // Both buttons lie on the visible screen.
    EXPECT_GE(left.x_min, p.game_l);
    EXPECT_LE(store.x_max, p.game_r);
    EXPECT_GE(std::min(left.y_min, store.y_min), p.game_t);
    // Takes this bar off the stage before the next kind is built, so the two never lie on top of
    // each other.
    bar->remove_self();
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, HudWindow,
                         ::testing::Values(WindowCase{"wide", 1136, 640, "iPhone", -88, 0},
                                           WindowCase{"ipad", 1024, 768, "iPad", 0, -40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudTest, InJapaneseProfileAndStoreUseTheJapaneseButtonButBackNever) {
  // Must come before build(), since the button type and its label are chosen while the bar is
  // being made.
  view_test::use_language("japanese");
  auto lobby = build(Parameter::typeLobby);
  // The Japanese button's labels are one auto-sized line.
  EXPECT_FLOAT_EQ(lobby->left_button->button_text->options().box_width, 0);
  EXPECT_EQ(lobby->left_button->button_text->text(), text_of("PROFILE_BUTTON"));
  EXPECT_FLOAT_EQ(lobby->store_button->button_text->options().box_width, 0);
  auto game = build(Parameter::typeGame);
  // A box as wide as the button, 148, marks the ordinary button. The store button on the same bar
  // still has 0, so the choice is made per button and not per bar.
  EXPECT_FLOAT_EQ(game->left_button->button_text->options().box_width, 148);
  EXPECT_FLOAT_EQ(game->store_button->button_text->options().box_width, 0);
}

// Both bars are of the same kind, so it is the title passed to init() that decides the colour.
TEST_F(HudTest, FlintkenoShowsBlackFiguresAndEveryOtherBarWhite) {
  const platform::Color black{0, 0, 0, 1}, white{1, 1, 1, 1};
  auto keno = build(Parameter::typeKeno, "flintkeno");
  for (const auto& t : {keno->level_text, keno->gem_text, keno->credit_text})
    EXPECT_EQ(t->color(), black);
  auto other = build(Parameter::typeKeno, "tesskeno");
  for (const auto& t : {other->level_text, other->gem_text, other->credit_text})
    EXPECT_EQ(t->color(), white);
}

TEST_F(HudTest, CreditSizeIsChosenWhenBuiltAndKeptAsTheCeilingOfTheFittedFigure) {
  data->player.credits = 999999;
  // 999,999 is still built at size 28, while 1,000,000 below is built at 22, so the step lies at
  // the seventh digit.
  auto small = build(Parameter::typeGame);
  EXPECT_FLOAT_EQ(small->credit_size, 28);
  data->player.credits = 1000050;
  small->update();
  // Enough for the whole count: 51 credits take two steps of 25 and one of 1.
  advance(100);
  EXPECT_EQ(small->credit_text->text(), "1,000,050");
  EXPECT_FLOAT_EQ(small->credit_size, 28);
  // credit_size is only an upper limit. The longer figure may be drawn smaller so that it fits
  // credit_room, but it never grows past the size chosen at build time.
  EXPECT_LE(small->credit_text->options().size, 28);
  EXPECT_LE(small->credit_text->drawn_width(), small->credit_room + 0.5f);

  data->player.credits = 1000000;
  EXPECT_FLOAT_EQ(build(Parameter::typeGame)->credit_size, 22);
  data->player.credits = 100;
  EXPECT_FLOAT_EQ(build(Parameter::typeGame)->credit_text->options().size, 28);
}

TEST_F(HudTest, BuiltFromThePlayerRecordWithSeparators) {
  data->player.credits = 1234567;
  data->player.gems = 4321;
  data->player.level = 12;
  data->player.levelPercentage = 33;
  data->player.gemPercentage = 66;
  auto bar = build(Parameter::typeGame);
  EXPECT_EQ(bar->credit_text->text(), "1,234,567");
  EXPECT_EQ(bar->gem_text->text(), "4,321");
  EXPECT_EQ(bar->level_text->text(), "12");
  EXPECT_FLOAT_EQ(bar->level_text->x, 360 - 30 + 20);  // two digits: 20 from the badge's edge
  // The bar keeps its own copies of the level, percentages and gems. The meter tests below show
  // them moving on when a value rises.
  EXPECT_EQ(bar->level, 12);
  EXPECT_DOUBLE_EQ(bar->levelPercentage, 33);
  EXPECT_DOUBLE_EQ(bar->gemPercentage, 66);
  EXPECT_EQ(bar->gems, 4321);
}

// [SECTION] count-up ------------------------------------------------------------------------------

TEST_F(HudTest, CountsUpByTwentyFiveThenByOne) {
  auto bar = build(Parameter::typeGame);
  ASSERT_EQ(bar->credit_text->text(), "0");
  data->player.credits = 60;
  bar->update();
  EXPECT_EQ(bar->credit_text->text(), "0");  // the first step runs after coinSpeed ms
  std::vector<std::string> shown;
  // Reaching 60 takes twelve steps, two of 25 and ten of 1. The two extra rounds show that the
  // figure then stays put.
  for (int i = 0; i < 14; ++i) {
    advance(1);
    shown.push_back(bar->credit_text->text());
  }
  // At 50 only 10 are left, so another 25 would overshoot and the count goes on by ones.
  const std::vector<std::string> expected{"25", "50", "51", "52", "53", "54", "55",
                                          "56", "57", "58", "59", "60", "60", "60"};
  EXPECT_EQ(shown, expected);
  // The coin's animation is not cut off when the figure arrives; it is still running two rounds
  // later.
  EXPECT_TRUE(bar->coin->is_playing());
}

TEST_F(HudTest, AFallIsShownAtOnceInOneStep) {
  data->player.credits = 1000;
  auto bar = build(Parameter::typeGame);
  data->player.credits = 400;
  bar->update();
  advance(1);
  EXPECT_EQ(bar->credit_text->text(), "400");
  // The coin plays for a gain, not for a loss.
  EXPECT_FALSE(bar->coin->is_playing());
  advance(50);
  EXPECT_EQ(bar->credit_text->text(), "400");
}

TEST_F(HudTest, ASecondUpdateRunsFasterAndStillStopsAtTheCredits) {
  auto bar = build(Parameter::typeGame);
  data->player.credits = 200;
  bar->update();
  // The second call does not replace the first chain. Both add to the same figure, so one round
  // gives 25 + 25 = 50, and each must check the credits itself for the total to stop at 200.
  bar->update();
  advance(1);
  EXPECT_EQ(bar->credit_text->text(), "50");  // two chains stepped on the same figure
  advance(100);
  EXPECT_EQ(bar->credit_text->text(), "200");
}

TEST_F(HudTest, GemsAreShownAtTheFirstStepWithTheirAnimation) {
  auto bar = build(Parameter::typeGame);
  data->player.gems = 1500;
  bar->update();
  // update() leaves the gem figure alone; the first step of the count-up sets it in one go. That
  // step runs even here, where the credits have not changed.
  EXPECT_EQ(bar->gem_text->text(), "0");
  advance(1);
  EXPECT_EQ(bar->gem_text->text(), "1,500");
  EXPECT_TRUE(bar->gem_icon->is_playing());
}

TEST_F(HudTest, HideShowsTheCreditsAndEndsTheCountUp) {
  auto bar = build(Parameter::typeGame);
  data->player.credits = 1000;
  bar->update();
  advance(1);
  ASSERT_EQ(bar->credit_text->text(), "25");
  // hide() jumps to the full amount before ending the chain, so no half-counted figure is left in
  // the text.
  bar->hide();
  EXPECT_EQ(bar->credit_text->text(), "1,000");
  data->player.credits = 5000;  // a chain still running would count towards it
  advance(100);
  EXPECT_EQ(bar->credit_text->text(), "1,000");
}

TEST_F(HudTest, ARemovedBarStopsCounting) {
  auto bar = build(Parameter::typeGame);
  data->player.credits = 1000;
  bar->update();
  advance(1);
  // Unlike hide(), removal does not complete the figure: it stays at 25. The test's own pointer
  // keeps the bar alive, so its text can still be read afterwards.
  bar->remove_self();
  advance(100);
  EXPECT_EQ(bar->credit_text->text(), "25");
  bar->update();  // the post-play queue may still hold it
  advance(100);
  EXPECT_EQ(bar->credit_text->text(), "25");
}

TEST_F(HudTest, UpdateCreditSetsTheFigureAtOnce) {
  auto bar = build(Parameter::typeGame);
  // The figure comes from the argument; the record still holds 0 credits.
  bar->update_credit(1234567);
  EXPECT_EQ(bar->credit_text->text(), "1,234,567");
}

// [SECTION] meters --------------------------------------------------------------------------------

TEST_F(HudTest, UpdateSetsCoversAndLevelAtOnce) {
  auto bar = build(Parameter::typeGame);
  data->player.levelPercentage = 50;
  data->player.gemPercentage = 100;
  data->player.level = 2;
  // No time is advanced after this call, since covers and level are set inside update() itself,
  // not by the count-up steps. At 50 percent the cover is 125 * 0.5 = 62.5 wide, and at 100
  // percent it is gone.
  bar->update();
  EXPECT_FLOAT_EQ(bar->level_cover->width(), 62.5f);
  EXPECT_FLOAT_EQ(bar->gem_cover->width(), 0);
  EXPECT_EQ(bar->level_text->text(), "2");
}

TEST_F(HudTest, ALevelRiseKeepsTheNumbersOffsetAndPlaysWithALowerPercentage) {
  data->player.level = 9;
  data->player.levelPercentage = 80;
  auto bar = build(Parameter::typeGame);
  // The number's offset is fixed when the bar is built. Going from 9 to 10 keeps the one-digit
  // position, though a bar built at a two-digit level would start 4 points further left.
  const float x = bar->level_text->x;
  data->player.level = 10;
  // A new level normally starts at a low percentage. Going from 80 to 5 must still count as a rise
  // because the level went up.
  data->player.levelPercentage = 5;
  bar->update();
  EXPECT_EQ(bar->level_text->text(), "10");
  EXPECT_FLOAT_EQ(bar->level_text->x, x);
  EXPECT_TRUE(bar->level_frame->is_playing());
  EXPECT_TRUE(bar->level_meter->is_playing());
  EXPECT_EQ(bar->level, 10);
  EXPECT_DOUBLE_EQ(bar->levelPercentage, 5);
  EXPECT_FALSE(bar->gem_frame->is_playing());
}

TEST_F(HudTest, NoRiseNoMeterAnimation) {
  data->player.levelPercentage = 50;
  data->player.gemPercentage = 50;
  auto bar = build(Parameter::typeGame);
  data->player.levelPercentage = 40;  // a fall is set but not animated
  bar->update();
  EXPECT_FALSE(bar->level_frame->is_playing());
  EXPECT_FALSE(bar->gem_meter->is_playing());
  // The bar's own copy stays at 50 although the cover already shows 40 percent, 125 * 0.6 = 75.
  // Only a rise moves the copy on.
  EXPECT_DOUBLE_EQ(bar->levelPercentage, 50);
  EXPECT_FLOAT_EQ(bar->level_cover->width(), 75);
}

TEST_F(HudTest, AGemRisePlaysTheGemMeter) {
  auto bar = build(Parameter::typeGame);
  // Only the number of gems changes here, not gemPercentage, so a gain in gems is enough to start
  // the animation.
  data->player.gems = 3;
  bar->update();
  EXPECT_TRUE(bar->gem_frame->is_playing());
  EXPECT_TRUE(bar->gem_meter->is_playing());
  EXPECT_EQ(bar->gems, 3);
}

TEST_F(HudTest, AbsurdPercentagesKeepTheCoverWithinTheStrip) {
  data->player.gemPercentage = -20;
  data->player.levelPercentage = 250;
  auto bar = build(Parameter::typeGame);
  // Without limits, -20 percent would give a cover of 125 * 1.2 = 150, wider than the strip, and
  // 250 percent would give a negative width.
  EXPECT_FLOAT_EQ(bar->gem_cover->width(), 125);
  EXPECT_FLOAT_EQ(bar->level_cover->width(), 0);
}

// [SECTION] buttons -------------------------------------------------------------------------------

class HudButtons : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // Back and profile switch to the transition scene by name, so it must be registered before
    // either button is tapped.
    app::scene::transition::register_scene();
  }
};

TEST_F(HudButtons, BackGoesToTheLobbyThroughTheTransitionScene) {
  auto bar = build(Parameter::typeGame);
  tap(*bar->left_button->button);
  // The button leaves its destination in the record, while the current scene becomes the
  // transition. Both halves are checked because the switch needs both.
  EXPECT_EQ(data->scene, app::SceneRef("scene.lobby"));
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.transition");
}

TEST_F(HudButtons, ProfileGoesToTheProfileThroughTheTransitionScene) {
  auto bar = build(Parameter::typeLobby);
  tap(*bar->left_button->button);
  EXPECT_EQ(data->scene, app::SceneRef("scene.profile"));
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.transition");
}

TEST_F(HudButtons, StoreOpensTheStoreWithTheBarAndItsKind) {
  int calls = 0;
  app::Data* seen_data = nullptr;
  int seen_kind = 0;
  HudPtr seen_bar;
  app::view::hud::set_store_opener([&](app::Data& d, int kind, const HudPtr& h) {
    ++calls;
    seen_data = &d;
    seen_kind = kind;
    seen_bar = h;
  });
  auto bar = build(Parameter::typeKeno);
  tap(*bar->store_button->button);
  EXPECT_EQ(calls, 1);
  // Compares addresses: the opener must get the very record the bar was built from, not a copy.
  EXPECT_EQ(seen_data, data.get());
  EXPECT_EQ(seen_kind, Parameter::typeKeno);
  EXPECT_EQ(seen_bar, bar);
}

TEST_F(HudButtons, WithoutAStoreDialogTheStoreButtonDoesNothing) {
  auto bar = build(Parameter::typeGame);
  // No opener is installed in this test, so the tap meets an empty one and must pass without a
  // call.
  tap(*bar->store_button->button);
  EXPECT_EQ(platform::stage().top_layer()->num_children(), 0);
}

TEST_F(HudButtons, DisabledButtonsDoNothingWhileFiguresStillUpdate) {
  int calls = 0;
  app::view::hud::set_store_opener([&](app::Data&, int, const HudPtr&) { ++calls; });
  auto bar = build(Parameter::typeGame);
  bar->setEnabled(false);
  tap(*bar->store_button->button);
  tap(*bar->left_button->button);
  EXPECT_EQ(calls, 0);
  // SceneRef(0) is the untouched value, so the left button stored no destination either.
  EXPECT_EQ(data->scene, app::SceneRef(0));
  data->player.credits = 30;
  bar->update();
  // 30 credits need six steps, one of 25 and five of 1, so 20 rounds are ample.
  advance(20);
  EXPECT_EQ(bar->credit_text->text(), "30");
  bar->setEnabled(true);
  tap(*bar->store_button->button);
  EXPECT_EQ(calls, 1);
}

TEST_F(HudButtons, ModuleActionsUseTheRecordOfTheLastBar) {
  int calls = 0;
  HudPtr seen;
  app::view::hud::set_store_opener([&](app::Data&, int, const HudPtr& h) {
    ++calls;
    seen = h;
  });
  auto bar = build(Parameter::typeLobby);
  // The free functions below receive only a touch event, so the record and the bar must come from
  // state set beforehand, by build() and by this call.
  app().set_hudView(bar);
  platform::TouchEvent ev;
  EXPECT_TRUE(app::view::hud::openStoreDialog(ev));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, bar);
  EXPECT_TRUE(app::view::hud::profile(ev));
  EXPECT_EQ(data->scene, app::SceneRef("scene.profile"));
  // Replaces the destination that profile() has just stored, so the order of these calls matters
  // to the checks.
  EXPECT_TRUE(app::view::hud::back(ev));
  EXPECT_EQ(data->scene, app::SceneRef("scene.lobby"));
}

// A scene that builds a bar as the lobby does.
class HostScene : public platform::Scene {
 public:
  // Static because the registered factory makes the scene without arguments. It must be set before
  // goto_scene(), since create() dereferences it.
  static inline app::Data* record = nullptr;
  static inline HudPtr bar;
  void create(const platform::SceneEvent&) override {
    // The bar is not inserted by hand, as build() does it; init() alone has to place it in the
    // view of the scene being created.
    bar = app::view::hud::init(Parameter::typeLobby, *record);
  }
};

TEST_F(HudTest, ABarBuiltDuringASceneCreateGoesIntoThatScenesView) {
  HostScene::record = data.get();
  platform::scenes().register_scene("test.hud_host", [] { return std::make_unique<HostScene>(); });
  ASSERT_TRUE(platform::scenes().goto_scene("test.hud_host"));
  // Stops the test if create() never ran or gave no bar, before the next line dereferences it.
  ASSERT_TRUE(HostScene::bar);
  EXPECT_EQ(HostScene::bar->parent(), &platform::scenes().current_scene()->view());
  // The static pointer would otherwise keep the bar alive after the test and its record are gone.
  HostScene::bar.reset();
}

// [SECTION] what it looks like --------------------------------------------------------------------

TEST_F(HudTest, DrawsAcrossTheTopOfTheScreen) {
  data->player.credits = 1250000;
  data->player.gems = 42;
  data->player.level = 7;
  data->player.levelPercentage = 60;
  data->player.gemPercentage = 30;
  auto bar = build(Parameter::typeGame);
  // A point well below the bar gives the colour of the empty stage, the reference for the checks
  // that follow.
  const platform::Color bottom = pixel(480, 600);
  const platform::Color bar_pixel = pixel(480, 60);
  EXPECT_NE(bar_pixel, bottom);
  const auto dir = std::filesystem::temp_directory_path();
  // The picture is for looking at; the test checks only that it could be written.
  EXPECT_TRUE(renderer().save_png((dir / "brimvale-hud-game.png").string()));

  // The lobby's bar hangs lower, below the lobby's logo.
  bar->remove_self();
  auto lobby = build(Parameter::typeLobby);
  // The same point that lay inside the game bar must now be empty, because the lobby bar starts at
  // 88. This works only once the first bar has been removed.
  EXPECT_EQ(pixel(480, 60), bottom);
  EXPECT_NE(pixel(480, 140), bottom);
  EXPECT_TRUE(renderer().save_png((dir / "brimvale-hud-lobby.png").string()));
}

}  // namespace
