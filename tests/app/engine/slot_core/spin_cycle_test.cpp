// A second user of the spin cycle: a small reel scene defined here from `game_core` and
// `slot_core` alone (the spin cycle, the reel motion and the reel console), a 3×3 title with
// three lines whose replies come from the in-process network. It plays a paid spin, a
// free-spin session and a failure whose stake comes back.

#include "engine/slot_core/spin_cycle.hpp"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app.hpp"
#include "app/app_fixture.hpp"
#include "app/engine/game_core/host_scene.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "engine/slot_core/console.hpp"
#include "engine/slot_core/reel_motion.hpp"
#include "game_config.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "scene/common.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"
#include "util/game_process.hpp"
#include "util/json.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace {

using nlohmann::json;
namespace http = platform::http;
namespace gp = app::util::game_process;
namespace core = app::engine::slot_core;
namespace jsn = app::util::json;

constexpr const char* kScene = "test.mini_reels";
constexpr int kReels = 3;
constexpr int kStrip = 8;  // every strip of the title has 8 entries
constexpr int kLines = 3;
// The three reels run past 7, 14 and 20 entries and stop 52, 59 and 68 frames after the reply.
constexpr std::array<int, kReels> kTargets{7, 14, 20};
// The third reel is the last to stop. At 60 frames per second its 68 frames last about 1133 ms.
constexpr double kLastStopMs = 68 * platform::Runtime::kFrameMs;

// A reel's speed law: the later the reel, the faster it runs.
core::SpeedLaw speed_law(int id) {
  // A double keeps 1 / n from being an integer division, and ids start at 1 because 0 would divide
  // by zero. Reel 3 gets 50 * (2 - 1/3) + 3, about 86.33, and 15.67.
  const double n = id;
  return {-28, 50 * (2 - 1 / n) + n, 15 + (1 - 1 / n)};
}

// Where the ring's five entries rest: a hidden slot, the three rows, a hidden slot.
core::ReelTrack track() {
  return {{-300, -145, 0, 145, 300}, 300, 435, 2};
}

// The console of a narrow title: fields left of the centre, the spin button right of it.
constexpr core::ConsoleLayout kLayout{
    .bet_line = {"bet_line", 2, {0, -300, 30}},
    .payline = {"payline", 1, {0, -230, 30}},
    .bet_total = {"bet_total", 3, {0, -160, 30}},
    .win = {"win", 5, {0, -60, 30}},
    .bet_button = {0, -320, -60},
    .payline_button = {0, -240, -60},
    .bet_max_button = {0, -160, -60},
    .play_button = {0, 60, -60},
    .boost_button = {0, 200, -60},
    .auto_timeout = 800,
};

// The title's own reply check: three stops on their strips, amounts and the session's state
// as whole numbers in range; anything else refuses the reply whole.
std::optional<core::Results> read_mini(const json& r, std::string* error) {
  // The error pointer may be null. The return type is spelled out so that std::nullopt becomes an
  // empty result.
  auto fail = [&](const char* field) -> std::optional<core::Results> {
    if (error) *error = field;
    return std::nullopt;
  };
  core::Results out;
  const json& stops = jsn::get_arr(r, "reel_spin");
  // The count is checked before the loop indexes the list.
  if (stops.size() != kReels) return fail("reel_spin");
  for (int k = 0; k < kReels; ++k) {
    // Stops are 0-based, so with 8 entries 7 is the last one taken and 8 refuses the reply.
    auto stop = jsn::as_whole(stops[static_cast<std::size_t>(k)], 0, kStrip - 1);
    if (!stop) return fail("reel_spin");
    out.reel_spin[static_cast<std::size_t>(k)] = static_cast<int>(*stop);
  }
  struct Amount {
    const char* key;
    std::int64_t* into;
  };
  // Each row ties a key to the place its value goes, and the first key that fails is the one
  // reported. An early return drops the half-filled result, so the caller never sees part of a
  // reply.
  for (const Amount a :
       {Amount{"win", &out.win}, Amount{"bet", &out.bet},
        Amount{"freespin_award", &out.freespin_award},
        Amount{"freespin_index", &out.freespin_index}, Amount{"freespin_win", &out.freespin_win}}) {
    auto v = jsn::get_whole(r, a.key, 0, core::kMaxAmount);
    if (!v) return fail(a.key);
    *a.into = *v;
  }
  auto session = jsn::get_whole(r, "freespin_session", 0, 4);
  if (!session) return fail("freespin_session");
  out.freespin_session = static_cast<int>(*session);
  // Awards and player are handed on without a look inside. Credits of -1000 therefore pass this
  // reader, and the failure tests below expect them to be refused all the same.
  out.awards = jsn::get_arr(r, "awards");
  out.player = jsn::get_obj(r, "player");
  return out;
}

