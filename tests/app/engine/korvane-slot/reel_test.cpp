/*
 * Builds five reels over a chosen title's symbols and strips, steps them frame by frame and checks
 * where and when they stop, what they sound and which symbols animate. A test picks a title, loads
 * strips through a parsed game record, spins to given stops and then reads the symbols' places or
 * the audio log. The reels share one SlotMain, which carries the configuration, the game, the last
 * result and the state of the bonus chain. The title must be chosen before the strips, because the
 * record is built from that title's symbols.
 */
#include "engine/korvane-slot/lib/reel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>

#include "app/app_fixture.hpp"
#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "engine/korvane-slot/lib/slot_main.hpp"
#include "engine/slot_core/geometry.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/runtime.hpp"

namespace {

namespace cfg = app::engine::korvane_slot::generic_5x5;
namespace core = app::engine::slot_core;
using app::engine::korvane_slot::lib::SlotMain;
using app::engine::slot_core::Reel;
namespace audio = platform::audio;
using nlohmann::json;

// One target per reel from left to right. A larger one stops later: in the timing test below, 7
// ends on frame 52 and 36 on frame 90.
constexpr int kTargets[5] = {7, 14, 20, 26, 36};

class ReelTest : public app_test::AppTest {
 protected:
  // The recording backend has to be up before the title loads its sounds, and its log is what the
  // tests read. The slot holds a plain pointer to the configuration, which the fixture keeps
  // alive.
  void SetUp() override {
    ASSERT_TRUE(audio::init(audio::Backend::Recording));
    config = cfg::build(960);
    config->nuv = &app::parameter();
    use_title("bayrunner");
    root = platform::display::new_group(nullptr);
    main.config = config.get();
    main.reel_complete = [this] { ++stops; };
  }
  // The reels go first, while the audio system is still running.
  void TearDown() override {
    reels.clear();
    audio::quit();
  }

  void use_title(const std::string& index) {
    config->game_path = index;
    // Points into the configuration's own list, so a later change to that list, such as a new wild
    // flag, is seen without choosing the title again.
    config->symbol = &config->symbol_list.at(index);
    config->audio_init();
    if (index == "pelmora") config->audio_bonus_init();
  }

  // A game record with these strips over the title's symbols; the bonus symbol (when the title
  // has one) can show on the reels flagged in `bonus_reels`.
  void use_game(const std::vector<std::vector<int>>& strips,
                std::array<int, 5> bonus_reels = {0, 0, 0, 0, 0}) {
    json syms = json::array();
    for (std::size_t i = 0; i < config->symbol->size(); ++i) {
      json s = {{"id", "s" + std::to_string(i)}, {"display", "S"}};
      if ((*config->symbol)[i].bonus) s["distribution"] = bonus_reels;
      syms.push_back(s);
      // The stored id counts from 1, while the loop and the strips count from 0.
      if ((*config->symbol)[i].bonus) main.bonus_symbol = static_cast<int>(i) + 1;
    }
    // The single payline holds the cells 5 to 9, the middle row of a grid numbered from 0 in rows
    // of five.
    json g = {{"line_count", 1},
              {"reel_column_count", 5},
              {"reel_row_count", 3},
              {"reel_list", strips},
              {"payline_list", {{5, 6, 7, 8, 9}}},
              {"symbol_list", syms}};
    std::string error;
    auto read = core::read_game(g, core::Shape{}, &error);
    ASSERT_TRUE(read) << error;
    // Copied into a member because the slot keeps a pointer to it, which must stay good for as
    // long as the reels are in use.
    game = *read;
    main.game = &game;
    reels.clear();
    for (int k = 0; k < 5; ++k)
      reels.push_back(app::engine::korvane_slot::lib::new_reel(
          main, *root, k + 1, game.reel_list[k], config->reel_position[k].x, -14, kTargets[k]));
  }

  // Spins every reel to the 0-based stops, one update per frame; returns each reel's frame.
  std::array<int, 5> spin(const std::array<int, 5>& stops) {
    // The stops come in counted from 0, but the reel expects them counted from 1.
    for (int k = 0; k < 5; ++k) reels[k]->play(stops[k] + 1);
    std::array<int, 5> stopped{};
    int frame = 0;
    auto id = platform::runtime().add_frame_listener([&](double) {
      ++frame;
      for (int k = 0; k < 5; ++k) {
        // Skipping a stopped reel keeps its frame from being noted again. A reel that never stops
        // keeps the 0 it started with.
        if (!reels[k]->active) continue;
        reels[k]->update();
        if (!reels[k]->active) stopped[k] = frame;
      }
    });
    // The limit of 400 frames keeps a reel that never stops from hanging the test; the slowest one
    // is expected on frame 90.
    for (int i = 0; i < 400 && std::any_of(reels.begin(), reels.end(),
                                           [](const auto& r) { return r->active; });
         ++i)
      frames(1);
    // The listener refers to locals of this function, so it must be gone before the function
    // returns.
    platform::runtime().remove_frame_listener(id);
    return stopped;
  }

