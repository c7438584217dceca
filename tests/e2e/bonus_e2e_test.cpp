// The real client against an in-process dev server over HTTP: a forced pelmora chest spin hands
// its case-picking bonus over, the player opens three halves and picks two safes by taps, the
// last safe shows the server's multiplier, and back in the slot scene the spin completes with
// the reply's win and the server's credits. A refused award refunds the spin and opens nothing.
//
// The client runs on the virtual clock: frames run flat out, and while a request is in flight
// the loop waits for its answer in real time instead. With BRIMVALE_SHOTS_DIR set it writes
// pictures of the safes and board, the last two safes and the winner there.

#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "app.hpp"
#include "app/app_fixture.hpp"
#include "data.hpp"
#include "devserver/server.hpp"
#include "e2e/in_process_server.hpp"
#include "engine/korvane-slot/main.hpp"
#include "engine/korvane-vorlanbox/lib/console.hpp"
#include "engine/korvane-vorlanbox/lib/pack.hpp"
#include "engine/korvane-vorlanbox/lib/vault.hpp"
#include "engine/korvane-vorlanbox/main.hpp"
#include "engine/slot_core/console.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "platform/store.hpp"
#include "support/harness.hpp"
#include "support/led_digits.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"
#include "util/game_process.hpp"
#include "util/shop.hpp"
#include "view/led_new.hpp"

namespace {

namespace vb = app::engine::korvane_vorlanbox;
using SlotMain = app::engine::korvane_slot::main::MainObject;
using nlohmann::json;

using test_support::shown;

class BonusEndToEnd : public e2e::InProcessServerTest {
 protected:
  void SetUp() override {
    start_server("bonus", 15);
    if (const char* dir = std::getenv("BRIMVALE_SHOTS_DIR"); dir && *dir) shots_ = dir;
  }
  // This player's requests, in the order the server got them.
  std::vector<json> requests() {
    return test_support::player_requests(post("/_control/requests", json::object()), id());
  }

  void wait_ms(double ms) {
    const double until = now() + ms;
    run_until([&] { return now() >= until; });
  }
  void shot(const std::string& name) {
    if (shots_.empty()) return;
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(shots_ + "/" + name + ".png")) << name;
  }

  SlotMain* slot() const { return app::engine::korvane_slot::main::running(); }
  bool slot_idle() const {
    SlotMain* s = slot();
    return s && !platform::scenes().busy() && !s->playing && platform::http::in_flight() == 0 &&
           app::util::game_process::queue_size() == 0;
  }

  // Into the lobby, then pelmora's slot scene with plenty of credits.
  void reach_slot() {
    open_slot_title("pelmora", 1'000'000);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(run_until([&] { return slot_idle(); })) << dump();
  }

  // Presses console pair n of the bonus once the console takes presses again.
  void choose(int n) {
    ASSERT_TRUE(run_until([&] {
      vb::MainObject* m = vb::running();
      return m && m->console && m->console->button_list[0].normal->button->enabled() &&
             !platform::scenes().busy();
    }));
    auto& pair = vb::running()->console->button_list[static_cast<std::size_t>(n - 1)];
    tap(*(pair.normal->visible ? pair.normal : pair.highlight)->button);
  }
  // Taps the safe at position p of the single picks once the safes take taps.
  void pick(int p) {
    ASSERT_TRUE(run_until([&] {
      vb::MainObject* m = vb::running();
      if (!m || m->safe_selection_list.size() < static_cast<std::size_t>(p)) return false;
      for (int n : m->safe_selection_list)
        if (!m->vault->safe(n).tap_event_listener) return false;
      return true;
    }));
    vb::MainObject& m = *vb::running();
    tap(*m.vault->safe(m.safe_selection_list[static_cast<std::size_t>(p - 1)]).sprite);
  }

  std::string shots_;
};

// How the server answers the boost reset at the end of the bonus.
enum class Reset { Success, CodeError, Html };

class BonusPlay : public BonusEndToEnd, public ::testing::WithParamInterface<Reset> {};

