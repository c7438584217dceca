/*
 * Drives the wheel's state machine one update at a time and compares the exact list of handler
 * calls with the expected one. Trace builds handlers that log into a list and answer from a table,
 * so a test sets up a Machine, queues events with notify, calls update and reads the log. Several
 * tests run a first update and clear the log, which keeps the initial ENTER out of the comparison.
 * The others look at the queue's counters, the scratch record and states that have no handler.
 */
#include "engine/nuv-wheel/lib/util/fsm.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::engine::nuv_wheel::lib::util::fsm::Event;
using app::engine::nuv_wheel::lib::util::fsm::Handler;
using app::engine::nuv_wheel::lib::util::fsm::Json;
using app::engine::nuv_wheel::lib::util::fsm::Machine;
using app::engine::nuv_wheel::lib::util::fsm::NO_CHANGE;
using app::engine::nuv_wheel::lib::util::fsm::Signal;
using app::engine::nuv_wheel::lib::util::fsm::signal_name;

// Records every handler call as "STATE SIGNAL [event] (other)" and answers events from a
// table of event id -> result.
struct Trace {
  std::vector<std::string> calls;

  // The returned handler holds its own copies of name, answers and also, but just the address of
  // this Trace, so the Trace must outlive every call made through it. The tests that use one
  // declare it before the Machine, so it is destroyed after it.
  Handler state(const std::string& name, std::map<std::string, std::string> answers = {},
                std::function<void(Machine&, Signal, const Event&)> also = {}) {
    return [this, name, answers, also](Machine& m, double, double, Signal s, const Event& e, Json&,
                                       const std::string& other) -> std::optional<std::string> {
      std::string line = name + " " + signal_name(s);
      if (s == Signal::EVENT) line += " " + e.id;
      line += " (" + other + ")";
      calls.push_back(line);
      // Runs after the call is logged and before the answer is looked up, so a test can raise
      // events from inside a handler.
      if (also) also(m, s, e);
      // The key is the event's id for an EVENT and the signal's name otherwise: {"E1", "B"}
      // answers event E1 with B, {"UPDATE", "B"} answers an UPDATE.
      if (auto it = answers.find(s == Signal::EVENT ? e.id : signal_name(s)); it != answers.end())
        return it->second;
      return std::nullopt;
    };
  }
};

using Calls = std::vector<std::string>;

TEST(WheelFsm, FirstUpdateEntersThenDeliversQueuedEventsInOrderThenUpdates) {
  Trace t;
  Machine m("A");
  m.handle("A", t.state("A"));
  m.notify("E1").notify("E2");
  EXPECT_EQ(m.event_count, 2u);
  m.update(0, 0);
  EXPECT_EQ(t.calls, (Calls{"A ENTER (A)", "A EVENT E1 (A)", "A EVENT E2 (A)", "A UPDATE (A)"}));
  EXPECT_EQ(m.update_count, 1);
  EXPECT_EQ(m.event_count, 0u);
  t.calls.clear();
  m.update(0, 0);
  EXPECT_EQ(t.calls, (Calls{"A UPDATE (A)"}));
}

TEST(WheelFsm, AnEventRaisedDuringAnUpdateWaitsForTheNextOne) {
  Trace t;
  Machine m("A");
  m.handle("A", t.state("A", {}, [](Machine& mm, Signal s, const Event& e) {
    if (s == Signal::EVENT && e.id == "E1") mm.notify("LATER");
    // The counter still reads 0 while the first UPDATE runs and 1 during the second, so
    // FROM_UPDATE is raised once.
    if (s == Signal::UPDATE && mm.update_count == 0) mm.notify("FROM_UPDATE");
  }));
  m.notify("E1");
  m.update(0, 0);
  EXPECT_EQ(t.calls, (Calls{"A ENTER (A)", "A EVENT E1 (A)", "A UPDATE (A)"}));
  EXPECT_EQ(m.event_count, 2u);
  t.calls.clear();
  m.update(0, 0);
  EXPECT_EQ(t.calls, (Calls{"A EVENT LATER (A)", "A EVENT FROM_UPDATE (A)", "A UPDATE (A)"}));
}

