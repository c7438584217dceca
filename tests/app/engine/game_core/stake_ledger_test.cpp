// The stake ledger: debits taken off the player's credits, settled by the server or given back.

#include "engine/game_core/stake_ledger.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <string>
#include <vector>

#include "util/player.hpp"

namespace {

using app::engine::game_core::StakeLedger;

// One step of a play: take an amount, settle, or refund.
struct Step {
  char op;  // 't' take, 's' settle, 'r' refund
  // Used by a take; settle and refund act on whatever is outstanding and ignore it.
  std::int64_t amount = 0;
};
struct LedgerCase {
  std::string name;
  std::vector<Step> steps;
  std::int64_t credits;      // after the steps, from 1000
  std::int64_t outstanding;  // after the steps
  std::int64_t last_refund;  // what the last refund gave back
  std::string log;           // the ledger's log lines, joined by '|'
};

class Ledger : public ::testing::TestWithParam<LedgerCase> {};

// Runs the steps on a player with 1000 credits, then checks the credits, the open amount, the last
// refund and the log together.
TEST_P(Ledger, GivesBackEverythingNotSettledOnce) {
  const auto& c = GetParam();
  app::util::player::Player player;
  player.credits = 1000;
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(32);
  // Leaves the bare message, so a line of the ledger starts with its prefix at position 0.
  sink->set_pattern("%v");
  const auto logger = spdlog::default_logger();
  // The default logger is shared by the whole process, so this sink has to come off again before
  // the test ends. The removal takes the last sink, which means none may be added in between.
  logger->sinks().push_back(sink);
  StakeLedger ledger(player);
  // Overwritten by each refund, so a second refund with nothing open must bring it back to 0.
  std::int64_t refunded = 0;
  for (const Step& s : c.steps) {
    if (s.op == 't') ledger.take(s.amount);
    if (s.op == 's') ledger.settle();
    if (s.op == 'r') refunded = ledger.refund();
  }
  EXPECT_EQ(player.credits, c.credits);
  EXPECT_EQ(ledger.outstanding(), c.outstanding);
  EXPECT_EQ(refunded, c.last_refund);
  logger->sinks().pop_back();
  std::string log;
  for (std::string line : sink->last_formatted()) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Lines from elsewhere are skipped, and the 7 characters of the prefix are cut, turning
    // "ledger take 250" into "take 250".
    if (line.rfind("ledger ", 0) == 0) log += (log.empty() ? "" : "|") + line.substr(7);
  }
  EXPECT_EQ(log, c.log);
}

// In the fourth case 1000 loses 25 twice, the settle makes those final, and the third 25 is taken
// and returned, leaving 950. Amounts of zero or less change no credits and write no log line, and
// neither does a settle or refund with nothing open. Two takes left open give 1000 - 30 - 12 = 958
// with 42 outstanding.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ledger,
    ::testing::Values(
        LedgerCase{"one_debit_refunded", {{'t', 250}, {'r'}}, 1000, 0, 250, "take 250|refund 250"},
        LedgerCase{"one_debit_settled", {{'t', 250}, {'s'}, {'r'}}, 750, 0, 0, "take 250|settle"},
        LedgerCase{"a_double_refunds_the_whole_hand",
                   {{'t', 25}, {'t', 25}, {'r'}},
                   1000,
                   0,
                   50,
                   "take 25|take 25|refund 50"},
        LedgerCase{"only_what_follows_a_settle_comes_back",
                   {{'t', 25}, {'t', 25}, {'s'}, {'t', 25}, {'r'}},
                   950,
                   0,
                   25,
                   "take 25|take 25|settle|take 25|refund 25"},
        LedgerCase{"a_second_refund_gives_nothing",
                   {{'t', 100}, {'r'}, {'r'}},
                   1000,
                   0,
                   0,
                   "take 100|refund 100"},
        LedgerCase{
            "nothing_taken_for_a_free_play", {{'t', 0}, {'t', -5}, {'s'}, {'r'}}, 1000, 0, 0, ""},
        LedgerCase{
            "outstanding_until_settled", {{'t', 30}, {'t', 12}}, 958, 42, 0, "take 30|take 12"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
