// The soak: each playable title in automatic play (or a fixed strategy) for many rounds against
// an in-process dev server that injects faults on every game path, with a suspend and resume
// now and then. After every round, at idle, the client's credits, the server's log of credit
// moves and the client's stake ledger are checked; 60 s of virtual time without progress is a
// hang. Each test ends with its figures line.
//
// BRIMVALE_SOAK_ROUNDS (default 100) and BRIMVALE_SOAK_SEED (default 1) lengthen and vary it;
// BRIMVALE_SOAK_QUICK leaves out the faults that wait (time-outs and slow replies).
// A later engine adds its row to `drivers()`.

#include <httplib.h>
#include <malloc.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "e2e/e2e.hpp"
#include "e2e/in_process_server.hpp"
#include "engine/drovel-slot/board/main.hpp"
#include "engine/drovel-slot/gamble/main.hpp"
#include "engine/drovel-slot/main.hpp"
#include "engine/frenn-videopoker/lib/card.hpp"
#include "engine/frenn-videopoker/lib/console.hpp"
#include "engine/frenn-videopoker/lib/hand.hpp"
#include "engine/frenn-videopoker/main.hpp"
#include "engine/korvane-keno/main.hpp"
#include "engine/korvane-slot/main.hpp"
#include "engine/korvane-vorlanbox/lib/console.hpp"
#include "engine/korvane-vorlanbox/lib/vault.hpp"
#include "engine/korvane-vorlanbox/main.hpp"
#include "engine/nuv-blackjack/lib/console.hpp"
#include "engine/nuv-blackjack/main.hpp"
#include "engine/pimsel-bingo/main.hpp"
#include "engine/slot_core/console.hpp"
#include "engine/slot_core/spin_cycle.hpp"
#include "engine/wistrel-slot/grimparty/gamble/main.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "engine/wistrel-slot/meadowslots/gamble/main.hpp"
#include "engine/wistrel-slot/meadowslots/lib/console.hpp"
#include "parameter.hpp"
#include "platform/input.hpp"
#include "platform/net.hpp"
#include "platform/scene.hpp"
#include "support/harness.hpp"
#include "support/test_support.hpp"
#include "util/apiClient.hpp"
#include "util/game_process.hpp"
#include "util/shop.hpp"

namespace {

using nlohmann::json;
namespace vb = app::engine::korvane_vorlanbox;
namespace bj = app::engine::nuv_blackjack;
namespace vp = app::engine::frenn_videopoker;
namespace bingo = app::engine::pimsel_bingo::main;
namespace keno = app::engine::korvane_keno;
namespace drovel = app::engine::drovel_slot;
namespace wistrel = app::engine::wistrel_slot;
namespace grim_gamble = app::engine::wistrel_slot::grimparty::gamble::main;
namespace card_gamble = app::engine::wistrel_slot::meadowslots::gamble::main;
using bj::lib::ButtonName;

constexpr double kHangMs = 60000;
constexpr double kBarMs = 2000;
constexpr int kSuspendEvery = 300;

std::int64_t setting(const char* name, std::int64_t fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  char* end = nullptr;
  const long long n = std::strtoll(v, &end, 10);
  return end != nullptr && *end == '\0' && n > 0 ? n : fallback;
}

std::int64_t rss_kb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
  return 0;
}

// The heap in use, in KB: what the program holds, without what the allocator keeps for reuse.
std::int64_t heap_kb() {
  const struct mallinfo2 m = ::mallinfo2();
  return static_cast<std::int64_t>((m.uordblks + m.hblkhd) / 1024);
}

// Hands every log line of the client to the soak as it is written.
class LineSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::function<void(const std::string&)> on_line;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (on_line) on_line(std::string(msg.payload.data(), msg.payload.size()));
  }
  void flush_() override {}
};

// A reel scene as the soak plays it: its spin cycle and the console's SPIN and AUTO.
struct ReelScene {
  app::engine::slot_core::SpinCycle* cycle = nullptr;
  bool auto_on = false;
  bool spin_enabled = false;
  platform::DisplayObject* spin = nullptr;
  platform::DisplayObject* auto_button = nullptr;
};

ReelScene reel_scene() {
  auto from = [](app::engine::slot_core::SpinCycle* cycle, app::engine::slot_core::Console& c) {
    return ReelScene{cycle, c.play_auto, c.play_button->enabled(), c.play_button.get(),
                     c.auto_button.get()};
  };
  if (auto* s = app::engine::korvane_slot::main::running()) return from(s, *s->console);
  if (auto* s = drovel::main::running()) return from(s, *s->console);
  if (auto* s = wistrel::main::running()) {
    auto* c = dynamic_cast<wistrel::meadowslots::lib::console::Console*>(s->console.get());
    if (!c) return {};
    return {s, c->play_auto(), c->play_button->enabled, c->play_button->view.get(),
            c->auto_button->view.get()};
  }
  return {};
}

class Soak;

// How the soak plays one title: where it is in the lobby, which operation is its play, and the
// player's part, called at every step.
struct Driver {
  std::string index;
  std::string type;   // the lobby list it is in
  std::string scene;  // the scene that plays it
  std::string play_path;
  std::int64_t credits;
  std::function<void(Soak&)> act;
  // Nothing of the title's own is moving: no play under way, no bonus open.
  std::function<bool(Soak&)> at_rest;
};

const std::vector<Driver>& drivers();

class Soak : public e2e::InProcessServerTest {
 public:
  // [checks and figures] ------------------------------------------------------------------

  struct Figures {
    int rounds = 0, faults = 0, resends = 0, kept = 0, refunds = 0, kills = 0, hangs = 0,
        differences = 0, doubled = 0;
    std::int64_t rss_a = 0, rss_b = 0;
  };

  void begin(const Driver& d) {
    begin_logging(d);
    start_server("soak-" + d.index, seed_);
  }

  // As a child of the kill test: the server, the documents folder and the device id are the
  // parent's, kept across the kills.
  void begin_child(const Driver& d, int port, const std::string& folder,
                   const std::string& device) {
    begin_logging(d);
    test_support::use_folders_in(folder);
    port_ = port;
    app::parameter().device_id = device;
    platform::http::set_backend(platform::http::make_curl_backend());
  }

