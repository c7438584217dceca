#include "e2e/in_process_server.hpp"

#include <httplib.h>
#include <unistd.h>

#include <chrono>

#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/store.hpp"

namespace e2e {

using nlohmann::json;

void InProcessServerTest::start_server(const std::string& name, std::uint64_t seed) {
  folder_.emplace("bv-e2e-" + name);
  platform::files::FolderOptions folders;
  folders.documents = folder_->path() / "docs";
  folders.temporary = folder_->path() / "tmp";
  platform::files::configure(folders);
  devserver::Config config;
  config.port = 0;
  config.db_path = (folder_->path() / "server.sqlite").string();
  config.control = true;
  config.log_requests = false;
  if (seed != 0) config.seed = seed;
  server_ = std::make_unique<devserver::Server>(config);
  port_ = server_->bind();
  thread_ = std::thread([this] { server_->run(); });
  app::parameter().device_id = "e2e-" + name + "-" + std::to_string(::getpid());
  platform::http::set_backend(platform::http::make_curl_backend());
}

void InProcessServerTest::TearDown() {
  platform::http::shutdown();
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

std::int64_t InProcessServerTest::server_credits() {
  return post("/player", {{"id", id()}})["player"].value("credits", std::int64_t{-1});
}

void InProcessServerTest::control(const std::string& path, json body) {
  body["id"] = id();
  const json r = post(path, body);
  ASSERT_FALSE(r.is_null()) << path << " " << body;
  ASSERT_FALSE(r.contains("code") && r["code"] != "success") << path << " " << r;
}

}  // namespace e2e
