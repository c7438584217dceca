/*
 * Routes attribution and offer-wall calls to a native bridge object or to the logging fallback.
 * The choice is kept in the current app's state and is made by the first call that needs it.
 * Purchases and action updates travel the other way, from the bridge through two callbacks into
 * the app's globals.
 */
#include "lib/library_android.hpp"

#include <spdlog/spdlog.h>

#include <memory>

#include "app.hpp"
#include "data.hpp"
#include "globals.hpp"
#include "lib/library_fallback.hpp"
#include "parameter.hpp"
#include "platform/device.hpp"
#include "platform/native_bridge.hpp"
#include "util/shop.hpp"

namespace app::lib::library_android {

namespace {

struct State {
  bool chosen = false;
  std::unique_ptr<platform::NativeBridge> native;  // null while the fallback serves
};

State& state() {
  return App::current().state<State>();
}

// The offer wall buys through the app's global, and only what the store lists.
void native_purchase(const std::string& product_id) {
  Globals& g = globals();
  const Data* data = app::data();
  // While no data is loaded the product cannot be looked up, so the purchase is refused just as an
  // unlisted one is.
  if (!data || !util::shop::is_listed(*data, product_id)) {
    spdlog::warn("offer wall: purchase of an unlisted product refused");
    return;
  }
  if (g.tapjoy_purchase) g.tapjoy_purchase(product_id);
}

void native_action_update() {
  if (globals().tapjoy_action_update) globals().tapjoy_action_update();
}

State& chosen() {
  State& s = state();
  if (!s.chosen) choose_library();
  return s;
}

}  // namespace

bool fallback_for(bool simulator, std::string_view model) {
  // Outside the simulator a model "iPad" gives the fallback, while an empty model gives the native
  // bridge.
  return simulator || model.starts_with("iP");
}

void choose_library() {
  State& s = state();
  s.chosen = true;
  if (fallback_for(platform::device::is_simulator(), platform::device::model())) {
    s.native.reset();
  } else {
    // A repeated call destroys the earlier bridge here, so a pointer obtained from bridge() must
    // not be kept across it.
    s.native = std::make_unique<platform::NativeBridge>(platform::device::device_id());
    s.native->set_tapjoy_purchase(native_purchase);
    s.native->set_tapjoy_action_update(native_action_update);
  }
  // The hook is set for the fallback too. It then yields nothing, and device_id_rule keeps the
  // platform's own id.
  app::set_native_device_id_hook([] { return device_id(); });
}

bool uses_fallback() {
  return !chosen().native;
}

platform::NativeBridge* bridge() {
  return chosen().native.get();
}

void init(const std::string& attribution_id) {
  if (auto* n = chosen().native.get())
    n->init(attribution_id);
  else
    library_fallback::init(attribution_id);
}

std::optional<std::string> device_id() {
  if (auto* n = chosen().native.get()) return n->device_id();
  return library_fallback::device_id();
}

void kochava_event_send(const std::string& name, const std::string& value) {
  if (auto* n = chosen().native.get())
    n->kochava_event_send(name, value);
  else
    library_fallback::kochava_event_send(name, value);
}

void tapjoy_action(std::function<void()> callback, const std::string& action,
                   const std::string& value) {
  if (auto* n = chosen().native.get())
    n->tapjoy_action(std::move(callback), action, value);
  else
    library_fallback::tapjoy_action(callback, action, value);
}

void tapjoy_user_level(double level) {
  if (auto* n = chosen().native.get())
    n->tapjoy_user_level(level);
  else
    library_fallback::tapjoy_user_level(level);
}

}  // namespace app::lib::library_android
