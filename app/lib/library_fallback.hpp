#pragma once
// The stand-in for the native bridge library where there is none (the simulator, Apple
// devices): every operation only writes a debug line.

#include <functional>
#include <optional>
#include <string>

namespace app::lib::library_fallback {

// Writes "init".
void init(const std::string& attribution_id);
// Writes "device_id" and gives nothing.
std::optional<std::string> device_id();
// Writes "library.kochava_event_send(<name>, <value>)".
void kochava_event_send(const std::string& name, const std::string& value);
// Writes "library.tapjoy_action(<callback>, <action>)".
void tapjoy_action(const std::function<void()>& callback, const std::string& action,
                   const std::string& value);
// Writes "library.tapjoy_user_level(<level>)".
void tapjoy_user_level(double level);

}  // namespace app::lib::library_fallback
