// The Tumble Run feature screen over a board-bonus title: its configuration tables, its console,
// reels and win lines on the shared units, and the screen itself with its spin cycle, its hide,
// the boost widget and its refusals.

#include <algorithm>
#include <cstdlib>

#include "drovel_fixture.hpp"
#include "engine/drovel-slot/tumble-run/5x5_generic/config.hpp"
#include "engine/drovel-slot/tumble-run/5x5_generic/gui.hpp"
#include "engine/drovel-slot/tumble-run/lib/console.hpp"
#include "engine/drovel-slot/tumble-run/lib/payline_control.hpp"
#include "engine/drovel-slot/tumble-run/lib/payline_win.hpp"
#include "engine/drovel-slot/tumble-run/lib/reel.hpp"
#include "engine/drovel-slot/tumble-run/main.hpp"
#include "engine/slot_core/payline.hpp"
#include "globals.hpp"
#include "platform/render.hpp"

namespace drovel_test {
namespace {

namespace tumble = app::engine::drovel_slot::tumble_run;
namespace core = app::engine::slot_core;
using test_support::shown;

// [SECTION] configuration -------------------------------------------------------------------

TEST(TumbleRunConfig, SizeOffsetFollowsTheRightEdge) {
  // The last two widths differ by one unit but jump from 8 to 15, so the pair pins the step just
  // past 1000 as well as the two values.
  const std::vector<std::pair<float, float>> cases = {{960, 0}, {1000, 8}, {1001, 15}};
  for (const auto& [game_r, offset] : cases) {
    SCOPED_TRACE(game_r);
    const auto c = tumble::generic_5x5::build(game_r);
    EXPECT_EQ(c->size_offset, offset);
    // The outer reels move away from the centre by the offset on top of a quarter of the width: at
    // 1000 they stand at -258 and 258.
    EXPECT_FLOAT_EQ(c->reel_position[0].x, -game_r / 4 - offset);
    EXPECT_FLOAT_EQ(c->reel_position[4].x, game_r / 4 + offset);
    // Index 14 is the last cell of a row-major grid five wide (2 * 5 + 4), so it must share its x
    // with the fifth reel.
    EXPECT_FLOAT_EQ(c->symbol_position[14].x, c->reel_position[4].x);
    EXPECT_FLOAT_EQ(c->symbol_position[14].y, -14 + 145);
  }
}

TEST(TumbleRunConfig, LabelPointsStandOnTheirSideAtEveryWidth) {
  for (const float game_r : {480.f, 960.f, 1138.f}) {
    SCOPED_TRACE(game_r);
    const auto c = tumble::generic_5x5::build(game_r);
    for (int line = 1; line <= 25; ++line) {
      const bool left = line <= 9 || line >= 22;
      const float x = c->payline_position[static_cast<std::size_t>(line - 1)].x;
      EXPECT_EQ(x < 0, left) << "line " << line;
      EXPECT_EQ(x > 0, !left) << "line " << line;
      // At 480 this distance is about 369.2 - 368 = 1.2, barely off the centre, which is why that
      // narrow width is among the cases: a slightly larger constant would swap the sides. At 960
      // it is about 370.5.
      EXPECT_FLOAT_EQ(std::abs(x), game_r / 1.3f - 368) << "line " << line;
    }
  }
  const auto c = tumble::generic_5x5::build(960);
  EXPECT_EQ(c->payline_position[20].y, -124);
  EXPECT_EQ(c->payline_position[24].y, -39);
  EXPECT_EQ(c->line_color[11], c->line_color[15]);
  EXPECT_EQ(c->console.position_y, 230);
}

TEST(TumbleRunConfig, ArtOfBothTitles) {
  const auto c = tumble::generic_5x5::build(960);
  ASSERT_EQ(c->symbol_list.at("jollyorchard").size(), 11u);
  ASSERT_EQ(c->symbol_list.at("tumblerun").size(), 13u);
  std::vector<std::string> scatters;
  for (const auto& s : c->symbol_list.at("jollyorchard"))
    if (s.scatter) scatters.push_back(s.filename);
  // The names are gathered in table order and compared as a list, so reordering the scatters in
  // the table fails here too.
  EXPECT_EQ(scatters, (std::vector<std::string>{"key.png", "seven.png", "splat.png"}));
  for (const auto& s : c->symbol_list.at("tumblerun")) {
    EXPECT_FALSE(s.scatter || s.wild || s.bonus) << s.filename;
    EXPECT_EQ(s.width, 115);
    EXPECT_EQ(s.height_total, 103);
  }
}

// [SECTION] console -------------------------------------------------------------------------

class TumbleRunConsole : public app_test::AppTest {
 protected:
  void SetUp() override {
    core::ConsoleMain m;
    // The callbacks capture the fixture and count calls, which lets a test tell a press that
    // reached the handler from one the console swallowed.
    m.play_button_press = [this] { ++spins; };
    m.bet_button_press = [this] { ++bets; };
    console = tumble::lib::new_console(m, 960, 640, 0, 233);
    console->view->x = 480;
    // The view has to be on the stage before a test can press its buttons, since the touches go
    // through the display tree.
    platform::stage().scene_layer()->insert(console->view);
  }
  // The console goes here rather than in the destructor, so it is released while the base fixture
  // still exists.
  void TearDown() override { console.reset(); }

