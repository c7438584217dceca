#pragma once
// The app's entry: prepares the outside services, the life-cycle and error handlers, the
// scenes, and goes to the start-up scene. The shell calls `start` once the loop is up.

#include <cstdint>
#include <exception>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace platform {
struct AppEvent;
namespace http {
struct NetworkEvent;
}
}  // namespace platform

namespace app {

// Starts the app and goes to "scene.init".
void start();

// The life-cycle handler: start and resume open the app-wide play session (game id 0),
// suspend closes the one kept.
void onSystemEvent(const platform::AppEvent& ev);
// Keeps the reply's `id_session` as the app-wide session id.
void session_id_success(const nlohmann::json& reply);
void session_id_fail(const platform::http::NetworkEvent& ev);
// The app-wide session id, once a `/session/start` reply named one.
std::optional<std::int64_t> session_id();

// Stores "Unhandled Client Error: <message>" under `error_last`; the error counts as handled.
void unhandled_error(const std::exception& e);

// Stops every app-wide listener registered so far (life cycle, unhandled errors).
void remove_app_listeners();

}  // namespace app
