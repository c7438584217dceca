// The real client against an in-process dev server: a forced pelmora bonus spin stops with the
// chest pictures on reels 1, 3 and 5 before the bonus opens, and every window cell shows the
// art of the symbol the server's record names there. With BRIMVALE_SHOTS_DIR set a second test
// writes a picture of that window for review.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/in_process_server.hpp"
#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "engine/korvane-slot/main.hpp"
#include "engine/korvane-vorlanbox/main.hpp"
#include "engine/slot_core/console.hpp"
#include "engine/slot_core/reel.hpp"
#include "platform/net.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "support/harness.hpp"
#include "util/game_process.hpp"

namespace {

using SlotMain = app::engine::korvane_slot::main::MainObject;
namespace vb = app::engine::korvane_vorlanbox;

// What a window cell shows once its reel stopped.
struct Cell {
  int reel = 0;
  std::string name, file;
};

class TitleArtEndToEnd : public e2e::InProcessServerTest {
 protected:
  void SetUp() override { start_server("title-art", 15); }

  SlotMain* slot() const { return app::engine::korvane_slot::main::running(); }

  // Opens pelmora, forces a bonus spin and runs it until its last reel stopped.
  void spin_a_forced_bonus() {
    open_slot_title("pelmora", 1'000'000);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(run_until([&] {
      SlotMain* s = slot();
      return s && !platform::scenes().busy() && !s->playing && platform::http::in_flight() == 0 &&
             app::util::game_process::queue_size() == 0;
    })) << dump();
    control("/_control/force", {{"path", "/slot_play"}, {"outcome", {{"kind", "bonus"}}}});
    tap(*slot()->console->play_button);
    ASSERT_TRUE(
        run_until([&] { return slot()->reel_complete_index == slot()->reel_count; }, 100000))
        << dump();
  }

  // The stopped window by cell (1 ... 15).
  std::map<int, Cell> window() const {
    std::map<int, Cell> out;
    for (const auto& reel : slot()->reel_list)
      for (const auto& s : reel->symbol_list)
        if (s->identity_index > 0) out[s->identity_index] = {reel->id, s->name, s->filename};
    return out;
  }
};

TEST_F(TitleArtEndToEnd, AForcedBonusStopsOnThreeChestsBeforeTheBonusOpens) {
  spin_a_forced_bonus();
  if (HasFatalFailure()) return;
  EXPECT_EQ(vb::running(), nullptr) << "the bonus waits for the spin's completion";
  const auto cells = window();
  ASSERT_EQ(cells.size(), 15u);

  std::map<int, std::string> chests;  // reel -> the chest picture it shows
  for (const auto& [cell, c] : cells)
    if (c.name == "chest") chests[c.reel] = c.file;
  EXPECT_EQ(chests, (std::map<int, std::string>{
                        {1, "chest-1.png"}, {3, "chest-3.png"}, {5, "chest-5.png"}}));

  // Each cell draws the art entry of the symbol the record names there.
  const auto& art = *app::engine::korvane_slot::generic_5x5::config()->symbol;
  for (const auto& [cell, c] : cells) {
    const std::string& name = c.name;
    const auto entry =
        std::find_if(art.begin(), art.end(), [&](const auto& e) { return e.name == name; });
    ASSERT_NE(entry, art.end()) << "cell " << cell << " shows " << c.name;
    EXPECT_EQ(c.file, entry->file_for_reel(c.reel)) << "cell " << cell;
  }

  ASSERT_TRUE(run_until([] { return vb::running() && !platform::scenes().busy(); }, 100000))
      << dump();
}

TEST_F(TitleArtEndToEnd, PictureOfTheChestsBeforeTheBonus) {
  const char* dir = std::getenv("BRIMVALE_SHOTS_DIR");
  if (dir == nullptr || dir[0] == '\0') GTEST_SKIP() << "BRIMVALE_SHOTS_DIR not set";
  spin_a_forced_bonus();
  if (HasFatalFailure()) return;
  auto& r = renderer();
  r.draw(platform::stage());
  EXPECT_TRUE(r.save_png(std::string(dir) + "/pelmora_forced_bonus_chests.png"));
}

}  // namespace
