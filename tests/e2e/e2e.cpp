#include "e2e/e2e.hpp"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/device.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/net.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/store.hpp"
#include "support/test_support.hpp"

extern char** environ;

namespace e2e {

Program::Program(std::vector<std::string> args, const Options& options) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (options.err == Stderr::Capture)
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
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

Program::~Program() {
  stop();
  if (fd_ >= 0) ::close(fd_);
}

const std::string& Program::read_until(const std::function<bool(const std::string&)>& pred,
                                       int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    char buf[4096];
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

int Program::wait(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
    output();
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
  const std::string& out = program.read_until(
      [](const std::string& s) { return s.find('\n') != std::string::npos; }, 20000);
  if (out.rfind(prefix, 0) == 0) port = std::stoi(out.substr(prefix.size()));
}

json DevServer::post(const std::string& path, const json& body) const {
  httplib::Client cli("127.0.0.1", port);
  cli.set_read_timeout(std::chrono::seconds(10));
  auto r = cli.Post(path, body.dump(), "application/json");
  return r ? json::parse(r->body, nullptr, false) : json();
}

json DevServer::player(const std::string& id) const {
  json reply = post("/_control/player", {{"id", id}});
  return reply.is_object() ? reply.value("player", json()) : json();
}

std::vector<json> DevServer::requests(const std::string& id, const std::string& path) const {
  return test_support::player_requests(post("/_control/requests", json::object()), id, path);
}

bool poll_until(const std::function<bool()>& done, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

void EndToEnd::SetUp() {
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