  // The 0-based strip entries a reel shows top down, by its symbols' places.
  std::vector<int> shown(int k) const {
    // The places are compared exactly, so a reel that stops slightly off its rows gives fewer than
    // three entries and fails the comparison.
    std::vector<int> out;
    for (float row : {-145.f, 0.f, 145.f})
      for (const auto& s : reels[k]->symbol_list)
        if (s->y == row) out.push_back(s->id - 1);
    return out;
  }

  std::vector<std::string> sounds_played() const {
    std::vector<std::string> out;
    for (const auto& r : audio::log())
      if (r.call == "play") out.push_back(r.sound.substr(r.sound.rfind('/') + 1));
    return out;
  }

  std::shared_ptr<cfg::Config> config;
  platform::GroupPtr root;
  SlotMain main;
  core::GameRecord game;
  std::vector<std::unique_ptr<Reel>> reels;
  int stops = 0;
};

// Up to the symbol count each value equals its own position, then the values start again: 20
// entries over 13 symbols run from 0 to 12 and on from 0 to 6.
std::vector<int> counting(int n, int symbols) {
  std::vector<int> s;
  for (int i = 0; i < n; ++i) s.push_back(i % symbols);
  return s;
}

TEST_F(ReelTest, AFreshReelShowsStripEntriesOneToThree) {
  use_game(
      {counting(20, 13), counting(5, 13), counting(13, 13), counting(20, 13), counting(20, 13)});
  for (int k = 0; k < 5; ++k) EXPECT_EQ(shown(k), (std::vector<int>{1, 2, 3})) << k;
  // The first symbol waits above the visible rows, and the fifth stands for strip entry 0, which
  // is outside the window before a spin.
  EXPECT_EQ(reels[0]->symbol_list[0]->y, -300);
  EXPECT_EQ(reels[0]->symbol_list[4]->reel_index, 0);
}

TEST_F(ReelTest, ReelsStopOnTheirFramesAtSixtyPerSecond) {
  use_game(
      {counting(20, 13), counting(20, 13), counting(20, 13), counting(20, 13), counting(20, 13)});
  // Frames count from 1, so at sixty per second the last reel stops after 1.5 seconds.
  const std::array<int, 5> expected{52, 59, 68, 76, 90};
  EXPECT_EQ(spin({0, 5, 10, 15, 19}), expected);
  EXPECT_EQ(stops, 5);
  // The time to the stop does not depend on the strip or the stop.
  use_game(
      {counting(5, 13), counting(37, 13), counting(6, 13), counting(100, 13), counting(9, 13)});
  EXPECT_EQ(spin({4, 36, 0, 50, 8}), expected);
}

TEST_F(ReelTest, RandomStripsAndStopsEndOnTheWindow) {
  // The fixed seed gives the same twenty rounds on each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::vector<int>> strips;
    std::array<int, 5> stop{};
    for (int k = 0; k < 5; ++k) {
      const int length = std::uniform_int_distribution<int>(5, 40)(rng);
      std::vector<int> strip;
      for (int i = 0; i < length; ++i)
        strip.push_back(std::uniform_int_distribution<int>(0, 12)(rng));
      strips.push_back(strip);
      stop[k] = std::uniform_int_distribution<int>(0, length - 1)(rng);
    }
    use_game(strips);
    spin(stop);
    for (int k = 0; k < 5; ++k) {
      std::vector<int> want;
      for (int p : core::window(core::WindowLayout::Descending, strips[k].size(), stop[k]))
        want.push_back(strips[k][p]);
      EXPECT_EQ(shown(k), want) << "round " << round << " reel " << k + 1;
      for (const auto& s : reels[k]->symbol_list) {
        // Cells are numbered from 1 along the rows: reel 3 holds 3, 8 and 13 from top to bottom. A
        // symbol outside the window must carry 0, or it could be taken for a winning cell.
        const int want_cell = s->y == -145 ? k + 1 : s->y == 0 ? k + 6 : s->y == 145 ? k + 11 : 0;
        EXPECT_EQ(s->identity_index, want_cell);
      }
    }
  }
}