// The 3×3 scene: three display-free reel motions driven by the frame and the shared console;
// what it shows is recorded for the tests.
class MiniReels : public core::SpinCycle {
 public:
  // The base is given result_ before that member is constructed, so its constructor may keep the
  // reference but must not read through it. This class never assigns result_; the cycle fills it
  // from what read returns, and start_reels takes the stops from it.
  MiniReels(app::Data& data, std::shared_ptr<app::GameConfig> config, platform::Group& view)
      : SpinCycle(data, shape(), 41, std::move(config), view, result_) {
    max_lines = kLines;
    reel_count = kReels;
    // The constructor's parameter hides the member of the same name, hence the explicit this.
    background_image = platform::display::new_image(this->view.get(), "mini/background.png");
    background_freespin_image =
        platform::display::new_image(this->view.get(), "mini/background_freespin.png");
    // Only one of the two backgrounds is to be seen at a time: the plain one until a free-spin
    // session begins, this one while it runs.
    background_freespin_image->visible = false;
    sounds.freespin_music = platform::audio::load_stream("mini/freespin.mp3");
    // The target counts rise with the index, so the reels stop from first to last and stops_shown
    // comes out in reel order.
    for (int k = 0; k < kReels; ++k)
      motions.push_back(
          std::make_unique<core::ReelMotion>(kStrip, kTargets[k], track(), core::Feed::Backward));
    // The handlers are matched by position. The last one is deliberately empty, as these tests
    // have no use for it.
    core::ConsoleMain handlers{
        [this] { bet_button_press(); },
        [this] { payline_button_press(); },
        [this] { bet_max_button_press(); },
        [this] { play_button_press(); },
        [] {},
    };
    reel_console = std::make_unique<core::Console>(std::move(handlers), kLayout,
                                                   app::parameter().game_r, 0, 200);
    this->view->insert(reel_console->view);
    // Opening comes last because the overrides that show bets, wins and locks use reel_console
    // without a null check, so it has to exist before the cycle can call them.
    open_cycle([this] { update_fields(); });
  }

  std::optional<core::Results> result_;
  core::Controls console = core::Controls::Unlocked;
  bool auto_on = false;
  // A win is never negative, so -1 means that show_win has not been called yet. The paid-spin test
  // uses this to see that the completion is still waiting.
  std::int64_t shown_bet = 0, shown_win = -1;
  int shown_lines = 0;
  std::vector<int> stops_shown;  // 0-based strip positions, in the order the reels stopped
  std::vector<std::unique_ptr<core::ReelMotion>> motions;
  std::unique_ptr<core::Console> reel_console;