  std::unique_ptr<core::Console> console;
  int spins = 0;
  int bets = 0;
};

TEST_F(TumbleRunConsole, LedsStayDarkWhateverIsSet) {
  // The values are all non-zero, so an empty text cannot be explained by a display that merely
  // blanks zeros; the reset afterwards must not light anything either.
  console->bet_line_update(25);
  console->payline_update(20);
  console->bet_total_update(25, 20);
  console->win_update(1234);
  console->reset();
  for (const auto* w : {&console->bet_line_widget, &console->payline_widget,
                        &console->bet_total_widget, &console->win_widget})
    EXPECT_EQ(shown(**w), "");
}

TEST_F(TumbleRunConsole, SpinStillCallsPlayButtonPressAfterDisable) {
  // Disabling covers the stake controls and shows the disabled pictures of two of them, but leaves
  // spin live. The bet tap proves the block by its counter, not just by the enabled flag.
  console->disable();
  EXPECT_FALSE(console->bet_button->enabled());
  EXPECT_FALSE(console->payline_button->enabled());
  EXPECT_FALSE(console->bet_max_button->enabled());
  EXPECT_FALSE(console->boost_button->enabled());
  EXPECT_TRUE(console->bet_button_disabled->visible);
  EXPECT_TRUE(console->bet_max_button_disabled->visible);
  EXPECT_TRUE(console->play_button->enabled());
  EXPECT_FALSE(console->play_button_disabled->visible);
  tap(*console->bet_button);
  EXPECT_EQ(bets, 0);
  // No time passes between press and release, so this is a short press and counts as one spin; the
  // next test holds for 1000 ms instead and gets auto play.
  const int touch = press(*console->play_button);
  release(touch);
  EXPECT_EQ(spins, 1);
}

TEST_F(TumbleRunConsole, HoldingSpinStillSwitchesToAuto) {
  // Auto play must work from the disabled state as well, because the feature screen keeps its
  // console disabled apart from spin.
  console->disable();
  const int touch = press(*console->play_button);
  advance(1000);
  release(touch);
  EXPECT_TRUE(console->play_auto);
  EXPECT_TRUE(console->auto_button->visible);
  // The auto button takes over once the hold has registered, and a tap on it is the way back out
  // of auto play.
  tap(*console->auto_button);
  EXPECT_FALSE(console->play_auto);
}

TEST_F(TumbleRunConsole, TheBoostButtonStandsHiddenEvenWhenEnabled) {
  for (const float screen_h : {640.f, 768.f}) {
    SCOPED_TRACE(screen_h);
    auto c = tumble::lib::new_console({}, 1024, screen_h, 0, 0);
    EXPECT_FALSE(c->boost_button->visible);
    const auto& b = *c->boost_button;
    // Subtracting the anchored share of the size gives the left and top edges, so the check holds
    // whatever anchor the button uses. The left edge is 1024 - 550 = 474; the top is -490 at
    // height 640 and -618 at 768.
    EXPECT_FLOAT_EQ(b.x - b.width() * b.anchor_x, 1024 - 550);
    EXPECT_FLOAT_EQ(b.y - b.height() * b.anchor_y, -screen_h + 150);
    // Enabling after a disable turns the button's input back on without showing it: the two states
    // are independent here, and code that tests one must not assume the other.
    c->disable();
    c->enable();
    EXPECT_TRUE(c->boost_button->enabled());
    EXPECT_FALSE(c->boost_button->visible);
  }
}

// [SECTION] reels ---------------------------------------------------------------------------

class TumbleRunReel : public DrovelTest {
 protected:
  void SetUp() override {
    DrovelTest::SetUp();
    config = cfg::build(960);
    config->nuv = &app::parameter();
    config->data = data;
    config->game_path = "jollyorchard";
    config->audio_init();
    // The reel context holds plain pointers to the configuration and the record, so both stay
    // fixture members that outlive any reel a test builds. The art pointer in the configuration is
    // left for the test to set before it builds a reel.
    main.config = config.get();
    record = *core::read_game(game_record("jollyorchard"),
                              core::Shape{.rows = 3, .max_lines = 20, .strip_set = 0});
    main.game = &record;
    main.reel_complete = [this] { ++stops; };
    holder = platform::display::new_group(platform::stage().scene_layer().get());
  }
  // Builds reel `id` over `strip` and spins it to the 1-based strip position `t`.
  std::unique_ptr<core::Reel> spin(int id, const std::vector<int>& strip, int t) {
    auto reel = tumble::lib::new_reel(main, *holder, id, strip, 0, 0, 7);
    reel->play(t);
    // The loop is bounded at 4000 frames of 16 ms, 64 seconds of test time, so a reel that never
    // settles fails the check below instead of hanging the run. The clock moves first, then the
    // reel reads it.
    for (int i = 0; i < 4000 && reel->active; ++i) {
      advance(16);
      reel->update();
    }
    EXPECT_FALSE(reel->active);
    return reel;
  }
  // The 1-based strip positions the reel's window shows, top down.
  static std::vector<int> window(const core::Reel& reel) {
    std::vector<std::pair<float, int>> rows;
    // Symbols without a positive identity index lie outside the three result rows and are skipped.
    // The rest are sorted by y, since their order in the list need not be their order on screen.
    for (const auto& s : reel.symbol_list)
      if (s->identity_index > 0) rows.emplace_back(s->y, s->reel_index);
    std::sort(rows.begin(), rows.end());
    std::vector<int> out;
    for (const auto& r : rows) out.push_back(r.second);
    return out;
  }

