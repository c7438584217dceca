#pragma once
// What the end-to-end tests share: started programs (the dev server, the shipped client, this
// test program as a second client), a fixture that runs the app of this process over real
// HTTP against the dev server, the client's spins counted from its log, and a fixture for the
// animated slot titles against the in-process server with their automatic play.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "e2e/in_process_server.hpp"
#include "support/test_folder.hpp"

namespace app::engine::wistrel_slot {
namespace main {
class MainObject;
}
namespace meadowslots::lib::console {
class Console;
}
}  // namespace app::engine::wistrel_slot

namespace e2e {

namespace fs = std::filesystem;
using nlohmann::json;

// A started program whose stdout (and, when asked, stderr) is read as it comes; stopped when
// dropped.
class Program {
 public:
  enum class Stderr { Inherit, Capture };
  struct Options {
    Stderr err = Stderr::Inherit;
    std::vector<std::string> env;  // "NAME=VALUE" added to this process's environment
    fs::path cwd;                  // empty: this process's
  };
  explicit Program(std::vector<std::string> args) : Program(std::move(args), Options{}) {}
  Program(std::vector<std::string> args, const Options& options);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool started() const { return pid_ > 0; }
  // Everything printed so far, read until `pred` holds for it or `ms` passed.
  const std::string& read_until(const std::function<bool(const std::string&)>& pred, int ms);
  const std::string& output() {
    return read_until([](const std::string&) { return true; }, 1);
  }
  // Waits for the program to end by itself; its exit status, or -1.
  int wait(int ms);
  // SIGTERM, or SIGKILL for `kill -9`, then reaps it.
  void stop();
  void kill9();

 private:
  pid_t pid_ = 0;
  int fd_ = -1;
  std::string out_;
};

// The dev server on a free port with a database in `dir` and the control API.
struct DevServer {
  explicit DevServer(const fs::path& dir);
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
  // A POST to the server; null when it gave no decodable answer.
  json post(const std::string& path, const json& body) const;
  // The account as the server keeps it.
  json player(const std::string& id) const;
  // The recorded requests of one player, optionally of one path only.
  std::vector<json> requests(const std::string& id, const std::string& path = "") const;

  Program program;
  int port = 0;
};

// Runs `done` between short sleeps until it holds or `ms` of real time passed.
bool poll_until(const std::function<bool()>& done, int ms);

// The app of this process on the real loop: the system clock and libcurl.
class EndToEnd : public app_test::AppTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Steps the real loop until `done` holds or `ms` of real time passed.
  bool run_until(const std::function<bool()>& done, int ms);
  // The device the shell would describe, with this store; the app is built anew for it.
  void use_store(const std::string& store);
  // Starts the app against `url` as the shell does.
  void start_client(const std::string& url);
  // Picks a country on the start-up screen and waits for the lobby.
  bool reach_lobby(const char* flag_name = "germany");
  platform::ObjectPtr flag(const std::string& name) const;

  std::optional<test_support::TestFolder> folder_;
  fs::path dir_;
};

// The client's spins as it logs them, counted while this lives: sent, ended either way, and the
// most out at one time.
class SpinCount {
 public:
  SpinCount();
  ~SpinCount();
  SpinCount(const SpinCount&) = delete;
  SpinCount& operator=(const SpinCount&) = delete;

  int sent() const;
  int ended() const;
  int most_out() const;

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
};

// An animated slot title in the real client against the in-process dev server, its spins
// counted from the client's log.
class AnimatedSlotEndToEnd : public InProcessServerTest {
 protected:
  using MainObject = app::engine::wistrel_slot::main::MainObject;
  using Console = app::engine::wistrel_slot::meadowslots::lib::console::Console;

  void TearDown() override;

  MainObject* slot() const;
  Console& console() const;
  // Runs the loop for `ms` of virtual time.
  void wait_ms(double ms);
  // Whether the spin and its queue are over: nothing in flight, nothing queued or shown.
  bool settled() const;
  // Taps the text `label` once it is up; fails when it is not.
  void tap_label(const std::string& label);
  // Closes what a player closes, once it has been up for a moment: COLLECT of a big win, the
  // share offer and the award dialogs by their close buttons.
  void close_dialogs();
  // Holds SPIN into automatic play and lets it run, closing what comes up, until `spins` more
  // spins went out (`each_step` sees how many so far before every step); then AUTO stops it and
  // the round under way ends. A stall of 20000 steps without a spin fails.
  void auto_play(int spins, const std::function<void(int sent)>& each_step = {});

  // Starts counting the client's spins, in `spins_`.
  void count_spins() { spins_.emplace(); }
  std::optional<SpinCount> spins_;

 private:
  std::map<const platform::DisplayObject*, double> opened_at_;
};

}  // namespace e2e
