// The real client against an in-process dev server with the in-game competition panel switched
// on: bayrunner shows the server's standings beside the narrowed game, and flintkeno beside the
// game scaled both ways, and each refreshes them after plays 1 and 5 only. With
// BRIMVALE_SHOTS_DIR set the slot and the keno scene are pictured with the panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app.hpp"
#include "data.hpp"
#include "e2e/in_process_server.hpp"
#include "engine/game_core/visit.hpp"
#include "engine/korvane-keno/lib/console.hpp"
#include "engine/korvane-keno/main.hpp"
#include "engine/korvane-slot/main.hpp"
#include "engine/slot_core/console.hpp"
#include "parameter.hpp"
#include "platform/net.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "util/functions.hpp"
#include "util/game_process.hpp"
#include "view/game_competition.hpp"

namespace {

using app::engine::korvane_slot::main::MainObject;
using nlohmann::json;
namespace gc = app::view::game_competition;
namespace keno = app::engine::korvane_keno;

class GameCompetitionEndToEnd : public e2e::InProcessServerTest {
 protected:
  void SetUp() override { start_server("competition", 31); }

  MainObject* slot() const { return app::engine::korvane_slot::main::running(); }
  keno::KenoMain* keno() const { return keno::running(); }
  // The visit running now, slot or keno.
  const app::engine::game_core::Visit* visit() const {
    if (slot()) return slot();
    return keno();
  }
  const gc::CompetitionView& panel() const { return *visit()->competition_view; }
  void shot(const std::string& name) {
    const char* dir = std::getenv("BRIMVALE_SHOTS_DIR");
    if (!dir || !*dir) return;
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(std::string(dir) + "/" + name + ".png")) << name;
  }
  // A rival with `played` credits in this competition.
  void rival(const std::string& device, const char* name, std::int64_t played) {
    json set = {{"credit_played", played}};
    if (name) set["username"] = name;
    const json r = post("/_control/player", {{"id", device}, {"set", set}});
    ASSERT_FALSE(r.is_null());
  }
  // One spin from the console that loses, to its completion.
  void spin() {
    control("/_control/force", {{"path", "/slot_play"}, {"outcome", {{"kind", "none"}}}});
    tap(*slot()->console->play_button);
    ASSERT_TRUE(run_until([&] {
      return slot() && !slot()->playing && slot()->console->play_button->enabled() &&
             app::util::game_process::queue_size() == 0 && platform::http::in_flight() == 0;
    }));
  }
  // Whether keno is at rest: no draw, request, queued item or scene change under way.
  bool keno_idle() const {
    return keno() && !platform::scenes().busy() && !keno()->playing &&
           keno()->console->play_button->enabled() && app::util::game_process::queue_size() == 0 &&
           platform::http::in_flight() == 0;
  }
  // Clears the card and picks `numbers` by taps.
  void keno_pick(const std::vector<int>& numbers) {
    ASSERT_TRUE(run_until([&] { return keno_idle(); })) << dump();
    tap(*keno()->console->card_clear_button);
    for (int n : numbers)
      tap(*keno()->card->spot_list.at(static_cast<std::size_t>(n - 1))->default_button);
    ASSERT_EQ(keno()->card->spot_count, static_cast<int>(numbers.size()));
  }
  // One keno play of the card's picks that wins nothing, to its completion.
  void keno_play() {
    ASSERT_TRUE(run_until([&] { return keno_idle(); })) << dump();
    // Ten balls of each half of the card: no split bonus either.
    const auto picks = keno()->card->pick_process();
    json balls = json::array();
    for (int n = 1, top = 0, bottom = 0; balls.size() < 20; ++n) {
      if (std::find(picks.begin(), picks.end(), n) != picks.end()) continue;
      int& half = n <= 40 ? top : bottom;
      if (half == 10) continue;
      half += 1;
      balls.push_back(n);
    }
    control("/_control/force", {{"path", "/keno_play"}, {"outcome", {{"balls", balls}}}});
    tap(*keno()->console->play_button);
    ASSERT_TRUE(keno()->playing) << "the play went out" << dump();
    ASSERT_TRUE(run_until([&] { return keno_idle(); }, 200000)) << dump();
  }
  // The amount the player's own (green) row shows, or "".
  std::string own_amount() const {
    for (const auto& item : panel().items)
      if (item.bgrect->stroke == platform::Color{0, 1, 0, 1}) return item.credits_text->text();
    return "";
  }
  // The two rivals' standings, once the panel shows the server's first reply.
  void expect_standings() {
    ASSERT_TRUE(run_until([&] { return panel().items[0].username_text->text() != "USER"; }));
    ASSERT_TRUE(run_until([&] { return panel().timer_view->active; }));
    EXPECT_EQ(panel().items[0].credits_text->text(), "2.50 Billion");
    EXPECT_NE(names()[0], "USER") << "a nameless rival gets a placeholder";
    EXPECT_EQ(names()[1], "Rita");
    EXPECT_EQ(panel().items[1].credits_text->text(), "12.35 Million");
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& item : panel().items) out.push_back(item.username_text->text());
    return out;
  }
};

