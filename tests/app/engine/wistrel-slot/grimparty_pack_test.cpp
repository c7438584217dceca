// The grimparty pack: its geometry on two screen widths, its art list, the number columns on
// two screen heights, the console's layout and states with GAMBLE's fade, the LED, the sprite
// pass times and the frame data of its 17 sheets.

#include <algorithm>
#include <set>
#include <tuple>

#include "engine/wistrel-slot/grimparty/config.hpp"
#include "engine/wistrel-slot/grimparty/graphics/sheets.hpp"
#include "engine/wistrel-slot/grimparty/gui.hpp"
#include "engine/wistrel-slot/grimparty/lib/console.hpp"
#include "engine/wistrel-slot/grimparty/lib/led.hpp"
#include "engine/wistrel-slot/lib/pack.hpp"
#include "wistrel_fixture.hpp"

namespace wistrel_test {
namespace {

namespace gp_cfg = ws::grimparty::config;
namespace glib = ws::grimparty::lib;
namespace graphics = ws::grimparty::graphics;
using app::engine::slot_core::PlayMode;

// A grimparty record: strips of 13 over its 13 symbols, ten lines through the three rows.
json grim_record() {
  json strips = json::array();
  for (int k = 0; k < 5; ++k) {
    json s = json::array();
    // Steps of 3 round 13 symbols visit each one once, since 3 and 13 share no factor: strip 0
    // runs 0, 3, 6, 9, 12, 2 and so on. The k shifts each strip by one symbol.
    for (int i = 0; i < 13; ++i) s.push_back((i * 3 + k) % 13);
    strips.push_back(s);
  }
  json lines = json::array();
  for (int n = 0; n < 10; ++n) {
    json l = json::array();
    for (int k = 0; k < 5; ++k) l.push_back(((n + k) % 3) * 5 + k);
    lines.push_back(l);
  }
  json syms = json::array();
  // The symbol names are read from the pack, so the record keeps the same names in the same order
  // when the art list changes.
  const auto config = gp_cfg::build(960);
  for (const auto& s : config->symbol) syms.push_back({{"id", s.name}});
  return {{"id", 4},
          {"index", "grimparty"},
          {"type", "slot"},
          {"line_count", 10},
          {"reel_column_count", 5},
          {"reel_row_count", 3},
          {"reel_list", strips},
          {"payline_list", lines},
          {"symbol_list", syms}};
}

class GrimpartyTest : public WistrelTest {
 protected:
  void SetUp() override {
    WistrelTest::SetUp();
    // Pack and record are both in place before a test calls enter(), which needs them to open the
    // title.
    gp_cfg::register_pack();
    data->game = grim_record();
  }
};

// [SECTION] configuration -------------------------------------------------------------------

TEST(GrimpartyConfig, GeometryFollowsTheScreensRightEdge) {
  struct Case {
    float game_r;
    float reel_x[5];
    float xs, xe;
  };
  // Widening the edge by 88 moves each reel by its own share: the first by 48.889 (88 / 1.8), the
  // second by 22 (88 / 4), the middle one not at all. The line starts move by 67.692 (88 / 1.3).
  const Case cases[] = {
      {960, {-287.333f, -146, 0, 147, 289.333f}, -354.462f, 353.462f},
      {1048, {-336.222f, -168, 0, 169, 338.222f}, -422.154f, 421.154f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game_r);
    const auto cfg = gp_cfg::build(c.game_r);
    EXPECT_TRUE(cfg->INTRO);
    EXPECT_TRUE(cfg->GAMBLE);
    EXPECT_FALSE(cfg->GAMBLE_AFTER_FREESPINS);
    for (std::size_t k = 0; k < 5; ++k) {
      EXPECT_NEAR(cfg->reel_position[k].x, c.reel_x[k], 0.01) << k;
      EXPECT_FLOAT_EQ(cfg->reel_position[k].y, -83);
    }
    // These are offsets from the reel's y. With the reel at -83 the rows stand at -183, -47 and
    // 85.
    EXPECT_EQ(cfg->symbol_line, (std::vector<float>{-100, 36, 168}));
    EXPECT_FLOAT_EQ(cfg->SYMBOL_ENTER, -242);
    EXPECT_FLOAT_EQ(cfg->SYMBOL_EXIT, 296);
    ASSERT_EQ(cfg->symbol_position.size(), 15u);
    // Positions run row by row, so index 14 is 2 * 5 + 4, the last reel in the bottom row.
    EXPECT_NEAR(cfg->symbol_position[14].x, c.reel_x[4], 0.01);
    EXPECT_FLOAT_EQ(cfg->symbol_position[14].y, -83 + 168);
    ASSERT_EQ(cfg->payline_position_start.size(), 10u);
    ASSERT_EQ(cfg->payline_position_end.size(), 10u);
    // Line 10 starts at y 120 and ends at y -215, a point long at each end.
    const auto& start = cfg->payline_position_start[9];
    const auto& end = cfg->payline_position_end[9];
    EXPECT_NEAR(start[0].x, c.xs, 0.01);
    EXPECT_NEAR(start[1].x, c.xs + 1, 0.01);
    EXPECT_FLOAT_EQ(start[0].y, 120);
    EXPECT_NEAR(end[0].x, c.xe, 0.01);
    EXPECT_NEAR(end[1].x, c.xe + 1, 0.01);
    EXPECT_FLOAT_EQ(end[1].y, -215);
    EXPECT_FLOAT_EQ(cfg->line_padding[1].y, 32);
    // Colour channels are kept as fractions of 255: 0x43 is 67, stored as about 0.263.
    EXPECT_NEAR(cfg->line_color[0].r, 0x43 / 255.f, 1e-5);
    EXPECT_NEAR(cfg->line_color[0].b, 0xC8 / 255.f, 1e-5);
    EXPECT_NEAR(cfg->line_color[9].g, 0x4F / 255.f, 1e-5);
  }
}

TEST(GrimpartyConfig, TheArtListHasThirteenSymbolsInRecordOrder) {
  const auto cfg = gp_cfg::build(960);
  ASSERT_EQ(cfg->symbol.size(), 13u);
  const auto& wild = cfg->symbol[0];
  EXPECT_TRUE(wild.wild);
  EXPECT_EQ(wild.filename, std::vector<std::string>{"x_wild.png"});
  EXPECT_EQ(std::tie(wild.width, wild.height), std::make_tuple(168, 128));
  EXPECT_FLOAT_EQ(wild.paddingX, -18);
  EXPECT_FLOAT_EQ(cfg->symbol[2].paddingY, -10);
  EXPECT_EQ(cfg->symbol[2].width, 127);
  EXPECT_EQ(cfg->symbol[3].sheet_options, std::vector<std::string>{"wreath"});
  EXPECT_TRUE(cfg->symbol[12].scatter);
  EXPECT_EQ(cfg->symbol[12].filename, std::vector<std::string>{"t_scat.png"});
  // These are the frames played, not the frames in the sheet: the dog plays 17 of its 33. Changing
  // a sheet therefore does not change these numbers by itself.
  const int frames[13] = {32, 17, 33, 17, 17, 33, 22, 16, 17, 17, 17, 17, 32};
  for (std::size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(cfg->symbol[i].frame_count, frames[i]) << i;
    EXPECT_FALSE(cfg->symbol[i].loop) << "every animation repeats";
    // Checks both ways at once: the first and last symbols are special, and no symbol between them
    // is.
    EXPECT_EQ(cfg->symbol[i].wild || cfg->symbol[i].scatter, i == 0 || i == 12) << i;
  }
}

TEST_F(GrimpartyTest, RoutingTakesTheRecordThroughThePack) {
  EXPECT_TRUE(ws::lib::accepts("grimparty", grim_record()));
  json four_rows = grim_record();
  // Only one count differs from the accepted record in each copy, so the refusal must come from
  // that count.
  four_rows["reel_row_count"] = 4;
  EXPECT_FALSE(ws::lib::accepts("grimparty", four_rows));
  json twenty = grim_record();
  twenty["line_count"] = 20;
  EXPECT_FALSE(ws::lib::accepts("grimparty", twenty));
}

// [SECTION] skin ----------------------------------------------------------------------------

TEST(GrimpartySkin, NumberColumnsFollowTheRightEdgeAndStretchByTheHeightFactor) {
  struct Case {
    float game_r, k;
    platform::Point left, right;
  };
  // The height factor touches only y: going from 1 to 1.125 lowers the left column by 2.5 and the
  // right one by 7.5. The screen's edge touches only x, by 88 / 1.3 = 67.692 on either side.
  const Case cases[] = {
      {960, 1, {-383.462f, -28}, {384.462f, -61}},
      {960, 1.125f, {-383.462f, -30.5f}, {384.462f, -68.5f}},
      {1048, 1, {-451.154f, -28}, {452.154f, -61}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.game_r << " " << c.k);
    const auto l = ws::grimparty::gui::Gui::left_numbers_at(c.game_r, c.k);
    const auto r = ws::grimparty::gui::Gui::right_numbers_at(c.game_r, c.k);
    EXPECT_NEAR(l.x, c.left.x, 0.01);
    EXPECT_NEAR(l.y, c.left.y, 0.01);
    EXPECT_NEAR(r.x, c.right.x, 0.01);
    EXPECT_NEAR(r.y, c.right.y, 0.01);
  }
}

TEST_F(GrimpartyTest, ColumnsStretchOnATallerScreen) {
  for (const float h : {640.f, 720.f}) {
    SCOPED_TRACE(h);
    // The height is a global setting, so it has to be set before anything is built from it. At 720
    // the factor is 720 / 640 = 1.125, which makes the y scale 0.9 while x stays at 0.8.
    app::parameter().screen_h = h;
    auto cfg = gp_cfg::build(960);
    cfg->game_path = "grimparty";
    ws::grimparty::gui::Gui gui(*cfg);
    const auto left = gui.reelline_left_numbers();
    EXPECT_FLOAT_EQ(left->x_scale, 0.8f);
    EXPECT_FLOAT_EQ(left->y_scale, 0.8f * h / 640);
  }
}

TEST_F(GrimpartyTest, SpritesPassInTwoSecondsFromFifteenFramesAndPlayOnlyTheirFrameCount) {
  const auto cfg = gp_cfg::build(960);
  ws::lib::TitleSymbol art;
  // The time is for a whole pass, not for a frame. 14 and 15 sit on either side of the switch from
  // the short pass to the long one.
  art.frame_count = 14;
  EXPECT_EQ(ws::grimparty::gui::Gui::symbol_sequence(*cfg, art).time, 600);
  art.frame_count = 15;
  EXPECT_EQ(ws::grimparty::gui::Gui::symbol_sequence(*cfg, art).time, 2000);
  // The dog plays 17 of its sheet's 33 frames.
  const auto dog = ws::grimparty::gui::Gui::symbol_sequence(*cfg, cfg->symbol[1]);
  EXPECT_EQ(dog.count, 17);
  EXPECT_EQ(dog.start, 1);
  // Zero means repeat without end, in line with the art list's loop flag being false for every
  // symbol.
  EXPECT_EQ(dog.loop_count, 0);
  EXPECT_EQ(graphics::find("dog")->frames.size(), 33u);
}

TEST_F(GrimpartyTest, TheWreathWithoutFrameDataStandsStill) {
  auto cfg = gp_cfg::build(960);
  // The path is filled in by hand, as no scene has loaded the title here and the skin builds its
  // image paths from it.
  cfg->game_path = "grimparty";
  ws::grimparty::gui::Gui gui(*cfg);
  // Symbol ids count from 1, so 4 is the art list's entry 3. That entry names a sheet for which
  // there is no frame data, and a usable object must still come back.
  const auto wreath = gui.symbol_sprite(4, "wreath.png", 10, 20, 1);
  ASSERT_TRUE(wreath);
  EXPECT_FLOAT_EQ(wreath->x, 10);
  const auto dog = gui.symbol_sprite(2, "dog.png", 0, 0, 1);
  EXPECT_FLOAT_EQ(dog->x_scale, 0.8f);
}

TEST_F(GrimpartyTest, BannerLinesAndAnUnknownKind) {
  auto cfg = gp_cfg::build(960);
  cfg->game_path = "grimparty";
  ws::grimparty::gui::Gui gui(*cfg);
  const auto begin = gui.banner_info("freespin_begin", {std::nullopt, 15});
  EXPECT_EQ(begin->num_children(), 3);
  EXPECT_FLOAT_EQ(begin->x, 480);
  EXPECT_FLOAT_EQ(begin->y, 220);
  // An unknown kind gives an empty group at the origin, not a null, so a caller can handle the
  // result like any other banner.
  const auto none = gui.banner_info("jackpot", {});
  EXPECT_EQ(none->num_children(), 0);
  EXPECT_FLOAT_EQ(none->x, 0);
}

// [SECTION] console and LED -----------------------------------------------------------------

TEST(GrimpartyConsoleLayout, PiecesFollowTheScreensEdgeAndHeight) {
  struct Case {
    float W, s;
    platform::Point play, bet_total_text, win_text, gamble, bet_line;
  };
  // Width and height act apart. GAMBLE's x is W / 4 + 40, which gives 280 and 302, while the
  // factor 1.125 lowers it from -69 to -84. SPIN's y stays at 30 in all three cases.
  const Case cases[] = {
      {960, 1, {338, 30}, {-338.333f, -56}, {348.333f, -56}, {280, -69}, {-125, 44}},
      {1048, 1, {402, 30}, {-399.722f, -56}, {399.722f, -56}, {302, -69}, {-147, 44}},
      {960,
       1.125f,
       {338, 30},
       {-338.333f, -72.25f},
       {348.333f, -72.25f},
       {280, -84},
       {-125, 36.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << " " << c.s);
    const auto p = glib::console::layout_places(c.W, c.s);
    for (const auto& [got, want] :
         {std::pair{p.play_button, c.play}, std::pair{p.bet_total_text, c.bet_total_text},
          std::pair{p.win_text, c.win_text}, std::pair{p.gamble, c.gamble},
          std::pair{p.bet_line, c.bet_line}}) {
      EXPECT_NEAR(got.x, want.x, 0.01);
      EXPECT_NEAR(got.y, want.y, 0.01);
    }
    // The boost button keeps a fixed distance from the right edge, at 400 and 488, and the bet
    // text does not move with the width at all.
    EXPECT_FLOAT_EQ(p.boost_button.x, c.W - 560);
    EXPECT_FLOAT_EQ(p.bet_text.x, -113);
  }
}

TEST_F(GrimpartyTest, TheConsoleStartsEnabledWithAutoAndGambleHiddenAndShowsProducts) {
  enter();
  auto& c = console();
  EXPECT_FALSE(c.play_auto());
  for (const auto* b : {&c.bet_button, &c.payline_button, &c.bet_max_button, &c.play_button})
    EXPECT_TRUE((*b)->enabled);
  EXPECT_FALSE(c.auto_button->enabled);
  EXPECT_FALSE(c.auto_button->view->visible);
  EXPECT_FALSE(c.gamble_button->view->visible);
  // GAMBLE is kept back by being hidden, not by being disabled, so showing it is enough to make it
  // usable.
  EXPECT_TRUE(c.gamble_button->enabled);
  EXPECT_FALSE(c.freespins_text.view->visible);
  c.bet_total_update(10, 10);
  EXPECT_EQ(led_text(*c.bet_total_widget), "100");
  c.win_update(12500);
  EXPECT_EQ(led_text(*c.win_widget), "12500");

  // Locking leaves AUTO and GAMBLE alone; auto mode shows AUTO over SPIN.
  c.play_mode(PlayMode::Auto);
  c.disable();
  EXPECT_FALSE(c.play_button->enabled);
  EXPECT_TRUE(c.auto_button->enabled);
  EXPECT_TRUE(c.gamble_button->enabled) << "GAMBLE is never disabled";
  c.freespin_mode_on();
  EXPECT_FALSE(c.play_button->view->visible);
  EXPECT_FALSE(c.auto_button->view->visible);
  EXPECT_TRUE(c.freespins_text.view->visible);
  // Free spins hide both buttons but do not forget the mode. Leaving them brings back AUTO, and
  // only auto_() below ends auto mode.
  c.freespin_mode_off();
  EXPECT_TRUE(c.auto_button->view->visible) << "back in auto mode";
  c.auto_();
  EXPECT_FALSE(c.auto_button->view->visible);
}

TEST_F(GrimpartyTest, GambleFadesInLinearlyOverFourHundredMsWhereItStands) {
  enter();
  auto& c = console();
  const auto& view = c.gamble_button->view;
  // The position is copied before the fade, since the view is shared and a later read would only
  // compare it with itself.
  const float x = view->x, y = view->y;
  EXPECT_FLOAT_EQ(x, 960.f / 4 + 40);
  EXPECT_FLOAT_EQ(view->x_scale, 0.8f);
  c.gamble_button_show(true);
  EXPECT_TRUE(view->visible);
  EXPECT_FLOAT_EQ(view->alpha, 0);
  advance(200);
  // Halfway through 400 ms. The tolerance of 0.06 allows for 24 ms of frame timing, yet a curved
  // fade well off the middle would fail.
  EXPECT_NEAR(view->alpha, 0.5, 0.06);
  advance(250);
  EXPECT_FLOAT_EQ(view->alpha, 1);
  EXPECT_FLOAT_EQ(view->x, x) << "no flight";
  EXPECT_FLOAT_EQ(view->y, y);
  c.gamble_button_show(false);
  EXPECT_FALSE(view->visible);
}

TEST_F(GrimpartyTest, AnLedBlanksShowsZeroAndSevenDigitsAndDrawsNoBackground) {
  int made = 0;
  for (const char* kind : {"bet_line", "win", "default"}) {
    SCOPED_TRACE(kind);
    auto led = glib::led::new_({kind, 6, 0, 0, 97, 72,
                                [&made](float, float) {
                                  ++made;
                                  return platform::display::new_group(nullptr);
                                },
                                25});
    EXPECT_EQ(led_text(*led), "");
    led->set(0);
    // Zero is a value and must be drawn; only clear() and a new LED are blank.
    EXPECT_EQ(led_text(*led), "0");
    led->set(1234567);
    EXPECT_EQ(led_text(*led), "1234567");
    led->clear();
    EXPECT_EQ(led_text(*led), "");
    // The text is the view's single child. The counter checked after the loop also shows that the
    // background maker was never called for any of the three kinds.
    EXPECT_EQ(led->view()->num_children(), 1);
  }
  EXPECT_EQ(made, 0);
  const auto at = glib::led::text_position("freespin", -88);
  EXPECT_NEAR(at.x, 95, 0.01);
  EXPECT_FLOAT_EQ(at.y, 12);
  EXPECT_FLOAT_EQ(glib::led::text_position("bet_total", 0).y, 12);
  EXPECT_FLOAT_EQ(glib::led::text_position("bet_line", 0).x, 12);
}

TEST_F(GrimpartyTest, ASmallButtonTakesAReleaseUpToItsEllipseOnItsMiddleLine) {
  auto cfg = gp_cfg::build(960);
  cfg->game_path = "grimparty";
  ws::grimparty::gui::Gui gui(*cfg);
  int released = 0;
  auto b = gui.bet_button(480, 320, [&](const platform::TouchEvent&) { ++released; });
  // The button must be on the stage and enabled before the presses, or no touch would reach it and
  // the second check would pass for the wrong reason.
  platform::stage().top_layer()->insert(b->view);
  glib::button::enable(*b, true);
  int t = press({480, 320});
  release(t, {480 + 102, 320});
  EXPECT_EQ(released, 1) << "70 x 71 picture, 102 off centre";
  t = press({480, 320});
  // One point further out than the release that counted, and on the other side. The total stays at
  // 1, which pins the limit between 102 and 103.
  release(t, {480 - 103, 320});
  EXPECT_EQ(released, 1);
}

// [SECTION] frame data ----------------------------------------------------------------------

TEST_F(GrimpartyTest, EverySheetHasItsCountsSizesSharingAndNames) {
  // pictures counts the different rectangles, and closes says that the last frame repeats the
  // first. The ace has 22 frames cut from 16 pictures; the dog has 33 of each and does not close.
  struct Row {
    const char* name;
    int frames, pictures, w, h;
    bool closes;
    const char* first_name;
  };
  const Row rows[] = {
      {"x_wild", 32, 32, 1634, 650, false, "GP_wild_00000"},
      {"dog", 33, 33, 1784, 488, false, "GP_dog_lng_00000"},
      {"brain", 33, 32, 1693, 488, true, "GP_brain_lng_00000"},
      {"zombie", 34, 33, 1784, 488, true, "GP_head_lng _00000"},
      {"present", 33, 30, 1622, 488, true, "GP_box_lng_00000"},
      {"ace", 22, 16, 974, 488, true, "GP_a_00000"},
      {"king", 16, 14, 812, 488, false, "GP_k_00000"},
      {"queen", 17, 10, 1622, 164, true, "GP_q_00000"},
      {"jack", 17, 12, 1946, 164, true, "GP_j_00000"},
      {"ten", 17, 14, 812, 488, true, "GP_10_00000"},
      {"nine", 17, 12, 1946, 164, true, "GP_9_00000"},
      {"t_scat", 32, 32, 1784, 488, false, "GP_scatter_00000"},
      {"logo", 19, 18, 1208, 854, true, "!GP_logo_00000"},
      {"cards_big", 4, 4, 562, 203, false, "GP_Cards_clubs_big"},
      {"cards_small", 4, 4, 54, 298, false, "GP_Cards_clubs_small"},
      {"cards_wrapper_big", 2, 2, 282, 203, false, "GP_Cards_back_black_big"},
      {"cards_wrapper_small", 2, 2, 54, 150, false, "GP_Cards_back_black_small"},
  };
  // Together with the lookup of each of the 17 rows, this count shows that no sheet exists beyond
  // the table.
  EXPECT_EQ(graphics::sheet_names().size(), 17u);
  EXPECT_EQ(graphics::find("wreath"), nullptr) << "no wreath is invented";
  const auto same = [](const platform::SheetFrame& a, const platform::SheetFrame& b) {
    return std::tie(a.x, a.y, a.width, a.height) == std::tie(b.x, b.y, b.width, b.height);
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const graphics::Sheet* s = graphics::find(r.name);
    ASSERT_TRUE(s);
    // The sheet returns itself, so the same object serves where a module with getSheet() is
    // expected; a copy would have another address.
    EXPECT_EQ(&s->getSheet(), s);
    ASSERT_EQ(s->frames.size(), static_cast<std::size_t>(r.frames));
    EXPECT_EQ(s->sheetContentWidth, r.w);
    EXPECT_EQ(s->sheetContentHeight, r.h);
    std::set<std::tuple<int, int, int, int>> rects;
    for (const auto& f : s->frames) {
      // Equal rectangles fall together in the set, so its size is the number of pictures really
      // stored.
      rects.insert({f.x, f.y, f.width, f.height});
      EXPECT_GE(f.x, 0);
      EXPECT_GE(f.y, 0);
      EXPECT_LE(f.x + f.width, r.w);
      EXPECT_LE(f.y + f.height, r.h);
    }
    EXPECT_EQ(rects.size(), static_cast<std::size_t>(r.pictures)) << "duplicates share";
    EXPECT_EQ(same(s->frames.back(), s->frames.front()), r.closes);
    ASSERT_EQ(s->frameIndex.size(), s->frames.size());
    // Names map to frame numbers from 1, while the frames vector counts from 0. A name must match
    // to the letter, including the space inside the zombie's.
    EXPECT_EQ(s->getFrameIndex(r.first_name), 1);
    EXPECT_EQ(s->getFrameIndex("GP_nothing"), std::nullopt);
  }
  // Zombie closes only on its last frame, beyond the 17 it plays.
  const graphics::Sheet* zombie = graphics::find("zombie");
  // Index 16 is the 17th frame, the last one the zombie plays, so its repeated pass jumps back to
  // a different picture.
  EXPECT_FALSE(same(zombie->frames[16], zombie->frames[0]));
  // Cards in fixed order; the backs black then red.
  const graphics::Sheet* cards = graphics::find("cards_small");
  // The order must agree with suit_frame(), where "d" gives 2 and "s" gives 4, or the gamble would
  // show the wrong card.
  EXPECT_EQ(cards->getFrameIndex("GP_Cards_diamonds_small"), 2);
  EXPECT_EQ(cards->getFrameIndex("GP_Cards_spades_small"), 4);
  EXPECT_EQ(graphics::find("cards_wrapper_big")->getFrameIndex("GP_Cards_back_red_big"), 2);
  EXPECT_EQ(graphics::find("logo")->getFrameIndex("!GP_logo_00018"), 19);
  // Only the brain is trimmed, within its ranges, restored to 159 x 160.
  for (const auto& f : graphics::find("brain")->frames) {
    EXPECT_GE(f.width, 148);
    EXPECT_LE(f.width, 154);
    EXPECT_GE(f.height, 139);
    EXPECT_LE(f.height, 160);
    // The rectangle holds only the trimmed picture, and the source size says how large the full
    // frame was. A source width of 0, as on the dog, marks a frame without trimming.
    EXPECT_EQ(f.source_width, 159);
    EXPECT_EQ(f.source_height, 160);
  }
  EXPECT_EQ(graphics::find("dog")->frames[0].source_width, 0) << "untrimmed";
}

}  // namespace
}  // namespace wistrel_test
