// The red-or-black gamble in the real client against an in-process dev server over HTTP: a
// forced winning nightheist spin, the gamble opened over the scene (nothing in the client opens
// it), three right rounds and Collect; the client's credits end as the server keeps them and the
// handed-back win is the server's. With BRIMVALE_SHOTS_DIR set it writes a picture of a reveal.

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "app.hpp"
#include "data.hpp"
#include "e2e/e2e.hpp"
#include "e2e/in_process_server.hpp"
#include "engine/drovel-slot/gamble/main.hpp"
#include "engine/drovel-slot/main.hpp"
#include "engine/slot_core/console.hpp"
#include "platform/net.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "support/harness.hpp"

namespace {

using app::engine::drovel_slot::main::MainObject;
using nlohmann::json;
namespace gamble = app::engine::drovel_slot::gamble;

class BoardGambleEndToEnd : public e2e::InProcessServerTest {
 protected:
  void SetUp() override {
    start_server("board-gamble", 25);
    if (const char* dir = std::getenv("BRIMVALE_SHOTS_DIR"); dir && *dir) shots_ = dir;
  }
  MainObject* slot() const { return app::engine::drovel_slot::main::running(); }
  void wait_ms(double ms) {
    const double until = now() + ms;
    run_until([&] { return now() >= until; });
  }
  bool idle() const { return platform::http::in_flight() == 0; }

  std::string shots_;
};

TEST_F(BoardGambleEndToEnd, ThreeRightRoundsAndCollectKeepTheServersCredits) {
  open_title("slot", "nightheist", 100'000, "engine.drovel-slot.main");
  if (HasFatalFailure()) return;
  control("/_control/force", {{"path", "/drovel_slot_play"}, {"outcome", {{"kind", "line"}}}});
  tap(*slot()->console->play_button);
  ASSERT_TRUE(run_until([&] { return slot()->result && !slot()->playing && idle(); }));
  const std::int64_t spin_win = slot()->result->win;
  ASSERT_GT(spin_win, 0);

  int completed = 0;
  gamble::Params params;
  params.main = slot();
  params.complete_handler = [&] {
    ++completed;
    slot()->gamble_game_remove();
  };
  ASSERT_TRUE(gamble::open(params, 0));
  ASSERT_TRUE(run_until([] { return gamble::running() != nullptr; }));
  const gamble::Gamble* g = gamble::running();
  EXPECT_EQ(g->amount->text_default->text(), std::to_string(spin_win));

  const char* suites[] = {"h", "s", "d"};
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    const char* suite = suites[round - 1];
    control("/_control/force", {{"path", "/the-red-and-the-black/play"},
                                {"outcome", {{"suite", suite}, {"index", 9}}}});
    tap(round == 2 ? *g->black->button : *g->red->button);
    ASSERT_TRUE(run_until([&] { return g->stage == gamble::Stage::Revealing; }));
    EXPECT_EQ(g->suit, *gamble::suit_frame(suite));
    if (!shots_.empty() && round == 1) {
      auto& r = renderer();
      r.draw(platform::stage());
      EXPECT_TRUE(r.save_png(shots_ + "/board_gamble_reveal.png"));
    }
    ASSERT_TRUE(run_until([&] { return g->stage == gamble::Stage::Choosing; }));
  }
  EXPECT_EQ(g->amount->text_default->text(), std::to_string(8 * spin_win));
  tap(*g->collect->button);
  ASSERT_TRUE(run_until([] { return gamble::running() == nullptr; }));
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(slot()->gamble_win, 8 * spin_win);
  EXPECT_EQ(app::data()->player.credits, server_credits());
  EXPECT_TRUE(slot()->console->play_button->enabled());
}

}  // namespace
