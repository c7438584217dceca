// The real client against an in-process dev server, killed at points where the server holds a
// round open: the app and its scenes are dropped, a fresh app starts over the same documents
// folder and server, and one more spin ends with the client's and the server's credits equal.
//
// The client runs on the virtual clock: frames run flat out, and while a request is in flight
// the loop waits for its answer in real time instead.

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "e2e/in_process_server.hpp"
#include "engine/korvane-slot/main.hpp"
#include "engine/korvane-vorlanbox/main.hpp"
#include "engine/slot_core/console.hpp"
#include "parameter.hpp"
#include "platform/input.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "support/test_support.hpp"
#include "util/apiClient.hpp"
#include "util/game_process.hpp"
#include "util/shop.hpp"
#include "view/hud.hpp"

namespace {

using SlotMain = app::engine::korvane_slot::main::MainObject;
using nlohmann::json;
namespace vb = app::engine::korvane_vorlanbox;
namespace slot_core = app::engine::slot_core;

constexpr std::int64_t kCredits = 1'000'000;

class Interruption : public e2e::InProcessServerTest {
 protected:
  SlotMain* slot() const { return app::engine::korvane_slot::main::running(); }
  // Idle: nothing under way, no free spin to come (the counter's slide between two free
  // spins leaves the queue empty and nothing playing) and no dialog of the queue's open (its
  // item has left the queue while it shows).
  bool slot_idle() const {
    SlotMain* s = slot();
    return s && !platform::scenes().busy() && !s->playing && platform::http::in_flight() == 0 &&
           app::util::game_process::queue_size() == 0 && !in_free_session() && !closable_up();
  }
  bool in_free_session() const {
    SlotMain* s = slot();
    return s && s->result &&
           slot_core::is_free(slot_core::freespin_session_of(s->result->freespin_session));
  }
  // The named object on the top layer, or null.
  platform::ObjectPtr top_named(const std::string& name) const {
    for (const auto& d : platform::stage().top_layer()->children())
      if (!d->removed() && d->name == name) return d;
    return nullptr;
  }
  platform::Button* named_button(const std::string& name) const {
    auto o = find_if([&](const platform::DisplayObject& d) { return d.name == name; });
    if (!o) return nullptr;
    if (auto* b = dynamic_cast<platform::Button*>(o.get())) return b;
    for (const auto& c : std::dynamic_pointer_cast<platform::Group>(o)->children())
      if (auto b = dynamic_cast<platform::Button*>(c.get())) return b;
    return nullptr;
  }
  platform::Button* button_labelled(const std::string& label) const {
    auto text = find_text(label);
    if (!text || !text->parent()) return nullptr;
    for (const auto& c : text->parent()->children())
      if (auto b = dynamic_cast<platform::Button*>(c.get())) return b;
    return nullptr;
  }
  // The close button X of a dialog's frame.
  platform::Button* close_of(const platform::DisplayObject& d) const {
    platform::Button* x = nullptr;
    platform::display::walk(d, [&](const platform::DisplayObject& o, int) {
      if (auto* f = dynamic_cast<const app::assets::gui::Frame*>(&o); f && f->button && !x)
        x = f->button.get();
    });
    return x;
  }
  // Whether `close_dialogs` closes a dialog of this name.
  bool closable(const std::string& name) const {
    return name == "game_event.freespin_share_end" ||
           (name == "hilo_intro" && hilo_ == Hilo::Decline) || name == "rate_app" ||
           name == "level_up" || name == "gem_result" || name == "boost_result" ||
           name == "email_award";
  }
  bool closable_up() const {
    for (const auto& d : platform::stage().top_layer()->children())
      if (!d->removed() && closable(d->name)) return true;
    return false;
  }
  // Closes the top-most dialog as a player would, half a second after it opened.
  void close_dialogs() {
    const auto& layer = platform::stage().top_layer()->children();
    for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
      const auto& d = *it;
      const std::string& name = d->name;
      if (d->removed() || !closable(name)) continue;
      const bool share = name == "game_event.freespin_share_end";
      if (!opened_at_.count(d.get())) opened_at_[d.get()] = now();
      if (now() - opened_at_[d.get()] < 500) return;
      opened_at_[d.get()] = now();
      platform::Button* b = name == "hilo_intro"
                                ? button_labelled(app::text_entry("HILOCANCEL_BUTTON").text)
                            : share ? button_labelled(app::text_entry("CLOSE_BUTTON").text)
                                    : close_of(*d);
      if (b) tap(*b);
      return;
    }
  }
  // Runs until the slot takes a spin again, closing what the post-play queue opens.
  bool settle(int max_steps = 300000) {
    on_step = [this] { close_dialogs(); };
    const bool done = run_until([&] { return slot_idle(); }, max_steps);
    on_step = nullptr;
    return done;
  }