  void begin_logging(const Driver& d) {
    driver_ = &d;
    seed_ = static_cast<std::uint64_t>(setting("BRIMVALE_SOAK_SEED", 1));
    rounds_goal_ = static_cast<int>(setting("BRIMVALE_SOAK_ROUNDS", 100));
    sink_ = std::make_shared<LineSink>();
    sink_->on_line = [this](const std::string& line) { read_line(line); };
    spdlog::default_logger()->sinks().push_back(sink_);
    spdlog::set_level(spdlog::level::debug);
  }

  void end() {
    spdlog::set_level(spdlog::level::info);
    if (sink_) std::erase(spdlog::default_logger()->sinks(), sink_);
  }

  // Faults on every game path at the soak's rates, drawn from the seed.
  // With BRIMVALE_SOAK_QUICK set, without the time-outs and the slow replies.
  void faults_on() {
    json rates = {{"error", 0.02}, {"non_json", 0.02}, {"drop", 0.01},
                  {"cut", 0.01},   {"lost", 0.01},     {"garbled", 0.01}};
    if (setting("BRIMVALE_SOAK_QUICK", 0) == 0) {
      rates["timeout"] = 0.02;
      rates["slow"] = 0.05;
    }
    const json r = post("/_control/faults", {{"paths", "*"},
                                             {"rates", rates},
                                             {"seed", seed_},
                                             {"slow_ms", {100, 2000}},
                                             {"hold_ms", 9000}});
    ASSERT_EQ(r.value("code", ""), "success") << r;
  }

  // The client's log: play requests begun and ended, resends, the ledger's moves.
  void read_line(const std::string& line) {
    recent_.push_back(line);
    if (line.rfind("api ", 0) == 0 && line.find(" -> ") != std::string::npos) answered_at_ = now();
    while (recent_.size() > 40) recent_.pop_front();
    const std::string play = "api POST " + driver_->play_path + " ";
    if (line.rfind(play, 0) == 0) {
      if (line.ends_with(" sent")) {
        if (resending_) {
          resending_ = false;
        } else if (++plays_in_flight_ > 1) {
          ADD_FAILURE() << "two plays of one visit in flight";
          ++figures_.doubled;
        }
      } else if (line.find(", resend ") != std::string::npos) {
        ++figures_.resends;
        resending_ = true;
      } else if (line.find("-> ") != std::string::npos) {
        plays_in_flight_ = std::max(0, plays_in_flight_ - 1);
        ++figures_.rounds;
        progress_at_ = now();
        // The last play to end decides: a success leaves the client with the server's
        // credits, a failure with its refund until the next reply.
        credits_due_ = line.find("-> success") != std::string::npos;
      }
    } else if (line.find(", resend ") != std::string::npos) {
      ++figures_.resends;
    }
    if (line.rfind("ledger take ", 0) == 0) {
      ++open_takes_;
    } else if (line == "ledger settle" || line.rfind("ledger refund ", 0) == 0) {
      if (open_takes_ == 0) {
        ADD_FAILURE() << "a ledger " << line << " without a take";
        ++figures_.doubled;
      }
      open_takes_ = 0;
      if (line != "ledger settle") ++figures_.refunds;
    }
  }

  // Nothing in flight, nothing queued, no transition, the title at rest and no double-up
  // waiting for the player (its stake is off the client's credits while it runs).
  bool idle() {
    return platform::http::in_flight() == 0 && app::util::game_process::queue_size() == 0 &&
           !platform::scenes().busy() && driver_->at_rest(*this) && !dialog("hilo_intro") &&
           !dialog("hilo_play");
  }

  // The account's credits, read through the control API, which is never faulted.
  std::int64_t account_credits() {
    const json r = post("/_control/player", {{"id", id()}});
    return r.is_object() ? r.value("/player/credits"_json_pointer, std::int64_t{-1}) : -1;
  }
  // The account's credit moves after `since` (a `seq`), every one without it.
  json credit_log(std::int64_t since = 0) {
    const json r = post("/_control/rounds", {{"id", id()}, {"since", since}});
    return r.is_object() && r.contains("rounds") ? r["rounds"] : json::array();
  }

  // The checks of a round at idle.
  void check_round() {
    const std::int64_t server = account_credits();
    if (server < 0) return;  // the server is down (the kill test's restart): checked later
    // The moves since the last check: the log is read once, however long the run.
    for (const json& e : credit_log(log_seq_)) {
      if (e["request_id"].is_string() &&
          !log_ids_.insert(e["request_id"].get<std::string>()).second) {
        ADD_FAILURE() << "request id twice in the log: " << e;
        ++figures_.doubled;
      }
      if (!log_last_.is_null() && e["credits_before"] != log_last_["credits_after"]) {
        ADD_FAILURE() << "the log's chain breaks at " << e << " after " << log_last_;
        ++figures_.differences;
      }
      log_last_ = e;
      log_seq_ = e.value("seq", log_seq_);
    }
    if (!log_last_.is_null() && log_last_["credits_after"] != server) {
      ADD_FAILURE() << "the log ends at " << log_last_ << ", the account has " << server;
      ++figures_.differences;
    }
    if (open_takes_ != 0) {
      ADD_FAILURE() << "a stake taken and neither settled nor refunded at idle";
      ++figures_.doubled;
      open_takes_ = 0;
    }
    // After a success the client holds the server's credits; after a failure it showed its
    // refund, and holds them again after the next reply.
    if (credits_due_ && app::data()->player.credits != server) {
      ADD_FAILURE() << "client " << app::data()->player.credits << ", server " << server
                    << " after round " << figures_.rounds;
      ++figures_.differences;
    }
    credits_due_ = false;
  }

  // The things a step of the soak looks at, besides the player's part.
  void watch() {
    // The bar shows at a failure or a resend and hides 2000 ms after the last of them.
    const auto bar = app::util::apiClient::bar_group();
    if (bar && bar->visible && platform::http::in_flight() == 0 &&
        now() - answered_at_ > kBarMs + 500) {
      ADD_FAILURE() << "the connection bar stays up with nothing in flight";
      ++figures_.differences;
      answered_at_ = now();
    }
    if (platform::http::in_flight() > 0) progress_at_ = now();
    if (now() - progress_at_ > kHangMs) {
      ++figures_.hangs;
      std::string last;
      for (const auto& l : recent_) last += "  " + l + "\n";
      ADD_FAILURE() << "hang: nothing settled for 60 s\n" << last << dump();
      progress_at_ = now();
    }
  }

