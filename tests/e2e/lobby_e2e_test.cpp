// The lobby against the development game server: the first visit after install unpacks the
// shipped bundles, later visits show the server's notices and offer the wheel, and the
// client's credits end equal to the server's.

#include <filesystem>

#include "assets/gui.hpp"
#include "data.hpp"
#include "e2e/e2e.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"
#include "view/game.hpp"
#include "view/hud.hpp"

namespace {

using namespace e2e;

// Plays the lobby by taps and checks it from two ends: the widgets on the stage and what the
// DevServer has recorded. Each test starts its own server, prepares the player under the client's
// device id by posts, then calls start_client and reach_lobby. The fixture's helpers keep no
// state; they read app::data(), the scenes and the stage afresh, so they can serve as conditions
// polled by run_until. Visits after the first go through revisit.
constexpr const char* kWheelScene = "engine.nuv-wheel.lib.wheelbonus";

class LobbyEndToEnd : public EndToEnd {
 protected:
  app::Data* data() const { return app::data(); }
  // The scene's name alone is not enough: a transition may still be running, and app::data() may
  // be null or its scene not yet active. The null check has to come before scene_active is read.
  bool lobby_shown() const {
    return platform::scenes().current_scene_name() == "scene.lobby" && !platform::scenes().busy() &&
           data() && data()->scene_active;
  }
  bool named_on_top(const std::string& name) const {
    for (const auto& c : platform::stage().top_layer()->children())
      if (c->name == name && !c->removed()) return true;
    return false;
  }
  bool cover() const {
    return find_if([](const platform::DisplayObject& o) { return o.name == "install_cover"; }) !=
           nullptr;
  }
  // Back to the lobby as a game or the profile goes back: through the transition scene.
  bool revisit() {
    // The destination travels in the shared data, since goto_scene names just the transition
    // scene; it has to be set before the jump.
    data()->scene = app::SceneRef("scene.lobby");
    platform::scenes().goto_scene("scene.transition",
                                  {platform::SceneEffect::Fade, 200, std::any(data())});
    return run_until([&] { return lobby_shown(); }, 10000);
  }
  // Closes the open notice dialogs by their X; true when one was closed.
  bool close_a_notice() {
    // Closes at most one dialog a call and returns straight after the tap, which may change the
    // very list of children being looped over. Callers poll it to clear several dialogs.
    for (const auto& c : platform::stage().top_layer()->children()) {
      if (c->removed() || !c->effectively_visible()) continue;
      platform::Button* x = nullptr;
      platform::display::walk(*c, [&](const platform::DisplayObject& o, int) {
        if (auto* f = dynamic_cast<const app::assets::gui::Frame*>(&o); f && f->button && !x)
          x = f->button.get();
      });
      if (x) {
        tap(*x);
        return true;
      }
    }
    return false;
  }
  platform::ObjectPtr spin_button() const {
    // The button is known by its image's file name. The order of the tests matters: the
    // dynamic_cast guards the static_casts, and default_image() is checked for null before its
    // source is read.
    return find_if([](const platform::DisplayObject& o) {
      return dynamic_cast<const platform::Button*>(&o) != nullptr && o.effectively_visible() &&
             static_cast<const platform::Button&>(o).enabled() &&
             static_cast<const platform::Button&>(o).default_image() &&
             static_cast<const platform::Button&>(o).default_image()->source.ends_with(
                 "spin_enabled.png");
    });
  }
};

TEST_F(LobbyEndToEnd, AFreshInstallUnpacksBothBundlesThenDownloadsASlowTitleAndLaunchesIt) {
  DevServer server(dir_);
  ASSERT_GT(server.port, 0);
  const std::string id = app::parameter().device_id;
  const json client = server.post("/client", {{"id", id}, {"country", "de"}});
  ASSERT_EQ(client["code"], "success");
  ASSERT_FALSE(server.post("/_control/player", {{"id", id}, {"set", {{"level", 99}}}}).is_null());
  // A released slot title that is not shipped with the app.
  json title;
  // The loop has no break; title.is_null() keeps the first match. With no match title stays null
  // and the assertion below stops the test.
  for (const json& g : client["game_list"]["slot"])
    if (g.value("index", "") != "bayrunner" && g["enabled"].value("mobile", false) &&
        g["display"].value("mobile", false) && title.is_null())
      title = g;
  ASSERT_TRUE(title.is_object()) << client["game_list"];
  const std::string index = title["index"], version = title["version"];
  const std::string zip = "/assets/game/" + index + "-" + version + ".zip";
  ASSERT_FALSE(
      server.post("/_control/asset", {{"path", zip}, {"fault", "slow"}, {"delay_ms", 1500}})
          .is_null());

  app::parameter().assetsUrl = server.url() + "/assets";
  start_client(server.url());
  // Set a second time so that the test's address holds even if start_client has filled in the
  // parameters anew.
  app::parameter().assetsUrl = server.url() + "/assets";
  ASSERT_TRUE(reach_lobby("germany")) << dump();
  ASSERT_TRUE(run_until([&] { return lobby_shown() && !cover(); }, 20000)) << dump();
  const auto docs = platform::files::documents_folder();
  for (const char* shipped : {"bayrunner", "orbitkeno"}) {
    SCOPED_TRACE(shipped);
    EXPECT_EQ(platform::prefs::read(std::string(shipped) + ".version"), json("1.0"));
    EXPECT_TRUE(fs::is_directory(docs / shipped));
  }
  // A new install asks for no notices and offers no wheel.
  EXPECT_TRUE(server.requests(id, "/notification_list").empty());
  EXPECT_TRUE(server.requests(data()->player.id, "/wheel_round").empty());

  auto slots = find_source("assets/game_list/slot-button-default.png");
  ASSERT_TRUE(slots) << dump();
  tap(*slots);
  // Searches anew on each call and hands out a raw pointer that the tile's group owns, so it is
  // used at once and not kept.
  auto tile = [&]() -> platform::Button* {
    auto t = find_if([&](const platform::DisplayObject& o) {
      auto* g = dynamic_cast<const app::view::game::GameTile*>(&o);
      return g && g->index == index;
    });
    if (!t) return nullptr;
    for (const auto& c : std::static_pointer_cast<platform::Group>(t)->children())
      if (auto* b = dynamic_cast<platform::Button*>(c.get())) return b;
    return nullptr;
  };
  ASSERT_TRUE(tile()) << dump();
  tap(*tile());
  ASSERT_TRUE(run_until([&] { return named_on_top("download_dialog"); }, 5000)) << dump();
  auto ok = find_text(app::text_entry("OK_BUTTON").text);
  ASSERT_TRUE(ok) << dump();
  tap(*ok);
  ASSERT_TRUE(
      run_until([] { return platform::scenes().current_scene_name() != "scene.lobby"; }, 30000))
      << dump();
  EXPECT_EQ((*data()->game)["index"], index);
  EXPECT_EQ(platform::prefs::read(index + ".version"), json(version));
  EXPECT_TRUE(fs::is_directory(docs / index));
  EXPECT_FALSE(fs::exists(docs / (index + "-" + version + ".zip")));
}

TEST_F(LobbyEndToEnd, VisitsShowNoticesAndThreeForcedWheelRoundsCreditAsTheServer) {
  DevServer server(dir_);
  ASSERT_GT(server.port, 0);
  const std::string id = app::parameter().device_id;
  ASSERT_EQ(server.post("/client", {{"id", id}, {"country", "de"}})["code"], "success");
  ASSERT_FALSE(
      server.post("/_control/player", {{"id", id}, {"set", {{"username", "Eve"}}}}).is_null());

  start_client(server.url());
  ASSERT_TRUE(reach_lobby("germany")) << dump();
  // The first visit after install asks for neither.
  ASSERT_TRUE(run_until([&] { return lobby_shown() && !cover(); }, 20000)) << dump();
  EXPECT_TRUE(server.requests(id, "/notification_list").empty());
  EXPECT_TRUE(server.requests(data()->player.id, "/wheel_round").empty());

  // Each round: one is due again on the server, and its slice is chosen.
  auto prepare_round = [&](int round) {
    // 14400 * 1000 + 1000 = 14401000 ms, four hours and one second.
    ASSERT_FALSE(server.post("/_control/clock", {{"advance_ms", 14400 * 1000 + 1000}}).is_null());
    // Rounds 0, 1 and 2 force slices 0, 3 and 6, a different one each time.
    ASSERT_FALSE(
        server
            .post("/_control/force",
                  {{"id", id}, {"path", "/wheel_round"}, {"outcome", {{"slice_index", round * 3}}}})
            .is_null());
  };
  // Has to stand on the server before revisit, because that visit is the one that brings up the
  // wheel.
  prepare_round(0);

  // The next visit shows the server's notices, this one among them.
  ASSERT_FALSE(server
                   .post("/_control/notification",
                         {{"id", id},
                          {"type", "general"},
                          {"data", {{"title", "Hello Eve"}, {"message", "From the server"}}}})
                   .is_null());
  ASSERT_TRUE(revisit());
  bool seen = false;
  ASSERT_TRUE(run_until(
      [&] {
        // The text is looked for before anything is closed, and seen keeps the hit.
        seen = seen || find_text("Hello Eve") != nullptr;
        // close_a_notice() runs here for its effect alone, as the && false makes that side false
        // either way. Once seen is true it is not called, so the greeting stays open for the loop
        // below to close.
        return seen || (!close_a_notice() && false);
      },
      10000))
      << dump();

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Round 0 uses the visit made above, so the three rounds come from three visits in all.
    if (round > 0) {
      prepare_round(round);
      ASSERT_TRUE(revisit());
    }
    // The wheel is asked once the notices have been closed.
    ASSERT_TRUE(run_until(
        [&] {
          close_a_notice();
          return platform::scenes().overlay_name() == kWheelScene;
        },
        10000))
        << dump();
    // The result is dropped because the next assertion reports a missing button. close_a_notice()
    // comes first so that no notice is left open when the button is tapped.
    run_until([&] { return !close_a_notice() && spin_button() != nullptr; }, 10000);
    ASSERT_TRUE(spin_button()) << dump();
    tap(*spin_button());
    ASSERT_TRUE(run_until(
        [&] {
          // The overlay is tested first, so the server is asked for its balance only once the
          // wheel has gone.
          return platform::scenes().overlay_name().empty() &&
                 data()->player.credits == server.player(id)["credits"].get<std::int64_t>();
        },
        30000))
        << data()->player.credits << " vs " << server.player(id)["credits"];
  }
  // The wheel names the player by the server's player id.
  EXPECT_EQ(server.requests(data()->player.id, "/wheel_round").size(), 3u);
  EXPECT_EQ(data()->player.credits, server.player(id)["credits"].get<std::int64_t>());
}

}  // namespace
