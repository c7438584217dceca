// The real client against an in-process dev server over HTTP: partyhall opened from the lobby,
// a game, two extra balls bought by tapping the target, auto play held on and stopped; the
// client's credits then are the server's. Pictures of the intro, a finished draw and an offer
// are written when BRIMVALE_SHOTS_DIR names a folder.

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app.hpp"
#include "data.hpp"
#include "e2e/in_process_server.hpp"
#include "engine/pimsel-bingo/main.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "support/harness.hpp"

namespace {

using app::engine::pimsel_bingo::main::MainObject;
using nlohmann::json;

// Every odd number as the base draw, then 2, 4 ... 12 as the extra balls.
json forced_draw() {
  json draw = json::array();
  for (int n = 1; n < 60; n += 2) draw.push_back(n);
  for (int n = 2; n <= 12; n += 2) draw.push_back(n);
  return draw;
}

class BingoEndToEnd : public e2e::InProcessServerTest {
 protected:
  void SetUp() override { start_server("bingo", 29); }

  MainObject* bingo() const { return app::engine::pimsel_bingo::main::running(); }

  void shot(const std::string& name) {
    const char* dir = std::getenv("BRIMVALE_SHOTS_DIR");
    if (!dir || !*dir) return;
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(std::string(dir) + "/" + name + ".png")) << name;
  }
  // Lets the clock run for `ms` of virtual time.
  void wait(double ms) {
    const double until = now() + ms;
    run_until([&] { return now() >= until; });
  }
  // Until the draw under way has ended (its last ball marked) and the console is usable.
  bool draw_ended() {
    return run_until(
        [&] { return bingo() && !bingo()->playing && bingo()->console.play_button->enabled(); });
  }
  void force_draw() {
    control("/_control/force",
            {{"path", "/bingo_latin_play"}, {"outcome", {{"draw", forced_draw()}}}});
  }
};

TEST_F(BingoEndToEnd, AGameTwoExtraBallsAndAutoPlayKeepTheCreditsOfTheServer) {
  open_title("bingo_latin", "partyhall", 200000, "engine.pimsel-bingo.main");
  if (HasFatalFailure()) return;
  app::Data* data = app::data();
  ASSERT_TRUE(run_until([&] { return bingo() && bingo()->card.list.size() == 4; }));
  // The intro's last letter stays in the window.
  ASSERT_TRUE(run_until([&] {
    const auto& big = bingo()->launcher.balldraw;
    return big && big->letter == "o" && big->arrived;
  }));
  shot("bingo_intro");
  wait(1000);

  // A game.
  force_draw();
  tap(*bingo()->console.play_button);
  ASSERT_TRUE(run_until([&] { return bingo()->playing; }));
  ASSERT_TRUE(draw_ended());
  EXPECT_EQ(bingo()->result().draw_count, 30);
  const auto all = forced_draw().get<std::vector<int>>();
  EXPECT_EQ(bingo()->result().draw_list, std::vector<int>(all.begin(), all.begin() + 30));
  wait(1200);
  shot("bingo_draw_marks");
  EXPECT_EQ(data->player.credits, server_credits());

  // Two extra balls, each at the price the last reply named.
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(bingo()->launcher.armed());
    const std::int64_t price = bingo()->result().draw_bet;
    const std::int64_t before = server_credits();
    tap(*bingo()->launcher.extraball_button);
    ASSERT_TRUE(run_until([&] { return bingo()->playing; }));
    ASSERT_TRUE(draw_ended());
    EXPECT_EQ(bingo()->result().draw_count, 30 + n);
    EXPECT_TRUE(bingo()->result().extraball);
    EXPECT_EQ(server_credits(), before - price + bingo()->result().win);
    EXPECT_EQ(data->player.credits, server_credits());
  }
  wait(400);
  shot("bingo_offer");

  // Auto play held on: games follow one another, passing the offers by, until AUTO.
  for (int i = 0; i < 4; ++i) force_draw();
  auto& console = bingo()->console;
  const int touch = press(*console.play_button);
  wait(1000);
  EXPECT_TRUE(console.play_auto);
  release(touch);
  int draws = 0;
  bool was_playing = false;
  ASSERT_TRUE(run_until(
      [&] {
        const bool playing = bingo()->playing && !bingo()->auto_delay;
        if (playing && !was_playing) draws += 1;
        was_playing = playing;
        return draws >= 3;
      },
      60000));
  EXPECT_EQ(bingo()->result().draw_count, 30) << "auto play never buys an extra ball";
  tap(*console.auto_button);
  EXPECT_FALSE(console.play_auto);
  ASSERT_TRUE(draw_ended());
  wait(3000);
  EXPECT_FALSE(bingo()->playing) << "no game starts by itself after AUTO";
  EXPECT_EQ(data->player.credits, server_credits());
}

}  // namespace
