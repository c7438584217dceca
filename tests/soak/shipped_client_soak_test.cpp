// The shipped client, headless, in automatic play on bayrunner against the dev-server program
// with faults on every path of its visit: a run stopped with SIGSTOP and continued with SIGCONT
// that also suspends itself by its script, a run killed with SIGKILL, and a run during which the
// dev server is killed and started again on its database and port. Each run that ends by
// itself ends on the server's credits, and the server's log of credit moves holds its chain
// across all of them.

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The client as a child whose output goes to a file (nothing to drain while it is stopped),
// reached by its pid for SIGSTOP, SIGCONT and SIGKILL.
class Client {
 public:
  Client(const std::vector<std::string>& args, const fs::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, copy[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Client() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool started() const { return pid_ > 0; }
  void signal(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
  }
  void kill9() {
    signal(SIGKILL);
    wait(10000);
  }
  // Its exit status once it ended by itself within `ms`, or -1.
  int wait(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() >= end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

 private:
  pid_t pid_ = 0;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SoakShippedClient : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("BRIMVALE_SOAK_CHILD_PORT")) GTEST_SKIP() << "not inside a child";
    if (!fs::exists(BRIMVALE_DEVSERVER_BINARY) || !fs::exists(BRIMVALE_CLIENT_BINARY))
      GTEST_SKIP() << "programs not built";
    folder_.emplace("bv-soak-shipped");
    db_ = (folder_->path() / "server.sqlite").string();
    server_ = start_server(0);
    const std::string first = server_->output();
    const std::string prefix = "listening on 127.0.0.1:";
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    port_ = std::stoi(first.substr(prefix.size()));
    ASSERT_FALSE(
        post("/_control/player", {{"id", device_}, {"set", {{"credits", 5'000'000}}}}).is_null());
  }

  std::unique_ptr<e2e::Program> start_server(int port) {
    auto p = std::make_unique<e2e::Program>(
        std::vector<std::string>{BRIMVALE_DEVSERVER_BINARY, "--port", std::to_string(port),
                                 "--quiet", "--control", "--db", db_});
    p->read_until([](const std::string& s) { return s.find('\n') != std::string::npos; }, 60000);
    return p;
  }

  json post(const std::string& path, const json& body) const {
    httplib::Client cli("127.0.0.1", port_);
    cli.set_read_timeout(std::chrono::seconds(20));
    auto r = cli.Post(path, body.dump(), "application/json");
    return r ? json::parse(r->body, nullptr, false) : json();
  }

  // The faults injected since they were last turned on, added to `injected_`.
  void count_faults() {
    const json state = post("/_control/faults", json::object());
    if (!state.is_object() || !state["injected"].is_object()) return;
    for (const auto& [path, kinds] : state["injected"].items())
      for (const auto& [kind, n] : kinds.items())
        if (n.is_number_integer()) injected_ += n.get<int>();
  }

  // The soak's faults on every game path; off with `on` false.
  void faults(bool on) {
    if (!on) count_faults();
    const json body = on ? json{{"paths", "*"},
                                {"rates",
                                 {{"timeout", 0.02},
                                  {"slow", 0.05},
                                  {"error", 0.02},
                                  {"non_json", 0.02},
                                  {"drop", 0.01},
                                  {"cut", 0.01},
                                  {"lost", 0.01},
                                  {"garbled", 0.01}}},
                                {"seed", 7},
                                {"slow_ms", {100, 2000}},
                                {"hold_ms", 9000}}
                         : json{{"off", true}};
    const json r = post("/_control/faults", body);
    ASSERT_EQ(r.value("code", ""), "success") << r;
  }

  json credit_log() const {
    const json r = post("/_control/rounds", {{"id", device_}});
    return r.is_object() && r["rounds"].is_array() ? r["rounds"] : json::array();
  }
  std::size_t plays() const {
    std::size_t n = 0;
    for (const json& e : credit_log())
      if (e.value("path", "") == "/slot_play") ++n;
    return n;
  }
  json account() const { return post("/_control/player", {{"id", device_}})["player"]; }

  // Each request id once, each entry starting where the one before ended, the last on the
  // account's credits.
  void check_chain(const std::string& when) const {
    SCOPED_TRACE(when);
    const json log = credit_log();
    ASSERT_FALSE(log.empty());
    std::set<std::string> ids;
    for (std::size_t i = 0; i < log.size(); ++i) {
      if (log[i]["request_id"].is_string()) {
        EXPECT_TRUE(ids.insert(log[i]["request_id"].get<std::string>()).second)
            << "twice: " << log[i];
      }
      if (i > 0) {
        EXPECT_EQ(log[i]["credits_before"], log[i - 1]["credits_after"])
            << log[i] << " after " << log[i - 1];
      }
    }
    EXPECT_EQ(log.back()["credits_after"], account()["credits"]);
  }

  // A script of automatic play: the country when it is asked, a held SPIN, then rounds of
  // closing what a player closes and holding SPIN again when a failure ended automatic play;
  // with `suspend`, a suspend and resume in the middle. With `ending`, automatic play is
  // stopped, the file `faults_off` is written for the test to turn the faults off, and one
  // manual spin after the last resend takes the server's credits.
  // Writes the script; the loop time it takes.
  int script(const std::string& name, int cycles, bool suspend, bool ending) const {
    std::ostringstream s;
    s << "wait 800\ntry tap_source flag-germany.png\nwait 6000\n"
         "try tap_source x-button-default.png\ntry hold_source 1300 spin-button-default.png\n";
    int ms = 800 + 6000 + 1300;
    for (int i = 0; i < cycles; ++i) {
      s << "wait 2500\ntry tap_source x-button-default.png\ntry tap_source NEIN DANKE\n"
           "try tap_source SCHLIESSEN\n";
      ms += 2500;
      if (i % 3 == 2) {
        s << "try tap_source spin_auto-button-default.png\nwait 1500\n"
             "try hold_source 1300 spin-button-default.png\n";
        ms += 1500 + 1300;
      }
      if (suspend && i == cycles / 2) {
        s << "suspend 3000\n";
        ms += 3000;
      }
    }
    if (ending) {
      s << "try tap_source spin_auto-button-default.png\nstate " << faults_off(name).string()
        << "\nwait 12000\ntry tap_source x-button-default.png\ntry tap_source NEIN DANKE\n"
           "wait 500\ntry tap_source spin-button-default.png\nwait 6000\n"
           "try tap_source x-button-default.png\nwait 500\n";
      ms += 12000 + 500 + 6000 + 500;
    }
    std::ofstream(folder_->path() / (name + ".script")) << s.str();
    return ms;
  }
  fs::path faults_off(const std::string& name) const {
    return folder_->path() / (name + ".faults-off.json");
  }

  // The run of the script `name` (see `script`), `run_ms` of loop time.
  std::unique_ptr<Client> client(const std::string& name, int run_ms) {
    const fs::path script_file = folder_->path() / (name + ".script");
    auto c = std::make_unique<Client>(
        std::vector<std::string>{
            BRIMVALE_CLIENT_BINARY, "--headless", "--run-ms", std::to_string(run_ms), "--server",
            "http://127.0.0.1:" + std::to_string(port_), "--documents",
            (folder_->path() / "docs").string(), "--device-id", device_, "--script",
            script_file.string(), "--game", "bayrunner", "--state-out", state(name).string()},
        log(name));
    return c;
  }
  fs::path state(const std::string& name) const { return folder_->path() / (name + ".json"); }
  fs::path log(const std::string& name) const { return folder_->path() / (name + ".log"); }

  // Faults on once the run's first play is logged, off once its script asks.
  bool faults_from_first_play(std::size_t before) {
    if (!e2e::poll_until([&] { return plays() > before; }, 60000)) return false;
    faults(true);
    return true;
  }
  // Waits for a run that ends by itself: faults off when its script asks, then its exit, its
  // state record and the server's account compared.
  void ends_on_the_servers_credits(Client& c, const std::string& name, int ms) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(e2e::poll_until([&] { return fs::exists(faults_off(name)); }, ms))
        << read_file(log(name));
    faults(false);
    EXPECT_EQ(c.wait(ms), 0) << read_file(log(name));
    const json s = json::parse(read_file(state(name)), nullptr, false);
    ASSERT_TRUE(s.is_object()) << read_file(log(name));
    EXPECT_EQ(s["scene"], "engine.korvane-slot.main");
    EXPECT_EQ(s["credits"], account()["credits"]) << read_file(log(name));
  }