  std::shared_ptr<cfg::Config> config;
  tumble::lib::ReelMain main;
  core::GameRecord record;
  platform::GroupPtr holder;
  int stops = 0;
};

TEST_F(TumbleRunReel, AFreshReelShowsEntriesTwoToFour) {
  config->symbol = &config->symbol_list.at("jollyorchard");
  // The strip holds its own indices, so a symbol tells which entry it came from: ids start at 1,
  // hence the - 1 when the rows are collected. Values 1 to 3 are the second to fourth entries.
  auto reel = tumble::lib::new_reel(main, *holder, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 0, 7);
  std::vector<std::pair<float, int>> rows;
  for (std::size_t k = 1; k <= 3; ++k)
    rows.emplace_back(reel->symbol_list[k]->y, reel->symbol_list[k]->id - 1);
  EXPECT_EQ(rows[0].second, 1);
  EXPECT_EQ(rows[2].second, 3);
  // Smaller y is higher up, so before a spin the strip reads forwards down the window. After a
  // spin it reads backwards, as the next test shows.
  EXPECT_LT(rows[0].first, rows[2].first);
}

TEST_F(TumbleRunReel, TheWindowShowsTheNextEntryOnTop) {
  config->symbol = &config->symbol_list.at("jollyorchard");
  const std::vector<int> strip = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    int t;
    std::vector<int> shown;
  };
  // The target lands in the middle row, with the following entry above and the preceding one
  // below. Target 1 wraps at the bottom to entry 10, and target 10 wraps at the top to entry 1.
  for (const Case& c : std::vector<Case>{{1, {2, 1, 10}}, {10, {1, 10, 9}}, {5, {6, 5, 4}}}) {
    SCOPED_TRACE(c.t);
    const auto reel = spin(2, strip, c.t);
    EXPECT_EQ(window(*reel), c.shown);
  }
  // The completion callback fires once per spin, so three cases give exactly three stops.
  EXPECT_EQ(stops, 3);
}

TEST_F(TumbleRunReel, StopSoundsFollowTheArtsFlags) {
  struct Case {
    const char* what;
    bool wild, scatter, bonus, paying, valid;
    std::vector<std::string> heard;
    bool animates;
  };
  const std::vector<Case> cases = {
      {"plain", false, false, false, false, true, {"reelstop.mp3"}, false},
      {"wild",
       true,
       false,
       false,
       false,
       true,
       {"reelstop.mp3", "wild.mp3", "wild.mp3", "wild.mp3"},
       false},
      {"wild scatter",
       true,
       true,
       false,
       false,
       true,
       {"reelstop.mp3", "wild.mp3", "wild.mp3", "wild.mp3"},
       false},
      {"scatter",
       false,
       true,
       false,
       false,
       true,
       {"reelstop.mp3", "scatter.mp3", "scatter.mp3", "scatter.mp3"},
       false},
      {"paying bonus",
       false,
       false,
       true,
       true,
       true,
       {"reelstop.mp3", "bonus-01.mp3", "bonus-01.mp3", "bonus-01.mp3"},
       true},
      {"bonus no longer valid", false, false, true, true, false, {"reelstop.mp3"}, false},
      {"bonus not paying", false, false, true, false, true, {"reelstop.mp3"}, false},
  };
  config->audio_bonus_init();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The art table lives for one case and the configuration merely points at it, so the pointer
    // is set afresh before a reel is built.
    std::vector<cfg::TitleSymbol> art(11);
    for (auto& a : art) a.filename = "ace.png";
    // The strip below is all zeros, so the three visible rows show this one entry. That is why a
    // flagged sound is heard three times after the single stop sound, and why a wild that is also
    // a scatter sounds as a wild.
    art[0].wild = c.wild;
    art[0].scatter = c.scatter;
    art[0].bonus = c.bonus;
    config->symbol = &art;
    core::Results r;
    r.scatter_win_reel.assign(15, 0);
    r.payline_win_reel.assign(15, 0);
    // Result cells are stored row by row, five to a row, so reel 1 owns indices 0, 5 and 10.
    if (c.paying)
      for (int row = 1; row <= 3; ++row) r.scatter_win_reel[(row - 1) * 5] = 1;
    // The result and the validity flag must be in place before the spin, because the reel reads
    // them as it stops. A bonus sounds and animates only when it pays and the flag still holds.
    main.result = r;
    main.bonus_valid = c.valid;
    // Clearing the log here keeps the sounds of earlier cases out of the comparison.
    platform::audio::clear_log();
    const auto reel = spin(1, std::vector<int>(10, 0), 4);
    EXPECT_EQ(sounds_played(), c.heard);
    for (const auto& s : reel->symbol_list)
      if (s->identity_index > 0) {
        EXPECT_EQ(s->animate, c.animates);
      }
  }
}

