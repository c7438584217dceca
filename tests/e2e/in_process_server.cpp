/*
 * Runs the dev server on a thread of the test process and drives the client against it in virtual
 * time. start_server comes first, then open_title, which passes through the lobby and sets the
 * credits. run_until is the engine beneath: it repeats step, which either hands over HTTP replies
 * or lets one frame pass, and then calls on_step. lose_replies swaps the curl backend for one that
 * can withhold answers.
 */
#include "e2e/in_process_server.hpp"

#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <vector>

#include "app.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/net.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/store.hpp"
#include "support/test_support.hpp"
#include "util/shop.hpp"

namespace e2e {

using nlohmann::json;
namespace http = platform::http;

// Sends each request to the server as it starts and hands its reply over on the next wait;
// a reply to be lost becomes a time-out.
class InProcessServerTest::LossyBackend final : public http::Backend {
 public:
  explicit LossyBackend(int port) : port_(port) {}
  void lose(const std::string& path, int count) { lost_[path] += count; }

  // Blocks until the server has answered; the outcome then lies in ready_ until the next wait, so
  // the client still sees it arrive later.
  void start(const http::Transfer& t) override {
    http::NetworkEvent ev;
    ev.url = t.url;
    ev.request_id = t.id;
    // Searching past the double slash skips the scheme. For a url ending in /player?a=1 after the
    // host, target is /player?a=1 and path is /player, the form lost_ is keyed by.
    const auto host_end = t.url.find('/', t.url.find("//") + 2);
    const std::string target = host_end == std::string::npos ? "/" : t.url.substr(host_end);
    const std::string path = target.substr(0, target.find('?'));
    httplib::Client cli("127.0.0.1", port_);
    cli.set_read_timeout(std::chrono::seconds(10));
    httplib::Headers headers;
    for (const auto& [k, v] : t.headers) headers.emplace(k, v);
    auto r = t.method == "GET" ? cli.Get(target, headers)
                               : cli.Post(target, headers, t.body, "application/json");
    if (t.is_download || !r) {
      ev.is_error = true;
      ev.failure = http::Failure::Network;
      ev.error = "not carried";
    } else if (auto it = lost_.find(path); it != lost_.end() && it->second > 0) {
      // The server has already carried out the request; only its answer is withheld, so the
      // server's state has moved on while the client sees a time-out.
      --it->second;
      ev.is_error = true;
      ev.failure = http::Failure::TimedOut;
      ev.error = "reply lost";
    } else {
      ev.status = r->status;
      ev.response = r->body;
    }
    ready_.push_back(std::move(ev));
  }
  // Drops only the reply; what the request did on the server stays done.
  void cancel(http::RequestId id) override {
    std::erase_if(ready_, [id](const http::NetworkEvent& e) { return e.request_id == id; });
  }
  bool wait(double) override {
    if (ready_.empty()) return false;
    // The list is emptied before delivery, because a handler may start a request that appends to
    // ready_. Its reply goes out on the next wait.
    auto ready = std::move(ready_);
    ready_.clear();
    for (const auto& ev : ready) http::deliver(ev);
    return true;
  }