TEST(WheelFsm, AChangeLeavesEntersAndSendsTheRestToTheNewState) {
  Trace t;
  Machine m("A");
  m.handle("A", t.state("A", {{"E1", "B"}}));
  m.handle("B", t.state("B"));
  m.update(0, 0);
  t.calls.clear();
  m.notify("E1").notify("E2");
  m.update(0, 0);
  // LEAVE is told where the machine goes (B) and ENTER where it came from (A). The new state gets
  // an UPDATE straight after its ENTER, then the remaining event E2, then the closing UPDATE, so
  // one update call sends B two of them.
  EXPECT_EQ(t.calls, (Calls{"A EVENT E1 (A)", "A LEAVE (B)", "B ENTER (A)", "B UPDATE (B)",
                            "B EVENT E2 (B)", "B UPDATE (B)"}));
  EXPECT_EQ(m.current_state, "B");
}

TEST(WheelFsm, StayingResultsCauseNoLeaveOrEnter) {
  // Its own name, NO_CHANGE and nothing all keep the state.
  for (const std::string& result : {std::string("A"), std::string(NO_CHANGE)}) {
    Trace t;
    Machine m("A");
    m.handle("A", t.state("A", {{"E", result}}));
    m.update(0, 0);
    t.calls.clear();
    m.notify("E");
    m.update(0, 0);
    EXPECT_EQ(t.calls, (Calls{"A EVENT E (A)", "A UPDATE (A)"})) << result;
    EXPECT_EQ(m.current_state, "A");
  }
}

TEST(WheelFsm, OnlyEventResultsChangeTheState) {
  Trace t;
  Machine m("A");
  // These keys are signal names, so the handler does answer B to ENTER and UPDATE; the machine has
  // to ignore both answers.
  m.handle("A", t.state("A", {{"UPDATE", "B"}, {"ENTER", "B"}}));
  m.handle("B", t.state("B"));
  m.update(0, 0);
  m.update(0, 0);
  EXPECT_EQ(m.current_state, "A");
  EXPECT_EQ(t.calls, (Calls{"A ENTER (A)", "A UPDATE (A)", "A UPDATE (A)"}));
}

TEST(WheelFsm, NotifyWithResetKeepsOnlyTheNewEvent) {
  Trace t;
  Machine m("A");
  m.handle("A", t.state("A"));
  // The trailing true empties the queue before E3 goes in, so E1 and E2 are lost; Json(7) is the
  // event's payload.
  m.notify("E1").notify("E2").notify("E3", Json(7), true);
  EXPECT_EQ(m.event_count, 1u);
  m.update(0, 0);
  EXPECT_EQ(t.calls, (Calls{"A ENTER (A)", "A EVENT E3 (A)", "A UPDATE (A)"}));
}

TEST(WheelFsm, HandleReturnsTheHandlerItReplaced) {
  Trace t;
  Machine m("A");
  EXPECT_FALSE(m.handle("A", t.state("first")));
  Handler before = m.handle("A", t.state("second"));
  ASSERT_TRUE(before);
  Json local;
  // Calling the returned handler directly shows which one it is: the log says "first", although
  // "second" is now installed.
  before(m, 0, 0, Signal::UPDATE, app::engine::nuv_wheel::lib::util::fsm::NO_EVENT, local, "A");
  EXPECT_EQ(t.calls, (Calls{"first UPDATE (A)"}));
  // A null handler removes the entry and returns the one that was there, so the second removal has
  // nothing to return.
  EXPECT_TRUE(m.handle("A", nullptr));
  EXPECT_FALSE(m.handle("A", nullptr));
}

