// The board-bonus titles in the real client against an in-process dev server over HTTP: 200
// automatic spins per title with forced free spins, a level-up, a Pick a Win (one tap) and a
// board (Start until Collect), every dialog closed as a player would; the credits end as the
// server keeps them and the board's total is what the server paid. With BRIMVALE_SHOTS_DIR set
// it writes pictures of a captioned line, the free-spin counter, Pick a Win before and after the
// pick, the board and a verdict. The shipped program, headless with a script, spins a title
// opened by `--game` and leaves the server's credits in its state record.
//
// The client runs on the virtual clock: frames run flat out, and while a request is in flight
// the loop waits for its answer in real time instead.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "e2e/e2e.hpp"
#include "e2e/in_process_server.hpp"
#include "engine/drovel-slot/board/main.hpp"
#include "engine/drovel-slot/main.hpp"
#include "engine/slot_core/console.hpp"
#include "engine/slot_core/payline.hpp"
#include "platform/net.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "support/harness.hpp"
#include "support/test_folder.hpp"
#include "util/game_process.hpp"

namespace {

using app::engine::drovel_slot::main::MainObject;
using nlohmann::json;
namespace board = app::engine::drovel_slot::board;

constexpr int kSpins = 200;
constexpr const char* kScene = "engine.drovel-slot.main";

json turn(const char* character, int roll, const char* result = nullptr) {
  json t = {{"character", character}, {"roll", roll}};
  if (result) t["result"] = result;
  return t;
}

class DrovelEndToEnd : public e2e::InProcessServerTest {
 protected:
  void SetUp() override {
    start_server("drovel", 24);
    if (const char* dir = std::getenv("BRIMVALE_SHOTS_DIR"); dir && *dir) shots_ = dir;
  }
  MainObject* slot() const { return app::engine::drovel_slot::main::running(); }

  void shot(const std::string& name) {
    if (shots_.empty() || shot_taken_.count(name)) return;
    shot_taken_.insert(name);
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(shots_ + "/" + name + ".png")) << name;
  }
  void wait_ms(double ms) {
    const double until = now() + ms;
    run_until([&] { return now() >= until; });
  }
  void force(const json& outcome) {
    control("/_control/force", {{"path", "/drovel_slot_play"}, {"outcome", outcome}});
  }

  // Closes an award dialog by its X once it has been up for a moment.
  void close_dialogs() {
    const auto& layer = platform::stage().top_layer()->children();
    for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
      const auto d = *it;
      const std::string name = d->name;
      const bool share = name == "game_event.freespin_share_end";
      if (d->removed() ||
          !(share || name == "rate_app" || name == "level_up" || name == "gem_result" ||
            name == "boost_result" || name == "email_award"))
        continue;
      if (!opened_at_.count(d.get())) opened_at_[d.get()] = now();
      if (now() - opened_at_[d.get()] < 500) return;
      opened_at_[d.get()] = now();
      platform::Button* x = nullptr;
      if (share) {
        // The share banner closes on its "close" button.
        auto text = find_text(app::text_entry("CLOSE_BUTTON").text);
        if (text && text->parent())
          for (const auto& c : text->parent()->children())
            if (auto* b = dynamic_cast<platform::Button*>(c.get()); b && !x) x = b;
      }
      platform::display::walk(*d, [&](const platform::DisplayObject& o, int) {
        if (auto* f = dynamic_cast<const app::assets::gui::Frame*>(&o); f && f->button && !x)
          x = f->button.get();
      });
      ASSERT_TRUE(x) << name;
      seen_.insert(name);
      tap(*x);
      return;
    }
  }

  // What the spin's bonus paid: its win beyond its lines and scatters.
  static std::int64_t bonus_part(const app::engine::slot_core::Results& r) {
    std::int64_t lines = 0;
    for (const auto& w : r.payline_win_list) lines += w.win;
    return r.win - lines - r.scatter_win;
  }

  void hold_spin() {
    auto& console = *slot()->console;
    const int touch = press(*console.play_button);
    wait_ms(1000);
    release(touch);
  }

  // Plays 200 spins of a title in automatic play with the plan's forced rounds; plays the
  // bonuses as a player would.
  void play_title(const std::string& index, std::map<int, json> plan) {
    open_title("slot", index, 5'000'000, kScene);
    if (HasFatalFailure()) return;
    app::Data* data = app::data();
    int spins = 0, planned_for = 1;
    bool picked = false;
    on_step = [&] {
      MainObject* s = slot();
      if (!s) return;
      spins = s->session_spin_count;
      if (platform::http::in_flight() == 0 && planned_for <= spins) {
        planned_for = spins + 1;
        if (auto it = plan.find(planned_for); it != plan.end()) force(it->second);
      }
      if (s->freespin_widget && s->freespin_widget->view->x < 500)
        shot("drovel_e2e_freespin_counter");
      if (s->picking) {
        shot("drovel_e2e_pick_a_win_before");
        picked = true;
        tap(*s->symbol_holder[0].symbol->view);
        ++picks_;
      }
      if (picked && !s->picking && !s->text_holder.empty() && s->text_holder.back()->visible &&
          s->text_holder.front()->visible) {
        shot("drovel_e2e_pick_a_win_after");
        picked = false;
      }
      if (const board::Board* b = board::running()) {
        if (b->verdict_text) shot("drovel_e2e_board_verdict");
        if (b->multiplier > 0 && !b->jail_view && !b->fight) shot("drovel_e2e_board");
        if (b->start_button && b->start_button->button->enabled()) {
          tap(*b->start_button->button);
        } else if (b->collect_button && !platform::scenes().busy()) {
          EXPECT_EQ(b->total, bonus_part(*s->result)) << "the board's total is the server's bonus";
          EXPECT_EQ(b->stake, s->result->bet);
          tap(*b->collect_button->button);
          ++boards_;
        }
      }
      close_dialogs();
    };
    hold_spin();
    const bool done = run_until(
        [&] {
          MainObject* s = slot();
          if (!s) return false;
          const bool idle = !s->playing && !s->auto_delay && platform::http::in_flight() == 0 &&
                            app::util::game_process::queue_size() == 0;
          if (spins >= kSpins && idle) return true;
          if (spins >= kSpins && s->console->play_auto) tap(*s->console->auto_button);
          if (spins < kSpins && idle && s->console->play_button->enabled() && !board::running() &&
              !s->console->play_auto)
            hold_spin();
          return false;
        },
        2'000'000);
    ASSERT_TRUE(done) << index << " spins " << spins << "\n" << dump();
    run_until([] { return platform::http::in_flight() == 0; });
    EXPECT_GE(spins, kSpins);
    EXPECT_EQ(data->player.credits, server_credits()) << index;
    on_step = nullptr;
  }

  std::string shots_;
  std::set<std::string> shot_taken_, seen_;
  std::map<const platform::DisplayObject*, double> opened_at_;
  int picks_ = 0, boards_ = 0;
};