  // Kills the client: its scenes and app go, replies in flight are lost, and a fresh app over
  // the same documents folder opens the slot title again with the server's balance.
  void kill_and_restart() {
    const std::string device = id();
    const std::string url = app::parameter().url;
    const json game = *app::data()->game;
    platform::scenes().drop_all();
    platform::http::shutdown();
    platform::http::set_backend(platform::http::make_curl_backend());
    lossy_ = nullptr;
    rebuild_app();
    app::parameter().device_id = device;
    app::parameter().url = url;
    app::util::shop::reset();
    app::start();
    platform::input().app_event(platform::AppEventKind::Start);
    ASSERT_TRUE(run_until([&] {
      if (auto flag = find_source("assets/general/flag-germany.png")) tap(*flag);
      return platform::scenes().current_scene_name() == "scene.lobby" && !platform::scenes().busy();
    })) << dump();
    app::Data* data = app::data();
    data->game = game;
    platform::scenes().goto_scene("scene.gameloading",
                                  {platform::SceneEffect::Fade, 200, std::any(data)});
    ASSERT_TRUE(run_until([&] { return slot() && !platform::scenes().busy(); })) << dump();
    EXPECT_EQ(data->player.credits, server_credits());
  }

  // Taps SPIN once the console takes it, until the spin is under way.
  void spin() {
    ASSERT_TRUE(run_until([&] { return slot() && slot()->console->play_button->enabled(); }));
    tap(*slot()->console->play_button);
    ASSERT_TRUE(slot()->playing) << dump();
  }

  // Plays the offered double-up: its first guess, judged as `verdict`, until its reply came.
  void play_first_guess(int verdict) {
    hilo_ = Hilo::Play;
    control("/_control/force", {{"path", "/slot_play"}, {"outcome", {{"kind", "bigwin"}}}});
    spin();
    ASSERT_TRUE(run_until([&] { return top_named("hilo_intro") != nullptr; }, 200000)) << dump();
    const std::int64_t win = slot()->result->win;
    control("/_control/hilo", {{"stake", win}, {"verdicts", json::array({verdict})}});
    tap(*button_labelled(app::text_entry("HILOPLAY_BUTTON").text));
    auto question = [&] {
      return find_if([](const platform::DisplayObject& d) { return d.name == "hilo_question"; });
    };
    ASSERT_TRUE(run_until([&] { return question() != nullptr; }, 20000)) << dump();
    drag(*question(), {0, -40}, 5);
    ASSERT_TRUE(run_until([] { return platform::http::in_flight() > 0; }, 2000)) << dump();
    ASSERT_TRUE(run_until([] { return platform::http::in_flight() == 0; }, 2000)) << dump();
    if (verdict == 1) {
      ASSERT_TRUE(run_until([&] { return named_button("hilo_take")->enabled(); }, 20000));
      const double until = now() + 1500;  // the count-up to what the take pays
      run_until([&] { return now() >= until; });
    }
  }
  // The amount the double-up's take would pay, as the dialog shows it.
  std::int64_t hilo_amount() const {
    auto t = std::dynamic_pointer_cast<platform::Text>(
        find_if([](const platform::DisplayObject& d) { return d.name == "hilo_amount"; }));
    std::string digits;
    for (char c : t ? t->text() : "")
      if (c >= '0' && c <= '9') digits += c;
    return digits.empty() ? -1 : std::stoll(digits);
  }

  // Whether the post-play queue's double-up offer is declined or played.
  enum class Hilo { Decline, Play };
  Hilo hilo_ = Hilo::Decline;
  std::map<const platform::DisplayObject*, double> opened_at_;
};

// Where the client is killed.
enum class Point {
  FreeSpinBegin,   // the session's opening banner is up
  FreeSpin,        // a free spin's reels run with its reply in
  LastFreeSpin,    // the session's closing reply is in, its banner not shown yet
  BonusOpen,       // the case-picking bonus is open
  SpinInFlight,    // a paid spin's request is out
  HiloFirstGuess,  // the double-up's first guess was lost
  HiloWonGuess,    // a guess was won, the take not pressed
};