TEST_P(BonusPlay, AForcedChestSpinPlaysTheBonusByTapsAndCompletesWithTheServersWin) {
  reach_slot();
  const bool pictures = GetParam() == Reset::Success;
  if (!pictures) shots_.clear();
  const int index = GetParam() == Reset::Success ? 17 : 3;
  control("/_control/force",
          {{"path", "/slot_play"}, {"outcome", {{"kind", "bonus"}, {"index", index}}}});
  tap(*slot()->console->play_button);
  ASSERT_TRUE(run_until([] { return vb::running() && !platform::scenes().busy(); }, 100000))
      << dump();
  // Only the bonus's own reset gets the bad answer, not what the slot scene sent as it left.
  ASSERT_TRUE(run_until([] { return platform::http::in_flight() == 0; }));
  if (GetParam() == Reset::CodeError)
    control("/_control/script", {{"path", "/boost_update"}, {"body", {{"code", "server_error"}}}});
  if (GetParam() == Reset::Html)
    control("/_control/script", {{"path", "/boost_update"}, {"raw", "<html>busy</html>"}});
  app::Data& data = *app::data();
  const json award = (*data.game_result)["bonus_award"];
  ASSERT_EQ(award["index"], index);
  const std::int64_t multiplier = award["list"][index].get<std::int64_t>();
  const std::int64_t win = (*data.game_result)["win"].get<std::int64_t>();
  EXPECT_EQ(award["value"], multiplier);

  wait_ms(1100);
  shot("vorlanbox_e2e_safes_and_board");
  choose(2);  // TOP: 13-24 stay
  choose(3);  // BOTTOM
  choose(4);  // RIGHT
  pick(3);
  pick(1);
  ASSERT_TRUE(run_until([] {
    vb::MainObject* m = vb::running();
    return m && m->safe_last_list.size() == 2;
  }));
  shot("vorlanbox_e2e_last_two");
  vb::MainObject* m = vb::running();
  const int last = m->safe_selection_list.front();
  ASSERT_TRUE(run_until(
      [&] { return vb::running() && vb::running()->vault->safe(last).content_text->visible; }));
  EXPECT_EQ(vb::running()->vault->safe(last).content_text->text(),
            std::to_string(multiplier) + "X");
  EXPECT_EQ(vb::running()->pack->box_index, 24);
  shot("vorlanbox_e2e_winner");

  ASSERT_TRUE(run_until([&] { return slot_idle() && !vb::running(); }, 100000)) << dump();
  EXPECT_EQ(shown(*slot()->console->win_widget), std::to_string(win));
  EXPECT_FALSE(data.game_continue);
  EXPECT_TRUE(slot()->result_json["bonus_award"].value("complete", false));
  wait_ms(3000);
  EXPECT_EQ(vb::running(), nullptr) << "the bonus does not open again";
  ASSERT_TRUE(run_until([] { return platform::http::in_flight() == 0; }));
  const auto sent = requests();
  const auto play = std::find_if(sent.begin(), sent.end(),
                                 [](const json& r) { return r.value("path", "") == "/slot_play"; });
  ASSERT_NE(play, sent.end());
  const auto resets = std::count_if(play, sent.end(), [](const json& r) {
    return r.value("path", "") == "/boost_update" &&
           r["body"].value("key", "") == app::parameter().boost_reset;
  });
  EXPECT_EQ(resets, 1) << "one boost reset follows the spin";
  EXPECT_EQ(data.player.credits, server_credits());
}

INSTANTIATE_TEST_SUITE_P(ResetReplies, BonusPlay,
                         ::testing::Values(Reset::Success, Reset::CodeError, Reset::Html),
                         [](const auto& info) {
                           switch (info.param) {
                             case Reset::Success:
                               return std::string("success");
                             case Reset::CodeError:
                               return std::string("code_error");
                             case Reset::Html:
                               return std::string("html");
                           }
                           return std::string();
                         });