TEST(WheelFsm, WithoutAHandlerNothingHappensAndEventsStayQueued) {
  Trace t;
  std::vector<std::string> printed;
  Machine m("A");
  m.debug_enabled = true;
  m.debug_print = [&](const std::string& line) { printed.push_back(line); };
  m.notify("E1");
  m.update(0, 0);
  // The update gives up before it counts itself or touches the queue, which is why E1 is still
  // delivered once a handler exists.
  EXPECT_EQ(m.update_count, 0);
  EXPECT_EQ(m.event_count, 1u);
  EXPECT_EQ(printed, (Calls{"FSM: No handler for state A"}));
  m.handle("A", t.state("A"));
  m.update(0, 0);
  EXPECT_EQ(t.calls, (Calls{"A ENTER (A)", "A EVENT E1 (A)", "A UPDATE (A)"}));
}

TEST(WheelFsm, AChangeToAStateWithoutHandlerStopsTheUpdateAndDropsTheRest) {
  Trace t;
  std::vector<std::string> printed;
  Machine m("A");
  m.debug_enabled = true;
  m.debug_print = [&](const std::string& line) { printed.push_back(line); };
  m.handle("A", t.state("A", {{"GO", "NOWHERE"}}));
  m.notify("GO").notify("LOST");
  m.update(0, 0);
  // There is no LEAVE here: the target's handler is looked up before the current state is left, so
  // A stays current.
  EXPECT_EQ(t.calls, (Calls{"A ENTER (A)", "A EVENT GO (A)"}));
  EXPECT_EQ(m.current_state, "A");
  EXPECT_EQ(m.update_count, 0);
  EXPECT_EQ(printed,
            (Calls{"FSM: Sending event GO to state A", "FSM: No handler for state NOWHERE"}));
  // The first update did not complete, so the next one enters again with a fresh scratch record.
  t.calls.clear();
  // A leftover planted by hand; the repeated ENTER has to start from an empty record and so wipes
  // it.
  m.state_local["left"] = 1;
  m.update(0, 0);
  EXPECT_EQ(t.calls, (Calls{"A ENTER (A)", "A UPDATE (A)"}));
  EXPECT_TRUE(m.state_local.empty());
}

TEST(WheelFsm, EachEnterGetsAFreshScratchRecordAndTheUpdateValues) {
  Machine m("A");
  std::vector<std::pair<double, double>> seen;
  m.handle("A",
           [&](Machine&, double a, double b, Signal s, const Event&, Json& local,
               const std::string&) -> std::optional<std::string> {
             if (s == Signal::ENTER) {
               EXPECT_TRUE(local.empty());
               local["mine"] = true;
             }
             if (s == Signal::UPDATE) seen.emplace_back(a, b);
             // Returned for every signal, yet the first update stays in A because just an event's
             // answer counts. Event X then moves the machine to B.
             return "B";
           });
  m.handle("B",
           [&](Machine&, double, double, Signal s, const Event&, Json& local,
               const std::string&) -> std::optional<std::string> {
             if (s == Signal::ENTER) {
               EXPECT_TRUE(local.empty());
             }
             return std::nullopt;
           });
  m.update(1.5, 0.25);
  m.notify("X");
  m.update(2, 0.5);
  EXPECT_EQ(m.current_state, "B");
  // The second update leaves A on X before A gets an UPDATE, so the pair (2, 0.5) never reaches
  // this handler.
  EXPECT_EQ(seen, (std::vector<std::pair<double, double>>{{1.5, 0.25}}));
}

TEST(WheelFsm, FlushDropsEverythingQueued) {
  Trace t;
  Machine m("A");
  m.handle("A", t.state("A"));
  m.notify("E1").notify("E2");
  m.flush();
  EXPECT_EQ(m.event_count, 0u);
  // A flush also puts the read and write positions back to 0 and 1, whatever had been queued.
  EXPECT_EQ(m.event_store_r, 0);
  EXPECT_EQ(m.event_store_w, 1);
  m.update(0, 0);
  EXPECT_EQ(t.calls, (Calls{"A ENTER (A)", "A UPDATE (A)"}));
}

}  // namespace
