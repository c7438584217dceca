// The animated scene with the in-game competition panel: switched on, the panel stands at the
// left and the game is narrowed across, the standing is asked again after plays 1, 5 and 9 and
// the panel goes at hide; switched off nothing is built or asked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine/wistrel-slot/wistrel_fixture.hpp"
#include "view/game_competition.hpp"

namespace {

using namespace wistrel_test;
namespace gc = app::view::game_competition;

class WistrelCompetition : public WistrelTest {
 protected:
  void SetUp() override {
    WistrelTest::SetUp();
    net().route("POST", "/competition_time", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","time_remaining":3600})");
    });
    net().route("POST", "/competition_result_ingame", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","player":{"id":"me"},"list":[]})");
    });
  }
  std::size_t standing_requests() { return net().requests_to("/competition_result_ingame").size(); }
};

TEST_F(WistrelCompetition, SwitchedOnThePanelStandsLeftAndRefreshesAfterPlaysOneFiveNine) {
  app::parameter().enableInGameCompetitions = true;
  data->player.credits = 100000;
  enter();
  auto& panel = slot()->competition_view;
  ASSERT_TRUE(panel);
  const float w = gc::PANEL_WIDTH_PIXELS();
  EXPECT_FLOAT_EQ(slot()->view->x, slot()->config_ptr->center_x + w / 2 + 8);
  EXPECT_FLOAT_EQ(slot()->view->x_scale, 0.85f);
  EXPECT_FLOAT_EQ(slot()->view->y_scale, 1.f) << "narrowed across only";
  EXPECT_EQ(panel->group->parent(), slot()->view->parent());
  EXPECT_EQ(standing_requests(), 1u);
  std::vector<std::size_t> after;
  for (int play = 1; play <= 9; ++play) {
    spin_to_end();
    after.push_back(standing_requests());
  }
  EXPECT_EQ(spins_sent(), 9u);
  EXPECT_EQ(after, (std::vector<std::size_t>{2, 2, 2, 2, 3, 3, 3, 3, 4}));
  auto group = panel->group;
  platform::scenes().goto_scene("scene.transition", {platform::SceneEffect::None, 0, {}});
  advance(50);
  EXPECT_TRUE(group->removed()) << "disposed at hide";
}

TEST_F(WistrelCompetition, SwitchedOffNothingIsBuiltOrAsked) {
  enter();
  EXPECT_FALSE(slot()->competition_view);
  EXPECT_FLOAT_EQ(slot()->view->x_scale, 1.f);
  spin_to_end();
  EXPECT_EQ(standing_requests(), 0u);
  EXPECT_TRUE(net().requests_to("/competition_time").empty());
}

}  // namespace
