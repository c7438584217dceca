// grimparty in the real client against an in-process dev server over HTTP, with the intro
// ticked off beforehand: the visit starts on the slot screen, 200 automatic spins from a held
// SPIN, one /slot_play at a time, then a won spin gambled right twice and BACK, end on the
// server's credits. A first visit shows the intro until its box is ticked. With
// BRIMVALE_SHOTS_DIR set it writes pictures of the intro and of the gamble after a reveal. The
// shipped program, headless with a script, reaches the intro, the console and the gamble by
// the names it taps.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app.hpp"
#include "data.hpp"
#include "e2e/e2e.hpp"
#include "engine/wistrel-slot/grimparty/gamble/main.hpp"
#include "engine/wistrel-slot/grimparty/lib/console.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"

namespace {

using nlohmann::json;
namespace ws = app::engine::wistrel_slot;
namespace gm = ws::grimparty::gamble::main;

constexpr int kAutoSpins = 200;

class GrimpartyEndToEnd : public e2e::AnimatedSlotEndToEnd {
 protected:
  void SetUp() override {
    start_server("grimparty", 27);
    if (const char* dir = std::getenv("BRIMVALE_SHOTS_DIR"); dir && *dir) shots_ = dir;
    count_spins();
  }

  void shot(const std::string& name) {
    if (shots_.empty()) return;
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(shots_ + "/" + name));
  }
  bool quiet() const { return platform::http::in_flight() == 0; }

  std::string shots_;
};

TEST_F(GrimpartyEndToEnd, WithTheIntroTickedOffTwoHundredAutomaticSpinsEndOnTheServersCredits) {
  ASSERT_TRUE(platform::prefs::save({{"grimparty.intro_show", false}}));
  open_title("slot", "grimparty", 5'000'000, std::string(ws::main::kSceneName));
  if (HasFatalFailure()) return;
  app::Data* data = app::data();
  on_step = [&] { close_dialogs(); };
  wait_ms(1500);
  on_step = nullptr;
  EXPECT_FALSE(find_text("FEATURE PREVIEW")) << "the intro stays away";

  auto_play(kAutoSpins);
  if (HasFatalFailure()) return;
  EXPECT_EQ(spins_->most_out(), 1) << "one /slot_play at a time";
  EXPECT_EQ(data->player.credits, server_credits());
  EXPECT_FALSE(console().play_auto());

  // A won spin gambled: red on a heart, black on a spade, then BACK.
  control("/_control/force", {{"path", "/slot_play"}, {"outcome", {{"kind", "line"}}}});
  // The award dialogs of the last spins closed, SPIN is in reach again.
  on_step = [&] { close_dialogs(); };
  ASSERT_TRUE(run_until(
      [&] {
        const auto t = touch_target(centre(*console().play_button->view));
        return t.get() == console().play_button->view.get() && console().play_button->enabled;
      },
      200000))
      << dump();
  on_step = nullptr;
  const int before = spins_->sent();
  tap(*console().play_button->view);
  ASSERT_EQ(spins_->sent(), before + 1) << "the spin goes out";
  on_step = [&] { close_dialogs(); };
  ASSERT_TRUE(run_until([&] { return settled() && quiet(); }, 400000));
  on_step = nullptr;
  const std::int64_t spin_win = slot()->result->win;
  ASSERT_GT(spin_win, 0);
  wait_ms(500);
  ASSERT_TRUE(console().gamble_button->view->visible);
  tap(*console().gamble_button->view);
  ASSERT_TRUE(
      run_until([] { return gm::running() && gm::running()->stage == gm::Stage::Choosing; }));
  const gm::Gamble* g = gm::running();
  const std::pair<const char*, bool> rounds[] = {{"h", true}, {"s", false}};
  for (const auto& [suite, red] : rounds) {
    SCOPED_TRACE(suite);
    control("/_control/force", {{"path", "/the-red-and-the-black/play"},
                                {"outcome", {{"suite", suite}, {"index", 12}}}});
    tap(red ? *g->red->button->view : *g->black->button->view);
    ASSERT_TRUE(run_until([&] { return g->stage == gm::Stage::Revealed; }));
    if (red) shot("grimparty_gamble_reveal.png");
    ASSERT_TRUE(run_until([&] { return g->stage == gm::Stage::Choosing; }));
  }
  EXPECT_EQ(g->round_text->text(), "3/10");
  tap(*g->back->view);
  ASSERT_TRUE(run_until([&] { return !gm::running() && !slot()->gamble_active && quiet(); }));
  wait_ms(600);
  EXPECT_EQ(data->player.credits, server_credits());
  EXPECT_EQ(console().win_widget->bet_total_text->text(), std::to_string(4 * spin_win));
  EXPECT_EQ(slot()->gamble_history, (json{"s", "h"}));
}