struct Case {
  const char* name;
  Point point;
};

class KilledClient : public Interruption, public ::testing::WithParamInterface<Case> {};

TEST_P(KilledClient, RestartsWithTheServersBalanceAndPlaysOn) {
  start_server("interrupt", 21);
  open_slot_title("pelmora", kCredits);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(settle());
  const Point point = GetParam().point;
  auto reached = [&](int session, bool reels_running) {
    return slot() && slot()->result && slot()->result->freespin_session == session &&
           slot()->playing == reels_running && platform::http::in_flight() == 0;
  };
  switch (point) {
    case Point::FreeSpinBegin:
    case Point::FreeSpin:
    case Point::LastFreeSpin:
      control("/_control/force",
              {{"path", "/slot_play"}, {"outcome", {{"kind", "freespin_begin"}}}});
      if (point == Point::LastFreeSpin)
        control("/_control/force",
                {{"path", "/slot_play"}, {"outcome", {{"kind", "freespin_end"}}}});
      spin();
      ASSERT_TRUE(run_until(
          [&] {
            return point == Point::FreeSpinBegin ? reached(2, false)
                   : point == Point::FreeSpin    ? reached(1, true)
                                                 : reached(4, true);
          },
          200000))
          << dump();
      break;
    case Point::BonusOpen:
      control("/_control/force",
              {{"path", "/slot_play"}, {"outcome", {{"kind", "bonus"}, {"index", 4}}}});
      spin();
      ASSERT_TRUE(run_until([] { return vb::running() && !platform::scenes().busy(); }, 200000))
          << dump();
      break;
    case Point::SpinInFlight:
      spin();
      ASSERT_GT(platform::http::in_flight(), 0);
      break;
    case Point::HiloFirstGuess:
    case Point::HiloWonGuess:
      play_first_guess(point == Point::HiloWonGuess ? 1 : 0);
      ASSERT_FALSE(HasFatalFailure());
      hilo_ = Hilo::Decline;
      break;
  }
  const bool hilo = point == Point::HiloFirstGuess || point == Point::HiloWonGuess;
  // What stands of the double-up: the won stake the next spin settles, or nothing.
  const std::int64_t standing = point == Point::HiloWonGuess ? hilo_amount() : 0;
  const std::int64_t server_at_kill = server_credits();
  const std::int64_t kept_count = [] {
    auto v = platform::prefs::read("freespin_count");
    return v ? v->get<std::int64_t>() : 0;
  }();
  const bool in_session = point == Point::FreeSpinBegin || point == Point::FreeSpin;
  // Below any stake: only the spins the server holds can be played.
  if (in_session) control("/_control/player", {{"set", {{"credits", 1}}}});
  kill_and_restart();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(settle());
  if (in_session) {
    EXPECT_EQ(slot()->freespin_count, kept_count) << "the count survives";
  }

  // One spin after the restart; a kept session's spins run to their end. After a double-up
  // the spin wins nothing, so the server's balance shows what the round left standing.
  if (hilo) control("/_control/force", {{"path", "/slot_play"}, {"outcome", {{"kind", "none"}}}});
  spin();
  ASSERT_TRUE(settle()) << dump();
  ASSERT_TRUE(slot()->result);
  if (in_session) {
    EXPECT_EQ(slot()->result->freespin_session, 4) << "the session the server held was played";
  }
  EXPECT_EQ(app::data()->player.credits, server_credits());
  if (hilo) {
    EXPECT_EQ(server_credits(), server_at_kill + standing - slot()->result->bet)
        << "the double-up is paid once, the lost one not at all";
  }
}

