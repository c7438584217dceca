// The real client over real HTTP against the development game server, started as a program
// on a free loopback port.

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "data.hpp"
#include "e2e/e2e.hpp"
#include "parameter.hpp"
#include "platform/scene.hpp"
#include "support/test_support.hpp"
#include "view/hud.hpp"

namespace {

using namespace e2e;

TEST_F(EndToEnd, ReachesTheLobbyWithTheServersFigures) {
  DevServer server(dir_);
  ASSERT_GT(server.port, 0);
  // The account as the server keeps it.
  ASSERT_EQ(server.post("/client", {{"id", app::parameter().device_id}, {"country", "us"}})["code"],
            "success");
  json set = server.post("/_control/player",
                         {{"id", app::parameter().device_id},
                          {"set", {{"credits", 424242}, {"gems", 77}, {"level", 12}}}});
  ASSERT_FALSE(set.is_null());

  start_client(server.url());
  ASSERT_TRUE(reach_lobby("germany")) << platform::scenes().current_scene_name() << dump();
  auto hud = app::hudView();
  ASSERT_TRUE(hud);
  app::Data* data = app::data();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->player.credits, 424242);
  EXPECT_EQ(data->player.gems, 77);
  EXPECT_EQ(data->player.level, 12);
  ASSERT_TRUE(hud->credit_text && hud->gem_text && hud->level_text);
  EXPECT_EQ(hud->credit_text->text(), "424,242");
  EXPECT_EQ(hud->gem_text->text(), "77");
  EXPECT_EQ(hud->level_text->text(), "12");
  // The server saw the start-up: the app-wide session, then `/client` with the picked country.
  const json log = server.post("/_control/requests", json::object());
  std::vector<std::string> paths;
  json client_body;
  for (const auto& r : test_support::player_requests(log, app::parameter().device_id)) {
    paths.push_back(r.value("path", ""));
    if (r.value("path", "") == "/client") client_body = r["body"];
  }
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/session/start"), paths.end()) << log;
  ASSERT_TRUE(client_body.is_object()) << log;
  EXPECT_EQ(client_body["country"], "de");
}

TEST_F(EndToEnd, StoppedServerGivesTheRetryBar) {
  std::string url;
  {
    DevServer server(dir_);
    ASSERT_GT(server.port, 0);
    url = server.url();
  }  // stopped: nothing listens there any more
  start_client(url);
  ASSERT_TRUE(run_until([&] { return flag("japan") != nullptr; }, 15000)) << dump();
  tap(*flag("japan"));
  auto bar = [&] {
    return find_if([](const platform::DisplayObject& o) { return o.name == "retry_bar"; });
  };
  ASSERT_TRUE(run_until([&] { return bar() != nullptr; }, 20000)) << dump();
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.init");
}

// The shipped program, headless, with a script: it reaches the lobby and writes its picture.
TEST(EndToEndProgram, HeadlessRunReachesTheLobbyAndWritesTheScreenshot) {
  if (!fs::exists(BRIMVALE_DEVSERVER_BINARY) || !fs::exists(BRIMVALE_CLIENT_BINARY))
    GTEST_SKIP() << "programs not built";
  fs::path dir = fs::temp_directory_path() / ("bv-e2e-program-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    DevServer server(dir);
    ASSERT_GT(server.port, 0);
    fs::path script = dir / "script.txt";
    fs::path shot = dir / "shot.png";
    std::ofstream(script) << "wait 1500\ntap 69 300\nwait 2500\n";
    Program client({BRIMVALE_CLIENT_BINARY, "--headless", "--run-ms", "6000", "--server",
                    server.url(), "--documents", (dir / "docs").string(), "--device-id",
                    "e2e-program", "--script", script.string(), "--screenshot", shot.string()},
                   {Program::Stderr::Capture});
    ASSERT_TRUE(client.started());
    int status = client.wait(60000);
    std::string out = client.output();
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("-> scene.lobby"), std::string::npos) << out;
    // A PNG of the window's size: the width and height stand in the header.
    std::ifstream png(shot, std::ios::binary);
    ASSERT_TRUE(png) << out;
    unsigned char head[24] = {};
    png.read(reinterpret_cast<char*>(head), sizeof head);
    auto be32 = [&](int at) {
      return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(be32(16), 960);
    EXPECT_EQ(be32(20), 640);
  }
  fs::remove_all(dir);
}

}  // namespace
