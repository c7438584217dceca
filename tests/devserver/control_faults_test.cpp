// Faults by rate on the game operations: each kind on a slot play and a blackjack deal (whether
// the play ran, and a resend answered from the kept reply with one debit), a held reply beside
// another request, the rates and their sequence under a seed, and turning them off.

#include <atomic>
#include <map>

#include "fixture.hpp"

namespace devserver::test {
namespace {

// Turns faults on by rate through /_control/faults, sends plays that carry a request id, and reads
// the round log to tell what the server did from what the client saw. The two can differ: a play
// may be committed although its connection closed without a reply. The tests share one player, and
// the log position noted in set-up keeps the credits it was given out of later reads. A resend
// needs the faults turned off first, since at a rate of 1.0 it would be hit as well.
constexpr const char* kDevice = "faulty";

struct KindCase {
  const char* kind;
  bool runs;        // the operation ran and committed before the fault
  bool answered;    // the client gets a status line and a body
  int status;       // when answered
  bool json_reply;  // the body is JSON
};

// The first three kinds leave the play unrun; the other five spoil or hold back the reply of a
// play that is already committed. Timeout counts as answered because the test holds it for 300 ms
// while the client waits 10 s. Where nothing is answered, status and json_reply are not read.
constexpr KindCase kKinds[] = {
    {"error", false, true, 500, true},  {"non_json", false, true, 200, false},
    {"drop", false, false, 0, false},   {"slow", true, true, 200, true},
    {"timeout", true, true, 200, true}, {"cut", true, false, 0, false},
    {"lost", true, false, 0, false},    {"garbled", true, true, 200, false},
};

struct PlayCase {
  const char* path;
  json body;
  std::int64_t stake;
};

PlayCase slot_play() {
  return {"/slot_play", {{"id", kDevice}, {"id_game", 1}, {"line_bet", 1}, {"lines", 25}}, 25};
}
PlayCase blackjack_deal() {
  return {"/blackjack_play",
          {{"id", kDevice}, {"id_game", 11}, {"action", "deal"}, {"bet_index", 1}},
          0};
}

class ControlFaults : public ServerTest {
 protected:
  // The credits must be set before the log is read: that call adds the entry whose seq becomes
  // since_, and back() needs a log that is not empty.
  void SetUp() override {
    ServerTest::SetUp();
    set_player(kDevice, {{"credits", 100000}});
    since_ = rounds(0).back()["seq"].get<std::int64_t>();
  }
  // Returns the state the server reports after the change; an empty object changes nothing and so
  // only reads it. Settings that should be refused go through post() instead, because this helper
  // expects success.
  json faults(const json& body) {
    const Reply r = post("/_control/faults", body);
    EXPECT_EQ(r.code(), "success") << r.body;
    return r.data;
  }
  // The log after the fixture's own credits, or after `since`.
  json rounds(std::optional<std::int64_t> since = std::nullopt) {
    // The bound is exclusive: given the seq of the third of five entries, the last two come back.
    // Passing 0 reads from the start, the set-up entry included.
    return call("/_control/rounds", {{"id", kDevice}, {"since", since.value_or(since_)}})["rounds"];
  }
  std::int64_t since_ = 0;
  std::int64_t credits() { return player(kDevice)["credits"].get<std::int64_t>(); }
  // A request as the client's transport sends it; no result when the connection closed.
  httplib::Result send(const PlayCase& play, const std::string& request_id,
                       std::chrono::milliseconds read_timeout = std::chrono::seconds(10)) {
    auto cli = client(read_timeout);
    return cli.Post(play.path, {{"X-Request-Id", request_id}}, play.body.dump(),
                    "application/json");
  }
};

class ControlFaultsKinds : public ControlFaults,
                           public ::testing::WithParamInterface<std::tuple<KindCase, bool>> {};

// Plays once under a certain fault, then resends the same request id with the faults off. If the
// first play ran, the resend is answered from the kept reply and counted as a repeat; if not, the
// resend is the first run. Both ways the log ends with one entry.
TEST_P(ControlFaultsKinds, RunOrNotAndAResendIsAnsweredOnceWithOneDebit) {
  const auto& [kind, table_game] = GetParam();
  const PlayCase play = table_game ? blackjack_deal() : slot_play();
  const std::int64_t before = credits();
  faults({{"paths", {play.path}},
          {"rates", {{kind.kind, 1.0}}},
          {"seed", 3},
          {"slow_ms", {10, 20}},
          {"hold_ms", 300}});

  const auto first = send(play, "rid-1", std::chrono::seconds(10));
  if (kind.answered) {
    ASSERT_TRUE(first) << httplib::to_string(first.error());
    EXPECT_EQ(first->status, kind.status);
    EXPECT_EQ(!json::parse(first->body, nullptr, false).is_discarded(), kind.json_reply)
        << first->body;
  } else {
    EXPECT_FALSE(first) << first->status << " " << first->body;
  }
  const json after_first = rounds();
  ASSERT_EQ(after_first.size(), kind.runs ? 1u : 0u) << after_first.dump();

  const json state = faults({{"off", true}});
  // The path is appended as one token, slash included, so this reads injected, then "/slot_play",
  // then the kind. A count of 1 also shows that the client did not send the play again by itself.
  EXPECT_EQ(state.value("/injected"_json_pointer / play.path / kind.kind, 0), 1) << state.dump();

  const auto resend = send(play, "rid-1");
  ASSERT_TRUE(resend);
  ASSERT_EQ(resend->status, 200);
  const json reply = json::parse(resend->body);
  EXPECT_EQ(reply["code"], "success");
  const json log = rounds();
  ASSERT_EQ(log.size(), 1u) << log.dump();
  EXPECT_EQ(log[0]["request_id"], "rid-1");
  EXPECT_EQ(log[0]["repeats"], kind.runs ? 1 : 0);
  EXPECT_EQ(log[0]["credits_before"], before);
  EXPECT_EQ(log[0]["credits_after"], credits());
  const json& record = table_game ? reply : reply["results"];
  EXPECT_EQ(record.value("/player/credits"_json_pointer, json()), credits()) << reply.dump();
  if (!table_game) {
    EXPECT_EQ(log[0]["stake"], play.stake);
    // From 100000 credits a play without a win ends at 99975; a second debit would give 99950.
    EXPECT_EQ(credits(), before - play.stake + log[0]["win"].get<std::int64_t>());
  }
}

INSTANTIATE_TEST_SUITE_P(ControlFaults, ControlFaultsKinds,
                         ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).kind) +
                                  (std::get<1>(info.param) ? "_blackjack" : "_slot");
                         });

