// The hand-over of a spin's bonus award to the title's bonus game and the completion of that
// spin when a (fake) bonus scene comes back.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/slot_core/bonus.hpp"
#include "slot_fixture.hpp"

namespace {

using namespace slot_test;
namespace core = app::engine::slot_core;

constexpr const char* kBonusScene = "test.bonus";
constexpr double kBonusMs = 1000;  // how long the fake bonus plays

// The values agree with one another: the list holds 1 to 24 and the zero-based index 4 points at
// the entry 5, which is also the value.
json award() {
  json list = json::array();
  for (int i = 0; i < 24; ++i) list.push_back(i + 1);
  return {{"list", list}, {"index", 4}, {"value", 5}, {"win", 1250}};
}

// Plays the award as a bonus game would: marks it complete and goes back to the slot with a
// 200 ms fade, 300 ms after it was shown.
class FakeBonus : public platform::Scene {
 public:
  void show(const platform::SceneEvent& ev) override {
    // Acting on one phase only keeps the copy, the mark and the return timer from happening more
    // than once per showing.
    if (ev.phase != platform::ScenePhase::Did) return;
    auto* data = platform::scene_param<app::Data>(params());
    ASSERT_TRUE(data);
    // The copy is taken before the mark below, since the added "complete" key would make the
    // bonus_award seen here differ from award().
    seen = *data->game_result;
    (*data->game_result)["bonus_award"]["complete"] = true;
    platform::timer::perform_with_delay(
        kBonusMs,
        [data](const auto&) {
          // The same data object goes back as the scene parameter, so the slot finds the marked
          // result in it. The return starts kBonusMs after the Did phase and the fade adds 200 ms,
          // hence the kBonusMs + 200 plus a margin in the tests.
          platform::scenes().goto_scene(kScene, {platform::SceneEffect::Fade, 200, std::any(data)});
        },
        1, &lifetime());
  }
  // Static because the scene is made by the registered factory and is gone by the time some checks
  // run; SetUp clears it for each test.
  static inline json seen;
};

class BonusReturn : public SlotTest {
 protected:
  void SetUp() override {
    SlotTest::SetUp();
    data->game = game_record("pelmora", 12);
    FakeBonus::seen = nullptr;
    platform::scenes().register_scene(kBonusScene, [] { return std::make_unique<FakeBonus>(); });
  }
  void theme(bool accepts) {
    core::register_bonus("pelmora", {kBonusScene, [accepts](const json& a) {
                                       return accepts && a.contains("list");
                                     }});
  }
  // The 4000 ends up as the player's credits and the 2500 as the win shown. The award's own win is
  // 1250, so a check for 2500 also tells the two apart.
  json bonus_results(int session = 0) {
    json r = results(4000, session, 2500, 250);
    r["bonus_award"] = award();
    return r;
  }
  int intro_plays() {
    int n = 0;
    for (const auto& r : platform::audio::log())
      if (r.call == "play" && r.sound.ends_with("/intro.mp3")) ++n;
    return n;
  }
};

TEST_F(BonusReturn, TheSpinCompletesWhenTheBonusComesBack) {
  theme(true);
  enter();
  answer(bonus_results());
  tap_spin();
  advance(1900 + 400 + 50);
  EXPECT_EQ(platform::scenes().current_scene_name(), kBonusScene);
  EXPECT_FALSE(slot());
  EXPECT_EQ(FakeBonus::seen["win"], 2500) << "the bonus gets the reply's results";
  EXPECT_EQ(FakeBonus::seen["bonus_award"], award());
  EXPECT_TRUE(shown_items.empty()) << "nothing of the spin is shown before the bonus";

  advance(kBonusMs + 200 + 100);
  ASSERT_EQ(platform::scenes().current_scene_name(), kScene);
  ASSERT_TRUE(slot());
  // One play belongs to the first entry and one to the return, so two plays mean the slot scene
  // was really entered again.
  EXPECT_EQ(intro_plays(), 2);
  EXPECT_FALSE(data->game_continue);
  EXPECT_TRUE(data->game_result->is_null());
  EXPECT_EQ(shown(*console().win_widget), "2500");
  EXPECT_EQ(shown_items, (std::vector<std::string>{"bigwin", "hilo"}));
  advance(2000);
  EXPECT_FALSE(locked());
  EXPECT_TRUE(bar_enabled());
  EXPECT_EQ(data->player.credits, 4000);
  // The return completes the spin from the stored result, without asking for a second one.
  EXPECT_EQ(spins_sent(), 1u);
}

TEST_F(BonusReturn, TheLastFreeSpinEndsItsSessionAfterTheBonus) {
  theme(true);
  // Saved before enter(), so the count is already stored when the slot scene starts.
  platform::prefs::save(json{{"freespin_count", 8}});
  enter();
  answer(bonus_results(4));
  tap_spin();
  advance(1900 + 400 + kBonusMs + 200 + 100);
  ASSERT_TRUE(slot());
  advance(3000);
  // An ASSERT, because front() on an empty vector is undefined.
  ASSERT_GE(shown_items.size(), 1u);
  EXPECT_EQ(shown_items.front(), "freespin_end");
}

// There is no theme() call here, so the award is still in the reply but no bonus is registered for
// it.
TEST_F(BonusReturn, ATitleWithoutABonusGameCompletesAtOnce) {
  enter();
  answer(bonus_results());
  tap_spin();
  advance(2500);
  EXPECT_EQ(platform::scenes().current_scene_name(), kScene);
  EXPECT_EQ(shown(*console().win_widget), "2500");
  EXPECT_FALSE(data->game_continue);
  EXPECT_FALSE(locked());
}

// A registered bonus that refuses the award differs from having none: the spin fails, and credits
// are 1000 instead of the reply's 4000.
TEST_F(BonusReturn, AnAwardTheBonusRefusesIsAFailedSpin) {
  theme(false);
  enter();
  answer(bonus_results());
  tap_spin();
  advance(3000);
  EXPECT_EQ(platform::scenes().current_scene_name(), kScene);
  EXPECT_EQ(data->player.credits, 1000) << "the stake comes back once";
  EXPECT_FALSE(slot()->result);
  EXPECT_FALSE(locked());
  EXPECT_TRUE(bar_enabled());
  EXPECT_FALSE(data->game_continue);
}

}  // namespace
