#include "engine/korvane-slot/5x5_generic/config.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "app/app_fixture.hpp"
#include "engine/korvane-slot/5x5_generic/gui.hpp"
#include "engine/slot_core/console_skin.hpp"
#include "parameter.hpp"
#include "platform/scene.hpp"
#include "scene/routing.hpp"

namespace {

namespace cfg = app::engine::korvane_slot::generic_5x5;
using nlohmann::json;

// A game record of `symbols` symbols for the title `index`.
json game_record(const std::string& index, int symbols) {
  json strip = json::array();
  for (int i = 0; i < 20; ++i) strip.push_back(i % symbols);
  json syms = json::array();
  for (int i = 0; i < symbols; ++i)
    syms.push_back({{"id", i}, {"display", "S" + std::to_string(i)}});
  json lines = json::array();
  for (int n = 0; n < 25; ++n) lines.push_back({5, 6, 7, 8, 9});
  return {{"id", 3},
          {"type", "slot"},
          {"index", index},
          {"line_count", 25},
          {"reel_column_count", 5},
          {"reel_row_count", 3},
          {"reel_list", {strip, strip, strip, strip, strip}},
          {"payline_list", lines},
          {"symbol_list", syms}};
}

TEST(KorvaneSlotConfig, GeometryFollowsTheRightScreenEdge) {
  struct Case {
    float game_r;
    float reel_x[5];
    float label_x;
  };
  for (const Case& c : {Case{960, {-284.33f, -146, 0, 146, 284.33f}, 370.46f},
                        Case{1048.89f, {-333.72f, -168.22f, 0, 168.22f, 333.72f}, 438.84f}}) {
    const auto config = cfg::build(c.game_r);
    for (int k = 0; k < 5; ++k) {
      EXPECT_NEAR(config->reel_position[k].x, c.reel_x[k], 0.01) << c.game_r << " reel " << k + 1;
      EXPECT_FLOAT_EQ(config->reel_position[k].y, -14);
    }
    EXPECT_NEAR(config->payline_position[0].x, -c.label_x, 0.01);   // line 1, left
    EXPECT_NEAR(config->payline_position[9].x, c.label_x, 0.01);    // line 10, right
    EXPECT_NEAR(config->payline_position[20].x, c.label_x, 0.01);   // line 21, right
    EXPECT_NEAR(config->payline_position[21].x, -c.label_x, 0.01);  // line 22, left
    // Cell 7: reel 2, middle row; cell 15: reel 5, bottom row.
    EXPECT_NEAR(config->symbol_position[6].x, c.reel_x[1], 0.01);
    EXPECT_FLOAT_EQ(config->symbol_position[6].y, -14);
    EXPECT_NEAR(config->symbol_position[14].x, c.reel_x[4], 0.01);
    EXPECT_FLOAT_EQ(config->symbol_position[14].y, 131);
    EXPECT_FLOAT_EQ(config->symbol_position[0].y, -159);
  }
  const auto config = cfg::build(960);
  EXPECT_EQ(config->line_color[15], config->line_color[11]);  // line 16 as line 12
  EXPECT_FLOAT_EQ(config->payline_position[24].y, -39);
  EXPECT_FLOAT_EQ(config->console.position_y, 230);
}

TEST(KorvaneSlotConfig, ArtTablesMarkTheirSpecialSymbols) {
  const auto config = cfg::build(960);
  const auto& bay = config->symbol_list.at("bayrunner");
  ASSERT_EQ(bay.size(), 13u);
  EXPECT_EQ(bay[6].file_for_reel(1), "ace.png");
  EXPECT_EQ(bay[6].frame_count, 62);
  EXPECT_TRUE(bay[12].scatter);
  for (const auto& s : bay) EXPECT_FALSE(s.wild || s.bonus);

  const auto& pel = config->symbol_list.at("pelmora");
  ASSERT_EQ(pel.size(), 12u);
  EXPECT_TRUE(pel[0].wild);
  EXPECT_TRUE(pel[1].scatter);
  EXPECT_TRUE(pel[2].bonus);
  EXPECT_EQ(pel[2].file_for_reel(1), "chest-1.png");
  EXPECT_EQ(pel[2].file_for_reel(5), "chest-5.png");
  EXPECT_EQ(pel[3].file_for_reel(4), "captain.png");
}

class KorvaneSlotTitles : public app_test::AppTest {};

TEST_F(KorvaneSlotTitles, TheConfigurationIsBuiltOnceForTheRun) {
  app::parameter().game_r = 960;
  const auto first = cfg::config();
  app::parameter().game_r = 1048.89f;
  EXPECT_EQ(cfg::config(), first);
  EXPECT_NEAR(cfg::config()->reel_position[0].x, -284.33, 0.01);
}

TEST_F(KorvaneSlotTitles, TitleCheckRefusesWhatCannotBeLaidOut) {
  struct Case {
    const char* name;
    std::string index;
    json game;
    bool accepted;
  };
  json four_rows = game_record("bayrunner", 13);
  four_rows["reel_row_count"] = 4;
  json other_index = game_record("pelmora", 12);
  const std::vector<Case> cases{
      {"bayrunner", "bayrunner", game_record("bayrunner", 13), true},
      {"pelmora", "pelmora", game_record("pelmora", 12), true},
      {"no table", "sandvault", game_record("sandvault", 13), false},
      {"table too long", "bayrunner", game_record("bayrunner", 12), false},
      {"table too short", "pelmora", game_record("pelmora", 13), false},
      {"record fails the check", "bayrunner", four_rows, false},
      {"record of another title", "bayrunner", other_index, false},
      {"unsafe key", "../bayrunner", game_record("../bayrunner", 13), false},
  };
  for (const Case& c : cases) EXPECT_EQ(cfg::accepts(c.index, c.game), c.accepted) << c.name;
}

TEST_F(KorvaneSlotTitles, RoutingAsksTheEngineAboutTheRecord) {
  platform::scenes().register_scene("engine.korvane-slot.main",
                                    [] { return std::make_unique<platform::Scene>(); });
  app::scene::routing::register_engine("engine.korvane-slot.main", cfg::accepts);
  EXPECT_EQ(app::scene::routing::playable_scene("slot", "bayrunner", game_record("bayrunner", 13)),
            "engine.korvane-slot.main");
  EXPECT_FALSE(
      app::scene::routing::playable_scene("slot", "bayrunner", game_record("bayrunner", 5)));
  EXPECT_FALSE(
      app::scene::routing::playable_scene("slot", "nosuchtitle", game_record("nosuchtitle", 13)));
}

TEST_F(KorvaneSlotTitles, TitleFilesStayInTheTitlesFolder) {
  auto config = cfg::build(960);
  config->game_path = "bayrunner";
  const auto file = config->title_file("image/ui/background.png");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->filename(), "background.png");
  EXPECT_FALSE(config->title_file("../../etc/passwd"));
  config->game_path = "..";
  EXPECT_FALSE(config->title_file("audio/intro.mp3"));
  config->nuv = &app::parameter();
  EXPECT_EQ(cfg::gui::slot_background_image(*config, 0, 0)->path(), "");
  EXPECT_EQ(cfg::gui::slot_reel_mask(*config), "");
}