INSTANTIATE_TEST_SUITE_P(Points, KilledClient,
                         ::testing::Values(Case{"free_spin_begin", Point::FreeSpinBegin},
                                           Case{"free_spin", Point::FreeSpin},
                                           Case{"last_free_spin", Point::LastFreeSpin},
                                           Case{"bonus_open", Point::BonusOpen},
                                           Case{"spin_in_flight", Point::SpinInFlight},
                                           Case{"hilo_first_guess", Point::HiloFirstGuess},
                                           Case{"hilo_won_guess", Point::HiloWonGuess}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whose replies are lost, and how many of them: one (its resend is answered with the kept
// reply) or every resend too (the app gives up).
// Every attempt of a request: the first and all its resends.
constexpr int kAll = app::util::apiClient::kMaxRetry + 1;

struct Loss {
  const char* name;
  Point point;  // SpinInFlight or HiloWonGuess
  const char* path;
  int count;
};

class LostReplies : public Interruption, public ::testing::WithParamInterface<Loss> {};

TEST_P(LostReplies, NothingIsPaidTwiceOrLostAndTheNextSpinAgrees) {
  start_server("lost", 23);
  open_slot_title("pelmora", kCredits);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(settle());
  const Loss& loss = GetParam();
  const std::int64_t before = server_credits();
  switch (loss.point) {
    case Point::SpinInFlight: {
      control("/_control/force", {{"path", "/slot_play"}, {"outcome", {{"kind", "none"}}}});
      lose_replies(loss.path, loss.count);
      const std::int64_t stake = slot()->line_bet * slot()->line_count;
      spin();
      ASSERT_TRUE(settle()) << dump();
      EXPECT_EQ(server_credits(), before - stake) << "one spin was played and debited";
      if (loss.count == kAll) {
        EXPECT_EQ(app::data()->player.credits, before) << "the failed spin gave its stake back";
      }
      break;
    }
    case Point::HiloWonGuess: {
      play_first_guess(1);
      ASSERT_FALSE(HasFatalFailure());
      const std::int64_t standing = hilo_amount();
      const std::int64_t at_guess = server_credits();
      lose_replies(loss.path, loss.count);
      tap(*named_button("hilo_take"));
      ASSERT_TRUE(run_until([&] { return !top_named("hilo_play"); }, 20000)) << dump();
      hilo_ = Hilo::Decline;
      ASSERT_TRUE(settle()) << dump();
      if (loss.count == 1) {
        EXPECT_EQ(server_credits(), at_guess + standing) << "the take is paid once";
      }
      // A take whose every reply was lost is settled by the next spin.
      control("/_control/force", {{"path", "/slot_play"}, {"outcome", {{"kind", "none"}}}});
      spin();
      ASSERT_TRUE(settle()) << dump();
      EXPECT_EQ(server_credits(), at_guess + standing - slot()->result->bet);
      break;
    }
    case Point::FreeSpin: {
      control("/_control/force",
              {{"path", "/slot_play"}, {"outcome", {{"kind", "freespin_begin"}}}});
      spin();
      // The session's opening reply is in; its first free spin is not sent yet.
      ASSERT_TRUE(run_until(
          [&] { return in_free_session() && !slot()->playing && platform::http::in_flight() == 0; },
          200000))
          << dump();
      const std::int64_t at_session = server_credits();
      const std::int64_t client_at_session = app::data()->player.credits;
      lose_replies(loss.path, loss.count);
      if (loss.count == kAll) {
        // The free spin fails: it took nothing, and SPIN is the way on.
        on_step = [this] { close_dialogs(); };
        ASSERT_TRUE(run_until(
            [&] {
              return in_free_session() && !slot()->playing && platform::http::in_flight() == 0 &&
                     slot()->console->play_button->enabled();
            },
            200000))
            << dump();
        on_step = nullptr;
        EXPECT_EQ(app::data()->player.credits, client_at_session);
        EXPECT_TRUE(slot()->hud_view->left_button->button->enabled()) << "the way back is open";
        spin();
      }
      ASSERT_TRUE(settle()) << dump();
      EXPECT_EQ(slot()->result->freespin_session, 4) << "the session the server held was played";
      EXPECT_GE(server_credits(), at_session) << "free spins take nothing";
      break;
    }
    default:
      FAIL() << "no loss at this point";
  }
  // The replies come again: one spin, and both sides agree.
  spin();
  ASSERT_TRUE(settle()) << dump();
  EXPECT_EQ(app::data()->player.credits, server_credits());
}

INSTANTIATE_TEST_SUITE_P(
    Points, LostReplies,
    ::testing::Values(Loss{"spin_reply_once", Point::SpinInFlight, "/slot_play", 1},
                      Loss{"spin_reply_always", Point::SpinInFlight, "/slot_play", kAll},
                      Loss{"hilo_complete_once", Point::HiloWonGuess, "/hilo_complete", 1},
                      Loss{"free_spin_reply_once", Point::FreeSpin, "/slot_play", 1},
                      Loss{"free_spin_reply_always", Point::FreeSpin, "/slot_play", kAll}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
