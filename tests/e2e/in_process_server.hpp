#pragma once
// A dev server run in this process on a free loopback port, with its control API, beside the
// app of this process on the real network (libcurl); the app's files and the server's database
// are in a test folder of their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "app/app_fixture.hpp"
#include "devserver/server.hpp"
#include "support/test_folder.hpp"

namespace e2e {

class InProcessServerTest : public app_test::AppTest {
 protected:
  // Starts the server; `name` names the folder and the player's device id, `seed` fixes the
  // server's generator (0: drawn).
  void start_server(const std::string& name, std::uint64_t seed = 0);
  void TearDown() override;

  // A POST to the server; null when it gave no decodable answer.
  nlohmann::json post(const std::string& path, const nlohmann::json& body);
  const std::string& id() const;
  // The player's credits as the server keeps them, or -1.
  std::int64_t server_credits();
  // From now on the app's requests go to the server through this fixture, and the replies of
  // the next `count` requests to `path` are lost after the server acted on them: the app sees
  // a time-out. Call with nothing in flight.
  void lose_replies(const std::string& path, int count);
  // A control call for this player that must succeed.
  void control(const std::string& path, nlohmann::json body);

  // One step of the virtual clock: a wait for the replies in flight, else one frame.
  void step();
  // Steps until `done` holds (then `on_step` after each step) or `max_steps` passed.
  bool run_until(const std::function<bool()>& done, int max_steps = 20000);
  std::function<void()> on_step;
  // Starts the app against the server and picks the German flag, until the lobby is the current
  // scene and no change is under way.
  void reach_lobby();
  // `reach_lobby`, then gives the player `credits` on both sides and opens the title `index` of
  // the lobby's `type` list, until `scene` is the current scene and no change is under way.
  void open_title(const std::string& type, const std::string& index, std::int64_t credits,
                  const std::string& scene);
  // `open_title` of a slot title played by the default slot engine.
  void open_slot_title(const std::string& index, std::int64_t credits);

  std::optional<test_support::TestFolder> folder_;
  std::unique_ptr<devserver::Server> server_;
  std::thread thread_;
  int port_ = 0;
  class LossyBackend;
  LossyBackend* lossy_ = nullptr;  // owned by the network while it carries the app's requests
};

}  // namespace e2e
