#pragma once
// The native bridge library of the Android editions (install attribution and the offer
// wall), as a layer of ours: every operation is recorded, and the native side's calls into the
// app (`tapjoy_purchase`, `tapjoy_action_update`) can be made by tests and by a developer key.
// The offer wall answers the video action with its offer panel (platform/offer_wall.hpp).

#include <functional>
#include <memory>
#include <string>

#include "platform/offer_wall.hpp"
#include "platform/system_services.hpp"

namespace platform {

class NativeBridge {
 public:
  using PurchaseHandler = std::function<void(const std::string& product_id)>;
  using ActionUpdateHandler = std::function<void()>;

  // `device_id` is the platform's device id, which `device_id()` hands back.
  explicit NativeBridge(std::string device_id);
  ~NativeBridge();
  NativeBridge(const NativeBridge&) = delete;
  NativeBridge& operator=(const NativeBridge&) = delete;

  // Starts the attribution service with its app id.
  void init(const std::string& attribution_id);
  // The device id: the same on every start of this installation.
  std::string device_id();
  // Sends an attribution event.
  void kochava_event_send(const std::string& name, const std::string& value);
  // Reports an offer-wall action, which may open the wall's offer; the callback is kept with
  // the call, not run.
  void tapjoy_action(std::function<void()> callback, const std::string& action,
                     const std::string& value);
  // Reports the player's level to the offer wall.
  void tapjoy_user_level(double level);

  // The app's globals that the native side calls.
  void set_tapjoy_purchase(PurchaseHandler handler) { purchase_ = std::move(handler); }
  void set_tapjoy_action_update(ActionUpdateHandler handler) {
    action_update_ = std::move(handler);
  }

  // The native side calling the app (tests, developer key): the call runs on the event thread
  // after this returns. False when the app registered no such function.
  bool native_tapjoy_purchase(const std::string& product_id);
  bool native_tapjoy_action_update();

  // The offer wall behind the offer-wall calls.
  OfferWall& offer_wall() { return *offer_wall_; }

  // Calls made, in order, including the native side's.
  const ServiceLog& log() const { return log_; }
  // Forgets the log and the app's functions, and closes the offer wall's panel.
  void reset();

 private:
  std::string device_id_;
  PurchaseHandler purchase_;
  ActionUpdateHandler action_update_;
  ServiceLog log_;
  std::shared_ptr<bool> alive_;
  std::unique_ptr<OfferWall> offer_wall_;
};

}  // namespace platform