  // Into the title again after a restart: the country may have been chosen already, and the
  // credits are the account's.
  void enter_again() {
    app::parameter().url = "http://127.0.0.1:" + std::to_string(port_);
    app::util::shop::reset();
    app::start();
    platform::input().app_event(platform::AppEventKind::Start);
    auto flag = [&] { return find_source("assets/general/flag-germany.png"); };
    auto lobby = [] {
      return platform::scenes().current_scene_name() == "scene.lobby" && !platform::scenes().busy();
    };
    ASSERT_TRUE(run_until([&] { return flag() != nullptr || lobby(); }, 200000)) << dump();
    if (!lobby()) tap(*flag());
    ASSERT_TRUE(run_until(lobby, 200000)) << dump();
    app::Data* data = app::data();
    json game;
    for (const json& g : data->game_list->value(driver_->type, json::array()))
      if (g.value("index", "") == driver_->index) game = g;
    ASSERT_TRUE(game.is_object());
    data->game = game;
    platform::scenes().goto_scene("scene.gameloading",
                                  {platform::SceneEffect::Fade, 200, std::any(data)});
    ASSERT_TRUE(run_until(
        [&] {
          return platform::scenes().current_scene_name() == driver_->scene &&
                 !platform::scenes().busy();
        },
        200000))
        << dump();
  }

  // Plays until the goal; the rounds are counted by the play's requests that ended.
  void soak(bool again = false) {
    if (again) {
      post("/_control/faults", {{"off", true}});
      enter_again();
    } else {
      open_title(driver_->type, driver_->index, driver_->credits, driver_->scene);
    }
    if (HasFatalFailure()) return;
    faults_on();
    if (HasFatalFailure()) return;
    progress_at_ = now();
    int checked = 0;
    int suspended_at = 0;
    bool done = run_until(
        [&] {
          watch();
          // A player stuck three times is stuck for good: end the run with its reports.
          if (figures_.hangs >= 3) return true;
          // The memory in use from round 100 on (from round 10 in a short run).
          if (figures_.rss_a == 0 && figures_.rounds >= (rounds_goal_ > 100 ? 100 : 10)) {
            figures_.rss_a = rss_kb();
            heap_a_ = heap_kb();
          }
          // Halfway, to tell growth that goes on from caches that fill once.
          if (rss_m_ == 0 && figures_.rss_a != 0 && figures_.rounds >= rounds_goal_ / 2) {
            rss_m_ = rss_kb();
            heap_m_ = heap_kb();
          }
          if (idle() && figures_.rounds > checked) {
            checked = figures_.rounds;
            ++checks_;
            check_round();
            if (figures_.rounds >= rounds_goal_) return true;
            if (figures_.rounds / kSuspendEvery > suspended_at / kSuspendEvery ||
                (suspended_at == 0 && figures_.rounds >= std::min(50, rounds_goal_ / 2))) {
              suspended_at = std::max(1, figures_.rounds);
              suspend_resume();
            }
          }
          if (figures_.rounds < rounds_goal_ || !idle()) driver_->act(*this);
          return false;
        },
        50'000'000);
    EXPECT_TRUE(done) << "rounds " << figures_.rounds << dump();
    // The last round's settlement, with faults off.
    post("/_control/faults", {{"off", true}});
    stop_play();
    // An armed spin still goes out; what the last rounds queued is closed as before.
    const double stopped_at = now();
    run_until(
        [&] {
          driver_->act(*this);
          return now() - stopped_at > 3000 && idle();
        },
        200000);
    check_round();
    figures_.rss_b = rss_kb();
    heap_b_ = heap_kb();
    const json state = post("/_control/faults", json::object());
    ASSERT_TRUE(state.is_object() && state.contains("injected"));
    for (const auto& [path, kinds] : state["injected"].items())
      for (const auto& [kind, n] : kinds.items()) {
        figures_.faults += n.get<int>();
        fault_kinds_[kind] += n.get<int>();
      }
    for (const json& e : credit_log()) figures_.kept += e.value("repeats", 0);
  }

  void suspend_resume() {
    platform::input().app_event(platform::AppEventKind::Suspend);
    wait_ms(3000);
    platform::input().app_event(platform::AppEventKind::Resume);
    progress_at_ = now();
  }

  // Automatic play ends as a player ends it, so that the last round settles.
  void stop_play() {
    stopping_ = true;
    if (const ReelScene r = reel_scene(); r.cycle && r.auto_on) tap(*r.auto_button);
    if (auto* b = bingo::running(); b && b->console.play_auto) tap(*b->console.auto_button);
    if (auto* k = keno::running(); k && k->console->play_auto) tap(*k->console->auto_button);
  }

  void print_figures() const {
    const Figures& f = figures_;
    std::printf(
        "soak %s rounds=%d faults=%d resends=%d kept=%d refunds=%d kills=%d hangs=%d "
        "differences=%d doubled=%d rss_kb=%lld/%lld\n",
        driver_->index.c_str(), f.rounds, f.faults, f.resends, f.kept, f.refunds, f.kills, f.hangs,
        f.differences, f.doubled, static_cast<long long>(f.rss_a), static_cast<long long>(f.rss_b));
    std::string kinds;
    for (const auto& [kind, n] : fault_kinds_) kinds += " " + kind + "=" + std::to_string(n);
    std::printf("faults %s%s\n", driver_->index.c_str(), kinds.c_str());
    std::printf("memory %s heap_kb=%lld/%lld/%lld rss_kb=%lld/%lld/%lld\n", driver_->index.c_str(),
                static_cast<long long>(heap_a_), static_cast<long long>(heap_m_),
                static_cast<long long>(heap_b_), static_cast<long long>(f.rss_a),
                static_cast<long long>(rss_m_), static_cast<long long>(f.rss_b));
    const Played& p = played_;
    std::printf("played %s checks=%d hilo=%d picks=%d boards=%d gambles=%d intros=%d\n",
                driver_->index.c_str(), checks_, p.hilo, p.picks, p.boards, p.gambles, p.intros);
    std::fflush(stdout);
  }

  // [the player's part] -------------------------------------------------------------------