TEST_F(ControlFaults, AHeldReplyDoesNotDelayAnotherRequest) {
  // The 4 s hold has to outlast both the wait for the commit and the player request below, or
  // held_done could be set before it is checked.
  faults({{"paths", {"/slot_play"}}, {"rates", {{"timeout", 1.0}}}, {"hold_ms", 4000}});
  std::atomic<bool> held_done{false};
  std::thread held([&] {
    const auto r = send(slot_play(), "held", std::chrono::seconds(20));
    EXPECT_TRUE(r);
    held_done = true;
  });
  // Wait until the held play has committed, then ask for something else.
  for (int i = 0; i < 2000 && rounds().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(rounds().size(), 1u);
  const json p = player(kDevice);
  EXPECT_FALSE(held_done) << "the held reply came before the other request was answered";
  EXPECT_EQ(p["credits"], rounds()[0]["credits_after"]);
  held.join();
  EXPECT_TRUE(held_done);
}

TEST_F(ControlFaults, RatesHoldOverManySeededDrawsAndASeedRepeatsItsSequence) {
  const json rates = {{"timeout", 0.02}, {"slow", 0.05}, {"error", 0.02}, {"non_json", 0.02},
                      {"drop", 0.01},    {"cut", 0.01},  {"lost", 0.01},  {"garbled", 0.01}};
  // /ping is a game operation that reads only, so that 10,000 of them are cheap; only the
  // before-kinds answer in its place, the others spoil a reply that ran, so the pauses are off.
  const auto draw = [&](std::uint64_t seed) {
    faults({{"paths", {"/ping"}}, {"rates", rates}, {"seed", seed}, {"hold_ms", 0}});
    // One character a request, as the client sees it. Drop, cut and lost look alike here, as do
    // non_json and garbled, so the tallies by kind come from the server's counts.
    std::string sequence;
    auto cli = client(std::chrono::seconds(10));
    for (int i = 0; i < 10000; ++i) {
      const auto r = cli.Get("/ping");
      if (!r) {
        sequence += 'x';
      } else if (r->status == 500) {
        sequence += 'e';
      } else if (json::parse(r->body, nullptr, false).is_discarded()) {
        sequence += 'n';
      } else {
        sequence += '.';
      }
    }
    return std::pair{sequence, faults(json::object())["injected"]["/ping"]};
  };
  const auto [first, counts] = draw(42);
  const double n = 10000;
  for (const auto& [kind, rate] : rates.items()) {
    const double expected = rate.get<double>() * n;
    // Standard deviation of a binomial count: at 0.02 over 10000 draws 200 are expected, sd is
    // sqrt(200 * 0.98) = 14, and 143 to 257 pass.
    const double sd = std::sqrt(expected * (1 - rate.get<double>()));
    const double got = counts.value(kind, 0);
    EXPECT_NEAR(got, expected, 4 * sd + 1) << kind;
  }
  const auto [again, counts_again] = draw(42);
  EXPECT_EQ(first, again);
  // The counts add up across settings, so the second run's share is the difference: 200 after the
  // first run has to read 400 after the second.
  for (const auto& [kind, count] : counts.items())
    EXPECT_EQ(counts_again[kind].get<int>() - count.get<int>(), count.get<int>()) << kind;
  const auto [other, counts_other] = draw(43);
  EXPECT_NE(first, other);
}

TEST_F(ControlFaults, OffStopsThemAndEmptyReadsWithoutChanging) {
  faults({{"paths", "*"}, {"rates", {{"error", 1.0}}}});
  EXPECT_EQ(post("/slot_play", slot_play().body).status, 500);
  // Control calls and assets are never faulted.
  EXPECT_EQ(post("/_control/player", {{"id", kDevice}}).code(), "success");
  const json read = faults(json::object());
  EXPECT_TRUE(read["on"].get<bool>());
  EXPECT_EQ(read["paths"], "*");
  EXPECT_EQ(read["injected"]["/slot_play"]["error"], 1);
  faults({{"off", true}});
  EXPECT_EQ(post("/slot_play", slot_play().body).code(), "success");
  EXPECT_EQ(faults(json::object())["injected"]["/slot_play"]["error"], 1);
}

TEST_F(ControlFaults, BadSettingsAreRefused) {
  // Each body breaks one rule: an unknown kind, a rate above 1, rates that sum to 1.2, a control
  // path, a range with its ends reversed, off given as false, and an unknown key.
  for (const json& body : {json{{"rates", {{"melt", 0.1}}}}, json{{"rates", {{"error", 1.5}}}},
                           json{{"rates", {{"error", 0.6}, {"drop", 0.6}}}},
                           json{{"paths", {"/_control/player"}}, {"rates", {{"error", 0.1}}}},
                           json{{"rates", {{"error", 0.1}}}, {"slow_ms", {50, 10}}},
                           json{{"off", false}}, json{{"rates", {{"error", 0.1}}}, {"extra", 1}}}) {
    EXPECT_EQ(post("/_control/faults", body).status, 400) << body.dump();
  }
}

TEST_F(ControlFaults, ControlCallsThatMoveCreditsAreInTheLogAndTheChainHolds) {
  call("/slot_play", slot_play().body);
  set_player(kDevice, {{"credits", 5000}});
  call("/_control/offer_wall", {{"id", kDevice}, {"reward", 70}});
  call("/slot_play", slot_play().body);
  const json log = rounds(0);
  // The fixture's own credits first.
  ASSERT_EQ(log.size(), 5u) << log.dump();
  EXPECT_EQ(log[0]["path"], "/_control/player");
  EXPECT_EQ(log[1]["path"], "/slot_play");
  EXPECT_EQ(log[2]["path"], "/_control/player");
  EXPECT_EQ(log[2]["credits_after"], 5000);
  EXPECT_EQ(log[3]["path"], "/_control/offer_wall");
  EXPECT_EQ(log[3]["credits_after"], 5070);
  // The link holds across control calls too: the jump to 5000 starts from the credits the first
  // play left.
  for (std::size_t i = 1; i < log.size(); ++i)
    EXPECT_EQ(log[i]["credits_before"], log[i - 1]["credits_after"]) << i;
  EXPECT_EQ(log.back()["credits_after"], credits());
  EXPECT_EQ(rounds(log[2]["seq"].get<std::int64_t>()).size(), 2u);
  EXPECT_EQ(rounds().size(), 4u) << "after the fixture's own";
}

}  // namespace
}  // namespace devserver::test