TEST_F(TumbleRunReel, ABonusReelWithoutAPayingBonusEndsBonusValidity) {
  std::vector<cfg::TitleSymbol> art(11);
  for (auto& a : art) a.filename = "ace.png";
  art[1].bonus = true;
  config->symbol = &art;
  // The number counts from 1, so it names the second art entry. The strip shows the first entry
  // alone, so reel 1 stops without a bonus.
  main.bonus_symbol = 2;
  core::Results r;
  r.scatter_win_reel.assign(15, 0);
  r.payline_win_reel.assign(15, 0);
  main.result = r;
  main.bonus_valid = true;
  spin(1, std::vector<int>(10, 0), 4);
  // The flag sits in the context that reels share, so one reel stopping without a paying bonus
  // silences bonuses on any reel that stops later with the same context.
  EXPECT_FALSE(main.bonus_valid);
}

TEST_F(TumbleRunReel, EveryWinningSymbolAnimatesAWinningSafeToo) {
  config->symbol = &config->symbol_list.at("nightheist");
  record = *core::read_game(game_record("nightheist"), core::Shape{.rows = 3, .max_lines = 20});
  // Symbol 11 is the scatter "safe.png".
  auto reel = spin(1, std::vector<int>(10, 11), 4);
  core::Results r;
  r.payline_win_reel.assign(15, 0);
  r.scatter_win_reel.assign(15, 0);
  r.payline_win_reel[0] = 1;   // the top row of reel 1
  r.scatter_win_reel[10] = 1;  // its bottom row
  r.scatter_win = 50;
  main.result = r;
  bool collected = false;
  main.collect_safe = [&](core::Symbol&, platform::Group&) { collected = true; };
  // The spin ran before the result existed, so the completion step is called by hand here. The top
  // row wins by a line, the bottom by the scatter, and the middle cell, index 5, by neither; it
  // must stay still.
  reel->play_complete();
  std::vector<std::pair<float, bool>> rows;
  for (const auto& s : reel->symbol_list)
    if (s->identity_index > 0) rows.emplace_back(s->y, s->animate);
  std::sort(rows.begin(), rows.end());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].second);
  EXPECT_FALSE(rows[1].second);
  EXPECT_TRUE(rows[2].second);
  // A paying safe is merely animated on this screen: the collect callback is set so that a call
  // would be noticed, and none may come.
  EXPECT_FALSE(collected);
  // The Tumble Run skin's sheet repeats without end.
  auto sprite = tumble::generic_5x5::gui::symbol_sprite(*config, 12, "safe.png", 0, 0);
  holder->insert(sprite);
  sprite->play();
  advance(3500);
  EXPECT_TRUE(sprite->is_playing());
}