  void wait_ms(double ms) {
    const double until = now() + ms;
    run_until([&] { return now() >= until; });
  }

  platform::ObjectPtr dialog(const std::string& name) const {
    for (const auto& c : platform::stage().top_layer()->children())
      if (c->name == name && !c->removed()) return c;
    return nullptr;
  }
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

  platform::Button* named_button(const platform::DisplayObject& in, const std::string& name) const {
    platform::Button* found = nullptr;
    platform::display::walk(in, [&](const platform::DisplayObject& o, int) {
      if (o.name != name || found) return;
      if (auto* g = dynamic_cast<const platform::Group*>(&o))
        for (const auto& c : g->children())
          if (auto* b = dynamic_cast<platform::Button*>(c.get()); b && !found) found = b;
    });
    return found;
  }

  // The double-up game a player took: one guess (higher), then out with what stands, by TAKE
  // after a right guess or a failed one, by RETURN after a wrong one. True while it is open.
  bool play_hilo() {
    const auto game = dialog("hilo_play");
    if (!game) {
      hilo_guessed_ = false;
      return false;
    }
    if (platform::http::in_flight() > 0) return true;
    if (!hilo_guessed_) {
      auto question = find_if([](const platform::DisplayObject& d) {
        return d.name == "hilo_question" && !d.removed();
      });
      if (question) {
        drag(*question, {0, -40}, 5);
        hilo_guessed_ = true;
      }
      return true;
    }
    for (const char* name : {"hilo_return", "hilo_take"})
      if (platform::Button* b = named_button(*game, name); b && b->enabled()) {
        if (wait_a_moment(b)) tap(*b);  // after the count and the frame's slide
        return true;
      }
    return true;
  }

  // Closes the top-most dialog a player would close, once it has been up for a moment: the
  // award dialogs by their X; the double-up offer declined, but taken at every 5th offer.
  // True when one is open.
  bool close_dialogs() {
    if (play_hilo()) return true;
    const auto& layer = platform::stage().top_layer()->children();
    for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
      const auto& d = *it;
      const std::string& name = d->name;
      const bool share = name == "game_event.freespin_share_end";
      if (d->removed() ||
          !(share || name == "rate_app" || name == "level_up" || name == "gem_result" ||
            name == "boost_result" || name == "hilo_intro" || name == "email_award"))
        continue;
      if (!wait_a_moment(d.get())) return true;
      platform::Button* b = nullptr;
      if (name == "hilo_intro") {
        if (hilo_offer_.lock() != d) {
          hilo_offer_ = d;
          ++hilo_offers_;
        }
        const bool take = hilo_offers_ % 5 == 0;
        b = button_labelled(app::text_entry(take ? "HILOPLAY_BUTTON" : "HILOCANCEL_BUTTON").text);
        if (take && b) ++played_.hilo;
      } else {
        b = share ? button_labelled(app::text_entry("CLOSE_BUTTON").text) : close_button(*d);
      }
      if (b) tap(*b);
      return true;
    }
    for (const char* label : {"COLLECT", "Collect", "CLOSE", "Close", "NO THANKS", "No Thanks"})
      if (auto o = find_text(label); o && o->effectively_visible()) {
        tap(*o);
        return true;
      }
    return false;
  }

  // True once `o` has been up for a moment (500 ms), as a player takes it in before a tap;
  // the next call starts a new moment.
  bool wait_a_moment(const platform::DisplayObject* o) {
    const auto [at, fresh] = opened_at_.try_emplace(o, now());
    if (now() - at->second < 500) return false;
    opened_at_.erase(at);
    return true;
  }

  // A held press: down now, up `ms` later (see `release_held`).
  void hold(platform::DisplayObject& o, double ms) {
    held_touch_ = press(o);
    held_until_ = now() + ms;
  }
  // Lets a held press go once its time is up; true while one is held.
  bool release_held() {
    if (held_touch_ < 0) return false;
    if (now() < held_until_) return true;
    release(held_touch_);
    held_touch_ = -1;
    return false;
  }

  const Driver* driver_ = nullptr;
  Figures figures_;
  bool stopping_ = false;
  int offers_ = 0;        // extra-ball offers seen
  bool offered_ = false;  // the offer under way was counted
  int hands_ = 0;
  std::map<std::string, int> fault_kinds_;  // the faults injected, by kind
  // The heap in use where rss_a and rss_b were read, and both halfway.
  std::int64_t heap_a_ = 0, heap_m_ = 0, heap_b_ = 0, rss_m_ = 0;
  int checks_ = 0;                                     // rounds checked at idle
  int hilo_offers_ = 0;                                // double-up offers seen
  std::weak_ptr<platform::DisplayObject> hilo_offer_;  // the last one counted
  bool hilo_guessed_ = false;                          // the double-up game open had its guess
  int wins_ = 0;                                       // board-bonus spins that won
  int win_counted_ = -1;                               // the spin last counted
  bool gamble_wanted_ = false;
  bool auto_ended_ = false;  // AUTO was tapped for the gamble
  int gamble_rounds_ = 0;    // rounds chosen in the gamble open
  int card_picks_ = 0;       // cards picked in the card gamble open
  bool intro_ticked_ = false;
  // What the rounds reached and the driver played through, for the `played` line.
  struct Played {
    int hilo = 0, picks = 0, boards = 0, gambles = 0, intros = 0;
  } played_;

 private:
  std::uint64_t seed_ = 1;
  int rounds_goal_ = 100;
  std::shared_ptr<LineSink> sink_;
  std::deque<std::string> recent_;
  int plays_in_flight_ = 0;
  bool resending_ = false;
  int open_takes_ = 0;
  bool credits_due_ = false;
  std::int64_t log_seq_ = 0;       // the last credit move checked
  json log_last_;                  // and its entry
  std::set<std::string> log_ids_;  // the request ids seen in the log
  double progress_at_ = 0;
  double answered_at_ = 0;  // when a request last ended or was resent
  std::map<const platform::DisplayObject*, double> opened_at_;
  int held_touch_ = -1;
  double held_until_ = 0;
};

// [drivers] -------------------------------------------------------------------------------

