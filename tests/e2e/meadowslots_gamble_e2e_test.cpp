// meadowslots' card gamble in the real client against an in-process dev server over HTTP: a
// line win gambled over three won rounds and collected with BACK, ending on the server's
// credits. With BRIMVALE_SHOTS_DIR set it writes a screenshot after a reveal. A second test
// drives the shipped program by the names it taps: GAMBLE, a card button and BACK.

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "app.hpp"
#include "data.hpp"
#include "e2e/e2e.hpp"
#include "e2e/in_process_server.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "engine/wistrel-slot/meadowslots/gamble/main.hpp"
#include "engine/wistrel-slot/meadowslots/lib/console.hpp"
#include "platform/scene.hpp"

namespace {

using nlohmann::json;
namespace ws = app::engine::wistrel_slot;
namespace mg = ws::meadowslots::gamble;

// Follows one line win through the card gamble, first in the test's own process, where the overlay
// and console can be inspected round by round, then with both shipped programs, where the client's
// output, its state file and the server's answers have to do. card and winning_deal build the
// outcome forced on /gamble/begin, so a pick's result does not depend on chance. An outcome has to
// be posted before the client sends the request it is meant for.
json card(const char* suite, int index) {
  return {{"suite", suite}, {"index", index}};
}

// A deal every pick wins: the dealer's two against four higher cards.
json winning_deal() {
  // The card of index 1 ranks above the dealer's two as well: round 1 picks the first card and
  // expects the stake to double, though 1 is less than 2.
  return {{"dealer", card("h", 2)},
          {"cards", {card("s", 1), card("d", 13), card("c", 10), card("h", 7)}}};
}

class MeadowslotsGambleEndToEnd : public e2e::AnimatedSlotEndToEnd {
 protected:
  void SetUp() override {
    start_server("meadowslots-gamble", 31);
    if (const char* dir = std::getenv("BRIMVALE_SHOTS_DIR"); dir && *dir) shots_ = dir;
  }

  // Null while no gamble is open, so it also tells when BACK has closed it; it is asked anew at
  // each use instead of being held.
  const mg::main::Overlay* overlay() const { return mg::main::running(); }
  void shot(const std::string& name) {
    if (shots_.empty()) return;
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(shots_ + "/" + name + ".png")) << name;
  }
  bool choosing() const {
    const auto* o = overlay();
    if (!o) return false;
    for (const auto& b : o->card_buttons)
      if (!b || !b->visible || b->removed()) return false;
    return true;
  }

  std::string shots_;
};

TEST_F(MeadowslotsGambleEndToEnd, AWinGambledThreeRoundsAndCollectedEndsOnTheServersCredits) {
  open_title("slot", "meadowslots", 5'000'000, std::string(ws::main::kSceneName));
  // A fatal assertion inside open_title ends that helper alone, so the test has to stop itself.
  if (HasFatalFailure()) return;
  app::Data* data = app::data();
  on_step = [&] { close_dialogs(); };
  wait_ms(1500);

  control("/_control/force", {{"path", "/slot_play"}, {"outcome", {{"kind", "line"}}}});
  tap(*console().play_button->view);
  ASSERT_TRUE(run_until([&] { return settled() && console().gamble_button->view->visible; }))
      << dump();
  const std::int64_t won = slot()->result->win;
  ASSERT_GT(won, 0);
  EXPECT_EQ(data->player.credits, server_credits());
  wait_ms(400);  // GAMBLE fades in
  tap(*console().gamble_button->view);

  // at_stake doubles with each won round while won stays fixed. With a win of 100 and a balance of
  // 1000, the stake shown is 100, 200 and 400, and at_stake ends at 800. In all three rounds the
  // player record stays at 1000 and the server at 900, the balance less the win.
  std::int64_t at_stake = won;
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    control("/_control/force", {{"path", "/gamble/begin"}, {"outcome", winning_deal()}});
    // Round 1 was opened by the console's GAMBLE; later rounds start from the overlay's own
    // button.
    if (round > 1) {
      ASSERT_TRUE(overlay()->gamble->view->visible);
      tap(*overlay()->gamble->view);
    }
    ASSERT_TRUE(run_until([&] { return choosing(); })) << dump();
    EXPECT_EQ(overlay()->round_counter->text(), std::to_string(round) + "/10");
    EXPECT_EQ(overlay()->stake_text->text(), std::to_string(at_stake));
    // Each round's wager is the spin's win doubled so far, which stands on the server.
    EXPECT_EQ(data->player.credits, server_credits() + won)
        << "the player record keeps the spin's balance until the gamble hands back";
    tap(*overlay()->card_buttons[static_cast<std::size_t>(round - 1)]);
    ASSERT_TRUE(run_until([&] { return overlay()->back->enabled; })) << dump();
    at_stake *= 2;
    EXPECT_EQ(overlay()->win_led->bet_total_text->text(), std::to_string(at_stake));
    // The overlay shows the server's balance, without the wagered win, unlike
    // data->player.credits.
    EXPECT_EQ(overlay()->credits_led->bet_total_text->text(), std::to_string(server_credits()));
    wait_ms(1500);  // the other three turned
    if (round == 1) shot("meadowslots_e2e_card_gamble_reveal");
  }
  tap(*overlay()->back->view);
  ASSERT_TRUE(run_until([&] { return !overlay() && !slot()->gamble_active; }));
  wait_ms(600);
  on_step = nullptr;
  EXPECT_EQ(data->player.credits, server_credits());
  EXPECT_EQ(console().win_widget->bet_total_text->text(), std::to_string(at_stake));

  // The next spin plays on from the server's balance.
  control("/_control/force", {{"path", "/slot_play"}, {"outcome", {{"kind", "none"}}}});
  tap(*console().play_button->view);
  // The win of 0 tells the new result from the old one, whose win was above 0; settled() alone
  // might already hold before the spin has begun.
  ASSERT_TRUE(run_until([&] { return settled() && slot()->result && slot()->result->win == 0; }));
  EXPECT_EQ(data->player.credits, server_credits());
}

