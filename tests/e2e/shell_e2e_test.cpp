// The shell's test steps in the shipped program, headless against the dev server: a script
// that names what it taps, a title opened once the lobby is up, and the state record at exit or
// at a step of the script.

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "e2e/e2e.hpp"

namespace {

using namespace e2e;

class ShellSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(BRIMVALE_DEVSERVER_BINARY) || !fs::exists(BRIMVALE_CLIENT_BINARY))
      GTEST_SKIP() << "programs not built";
    folder_.emplace("bv-e2e-shell");
    server_.emplace(folder_->path());
    ASSERT_GT(server_->port, 0);
  }

  // Runs the client with a script and more options; its exit status, output in `out_`.
  int run(const std::string& script, std::vector<std::string> more, int run_ms = 6000) {
    const fs::path file = folder_->path() / "script.txt";
    std::ofstream(file) << script;
    std::vector<std::string> args{BRIMVALE_CLIENT_BINARY,
                                  "--headless",
                                  "--run-ms",
                                  std::to_string(run_ms),
                                  "--server",
                                  server_->url(),
                                  "--documents",
                                  docs().string(),
                                  "--device-id",
                                  player_,
                                  "--script",
                                  file.string()};
    args.insert(args.end(), more.begin(), more.end());
    Program client(args, {Program::Stderr::Capture});
    int status = client.wait(60000);
    out_ = client.output();
    return status;
  }
  fs::path docs() const { return folder_->path() / "docs"; }
  fs::path state_file() const { return folder_->path() / "state.json"; }
  json state() const { return read_json(state_file()); }
  static json read_json(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str(), nullptr, false);
  }

  std::optional<test_support::TestFolder> folder_;
  std::optional<DevServer> server_;
  std::string player_ = "e2e-shell-" + std::to_string(::getpid());
  std::string out_;
};

TEST_F(ShellSteps, ATitleOpenedByIndexAndTheStateRecordAtExit) {
  ASSERT_FALSE(server_->post("/_control/player", {{"id", player_}, {"set", {{"credits", 31337}}}})
                   .is_null());
  // The first title of the server's list opens in its engine.
  json client = server_->post("/client", {{"id", player_}, {"country", "de"}});
  ASSERT_TRUE(client["game_list"]["slot"].is_array()) << client;
  const std::string index = client["game_list"]["slot"][0].value("index", "");
  ASSERT_FALSE(index.empty());

  EXPECT_EQ(run("wait 800\ntap_source flag-germany.png\nwait 6000\n",
                {"--game", index, "--state-out", state_file().string()}, 9000),
            0)
      << out_;
  EXPECT_NE(out_.find("-> scene.gameloading"), std::string::npos) << out_;
  EXPECT_TRUE(server_->requests(player_, "/client_error").empty()) << out_;

  const json s = state();
  ASSERT_TRUE(s.is_object()) << out_;
  EXPECT_EQ(s["scene"], "engine.korvane-slot.main");
  // What the lobby offered before the title opened may still be up; nothing else is open.
  for (const json& o : s["overlays"]) EXPECT_EQ(o, "engine.nuv-wheel.lib.wheelbonus");
  for (const json& d : s["dialogs"])
    EXPECT_TRUE(d == "achievement" || d == "general" || d == "player_name") << d;
  EXPECT_EQ(s["credits"], 31337);
  EXPECT_EQ(s["gems"], server_->player(player_)["gems"]);
}

TEST_F(ShellSteps, TheStateRecordShowsWhereARunStopped) {
  // No tap: the start-up scene still asks for the country; the player is still empty.
  EXPECT_EQ(run("wait 500\n", {"--state-out", state_file().string()}, 1500), 0) << out_;
  const json s = state();
  ASSERT_TRUE(s.is_object()) << out_;
  EXPECT_EQ(s["scene"], "scene.init");
  EXPECT_EQ(s["credits"], 0);
  EXPECT_EQ(s["gems"], 0);
}

TEST_F(ShellSteps, AStateStepWritesTheRecordAtThatMoment) {
  const fs::path before = folder_->path() / "before.json";
  const fs::path after = folder_->path() / "after.json";
  EXPECT_EQ(run("wait 800\nstate " + before.string() +
                    "\ntap_source flag-germany.png\nwait 4000\nstate " + after.string() + "\n",
                {}, 6000),
            0)
      << out_;
  const json first = read_json(before), second = read_json(after);
  ASSERT_TRUE(first.is_object()) << out_;
  ASSERT_TRUE(second.is_object()) << out_;
  EXPECT_EQ(first["scene"], "scene.init");
  EXPECT_EQ(second["scene"], "scene.lobby");
  EXPECT_EQ(second["credits"], server_->player(player_)["credits"]);
}

TEST_F(ShellSteps, AStepThatFindsNothingFailsTheRun) {
  EXPECT_EQ(run("wait 300\ntap_source flag-atlantis.png\n", {}, 30000), 1);
  EXPECT_NE(out_.find("nothing visible ends with \"flag-atlantis.png\""), std::string::npos)
      << out_;
  EXPECT_EQ(run("type hello\n", {}, 30000), 1);
  EXPECT_NE(out_.find("no text field has the focus"), std::string::npos) << out_;
}

TEST_F(ShellSteps, ATitleTheLobbyDoesNotListFailsTheRun) {
  EXPECT_EQ(run("wait 800\ntap_source flag-japan.png\n", {"--game", "no-such-title"}, 30000), 1)
      << out_;
  EXPECT_NE(out_.find("--game no-such-title: the lobby has no such game"), std::string::npos)
      << out_;
}

}  // namespace