// The case-picking bonus: its console's hands, then its safes. True while it runs.
bool play_vault(Soak& s) {
  vb::MainObject* m = vb::running();
  if (!m) return false;
  if (platform::scenes().busy()) return true;
  if (m->console && m->console->button_list[0].normal->button->enabled()) {
    auto& pair = m->console->button_list[static_cast<std::size_t>(1 + s.hands_++ % 3)];
    s.tap(*(pair.normal->visible ? pair.normal : pair.highlight)->button);
    return true;
  }
  if (!m->safe_selection_list.empty()) {
    auto& safe = m->vault->safe(m->safe_selection_list.front());
    if (safe.tap_event_listener) s.tap(*safe.sprite);
  }
  return true;
}

// The board-bonus scene's own bonuses: "Pick a Win" by its first safe, the board by Start until
// Collect. True while one runs.
bool play_board_bonus(Soak& s) {
  drovel::main::MainObject* m = drovel::main::running();
  if (!m) return false;
  if (m->picking && !m->symbol_holder.empty() && m->symbol_holder.front().symbol->view) {
    s.tap(*m->symbol_holder.front().symbol->view);
    ++s.played_.picks;
    return true;
  }
  const drovel::board::Board* b = drovel::board::running();
  if (!b) return false;
  if (platform::scenes().busy() || platform::http::in_flight() > 0) return true;
  if (b->start_button && b->start_button->button->enabled()) {
    s.tap(*b->start_button->button);
  } else if (b->collect_button && b->collect_button->button->enabled()) {
    if (!s.wait_a_moment(b->collect_button.get())) return true;
    s.tap(*b->collect_button->button);
    ++s.played_.boards;
  }
  return true;
}

// The red-or-black gamble over the board-bonus scene (nothing in the client opens it; the
// player here opens it after every 10th winning spin at rest): red, black, then Collect; Collect
// at once when a round failed. True while it is open.
bool play_board_gamble(Soak& s) {
  const drovel::gamble::Gamble* g = drovel::gamble::running();
  if (!g) {
    s.gamble_rounds_ = 0;
    return false;
  }
  if (platform::scenes().busy() || platform::http::in_flight() > 0) return true;
  using drovel::gamble::Stage;
  if (g->stage == Stage::Choosing) {
    if (s.gamble_rounds_ < 2) {
      s.tap(*(s.gamble_rounds_++ % 2 == 0 ? g->red : g->black)->button);
    } else if (s.wait_a_moment(g->collect.get())) {
      s.tap(*g->collect->button);
    }
  } else if (g->stage == Stage::Stuck && s.wait_a_moment(g->collect.get())) {
    s.tap(*g->collect->button);
  }
  return true;
}

// The last spin's results of a scene whose gamble the player opens: the board-bonus scene, or
// an animated one whose title has a gamble.
const app::engine::slot_core::Results* gamble_spin(int* spins) {
  if (auto* m = drovel::main::running()) {
    *spins = m->session_spin_count;
    return m->result ? &*m->result : nullptr;
  }
  if (auto* m = wistrel::main::running(); m && m->offers_gamble()) {
    *spins = m->session_spin_count;
    return m->result ? &*m->result : nullptr;
  }
  return nullptr;
}

// Counts the winning spins of a title with a gamble: after every 10th the player stops
// automatic play to gamble the next win at rest.
void count_wins(Soak& s) {
  int spins = 0;
  const auto* r = gamble_spin(&spins);
  if (!r || s.win_counted_ == spins) return;
  s.win_counted_ = spins;
  if (r->win > 0 && ++s.wins_ % 10 == 0) s.gamble_wanted_ = true;
}

// At rest, with a gamble wanted: the gamble over a spin that won outside free spins (the
// board-bonus scene's opened as a test opens it, nothing in the client does; an animated
// title's by its GAMBLE), or a manual spin towards one. True when the player did either.
bool open_gamble(Soak& s, const ReelScene& r) {
  int spins = 0;
  const auto* result = gamble_spin(&spins);
  if (!result || !s.gamble_wanted_) return false;
  if (r.auto_on) return false;  // ended just below
  wistrel::meadowslots::lib::console::Console* console = nullptr;
  if (auto* m = wistrel::main::running())
    console = dynamic_cast<wistrel::meadowslots::lib::console::Console*>(m->console.get());
  const bool offered = !console || (console->gamble_button && console->gamble_button->view &&
                                    console->gamble_button->view->visible);
  if (result->win <= 0 || result->freespin_session != 0 || !offered) {
    s.tap(*r.spin);
    return true;
  }
  s.gamble_wanted_ = false;
  ++s.played_.gambles;
  if (console) {
    s.tap(*console->gamble_button->view);
    return true;
  }
  drovel::gamble::Params params;
  params.main = drovel::main::running();
  params.complete_handler = [] {
    if (auto* main = drovel::main::running()) main->gamble_game_remove();
  };
  if (!drovel::gamble::open(params, 0)) --s.played_.gambles;
  return true;
}

// grimparty's red-or-black gamble: one guess, red, then BACK after a right one or a failed one
// (a wrong one finishes by itself). True while it is open.
bool play_animated_gamble(Soak& s) {
  const grim_gamble::Gamble* g = grim_gamble::running();
  if (!g) {
    s.gamble_rounds_ = 0;
    return false;
  }
  if (platform::scenes().busy() || platform::http::in_flight() > 0) return true;
  if (g->stage != grim_gamble::Stage::Choosing) return true;
  if (s.gamble_rounds_ == 0) {
    if (g->red && g->red->button->enabled) {
      ++s.gamble_rounds_;
      s.tap(*g->red->button->view);
    }
  } else if (g->back && g->back->enabled && s.wait_a_moment(g->back->view.get())) {
    s.tap(*g->back->view);
  }
  return true;
}

// meadowslots' card gamble: the first card picked, then BACK once it is offered (after a won
// pick, a failed request, or a failed begin that left no cards). True while it is open.
bool play_card_gamble(Soak& s) {
  const card_gamble::Overlay* o = card_gamble::running();
  if (!o) {
    s.card_picks_ = 0;
    return false;
  }
  if (platform::scenes().busy() || platform::http::in_flight() > 0) return true;
  bool choosing = true;
  for (const auto& b : o->card_buttons)
    choosing = choosing && b && b->visible && !b->removed() && b->enabled();
  if (s.card_picks_ == 0 && choosing) {
    ++s.card_picks_;
    s.tap(*o->card_buttons[0]);
  } else if (o->back && o->back->enabled && s.wait_a_moment(o->back->view.get())) {
    s.tap(*o->back->view);
  }
  return true;
}

