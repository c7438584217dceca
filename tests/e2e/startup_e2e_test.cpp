// The real client over real HTTP against the development game server, started as a program
// on a free loopback port.

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app.hpp"
#include "app/app_fixture.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "support/harness.hpp"
#include "support/test_folder.hpp"
#include "view/hud.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A started program whose stdout is read line by line; killed when dropped.
class Program {
 public:
  explicit Program(std::vector<std::string> args, bool capture_stderr = false) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (capture_stderr) posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    fd_ = out[0];
  }
  ~Program() {
    stop();
    if (fd_ >= 0) ::close(fd_);
  }
  bool started() const { return pid_ > 0; }

  // Everything printed until `pred` holds for it or `ms` passed.
  std::string read_until(const std::function<bool(const std::string&)>& pred, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end && !pred(out_)) {
      char buf[4096];
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0)
        out_.append(buf, static_cast<std::size_t>(n));
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return out_;
  }

  // Waits for the program to end by itself; its exit status, or -1.
  int wait(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      read_until([](const std::string&) { return true; }, 1);
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        read_until([](const std::string&) { return false; }, 50);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  int fd_ = -1;
  std::string out_;
};

// The dev server on a free port with a fresh database and the control API.
struct DevServer {
  explicit DevServer(const fs::path& dir)
      : program({BRIMVALE_DEVSERVER_BINARY, "--port", "0", "--quiet", "--control", "--db",
                 (dir / "server.sqlite").string()}) {
    const std::string prefix = "listening on 127.0.0.1:";
    std::string out = program.read_until(
        [&](const std::string& s) { return s.find('\n') != std::string::npos; }, 20000);
    if (out.rfind(prefix, 0) == 0) port = std::stoi(out.substr(prefix.size()));
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
  json post(const std::string& path, const json& body) {
    httplib::Client cli("127.0.0.1", port);
    cli.set_read_timeout(std::chrono::seconds(10));
    auto r = cli.Post(path, body.dump(), "application/json");
    return r ? json::parse(r->body, nullptr, false) : json();
  }
  Program program;
  int port = 0;
};

class EndToEnd : public app_test::AppTest {
 protected:
  void SetUp() override {
    if (!fs::exists(BRIMVALE_DEVSERVER_BINARY)) GTEST_SKIP() << "dev server not built";
    folder_.emplace("bv-e2e");
    dir_ = folder_->path();
    // Preferences and pending store transactions of this test only.
    platform::files::FolderOptions folders;
    folders.documents = dir_ / "documents";
    folders.temporary = dir_ / "tmp";
    platform::files::configure(folders);
    app::parameter().device_id = "e2e-" + std::to_string(::getpid());
    // The real loop: the system clock and libcurl.
    platform::runtime().use_system_clock();
    platform::http::set_backend(platform::http::make_curl_backend());
  }

  void TearDown() override {
    platform::http::shutdown();
    platform::files::configure({});
    folder_.reset();
  }

  // Runs the real loop until `done` holds or `ms` of real time passed.
  bool run_until(const std::function<bool()>& done, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      platform::runtime().step_real();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return done();
  }

  void start_client(const std::string& url) {
    app::parameter().url = url;
    app::start();
    platform::input().app_event(platform::AppEventKind::Start);
  }

  platform::ObjectPtr flag(const char* name) {
    return find_source(std::string("assets/general/flag-") + name + ".png");
  }

  std::optional<test_support::TestFolder> folder_;
  fs::path dir_;
};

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
  ASSERT_TRUE(run_until([&] { return flag("germany") != nullptr; }, 15000)) << dump();
  tap(*flag("germany"));
  ASSERT_TRUE(run_until(
      [] {
        return platform::scenes().current_scene_name() == "scene.lobby" &&
               !platform::scenes().busy();
      },
      15000))
      << platform::scenes().current_scene_name();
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
  const json log = server.post("/_control/requests", json::object())["requests"];
  std::vector<std::string> paths;
  json client_body;
  for (const auto& r : log) {
    if (r["body"].is_object() && r["body"].value("id", "") != app::parameter().device_id) continue;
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
                   true);
    ASSERT_TRUE(client.started());
    int status = client.wait(60000);
    std::string out = client.read_until([](const std::string&) { return true; }, 1);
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
