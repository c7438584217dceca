/*
 * Checks the 5x5 configuration from its numbers up to its use by the app: reel, label and cell
 * positions for two screen widths, the art tables, the check that accepts or refuses a game
 * record, routing, title file paths, sounds and the symbol images. The record helpers derive a
 * matching record from a title's own art table, and the refusal cases then spoil one aspect of it
 * at a time. Most tests work on a configuration from build(), which they may alter freely, while
 * config() hands out a shared one. The gui helpers are called only after game_path and nuv have
 * been set.
 */
#include "engine/korvane-slot/5x5_generic/config.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "engine/korvane-slot/5x5_generic/gui.hpp"
#include "engine/slot_core/console_skin.hpp"
#include "parameter.hpp"
#include "platform/scene.hpp"
#include "scene/routing.hpp"

namespace {

namespace cfg = app::engine::korvane_slot::generic_5x5;
using nlohmann::json;

// The symbol ids of the title's art table, in its order.
std::vector<std::string> art_names(const std::string& index) {
  std::vector<std::string> out;
  const auto config = cfg::build(960);
  // at() throws for a title without an art table, which is why the "no table" case below borrows
  // the names of bayrunner.
  for (const auto& s : config->symbol_list.at(index)) out.push_back(s.name);
  return out;
}

// A game record for the title `index` with the symbols `names`.
json game_record(const std::string& index, const std::vector<std::string>& names) {
  // The names must not be empty, because their count is the divisor for the strip. Five names give
  // 0 to 4 four times over, so a shortened record still has only strip numbers below its symbol
  // count.
  const int symbols = static_cast<int>(names.size());
  json strip = json::array();
  for (int i = 0; i < 20; ++i) strip.push_back(i % symbols);
  json syms = json::array();
  for (const std::string& name : names) syms.push_back({{"id", name}, {"display", name}});
  json lines = json::array();
  // All lines share the same five cells; what has to agree is the 25 with line_count and the five
  // cells with the column count.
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

// A record for `index` whose symbols are its art table's.
json game_record(const std::string& index) {
  // Names, count and order all come from the table, so such a record matches its art until a test
  // changes it.
  return game_record(index, art_names(index));
}

// The right edge moves by 88.89 between the two cases. The inner reels follow by a quarter of that
// (146 to 168.22), the outer ones by 49.39, and the middle reel stays at 0. Heights do not depend
// on the width.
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
      // The expected values are rounded to two decimals, hence the tolerance.
      EXPECT_NEAR(config->reel_position[k].x, c.reel_x[k], 0.01) << c.game_r << " reel " << k + 1;
      EXPECT_FLOAT_EQ(config->reel_position[k].y, -14);
    }
    EXPECT_NEAR(config->payline_position[0].x, -c.label_x, 0.01);   // line 1, left
    EXPECT_NEAR(config->payline_position[9].x, c.label_x, 0.01);    // line 10, right
    EXPECT_NEAR(config->payline_position[20].x, c.label_x, 0.01);   // line 21, right
    EXPECT_NEAR(config->payline_position[21].x, -c.label_x, 0.01);  // line 22, left
    // Cell 7: reel 2, middle row; cell 15: reel 5, bottom row.
    EXPECT_NEAR(config->symbol_position[6].x, c.reel_x[1], 0.01);
    // The cell index is row * 5 + reel, all from zero: 6 is row 1, reel 1, and 14 is row 2, reel
    // 4. Rows lie 145 apart, at -159, -14 and 131.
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

TEST(KorvaneSlotConfig, EveryArtEntryCanBeDrawnOnEveryReel) {
  const auto config = cfg::build(960);
  for (const auto& [index, table] : config->symbol_list) {
    SCOPED_TRACE(index);
    std::vector<std::string> names;
    int bonus_entries = 0;
    for (const cfg::TitleSymbol& s : table) {
      SCOPED_TRACE(s.name);
      EXPECT_FALSE(s.name.empty());
      // The name is counted before it is added, so any hit is an earlier entry of the same table.
      EXPECT_EQ(std::count(names.begin(), names.end(), s.name), 0) << "two entries, one name";
      names.push_back(s.name);
      // The sheet holds every frame at the entry's size.
      ASSERT_GT(s.width, 0);
      ASSERT_GT(s.height, 0);
      // Columns times rows must reach the frame count: a sheet four frames wide and three high can
      // hold up to 12. The ASSERTs above end the test before a zero size gets into this division.
      EXPECT_GE((s.width_total / s.width) * (s.height_total / s.height), s.frame_count);
      std::vector<std::string> files;
      for (int reel = 1; reel <= 5; ++reel) files.push_back(s.file_for_reel(reel));
      for (const std::string& f : files) EXPECT_TRUE(f.ends_with(".png")) << f;
      // The bonus symbol has its own picture on each reel; the others one for all.
      const auto distinct = std::set<std::string>(files.begin(), files.end()).size();
      EXPECT_EQ(distinct, s.bonus ? 5u : 1u);
      bonus_entries += s.bonus ? 1 : 0;
    }
    // A title may do without a bonus symbol, but two would be an error in its table.
    EXPECT_LE(bonus_entries, 1);
  }
}

// Reels count from 1, so reel 3 takes the third name, while 0 and 6 lie just outside either end.
// An entry without any file names gives an empty string instead of reading past the list.
TEST(KorvaneSlotConfig, AFileOutsideTheReelsFallsBackToTheFirst) {
  cfg::TitleSymbol bonus;
  bonus.filename = {"b-1.png", "b-2.png", "b-3.png", "b-4.png", "b-5.png"};
  EXPECT_EQ(bonus.file_for_reel(3), "b-3.png");
  EXPECT_EQ(bonus.file_for_reel(0), "b-1.png");
  EXPECT_EQ(bonus.file_for_reel(6), "b-1.png");
  EXPECT_EQ(cfg::TitleSymbol{}.file_for_reel(1), "");
}

// The engine's title packs are in the registry, as the app's registration puts them.
class KorvaneSlotTitles : public app_test::AppTest {
 protected:
  void SetUp() override { cfg::register_packs(); }
};

TEST_F(KorvaneSlotTitles, TheConfigurationIsBuiltOnceForTheRun) {
  app::parameter().game_r = 960;
  const auto first = cfg::config();
  app::parameter().game_r = 1048.89f;
  EXPECT_EQ(cfg::config(), first);
  // Still the position for 960; a rebuild for the new width would give -333.72.
  EXPECT_NEAR(cfg::config()->reel_position[0].x, -284.33, 0.01);
}

TEST_F(KorvaneSlotTitles, TitleCheckRefusesWhatCannotBeLaidOut) {
  struct Case {
    const char* name;
    std::string index;
    json game;
    bool accepted;
  };
  json four_rows = game_record("bayrunner");
  four_rows["reel_row_count"] = 4;
  json other_index = game_record("pelmora");
  auto names = art_names("pelmora");
  // The case names describe the table relative to the record: dropping the record's last symbol
  // makes the table too long, and appending one below makes it too short.
  const auto shorter = std::vector<std::string>(names.begin(), names.end() - 1);
  auto longer = names;
  longer.push_back("anchor");
  auto swapped = names;
  // Names and count stay the same, so only a comparison position by position can refuse this
  // record.
  std::swap(swapped[1], swapped[3]);
  auto renamed = names;
  // Count and order of the rest are kept, leaving one unknown name as the only difference.
  renamed[3] = "crown";
  const std::vector<Case> cases{
      {"bayrunner", "bayrunner", game_record("bayrunner"), true},
      {"pelmora", "pelmora", game_record("pelmora"), true},
      {"no table", "sandvault", game_record("sandvault", art_names("bayrunner")), false},
      {"table too long", "pelmora", game_record("pelmora", shorter), false},
      {"table too short", "pelmora", game_record("pelmora", longer), false},
      {"symbols in another order", "pelmora", game_record("pelmora", swapped), false},
      {"a symbol the art does not draw", "pelmora", game_record("pelmora", renamed), false},
      {"record fails the check", "bayrunner", four_rows, false},
      {"record of another title", "bayrunner", other_index, false},
      {"unsafe key", "../bayrunner", game_record("../bayrunner", art_names("bayrunner")), false},
  };
  for (const Case& c : cases) EXPECT_EQ(cfg::accepts(c.index, c.game), c.accepted) << c.name;
}

TEST_F(KorvaneSlotTitles, RoutingAsksTheEngineAboutTheRecord) {
  platform::scenes().register_scene("engine.korvane-slot.main",
                                    [] { return std::make_unique<platform::Scene>(); });
  // The engine registers its scene name together with accepts, and playable_scene gives that name
  // only for a record the check takes. Five symbols against the full table, or a title with no
  // table, give an empty result.
  app::scene::routing::register_engine("engine.korvane-slot.main", cfg::accepts);
  const auto names = art_names("bayrunner");
  EXPECT_EQ(app::scene::routing::playable_scene("slot", "bayrunner", game_record("bayrunner")),
            "engine.korvane-slot.main");
  EXPECT_FALSE(app::scene::routing::playable_scene(
      "slot", "bayrunner",
      game_record("bayrunner", std::vector<std::string>(names.begin(), names.begin() + 5))));
  EXPECT_FALSE(app::scene::routing::playable_scene("slot", "nosuchtitle",
                                                   game_record("nosuchtitle", names)));
}

TEST_F(KorvaneSlotTitles, TitleFilesStayInTheTitlesFolder) {
  auto config = cfg::build(960);
  config->game_path = "bayrunner";
  const auto file = config->title_file("image/ui/background.png");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->filename(), "background.png");
  EXPECT_FALSE(config->title_file("../../etc/passwd"));
  // The file name is harmless this time, so the refusal comes from the title folder itself.
  config->game_path = "..";
  EXPECT_FALSE(config->title_file("audio/intro.mp3"));
  config->nuv = &app::parameter();
  // With a refused folder the helper still returns an image object, only with an empty path, so it
  // can be dereferenced here; the mask is likewise an empty string.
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
  // A repeated call with an unchanged game_path keeps the handle already loaded.
  EXPECT_EQ(config->audio.intro, intro);
  // audio_init leaves the bonus sounds out; they need the separate call below.
  EXPECT_FALSE(config->audio.bonus_list[0]);
  config->audio_bonus_init();
  EXPECT_TRUE(config->audio.bonus_list[0]);
  // The list keeps a gap at index 1 even after loading, so code that reads it has to expect empty
  // entries.
  EXPECT_FALSE(config->audio.bonus_list[1]);
  EXPECT_TRUE(config->audio.bonus_list[4]);
  config->game_path = "pelmora";
  config->audio_init();
  // The folder is part of the path, so the same sound of another title is a different handle.
  EXPECT_NE(config->audio.intro, intro);
  EXPECT_TRUE(config->audio.bonus_list[2]);  // bonus sounds stay once loaded
}

TEST_F(KorvaneSlotTitles, SkinBuildsSymbolsAtTheirEntrysSize) {
  auto config = cfg::build(960);
  config->game_path = "bayrunner";
  config->nuv = &app::parameter();
  // This points into the configuration's own symbol_list, so it is valid only as long as that
  // configuration and its table are.
  config->symbol = &config->symbol_list.at("bayrunner");
  const auto still = cfg::gui::symbol_image(*config, 7, "ace.png", 10, 20);
  EXPECT_FLOAT_EQ(still->width(), 128);
  EXPECT_FLOAT_EQ(still->x, 10);
  EXPECT_NE(still->path().find("bayrunner/image/symbols/ace.png"), std::string::npos);
  const auto anim = cfg::gui::symbol_sprite(*config, 7, "ace.png", 0, 0);
  // The sprite is created stopped; whoever shows it has to start it.
  EXPECT_FALSE(anim->is_playing());
  const auto button = app::engine::slot_core::console_skin::bet_button(5, 6, nullptr);
  // The button picture comes from the shared console assets, not from the folder of the title.
  EXPECT_EQ(button->default_image()->path(), "assets/console/bet-button-default.png");
}

}  // namespace