// grimparty's intro over its slot screen: its "don't show" box ticked, then CONTINUE.
bool play_intro(Soak& s) {
  if (!wistrel::main::running()) return false;
  auto go_on = s.find_text("CONTINUE");
  if (!s.find_text("FEATURE PREVIEW") || !go_on) {
    s.intro_ticked_ = false;
    return false;
  }
  if (platform::scenes().busy()) return true;
  if (!s.intro_ticked_) {
    s.intro_ticked_ = true;
    if (auto box = s.find_source("intro/image/checkbox.png"))
      s.tap(*box);
    else
      s.tap(platform::Point{480 - 390 + 27.5f, 320 + 215 + 28});
    return true;
  }
  s.tap(*go_on);
  ++s.played_.intros;
  return true;
}

// Reel titles: automatic play by a held SPIN, started again after a failure stopped it; every
// bonus and gamble the rounds reach played through.
void reel_act(Soak& s) {
  if (s.release_held()) return;
  if (s.close_dialogs()) return;
  if (play_vault(s) || play_board_bonus(s) || play_board_gamble(s) || play_animated_gamble(s) ||
      play_card_gamble(s) || play_intro(s))
    return;
  count_wins(s);
  const ReelScene r = reel_scene();
  if (!r.cycle || s.stopping_ || platform::scenes().busy()) return;
  if (s.gamble_wanted_ && r.auto_on && !s.auto_ended_) {
    s.auto_ended_ = true;
    s.tap(*r.auto_button);
    return;
  }
  // After a failure nothing follows by itself: the player ends AUTO and holds SPIN again.
  if (!r.cycle->playing && !r.cycle->auto_delay && r.spin_enabled &&
      platform::http::in_flight() == 0 && app::util::game_process::queue_size() == 0) {
    s.auto_ended_ = false;
    if (open_gamble(s, r)) return;
    if (r.auto_on) {
      s.tap(*r.auto_button);
      return;
    }
    s.hold(*r.spin, 1300);
  }
}

bool reel_at_rest(Soak&) {
  const ReelScene r = reel_scene();
  // An armed automatic spin is at rest too: the last round ended and nothing of the next went out.
  return r.cycle && (!r.cycle->playing || r.cycle->auto_delay) && !vb::running() &&
         !drovel::board::running() && !drovel::gamble::running() && !grim_gamble::running() &&
         !card_gamble::running();
}

// Keno: automatic play by a held PLAY on a quick-picked card, started again after a failure
// stopped it.
void keno_act(Soak& s) {
  if (s.release_held()) return;
  if (s.close_dialogs()) return;
  keno::KenoMain* k = keno::running();
  if (!k || s.stopping_ || platform::scenes().busy()) return;
  if (k->playing || k->auto_delay || platform::http::in_flight() > 0 ||
      app::util::game_process::queue_size() != 0 || !k->console->play_button->enabled())
    return;
  if (k->console->play_auto) {
    s.tap(*k->console->auto_button);
    return;
  }
  if (k->card->spot_count < k->config->game.pick_min) {
    s.tap(*k->console->card_shuffle_button);
    return;
  }
  s.hold(*k->console->play_button, 1300);
}

bool keno_at_rest(Soak&) {
  keno::KenoMain* k = keno::running();
  return k && (!k->playing || k->auto_delay);
}

// Blackjack: a fixed strategy that splits when it may, doubles on 9 to 11, hits below 17.
void blackjack_act(Soak& s) {
  if (s.close_dialogs()) return;
  bj::main::MainObject* t = bj::main::running();
  if (!t || platform::http::in_flight() > 0 || platform::scenes().busy()) return;
  auto live = [&](ButtonName n) {
    auto& b = t->console->button(n);
    return b.visible && b.enabled();
  };
  const std::size_t hand = t->split_flag && t->stand_flag ? 1 : 0;
  const int value = t->result.hand(hand).value_or(0);
  if (live(ButtonName::deal)) {
    if (!s.stopping_) s.tap(t->console->button(ButtonName::deal));
  } else if (live(ButtonName::split)) {
    s.tap(t->console->button(ButtonName::split));
  } else if (live(ButtonName::double_) && value >= 9 && value <= 11) {
    s.tap(t->console->button(ButtonName::double_));
  } else if (live(ButtonName::hit) && value < 17) {
    s.tap(t->console->button(ButtonName::hit));
  } else if (live(ButtonName::stand)) {
    s.tap(t->console->button(ButtonName::stand));
  }
}

bool blackjack_at_rest(Soak&) {
  bj::main::MainObject* t = bj::main::running();
  if (!t) return false;
  auto& b = t->console->button(ButtonName::deal);
  return b.visible && b.enabled();
}

// Video poker: deal, hold the pairs and the cards from jack to ace, draw.
void videopoker_act(Soak& s) {
  if (s.close_dialogs()) return;
  vp::MainObject* m = vp::running();
  if (!m || platform::http::in_flight() > 0 || platform::scenes().busy()) return;
  if (m->console->deal_button->visible && m->console->deal_button->enabled()) {
    if (!s.stopping_ && app::util::game_process::queue_size() == 0) s.tap(*m->console->deal_button);
    return;
  }
  if (m->console->draw_button->visible && m->console->draw_button->enabled() && m->hand->card(1) &&
      m->hand->card(1)->tappable()) {
    std::map<int, int> counts;
    for (int k = 1; k <= 5; ++k) counts[m->hand->card(k)->face.index] += 1;
    const auto held = m->hand->card_held_indexes();
    for (int k = 1; k <= 5; ++k) {
      const int index = m->hand->card(k)->face.index;
      const bool keep = counts[index] > 1 || index == 1 || index >= 11;
      const bool is_held = std::find(held.begin(), held.end(), k) != held.end();
      if (keep != is_held) {
        s.tap(*m->hand->card(k)->view);
        return;
      }
    }
    s.tap(*m->console->draw_button);
  }
}

bool videopoker_at_rest(Soak&) {
  vp::MainObject* m = vp::running();
  return m && m->console->deal_button->visible && m->console->deal_button->enabled();
}

