// The real client against an in-process dev server through the guided tutorial's first stretch:
// from the lobby prompt into bayrunner, five plays (one line at the fourth bet, then two lines,
// the last three automatic) and back to the lobby's first step, the credits ending as the
// server's. With BRIMVALE_SHOTS_DIR set the lobby prompt and a step over the slot are pictured.

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app.hpp"
#include "data.hpp"
#include "e2e/in_process_server.hpp"
#include "engine/korvane-slot/main.hpp"
#include "engine/slot_core/console.hpp"
#include "parameter.hpp"
#include "platform/net.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"
#include "view/tutorial.hpp"

namespace {

using app::engine::korvane_slot::main::MainObject;
using nlohmann::json;
namespace tut = app::view::tutorial;

// Drives the tutorial by finding buttons and texts on the stage and tapping them, then waiting
// until the named step is up. Every spin gets its outcome forced on the server beforehand, and its
// stake is noted from the running slot before the tap. The noted stakes are finally compared with
// the server's totals. The order matters: force, note, press, then wait for the next step.
class TutorialEndToEnd : public e2e::InProcessServerTest {
 protected:
  void SetUp() override { start_server("tutorial", 37); }

  MainObject* slot() const { return app::engine::korvane_slot::main::running(); }
  void shot(const std::string& name) {
    const char* dir = std::getenv("BRIMVALE_SHOTS_DIR");
    if (!dir || !*dir) return;
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(std::string(dir) + "/" + name + ".png")) << name;
  }
  // Gives an empty string both when there is no view and when the view is already removed, so a
  // step that was taken down never counts as shown.
  std::string shown() const {
    const auto& v = tut::module().view;
    return v && !v->removed() ? v->name : "";
  }
  // Waits for the scene change to end as well as for the step, so the next tap does not land in a
  // transition.
  bool shows(const std::string& step) {
    return run_until([&] { return shown() == "tutorial." + step && !platform::scenes().busy(); });
  }
  // Taps the button whose label is `label` or whose face's file ends with `label`.
  void press(const std::string& label) {
    auto obj = find_if([&](const platform::DisplayObject& o) {
      const auto* b = dynamic_cast<const platform::Button*>(&o);
      if (!b) return false;
      if (b->label() == label) return true;
      const std::string s = b->default_image() ? b->default_image()->path() : "";
      // The size test comes first because the subtraction would wrap around for a path shorter
      // than the label. Matching the end of the path keeps "tutorial/spin-button-default.png"
      // apart from "tutorial/spin_auto-button-default.png".
      return s.size() >= label.size() &&
             s.compare(s.size() - label.size(), label.size(), label) == 0;
    });
    ASSERT_TRUE(obj) << label << "\n" << dump();
    tap(*obj);
  }
  void press_text(const char* id) {
    auto text = find_text(app::parameter().locale->get(id).text);
    ASSERT_TRUE(text) << id << "\n" << dump();
    tap(*text);
  }
  void press_continue() { press(app::parameter().locale->get("TUTORIAL_CONTINUE").text); }
  void press_control(const std::string& type) { press("tutorial/" + type + "-button-default.png"); }
  void lose_next_spin() {
    control("/_control/force", {{"path", "/slot_play"}, {"outcome", {{"kind", "none"}}}});
  }
};

TEST_F(TutorialEndToEnd, BayrunnersStretchFromTheLobbyPromptToTheLobby) {
  reach_lobby();
  // A fatal assertion inside a helper only leaves that helper, so the test has to stop itself
  // here.
  if (HasFatalFailure()) return;
  control("/_control/player", {{"set", {{"credits", 500000}}}});
  app::Data& data = *app::data();
  // The server's balance was set behind the client's back; the client's copy gets the same figure
  // so that both count down from one start.
  data.player.credits = 500000;
  tut::init();
  auto prompt = tut::slot(data, app::hudView());
  shot("tutorial_lobby_prompt");
  press_text("CONTINUE_BUTTON");
  press("game_list/slot-button-default.png");
  ASSERT_TRUE(shows("bayrunner.slot_start")) << platform::scenes().current_scene_name();
  ASSERT_TRUE(slot());
  EXPECT_EQ(slot()->line_count, 1);
  EXPECT_EQ(slot()->bet_index, 1);
  shot("tutorial_slot_step");

  press_continue();
  // Three presses take the bet index from 1 to 4.
  for (int i = 0; i < 3; ++i) press_control("bet");
  ASSERT_TRUE(shows("bayrunner.slot_spin_1"));
  EXPECT_EQ(slot()->bet_index, 4);
  std::vector<std::pair<std::int64_t, int>> sent;  // line bet and lines of each play
  std::int64_t staked = 0;
  // Reads the slot at the moment of the call, so it must run before the press that starts the
  // play.
  const auto note = [&] {
    sent.push_back({slot()->line_bet, slot()->line_count});
    staked += slot()->line_bet * slot()->line_count;
  };
  lose_next_spin();
  note();
  press_control("spin");
  ASSERT_TRUE(shows("bayrunner.slot_linebet_start"));
  press_continue();
  press_control("payline");
  ASSERT_TRUE(shows("bayrunner.slot_linebet_click2"));
  EXPECT_EQ(slot()->line_count, 2);
  press_continue();
  lose_next_spin();
  note();
  press_control("spin");
  ASSERT_TRUE(shows("bayrunner.slot_increase_decrease"));
  press_continue();
  ASSERT_TRUE(shows("bayrunner.slot_auto_spin"));
  // One press starts all three automatic plays, so their outcomes and stakes are lined up before
  // it; line bet and lines stay as they are in between.
  for (int i = 0; i < 3; ++i) {
    lose_next_spin();
    note();
  }
  press_control("spin_auto");
  ASSERT_TRUE(shows("bayrunner.slot_auto_spin_continue"));
  EXPECT_EQ(tut::module().play_count, 5);
  EXPECT_FALSE(slot()->console->play_auto) << "automatic play stopped after the fifth";
  // No sixth play follows.
  ASSERT_TRUE(run_until([&] { return !slot()->playing && platform::http::in_flight() == 0; }));
  press_continue();
  ASSERT_TRUE(shows("bayrunner.slot_lobby"));
  press_text("BACK_BUTTON");
  ASSERT_TRUE(run_until([] {
    return platform::scenes().current_scene_name() == "scene.lobby" && !platform::scenes().busy();
  }));
  EXPECT_EQ(shown(), "tutorial.lobby.lobby_start");

  // Taking the first line bet as the expected one checks that it never changed, while the lines go
  // 1, 2, 2, 2, 2. For a line bet b the stakes add up to b + 4 * 2b = 9b.
  EXPECT_EQ(sent, (std::vector<std::pair<std::int64_t, int>>{{sent[0].first, 1},
                                                             {sent[0].first, 2},
                                                             {sent[0].first, 2},
                                                             {sent[0].first, 2},
                                                             {sent[0].first, 2}}));
  // The bet index counts from 1 and the list from 0, so index 4 is element 3.
  EXPECT_EQ(sent[0].first, data.player.lineBetChoices.at(3)) << "the fourth bet";
  const json standing = post("/competition_result", {{"id", id()}});
  // A sixth play would push the server's figure above the noted sum.
  EXPECT_EQ(standing["player"]["credit_played"], staked) << "five plays reached the server";
  EXPECT_EQ(data.player.credits, server_credits());
  tut::destroy();
}

}  // namespace