// [SECTION] win lines -----------------------------------------------------------------------

class TumbleRunLines : public DrovelTest {
 protected:
  void SetUp() override {
    DrovelTest::SetUp();
    config = cfg::build(960);
    record = *core::read_game(game_record("nightheist"), core::Shape{.rows = 3, .max_lines = 20});
    // Lines 1 and 7 are labelled on the left, 12 on the right.
    result.payline_win_list = {{0, 1250, 2, 3}, {6, 40, 3, 4}, {11, 75, 1, 5}};
    view = platform::display::new_group(platform::stage().scene_layer().get());
  }
  std::vector<platform::ObjectPtr> tags() const {
    return find_all_if(
        [](const platform::DisplayObject& o) { return o.source.ends_with("line-win.png"); });
  }
  std::unique_ptr<core::PaylineWin> display(core::WinDisplay mode) {
    // The caller owns the returned display, and its tags last as long as it does, although its
    // view hangs in the fixture's group.
    auto w = tumble::lib::new_payline_win(tumble::lib::line_table(*config), record, result, mode);
    view->insert(w->view);
    return w;
  }

  std::shared_ptr<cfg::Config> config;
  core::GameRecord record;
  core::Results result;
  platform::GroupPtr view;
};

TEST_F(TumbleRunLines, EveryLineKeepsItsTagWhenAllShow) {
  auto w = display(core::WinDisplay::All);
  const auto shown_tags = tags();
  ASSERT_EQ(shown_tags.size(), 3u);
  // Wins are written with a thousands separator, so 1250 must be looked up as "1,250".
  for (const char* win : {"1,250", "40", "75"}) EXPECT_TRUE(find_text(win)) << win;
  // A left label's tag moves right and up; a right one's is mirrored and moves left.
  const auto left = config->payline_position[0], right = config->payline_position[11];
  EXPECT_TRUE(find_if([&](const platform::DisplayObject& o) {
    return o.source.ends_with("line-win.png") && o.x == left.x + 35 && o.y == left.y - 2 &&
           o.x_scale == 1;
  }));
  EXPECT_TRUE(find_if([&](const platform::DisplayObject& o) {
    return o.source.ends_with("line-win.png") && o.x == right.x - 34 && o.y == right.y &&
           o.x_scale == -1;
  }));
  // Destroying the display has to take its tags off the stage by itself; the parent group is still
  // alive at this point.
  w.reset();
  EXPECT_TRUE(tags().empty());
}

TEST_F(TumbleRunLines, IteratingShowsOneLineAndItsTagAtATime) {
  auto w = display(core::WinDisplay::Iterate);
  w->start();
  // The first win comes round again as the fourth step, which shows that the iteration wraps after
  // the last line instead of ending.
  for (const char* win : {"1,250", "40", "75", "1,250"}) {
    SCOPED_TRACE(win);
    EXPECT_EQ(tags().size(), 1u);
    EXPECT_TRUE(find_text(win));
    EXPECT_EQ(find_all_if([](const platform::DisplayObject& o) {
                return std::string_view(o.kind()) == "line";
              }).size(),
              1u);
    advance(core::PaylineWin::DISPLAY_DELAY);
  }
  // Stopping clears the tag on show while the display object itself lives on.
  w->stop();
  EXPECT_TRUE(tags().empty());
}

