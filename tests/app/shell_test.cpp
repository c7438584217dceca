// The shell's state record (scene, overlay, what is shown above the scenes, the figures) and its
// script steps' lookup over the app's dialogs.

#include "shell.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/app_fixture.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/app_loop.hpp"
#include "platform/display.hpp"
#include "platform/scene.hpp"
#include "util/shop.hpp"
#include "view/dialog.hpp"

namespace {

using nlohmann::json;

// Checks what the shell reports about the running app, how script steps find a button, and how the
// asset address is chosen from two settings. The first test reads the state record while nothing
// is shown, then builds up a scene, an overlay, player figures and a dialog and reads it again.
// The lookup test runs once for each dim kind, while the options test needs no app and walks a
// small table.
class Plain : public platform::Scene {};

class ShellState : public app_test::AppTest {};

TEST_F(ShellState, NamesTheSceneTheOverlayAndWhatIsShownAboveThem) {
  // Taken before make_data() is called, so the figures must be null, which tells a missing player
  // apart from one holding 0 credits.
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
  // Stops the test if the overlay is refused, as the expectations on the second record would then
  // mean nothing.
  ASSERT_TRUE(scenes.show_overlay("scene.cover"));
  advance(600);
  app::Data& data = app().make_data();
  data.player.credits = 1234;
  data.player.gems = 5;
  auto panels = app::util::shop::default_dialogs();
  panels->show_wait();
  // This group has a name and sits on the top layer like a real panel, so only its visible flag
  // can keep it out of the list of dialogs.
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

// The script steps' lookup against the app's own dialog frame: its dim keeps the lobby's
// buttons from being chosen unless it lets touches through.
class ShellScriptTarget : public app_test::AppTest,
                          public ::testing::WithParamInterface<app::view::dialog::Dim> {};

TEST_P(ShellScriptTarget, ALobbyButtonUnderAnOpenDialog) {
  namespace dialog = app::view::dialog;
  auto shop = platform::display::new_rect(platform::stage().scene_layer().get(), 100, 100, 80, 40);
  shop->source = "assets/lobby/btn-shop.png";
  shop->add_tap_listener([](const platform::TapEvent&) { return true; });
  // The lookup matches the last part of the source path. This first call proves that the button
  // can be found before a dialog covers it.
  ASSERT_EQ(platform::script_target("btn-shop.png"), shop);

  auto d = std::make_shared<dialog::Dialog>(app().make_data(), GetParam());
  d->open();
  auto ok = platform::display::new_rect(d->body.get(), 0, 0, 120, 40);
  ok->source = "assets/dialog/btn-ok.png";
  EXPECT_EQ(platform::script_target("btn-ok.png"), ok);
  // With Swallow the covered button gives a null target although it is still on the stage; with
  // PassThrough the same lookup still returns it.
  EXPECT_EQ(platform::script_target("btn-shop.png"),
            GetParam() == dialog::Dim::Swallow ? nullptr : shop);
  d->close();
  // No time is advanced after close(), so the dim must stop blocking the lookup as soon as that
  // call returns.
  EXPECT_EQ(platform::script_target("btn-shop.png"), shop);
}

INSTANTIATE_TEST_SUITE_P(Dims, ShellScriptTarget,
                         ::testing::Values(app::view::dialog::Dim::Swallow,
                                           app::view::dialog::Dim::PassThrough),
                         [](const auto& info) {
                           // The returned text becomes the end of the test's name, where
                           // GoogleTest wants unique names without spaces or punctuation.
                           return info.param == app::view::dialog::Dim::Swallow ? "Swallow"
                                                                                : "PassThrough";
                         });

TEST(ShellOptions, TheAssetHostFollowsANamedServer) {
  struct Case {
    const char* server;
    const char* assets;
    const char* expected;
  };
  // A given asset address wins and is used unchanged. Otherwise the server's trailing slashes are
  // cut and "/assets" is added, so a server ending in "//" still gives a single slash. With both
  // settings empty the result is empty too.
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
