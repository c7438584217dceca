// meadowslots in the real client against an in-process dev server over HTTP: a manual spin with
// its caption, a big win collected, a free-spin session with its banner and counter, and 200
// automatic spins, one /slot_play at a time, ending on the server's credits. With
// BRIMVALE_SHOTS_DIR set it writes screenshots of the caption, the free-spin banner and
// counter, and the big win. A second test drives the shipped program by the names it taps.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app.hpp"
#include "data.hpp"
#include "e2e/e2e.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "engine/wistrel-slot/meadowslots/lib/console.hpp"
#include "platform/scene.hpp"
#include "util/game_process.hpp"

namespace {

using nlohmann::json;
namespace ws = app::engine::wistrel_slot;
namespace gp = app::util::game_process;

constexpr int kAutoSpins = 200;

class MeadowslotsEndToEnd : public e2e::AnimatedSlotEndToEnd {
 protected:
  void SetUp() override {
    start_server("meadowslots", 22);
    if (const char* dir = std::getenv("BRIMVALE_SHOTS_DIR"); dir && *dir) shots_ = dir;
    count_spins();
  }

  void force(const json& outcome) {
    control("/_control/force", {{"path", "/slot_play"}, {"outcome", outcome}});
  }
  void shot(const std::string& name) {
    if (shots_.empty()) return;
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(shots_ + "/" + name + ".png")) << name;
  }
  // A banner of the engine on the top layer, not yet closed.
  platform::ObjectPtr banner(const std::string& kind) const {
    for (const auto& c : platform::stage().top_layer()->children())
      if (c->name == "game_event." + kind && !c->removed()) return c;
    return nullptr;
  }
  void spin_once() {
    const int before = spins_->sent();
    tap(*console().play_button->view);
    ASSERT_TRUE(run_until([&] { return spins_->sent() == before + 1; })) << "the spin went out";
    ASSERT_TRUE(run_until([&] { return spins_->ended() == spins_->sent() && settled(); }));
  }

  std::string shots_;
};

TEST_F(MeadowslotsEndToEnd, ManualBigWinFreeAndTwoHundredAutomaticSpinsEndOnTheServersCredits) {
  open_title("slot", "meadowslots", 5'000'000, std::string(ws::main::kSceneName));
  if (HasFatalFailure()) return;
  app::Data* data = app::data();
  // Whatever the lobby offered is closed first.
  on_step = [&] { close_dialogs(); };
  wait_ms(1500);
  on_step = nullptr;

  // A manual line win: its caption cycles over the reels.
  force({{"kind", "line"}});
  spin_once();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(slot()->payline_win_widget);
  ASSERT_TRUE(slot()->payline_win_widget->line_label);
  EXPECT_NE(slot()->payline_win_widget->line_label->text().find(" pays "), std::string::npos);
  shot("meadowslots_e2e_caption");
  EXPECT_EQ(data->player.credits, server_credits());

  // A big win: its banner stays until COLLECT.
  force({{"kind", "bigwin"}});
  tap(*console().play_button->view);
  ASSERT_TRUE(run_until([&] { return banner("bigwin") != nullptr; }));
  wait_ms(3000);
  ASSERT_TRUE(banner("bigwin")) << "only COLLECT closes it";
  shot("meadowslots_e2e_big_win");
  tap_label("COLLECT");
  ASSERT_TRUE(run_until([&] { return !banner("bigwin") && settled(); }))
      << (banner("bigwin") != nullptr) << slot()->playing << slot()->auto_delay << gp::queue_size()
      << dump();
  EXPECT_EQ(data->player.credits, server_credits());

  // Free spins: the banner, the counter, then the session plays itself out.
  force({{"kind", "freespin_begin"}});
  tap(*console().play_button->view);
  ASSERT_TRUE(run_until([&] { return banner("freespin_begin") != nullptr; }));
  shot("meadowslots_e2e_free_spin_banner");
  ASSERT_TRUE(run_until([&] { return slot()->freespin_counter != nullptr; }));
  wait_ms(500);
  shot("meadowslots_e2e_free_spin_counter");
  EXPECT_FALSE(console().play_button->view->visible) << "the free-spin console";
  on_step = [&] { close_dialogs(); };
  ASSERT_TRUE(run_until([&] { return !slot()->freespin_look && settled(); }, 200000));
  EXPECT_EQ(data->player.credits, server_credits());

  // 200 automatic spins from a held SPIN, with a session forced on the way.
  bool forced = false;
  auto_play(kAutoSpins, [&](int sent) {
    if (!forced && sent == 50) {
      forced = true;
      force({{"kind", "freespin_begin"}});
    }
  });
  if (HasFatalFailure()) return;
  EXPECT_EQ(spins_->most_out(), 1) << "one /slot_play at a time";
  EXPECT_EQ(data->player.credits, server_credits());
  EXPECT_FALSE(console().play_auto());
}

// The shipped program, headless, reaches the console's labels by name.
class MeadowslotsShell : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::fs::exists(BRIMVALE_DEVSERVER_BINARY) || !e2e::fs::exists(BRIMVALE_CLIENT_BINARY))
      GTEST_SKIP() << "programs not built";
    folder_.emplace("bv-e2e-meadow-shell");
    server_.emplace(folder_->path());
    ASSERT_GT(server_->port, 0);
  }
  std::optional<test_support::TestFolder> folder_;
  std::optional<e2e::DevServer> server_;
  std::string player_ = "e2e-meadow-" + std::to_string(::getpid());
};

TEST_F(MeadowslotsShell, TheShellReachesSpinPressToStopAndCollectByName) {
  ASSERT_FALSE(server_
                   ->post("/_control/player",
                          {{"id", player_}, {"set", {{"credits", 500000}, {"level", 5}}}})
                   .is_null());
  ASSERT_FALSE(
      server_
          ->post("/_control/force",
                 {{"id", player_}, {"path", "/slot_play"}, {"outcome", {{"kind", "bigwin"}}}})
          .is_null());
  const e2e::fs::path script = folder_->path() / "script.txt";
  const e2e::fs::path state = folder_->path() / "state.json";
  std::ofstream(script) << "wait 800\ntap_source flag-germany.png\nwait 8000\n"
                           "tap_source SPIN\nwait 6000\ntap_source COLLECT\nwait 1500\n"
                           "hold_source 1300 HOLD FOR AUTO\nwait 500\ntap_source PRESS TO STOP\n"
                           "wait 4000\n";
  e2e::Program client(
      {BRIMVALE_CLIENT_BINARY, "--headless", "--run-ms", "32000", "--server", server_->url(),
       "--documents", (folder_->path() / "docs").string(), "--device-id", player_, "--game",
       "meadowslots", "--script", script.string(), "--state-out", state.string()},
      {e2e::Program::Stderr::Capture});
  const int status = client.wait(90000);
  const std::string out = client.output();
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("spin sent"), std::string::npos) << out;
  std::ifstream in(state);
  std::stringstream text;
  text << in.rdbuf();
  const json s = json::parse(text.str(), nullptr, false);
  ASSERT_TRUE(s.is_object()) << out;
  EXPECT_EQ(s["scene"], std::string(ws::main::kSceneName));
  EXPECT_EQ(s["credits"], server_->player(player_)["credits"]);
}

}  // namespace
