/*
 * Runs a state machine whose states are named handlers and whose input is a queue of events.
 * notify() queues events and update() delivers them; a handler answers an EVENT with the name of
 * the next state, or with no change. Two stores take turns, so events queued by a handler during
 * an update wait for the next one. Each state gets a fresh local record on entry.
 */
#include "engine/nuv-wheel/lib/util/fsm.hpp"

#include <iostream>

namespace app::engine::nuv_wheel::lib::util::fsm {

const char* signal_name(Signal s) {
  switch (s) {
    case Signal::ENTER:
      return "ENTER";
    case Signal::EVENT:
      return "EVENT";
    case Signal::UPDATE:
      return "UPDATE";
    case Signal::LEAVE:
      return "LEAVE";
  }
  return "";
}

Machine::Machine(std::string initial_state) : current_state(std::move(initial_state)) {}

Machine& Machine::flush() {
  event_store0.clear();
  event_store1.clear();
  event_count = 0;
  event_store_r = 0;
  event_store_w = 1;
  return *this;
}

Handler Machine::handle(const std::string& state, Handler handler) {
  Handler before;
  // The old handler is moved out and returned, so a caller can put it back later. Passing an empty
  // handler just removes the state.
  if (auto it = state_table.find(state); it != state_table.end()) {
    before = std::move(it->second);
    state_table.erase(it);
  }
  if (handler) state_table.emplace(state, std::move(handler));
  return before;
}

Machine& Machine::notify(std::string id, Json data, bool reset) {
  auto& w = store(event_store_w);
  // Drops only events still waiting in the write store; those being delivered are in the other
  // one.
  if (reset) w.clear();
  w.push_back({std::move(id), std::move(data)});
  event_count = w.size();
  return *this;
}

bool Machine::has_handler(const std::string& state) const {
  auto it = state_table.find(state);
  return it != state_table.end() && it->second;
}

std::optional<std::string> Machine::call(const std::string& state, double a, double b, Signal s,
                                         const Event& ev, const std::string& other) {
  auto it = state_table.find(state);
  if (it == state_table.end() || !it->second) return std::nullopt;
  // A copy: the handler may replace or remove itself while it runs.
  Handler h = it->second;
  return h(*this, a, b, s, ev, state_local, other);
}

void Machine::debug(const std::string& line) const {
  if (!debug_enabled) return;
  if (debug_print)
    debug_print(line);
  else
    std::cerr << line << '\n';
}

void Machine::update(double a, double b) {
  // Returning before the stores swap keeps the queued events for a later update.
  if (!has_handler(current_state)) {
    debug("FSM: No handler for state " + current_state);
    return;
  }
  // With the write store at 1, this update reads store 1 and handlers write to store 0.
  const int read = event_store_w;
  const std::size_t n = event_count;
  event_store_r = read;
  event_store_w = 1 - read;
  store(event_store_w).clear();
  event_count = 0;

  // Only the first update enters the initial state; later states are entered by the transition
  // below.
  if (update_count == 0) {
    state_local = Json::object();
    const std::string self = current_state;
    call(self, a, b, Signal::ENTER, NO_EVENT, self);
  }

  std::size_t next = 0;
  for (;;) {
    bool changed = false;
    // Bounded by the list as well: a handler's flush empties it.
    while (!changed && next < n && next < store(read).size()) {
      // Copied, because a handler that flushes would destroy the event it was given.
      const Event ev = store(read)[next++];
      const std::string state = current_state;
      debug("FSM: Sending event " + ev.id + " to state " + state);
      const auto result = call(state, a, b, Signal::EVENT, ev, state);
      if (!result || *result == NO_CHANGE || *result == state) continue;
      const std::string target = *result;
      // Checked before LEAVE, so a state is not left for a target that cannot run.
      if (!has_handler(target)) {
        debug("FSM: No handler for state " + target);
        return;
      }
      debug("FSM: Changing state from " + state + " to " + target);
      call(state, a, b, Signal::LEAVE, NO_EVENT, target);
      current_state = target;
      // Cleared between the two signals: LEAVE still sees the old state's record, ENTER starts
      // with an empty one.
      state_local = Json::object();
      call(target, a, b, Signal::ENTER, NO_EVENT, state);
      changed = true;
    }
    const std::string state = current_state;
    // UPDATE follows every transition, then the remaining events go to the new state. If one event
    // moves A to B, B gets ENTER, UPDATE and, on the closing pass, a second UPDATE.
    call(state, a, b, Signal::UPDATE, NO_EVENT, state);
    if (!changed) break;
  }
  ++update_count;
}

}  // namespace app::engine::nuv_wheel::lib::util::fsm
