/*
 * Starts child programs and collects what they print, runs the app of this process against a dev
 * server over HTTP, and lets slots play automatically. Program holds a child's pid and the read
 * end of its output pipe; DevServer builds on it and learns its port from the first printed line.
 * EndToEnd limits its waits by wall-clock time, while the slot fixture's run_until counts steps
 * and calls on_step after each one. SpinCount listens on the default logger, and auto_play
 * measures progress by it, so count_spins has to come first.
 */
#include "e2e/e2e.hpp"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "engine/wistrel-slot/meadowslots/lib/console.hpp"
#include "parameter.hpp"
#include "platform/device.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/net.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/store.hpp"
#include "support/test_support.hpp"
#include "util/game_process.hpp"

extern char** environ;

namespace e2e {

// A failed pipe or spawn throws nothing: pid_ stays 0 and started() is false, so callers have to
// ask.
Program::Program(std::vector<std::string> args, const Options& options) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate does not inherit close-on-exec, so the child keeps its stdout while both
  // original pipe ends close at exec.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (options.err == Stderr::Capture)
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  // The pointers lead into args and env_text, which must stay unchanged until posix_spawn returns.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The caller's entries come first: a name set in both lists appears twice, and getenv finds the
  // first match.
  std::vector<std::string> env_text(options.env);
  for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
    pid_ = 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  fd_ = out[0];
}

// The child is ended before the read end closes; printing to a pipe without a reader would raise
// SIGPIPE in it.
Program::~Program() {
  stop();
  if (fd_ >= 0) ::close(fd_);
}