TEST_F(TumbleRunLines, LinesPassThroughTheCellCentres) {
  auto control = tumble::lib::new_payline_control(tumble::lib::line_table(*config), record);
  control->init(view.get());
  // The record is read with at most 20 lines, so 20 are drawn although the configuration places
  // labels for 25.
  control->draw_lines(20);
  ASSERT_EQ(control->line_shape_list.size(), 20u);
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE(n);
    const auto& line = *control->line_shape_list[static_cast<std::size_t>(n - 1)];
    const auto& cells = record.payline_list[static_cast<std::size_t>(n - 1)];
    const bool left = config->payline_position[static_cast<std::size_t>(n - 1)].x <= 0;
    for (int k = 0; k < 5; ++k) {
      const auto cell = config->symbol_position[static_cast<std::size_t>(cells[left ? k : 4 - k])];
      // Two points come before the first cell, hence the 2 + k. Points are relative to the line's
      // own position, which is added back before comparing.
      const auto p = line.points()[static_cast<std::size_t>(2 + k)];
      EXPECT_FLOAT_EQ(line.x + p.x, cell.x);
      EXPECT_FLOAT_EQ(line.y + p.y, cell.y);
    }
  }
  control->clear_lines();
  EXPECT_TRUE(control->line_shape_list.empty());
}

// [SECTION] the screen ----------------------------------------------------------------------

class TumbleRunScreen : public DrovelTest {
 protected:
  void SetUp() override {
    DrovelTest::SetUp();
    data->game = game_record("jollyorchard");
    // The reply is built from the player's state at the time of the request, so a test may change
    // the boost fields after set-up and the server will agree with them.
    net().route("POST", "/boost_update", [this](const http::RecordedRequest&) {
      return http::Reply::answer(json{
          {"code", "success"},
          {"player",
           {{"boost_active", data->player.boost_active}, {"boost_time", data->player.boost_time}}}}
                                     .dump());
    });
  }
  // The family's configuration in force, as the board-bonus scene leaves it.
  void family_in_force(const std::string& index = "jollyorchard") {
    auto c = cfg::config();
    c->nuv = &app::parameter();
    c->data = data;
    c->game_path = index;
    // The art pointer refers into the configuration's own map, so it stays valid as long as the
    // shared configuration does.
    c->symbol = &c->symbol_list.at(index);
    app::globals().config = c;
  }
  // The stake is passed as raw JSON so that a test can also hand over text or null.
  void open(json bet_amount = 200) {
    tumble::main::Params p;
    p.bet_amount = std::move(bet_amount);
    platform::scenes().goto_scene(std::string(tumble::main::kSceneName),
                                  {platform::SceneEffect::None, 0, std::any(p)});
    // The scene change needs the clock to run before the screen is up, or has refused.
    advance(50);
  }
  void open_in_force(const std::string& index = "jollyorchard") {
    data->game = game_record(index);
    family_in_force(index);
    open();
    ASSERT_TRUE(screen()) << dump();
  }
  void leave() {
    // Going to another scene is what triggers the screen's hide; after the wait the running screen
    // is expected to be null.
    platform::scenes().goto_scene("scene.transition",
                                  {platform::SceneEffect::None, 0, std::any(data)});
    advance(50);
  }
  tumble::main::MainObject* screen() const { return tumble::main::running(); }
  std::size_t plays() const {
    const auto s = sounds_played();
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), "play.mp3"));
  }
};

TEST_F(TumbleRunScreen, ShowsTheStakeTheCaptionsAndADarkConsole) {
  open_in_force();
  auto& m = *screen();
  EXPECT_EQ(m.texts.stake->text_default->text(), "200");
  EXPECT_EQ(m.texts.multiplier->text_default->text(), "0");
  EXPECT_EQ(m.texts.bank->text_default->text(), "0");
  for (const char* text : {"Stake", "Multiplier", "Total Bank", "Tumble Run", "End of", "x"})
    EXPECT_TRUE(find_text(text)) << text;
  EXPECT_EQ(
      find_all_if([](const platform::DisplayObject& o) { return o.source == "Feature"; }).size(),
      4u);  // two captions, each with its shadow
  EXPECT_EQ(m.texts.stake->text_default->y, -100);
  EXPECT_EQ(m.texts.title->text_default->y, -300);
  EXPECT_FALSE(m.hud_view->visible);
  EXPECT_FALSE(m.console->bet_button->enabled());
  EXPECT_FALSE(m.console->payline_button->enabled());
  EXPECT_FALSE(m.console->bet_max_button->enabled());
  EXPECT_TRUE(m.console->bet_max_button_disabled->visible);
  EXPECT_TRUE(m.console->play_button->enabled());
  for (const auto* w : {&m.console->bet_line_widget, &m.console->payline_widget,
                        &m.console->bet_total_widget, &m.console->win_widget})
    EXPECT_EQ(shown(**w), "");
  // The stake is split over the lines: 10 on each of 20 makes the 200 that the screen was opened
  // with.
  EXPECT_EQ(m.line_bet, 10);
  EXPECT_EQ(m.line_count, 20);
  // Reels are neither built nor attached when the screen opens.
  EXPECT_TRUE(m.reel_list.empty());
  EXPECT_FALSE(m.reel_view->parent());
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) {
    return o.source.ends_with("jollyorchard/tumble-run/jo-feature-back.png");
  }));
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) {
    return o.source.ends_with("jollyorchard/image/ui/logo-small.png");
  }));
  const auto heard = sounds_played();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "intro.mp3"), 1);
  // Its one request is the boost state at hide: no play session, no spin.
  EXPECT_TRUE(net().requests_to("/session/start").empty());
  EXPECT_EQ(&*m.config_ptr, app::globals().config.get());
}

