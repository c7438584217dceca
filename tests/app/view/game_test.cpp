// The lobby's game area: which games a list shows, where their tiles stand, what each tile
// shows and does, drags against taps, and the page kept across visits.

#include "view/game.hpp"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "assets/gui.hpp"
#include "platform/audio.hpp"
#include "platform/device.hpp"
#include "platform/files.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "platform/social.hpp"
#include "platform/widgets.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"
#include "view_fixture.hpp"

namespace {

using app::view::game::GameTile;
using app::view::game::TileState;
using nlohmann::json;
using view_test::text_of;
namespace game = app::view::game;

// Builds game lists as JSON, has the lobby code turn them into tiles on a test stage, and checks
// what the tiles show and what taps and drags do. record() makes a slot game that is enabled,
// displayed and open from level 1, and tests override just the fields they are about. The first
// tests call select_games, layout and tile_state directly; the later ones fill data and install
// versions before build(), which lays out the page from them. Results are then read from the
// current scene, category_index or profile_load.
json record(const std::string& index, json extra = json::object()) {
  json g{{"index", index},
         {"version", "1.0"},
         {"title", index},
         {"type", "slot"},
         {"level_required", 1},
         {"enabled", {{"mobile", true}}},
         {"display", {{"mobile", true}}}};
  // This is a JSON merge patch: nested objects are merged key by key, and a null removes the key,
  // so an extra of {"enabled", nullptr} yields a record with no enabled field at all.
  g.merge_patch(extra);
  return g;
}

std::vector<std::string> indexes(const std::vector<json>& games) {
  std::vector<std::string> out;
  for (const json& g : games) out.push_back(g.value("index", ""));
  return out;
}

class MarkerScene : public platform::Scene {};

// Gives the lobby a folder of its own and a level 10 player whose level requirement is on, so a
// default record is open and one with level_required 50 is locked.
class GameTest : public view_test::ViewTest {
 protected:
  void SetUp() override {
    folder_.emplace("bv-game");
    test_support::use_folders_in(folder_->path());
    data->player.level = 10;
    data->player.level_game_requirement = 1;
    // Launching a game or leaving the lobby goes to a scene by name; empty marker scenes let the
    // change finish without the real ones.
    for (const char* name : {"scene.gameloading", "scene.transition"})
      platform::scenes().register_scene(name, [] { return std::make_unique<MarkerScene>(); });
  }
  // Runs before folder_ is destroyed, so the file settings stop pointing at the folder first.
  void TearDown() override { platform::files::configure({}); }

  // Makes a game look installed by creating its folder and saving its version under the index plus
  // ".version". Version 1.0 matches what record() asks for and gives a playable tile; 0.9 gives a
  // download tile.
  void install(const std::string& index, const std::string& version) {
    std::filesystem::create_directories(platform::files::documents_folder() / index);
    platform::prefs::save(json{{index + ".version", version}});
  }

  // Builds the game area on the stage.
  void build() {
    area_ = game::init(*data);
    platform::stage().scene_layer()->insert(area_);
  }

  std::vector<std::shared_ptr<GameTile>> tiles() const {
    std::vector<std::shared_ptr<GameTile>> out;
    for (const auto& o : find_all_if([](const platform::DisplayObject& o) {
           return dynamic_cast<const GameTile*>(&o) != nullptr;
         }))
      out.push_back(std::static_pointer_cast<GameTile>(o));
    std::reverse(out.begin(), out.end());  // in page order
    return out;
  }
  std::shared_ptr<GameTile> tile(const std::string& index) const {
    for (const auto& t : tiles())
      if (t->index == index) return t;
    return nullptr;
  }
  // The button a tile's touches go to.
  platform::Button* face(const platform::Group& g) const {
    for (const auto& c : g.children())
      if (auto* b = dynamic_cast<platform::Button*>(c.get())) return b;
    return nullptr;
  }
  platform::ScrollView* scroller() const {
    auto s = find_if([](const platform::DisplayObject& o) {
      return dynamic_cast<const platform::ScrollView*>(&o) != nullptr;
    });
    return dynamic_cast<platform::ScrollView*>(s.get());
  }
  void SetUpAudio() { ASSERT_TRUE(platform::audio::init(platform::audio::Backend::Recording)); }
  int sounds_played() const {
    int n = 0;
    for (const auto& r : platform::audio::log()) n += r.call == "play";
    return n;
  }