 protected:
  // Static because it is called for the base's arguments, before the object itself exists. The
  // automatic delay of 400 ms is shorter than the waits after which the tests check that no
  // further spin was sent.
  static app::engine::game_core::VisitShape shape() {
    app::engine::game_core::VisitShape s;
    s.hud_kind = app::Parameter::typeGame;
    s.auto_delay_ms = 400;
    return s;
  }
  void request(std::int64_t bet, int lines, std::function<void(const json&)> ok,
               std::function<void()> fail) override {
    // The callbacks are moved into the two handlers, so they live as long as the request does.
    // Whatever the network event says, the cycle learns only that the spin failed.
    api().slot_play(
        app::parameter().device_id, game_id, bet, lines,
        [ok = std::move(ok)](const json& reply) { ok(reply); },
        [fail = std::move(fail)](const http::NetworkEvent&) { fail(); });
  }
  std::optional<core::Results> read(const json& results, std::string* error) override {
    return read_mini(results, error);
  }
  void console_controls(core::Controls c) override {
    // The state is recorded as well as applied, so a test can check the cycle's order and the
    // button's real state separately.
    console = c;
    if (c == core::Controls::Locked)
      reel_console->disable();
    else
      reel_console->enable();
  }
  // Automatic play can be switched on by a test through auto_on or by the console itself; either
  // is enough.
  bool auto_mode() const override { return auto_on || reel_console->play_auto; }
  void show_bet(std::int64_t bet, int lines) override {
    shown_bet = bet;
    shown_lines = lines;
    reel_console->bet_line_update(bet);
    reel_console->payline_update(lines);
    reel_console->bet_total_update(bet, lines);
  }
  void show_win(std::int64_t win) override {
    shown_win = win;
    reel_console->win_update(win);
  }
  void start_reels() override {
    stops_shown.clear();
    // The reply counts stops from 0 and the motion counts strip positions from 1, so stops 1, 7
    // and 0 become targets 2, 8 and 1. The speed law takes the reel number from 1 too.
    for (int k = 0; k < kReels; ++k)
      motions[static_cast<std::size_t>(k)]->start(
          result_->reel_spin[static_cast<std::size_t>(k)] + 1, speed_law(k + 1));
    // One listener drives all the reels, and its id is kept so that stop_reels can remove it.
    frame_ = platform::runtime().add_frame_listener(
        [this](double now) {
          for (auto& m : motions) {
            // An entry index comes back only on the frame a reel stops. After that the reel is at
            // rest and gives nothing, so each reel is recorded and reported once per spin.
            const auto stop = m->advance(now, [](int, int, float) {});
            if (!stop) continue;
            // The stopping entry shows the 1-based stop it was started for.
            stops_shown.push_back(m->entry_position[static_cast<std::size_t>(*stop)] - 1);
            m->settle(*stop);
            // Told once for each reel, after it has settled. The constructor set reel_count to the
            // same number of reels, so the cycle can tell which stop is the last.
            on_reel_complete();
          }
        },
        &lifetime());
  }
  void stop_reels() override {
    // Zero means no listener. Setting the id back to 0 lets this be called again, or before a
    // spin, without removing anything twice.
    if (frame_) platform::runtime().remove_frame_listener(frame_);
    frame_ = 0;
  }

 private:
  platform::ListenerId frame_ = 0;
};

// A reply's `results` for the 3×3 title.
json mini(std::int64_t credits, int session = 0, std::int64_t win = 0, std::int64_t award = 0) {
  // The stops include both ends of the 8-entry strip, and the bet of 6 is a line bet of 2 on 3
  // lines. The session's total win of 90 comes only with state 4, the reply that ends it.
  return {{"reel_spin", {1, 7, 0}},
          {"win", win},
          {"bet", 6},
          {"awards", json::array()},
          {"freespin_session", session},
          {"freespin_award", award},
          {"freespin_index", session == 0 ? 0 : 2},
          {"freespin_win", session == 4 ? 90 : 0},
          {"player", {{"credits", credits}}}};
}

std::string answer(const json& results) {
  return json{{"code", "success"}, {"results", results}}.dump();
}

