// The real client over HTTP against an in-process dev server: a package bought from the header
// bar's store, the daily bonus collected and seeded double-ups on recorded stakes, each ending
// with the client's credits equal to the server's.

#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "app.hpp"
#include "app/app_fixture.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "devserver/server.hpp"
#include "e2e/in_process_server.hpp"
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
using nlohmann::json;

// Runs one long session on the real clock: reach_lobby brings the client up, then the test takes
// the bonus, a package and the double-ups in turn. Credits carry over from one part to the next,
// so each part compares them with the server's before going on.
class DialogsEndToEnd : public e2e::InProcessServerTest {
 protected:
  void SetUp() override {
    // Preferences and the store's journal of this test stay in its own folder.
    start_server("dialogs");
    // Steps follow real time from here on, which is what the millisecond limits of run_until below
    // count.
    platform::runtime().use_system_clock();
  }
  // Hides the inherited run_until, so calls in this class must pass a limit in milliseconds.
  bool run_until(const std::function<bool()>& done, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      platform::runtime().step_real();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last check after the deadline, so a condition that came true during the final sleep
    // still counts.
    return done();
  }
  // Waits until nothing is on the top layer but `keep` objects that are not dialogs.
  bool top_named(const std::string& name) const {
    for (const auto& c : platform::stage().top_layer()->children())
      if (c->name == name && !c->removed()) return true;
    return false;
  }
  platform::Button* button_labelled(const std::string& label) const {
    auto text = find_text(label);
    if (!text) return nullptr;
    for (const auto& c : text->parent()->children())
      if (auto b = dynamic_cast<platform::Button*>(c.get())) return b;
    return nullptr;
  }
  // The name belongs to a group and the button is one of its direct children. Gives null if the
  // first object of that name is not a group.
  platform::Button* named_button(const std::string& name) const {
    auto o = std::dynamic_pointer_cast<platform::Group>(
        find_if([&](const platform::DisplayObject& d) { return d.name == name; }));
    if (!o) return nullptr;
    for (const auto& c : o->children())
      if (auto b = dynamic_cast<platform::Button*>(c.get())) return b;
    return nullptr;
  }

  // Presses the X of the open dialog of that name.
  void close_dialog(const std::string& name) {
    for (const auto& c : platform::stage().top_layer()->children()) {
      if (c->name != name || c->removed()) continue;
      platform::Button* x = nullptr;
      // The walk visits the whole dialog and keeps the first frame that has a button, since `!x`
      // stops later frames from replacing it.
      platform::display::walk(*c, [&](const platform::DisplayObject& o, int) {
        if (auto* f = dynamic_cast<const app::assets::gui::Frame*>(&o); f && f->button && !x)
          x = f->button.get();
      });
      ASSERT_TRUE(x);
      tap(*x);
      // Leaves right after the tap, because closing the dialog may change the list this loop runs
      // over. If no open dialog has the name, the method does nothing and reports nothing.
      return;
    }
  }

  // Starts the client and waits for the lobby.
  void reach_lobby() {
    app::parameter().url = "http://127.0.0.1:" + std::to_string(port_);
    // Purchases are set to succeed before the client starts, ready for the package bought later in
    // the test.
    platform::store::store().set_outcome(platform::store::Outcome::Purchased);
    app::util::shop::reset();
    app::start();
    platform::input().app_event(platform::AppEventKind::Start);
    auto flag = [&] { return find_source("assets/general/flag-germany.png"); };
    ASSERT_TRUE(run_until([&] { return flag() != nullptr; }, 15000)) << dump();
    tap(*flag());
    ASSERT_TRUE(run_until(
        [] {
          return platform::scenes().current_scene_name() == "scene.lobby" &&
                 !platform::scenes().busy();
        },
        15000));
    ASSERT_TRUE(app::hudView() && app::data());
  }
};

