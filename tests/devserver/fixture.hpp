#pragma once

// A dev server running in-process on a free loopback port, and helpers to talk to it.

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devserver/clock.hpp"
#include "devserver/server.hpp"
#include "devserver/settings.hpp"

namespace devserver::test {

using nlohmann::json;

// A folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A reply as the client sees it: status, raw body and the decoded JSON (null when the body is
// not JSON).
struct Reply {
  int status = 0;
  std::string body;
  json data;
  std::string code() const { return data.is_object() ? data.value("code", "") : ""; }
};

// Runs a Server on its own thread; stops and joins it when destroyed.
class RunningServer {
 public:
  RunningServer(Config config, std::shared_ptr<const Clock> clock);
  ~RunningServer();
  int port() const { return port_; }
  Server& server() { return *server_; }
  // Stops the server and waits for its thread.
  void stop();

 private:
  std::unique_ptr<Server> server_;
  std::thread thread_;
  int port_ = 0;
};

// Fixture: a server with the control API, a temporary database file and a manual clock.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // (Re)starts the server on the same database file.
  void start(bool control = true);
  void restart() { start(control_); }
  Config config() const;

  Reply post(const std::string& path, const json& body);
  // POSTs with an X-Request-Id header, as the client's transport sends every request.
  Reply post(const std::string& path, const json& body, const std::string& request_id);
  Reply post_text(const std::string& path, const std::string& body);
  Reply get(const std::string& path);
  // POSTs and expects a "success" reply; returns its JSON.
  json call(const std::string& path, const json& body);
  // The player record of the device, created when it is new.
  json player(const std::string& device);
  // Sets fields of a player through the control API; returns the player record.
  json set_player(const std::string& device, const json& fields);

  // The first column of every row of a query on the server's database file, as text.
  std::vector<std::string> query(const std::string& sql);
  // Every row of every table of the server's database, in a fixed order.
  std::string database_snapshot();
  // The snapshot without the log of credit moves (its rows and its sequence counter): what an
  // operation that moves nothing may still add to.
  std::string snapshot_without_credit_moves();

  httplib::Client client(std::chrono::milliseconds read_timeout = std::chrono::seconds(10)) const;

  TempDir dir_;
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
  Guard guard_ = load_guard(default_settings_path());
  std::int64_t no_answer_hold_ms_ = 1500;
  int threads_ = Config{}.threads;
  std::int64_t request_deadline_ms_ = Config{}.request_deadline_ms;
  bool control_ = true;
  std::optional<std::uint64_t> seed_ = 7;
  std::unique_ptr<RunningServer> server_;
};

// Builds a purchase request signed like the sandbox store's receipt.
json purchase_request(const Guard& guard, const std::string& device, const std::string& store,
                      const std::string& product_id, const std::string& transaction_id);

// Builds an offer-wall reward report signed like the offer wall's own server signs it.
json offer_wall_report(const Guard& guard, const std::string& device,
                       const std::string& transaction_id, std::int64_t reward);

// Checks that a player record carries every field the client reads, with its type.
void expect_full_player(const json& player);

}  // namespace devserver::test