// Sets up an app with recorded audio, a network inside the process and a scene that hosts the
// reels. A test queues replies, enters the scene, starts a spin and moves the clock; popups are
// not drawn but noted in shown and closed after a moment. The free-spin counts they carry go into
// counts.
class MiniReelTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    folder_.emplace("bv-mini-reels");
    test_support::use_folders_in(folder_->path());
    ASSERT_TRUE(platform::audio::init(platform::audio::Backend::Recording));
    app::parameter().url = "http://127.0.0.1:9";
    app::parameter().device_id = "dev-mini";
    data = &app().make_data();
    data->player.credits = 100;
    // The higher choice is 2, so a spin on all three lines costs 6 of the 100 credits.
    data->player.lineBetChoices = {1, 2};
    data->player.facebook_reward = 1;  // the end banner without its share variant
    app::view::dialog::load();
    for (const char* name : {"view.game_event", "hilo", "level_up", "gem_result"})
      gp::register_opener(name, [this, name = std::string(name)](const gp::Request& r) {
        // A request with a kind is noted by it, as with "bigwin" or "freespin_begin", and one
        // without by its opener's name, as with "hilo".
        shown.push_back(r.kind.empty() ? name : r.kind);
        if (r.freespin_count) counts.push_back(*r.freespin_count);
        // The callback is copied out, because the timer runs after this call and r is only a
        // reference. Closing matters: later items wait in the queue behind an open one.
        auto close = r.close;
        platform::timer::perform_with_delay(100, [close](const auto&) { close(); });
        return gp::Opened(true);
      });
    // The host scene is handed running and points it at the live reels, which is how the tests
    // reach the object the scene owns.
    platform::scenes().register_scene(kScene, [this] {
      return std::make_unique<game_core_test::HostScene<MiniReels>>(
          [](app::Data& d, platform::Group& view) {
            return std::make_unique<MiniReels>(d, std::make_shared<app::GameConfig>(), view);
          },
          [](MiniReels& r) { r.hide_cycle(); }, running);
    });
    // This reply is built when it is asked for, so it carries the credits of that moment, with the
    // stake already taken off, and changes nothing.
    net().route("POST", "/slot_play", test_support::queued_replies(replies, [this] {
                  return http::Reply::answer(answer(mini(data->player.credits)));
                }));
    // Requests other than a spin get a bare success, so they cannot disturb what a test counts.
    net().route_any(
        [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
  }
  void TearDown() override {
    // Scenes go first, while the audio and the folders they use are still set up.
    platform::scenes().drop_all();
    platform::audio::quit();
    platform::files::configure({});
  }

  void enter() {
    // The argument holds exactly an app::Data pointer; std::any gives a value back only under the
    // type it was stored with.
    platform::scenes().goto_scene(kScene, {platform::SceneEffect::None, 0, std::any(data)});
    advance(50);
    ASSERT_TRUE(reels()) << dump();
  }
  MiniReels* reels() const { return running; }
  MiniReels* running = nullptr;
  // The delay of 100 ms leaves time to look at the debited stake before the reply comes in.
  void answer_with(const json& r) { replies.push_back(http::Reply::answer(answer(r)).after(100)); }
  std::size_t spins_sent() { return net().requests_to("/slot_play").size(); }
  json spin_body(std::size_t i) { return json::parse(net().requests_to("/slot_play").at(i).body); }
  // Gives -1 when no count is stored or it is no number, so a missing count cannot pass for a
  // count of 0.
  std::int64_t stored_count() {
    auto v = platform::prefs::read("freespin_count");
    return v ? jsn::as_int(*v, -1) : -1;
  }
  // A spin from the console to its completion and the queue's items.
  void spin_to_end() {
    reels()->play_button_press();
    advance(3000);
  }

  app::Data* data = nullptr;
  std::deque<http::Reply> replies;
  std::vector<std::string> shown;
  std::vector<std::int64_t> counts;
  std::optional<test_support::TestFolder> folder_;
};

TEST_F(MiniReelTest, APaidSpinDebitsItsStakeStopsTheReelsAndShowsTheWin) {
  enter();
  EXPECT_EQ(reels()->shown_bet, 2) << "the highest line bet";
  EXPECT_EQ(reels()->shown_lines, kLines);
  answer_with(mini(154, 0, 60));
  tap(*reels()->reel_console->play_button);  // the console's spin button asks for the spin
  // The stake of 6 is gone at once, before the reply, leaving 94.
  EXPECT_EQ(data->player.credits, 100 - 2 * kLines);
  EXPECT_EQ(reels()->console, core::Controls::Locked);
  EXPECT_FALSE(reels()->reel_console->play_button->enabled());
  EXPECT_EQ(spin_body(0)["line_bet"], 2);
  EXPECT_EQ(spin_body(0)["lines"], kLines);
  // The reply's delay, the last reel's run and a margin of 20 ms: all the reels have stopped, but
  // the completion has not run.
  advance(100 + kLastStopMs + 20);
  EXPECT_EQ(reels()->stops_shown, (std::vector<int>{1, 7, 0}));
  EXPECT_EQ(reels()->shown_win, -1) << "the completion waits its delay after the last stop";
  advance(500);
  EXPECT_EQ(reels()->shown_win, 60);
  EXPECT_EQ(reels()->debited, 0);
  // The reply's balance replaces the local one: 94 after the stake plus the win of 60 is 154.
  EXPECT_EQ(data->player.credits, 154);
  EXPECT_EQ(reels()->console, core::Controls::Unlocked);
  EXPECT_EQ(shown, (std::vector<std::string>{"bigwin", "hilo"}));
  advance(1000);
  EXPECT_EQ(spins_sent(), 1u) << "manual play starts nothing by itself";
}

