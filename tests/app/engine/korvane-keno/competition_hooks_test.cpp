// The keno scene with the in-game competition panel: switched on, the panel stands at the left
// and the game scales both ways beside it, the standing is asked again after the accepted draws
// 1, 5 and 9 and the panel goes at hide; switched off nothing is built or asked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine/korvane-keno/keno_fixture.hpp"
#include "view/game_competition.hpp"

namespace {

using namespace keno_test;
namespace gc = app::view::game_competition;

constexpr double kDraw = 19 * 200 + 200 + 970 + 200;  // the reply and every ball of a draw

class KenoCompetition : public KenoTest {
 protected:
  void SetUp() override {
    KenoTest::SetUp();
    net().route("POST", "/competition_time", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","time_remaining":3600})");
    });
    net().route("POST", "/competition_result_ingame", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","player":{"id":"me"},"list":[]})");
    });
  }
  std::size_t standing_requests() { return net().requests_to("/competition_result_ingame").size(); }
  // One play from the console to the end of its draw and the queue after it.
  void play_to_end() {
    tap_play();
    advance(kDraw + 2000);
    ASSERT_FALSE(keno()->playing);
  }
};

TEST_F(KenoCompetition, SwitchedOnThePanelStandsLeftAndRefreshesAfterPlaysOneFiveNine) {
  app::parameter().enableInGameCompetitions = true;
  data->player.credits = 100000;
  enter();
  auto& panel = keno()->competition_view;
  ASSERT_TRUE(panel);
  const auto& p = app::parameter();
  const float w = gc::PANEL_WIDTH_PIXELS();
  EXPECT_FLOAT_EQ(keno()->view->x, p.screen_width / 2 + w / 2 + 8);
  EXPECT_FLOAT_EQ(keno()->view->y, p.screen_height / 2);
  EXPECT_FLOAT_EQ(keno()->view->x_scale, 0.85f);
  EXPECT_FLOAT_EQ(keno()->view->y_scale, 0.85f) << "keno scales both ways";
  EXPECT_EQ(panel->group->parent(), keno()->view->parent());
  EXPECT_EQ(standing_requests(), 1u);
  std::vector<std::size_t> after;
  for (int play = 1; play <= 9; ++play) {
    play_to_end();
    if (HasFatalFailure()) return;
    after.push_back(standing_requests());
  }
  EXPECT_EQ(after, (std::vector<std::size_t>{2, 2, 2, 2, 3, 3, 3, 3, 4}));
  auto group = panel->group;
  platform::scenes().goto_scene("scene.transition", {platform::SceneEffect::None, 0, {}});
  advance(50);
  EXPECT_TRUE(group->removed()) << "disposed at hide";
}

TEST_F(KenoCompetition, ARefusedOrFailedDrawDoesNotRefresh) {
  app::parameter().enableInGameCompetitions = true;
  enter();
  answer(json{{"code", "success"}});  // no keno_result: refused, the stake refunded
  play_to_end();
  if (HasFatalFailure()) return;
  EXPECT_EQ(standing_requests(), 1u);
  EXPECT_EQ(data->player.credits, 10000);
  play_to_end();  // play 2 of the visit
  if (HasFatalFailure()) return;
  EXPECT_EQ(standing_requests(), 1u);
}

TEST_F(KenoCompetition, SwitchedOffNothingIsBuiltOrAsked) {
  enter();
  EXPECT_FALSE(keno()->competition_view);
  EXPECT_FLOAT_EQ(keno()->view->x_scale, 1.f);
  EXPECT_FLOAT_EQ(keno()->view->y_scale, 1.f);
  play_to_end();
  EXPECT_EQ(standing_requests(), 0u);
  EXPECT_TRUE(net().requests_to("/competition_time").empty());
}

}  // namespace
