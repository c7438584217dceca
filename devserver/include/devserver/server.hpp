#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "devserver/assets.hpp"
#include "devserver/clock.hpp"
#include "devserver/settings.hpp"

namespace devserver {

// How a server is set up.
struct Config {
  std::string host = "127.0.0.1";  // the only address the server accepts
  int port = 8520;                 // 0 picks a free port
  std::string db_path;             // "" gives a fresh temporary database
  std::string settings_path = default_settings_path();
  bool control = false;                    // enables the test-control API under /_control/
  bool log_requests = true;                // one line per request on stderr
  std::int64_t no_answer_hold_ms = 30000;  // how long a scripted "no answer" holds on
  std::size_t max_body_bytes = 256 * 1024;
  int threads = 64;                                 // requests served at once
  std::int64_t request_deadline_ms = 5000;          // for a request's head and body to arrive
  int idle_ms = 5000;                               // a kept connection's wait for its next request
  std::size_t max_connections = 4096;               // connections open at once
  std::optional<std::uint64_t> seed;                // fixes the server's one random generator
  std::string bundles_dir = default_bundles_dir();  // the title bundles the asset host serves
};

// The development game server: game-server operations over HTTP/JSON on loopback.
class Server {
 public:
  // Reads the settings and opens the database; throws std::runtime_error (or
  // std::invalid_argument for an address other than 127.0.0.1) when it cannot.
  explicit Server(Config config, std::shared_ptr<const Clock> clock = nullptr);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the listening socket and returns the port; throws std::runtime_error on failure.
  int bind();
  // Serves requests until stop(); returns at once when stop() came first.
  void run();
  // Ends run(): wakes held requests, closes the socket and waits for run() to return.
  // Safe from any thread, any number of times.
  void stop();
  int port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