TEST_F(KorvaneSlotTitles, SoundsAreLoadedOncePerPath) {
  auto config = cfg::build(960);
  config->game_path = "bayrunner";
  config->audio_init();
  const auto intro = config->audio.intro;
  ASSERT_TRUE(intro);
  EXPECT_NE(config->audio.bet_list[0], config->audio.bet_list[1]);
  config->audio_init();
  EXPECT_EQ(config->audio.intro, intro);
  EXPECT_FALSE(config->audio.bonus_list[0]);
  config->audio_bonus_init();
  EXPECT_TRUE(config->audio.bonus_list[0]);
  EXPECT_FALSE(config->audio.bonus_list[1]);
  EXPECT_TRUE(config->audio.bonus_list[4]);
  config->game_path = "pelmora";
  config->audio_init();
  EXPECT_NE(config->audio.intro, intro);
  EXPECT_TRUE(config->audio.bonus_list[2]);  // bonus sounds stay once loaded
}

TEST_F(KorvaneSlotTitles, SkinBuildsSymbolsAtTheirEntrysSize) {
  auto config = cfg::build(960);
  config->game_path = "bayrunner";
  config->nuv = &app::parameter();
  config->symbol = &config->symbol_list.at("bayrunner");
  const auto still = cfg::gui::symbol_image(*config, 7, "ace.png", 10, 20);
  EXPECT_FLOAT_EQ(still->width(), 128);
  EXPECT_FLOAT_EQ(still->x, 10);
  EXPECT_NE(still->path().find("bayrunner/image/symbols/ace.png"), std::string::npos);
  const auto anim = cfg::gui::symbol_sprite(*config, 7, "ace.png", 0, 0);
  EXPECT_FALSE(anim->is_playing());
  const auto button = app::engine::slot_core::console_skin::bet_button(5, 6, nullptr);
  EXPECT_EQ(button->default_image()->path(), "assets/console/bet-button-default.png");
}

}  // namespace
