// The bonus protocol of the reel engines: which awards are pending, the title's check, the
// hand-over and the way back.

#include "engine/slot_core/bonus.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/app_fixture.hpp"
#include "data.hpp"
#include "platform/scene.hpp"

namespace {

namespace core = app::engine::slot_core;
using nlohmann::json;

// Draws nothing and only keeps the app::Data pointer its event carried, so a test can tell which
// data a scene change handed over.
class SeenScene : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override {
    data = platform::scene_param<app::Data>(ev.params);
  }
  // Static because the scene registry builds the instances and the tests hold none of them. Clear
  // it before a scene change, or a pointer left by the previous scene would pass for a new one.
  static inline app::Data* data = nullptr;
};

class BonusProtocol : public app_test::AppTest {
 protected:
  void SetUp() override {
    SeenScene::data = nullptr;
    // Both names build the same class, so the pointer alone can't tell which scene opened; the
    // tests check the current scene name as well.
    for (const char* name : {"test.bonus", "test.reels"})
      platform::scenes().register_scene(name, [] { return std::make_unique<SeenScene>(); });
  }
  void TearDown() override { platform::scenes().drop_all(); }
  core::BonusTheme theme() {
    // Accepts an award only if it has a "list" key; an empty list is enough.
    return {"test.bonus", [](const json& a) { return a.contains("list"); }, "test.reels"};
  }
};

TEST_F(BonusProtocol, AnAwardIsPendingUntilItIsMarkedComplete) {
  struct Case {
    json award;
    bool pending;
  };
  // Only an object can be pending, and only a boolean true under "complete" ends that: the string
  // "yes" leaves it pending, as does a missing key.
  const Case cases[] = {
      {json::object(), true},        {{{"list", json::array()}}, true},
      {{{"complete", false}}, true}, {{{"complete", "yes"}}, true},
      {{{"complete", true}}, false}, {nullptr, false},
      {json::array(), false},        {"award", false},
  };
  for (const auto& c : cases) EXPECT_EQ(core::bonus_pending(c.award), c.pending) << c.award;
}

TEST_F(BonusProtocol, TheThemeChecksOnlyPendingAwardsOfItsTitle) {
  core::register_bonus("pelmora", theme());
  const auto pelmora = core::bonus_check("pelmora");
  const auto bayrunner = core::bonus_check("bayrunner");
  EXPECT_TRUE(pelmora(json{{"list", json::array()}}));
  EXPECT_FALSE(pelmora(json{{"index", 3}})) << "refused by the theme";
  EXPECT_TRUE(pelmora(json{{"complete", true}})) << "played already";
  // An array isn't pending either, yet it is refused where the completed object above passes.
  EXPECT_FALSE(pelmora(json::array()));
  EXPECT_TRUE(bayrunner(json{{"index", 3}})) << "no theme: completed at once";
  EXPECT_FALSE(bayrunner(nullptr));
  EXPECT_EQ(core::find_bonus("bayrunner"), nullptr);
  ASSERT_NE(core::find_bonus("pelmora"), nullptr);
  EXPECT_EQ(core::find_bonus("pelmora")->back, "test.reels");
}

TEST_F(BonusProtocol, TheSpinIsKeptForTheBonusAndItsAwardCompletedOnTheWayBack) {
  app::Data& data = app().make_data();
  const json reply = {{"win", 500}, {"bonus_award", {{"list", json::array()}}}};
  core::bonus_enter(data, theme(), reply);
  advance(250);
  EXPECT_EQ(platform::scenes().current_scene_name(), "test.bonus");
  EXPECT_EQ(SeenScene::data, &data);
  EXPECT_TRUE(data.game_continue);
  // The whole reply is kept, not just the award, because the way back marks the award inside it.
  EXPECT_EQ(*data.game_result, reply);

  SeenScene::data = nullptr;
  core::bonus_complete(data, "test.reels", 200);
  advance(250);
  EXPECT_EQ(platform::scenes().current_scene_name(), "test.reels");
  EXPECT_EQ(SeenScene::data, &data);
  EXPECT_EQ((*data.game_result)["bonus_award"]["complete"], true);
  EXPECT_EQ((*data.game_result)["win"], 500);
  EXPECT_TRUE(data.game_continue) << "the reel scene takes the spin back itself";
}

TEST_F(BonusProtocol, GoingBackWithoutAnAwardStillGoesBack) {
  app::Data& data = app().make_data();
  // Neither value holds an award object to mark: one is null, the other has a string in its place.
  // The result must come out unchanged, with no "complete" added.
  for (const json& kept : {json(nullptr), json{{"bonus_award", "x"}}}) {
    data.game_result = kept;
    core::bonus_complete(data, "test.reels", 0);
    advance(50);
    EXPECT_EQ(platform::scenes().current_scene_name(), "test.reels");
    EXPECT_EQ(*data.game_result, kept);
    // Leaves the reel scene again, so the next round can't pass merely because "test.reels" is
    // still current.
    platform::scenes().goto_scene("test.bonus");
    advance(50);
  }
}

}  // namespace