// A bonus won inside a free-spin session leaves the slot scene and builds it again on the way
// back; the rebuilt visit goes on from the kept count, so the end banner counts every free spin
// the server played.
TEST_F(BonusEndToEnd, AFreeSpinSessionKeepsItsCountOverABonusInsideIt) {
  reach_slot();
  if (HasFatalFailure()) return;
  control("/_control/force", {{"path", "/slot_play"}, {"outcome", {{"kind", "freespin_begin"}}}});
  control("/_control/force",
          {{"path", "/slot_play"}, {"outcome", {{"kind", "bonus"}, {"index", 3}}}});
  tap(*slot()->console->play_button);
  ASSERT_TRUE(run_until([] { return vb::running() && !platform::scenes().busy(); }, 100000))
      << dump();
  const auto kept = platform::prefs::read("freespin_count");
  ASSERT_TRUE(kept && kept->is_number_integer());
  const std::int64_t begun = kept->get<std::int64_t>();
  ASSERT_GT(begun, 0) << "the session began before the bonus";

  choose(2);
  choose(3);
  choose(4);
  pick(3);
  pick(1);
  ASSERT_TRUE(
      run_until([&] { return slot() && !vb::running() && !platform::scenes().busy(); }, 100000))
      << dump();
  EXPECT_EQ(slot()->freespin_count, begun) << "the rebuilt visit reads the kept count";

  // The session plays on by itself to its last free spin.
  ASSERT_TRUE(run_until(
      [&] { return slot_idle() && slot()->result_json.value("freespin_session", -1) == 4; },
      400000))
      << dump();
  ASSERT_TRUE(run_until([] { return platform::http::in_flight() == 0; }));
  const auto sent = requests();
  const auto plays = std::count_if(
      sent.begin(), sent.end(), [](const json& r) { return r.value("path", "") == "/slot_play"; });
  const auto stored = platform::prefs::read("freespin_count");
  ASSERT_TRUE(stored && stored->is_number_integer());
  EXPECT_EQ(stored->get<std::int64_t>(), plays - 1) << "every free spin after the paid one";
  EXPECT_EQ(app::data()->player.credits, server_credits());
}

TEST_F(BonusEndToEnd, ARefusedAwardRefundsTheSpinAndOpensNothing) {
  reach_slot();
  json list24 = json::array(), list23 = json::array(), list25 = json::array();
  for (int i = 0; i < 25; ++i) {
    if (i < 23) list23.push_back(5);
    if (i < 24) list24.push_back(5);
    list25.push_back(5);
  }
  json text_entry = list24;
  text_entry[4] = "5";
  const std::pair<const char*, json> awards[] = {
      {"list of 23", {{"list", list23}, {"index", 0}}},
      {"list of 25", {{"list", list25}, {"index", 0}}},
      {"index -1", {{"list", list24}, {"index", -1}}},
      {"index 24", {{"list", list24}, {"index", 24}}},
      {"a text", {{"list", text_entry}, {"index", 3}}},
  };
  // A genuine chest spin's results, played past the client, carry each bad award in turn.
  SlotMain& s = *slot();
  control("/_control/force",
          {{"path", "/slot_play"}, {"outcome", {{"kind", "bonus"}, {"index", 2}}}});
  const json genuine = post("/slot_play", {{"id", id()},
                                           {"id_game", s.game_record.id},
                                           {"line_bet", s.line_bet},
                                           {"lines", s.line_count}});
  ASSERT_TRUE(genuine.contains("results")) << genuine;
  for (const auto& [name, award] : awards) {
    SCOPED_TRACE(name);
    const std::int64_t before = app::data()->player.credits;
    const std::int64_t server_before = server_credits();
    json reply = genuine;
    reply["results"]["bonus_award"] = award;
    control("/_control/script", {{"path", "/slot_play"}, {"body", reply}});
    tap(*slot()->console->play_button);
    ASSERT_TRUE(
        run_until([&] { return slot_idle() && slot()->console->play_button->enabled(); }, 100000))
        << dump();
    wait_ms(500);
    EXPECT_EQ(vb::running(), nullptr);
    EXPECT_EQ(platform::scenes().current_scene_name(), "engine.korvane-slot.main");
    EXPECT_EQ(app::data()->player.credits, before) << "the stake came back";
    EXPECT_EQ(server_credits(), server_before);
  }
}

}  // namespace
