// The real client against an in-process dev server over HTTP: 200 automatic bayrunner spins
// with forced free-spin sessions, a big win whose double-up is declined, a level-up, a gem, an
// ended boost, a `code` error and an HTML reply, every dialog closed as a player would.
//
// The client runs on the virtual clock: frames run flat out, and while a request is in flight
// the loop waits for its answer in real time instead.

#include <httplib.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "app.hpp"
#include "app/app_fixture.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "devserver/server.hpp"
#include "e2e/in_process_server.hpp"
#include "engine/korvane-slot/lib/reel.hpp"
#include "engine/korvane-slot/main.hpp"
#include "engine/slot_core/console.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/net.hpp"
#include "platform/scene.hpp"
#include "platform/store.hpp"
#include "support/harness.hpp"
#include "support/test_folder.hpp"
#include "util/game_process.hpp"
#include "util/shop.hpp"
#include "view/hud.hpp"

namespace {

namespace fs = std::filesystem;
using app::engine::korvane_slot::main::MainObject;
using nlohmann::json;

constexpr int kSpins = 200;

// Hands every log line of the client to the test as it is written.
class LineSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::function<void(const std::string&)> on_line;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (on_line) on_line(std::string(msg.payload.data(), msg.payload.size()));
  }
  void flush_() override {}
};

// The number after `key=` in a log line, or -1.
std::int64_t field(const std::string& line, const std::string& key) {
  const auto at = line.find(key + "=");
  return at == std::string::npos ? -1 : std::stoll(line.substr(at + key.size() + 1));
}

class SlotEndToEnd : public e2e::InProcessServerTest {
 protected:
  void SetUp() override {
    start_server("slot", 14);
    sink_ = std::make_shared<LineSink>();
    spdlog::default_logger()->sinks().push_back(sink_);
  }
  void TearDown() override {
    auto& sinks = spdlog::default_logger()->sinks();
    std::erase(sinks, sink_);
    InProcessServerTest::TearDown();
  }

  // One loop step: waits for the answers while a request is in flight, else runs one frame.

  MainObject* slot() const { return app::engine::korvane_slot::main::running(); }

  // A dialog on the top layer by name, not yet removed.
  platform::ObjectPtr dialog(const std::string& name) const {
    for (const auto& c : platform::stage().top_layer()->children())
      if (c->name == name && !c->removed()) return c;
    return nullptr;
  }
  // The close button X of a dialog's frame.
  platform::Button* close_button(const platform::DisplayObject& d) const {
    platform::Button* x = nullptr;
    platform::display::walk(d, [&](const platform::DisplayObject& o, int) {
      if (auto* f = dynamic_cast<const app::assets::gui::Frame*>(&o); f && f->button && !x)
        x = f->button.get();
    });
    return x;
  }
  platform::Button* button_labelled(const std::string& label) const {
    auto text = find_text(label);
    if (!text || !text->parent()) return nullptr;
    for (const auto& c : text->parent()->children())
      if (auto b = dynamic_cast<platform::Button*>(c.get())) return b;
    return nullptr;
  }

  // Closes the top-most dialog a player would close, once it has been up for a moment: the
  // award dialogs and the rating offer by their X, the double-up offer by declining.
  void close_dialogs() {
    const auto& layer = platform::stage().top_layer()->children();
    for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
      const auto& d = *it;
      const std::string& name = d->name;
      const bool share = name == "game_event.freespin_share_end";
      if (d->removed() ||
          !(share || name == "rate_app" || name == "level_up" || name == "gem_result" ||
            name == "boost_result" || name == "hilo_intro" || name == "email_award"))
        continue;
      if (!opened_at.count(d.get())) opened_at[d.get()] = now();
      if (now() - opened_at[d.get()] < 500) return;
      opened_at[d.get()] = now();  // one tap per half second at most
      seen.insert(name);
      platform::Button* b = name == "hilo_intro"
                                ? button_labelled(app::text_entry("HILOCANCEL_BUTTON").text)
                            : share ? button_labelled(app::text_entry("CLOSE_BUTTON").text)
                                    : close_button(*d);
      ASSERT_TRUE(b) << name;
      tap(*b);
      return;
    }
  }

  // Holds the spin button until automatic play starts; from manual play.
  void hold_spin() {
    auto& console = *slot()->console;
    if (console.play_auto) tap(*console.auto_button);
    const int touch = press(*console.play_button);
    const double until = now() + 1000;
    run_until([&] { return now() >= until; });
    release(touch);
  }

  std::shared_ptr<LineSink> sink_;
  std::map<const platform::DisplayObject*, double> opened_at;
  std::set<std::string> seen;
};