TEST_F(GameCompetitionEndToEnd, BayrunnerShowsTheStandingsAndRefreshesAfterPlaysOneAndFive) {
  rival("rival-rita", "Rita", 12'345'678);
  rival("rival-nameless", nullptr, 2'500'000'000);
  app::parameter().enableInGameCompetitions = true;
  open_slot_title("bayrunner", 1'000'000);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(slot()->competition_view);
  expect_standings();
  if (HasFatalFailure()) return;
  EXPECT_EQ(own_amount(), "") << "the player has played nothing yet";
  EXPECT_FLOAT_EQ(slot()->view->x_scale, 0.85f);

  const std::int64_t stake = slot()->line_bet * slot()->line_count;
  spin();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(run_until([&] { return !own_amount().empty(); }));
  EXPECT_EQ(own_amount(), app::util::functions::commaInteger(stake));
  EXPECT_EQ(names()[2], "You");
  for (int play = 2; play <= 4; ++play) {
    spin();
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(own_amount(), app::util::functions::commaInteger(stake))
      << "plays 2 to 4 ask for nothing";
  spin();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(
      run_until([&] { return own_amount() == app::util::functions::commaInteger(5 * stake); }));
  EXPECT_EQ(app::data()->player.credits, server_credits());
  shot("competition_slot_panel");
}

TEST_F(GameCompetitionEndToEnd,
       KenoShowsTheStandingsBesideTheScaledGameAndRefreshesAfterOneAndFive) {
  rival("rival-rita", "Rita", 12'345'678);
  rival("rival-nameless", nullptr, 2'500'000'000);
  app::parameter().enableInGameCompetitions = true;
  open_title("keno", "flintkeno", 1'000'000, std::string(keno::kSceneName));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(keno()->competition_view);
  expect_standings();
  if (HasFatalFailure()) return;
  EXPECT_EQ(own_amount(), "") << "the player has played nothing yet";
  const auto& p = app::parameter();
  EXPECT_FLOAT_EQ(keno()->view->x, p.screen_width / 2 + gc::PANEL_WIDTH_PIXELS() / 2 + 8);
  EXPECT_FLOAT_EQ(keno()->view->x_scale, 0.85f);
  EXPECT_FLOAT_EQ(keno()->view->y_scale, 0.85f) << "keno scales both ways";
  keno_pick({3, 7, 59});
  if (HasFatalFailure()) return;

  const std::int64_t stake = keno()->stake();
  keno_play();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(run_until([&] { return !own_amount().empty(); }));
  EXPECT_EQ(own_amount(), app::util::functions::commaInteger(stake));
  EXPECT_EQ(names()[2], "You");
  for (int play = 2; play <= 4; ++play) {
    keno_play();
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(own_amount(), app::util::functions::commaInteger(stake))
      << "plays 2 to 4 ask for nothing";
  keno_play();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(
      run_until([&] { return own_amount() == app::util::functions::commaInteger(5 * stake); }));
  EXPECT_EQ(app::data()->player.credits, server_credits());
  shot("competition_keno_panel");
}

}  // namespace
