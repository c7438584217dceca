#pragma once
// The asset host: every catalogue title's bundle under /assets/game/, placeholder icons under
// /assets/icon/, the bundles' digests at /hash_list, and faults that the test-control API
// scripts for asset paths.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "devserver/catalogue.hpp"
#include "devserver/request.hpp"

namespace httplib {
struct Response;
}

namespace devserver {

// The folder the build puts the bundles in.
std::string default_bundles_dir();

// What a scripted asset fault does to one reply.
struct AssetFault {
  enum class Kind { Slow, CutOff, NoLength, Corrupt, NotZip, Hostile };
  Kind kind = Kind::Slow;
  std::int64_t bytes = 0;       // cut off: bytes sent before the connection drops
  std::int64_t delay_ms = 200;  // slow: the pause before each tenth of the body
  std::string hostile = "..";   // hostile: which bad entry the bundle carries
  int count = 1;                // how many requests it answers
};

// The hostile entries a scripted bundle can carry, by name.
const std::vector<std::string>& hostile_kinds();

class AssetHost {
 public:
  // Loads the bundle `<index>-<version>.zip` of every catalogue title found in `folder`; a
  // missing one is not served (and logged by the caller through `missing`).
  AssetHost(const std::string& folder, const Catalogue& catalogue);

  // Whether a path belongs to the host (the /assets/ tree).
  static bool is_asset_path(const std::string& path);
  // The bundles' file names mapped to their SHA-256 digests (lower-case hex).
  nlohmann::json hash_list() const;
  // Bundle names of catalogue titles that were not found.
  const std::vector<std::string>& missing() const { return missing_; }

  // Answers a GET of an asset path: the file, or 404 for anything unknown. `wait` pauses for
  // a number of ms and returns true when the server is stopping.
  void serve(const std::string& path, httplib::Response& res,
             const std::function<bool(std::int64_t)>& wait);

  // /_control/asset {path, fault, count, bytes, delay_ms, kind}: queues a fault for a path.
  nlohmann::json control(const Body& body);
  // Forgets every queued fault.
  void reset();

 private:
  std::optional<AssetFault> take(const std::string& path);
  std::map<std::string, std::string> bundles_;  // file name -> bytes
  std::vector<std::string> missing_;
  std::mutex mutex_;
  std::map<std::string, std::deque<AssetFault>> faults_;
};

}  // namespace devserver
