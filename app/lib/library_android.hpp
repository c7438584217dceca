#pragma once
// The native bridge library: install attribution and the offer wall on Android and Amazon
// devices. In the simulator and on devices whose model begins with "iP" the no-op fallback
// stands in. Each operation forwards its arguments unchanged and returns what the library
// returns.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class NativeBridge;
}

namespace app::lib::library_android {

// Picks the native library or the fallback from the device; done once when first needed, and
// again on each call (a new device configuration). Installs the native side's entries
// (`tapjoy_purchase`, `tapjoy_action_update`) and the Android device id source of the
// settings table, so call it before the settings table is first read.
void choose_library();
// Whether the fallback serves (simulator, or a model name beginning with "iP").
bool uses_fallback();
// The fallback rule.
bool fallback_for(bool simulator, std::string_view model);
// The native library while it serves (tests and the developer key drive its native side),
// else null.
platform::NativeBridge* bridge();

void init(const std::string& attribution_id);
// The device id on Android; nothing from the fallback.
std::optional<std::string> device_id();
void kochava_event_send(const std::string& name, const std::string& value);
void tapjoy_action(std::function<void()> callback, const std::string& action,
                   const std::string& value);
void tapjoy_user_level(double level);

}  // namespace app::lib::library_android