  std::optional<test_support::TestFolder> folder_;
  std::string db_;
  std::unique_ptr<e2e::Program> server_;
  int port_ = 0;
  int injected_ = 0;
  std::string device_ = "soak-shipped-" + std::to_string(::getpid());
};

TEST_F(SoakShippedClient, BayrunnerKeepsTheServersCreditsThroughStopsSuspendsAndKills) {
  // A run stopped for 3 s and continued, suspending itself by its script on the way.
  {
    // The loop's time runs on while it is stopped: the run is given that much more.
    auto c = client("stopped", script("stopped", 8, true, true) + 3000 + 5000);
    ASSERT_TRUE(c->started());
    ASSERT_TRUE(faults_from_first_play(0)) << read_file(log("stopped"));
    const std::size_t at = plays() + 3;
    e2e::poll_until([&] { return plays() >= at; }, 30000);
    c->signal(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    c->signal(SIGCONT);
    ends_on_the_servers_credits(*c, "stopped", 90000);
    // The script's suspend ended the play session and its resume started another.
    const json sent = post("/_control/requests", json::object());
    EXPECT_GE(test_support::player_requests(sent, device_, "/session/end").size(), 1u);
    EXPECT_GE(test_support::player_requests(sent, device_, "/session/start").size(), 2u);
    check_chain("after SIGSTOP, SIGCONT and suspend");
  }
  // A run killed in the middle of automatic play; the next starts on its folder and id.
  {
    auto c = client("killed", script("killed", 8, false, false) + 5000);
    ASSERT_TRUE(c->started());
    ASSERT_TRUE(faults_from_first_play(plays())) << read_file(log("killed"));
    const std::size_t at = plays() + 4;
    e2e::poll_until([&] { return plays() >= at; }, 40000);
    c->kill9();
    faults(false);
    check_chain("after the client's kill -9");
  }
  // A run during which the dev server is killed and started again on its database and port.
  {
    auto c = client("server-killed", script("server-killed", 8, false, true) + 5000);
    ASSERT_TRUE(c->started());
    ASSERT_TRUE(faults_from_first_play(plays())) << read_file(log("server-killed"));
    const std::size_t at = plays() + 3;
    e2e::poll_until([&] { return plays() >= at; }, 30000);
    count_faults();
    server_->kill9();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // refused meanwhile
    server_ = start_server(port_);
    ASSERT_NE(server_->output().find("listening on"), std::string::npos) << server_->output();
    faults(true);
    ends_on_the_servers_credits(*c, "server-killed", 90000);
    check_chain("after the dev server's kill -9");
  }
  int kept = 0;
  for (const json& e : credit_log()) kept += e.value("repeats", 0);
  std::printf(
      "soak shipped-bayrunner rounds=%zu faults=%d resends=- kept=%d refunds=- kills=2 hangs=- "
      "differences=- doubled=- rss_kb=-/-\n",
      plays(), injected_, kept);
  std::fflush(stdout);
}

}  // namespace