// The shipped program, headless, reaches the gamble's controls by name.
class MeadowslotsGambleShell : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::fs::exists(BRIMVALE_DEVSERVER_BINARY) || !e2e::fs::exists(BRIMVALE_CLIENT_BINARY))
      GTEST_SKIP() << "programs not built";
    folder_.emplace("bv-e2e-meadow-gamble-shell");
    server_.emplace(folder_->path());
    ASSERT_GT(server_->port, 0);
  }
  void force(const std::string& path, const json& outcome) {
    ASSERT_FALSE(
        server_->post("/_control/force", {{"id", player_}, {"path", path}, {"outcome", outcome}})
            .is_null());
  }
  // Optional, since SetUp builds them only after the skip check. The folder is declared first and
  // thus destroyed last, after the server that was given its path.
  std::optional<test_support::TestFolder> folder_;
  std::optional<e2e::DevServer> server_;
  std::string player_ = "e2e-meadow-gamble-" + std::to_string(::getpid());
};

TEST_F(MeadowslotsGambleShell, TheShellReachesGambleACardButtonAndBackByName) {
  ASSERT_FALSE(server_
                   ->post("/_control/player",
                          {{"id", player_}, {"set", {{"credits", 500000}, {"level", 5}}}})
                   .is_null());
  // Both outcomes are posted in advance because the client runs its script with no further word
  // from the test.
  force("/slot_play", {{"kind", "line"}});
  force("/gamble/begin", winning_deal());
  const e2e::fs::path script = folder_->path() / "script.txt";
  const e2e::fs::path state = folder_->path() / "state.json";
  // The stream is a temporary, closed at the end of the statement, so the script is complete
  // before the client starts. Its waits add up to 800 + 8000 + 6000 + 7000 + 3000 + 2000 = 26800
  // ms, inside the 30000 ms of --run-ms.
  std::ofstream(script) << "wait 800\ntap_source flag-germany.png\nwait 8000\n"
                           "tap_source SPIN\nwait 6000\ntap_source GAMBLE\nwait 7000\n"
                           "tap_source card-button-default.png\nwait 3000\ntap_source BACK\n"
                           "wait 2000\n";
  e2e::Program client(
      {BRIMVALE_CLIENT_BINARY, "--headless", "--run-ms", "30000", "--server", server_->url(),
       "--documents", (folder_->path() / "docs").string(), "--device-id", player_, "--game",
       "meadowslots", "--script", script.string(), "--state-out", state.string()},
      {e2e::Program::Stderr::Capture});
  const int status = client.wait(120000);
  const std::string out = client.output();
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find(mg::main::kSceneName), std::string::npos) << "the gamble opened: " << out;
  std::ifstream in(state);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, a missing or broken state file gives a discarded value, which fails
  // is_object() and prints the client's output.
  const json s = json::parse(text.str(), nullptr, false);
  ASSERT_TRUE(s.is_object()) << out;
  EXPECT_EQ(s["scene"], std::string(ws::main::kSceneName));
  EXPECT_TRUE(!s.contains("overlays") || s["overlays"].empty()) << s.dump();
  EXPECT_EQ(s["credits"], server_->player(player_)["credits"]);
  // The pick was played: the round's reply stands on the server.
  const json again = server_->post("/gamble/round", {{"id", player_}, {"round", 1}, {"choice", 1}});
  // A reply without a win counts as 0 and fails here.
  EXPECT_GT(again.value("win", std::int64_t{0}), 0) << again.dump();
}

}  // namespace