TEST_F(MiniReelTest, AFreeSpinSessionRunsByItselfFreeOfChargeAndCountsFromItsBegin) {
  // After the first spin the balance is 0, so any later spin that was charged or checked against
  // it could not be sent.
  data->player.credits = 6;  // one paid spin's worth
  enter();
  answer_with(mini(0, 2, 0, 5));  // a session begins: 5 spins
  answer_with(mini(0, 1));
  answer_with(mini(0, 3, 0, 3));  // 3 more
  answer_with(mini(90, 4));
  reels()->play_button_press();
  advance(2000);
  EXPECT_FALSE(reels()->background_image->visible);
  EXPECT_TRUE(reels()->background_freespin_image->visible);
  EXPECT_TRUE(reels()->freespin_widget);
  EXPECT_EQ(reels()->freespin_count, 5);
  EXPECT_TRUE(reels()->freeplay_channel);
  advance(12000);
  // One spin was asked for by hand; the other three came from the session.
  EXPECT_EQ(spins_sent(), 4u) << "the session's spins start by themselves, at 0 credits";
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(spin_body(i)["line_bet"], 2);
  // The 3 more spins are added to the first 5. The count holds the spins awarded and does not run
  // down as they are played.
  EXPECT_EQ(reels()->freespin_count, 8);
  EXPECT_EQ(shown, (std::vector<std::string>{"freespin_begin", "freespin_more", "freespin_end"}));
  // Only the end banner carries a count, so the list holds a single 8.
  EXPECT_EQ(counts, std::vector<std::int64_t>{8});
  EXPECT_EQ(reels()->freespin_win, 90);
  EXPECT_TRUE(reels()->background_image->visible);
  EXPECT_FALSE(reels()->freespin_widget);
  EXPECT_EQ(reels()->console, core::Controls::Unlocked);
  EXPECT_EQ(data->player.credits, 90);

  // The next spin is paid again, and a new session counts afresh.
  answer_with(mini(84, 2, 0, 4));
  reels()->play_button_press();
  // Seen before the reply arrives: 90 less the stake of 6. The session is over, so the debit is
  // back.
  EXPECT_EQ(data->player.credits, 84);
  advance(2000);
  EXPECT_EQ(reels()->freespin_count, 4);
  EXPECT_EQ(stored_count(), 4);
}

TEST_F(MiniReelTest, AVisitRebuiltInASessionResumesItFromTheKeptCount) {
  // Left mid-session (a restart, a bonus): 5 spins kept, the last reply a running session.
  platform::prefs::save(json{{"freespin_count", 5}, {"freespin_session", 1}});
  // With no credits a paid spin would be turned away here, so a request that goes out proves the
  // session was resumed.
  data->player.credits = 0;
  enter();
  EXPECT_EQ(reels()->freespin_count, 5);
  answer_with(mini(0, 3, 0, 3));  // 3 more
  answer_with(mini(40, 4));
  reels()->play_button_press();
  EXPECT_EQ(spins_sent(), 1u) << "the first spin goes to the server without the credit check";
  EXPECT_EQ(data->player.credits, 0);
  advance(12000);
  EXPECT_EQ(spins_sent(), 2u);
  EXPECT_EQ(shown, (std::vector<std::string>{"freespin_more", "freespin_end"}));
  EXPECT_EQ(counts, std::vector<std::int64_t>{8}) << "the end banner counts the whole session";
  EXPECT_EQ(data->player.credits, 40);
}

