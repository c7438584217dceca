// The shell's state record: scene, overlay, what is shown above the scenes, the figures.

#include "shell.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/app_fixture.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "platform/scene.hpp"
#include "util/shop.hpp"

namespace {

using nlohmann::json;

class Plain : public platform::Scene {};

class ShellState : public app_test::AppTest {};

TEST_F(ShellState, NamesTheSceneTheOverlayAndWhatIsShownAboveThem) {
  json s = app::shell::state_record();
  EXPECT_EQ(s["scene"], "");
  EXPECT_EQ(s["overlays"], json::array());
  EXPECT_EQ(s["dialogs"], json::array());
  EXPECT_TRUE(s["credits"].is_null());
  EXPECT_TRUE(s["gems"].is_null());

  auto& scenes = platform::scenes();
  scenes.register_scene("scene.plain", [] { return std::make_unique<Plain>(); });
  scenes.register_scene("scene.cover", [] { return std::make_unique<Plain>(); });
  scenes.goto_scene("scene.plain");
  advance(100);
  ASSERT_TRUE(scenes.show_overlay("scene.cover"));
  advance(600);
  app::Data& data = app().make_data();
  data.player.credits = 1234;
  data.player.gems = 5;
  auto panels = app::util::shop::default_dialogs();
  panels->show_wait();
  auto hidden = platform::display::new_group(platform::stage().top_layer().get());
  hidden->name = "hidden_panel";
  hidden->visible = false;

  s = app::shell::state_record();
  EXPECT_EQ(s["scene"], "scene.plain");
  EXPECT_EQ(s["overlays"], json::array({"scene.cover"}));
  // The overlay's own group is the overlay, not a dialog; a hidden group is not shown.
  EXPECT_EQ(s["dialogs"], json::array({"store_wait"}));
  EXPECT_EQ(s["credits"], 1234);
  EXPECT_EQ(s["gems"], 5);
  panels->close_wait();
}

TEST(ShellOptions, TheAssetHostFollowsANamedServer) {
  struct Case {
    const char* server;
    const char* assets;
    const char* expected;
  };
  for (const Case& c :
       {Case{"", "", ""}, Case{"http://127.0.0.1:9000", "", "http://127.0.0.1:9000/assets"},
        Case{"http://127.0.0.1:9000//", "", "http://127.0.0.1:9000/assets"},
        Case{"http://127.0.0.1:9000", "https://cdn.example.test/b", "https://cdn.example.test/b"},
        Case{"", "https://cdn.example.test/b", "https://cdn.example.test/b"}}) {
    SCOPED_TRACE(std::string(c.server) + " | " + c.assets);
    EXPECT_EQ(app::shell::assets_url_option(c.server, c.assets), c.expected);
  }
}

}  // namespace