TEST_F(ReelTest, BonusChainBreaksAtTheFirstReelThatCouldShowItAndDidNot) {
  use_title("pelmora");
  // Symbol id 2 is the chest; id 3 a plain symbol. A strip of plain symbols with one chest at 0.
  const std::vector<int> chest = {2, 3, 3, 3, 3, 3};
  const std::vector<int> plain = {3, 3, 3, 3, 3, 3};
  struct Case {
    const char* name;
    std::vector<std::vector<int>> strips;
    std::vector<std::string> sounds;
    std::array<bool, 5> animated;
    bool valid_after;
  };
  // Reels 2 and 4 cannot show the chest, so their plain strips do not break the chain. A plain
  // reel 1 does, and then the chests on reels 3 and 5 neither sound nor animate.
  const std::vector<Case> cases{
      {"reels 1 and 3, not 5",
       {chest, plain, chest, plain, plain},
       {"bonus-01.mp3", "bonus-03.mp3"},
       {true, false, true, false, false},
       false},
      {"none on reel 1",
       {plain, plain, chest, plain, chest},
       {},
       {false, false, false, false, false},
       false},
      {"all three",
       {chest, plain, chest, plain, chest},
       {"bonus-01.mp3", "bonus-03.mp3", "bonus-05.mp3"},
       {true, false, true, false, true},
       true},
  };
  for (const Case& c : cases) {
    use_game(c.strips, {1, 0, 1, 0, 1});
    // Set again for each case, because a case that breaks the chain leaves it false for the next
    // one.
    main.bonus_valid = true;
    audio::clear_log();
    spin({0, 0, 0, 0, 0});
    EXPECT_EQ(sounds_played(), c.sounds) << c.name;
    for (int k = 0; k < 5; ++k) {
      bool any = false;
      for (const auto& s : reels[k]->symbol_list) any = any || s->animate;
      EXPECT_EQ(any, c.animated[k]) << c.name << " reel " << k + 1;
    }
    EXPECT_EQ(main.bonus_valid, c.valid_after) << c.name;
  }
}

TEST_F(ReelTest, ATitleWithoutBonusNeverTouchesTheChain) {
  use_game(
      {counting(20, 13), counting(20, 13), counting(20, 13), counting(20, 13), counting(20, 13)});
  main.bonus_valid = true;
  spin({0, 1, 2, 3, 4});
  EXPECT_TRUE(main.bonus_valid);
}

TEST_F(ReelTest, WildOutranksScatterAndEachStopSounds) {
  // bayrunner: worm (12) is scatter; make wildrod (0) wild and scatter both.
  config->symbol_list.at("bayrunner")[0].wild = true;
  config->symbol_list.at("bayrunner")[0].scatter = true;
  const std::vector<int> two_wilds = {0, 0, 5, 5, 5};  // stop 0 shows 0, 0, 5
  const std::vector<int> worm = {5, 12, 5, 5, 5};      // stop 1 shows 5, 12, 5
  const std::vector<int> none = {5, 6, 7, 8, 9};
  use_game({two_wilds, none, worm, none, none});
  audio::clear_log();
  // Reel 1 shows two wilds and sounds twice, and although that symbol is scatter as well, it gives
  // no scatter sound. Reel 3 shows the worm and gives the one scatter; the other reels are silent.
  spin({0, 0, 1, 0, 0});
  EXPECT_EQ(sounds_played(), (std::vector<std::string>{"wild.mp3", "wild.mp3", "scatter.mp3"}));
}

TEST_F(ReelTest, AWinningCellAnimatesOnceAndOnlyInTheWindow) {
  use_game(
      {counting(20, 13), counting(20, 13), counting(20, 13), counting(20, 13), counting(20, 13)});
  spin({0, 0, 0, 0, 0});
  core::Results r;
  r.payline_win_reel.assign(15, 0);
  r.scatter_win_reel.assign(15, 0);
  // Index 5 counts from 0 and the cells from 1. The cell is marked in both lists, yet it must
  // animate once.
  r.payline_win_reel[5] = 1;  // cell 6: reel 1, middle
  r.scatter_win_reel[5] = 1;
  r.scatter_win_reel[1] = 1;  // cell 2, but no scatter win
  r.scatter_win = 0;
  main.result = r;
  for (auto& reel : reels) reel->play_complete();
  int animating = 0;
  for (const auto& reel : reels)
    for (const auto& s : reel->symbol_list) animating += s->animate;
  EXPECT_EQ(animating, 1);
  // Completing the same reel again must add no second animation to its view, so the number of
  // children is compared before and after.
  const auto before = reels[0]->view->num_children();
  reels[0]->play_complete();
  EXPECT_EQ(reels[0]->view->num_children(), before);

  // With a scatter win above 0, the mark on cell 2 now counts. That cell is the top row of reel 2,
  // and the loop accepts an animation on any symbol of the reel.
  main.result->scatter_win = 40;
  reels[1]->play_complete();
  bool reel2_middle = false;
  for (const auto& s : reels[1]->symbol_list) reel2_middle = reel2_middle || s->animate;
  EXPECT_TRUE(reel2_middle);
}

}  // namespace