TEST_F(SlotEndToEnd, TwoHundredAutomaticSpinsKeepTheCreditsOfTheServer) {
  open_slot_title("bayrunner", 5'000'000);
  if (HasFatalFailure()) return;
  app::Data* data = app::data();

  // What each spin gets, by its number: forced rounds, scripted failures, account changes.
  std::map<int, std::function<void()>> plan = {
      {5,
       [&] {
         control("/_control/force",
                 {{"path", "/slot_play"}, {"outcome", {{"kind", "freespin_begin"}}}});
       }},
      {7,
       [&] {
         control("/_control/force",
                 {{"path", "/slot_play"}, {"outcome", {{"kind", "freespin_more"}}}});
       }},
      {40,
       [&] {
         control("/_control/force", {{"path", "/slot_play"}, {"outcome", {{"kind", "bigwin"}}}});
       }},
      {60,
       [&] {
         control("/_control/force",
                 {{"path", "/slot_play"}, {"outcome", {{"kind", "line"}, {"level_up", true}}}});
       }},
      {80,
       [&] {
         control("/_control/force",
                 {{"path", "/slot_play"}, {"outcome", {{"kind", "none"}, {"gems", 3}}}});
       }},
      {95,
       [&] {
         control("/_control/player", {{"set", {{"boost_time", 600}}}});
       }},
      {100,
       [&] {
         control("/_control/player", {{"set", {{"boost_ended", true}}}});
       }},
      {120,
       [&] {
         control("/_control/script",
                 {{"path", "/slot_play"}, {"body", {{"code", "server_error"}}}});
       }},
      {140,
       [&] {
         control("/_control/script", {{"path", "/slot_play"}, {"raw", "<html>busy</html>"}});
       }},
      {160,
       [&] {
         control("/_control/force",
                 {{"path", "/slot_play"}, {"outcome", {{"kind", "freespin_begin"}}}});
       }},
      {165,
       [&] {
         control("/_control/force",
                 {{"path", "/slot_play"}, {"outcome", {{"kind", "freespin_end"}}}});
       }},
  };
  const std::set<int> wilds = {0, 1};  // wildrod, wildtacklebox

  int spins = 0;
  int planned_for = 1;  // the spin whose plan entry has been applied
  std::int64_t last_credits = data->player.credits;
  int last_session = 0;
  int checked_spin = 0;
  int free_spins = 0, failures = 0, line_checks = 0;
  std::set<int> sessions_seen;
  // The client's own lines: at each request, credits are the last reply's less the stake,
  // unless the server made the spin free.
  sink_->on_line = [&](const std::string& line) {
    MainObject* s = slot();
    if (!s) return;
    if (line.rfind("spin sent", 0) == 0) {
      const std::int64_t stake = field(line, "stake");
      const bool free = last_session >= 1 && last_session <= 3;
      const int n = s->session_spin_count;
      free_spins += free ? 1 : 0;
      EXPECT_EQ(stake, free ? 0 : s->line_bet * s->line_count) << "spin " << n;
      EXPECT_EQ(s->debited, stake) << "spin " << n;
      EXPECT_EQ(data->player.credits, last_credits - stake) << "spin " << n;
    } else if (line.rfind("spin done", 0) == 0) {
      EXPECT_EQ(field(line, "credits"), data->player.credits);
      EXPECT_EQ(field(line, "win"), s->result->win);
      last_credits = data->player.credits;
      last_session = s->result->freespin_session;
      sessions_seen.insert(last_session);
    } else if (line.rfind("spin failed", 0) == 0) {
      EXPECT_EQ(data->player.credits, last_credits) << "the stake came back";
    }
  };
  on_step = [&] {
    MainObject* s = slot();
    if (!s) return;
    spins = s->session_spin_count;
    // Once the spin's request is answered, the next spin's plan goes to the server.
    if (platform::http::in_flight() == 0 && planned_for <= spins) {
      planned_for = spins + 1;
      if (auto it = plan.find(planned_for); it != plan.end()) it->second();
    }
    if (s->reel_complete_index == 5 && checked_spin < spins && s->result) {
      checked_spin = spins;
      const auto& r = *s->result;
      for (const auto& w : r.payline_win_list) {
        const auto& cells = s->game_record.payline_list[static_cast<std::size_t>(w.line)];
        for (int k = 0; k < w.count; ++k) {
          const int cell = cells[static_cast<std::size_t>(k)] + 1;
          int shown = -1;
          for (const auto& sym : s->reel_list[static_cast<std::size_t>(k)]->symbol_list)
            if (sym->identity_index == cell) shown = sym->id - 1;
          EXPECT_TRUE(shown == w.symbol || wilds.count(shown))
              << "spin " << spins << " line " << w.line << " cell " << cell << " shows " << shown
              << ", pays " << w.symbol;
          ++line_checks;
        }
      }
    }
    close_dialogs();
  };

  hold_spin();
  bool done = run_until(
      [&] {
        MainObject* s = slot();
        if (!s) return false;
        if (spins >= kSpins && !s->playing && !s->auto_delay &&
            app::util::game_process::queue_size() == 0 && platform::http::in_flight() == 0 &&
            !dialog("hilo_intro") && !dialog("level_up") && !dialog("gem_result") &&
            !dialog("boost_result"))
          return true;
        if (spins >= kSpins && s->console->play_auto) tap(*s->console->auto_button);
        // After a failure nothing follows by itself: the player starts automatic play again.
        if (spins < kSpins && !s->playing && !s->auto_delay && s->console->play_button->enabled() &&
            app::util::game_process::queue_size() == 0 && !dialog("hilo_intro") &&
            platform::http::in_flight() == 0) {
          ++failures;
          hold_spin();
        }
        return false;
      },
      2'000'000);
  ASSERT_TRUE(done) << "spins " << spins << "\n" << dump();
  run_until([] { return platform::http::in_flight() == 0; });

  EXPECT_GE(spins, kSpins);
  EXPECT_GE(free_spins, 5);
  EXPECT_GT(line_checks, 0);
  EXPECT_TRUE(sessions_seen.count(2) && sessions_seen.count(3) && sessions_seen.count(4));
  for (const char* d : {"hilo_intro", "level_up", "gem_result", "boost_result"})
    EXPECT_TRUE(seen.count(d)) << d << " was never shown";
  EXPECT_GE(failures, 2) << "the code error and the HTML reply each stopped automatic play";
  EXPECT_EQ(data->player.credits, server_credits());
}

}  // namespace