  platform::GroupPtr area_;
  std::optional<test_support::TestFolder> folder_;
};

// --- selection -----------------------------------------------------------------------------

TEST(GameSelection, CategoriesDecideWhichListsShowAGame) {
  const json list{{"slot",
                   {record("featured-only", {{"categories", {"new_game"}}}), record("plain"),
                    record("both", {{"categories", {"slot", "new_game"}}}),
                    record("empty-categories", {{"categories", json::array()}})}},
                  {"keno", {record("keno-new", {{"categories", {"new_game"}}})}},
                  {"card", "not a list"}};
  // A game with no categories, or an empty array of them, belongs to its own type list. Once
  // categories are given they decide: featured-only names new_game alone and drops out of slot,
  // while both names slot too and stays.
  EXPECT_EQ(indexes(game::select_games(list, "slot", 1, 100, "slot")),
            (std::vector<std::string>{"plain", "both", "empty-categories"}));
  // The "category" type searches across the type lists, so keno-new is found beside the slot
  // games. The result is sorted because the order between lists is not part of the check.
  std::vector<std::string> featured =
      indexes(game::select_games(list, "category", 1, 100, "new_game"));
  std::sort(featured.begin(), featured.end());
  EXPECT_EQ(featured, (std::vector<std::string>{"both", "featured-only", "keno-new"}));
  // A list that is a string, one that is absent and a whole document of the wrong type give an
  // empty selection rather than an exception.
  EXPECT_TRUE(game::select_games(list, "card", 1, 100, "card").empty());
  EXPECT_TRUE(game::select_games(list, "bingo_latin", 1, 100, "bingo_latin").empty());
  EXPECT_TRUE(game::select_games(json("junk"), "slot", 1, 100, "slot").empty());
}

TEST(GameSelection, OnlyTheFirstHundredOfATypeList) {
  json slots = json::array();
  for (int i = 1; i <= 101; ++i) slots.push_back(record("game" + std::to_string(i)));
  // The bounds 1 and 100 count from one and include both ends: of 101 records, game1 to game100
  // are taken and game101 is left out.
  const auto picked = game::select_games(json{{"slot", slots}}, "slot", 1, 100, "slot");
  ASSERT_EQ(picked.size(), 100u);
  EXPECT_EQ(picked.back()["index"], "game100");
}

// --- layout --------------------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  // One flag per selected game, true when it gets a tile. A game without one keeps its index in
  // the result but has no position.
  std::vector<bool> placed;
  std::vector<std::optional<platform::Point>> expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}
class GameLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(GameLayout, TwoRowsOfHalfTheSelection) {
  const auto got = game::layout(GetParam().placed);
  ASSERT_EQ(got.size(), GetParam().expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    // Presence is compared first and ends the test on a mismatch, since reading x or y from an
    // empty optional below would be undefined.
    ASSERT_EQ(got[i].has_value(), GetParam().expected[i].has_value());
    if (!got[i]) continue;
    EXPECT_EQ(got[i]->x, GetParam().expected[i]->x);
    EXPECT_EQ(got[i]->y, GetParam().expected[i]->y);
  }
}