TEST_F(GrimpartyEndToEnd, AFirstVisitShowsTheIntroUntilItsBoxIsTicked) {
  open_title("slot", "grimparty", 100'000, std::string(ws::main::kSceneName));
  if (HasFatalFailure()) return;
  wait_ms(500);
  ASSERT_TRUE(find_text("FEATURE PREVIEW")) << dump();
  shot("grimparty_intro.png");
  const auto box =
      find_if([](const platform::DisplayObject& o) { return o.source.ends_with("checkbox.png"); });
  ASSERT_TRUE(box) << dump();
  tap(*box);
  const auto stored = platform::prefs::read("grimparty.intro_show");
  ASSERT_TRUE(stored && stored->is_boolean());
  EXPECT_FALSE(stored->get<bool>());
  tap(*find_text("CONTINUE"));
  wait_ms(700);
  EXPECT_FALSE(find_text("FEATURE PREVIEW"));
  EXPECT_TRUE(find_text("SPIN"));
}

// The shipped program, headless: the intro's box and CONTINUE, a won spin, GAMBLE, one right
// guess on Red and BACK, each reached by name.
class GrimpartyShell : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::fs::exists(BRIMVALE_DEVSERVER_BINARY) || !e2e::fs::exists(BRIMVALE_CLIENT_BINARY))
      GTEST_SKIP() << "programs not built";
    folder_.emplace("bv-e2e-grim-shell");
    server_.emplace(folder_->path());
    ASSERT_GT(server_->port, 0);
  }
  void control(const std::string& path, json body) {
    body["id"] = player_;
    ASSERT_FALSE(server_->post(path, body).is_null()) << path;
  }
  std::optional<test_support::TestFolder> folder_;
  std::optional<e2e::DevServer> server_;
  std::string player_ = "e2e-grim-" + std::to_string(::getpid());
};

TEST_F(GrimpartyShell, TheShellReachesTheIntroTheConsoleAndTheGambleByName) {
  control("/_control/player", {{"set", {{"credits", 500000}, {"level", 5}}}});
  control("/_control/force", {{"path", "/slot_play"}, {"outcome", {{"kind", "line"}}}});
  control("/_control/force",
          {{"path", "/the-red-and-the-black/play"}, {"outcome", {{"suite", "d"}, {"index", 4}}}});
  const e2e::fs::path script = folder_->path() / "script.txt";
  const e2e::fs::path state = folder_->path() / "state.json";
  std::ofstream(script) << "wait 800\ntap_source flag-germany.png\nwait 8000\n"
                           "tap_source checkbox.png\nwait 300\ntap_source CONTINUE\nwait 1000\n"
                           "tap_source SPIN\nwait 6000\ntap_source GAMBLE\nwait 1000\n"
                           "tap_source Red\nwait 4000\ntap_source BACK\nwait 2000\n";
  e2e::Program client(
      {BRIMVALE_CLIENT_BINARY, "--headless", "--run-ms", "30000", "--server", server_->url(),
       "--documents", (folder_->path() / "docs").string(), "--device-id", player_, "--game",
       "grimparty", "--script", script.string(), "--state-out", state.string()},
      {e2e::Program::Stderr::Capture});
  const int status = client.wait(90000);
  const std::string out = client.output();
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(server_->requests(player_, "/the-red-and-the-black/play").size(), 1u) << out;
  std::ifstream in(state);
  std::stringstream text;
  text << in.rdbuf();
  const json s = json::parse(text.str(), nullptr, false);
  ASSERT_TRUE(s.is_object()) << out;
  EXPECT_EQ(s["scene"], std::string(ws::main::kSceneName));
  EXPECT_EQ(s["credits"], server_->player(player_)["credits"]);
}

}  // namespace