TEST_F(TumbleRunScreen, SpinRunsOneCycleEvery2000Ms) {
  open_in_force();
  auto& m = *screen();
  platform::audio::clear_log();
  tap(*m.console->play_button);
  EXPECT_EQ(m.session_spin_count, 1);
  EXPECT_TRUE(m.playing);
  EXPECT_EQ(plays(), 1u);
  EXPECT_FALSE(m.console->play_button->enabled());
  // The spin button is off during the cycle, yet its disabled picture stays hidden, so the two
  // have to be checked apart.
  EXPECT_FALSE(m.console->play_button_disabled->visible);
  EXPECT_FALSE(m.hud_view->store_button->button->enabled());
  // A second tap during the cycle must not count or start another timer.
  tap(*m.console->play_button);
  EXPECT_EQ(m.session_spin_count, 1);
  // The clock stands at 1990 ms, then 2010, then 8010 after the tap. Spins fall at 0, 2000, 4000,
  // 6000 and 8000, which gives the counts 1, 2 and 5.
  advance(1990);
  EXPECT_EQ(m.session_spin_count, 1);
  advance(20);
  EXPECT_EQ(m.session_spin_count, 2);
  advance(6000);
  EXPECT_EQ(m.session_spin_count, 5);
  EXPECT_EQ(plays(), 5u);
  EXPECT_TRUE(net().requests_to("/drovel_slot_play").empty());
  // An empty post-play queue re-arms the one cycle rather than starting a second.
  gp::next();
  // Re-arming at 8010 puts the next spin at 10010, just reached here, for a count of 6. Had the
  // old timer survived, it would have fired at 10000 too and made it 7.
  advance(2000);
  EXPECT_EQ(m.session_spin_count, 6);
}

TEST_F(TumbleRunScreen, HideEndsTheCycleAndAsksForTheBoostState) {
  open_in_force();
  tap(*screen()->console->play_button);
  advance(2500);
  leave();
  EXPECT_FALSE(screen());
  platform::audio::clear_log();
  // Ten seconds would be five more periods, so a timer left behind by the hide would be heard.
  advance(10000);
  EXPECT_EQ(plays(), 0u);
  EXPECT_EQ(net().requests_to("/boost_update").size(), 1u);
  EXPECT_TRUE(net().requests_to("/session/end").empty());
  EXPECT_FALSE(app::globals().config);
}

TEST_F(TumbleRunScreen, ABoostRunningOnEntryShowsItsWidget) {
  // The boost has to be set on the player before the screen opens, since the check is about what
  // it finds on entry.
  data->player.boost_active = 1;
  data->player.boost_time = 90;
  open_in_force();
  ASSERT_TRUE(data->boost_widget);
  EXPECT_EQ(data->boost_widget->parent(), screen()->view.get());
  EXPECT_TRUE(data->boost_widget->visible);
  EXPECT_FALSE(screen()->hud_view->visible);
  EXPECT_TRUE(data->boost_timer);
  leave();
  // The timer goes at hide even though the boost is still active in the player's data and in the
  // server's reply.
  EXPECT_FALSE(data->boost_timer);
}

TEST_F(TumbleRunScreen, ARunsFirstVisitTakesTheJollyorchardFolder) {
  // The first opening uses the jollyorchard folder whatever is in force, and the second follows
  // the family's own. The choice therefore depends on state that survives leaving the screen.
  open_in_force("nightheist");
  EXPECT_EQ(screen()->config_ptr->game_path, "jollyorchard");
  leave();
  open_in_force("nightheist");
  EXPECT_EQ(screen()->config_ptr->game_path, "nightheist");
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) {
    return o.source.ends_with("nightheist/tumble-run/feature-reel-app.png");
  }));
}

