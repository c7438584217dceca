// The animated reels on the virtual clock: the layout a stop leaves on three and four rows, a
// strip shorter than its target, the stop found in one frame, the order of the stops, the
// landing ease and the offsets every view of a symbol keeps.

#include "engine/wistrel-slot/lib/reel.hpp"

#include "engine/slot_core/geometry.hpp"
#include "wistrel_fixture.hpp"

namespace wistrel_test {
namespace {

using ws::lib::stopped_entries;

TEST(WistrelReelLayout, AStopLeavesTheStripAroundItByTheWindowsOrder) {
  struct Case {
    const char* what;
    int rows, length, target;
    std::vector<int> slots;  // 1-based strip entries from the hidden slot above to the one below
  };
  const Case cases[] = {
      {"three rows, stop 0: the last entry on the bottom row", 3, 10, 1, {3, 2, 1, 10, 9}},
      {"three rows, the middle of the strip", 3, 10, 5, {7, 6, 5, 4, 3}},
      {"four rows, the last stop: entries 1 to 3 below it", 4, 10, 10, {9, 10, 1, 2, 3, 4}},
      {"four rows, stop 0", 4, 10, 1, {10, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(stopped_entries(c.rows, c.length, c.target), c.slots);
    // The visible rows are the window the server evaluates.
    const auto window =
        app::engine::slot_core::window(ws::lib::layout_of(c.rows), c.length, c.target - 1);
    for (std::size_t r = 0; r < window.size(); ++r) EXPECT_EQ(c.slots[r + 1], window[r] + 1);
  }
}

class WistrelReel : public WistrelTest {
 protected:
  // A reel of the title over `strip`, stopped by its own frames.
  struct Rig {
    std::shared_ptr<ws::lib::Config> config = ws::meadowslots::config::build(960);
    std::unique_ptr<ws::lib::Skin> skin;
    app::engine::slot_core::GameRecord game;
    platform::GroupPtr parent = platform::display::new_group(nullptr);
    std::unique_ptr<ws::lib::Reel> reel;
    int completes = 0;
    int landings = 0;
  };
  std::unique_ptr<Rig> rig(std::vector<int> strip, int target_count, int id = 1) {
    auto r = std::make_unique<Rig>();
    r->config->game_path = "meadowslots";
    r->skin = ws::lib::find_pack("meadowslots")->gui(*r->config);
    r->game = *ws::lib::read_record("meadowslots", game_record());
    r->reel = std::make_unique<ws::lib::Reel>(*r->config, *r->skin, r->game, *r->parent, id,
                                              std::move(strip), 0.f, 0.f, target_count);
    Rig* raw = r.get();
    r->reel->reel_complete = [raw] { raw->completes += 1; };
    r->reel->landed = [raw](const ws::lib::TitleSymbol*) { raw->landings += 1; };
    return r;
  }
  // Runs frames until the reel stops; the frames it took.
  int run(Rig& r, int limit = 2000) {
    int n = 0;
    while (r.reel->motion.active && n < limit) {
      frames(1);
      r.reel->update();
      ++n;
    }
    return n;
  }
  static std::vector<int> shown(const Rig& r) {
    std::vector<int> out(r.reel->symbol_list.size(), 0);
    for (const auto& s : r.reel->symbol_list)
      if (s->reel_index_position > 0)
        out[static_cast<std::size_t>(s->reel_index_position - 1)] = s->id - 1;
    return {out.begin() + 1, out.end() - 1};
  }
};

TEST_F(WistrelReel, AStripShorterThanItsTargetStillStopsOnTheServersPosition) {
  const std::vector<int> strip = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  auto r = rig(strip, 32);
  r->reel->play(7);
  run(*r);
  ASSERT_FALSE(r->reel->motion.active);
  EXPECT_EQ(r->completes, 1);
  EXPECT_EQ(r->landings, 4) << "one landing sound per visible row";
  // Four rows from the stop down: entries 7, 8, 9, 10 (ids 6 ... 9).
  EXPECT_EQ(shown(*r), (std::vector<int>{6, 7, 8, 9}));
  // Cells along the top row first: reel 1 holds cells 1, 6, 11, 16.
  std::vector<int> cells;
  for (const auto& s : r->reel->symbol_list)
    if (s->identity_index) cells.push_back(s->identity_index);
  std::sort(cells.begin(), cells.end());
  EXPECT_EQ(cells, (std::vector<int>{1, 6, 11, 16}));
}

TEST_F(WistrelReel, TheStopIsFoundInTheOneFrameItCrossesTheLineAndTheReelsStopInOrder) {
  std::vector<int> taken;
  for (int id = 1; id <= 5; ++id) {
    auto r = rig({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}, ws::lib::kTargetCount[id - 1], id);
    r->reel->play(3);
    const int n = run(*r);
    EXPECT_EQ(r->completes, 1);
    taken.push_back(n);
    // Nothing more happens on later frames.
    frames(5);
    r->reel->update();
    EXPECT_EQ(r->completes, 1);
  }
  EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end())) << "reels 1 to 5 stop in turn";
  EXPECT_LT(taken.front(), taken.back());
}

TEST_F(WistrelReel, ALandingSymbolEasesUpFromBelowItsSlotToItsOffset) {
  // Symbol 10 (the scatter) stands 1 right and 9 up of its slot in every view.
  auto r = rig(std::vector<int>(12, 9), 11);
  const auto& first = *r->reel->symbol_list[1];
  EXPECT_FLOAT_EQ(first.view->x, 1);
  EXPECT_FLOAT_EQ(first.view->y, -116 - 9);
  r->reel->play(1);
  frames(30);
  r->reel->update();
  for (const auto& s : r->reel->symbol_list) EXPECT_FLOAT_EQ(s->view->x, 1) << "blurred too";
  run(*r);
  const auto& landed = *r->reel->symbol_list[0];
  EXPECT_GT(landed.view->y, landed.y + landed.paddingY) << "starts below its slot";
  advance(300);
  for (const auto& s : r->reel->symbol_list)
    EXPECT_FLOAT_EQ(s->view->y, s->y + s->paddingY) << "eased into its slot";
  // The animation keeps the offset, and so does the still picture after it.
  std::vector<std::uint8_t> all(kCells, 1);
  r->reel->play_payline_win(all);
  for (const auto& s : r->reel->symbol_list) {
    if (!s->identity_index) continue;
    EXPECT_TRUE(s->animate);
    EXPECT_FLOAT_EQ(s->view->x, 1);
  }
  r->reel->stop_play_win();
  for (const auto& s : r->reel->symbol_list) EXPECT_FLOAT_EQ(s->view->x, 1);
}

TEST_F(WistrelReel, TheGrowingScatterPlaysItsRowsStageOnceRisingOverTheRowsAbove) {
  // Symbol 11 on every entry: on row 3 (slot 4) it plays stage 3 from "scatter2_3.png".
  auto r = rig(std::vector<int>(12, 10), 11);
  r->reel->play(1);
  run(*r);
  std::vector<std::uint8_t> all(kCells, 1);
  r->reel->play_payline_win(all);
  for (const auto& s : r->reel->symbol_list) {
    if (s->reel_index_position != 4) continue;
    auto sprite = std::dynamic_pointer_cast<platform::Sprite>(s->view);
    ASSERT_TRUE(sprite);
    EXPECT_NE(sprite->sheet()->path().find("scatter2_3.png"), std::string::npos);
    EXPECT_FLOAT_EQ(sprite->y, s->y - 2 * 48 + s->paddingY * 4);
    advance(700);
    EXPECT_FALSE(sprite->is_playing()) << "played once in 600 ms";
    EXPECT_EQ(sprite->frame(), 10) << "resting on its last frame";
  }
}

}  // namespace
}  // namespace wistrel_test
