/*
 * Logs each call at debug level and does nothing more, so callers need no case of their own for a
 * device without the bridge.
 */
#include "lib/library_fallback.hpp"

#include <spdlog/spdlog.h>

namespace app::lib::library_fallback {

void init(const std::string&) {
  spdlog::debug("init");
}

std::optional<std::string> device_id() {
  spdlog::debug("device_id");
  return std::nullopt;
}

void kochava_event_send(const std::string& name, const std::string& value) {
  spdlog::debug("library.kochava_event_send({}, {})", name, value);
}

void tapjoy_action(const std::function<void()>& callback, const std::string& action,
                   const std::string&) {
  // The callback is tested for presence but not run.
  spdlog::debug("library.tapjoy_action({}, {})", callback ? "callback" : "nil", action);
}

void tapjoy_user_level(double level) {
  spdlog::debug("library.tapjoy_user_level({})", level);
}

}  // namespace app::lib::library_fallback
