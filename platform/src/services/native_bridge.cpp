/*
 * Logs the calls made through the bridge with their arguments, hands actions to an offer wall and
 * posts the app's handlers to the runtime. The offer wall reports back through
 * native_tapjoy_action_update, which takes the same posting path as a purchase. A posted handler
 * runs later and first checks a weak pointer to alive_, so a reset or destroyed bridge silences
 * handlers still in the queue.
 */
#include "platform/native_bridge.hpp"

#include <cmath>
#include <sstream>

#include "platform/runtime.hpp"

namespace platform {

namespace {

// A level as the app passes it: a whole number without decimals.
std::string number_text(double v) {
  // Below 1e15 a whole double is exact and fits a long long, so 3.0 gives "3"; 2.5, infinities and
  // NaN go through the stream.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
    return std::to_string(static_cast<long long>(v));
  std::ostringstream out;
  out << v;
  return out.str();
}

}  // namespace

NativeBridge::NativeBridge(std::string device_id)
    : device_id_(std::move(device_id)),
      alive_(std::make_shared<bool>(true)),
      offer_wall_(
          std::make_unique<OfferWall>(device_id_, [this] { native_tapjoy_action_update(); })) {}
NativeBridge::~NativeBridge() = default;

void NativeBridge::init(const std::string& attribution_id) {
  log_.push_back({"init", {attribution_id}});
}

std::string NativeBridge::device_id() {
  log_.push_back({"device_id", {}});
  return device_id_;
}

void NativeBridge::kochava_event_send(const std::string& name, const std::string& value) {
  log_.push_back({"kochava_event_send", {name, value}});
}

void NativeBridge::tapjoy_action(std::function<void()> callback, const std::string& action,
                                 const std::string& value) {
  log_.push_back({"tapjoy_action", {callback ? "callback" : "none", action, value}});
  offer_wall_->action(action);
}

void NativeBridge::tapjoy_user_level(double level) {
  log_.push_back({"tapjoy_user_level", {number_text(level)}});
}

bool NativeBridge::native_tapjoy_purchase(const std::string& product_id) {
  log_.push_back({"native_tapjoy_purchase", {product_id}});
  if (!purchase_) return false;
  std::weak_ptr<bool> alive = alive_;
  // The task holds its own copy of the handler; true means that it was queued, not that it has
  // run.
  runtime().post([alive, fn = purchase_, product_id] {
    if (!alive.expired()) fn(product_id);
  });
  return true;
}

bool NativeBridge::native_tapjoy_action_update() {
  log_.push_back({"native_tapjoy_action_update", {}});
  if (!action_update_) return false;
  std::weak_ptr<bool> alive = alive_;
  runtime().post([alive, fn = action_update_] {
    if (!alive.expired()) fn();
  });
  return true;
}

void NativeBridge::reset() {
  // Replacing the token expires the weak pointers held by tasks already posted.
  alive_ = std::make_shared<bool>(true);
  purchase_ = nullptr;
  action_update_ = nullptr;
  log_.clear();
  offer_wall_->close();
}

}  // namespace platform
