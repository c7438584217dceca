// The log of credit moves across a kill -9 of the dev-server program and its restart on the same
// database and port: committed plays and their kept replies stay, the chain holds.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "fixture.hpp"

// Starts the dev-server program as a child process, plays five spins, kills it, starts another on
// the same file and port, and plays three more. Program owns the child and learns its port from
// the first line of its output; post sends one JSON request to that port. The test then reads the
// log back and follows the credits from entry to entry. environ is declared here because
// posix_spawn needs it to hand this process's environment to the child.
extern char** environ;

namespace devserver::test {
namespace {

// The dev-server program on a database file; killed with SIGKILL when it goes.
class Program {
 public:
  // A failed pipe, a failed spawn or a child that reports nothing in time shows only as port()
  // staying 0, so the caller has to check it.
  Program(const std::string& db, int port) {
    const std::string binary = BRIMVALE_DEVSERVER_BINARY;
    int out[2];
    // O_CLOEXEC keeps both ends out of the child; only the copy that adddup2 puts on its standard
    // output survives the exec.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> args = {binary, "--port", std::to_string(port), "--quiet", "--control",
                                     "--db", db};
    // These pointers borrow the buffers of args, so args must stay unchanged until the spawn has
    // returned.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char ch = 0;
    // Reads are non-blocking so that the deadline is still checked while the child is silent. A
    // read of 0 means the child has gone, which can be seen only because the parent closed its own
    // write end first.
    while (pid_ != 0 && std::chrono::steady_clock::now() < deadline) {
      const ssize_t n = ::read(out[0], &ch, 1);
      if (n == 1 && ch == '\n') break;
      if (n == 1) line.push_back(ch);
      if (n == 0) break;
      if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(out[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) == 0) port_ = std::stoi(line.substr(prefix.size()));
  }
  ~Program() { kill(); }
  // Waiting for the child means it has ended, and its port and files are released, before a
  // successor starts. Clearing pid_ makes a second call, such as the destructor's, do nothing.
  void kill() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
};

// Gives null when no response arrives and a discarded value when the body is not JSON; neither
// case throws here.
json post(int port, const std::string& path, const json& body, const std::string& request_id = "") {
  httplib::Client cli("127.0.0.1", port);
  cli.set_read_timeout(std::chrono::seconds(20));
  httplib::Headers headers;
  if (!request_id.empty()) headers.emplace("X-Request-Id", request_id);
  const auto r = cli.Post(path, headers, body.dump(), "application/json");
  if (!r) return nullptr;
  return json::parse(r->body, nullptr, false);
}

TEST(ControlFaultsRoundsLog, TheChainHoldsAcrossAKillAndARestartOnTheSameDatabaseAndPort) {
  if (!std::filesystem::exists(BRIMVALE_DEVSERVER_BINARY))
    GTEST_SKIP() << "brimvale-devserver is not built";
  TempDir dir;
  const std::string db = dir.file("rounds.sqlite");
  const json spin = {{"id", "killed"}, {"id_game", 1}, {"line_bet", 1}, {"lines", 25}};
  auto server = std::make_unique<Program>(db, 0);
  const int port = server->port();
  ASSERT_GT(port, 0);
  post(port, "/_control/player", {{"id", "killed"}, {"set", {{"credits", 10000}}}});
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(post(port, "/slot_play", spin, "before-" + std::to_string(i))["code"], "success");
  // This is the first repeat of "before-4"; the one after the restart is the second, hence the 2
  // expected in "repeats".
  const json kept = post(port, "/slot_play", spin, "before-4");
  server->kill();

  server = std::make_unique<Program>(db, port);
  ASSERT_EQ(server->port(), port);
  // The last play before the kill is answered from its kept reply, not played again.
  EXPECT_EQ(post(port, "/slot_play", spin, "before-4"), kept);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(post(port, "/slot_play", spin, "after-" + std::to_string(i))["code"], "success");

  const json log = post(port, "/_control/rounds", {{"id", "killed"}})["rounds"];
  // One entry for setting the credits, five plays before the kill and three after; the repeats add
  // none.
  ASSERT_EQ(log.size(), 9u) << log.dump();
  EXPECT_EQ(log[0]["path"], "/_control/player");
  EXPECT_EQ(log[5]["request_id"], "before-4");
  EXPECT_EQ(log[5]["repeats"], 2);
  std::set<std::string> ids;
  for (std::size_t i = 1; i < log.size(); ++i) {
    EXPECT_EQ(log[i]["credits_before"], log[i - 1]["credits_after"]) << i;
    EXPECT_TRUE(ids.insert(log[i]["request_id"].get<std::string>()).second) << i;
    EXPECT_TRUE(log[i]["stake"].is_number_integer()) << i;  // 0 for a free spin
  }
  const json player = post(port, "/player", {{"id", "killed"}});
  EXPECT_EQ(log.back()["credits_after"], player["player"]["credits"]);
}

}  // namespace
}  // namespace devserver::test