TEST_F(TumbleRunScreen, OffsetsFollowATallerScreen) {
  // The height must change before the screen opens, because the positions are worked out then.
  // They are not plain multiples of 1.2: the stake goes from -100 to -124 rather than -120, and
  // the title from -300 to -350 rather than -360.
  app::parameter().screen_h = 768;  // s = 1.2
  open_in_force();
  const auto& t = screen()->texts;
  EXPECT_FLOAT_EQ(t.stake->text_default->y, -124);
  EXPECT_FLOAT_EQ(t.title->text_default->y, -350);
  EXPECT_FLOAT_EQ(t.end_of->text_default->y, 180);
  EXPECT_FLOAT_EQ(screen()->logo_image->y, -330);
}

TEST_F(TumbleRunScreen, WithoutTheFamilysConfigurationOrAStakeItGoesBack) {
  struct Case {
    const char* what;
    bool in_force;
    json bet_amount;
  };
  const std::vector<Case> cases = {
      {"no configuration in force", false, 200},
      {"a stake in text", true, "200"},
      {"no stake", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A configuration left by the previous case would hide the first kind of refusal, so the slate
    // is cleared before each one.
    app::globals().config.reset();
    if (c.in_force) family_in_force();
    // The target scene starts as something other than the lobby, so finding the lobby there
    // afterwards proves that the refusal set it. Text such as "200" is refused rather than
    // converted.
    data->scene = app::SceneRef(app::Parameter::typeGame);
    open(c.bet_amount);
    advance(500);
    EXPECT_FALSE(screen());
    EXPECT_EQ(platform::scenes().current_scene_name(), "scene.transition");
    EXPECT_EQ(data->scene, app::SceneRef("scene.lobby"));
  }
}

TEST_F(TumbleRunScreen, ItsAwardStepPushesABigWinThenTheDoubleUp) {
  struct Case {
    std::int64_t win, bet;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {1999, 200, {}},
      {2000, 200, {"bigwin", "hilo"}},
      {50, 0, {"bigwin", "hilo"}},  // no bet to divide by: any win counts
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.win);
    open_in_force();
    // The list is emptied after opening, so what it holds later comes from the award step alone.
    shown_items.clear();
    core::Results r;
    r.win = c.win;
    r.bet = c.bet;
    r.payline_win_reel.assign(15, 0);
    r.scatter_win_reel.assign(15, 0);
    screen()->result = r;
    // The step is called directly with a made-up result, without a spin. The limit is ten times
    // the bet: 2000 / 200 is exactly 10 and counts, 1999 / 200 is 9.995 and does not.
    screen()->play_complete();
    advance(1000);
    EXPECT_EQ(shown_items, c.shown);
    leave();
  }
}

TEST_F(TumbleRunScreen, OpenedOverTheBoardBonusSceneItRunsAfterThatSceneLetGo) {
  // No configuration is put in force by hand here: it comes from the board-bonus scene, which is
  // still up when the feature opens.
  enter(game_record("jollyorchard"));
  open();
  advance(100);
  ASSERT_TRUE(screen()) << dump();
  EXPECT_FALSE(slot());
  // The old scene's hide must not wipe the configuration that the new screen runs on, so the
  // global one has to be the screen's own. Leaving the screen is what empties it, as the last
  // check shows.
  EXPECT_EQ(app::globals().config.get(), screen()->config_ptr.get());
  tap(*screen()->console->play_button);
  advance(2000);
  EXPECT_EQ(screen()->session_spin_count, 2);
  leave();
  EXPECT_FALSE(screen());
  EXPECT_FALSE(app::globals().config);
}

// Pictures for review: written only when BRIMVALE_SHOTS_DIR names a folder.
class TumbleRunShots : public TumbleRunScreen {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("BRIMVALE_SHOTS_DIR");
    // The skip leaves set-up before the base fixture is prepared and keeps the test body from
    // running, so without a folder nothing is built or drawn.
    if (!dir || !*dir) GTEST_SKIP() << "BRIMVALE_SHOTS_DIR not set";
    dir_ = dir;
    TumbleRunScreen::SetUp();
  }
  void shot(const std::string& name) {
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(dir_ + "/" + name + ".png")) << name;
  }
  std::string dir_;
};

TEST_F(TumbleRunShots, TheScreenWhileItsCycleRuns) {
  open_in_force();
  tap(*screen()->console->play_button);
  // Half a second is well inside the first 2000 ms period, so the picture shows the screen during
  // its first spin.
  advance(500);
  shot("tumble_run");
}

}  // namespace
}  // namespace drovel_test