// Bingo: automatic play by a held PLAY, an extra ball bought at every 5th offer.
void bingo_act(Soak& s) {
  if (s.release_held()) return;
  if (s.close_dialogs()) return;
  bingo::MainObject* b = bingo::running();
  if (!b || s.stopping_ || platform::scenes().busy()) return;
  if (b->launcher.armed()) {
    if (!s.offered_) {
      s.offered_ = true;
      if (++s.offers_ % 5 == 0 && !b->playing && platform::http::in_flight() == 0) {
        s.tap(*b->launcher.extraball_button);
        return;
      }
    }
  } else {
    s.offered_ = false;
  }
  if (!b->playing && !b->auto_delay && b->console.play_button->enabled() &&
      platform::http::in_flight() == 0 && app::util::game_process::queue_size() == 0) {
    if (b->console.play_auto) {
      s.tap(*b->console.auto_button);
      return;
    }
    s.hold(*b->console.play_button, 1000);
  }
}

bool bingo_at_rest(Soak&) {
  bingo::MainObject* b = bingo::running();
  return b && (!b->playing || b->auto_delay);
}

const std::vector<Driver>& drivers() {
  static const std::vector<Driver> table = {
      {"bayrunner", "slot", "engine.korvane-slot.main", "/slot_play", 5'000'000, reel_act,
       reel_at_rest},
      {"pelmora", "slot", "engine.korvane-slot.main", "/slot_play", 5'000'000, reel_act,
       reel_at_rest},
      {"twentyonestandard", "card", std::string(bj::main::kSceneName), "/blackjack_play", 5'000'000,
       blackjack_act, blackjack_at_rest},
      {"jacksorbetter", "card", std::string(vp::kSceneName), "/jacksorbetter_play", 5'000'000,
       videopoker_act, videopoker_at_rest},
      {"partyhall", "bingo_latin", "engine.pimsel-bingo.main", "/bingo_latin_play", 5'000'000,
       bingo_act, bingo_at_rest},
      {"orbitkeno", "keno", std::string(keno::kSceneName), "/keno_play", 5'000'000, keno_act,
       keno_at_rest},
      {"flintkeno", "keno", std::string(keno::kSceneName), "/keno_play", 5'000'000, keno_act,
       keno_at_rest},
      {"tesskeno", "keno", std::string(keno::kSceneName), "/keno_play", 5'000'000, keno_act,
       keno_at_rest},
      {"meadowslots", "slot", std::string(wistrel::main::kSceneName), "/slot_play", 5'000'000,
       reel_act, reel_at_rest},
      {"grimparty", "slot", std::string(wistrel::main::kSceneName), "/slot_play", 5'000'000,
       reel_act, reel_at_rest},
      {"jollyorchard", "slot", std::string(drovel::main::kSceneName), "/drovel_slot_play",
       5'000'000, reel_act, reel_at_rest},
      {"nightheist", "slot", std::string(drovel::main::kSceneName), "/drovel_slot_play", 5'000'000,
       reel_act, reel_at_rest},
  };
  return table;
}

class SoakUnderFaults : public Soak, public ::testing::WithParamInterface<std::size_t> {
 protected:
  void TearDown() override {
    end();
    Soak::TearDown();
  }
};

TEST_P(SoakUnderFaults, EveryRoundSettlesOnceAndTheClientKeepsTheServersCredits) {
  begin(drivers()[GetParam()]);
  soak();
  print_figures();
  EXPECT_GT(figures_.rounds, 0);
  EXPECT_EQ(figures_.hangs, 0);
  EXPECT_EQ(figures_.differences, 0);
  EXPECT_EQ(figures_.doubled, 0);
}

INSTANTIATE_TEST_SUITE_P(Titles, SoakUnderFaults,
                         ::testing::Range(std::size_t{0}, drivers().size()),
                         [](const auto& info) { return drivers()[info.param].index; });

// sandvault has no pack: it is never entered, the lobby stays and the server hears why.
class SoakUnroutable : public e2e::InProcessServerTest {};

TEST_F(SoakUnroutable, SandvaultGoesBackToTheLobbyAndReportsTheUnknownGame) {
  start_server("soak-sandvault", 1);
  reach_lobby();
  if (HasFatalFailure()) return;
  app::Data* data = app::data();
  json game;
  for (const json& g : data->game_list->value("slot", json::array()))
    if (g.value("index", "") == "sandvault") game = g;
  ASSERT_TRUE(game.is_object());
  data->game = game;
  platform::scenes().goto_scene("scene.gameloading",
                                {platform::SceneEffect::Fade, 200, std::any(data)});
  ASSERT_TRUE(run_until([] {
    return platform::scenes().current_scene_name() == "scene.lobby" && !platform::scenes().busy();
  }));
  bool reported = false;
  run_until([&] {
    const json sent = post("/_control/requests", json::object());
    if (!sent.is_object() || !sent.contains("requests")) return false;
    for (const json& r : sent["requests"])
      if (r.value("path", "") == "/client_error" &&
          r["body"].value("message", "").find("unknown game: sandvault") != std::string::npos)
        reported = true;
    return reported && platform::http::in_flight() == 0;
  });
  EXPECT_TRUE(reported);
  std::printf(
      "soak sandvault rounds=0 faults=0 resends=0 kept=0 refunds=0 kills=0 hangs=0 "
      "differences=0 doubled=0 rss_kb=0/0\n");
}

// [kill -9] -------------------------------------------------------------------------------

// The client half of the kill tests, run as a child of this program: it plays the title against
// the parent's dev server until it is killed, or, on its last run, for its rounds.
class SoakKillChild : public Soak {
 protected:
  void TearDown() override {
    end();
    Soak::TearDown();
  }
};

TEST_F(SoakKillChild, PlaysUntilKilled) {
  const char* port = std::getenv("BRIMVALE_SOAK_CHILD_PORT");
  if (port == nullptr) GTEST_SKIP() << "runs only as a child";
  const std::string index = std::getenv("BRIMVALE_SOAK_CHILD_INDEX");
  const auto d = std::find_if(drivers().begin(), drivers().end(),
                              [&](const Driver& x) { return x.index == index; });
  ASSERT_NE(d, drivers().end());
  begin_child(*d, std::atoi(port), std::getenv("BRIMVALE_SOAK_CHILD_FOLDER"),
              std::getenv("BRIMVALE_SOAK_CHILD_DEVICE"));
  // On a fresh account (the benchmark's) the child gives it the title's credits itself.
  if (std::getenv("BRIMVALE_SOAK_CHILD_FRESH")) {
    ASSERT_TRUE(
        post("/_control/player", {{"id", id()}, {"set", {{"credits", d->credits}}}}).is_object());
  }
  soak(true);
  print_figures();
  EXPECT_EQ(figures_.hangs, 0);
  EXPECT_EQ(figures_.differences, 0);
  EXPECT_EQ(figures_.doubled, 0);
}

