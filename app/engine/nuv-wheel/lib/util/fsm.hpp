#pragma once
// A small event-driven state machine. States are names with one handler each. The owner raises
// events at any time and calls `update` once per frame: the update delivers the events raised
// since the previous update to the current state, changes state when a handler asks for it
// (telling the old state it is left and the new one it is entered), and lets the current state
// do its per-frame work. Events raised while an update runs always wait for the next update.

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace app::engine::nuv_wheel::lib::util::fsm {

using Json = nlohmann::json;

enum class Signal { ENTER, EVENT, UPDATE, LEAVE };
// "ENTER", "EVENT", "UPDATE" or "LEAVE".
const char* signal_name(Signal s);

struct Event {
  std::string id;
  Json data;  // null: no data
};

// The empty event, handed with every signal but EVENT.
inline const Event NO_EVENT{};
// A handler's result meaning that the state stays.
inline constexpr const char* NO_CHANGE = "NO_CHANGE";

class Machine;
// Called as (machine, a, b, signal, event, state_local, other state), where a and b are the two
// values given to `update` and the other state is the state just left (ENTER; the state itself
// at the very first update), the state about to be entered (LEAVE) or the state itself. Only the
// result of EVENT counts: another state's name changes to it, anything else keeps the state.
using Handler =
    std::function<std::optional<std::string>(Machine&, double a, double b, Signal, const Event&,
                                             Json& state_local, const std::string& other)>;

class Machine {
 public:
  // A machine in `initial_state` with no handlers and nothing queued. The state is sent ENTER
  // at the first update, not here.
  explicit Machine(std::string initial_state);

  // Drops every queued event.
  Machine& flush();
  // Sets the state's handler (an empty one removes it) and returns the one it replaced (empty
  // when the state had none).
  Handler handle(const std::string& state, Handler handler);
  // Queues an event for the next update; with `reset`, first drops the events already queued.
  Machine& notify(std::string id, Json data = nullptr, bool reset = false);
  // One step: delivers the queued events, changing states as the handlers ask, then UPDATE.
  // Without a handler for the current state it does nothing and the events stay queued.
  void update(double a, double b);

  std::string current_state;
  std::int64_t update_count = 0;  // completed updates
  std::size_t event_count = 0;    // events queued for the next update
  Json state_local = Json::object();
  std::map<std::string, Handler> state_table;
  std::vector<Event> event_store0, event_store1;
  int event_store_r = 0, event_store_w = 1;  // which list is read next and which is written
  bool debug_enabled = false;
  // Where the progress lines go while debug_enabled (the log when empty).
  std::function<void(const std::string&)> debug_print;

 private:
  std::vector<Event>& store(int which) { return which == 0 ? event_store0 : event_store1; }
  bool has_handler(const std::string& state) const;
  std::optional<std::string> call(const std::string& state, double a, double b, Signal s,
                                  const Event& ev, const std::string& other);
  void debug(const std::string& line) const;
};

}  // namespace app::engine::nuv_wheel::lib::util::fsm
