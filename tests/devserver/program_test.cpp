// The built program: prints its port, answers a plain start-up request, stops on SIGTERM.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "fixture.hpp"

// Runs the built server as a child process and checks the parts an in-process test cannot reach:
// its command line, the port it announces, a real HTTP exchange and its exit. The child's standard
// output goes into a pipe, from which the test reads the port before connecting. SIGTERM must then
// end the child with status 0.
extern char** environ;

namespace devserver::test {
namespace {

// Reads one line from a pipe, waiting at most `timeout_ms`.
std::string read_line(int fd, int timeout_ms) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char ch = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    // Reads one byte at a time, so nothing after the line break is taken from the pipe.
    const ssize_t n = ::read(fd, &ch, 1);
    if (n == 1) {
      if (ch == '\n') return line;
      line.push_back(ch);
    } else if (n == 0) {
      // End of file: each write end is closed, as when the child has exited, so the text so far is
      // returned at once.
      break;
    } else {
      // The pipe is non-blocking, so an empty one gives an error; a short sleep avoids spinning
      // until the deadline.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return line;
}

TEST(ProgramTest, AnswersAStartUpRequestAndStopsOnSigterm) {
  const std::string binary = BRIMVALE_DEVSERVER_BINARY;
  if (!std::filesystem::exists(binary)) GTEST_SKIP() << "brimvale-devserver is not built";
  TempDir dir;
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy made on its standard output does
  // not carry that flag and stays open.
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  const std::string db = dir.file("program.sqlite");
  // Port 0 lets the system choose a free one, which is why the port has to be read from the
  // output.
  std::vector<std::string> args = {binary, "--port", "0", "--quiet", "--db", db};
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change until the spawn is done.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);

  const std::string first = read_line(out[0], 20000);
  const std::string prefix = "listening on 127.0.0.1:";
  ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
  const int port = std::stoi(first.substr(prefix.size()));

  httplib::Client cli("127.0.0.1", port);
  cli.set_read_timeout(std::chrono::seconds(10));
  const auto reply =
      cli.Post("/client", R"({"id":"x","country":"us"})", "application/x-www-form-urlencoded");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  const json data = json::parse(reply->body, nullptr, false);
  EXPECT_EQ(data.value("code", ""), "success");
  for (const char* field :
       {"player", "player_achievement", "player_friend", "achievement_list", "game_list",
        "reward_list", "promotion_text", "configuration", "product_list"})
    EXPECT_TRUE(data.contains(field)) << field;
  expect_full_player(data["player"]);

  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Tells a normal exit from death by the signal itself, which would mean SIGTERM was not handled.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ::close(out[0]);
}

}  // namespace
}  // namespace devserver::test