TEST_F(DialogsEndToEnd, StoreBonusAndDoubleUpsKeepTheCreditsOfTheServer) {
  reach_lobby();
  app::Data* data = app::data();
  auto hud = app::hudView();
  const std::string text_text = app::text_entry("BONUS_COLLECT_BUTTON").text;

  // The daily bonus of a new player is due: the countdown shows the collect button.
  ASSERT_TRUE(run_until([&] { return button_labelled(text_text) != nullptr; }, 5000)) << dump();
  // Taken before the tap, so the check below sees a real rise and not just two equal balances.
  const std::int64_t before_bonus = data->player.credits;
  tap(*button_labelled(text_text));
  ASSERT_TRUE(run_until([&] { return top_named("loginAward"); }, 10000));
  EXPECT_GT(data->player.credits, before_bonus);
  EXPECT_EQ(data->player.credits, server_credits());

  close_dialog("loginAward");

  // A package from the header bar's store.
  ASSERT_TRUE(hud->store_button && hud->store_button->button);
  tap(*hud->store_button->button);
  ASSERT_TRUE(run_until([&] { return top_named("store"); }, 5000)) << dump();
  auto price = find_if([](const platform::DisplayObject& o) { return o.name == "price"; });
  ASSERT_TRUE(price);
  const std::int64_t before_purchase = data->player.credits;
  auto group = std::dynamic_pointer_cast<platform::Group>(price);
  for (const auto& c : group->children())
    if (auto b = dynamic_cast<platform::Button*>(c.get())) {
      // Buys from the first group named "price" and stops at its first button, so a single
      // purchase goes out.
      tap(*b);
      break;
    }
  // Waits on the credits themselves, as the purchase ends with the balance going up.
  ASSERT_TRUE(run_until([&] { return data->player.credits > before_purchase; }, 15000)) << dump();
  EXPECT_EQ(data->player.credits, server_credits());

  // Double-ups on stakes the server recorded, pushed as an engine pushes them.
  namespace gp = app::util::game_process;
  // The queue gets a main object with just the data and the header bar, so double-ups can run from
  // the lobby without a game scene.
  auto main = std::make_shared<gp::Main>();
  main->data = data;
  main->hud_view = hud;
  gp::init(main);
  // A fixed seed gives the same stakes and verdicts on every run, so a failing game number can be
  // repeated.
  std::mt19937 rng(2026);
  for (int game = 0; game < 20; ++game) {
    SCOPED_TRACE(game);
    // Stakes run from 100 to 5099 and guesses from 0 to 2.
    const std::int64_t stake = 100 + static_cast<std::int64_t>(rng() % 5000);
    const int guesses = static_cast<int>(rng() % 3);
    json verdicts = json::array();
    // 0 is a lost guess, drawn about one time in four, and 1 a won one.
    for (int i = 0; i < guesses; ++i) verdicts.push_back(rng() % 4 == 0 ? 0 : 1);
    // The server must hold the stake and verdicts before the dialog opens, since it settles the
    // double-up from them.
    ASSERT_EQ(post("/_control/hilo", {{"id", app::parameter().device_id},
                                      {"stake", stake},
                                      {"verdicts", verdicts}})["code"],
              "success");
    gp::push(json{{"type", "hilo"}, {"win", stake}});
    gp::next();
    ASSERT_TRUE(top_named("hilo_intro"));
    tap(*button_labelled(app::text_entry("HILOPLAY_BUTTON").text));
    bool lost = false;
    for (int i = 0; i < guesses && !lost; ++i) {
      auto question = [&] {
        return find_if([](const platform::DisplayObject& d) { return d.name == "hilo_question"; });
      };
      ASSERT_TRUE(run_until([&] { return question() != nullptr; }, 5000)) << dump();
      drag(*question(), {0, -40}, 5);
      // The scripted verdict decides the guess. With verdicts 1, 0 the first round waits for the
      // take button and the second leaves the loop as lost.
      lost = verdicts[static_cast<std::size_t>(i)] == 0;
      if (lost) break;
      ASSERT_TRUE(run_until(
          [&] { return named_button("hilo_take") && named_button("hilo_take")->enabled(); }, 5000));
      // The condition is never true, so this simply runs frames for 150 ms.
      run_until([] { return false; }, 150);  // the count-up and the frame's slide
    }
    // A game with no guesses never enters the loop and takes its stake straight away through
    // hilo_take.
    const char* end = lost ? "hilo_return" : "hilo_take";
    ASSERT_TRUE(run_until([&] { return named_button(end) && named_button(end)->enabled(); }, 8000))
        << dump();
    tap(*named_button(end));
    ASSERT_TRUE(run_until([&] { return !top_named("hilo_play"); }, 10000));
    EXPECT_EQ(data->player.credits, server_credits());
  }
}

}  // namespace
