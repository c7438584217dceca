/*
 * Simulates an interstitial ad service with a placeholder panel and a configurable cache outcome.
 * After init(), cache() marks a location as ready, show() uses that mark up and opens the panel,
 * and a touch or the Open button leads to close(). Calls are written to log_, while results reach
 * the listener later as events posted to the runtime.
 */
#include "platform/ads.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "platform_parts.hpp"
#include "system_services_panel.hpp"

namespace platform::ads {

Ads::Ads() : alive_(std::make_shared<bool>(true)) {}
Ads::~Ads() {
  // The placeholder's touches point here. (At process exit the stage may be gone already.)
  if (panel_ && panel_->parent()) panel_->remove_self();
}

Ads& ads() {
  return detail::need(Platform::current().parts().ads, "ads");
}

void Ads::emit(const std::string& type, const std::string& location, bool is_error) {
  if (!listener_) return;
  Event ev;
  ev.type = type;
  ev.location = location;
  ev.is_error = is_error;
  // The queued event holds only a weak reference, so it is dropped if this object is destroyed or
  // reset() before it runs. The listener is copied, so a later init() does not redirect events
  // already queued.
  std::weak_ptr<bool> alive = alive_;
  runtime().post([alive, listener = listener_, ev] {
    if (!alive.expired()) listener(ev);
  });
}

void Ads::init(const std::string& app_id, const std::string&, Listener listener) {
  log_.push_back({"init", {app_id}});
  initialized_ = true;
  listener_ = std::move(listener);
}

void Ads::start_session(const std::string& app_id, const std::string&) {
  log_.push_back({"start_session", {app_id}});
}

void Ads::cache(const std::string& location) {
  log_.push_back({"cache", {location}});
  // Before init() the call is logged but has no other effect and sends no event.
  if (!initialized_) return;
  if (cache_outcome_ == CacheOutcome::Failed) {
    emit("failed", location, true);
    return;
  }
  cached_.insert(location);
  emit("cached", location);
}

bool Ads::has_cached(const std::string& location) const {
  return cached_.count(location) != 0;
}

void Ads::show(const std::string& location) {
  log_.push_back({"show", {location}});
  if (!initialized_) return;
  // The order matters: while a panel is open the erase is skipped, so the cached ad survives the
  // failed show. Otherwise the erase consumes it, and the next show needs a new cache().
  if (panel_ || !cached_.erase(location)) {
    emit("failed", location, true);
    return;
  }
  shown_location_ = location;
  service_panel::PanelLayout layout;
  layout.name = "ads.interstitial";
  layout.message = "Interstitial (" + location + "). Touch to close.";
  layout.full_screen = true;
  layout.buttons.push_back({"Open", [this] { click(); }});
  layout.on_touch = [this] { close(); };
  panel_ = service_panel::show(std::move(layout));
  emit("shown", location);
}

void Ads::close() {
  // Makes a repeated close harmless, for example a touch that arrives after click() has closed the
  // panel.
  if (!panel_) return;
  panel_->remove_self();
  panel_.reset();
  log_.push_back({"close", {shown_location_}});
  emit("closed", shown_location_);
}

void Ads::click() {
  if (!panel_) return;
  log_.push_back({"click", {shown_location_}});
  emit("clicked", shown_location_);
  // Queued after "clicked", so a click yields both events.
  close();
}

void Ads::configure(const nlohmann::json& services) {
  // Absent or wrongly typed sections leave the current outcome unchanged; {"ads": {"cache":
  // "failed"}} makes later cache() calls fail.
  if (!services.is_object()) return;
  auto it = services.find("ads");
  if (it == services.end() || !it->is_object()) return;
  if (auto c = it->find("cache"); c != it->end() && c->is_string()) {
    const std::string v = c->get<std::string>();
    if (v == "cached")
      cache_outcome_ = CacheOutcome::Cached;
    else if (v == "failed")
      cache_outcome_ = CacheOutcome::Failed;
    else
      spdlog::warn("services.ads.cache: unknown outcome {}", v);
  }
}

void Ads::reset() {
  if (panel_) panel_->remove_self();
  panel_.reset();
  // Replacing the token expires the old one, which drops events still queued. The panel goes
  // without a "closed" event.
  alive_ = std::make_shared<bool>(true);
  initialized_ = false;
  listener_ = nullptr;
  cache_outcome_ = CacheOutcome::Cached;
  cached_.clear();
  shown_location_.clear();
  log_.clear();
}

}  // namespace platform::ads