// The soak with kill -9: the driver runs as a child against the dev-server program; the child
// is killed at a random moment and started again on the same documents folder and device id,
// and the dev server is killed once while a child plays and started again on its database and
// port. The last child plays its rounds to the end; the account's log then holds.
class SoakUnderFaultsKill : public ::testing::TestWithParam<std::string> {};

TEST_P(SoakUnderFaultsKill, NothingIsLostOrDoubledAcrossTheKills) {
  if (std::getenv("BRIMVALE_SOAK_CHILD_PORT")) GTEST_SKIP() << "not inside a child";
  if (!std::filesystem::exists(BRIMVALE_DEVSERVER_BINARY)) GTEST_SKIP() << "no dev server";
  const std::string index = GetParam();
  test_support::TestFolder folder("bv-soak-kill-" + index);
  const std::string db = (folder.path() / "server.sqlite").string();
  const std::string device = "soak-kill-" + index + "-" + std::to_string(::getpid());
  const std::uint64_t seed = static_cast<std::uint64_t>(setting("BRIMVALE_SOAK_SEED", 1));
  const int rounds = static_cast<int>(setting("BRIMVALE_SOAK_ROUNDS", 100));
  std::mt19937_64 random(seed);

  auto start_server = [&](int port) {
    auto p = std::make_unique<e2e::Program>(
        std::vector<std::string>{BRIMVALE_DEVSERVER_BINARY, "--port", std::to_string(port),
                                 "--quiet", "--control", "--db", db});
    p->read_until([](const std::string& s) { return s.find('\n') != std::string::npos; }, 60000);
    return p;
  };
  auto server = start_server(0);
  const std::string first = server->output();
  const std::string prefix = "listening on 127.0.0.1:";
  ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
  const int port = std::stoi(first.substr(prefix.size()));
  auto post = [&](const std::string& path, const json& body) {
    httplib::Client cli("127.0.0.1", port);
    cli.set_read_timeout(std::chrono::seconds(20));
    auto r = cli.Post(path, body.dump(), "application/json");
    return r ? json::parse(r->body, nullptr, false) : json();
  };
  const auto d = std::find_if(drivers().begin(), drivers().end(),
                              [&](const Driver& x) { return x.index == index; });
  ASSERT_NE(d, drivers().end());
  ASSERT_FALSE(
      post("/_control/player", {{"id", device}, {"set", {{"credits", d->credits}}}}).is_null());

  auto child = [&](int child_rounds) {
    return std::make_unique<e2e::Program>(
        std::vector<std::string>{"/proc/self/exe", "--gtest_filter=SoakKillChild.*"},
        e2e::Program::Options{e2e::Program::Stderr::Inherit,
                              {"BRIMVALE_SOAK_CHILD_PORT=" + std::to_string(port),
                               "BRIMVALE_SOAK_CHILD_INDEX=" + index,
                               "BRIMVALE_SOAK_CHILD_FOLDER=" + folder.path().string(),
                               "BRIMVALE_SOAK_CHILD_DEVICE=" + device,
                               "BRIMVALE_SOAK_ROUNDS=" + std::to_string(child_rounds)},
                              {}});
  };
  auto plays = [&] {
    const json r = post("/_control/rounds", {{"id", device}});
    return r.is_object() ? r["rounds"].size() : 0;
  };
  // A kill at a random moment of each stretch of rounds; the server's kill in the second.
  int kills = 0;
  const int stretches = std::max(2, rounds / 100 + 1);
  for (int k = 0; k < stretches; ++k) {
    const std::size_t before = plays();
    const std::size_t at = before + 2 + random() % 20;
    auto c = child(1'000'000);
    ASSERT_TRUE(c->started());
    // Its output is read as it comes, so that the pipe never stops it.
    e2e::poll_until(
        [&] {
          c->output();
          return plays() >= at;
        },
        300000);
    if (k == 1) {
      server->kill9();
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // refused meanwhile
      server = start_server(port);
      ASSERT_NE(server->output().find(prefix), std::string::npos) << server->output();
      e2e::poll_until(
          [&] {
            c->output();
            return plays() >= at + 3;
          },
          300000);
    }
    c->kill9();
    ++kills;
    EXPECT_EQ(c->output().find("Failure"), std::string::npos) << c->output();
  }
  // The last run plays its rounds to the end and checks them.
  auto last = child(20);
  EXPECT_EQ(last->wait(600000), 0) << last->output();
  const std::string out = last->output();
  EXPECT_EQ(out.find("Failure"), std::string::npos) << out;

  const json log = post("/_control/rounds", {{"id", device}})["rounds"];
  std::set<std::string> ids;
  int differences = 0, doubled = 0, kept = 0;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i]["request_id"].is_string() &&
        !ids.insert(log[i]["request_id"].get<std::string>()).second)
      ++doubled;
    if (i > 0 && log[i]["credits_before"] != log[i - 1]["credits_after"]) ++differences;
    kept += log[i].value("repeats", 0);
  }
  const json account = post("/_control/player", {{"id", device}});
  if (log.empty() || log.back()["credits_after"] != account["player"]["credits"]) ++differences;
  EXPECT_EQ(differences, 0) << log.dump();
  EXPECT_EQ(doubled, 0) << log.dump();
  std::printf(
      "soak %s rounds=%zu faults=- resends=- kept=%d refunds=- kills=%d hangs=- "
      "differences=%d doubled=%d rss_kb=-/-\n",
      index.c_str(), log.size(), kept, kills + 1, differences, doubled);
  std::fflush(stdout);
}

INSTANTIATE_TEST_SUITE_P(Titles, SoakUnderFaultsKill,
                         ::testing::Values("bayrunner", "twentyonestandard"),
                         [](const auto& info) { return info.param; });

}  // namespace