 private:
  int port_;
  std::map<std::string, int> lost_;
  std::vector<http::NetworkEvent> ready_;
};

// The http layer owns the backend and lossy_ only points at it. Needs port_, so call it after
// start_server; counts for one path add up.
void InProcessServerTest::lose_replies(const std::string& path, int count) {
  if (!lossy_) {
    auto backend = std::make_unique<LossyBackend>(port_);
    lossy_ = backend.get();
    http::set_backend(std::move(backend));
  }
  lossy_->lose(path, count);
}

void InProcessServerTest::start_server(const std::string& name, std::uint64_t seed) {
  folder_.emplace("bv-e2e-" + name);
  test_support::use_folders_in(folder_->path());
  devserver::Config config;
  config.port = 0;
  config.db_path = (folder_->path() / "server.sqlite").string();
  config.control = true;
  config.log_requests = false;
  // A seed of 0 keeps the one in Config.
  if (seed != 0) config.seed = seed;
  server_ = std::make_unique<devserver::Server>(config);
  // Binding here rather than in the thread makes the port known before any client uses it.
  port_ = server_->bind();
  thread_ = std::thread([this] { server_->run(); });
  app::parameter().device_id = "e2e-" + name + "-" + std::to_string(::getpid());
  platform::http::set_backend(platform::http::make_curl_backend());
}

// stop() has to precede join(), which would otherwise wait for a server that keeps running. The
// folder goes after the join because the database lies in it.
void InProcessServerTest::TearDown() {
  platform::http::shutdown();
  lossy_ = nullptr;
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  platform::store::store().reset();
  platform::files::configure({});
  folder_.reset();
}

json InProcessServerTest::post(const std::string& path, const json& body) {
  httplib::Client cli("127.0.0.1", port_);
  cli.set_read_timeout(std::chrono::seconds(10));
  auto r = cli.Post(path, body.dump(), "application/json");
  return r ? json::parse(r->body, nullptr, false) : json();
}

const std::string& InProcessServerTest::id() const {
  return app::parameter().device_id;
}

// Gives -1 when the account carries no credits, a value no equality check with a real balance will
// meet.
std::int64_t InProcessServerTest::server_credits() {
  return post("/player", {{"id", id()}})["player"].value("credits", std::int64_t{-1});
}

void InProcessServerTest::control(const std::string& path, json body) {
  body["id"] = id();
  const json r = post(path, body);
  ASSERT_FALSE(r.is_null()) << path << " " << body;
  ASSERT_FALSE(r.contains("code") && r["code"] != "success") << path << " " << r;
}

// When replies came in, advance(0) moves no virtual time, so waiting for the server does not eat
// into animations. Without replies within the wait, a frame passes as usual.
void InProcessServerTest::step() {
  if (platform::http::in_flight() > 0 && platform::http::wait_for_replies(50)) {
    platform::runtime().advance(0);
    return;
  }
  platform::runtime().frames(1);
}

// Asks before stepping, so a condition that already holds costs no step.
bool InProcessServerTest::run_until(const std::function<bool()>& done, int max_steps) {
  for (int i = 0; i < max_steps; ++i) {
    if (done()) return true;
    step();
    if (on_step) on_step();
  }
  return done();
}

void InProcessServerTest::reach_lobby() {
  app::parameter().url = "http://127.0.0.1:" + std::to_string(port_);
  app::util::shop::reset();
  app::start();
  platform::input().app_event(platform::AppEventKind::Start);
  auto flag = [&] { return find_source("assets/general/flag-germany.png"); };
  ASSERT_TRUE(run_until([&] { return flag() != nullptr; })) << dump();
  tap(*flag());
  ASSERT_TRUE(run_until([] {
    return platform::scenes().current_scene_name() == "scene.lobby" && !platform::scenes().busy();
  }));
}

void InProcessServerTest::open_title(const std::string& type, const std::string& index,
                                     std::int64_t credits, const std::string& scene) {
  reach_lobby();
  if (::testing::Test::HasFatalFailure()) return;
  control("/_control/player", {{"set", {{"credits", credits}}}});
  app::Data* data = app::data();
  // Set on the client as well, so both sides start from the same balance.
  data->player.credits = credits;
  json game;
  for (const json& g : data->game_list->value(type, json::array()))
    if (g.value("index", "") == index) game = g;
  // Stays null, and fails here, when the lobby's list has no such title.
  ASSERT_TRUE(game.is_object()) << type << " " << index;
  data->game = game;
  platform::scenes().goto_scene("scene.gameloading",
                                {platform::SceneEffect::Fade, 200, std::any(data)});
  ASSERT_TRUE(run_until([&] {
    return platform::scenes().current_scene_name() == scene && !platform::scenes().busy();
  })) << scene
      << " " << platform::scenes().current_scene_name() << dump();
}

void InProcessServerTest::open_slot_title(const std::string& index, std::int64_t credits) {
  open_title("slot", index, credits, "engine.korvane-slot.main");
}

}  // namespace e2e
