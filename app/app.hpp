#pragma once
// The app: one `App` owns everything that lives as long as the app does (the settings table,
// the globals, the session data record, the running header bar and each module's record), and
// `start` prepares the outside services, the life-cycle and error handlers and the scenes.
//
// Start-up builds one `App` once the platform is up and keeps it until the loop ends; a test
// fixture builds a fresh one per test. The free accessors (`parameter()`, `globals()` ...) reach
// the current one.

#include <cstdint>
#include <exception>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "globals.hpp"
#include "parameter.hpp"

namespace platform {
struct AppEvent;
namespace http {
struct NetworkEvent;
}
}  // namespace platform

namespace app {

struct Data;  // the session data record
namespace view::hud {
struct Hud;  // the header bar
}

class App {
 public:
  // Chooses the native bridge, builds the settings table for the device and stage the platform
  // reports and becomes the current app. Only one app exists at a time.
  App();
  // Drops every module record (newest first), then the header bar, the session record, the
  // globals and the settings table; afterwards there is no current app.
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The app being run; throws std::logic_error when none is built.
  static App& current();
  // Whether an app is built.
  static bool exists();

  Parameter& parameter() { return parameter_; }
  Globals& globals() { return globals_; }
  // The session data record; null until the start-up scene makes it.
  Data* data() const { return data_.get(); }
  // The session data record, made (empty) when there is none yet.
  Data& make_data();
  // The running header bar (the lobby's or the profile's); null when none runs.
  const std::shared_ptr<view::hud::Hud>& hudView() const { return hud_view_; }
  void set_hudView(std::shared_ptr<view::hud::Hud> bar) { hud_view_ = std::move(bar); }

  // The record of type `T` of one module, made on first use and kept until the app ends. Each
  // module keeps its own record type, so no two modules share one.
  template <class T>
  T& state();

 private:
  struct StateSlot {
    std::type_index type;
    void* record;
    void (*destroy)(void*);
  };
  void* find_state(std::type_index type) const;
  void drop_states();  // newest first

  Parameter parameter_;
  Globals globals_;
  std::unique_ptr<Data> data_;
  std::shared_ptr<view::hud::Hud> hud_view_;
  std::vector<StateSlot> states_;  // in the order they were made
};

template <class T>
T& App::state() {
  if (void* found = find_state(typeid(T))) return *static_cast<T*>(found);
  states_.reserve(states_.size() + 1);
  T* made = new T();
  states_.push_back({typeid(T), made, [](void* p) { delete static_cast<T*>(p); }});
  return *made;
}

// The running header bar of the current app; null when none runs.
const std::shared_ptr<view::hud::Hud>& hudView();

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

// Stops every app-wide listener registered so far: life cycle, unhandled errors, and the
// developer tools' keys and per-frame refresh.
void remove_app_listeners();

}  // namespace app
