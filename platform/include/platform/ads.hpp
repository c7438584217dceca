#pragma once
// The interstitial-advertising service as a sandbox of ours: init with the app id and
// signature, start a session, cache and show interstitials by location. A shown interstitial
// is a labelled placeholder over the whole screen (top layer) that a touch closes. Events
// reach the listener on the event thread, never inside the call.
//
// Scripted by tests, or by the `ads` entry of the settings file's "services" section:
//   "ads": { "cache": "cached" | "failed" }   // default "cached"

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>

#include "platform/system_services.hpp"

namespace platform {
class Group;
}

namespace platform::ads {

enum class CacheOutcome { Cached, Failed };

inline constexpr const char* kInterstitial = "interstitial";

struct Event {
  std::string name = "chartboost";
  std::string type;  // "cached", "failed", "shown", "closed", "clicked"
  std::string location;
  bool is_error = false;
};

using Listener = std::function<void(const Event&)>;

class Ads {
 public:
  Ads();
  ~Ads();
  Ads(const Ads&) = delete;
  Ads& operator=(const Ads&) = delete;

  // Starts the service; every later event goes to `listener`. The signature is never logged.
  void init(const std::string& app_id, const std::string& app_signature, Listener listener);
  // Opens an ad session (recorded).
  void start_session(const std::string& app_id, const std::string& app_signature);
  // Fetches an interstitial for the location: "cached", or "failed" as scripted.
  void cache(const std::string& location = kInterstitial);
  // Whether an interstitial waits to be shown there.
  bool has_cached(const std::string& location = kInterstitial) const;
  // Shows the cached interstitial ("shown"; "closed" when touched), or reports "failed" when
  // none is cached. A shown interstitial is no longer cached.
  void show(const std::string& location = kInterstitial);
  // Whether a placeholder is on screen.
  bool showing() const { return panel_ != nullptr; }
  // What a touch on the placeholder does: closes it; `click` opens the ad first ("clicked").
  void close();
  void click();

  // ---- scripting (tests, the settings file) ----
  // How later cache calls end.
  void set_cache_outcome(CacheOutcome outcome) { cache_outcome_ = outcome; }
  // Reads the "ads" entry of the settings' "services" section.
  void configure(const nlohmann::json& services);

  // Calls made, in order (never the signature).
  const ServiceLog& log() const { return log_; }
  // Closes any placeholder and forgets the listener, the cache, the script and the log.
  void reset();

 private:
  void emit(const std::string& type, const std::string& location, bool is_error = false);
  bool initialized_ = false;
  Listener listener_;
  CacheOutcome cache_outcome_ = CacheOutcome::Cached;
  std::set<std::string> cached_;
  std::string shown_location_;
  std::shared_ptr<Group> panel_;
  ServiceLog log_;
  std::shared_ptr<bool> alive_;
};

// The process's ad service.
Ads& ads();

}  // namespace platform::ads
