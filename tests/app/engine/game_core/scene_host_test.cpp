// The scene host every engine's scene is: it makes the main object from the session record,
// shows it, closes it with the engine's own call and drops it when hidden, keeps the running
// object reachable while it lives, and sends a record the engine refuses back to the lobby.

#include "engine/game_core/scene_host.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app.hpp"
#include "app/app_fixture.hpp"
#include "data.hpp"
#include "platform/scene.hpp"

namespace {

using nlohmann::json;
namespace core = app::engine::game_core;

constexpr const char* kScene = "test.hosted";

// What the scene called on its main objects, in order.
struct Calls {
  std::vector<std::string> list;
};

std::vector<std::string>& calls() {
  return app::App::current().state<Calls>().list;
}

// A main object that records what the scene calls on it.
class Board {
 public:
  explicit Board(std::string title) : index(std::move(title)) {
    core::running_slot<Board>() = this;
    calls().push_back("made " + index);
  }
  ~Board() {
    if (core::running_slot<Board>() == this) core::running_slot<Board>() = nullptr;
    calls().push_back("dropped");
  }
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;
  void show() { calls().push_back("show"); }
  void hide() { calls().push_back("hide"); }
  void close() { calls().push_back("close"); }

  std::string index;
};

class SceneHostTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    data = &app().make_data();
    platform::scenes().register_scene("test.other",
                                      [] { return std::make_unique<platform::Scene>(); });
    platform::scenes().register_scene("scene.transition", [this] {
      transitions += 1;
      return std::make_unique<platform::Scene>();
    });
  }
  void TearDown() override { platform::scenes().drop_all(); }

  template <auto Close = &Board::hide>
  void host() {
    core::register_scene_host<Board, Close>(
        kScene, "test",
        [](app::Data&, const json& game, const std::string& index,
           platform::Group&) -> std::unique_ptr<Board> {
          if (!game.value("playable", false)) return nullptr;
          return std::make_unique<Board>(index);
        },
        {});
  }
  void enter(const json& game) {
    data->game = game;
    platform::scenes().goto_scene(kScene, {platform::SceneEffect::None, 0, std::any(data)});
    advance(50);
  }
  void leave() {
    platform::scenes().goto_scene("test.other", {platform::SceneEffect::None, 0, {}});
    advance(50);
  }

  app::Data* data = nullptr;
  int transitions = 0;
};

TEST_F(SceneHostTest, MakesShowsClosesAndDropsTheMainObject) {
  host();
  enter({{"index", "orchard"}, {"playable", true}});
  ASSERT_NE(core::running<Board>(), nullptr);
  EXPECT_EQ(core::running<Board>()->index, "orchard");
  EXPECT_EQ(calls(), (std::vector<std::string>{"made orchard", "show"}));
  leave();
  EXPECT_EQ(core::running<Board>(), nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"made orchard", "show", "hide", "dropped"}));
  EXPECT_EQ(transitions, 0);
}

TEST_F(SceneHostTest, HidingCallsTheEnginesOwnClose) {
  host<&Board::close>();
  enter({{"index", "orchard"}, {"playable", true}});
  leave();
  EXPECT_EQ(calls(), (std::vector<std::string>{"made orchard", "show", "close", "dropped"}));
}

TEST_F(SceneHostTest, ARefusedRecordGoesBackToTheLobby) {
  host();
  enter({{"index", "orchard"}, {"playable", false}});
  EXPECT_EQ(core::running<Board>(), nullptr);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(data->scene, app::SceneRef("scene.lobby"));
  EXPECT_EQ(transitions, 1);
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.transition");
}

TEST_F(SceneHostTest, EnteredWithoutTheSessionRecordMakesNothing) {
  host();
  platform::scenes().goto_scene(kScene, {platform::SceneEffect::None, 0, {}});
  advance(50);
  leave();
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(transitions, 0);
}

}  // namespace