TEST_F(DrovelEndToEnd, TwoHundredAutomaticJollyorchardSpinsKeepTheCreditsOfTheServer) {
  play_title("jollyorchard", {{5, {{"kind", "freespin_begin"}}},
                              {30, {{"kind", "line"}, {"level_up", true}}},
                              {120, {{"kind", "freespin_begin"}}},
                              {124, {{"kind", "freespin_end"}}}});
  EXPECT_TRUE(seen_.count("level_up"));
}

TEST_F(DrovelEndToEnd, TwoHundredAutomaticNightheistSpinsPlayBothBonuses) {
  play_title("nightheist",
             {{10, {{"kind", "safe"}, {"values", {300, 20, 40}}}},
              {30,
               {{"kind", "board"},
                {"symbol_count", 3},
                {"play_list",
                 {turn("robber", 4), turn("robber", 3), turn("cop", 2, "compensation"),
                  turn("robber", 6), turn("cop", 5, "busted")}}}},
              {90, {{"kind", "line"}, {"gems", 2}}}});
  EXPECT_GE(picks_, 1);
  EXPECT_GE(boards_, 1);
}

TEST_F(DrovelEndToEnd, AManualLineWinShowsItsCaption) {
  open_title("slot", "nightheist", 100'000, kScene);
  if (HasFatalFailure()) return;
  force({{"kind", "line"}});
  tap(*slot()->console->play_button);
  ASSERT_TRUE(run_until([&] { return slot()->payline_win_widget != nullptr; }));
  wait_ms(100);
  ASSERT_TRUE(slot()->payline_win_widget->line_label);
  EXPECT_NE(slot()->payline_win_widget->line_label->text_default->text().find(" pays "),
            std::string::npos);
  shot("drovel_e2e_captioned_line");
  run_until([] { return platform::http::in_flight() == 0; });
  EXPECT_EQ(app::data()->player.credits, server_credits());
}

}  // namespace

// [SECTION] the shipped program -------------------------------------------------------------------
namespace {

TEST(DrovelEndToEndShell, TheBuiltClientSpinsNightheistAndEndsWithTheServersCredits) {
  namespace fs = std::filesystem;
  if (!fs::exists(BRIMVALE_DEVSERVER_BINARY) || !fs::exists(BRIMVALE_CLIENT_BINARY))
    GTEST_SKIP() << "programs not built";
  test_support::TestFolder folder("bv-e2e-drovel-shell");
  e2e::DevServer server(folder.path());
  ASSERT_GT(server.port, 0);
  const std::string player = "e2e-drovel-" + std::to_string(::getpid());
  ASSERT_FALSE(
      server.post("/_control/player", {{"id", player}, {"set", {{"credits", 50000}}}}).is_null());
  // Both spins plain, so no bonus covers the spin button between the two taps.
  for (int i = 0; i < 2; ++i)
    ASSERT_FALSE(
        server
            .post("/_control/force",
                  {{"id", player}, {"path", "/drovel_slot_play"}, {"outcome", {{"kind", "none"}}}})
            .is_null());
  const fs::path script = folder.path() / "script.txt", state = folder.path() / "state.json";
  std::ofstream(script) << "wait 800\ntap_source flag-germany.png\nwait 5000\n"
                           "tap_source spin-button-default.png\nwait 4000\n"
                           "tap_source spin-button-default.png\nwait 4000\n";
  e2e::Program client(
      {BRIMVALE_CLIENT_BINARY, "--headless", "--run-ms", "16000", "--server", server.url(),
       "--documents", (folder.path() / "docs").string(), "--device-id", player, "--script",
       script.string(), "--game", "nightheist", "--state-out", state.string()},
      {e2e::Program::Stderr::Capture});
  EXPECT_EQ(client.wait(90000), 0) << client.output();
  std::ifstream in(state);
  std::stringstream text;
  text << in.rdbuf();
  const json s = json::parse(text.str(), nullptr, false);
  ASSERT_TRUE(s.is_object()) << client.output();
  EXPECT_EQ(s["scene"], kScene) << client.output();
  EXPECT_EQ(server.requests(player, "/drovel_slot_play").size(), 2u) << client.output();
  EXPECT_EQ(s["credits"], server.player(player)["credits"]);
}

}  // namespace
