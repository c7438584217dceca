// grimparty in the real client against an in-process dev server over HTTP, with the intro
// ticked off beforehand: the visit starts on the slot screen, 200 automatic spins from a held
// SPIN, one /slot_play at a time, then a won spin gambled right twice and BACK, end on the
// server's credits. A first visit shows the intro until its box is ticked. With
// BRIMVALE_SHOTS_DIR set it writes pictures of the intro and of the gamble after a reveal. The
// shipped program, headless with a script, reaches the intro, the console and the gamble by
// the names it taps.

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "e2e/e2e.hpp"
#include "e2e/in_process_server.hpp"
#include "engine/wistrel-slot/grimparty/gamble/main.hpp"
#include "engine/wistrel-slot/grimparty/lib/console.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "util/game_process.hpp"

namespace {

using nlohmann::json;
namespace ws = app::engine::wistrel_slot;
namespace gp = app::util::game_process;
namespace gm = ws::grimparty::gamble::main;

constexpr int kAutoSpins = 200;

// Counts the client's spins as it logs them: sent, and ended either way.
class SpinSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  int sent = 0, ended = 0, most_out = 0;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    const std::string_view line(msg.payload.data(), msg.payload.size());
    if (line.starts_with("spin sent")) ++sent;
    if (line.starts_with("spin done") || line.starts_with("spin failed")) ++ended;
    most_out = std::max(most_out, sent - ended);
  }
  void flush_() override {}
};

class GrimpartyEndToEnd : public e2e::InProcessServerTest {
 protected:
  void SetUp() override {
    start_server("grimparty", 27);
    if (const char* dir = std::getenv("BRIMVALE_SHOTS_DIR"); dir && *dir) shots_ = dir;
    sink_ = std::make_shared<SpinSink>();
    spdlog::default_logger()->sinks().push_back(sink_);
  }
  void TearDown() override {
    std::erase(spdlog::default_logger()->sinks(), sink_);
    InProcessServerTest::TearDown();
  }

  ws::main::MainObject* slot() const { return ws::main::running(); }
  ws::grimparty::lib::console::Console& console() const {
    return dynamic_cast<ws::grimparty::lib::console::Console&>(*slot()->console);
  }
  void wait_ms(double ms) {
    const double until = now() + ms;
    run_until([&] { return now() >= until; });
  }
  bool settled() const {
    for (const auto& c : platform::stage().top_layer()->children())
      if (!c->removed() && c->name.starts_with("game_event.")) return false;
    return !slot()->playing && !slot()->auto_delay && gp::queue_size() == 0 &&
           !slot()->reel_list[4]->motion.active;
  }
  // Closes what a player closes once it has been up for a moment: the banners' buttons and the
  // award dialogs by their close buttons.
  void close_dialogs() {
    const auto& layer = platform::stage().top_layer()->children();
    for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
      const auto& d = *it;
      if (d->removed()) continue;
      const std::string& name = d->name;
      const bool award = name == "rate_app" || name == "level_up" || name == "gem_result" ||
                         name == "boost_result" || name == "email_award";
      const bool share = name == "game_event.freespin_share_end";
      if (name != "game_event.bigwin" && !share && !award) continue;
      if (!opened_at_.count(d.get())) opened_at_[d.get()] = now();
      if (now() - opened_at_[d.get()] < 500) return;
      opened_at_[d.get()] = now();
      if (name == "game_event.bigwin") {
        if (auto t = find_text("COLLECT")) tap(*t);
      } else if (share) {
        if (auto t = find_text(app::text_entry("CLOSE_BUTTON").text)) tap(*t);
      } else {
        platform::Button* x = nullptr;
        platform::display::walk(*d, [&](const platform::DisplayObject& o, int) {
          if (auto* f = dynamic_cast<const app::assets::gui::Frame*>(&o); f && f->button && !x)
            x = f->button.get();
        });
        if (x) tap(*x);
      }
      return;
    }
  }

  void shot(const std::string& name) {
    if (shots_.empty()) return;
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(shots_ + "/" + name));
  }
  bool quiet() const { return platform::http::in_flight() == 0; }

  std::shared_ptr<SpinSink> sink_;
  std::map<const platform::DisplayObject*, double> opened_at_;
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

  const int start = sink_->sent;
  const int touch = press(*console().play_button->view);
  wait_ms(1300);
  release(touch);
  ASSERT_TRUE(console().play_auto());
  int last = sink_->sent, idle = 0;
  on_step = [&] {
    idle = sink_->sent == last ? idle + 1 : 0;
    last = sink_->sent;
    close_dialogs();
  };
  ASSERT_TRUE(
      run_until([&] { return sink_->sent - start >= kAutoSpins || idle > 20000; }, 4'000'000));
  ASSERT_GE(sink_->sent - start, kAutoSpins) << "automatic play stalled: " << dump();
  on_step = nullptr;
  tap(*console().auto_button->view);
  on_step = [&] { close_dialogs(); };
  ASSERT_TRUE(run_until([&] { return !slot()->freespin_look && settled(); }, 400000));
  on_step = nullptr;
  EXPECT_EQ(sink_->most_out, 1) << "one /slot_play at a time";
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
  const int before = sink_->sent;
  tap(*console().play_button->view);
  ASSERT_EQ(sink_->sent, before + 1) << "the spin goes out";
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