// Drains the pipe first and then tests pred on all text since the start, including what earlier
// calls read.
const std::string& Program::read_until(const std::function<bool(const std::string&)>& pred,
                                       int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    char buf[4096];
    // With nothing waiting this gives -1, at end of file 0. Both count as no news, so after the
    // child's end an unmet pred still waits out ms.
    ssize_t n = fd_ >= 0 ? ::read(fd_, buf, sizeof buf) : 0;
    if (n > 0) {
      out_.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (pred(out_) || std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return out_;
}

// Polls instead of blocking, because a child facing a full pipe would never exit unless output()
// kept emptying it. On a time-out pid_ stays set and stop() can still end the child.
int Program::wait(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
    output();
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      // A pred that never holds makes this read for the full 50 ms and pick up the last output.
      read_until([](const std::string&) { return false; }, 50);
      // Death by a signal gives -1, the same as a time-out.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// Waits without a limit, so the child has to react to SIGTERM. Clearing pid_ makes a second call,
// such as the destructor's, do nothing.
void Program::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = 0;
}

void Program::kill9() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = 0;
}

DevServer::DevServer(const fs::path& dir)
    : program({BRIMVALE_DEVSERVER_BINARY, "--port", "0", "--quiet", "--control", "--db",
               (dir / "server.sqlite").string()}) {
  const std::string prefix = "listening on 127.0.0.1:";
  // Waiting for the newline keeps a half-printed port number from being parsed.
  const std::string& out = program.read_until(
      [](const std::string& s) { return s.find('\n') != std::string::npos; }, 20000);
  if (out.rfind(prefix, 0) == 0) port = std::stoi(out.substr(prefix.size()));
}

// No reply gives null, but a body that is not JSON gives a discarded value, for which is_null() is
// false. The HTTP status is not looked at.
json DevServer::post(const std::string& path, const json& body) const {
  httplib::Client cli("127.0.0.1", port);
  cli.set_read_timeout(std::chrono::seconds(10));
  auto r = cli.Post(path, body.dump(), "application/json");
  return r ? json::parse(r->body, nullptr, false) : json();
}

json DevServer::player(const std::string& id) const {
  json reply = post("/_control/player", {{"id", id}});
  // value() throws on anything but an object, hence the test before it.
  return reply.is_object() ? reply.value("player", json()) : json();
}

std::vector<json> DevServer::requests(const std::string& id, const std::string& path) const {
  return test_support::player_requests(post("/_control/requests", json::object()), id, path);
}

// Asks once more after the deadline, so done runs at least once even with ms at 0.
bool poll_until(const std::function<bool()>& done, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

void EndToEnd::SetUp() {
  // A skip still runs TearDown, which therefore has to cope with an empty folder_.
  if (!fs::exists(BRIMVALE_DEVSERVER_BINARY)) GTEST_SKIP() << "dev server not built";
  folder_.emplace("bv-e2e");
  dir_ = folder_->path();
  // Preferences and pending store transactions of this test only.
  test_support::use_folders_in(dir_);
  app::parameter().device_id = "e2e-" + std::to_string(::getpid());
  // The real loop: the system clock and libcurl.
  platform::runtime().use_system_clock();
  platform::http::set_backend(platform::http::make_curl_backend());
}

// HTTP stops first, so no late reply meets a store already reset; the folder goes last, after the
// settings that could point into it.
void EndToEnd::TearDown() {
  platform::http::shutdown();
  platform::store::store().reset();
  platform::device::configure({});
  platform::files::configure({});
  folder_.reset();
}

bool EndToEnd::run_until(const std::function<bool()>& done, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    platform::runtime().step_real();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  return done();
}

// The id is read before the rebuild and written back after it, so the account stays the same
// whatever the rebuild does to the parameters. The store name must be one that parse_store knows.
void EndToEnd::use_store(const std::string& store) {
  const std::string id = app::parameter().device_id;
  platform::device::DeviceOptions device;
  device.store = *platform::device::parse_store(store);
  device.device_id = id;
  platform::device::configure(device);
  rebuild_app();
  app::parameter().device_id = id;
}

void EndToEnd::start_client(const std::string& url) {
  app::parameter().url = url;
  app::start();
  platform::input().app_event(platform::AppEventKind::Start);
}

// Each of the two waits may take 15 seconds. The lobby counts as reached only when the scene
// change is over too.
bool EndToEnd::reach_lobby(const char* flag_name) {
  if (!run_until([&] { return flag(flag_name) != nullptr; }, 15000)) return false;
  tap(*flag(flag_name));
  return run_until(
      [] {
        return platform::scenes().current_scene_name() == "scene.lobby" &&
               !platform::scenes().busy();
      },
      15000);
}

platform::ObjectPtr EndToEnd::flag(const std::string& name) const {
  return find_source("assets/general/flag-" + name + ".png");
}

}  // namespace e2e

// [SECTION] spins and animated slots ------------------------------------------------------------

namespace e2e {

// Matches the bare message, without the time and level a pattern adds. base_sink holds its mutex
// around sink_it_, so lines from several threads are counted one by one.
class SpinCount::Sink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  int sent = 0, ended = 0, most_out = 0;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    const std::string_view line(msg.payload.data(), msg.payload.size());
    if (line.starts_with("spin sent")) ++sent;
    if (line.starts_with("spin done") || line.starts_with("spin failed")) ++ended;
    // Sent, sent, done, sent leaves most_out at 2: the spins out were 1, 2, 1, 2.
    most_out = std::max(most_out, sent - ended);
  }
  void flush_() override {}
};

SpinCount::SpinCount() : sink_(std::make_shared<Sink>()) {
  spdlog::default_logger()->sinks().push_back(sink_);
}

// The logger shares ownership of the sink, so without this it would go on counting after the
// counter is gone.
SpinCount::~SpinCount() {
  std::erase(spdlog::default_logger()->sinks(), sink_);
}

int SpinCount::sent() const {
  return sink_->sent;
}

int SpinCount::ended() const {
  return sink_->ended;
}

int SpinCount::most_out() const {
  return sink_->most_out;
}

void AnimatedSlotEndToEnd::TearDown() {
  spins_.reset();
  InProcessServerTest::TearDown();
}

AnimatedSlotEndToEnd::MainObject* AnimatedSlotEndToEnd::slot() const {
  return app::engine::wistrel_slot::main::running();
}