// Each case keeps a session state, enters without credits and presses spin. A request means the
// session was resumed, since a checked spin would stop at the empty balance. States 1 and 2 count
// as running; an ended, absent or non-numeric state does not.
TEST_F(MiniReelTest, OnlyASessionKeptRunningIsResumedAndOnlyOnce) {
  struct Case {
    const char* name;
    json kept;
    bool resumed;
  };
  const Case cases[] = {
      {"running", json{{"freespin_count", 5}, {"freespin_session", 1}}, true},
      {"begun", json{{"freespin_count", 5}, {"freespin_session", 2}}, true},
      {"ended", json{{"freespin_count", 5}, {"freespin_session", 4}}, false},
      {"none", json{{"freespin_count", 0}, {"freespin_session", 0}}, false},
      {"nothing kept", json{{"freespin_count", 5}}, false},
      {"junk", json{{"freespin_count", 5}, {"freespin_session", "1"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the state left by the case before, which would otherwise answer for the case that
    // keeps none.
    platform::prefs::save(json{{"freespin_session", nullptr}});
    platform::prefs::save(c.kept);
    data->player.credits = 0;
    enter();
    replies.push_back(http::Reply::answer(R"({"code":"credit_insufficient"})").after(100));
    reels()->play_button_press();
    advance(1000);
    EXPECT_EQ(spins_sent(), c.resumed ? 1u : 0u);
    EXPECT_EQ(data->player.credits, 0);
    // A refused resumption is not tried again: the next spin is checked.
    reels()->play_button_press();
    advance(1000);
    EXPECT_EQ(spins_sent(), c.resumed ? 1u : 0u);
    // Leaves nothing for the next case: a reply that was not used would be served to it, and old
    // requests would be counted as its own.
    platform::scenes().drop_all();
    running = nullptr;
    replies.clear();
    net().clear_requests();
  }
}

// How a spin fails: the stake comes back and nothing follows by itself.
enum class Failure { CodeError, StopOffTheStrip, NoResults, Silence, NegativeCredits, AbsurdGems };
// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct FailureCase {
  std::string name;
  Failure failure;
};

class MiniReelFailure : public MiniReelTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MiniReelFailure, GivesTheStakeBackAndUnlocks) {
  enter();
  // A balance of 9999 would show at once if any part of the refused reply were applied.
  json off = mini(9999);
  // One past the last entry, as the strip's positions end at 7.
  off["reel_spin"][2] = kStrip;
  switch (GetParam().failure) {
    case Failure::CodeError:
      replies.push_back(http::Reply::answer(R"({"code":"error"})").after(100));
      break;
    case Failure::StopOffTheStrip:
      answer_with(off);
      break;
    case Failure::NoResults:
      replies.push_back(http::Reply::answer(R"({"code":"success"})").after(100));
      break;
    case Failure::Silence:
      // Several timeouts are queued so that a repeated request meets silence too; the wait below
      // is longer for the same reason.
      for (int i = 0; i < 5; ++i) replies.push_back(http::Reply::time_out());
      break;
    case Failure::NegativeCredits:
      answer_with(mini(-1000));
      break;
    case Failure::AbsurdGems: {
      json r = mini(150);
      // Far beyond a 64-bit integer, so it must be refused before it is converted. The other
      // amounts in this reply are usable.
      r["player"]["gems"] = 1e300;
      answer_with(r);
      break;
    }
  }
  reels()->auto_on = true;  // not even automatic play goes on after a failure
  reels()->play_button_press();
  // The stake really was taken, so the 100 below is a refund and not a spin that never started.
  EXPECT_EQ(data->player.credits, 100 - 2 * kLines);
  advance(GetParam().failure == Failure::Silence ? 120000 : 1000);
  EXPECT_EQ(data->player.credits, 100);
  EXPECT_EQ(reels()->debited, 0);
  EXPECT_FALSE(reels()->playing);
  EXPECT_FALSE(reels()->result_);
  // The reels start only on a usable reply, so none has stopped.
  EXPECT_TRUE(reels()->stops_shown.empty());
  EXPECT_EQ(reels()->console, core::Controls::Unlocked);
  EXPECT_TRUE(reels()->hud_view->store_button->button->enabled());
  EXPECT_EQ(reels()->hud_view->credit_text->text(), "100");
  // Compared with itself and not with 1, because the silent case may have sent its request more
  // than once. The 3000 ms are well over the automatic delay of 400.
  const auto sent = spins_sent();
  advance(3000);
  EXPECT_EQ(spins_sent(), sent);
}

// The last argument names each run after its case, so a failure reports, for example, silence and
// not a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, MiniReelFailure,
    ::testing::Values(FailureCase{"code_error", Failure::CodeError},
                      FailureCase{"stop_off_the_strip", Failure::StopOffTheStrip},
                      FailureCase{"no_results", Failure::NoResults},
                      FailureCase{"silence", Failure::Silence},
                      FailureCase{"negative_credits", Failure::NegativeCredits},
                      FailureCase{"absurd_gems", Failure::AbsurdGems}),
    [](const auto& info) { return info.param.name; });

}  // namespace