using P = platform::Point;
// Tiles step 195 points across and rows 150 down. A row takes half the games rounded up, so five
// split into 3 and 2. With four games the half is 2; the 3rd place is no multiple of it, so the
// 3rd and 4th games stay in the first row, at 335 and 530.
INSTANTIATE_TEST_SUITE_P(
    Lists, GameLayout,
    ::testing::Values(LayoutCase{"five_make_three_and_two",
                                 {true, true, true, true, true},
                                 {P{140, 0}, P{335, 0}, P{530, 0}, P{140, 150}, P{335, 150}}},
                      LayoutCase{"one", {true}, {P{140, 0}}}, LayoutCase{"none", {}, {}},
                      // The tileless 2nd ends no row: a row ends only after a placed tile.
                      LayoutCase{"four_second_tileless",
                                 {true, false, true, true},
                                 {P{140, 0}, std::nullopt, P{335, 0}, P{530, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- tile states ---------------------------------------------------------------------------

struct StateCase {
  const char* name;
  json game_extra;
  std::int64_t level;
  // Nonzero turns level_required into a lock; with 0 a player at level 4 still gets a game that
  // asks for 5.
  int requirement;
  bool is_installed;
  TileState expected;
};
void PrintTo(const StateCase& c, std::ostream* os) {
  *os << c.name;
}
// ViewTest already brings in GoogleTest's Test base, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class GameTileState : public view_test::ViewTest,
                      public ::testing::WithParamInterface<StateCase> {};

TEST_P(GameTileState, InTheTableOrder) {
  const StateCase& c = GetParam();
  data->player.level = c.level;
  data->player.level_game_requirement = c.requirement;
  EXPECT_EQ(game::tile_state(record("bayrunner", c.game_extra), data->player, c.is_installed),
            c.expected);
}

// The cases fix which condition wins. Not being displayed outranks the level, so an unreleased
// game that asks a level 1 player for level 50 says ComingSoon, not Locked. The level is met when
// equal, 5 against 5. A mobile flag of "yes" is not the boolean true, and an index or version that
// holds path parts such as ".." gives no tile even when the rest of the record is good.
INSTANTIATE_TEST_SUITE_P(
    Games, GameTileState,
    ::testing::Values(
        StateCase{"below_level_no_requirement",
                  {{"level_required", 5}},
                  4,
                  0,
                  false,
                  TileState::Download},
        StateCase{
            "below_level_installed", {{"level_required", 5}}, 4, 0, true, TileState::Playable},
        StateCase{
            "below_level_with_requirement", {{"level_required", 5}}, 4, 1, true, TileState::Locked},
        StateCase{
            "at_level_with_requirement", {{"level_required", 5}}, 5, 1, true, TileState::Playable},
        StateCase{
            "not_released", {{"display", {{"mobile", false}}}}, 1, 1, true, TileState::ComingSoon},
        StateCase{"not_released_and_locked",
                  {{"display", {{"mobile", false}}}, {"level_required", 50}},
                  1,
                  1,
                  false,
                  TileState::ComingSoon},
        StateCase{"no_enabled", {{"enabled", nullptr}}, 10, 1, true, TileState::None},
        StateCase{
            "enabled_not_mobile", {{"enabled", {{"mobile", "yes"}}}}, 10, 1, true, TileState::None},
        StateCase{"unsafe_index", {{"index", "../etc"}}, 10, 1, true, TileState::None},
        StateCase{"unsafe_version", {{"version", "1/../../x"}}, 10, 1, false, TileState::None}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the pages -----------------------------------------------------------------------------

TEST_F(GameTest, AListShowsEveryKindOfTileWithItsCaption) {
  install("playable", "1.0");
  install("stale", "0.9");
  data->game_list = json{
      {"slot",
       {record("playable"), record("stale"), record("soon", {{"display", {{"mobile", false}}}}),
        record("locked", {{"level_required", 50}}), record("hidden", {{"enabled", nullptr}})}}};
  data->category_index = "slot";
  build();
  const auto t = tiles();
  ASSERT_EQ(t.size(), 4u) << dump();
  EXPECT_EQ(tile("playable")->state, TileState::Playable);
  EXPECT_EQ(tile("stale")->state, TileState::Download);
  EXPECT_EQ(tile("soon")->state, TileState::ComingSoon);
  EXPECT_EQ(tile("locked")->state, TileState::Locked);
  EXPECT_FALSE(tile("hidden"));
  EXPECT_TRUE(find_text(text_of("GAMELIST_DOWNLOAD")));
  EXPECT_TRUE(find_text(text_of("GAMELIST_COMINGSOON")));
  auto locked_caption = app::locale::replace(app::text_entry("GAMELIST_LOCKED"), "<level>", "50");
  EXPECT_TRUE(find_text(locked_caption.text)) << dump();
  EXPECT_TRUE(find_source("assets/game_list/game-lock.png"));
  EXPECT_FALSE(face(*tile("soon"))->enabled());
  // n = 5, r = 3: the 5th (tileless) ends no row; the 4th opens the second row.
  EXPECT_EQ(tile("locked")->x, 140);
  EXPECT_EQ(tile("locked")->y, 150);
  EXPECT_TRUE(find_source("assets/game_list/back-button-default.png"));
}

TEST_F(GameTest, APlayableTileLaunchesTheGame) {
  install("bayrunner", "1.0");
  data->game_list = json{{"slot", {record("bayrunner")}}};
  data->category_index = "slot";
  build();
  tap(*face(*tile("bayrunner")));
  advance(400);
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.gameloading");
  EXPECT_EQ((*data->game)["index"], "bayrunner");
}

TEST_F(GameTest, ADownloadTileOffersTheDownload) {
  install("bayrunner", "0.9");
  data->game_list = json{{"slot", {record("bayrunner")}}};
  data->category_index = "slot";
  build();
  ASSERT_EQ(tile("bayrunner")->state, TileState::Download);
  tap(*face(*tile("bayrunner")));
  // The saved version 0.9 differs from the record's 1.0, so the tap opens a dialog and enters no
  // scene, which leaves the scene name empty.
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) { return o.name == "download_dialog"; }))
      << dump();
  EXPECT_EQ(platform::scenes().current_scene_name(), "");
}

TEST_F(GameTest, LockedAndComingSoonTilesDoNothing) {
  data->game_list = json{{"slot",
                          {record("soon", {{"display", {{"mobile", false}}}}),
                           record("locked", {{"level_required", 50}})}}};
  data->category_index = "slot";
  build();
  tap(centre(*tile("soon")));
  tap(centre(*tile("locked")));
  advance(400);
  EXPECT_EQ(platform::scenes().current_scene_name(), "");
  EXPECT_TRUE(data->game->is_null());
}

TEST_F(GameTest, CategoryTilesOpenTheirListsAndTheBackTileReturns) {
  data->game_list = json{{"keno", {record("orbitkeno", {{"type", "keno"}})}}};
  build();
  EXPECT_EQ(data->category_index, "category");
  ASSERT_TRUE(find_source("assets/game_list/skill-games-coming-soon-button-default.png"));
  auto keno = find_source("assets/game_list/keno-button-default.png");
  ASSERT_TRUE(keno) << dump();
  // A tap swaps the page in place: category_index, the tiles and the scroller's id change together
  // without another build().
  tap(*keno);
  EXPECT_EQ(data->category_index, "keno");
  EXPECT_TRUE(tile("orbitkeno"));
  EXPECT_FALSE(find_source("assets/game_list/keno-button-default.png"));
  EXPECT_EQ(scroller()->id, game::kListView);
  tap(*find_source("assets/game_list/back-button-default.png"));
  EXPECT_EQ(data->category_index, "category");
  EXPECT_FALSE(tile("orbitkeno"));
  EXPECT_EQ(scroller()->id, game::kCategoryView);
  // Exactly one scroller at a time.
  EXPECT_EQ(find_all_if([](const platform::DisplayObject& o) {
              return dynamic_cast<const platform::ScrollView*>(&o) != nullptr;
            }).size(),
            1u);
}

TEST_F(GameTest, TheLastPageComesBackWithOneSound) {
  SetUpAudio();
  data->audio.button_press = platform::audio::load_sound("assets/general/button_press.mp3");
  data->game_list = json{{"slot", {record("bayrunner")}}};
  data->category_index = "slot";
  platform::audio::clear_log();
  build();
  EXPECT_EQ(sounds_played(), 1);
  EXPECT_TRUE(tile("bayrunner"));
  // A second visit builds the list again from the kept page.
  area_->remove_self();
  build();
  EXPECT_EQ(sounds_played(), 2);
  EXPECT_TRUE(tile("bayrunner"));
  EXPECT_EQ(find_all_if([](const platform::DisplayObject& o) {
              return dynamic_cast<const platform::ScrollView*>(&o) != nullptr;
            }).size(),
            1u);
}

TEST_F(GameTest, FriendsTilePostsAtEveryTapAndContestsOpenTheProfile) {
  platform::device::DeviceOptions android;
  android.platform = platform::device::Platform::Android;
  platform::device::configure(android);
  platform::social::social().reset();
  data->player.code = "ABC123";
  build();
  auto logins = [] {
    int n = 0;
    for (const auto& c : platform::social::social().log()) n += c.name == "login";
    return n;
  };
  for (int i = 1; i <= 2; ++i) {
    tap(*find_source("assets/game_list/friend-button-default.png"));
    EXPECT_EQ(logins(), i);
    EXPECT_EQ(data->scene.name(), "scene.profile");
    EXPECT_EQ(data->profile_load, "friend");
    // Cleared so the second tap has to set it again; a leftover "friend" would hide a tap that did
    // nothing.
    data->profile_load.clear();
  }
  tap(*find_source("assets/game_list/contests-button-default.png"));
  EXPECT_EQ(data->profile_load, "contest");
  EXPECT_EQ(logins(), 2);
  advance(400);
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.transition");
  // Device settings outlive the test, so the default is put back for the tests that follow.
  platform::device::configure({});
}

// --- drags ---------------------------------------------------------------------------------

struct DragCase {
  const char* name;
  int games;  // 10 make a page wider than the screen
  float dx;
  bool launches;
};
void PrintTo(const DragCase& c, std::ostream* os) {
  *os << c.name;
}
class GameDrag : public GameTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(GameDrag, OverFifteenPointsScrollsAScrollingPage) {
  const DragCase& c = GetParam();
  json slots = json::array();
  for (int i = 0; i < c.games; ++i) {
    // Installed at the matching version so that a tap launches. With a download tile no scene
    // would be entered in either case, and the scrolling cases could pass for the wrong reason.
    install("game" + std::to_string(i), "1.0");
    slots.push_back(record("game" + std::to_string(i)));
  }
  data->game_list = json{{"slot", slots}};
  data->category_index = "slot";
  build();
  // Ten games make two rows of five, with the last tile of a row at 140 + 4 * 195 = 920; two games
  // make one short column and the page is fixed.
  EXPECT_EQ(game::lobbyScrollable(), c.games == 10);
  // A tile away from the page's start, so a drag either way has room.
  auto target = tile("game1");
  ASSERT_TRUE(target);
  const platform::Point from = centre(*face(*target));
  drag(from, {from.x + c.dx, from.y}, 6);
  advance(400);
  EXPECT_EQ(platform::scenes().current_scene_name() == "scene.gameloading", c.launches) << dump();
}

// The limit is strict and the same both ways: a move of 15 points still counts as a tap, while 20
// scrolls and launches nothing. On a page that cannot scroll, even 60 points launches the game.
INSTANTIATE_TEST_SUITE_P(Touches, GameDrag,
                         ::testing::Values(DragCase{"left_20_scrolls", 10, -20, false},
                                           DragCase{"right_20_scrolls", 10, 20, false},
                                           DragCase{"exactly_15_is_a_tap", 10, 15, true},
                                           DragCase{"minus_15_is_a_tap", 10, -15, true},
                                           DragCase{"any_drag_launches_on_a_fixed_page", 2, 60,
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, ADragMovesTheScroller) {
  json slots = json::array();
  for (int i = 0; i < 10; ++i) slots.push_back(record("game" + std::to_string(i)));
  data->game_list = json{{"slot", slots}};
  data->category_index = "slot";
  build();
  auto target = tile("game3");
  const platform::Point from = centre(*face(*target));
  drag(from, {from.x - 120, from.y}, 8);
  // Dragging left makes the content's x negative. The bound is well short of the 120 points
  // dragged, so the direction and a clear move are checked, not the exact travel.
  EXPECT_LT(scroller()->content_position().x, -50);
}

}  // namespace
