// Keno end to end: the real client against an in-process dev server. Orbit keno is cleared,
// picked by taps, played once, then held into automatic play and stopped with AUTO; flint keno
// is left with the back key in the middle of a draw. Each time the client's credits end equal to
// the server's. With BRIMVALE_SHOTS_DIR set it writes pictures of the picks and ticket, a draw in
// flight, the win message, the creature's fire and the pan.
//
// The client runs on the virtual clock: frames run flat out, and while a request is in flight
// the loop waits for its answer in real time instead.

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app.hpp"
#include "data.hpp"
#include "devserver/catalogue.hpp"
#include "devserver/games/keno.hpp"
#include "e2e/in_process_server.hpp"
#include "engine/korvane-keno/main.hpp"
#include "platform/net.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "support/test_support.hpp"
#include "util/game_process.hpp"

namespace {

using nlohmann::json;
namespace keno = app::engine::korvane_keno;

constexpr const char* kScene = "engine.korvane-keno.main";
constexpr std::int64_t kCredits = 100'000;

class KenoEndToEnd : public e2e::InProcessServerTest {
 protected:
  void SetUp() override {
    start_server("keno", 28);
    if (const char* dir = std::getenv("BRIMVALE_SHOTS_DIR"); dir && *dir) shots_ = dir;
  }
  keno::KenoMain* keno() const { return keno::running(); }
  bool idle() const {
    keno::KenoMain* k = keno();
    return k && !platform::scenes().busy() && !k->playing && platform::http::in_flight() == 0 &&
           app::util::game_process::queue_size() == 0 && k->console->play_button->enabled();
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
  void open(const std::string& index) {
    open_title("keno", index, kCredits, kScene);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(run_until([&] { return idle(); })) << dump();
  }
  void pick(const std::vector<int>& numbers) {
    tap(*keno()->console->card_clear_button);
    for (int n : numbers)
      tap(*keno()->card->spot_list.at(static_cast<std::size_t>(n - 1))->default_button);
  }
  // A draw whose first `hits` balls are the given picks, the others numbers not picked.
  void force_draw(const std::vector<int>& picks, const std::vector<int>& hit_positions) {
    std::vector<int> balls(20, 0);
    std::size_t next_pick = 0;
    for (int pos : hit_positions) balls[static_cast<std::size_t>(pos - 1)] = picks[next_pick++];
    int n = 1;
    for (int& b : balls) {
      if (b) continue;
      while (std::find(picks.begin(), picks.end(), n) != picks.end()) ++n;
      b = n++;
    }
    control("/_control/force", {{"path", "/keno_play"}, {"outcome", {{"balls", balls}}}});
  }
  std::size_t plays() {
    std::size_t n = 0;
    for (const json& r :
         test_support::player_requests(post("/_control/requests", json::object()), id()))
      if (r.value("path", "") == "/keno_play") n += 1;
    return n;
  }

  std::string shots_;
};

TEST_F(KenoEndToEnd, OrbitIsPickedByTapsPlayedThenHeldIntoAutoAndStopped) {
  open("orbitkeno");
  const std::vector<int> picks = {5, 23, 41, 77};
  pick(picks);
  EXPECT_EQ(keno()->card->pick_process(), (std::vector<std::int64_t>{5, 23, 41, 77}));
  EXPECT_EQ(keno()->ticket->pick_count, 4);
  shot("keno_e2e_orbit_picks_and_ticket");

  // One play: two hits, ball 20 the special one among them.
  force_draw(picks, {9, 20});
  tap(*keno()->console->play_button);
  ASSERT_TRUE(run_until(
      [&] { return keno()->result.has_value() && !keno()->launcher->ball_list.empty(); }));
  wait_ms(2500);
  shot("keno_e2e_orbit_draw_in_flight");
  ASSERT_TRUE(run_until([&] { return idle(); })) << dump();
  EXPECT_GT(keno()->result->win, 0);
  EXPECT_TRUE(keno()->result->special_win);
  EXPECT_EQ(keno()->match_count, 2);
  EXPECT_FALSE(keno()->logo_image->visible) << "the special win's alert stands in its place";
  shot("keno_e2e_orbit_win_message");
  EXPECT_EQ(app::data()->player.credits, server_credits());

  // Held into automatic play: plays follow one another until AUTO is tapped.
  const int touch = press(*keno()->console->play_button);
  wait_ms(1000);
  release(touch);
  ASSERT_TRUE(keno()->console->play_auto);
  ASSERT_TRUE(run_until([&] { return plays() >= 3; }, 200000));
  tap(*keno()->console->auto_button);
  EXPECT_FALSE(keno()->console->play_auto);
  ASSERT_TRUE(run_until([&] { return idle(); }, 200000)) << dump();
  const std::size_t played = plays();
  wait_ms(4000);
  EXPECT_EQ(plays(), played) << "no play after AUTO";
  EXPECT_EQ(app::data()->player.credits, server_credits());
}

TEST_F(KenoEndToEnd, FlintIsLeftWithTheBackKeyMidDraw) {
  open("flintkeno");
  const std::vector<int> picks = {3, 7, 59};
  pick(picks);
  force_draw(picks, {1, 20});
  tap(*keno()->console->play_button);
  ASSERT_TRUE(run_until(
      [&] { return keno()->result.has_value() && !keno()->launcher->ball_list.empty(); }));
  // The special ball 20 is a hit: the creature breathes fire when it flies.
  wait_ms(18 * 200 + 1000 + 200 + 150);  // balls 19 and 20 are special
  shot("keno_e2e_flint_fire");
  key("back");
  ASSERT_TRUE(run_until([] {
    return platform::scenes().current_scene_name() == "scene.lobby" && !platform::scenes().busy();
  })) << dump();
  EXPECT_FALSE(keno());
  EXPECT_EQ(app::data()->player.credits, server_credits());
}

TEST_F(KenoEndToEnd, TessStacksItsBallsInThePan) {
  open("tesskeno");
  const std::vector<int> picks = {1, 2, 3, 4, 5, 6};
  pick(picks);
  force_draw(picks, {1, 4, 6});
  tap(*keno()->console->play_button);
  ASSERT_TRUE(run_until(
      [&] { return keno()->result.has_value() && !keno()->launcher->ball_list.empty(); }));
  wait_ms(5000);
  shot("keno_e2e_tess_pan");
  ASSERT_TRUE(run_until([&] { return idle(); })) << dump();
  EXPECT_EQ(keno()->match_count, 3);
  EXPECT_EQ(app::data()->player.credits, server_credits());
}

// Every keno title of the catalogue: its record is one the engine's routing takes, its pack
// exists, and the server reads its maths; the special balls the client shows are the draw
// positions the server's special rule reads.
TEST_F(KenoEndToEnd, EveryCatalogueTitleHasItsPackRecordAndMaths) {
  keno::register_scene();
  const auto& catalogue = devserver::Catalogue::builtin();
  const json& titles = catalogue.game_list()["keno"];
  ASSERT_FALSE(titles.empty());
  for (const json& game : titles) {
    const std::string index = game["index"];
    SCOPED_TRACE(index);
    EXPECT_TRUE(keno::accepts(index, game));
    const auto record = keno::read_game(game);
    ASSERT_TRUE(record);
    const devserver::KenoMaths maths = devserver::keno_title_maths(catalogue, index);
    std::vector<int> specials;
    for (const auto& s : record->special_list) specials.push_back(s.index);
    EXPECT_EQ(specials, maths.special_positions);
    EXPECT_EQ(record->ball_count, maths.ball_count);
    EXPECT_EQ(record->spot_count, maths.spot_count);
  }
}

}  // namespace