// Needs a running slot; a console of another type makes the cast throw std::bad_cast.
AnimatedSlotEndToEnd::Console& AnimatedSlotEndToEnd::console() const {
  return dynamic_cast<Console&>(*slot()->console);
}

// The result is dropped, so running out of steps shows only in later checks.
void AnimatedSlotEndToEnd::wait_ms(double ms) {
  const double until = now() + ms;
  run_until([&] { return now() >= until; });
}

bool AnimatedSlotEndToEnd::settled() const {
  for (const auto& c : platform::stage().top_layer()->children())
    if (!c->removed() && c->name.starts_with("game_event.")) return false;
  return !slot()->playing && !slot()->auto_delay && app::util::game_process::queue_size() == 0 &&
         !slot()->reel_list[4]->motion.active;
}

void AnimatedSlotEndToEnd::tap_label(const std::string& label) {
  auto text = find_text(label);
  ASSERT_TRUE(text) << label << dump();
  tap(*text);
}

// Handles at most one dialog per call, the top-most it knows, and is meant to be called on every
// step.
void AnimatedSlotEndToEnd::close_dialogs() {
  const auto& layer = platform::stage().top_layer()->children();
  for (auto it = layer.rbegin(); it != layer.rend(); ++it) {  // the top-most first
    const auto& d = *it;
    if (d->removed()) continue;
    const std::string& name = d->name;
    const bool share = name == "game_event.freespin_share_end";
    const bool award = name == "rate_app" || name == "level_up" || name == "gem_result" ||
                       name == "boost_result" || name == "email_award";
    if (name != "game_event.bigwin" && !share && !award) continue;
    if (!opened_at_.count(d.get())) opened_at_[d.get()] = now();
    if (now() - opened_at_[d.get()] < 500) return;
    // Restarting the clock spaces out repeated taps: first seen at 1000, tapped at 1500, tapped
    // again at 2000 at the earliest if still up.
    opened_at_[d.get()] = now();
    if (name == "game_event.bigwin") {
      tap_label("COLLECT");
    } else if (share) {
      tap_label(app::text_entry("CLOSE_BUTTON").text);
    } else {
      platform::Button* x = nullptr;
      platform::display::walk(*d, [&](const platform::DisplayObject& o, int) {
        if (auto* f = dynamic_cast<const app::assets::gui::Frame*>(&o); f && f->button && !x)
          x = f->button.get();
      });
      if (x) tap(*x);
    }
    // Leaves at once, since a tap may change the list being walked.
    return;
  }
}

// The count is taken before the press, so a spin sent during the 1300 ms hold already counts
// towards spins.
void AnimatedSlotEndToEnd::auto_play(int spins, const std::function<void(int sent)>& each_step) {
  const int start = spins_->sent();
  const int touch = press(*console().play_button->view);
  wait_ms(1300);
  release(touch);
  ASSERT_TRUE(console().play_auto());
  int last = spins_->sent(), idle = 0;
  on_step = [&] {
    if (each_step) each_step(spins_->sent() - start);
    idle = spins_->sent() == last ? idle + 1 : 0;
    last = spins_->sent();
    close_dialogs();
  };
  // A stall (no spin for 20000 steps) ends the wait too.
  const bool ran =
      run_until([&] { return spins_->sent() - start >= spins || idle > 20000; }, 4'000'000);
  // The lambda refers to locals of this call, so it must be gone before a failing assertion
  // returns.
  on_step = nullptr;
  // False only when the steps run out; a stall ends the wait with true and is caught by the next
  // check.
  ASSERT_TRUE(ran);
  ASSERT_GE(spins_->sent() - start, spins) << "automatic play stalled: " << dump();
  // AUTO stops it; the round under way ends.
  tap(*console().auto_button->view);
  // Dialogs still need closing here, because an open game_event node keeps settled() false.
  on_step = [&] { close_dialogs(); };
  const bool ended = run_until([&] { return !slot()->freespin_look && settled(); }, 400000);
  on_step = nullptr;
  ASSERT_TRUE(ended);
}

}  // namespace e2e
