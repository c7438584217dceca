// Each reel title's return to player: exact from its maths, beside 10^6 seeded paid rounds (and
// the free spins they win), at one credit on every line, by part.
//
// BM_ReturnToPlayer/<title>   counters: `exact_pct` (the exact return, target 85 to 98),
//                             `return_pct` (the measured return) and `interval_pct` (the half
//                             width of its 95 % interval), the measured parts `lines_pct`,
//                             `scatters_pct`, `free_spins_pct`, `bonus_pct` (each part's share
//                             of the paid stakes), and `rounds`.
// BM_ReturnToPlayer/jacksorbetter_level1, _level5
//                             the video-poker title's return at bet levels 1 and 5 under the
//                             usual hold; counters `return_pct`, `rounds`, `royals`.
// BM_ExactReturn/<title>      the cost of exact_return; counters: `exact_pct`, the exact parts
//                             as above, and `free_spins`, the free spins a paid spin wins.
// BM_ReturnToPlayer/twentyonestandard
//                             10^6 blackjack hands at step 2 (every payout whole) played by
//                             basic strategy on the operation's own table code; counters:
//                             `return_pct` (returned / staked), `rounds`.
// BM_EveryStop/<title>        every stop combination played through evaluate_spin; counters:
//                             `lines_pct`, `scatters_pct` of a paid spin, beside the exact ones
//                             (`exact_lines_pct`, `exact_scatters_pct`), and `combinations`.
// BM_ReturnToPlayer/partyhall 10^6 seeded bingo games on fresh cards; counters: `return_pct`
//                             (base games) and `extraball_pct` (every extra ball offered bought),
//                             each with a target of 85 to 98, and `rounds`.
// BM_ReturnToPlayer/<keno title>  10^6 seeded draws per pick count through the operation's
//                             own draw and evaluation; counters `picks_2_pct` ... `picks_10_pct`.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devserver/catalogue.hpp"
#include "devserver/games/blackjack.hpp"
#include "devserver/games/bingo.hpp"
#include "devserver/games/keno.hpp"
#include "devserver/games/slot.hpp"
#include "devserver/games/videopoker.hpp"

namespace {

constexpr std::int64_t kRounds = 1000000;
constexpr std::uint64_t kSeed = 20261227;
constexpr double kNinetyFivePercent = 1.96;  // standard errors

devserver::SlotMaths maths(const char* index) {
  return devserver::title_maths(devserver::Catalogue::builtin(), index);
}

void BM_ReturnToPlayer(benchmark::State& state, const char* index) {
  const devserver::SlotMaths m = maths(index);
  devserver::SlotReturn r;
  for (auto _ : state) {
    r = devserver::measure_return(m, kRounds, kSeed);
    benchmark::DoNotOptimize(r);
  }
  state.counters["exact_pct"] = 100 * devserver::exact_return(m).ratio();
  state.counters["return_pct"] = 100 * r.ratio();
  state.counters["interval_pct"] = 100 * devserver::return_interval(r, kRounds, kNinetyFivePercent);
  state.counters["lines_pct"] = 100 * r.lines / r.paid;
  state.counters["scatters_pct"] = 100 * r.scatters / r.paid;
  state.counters["free_spins_pct"] = 100 * r.free_spins / r.paid;
  state.counters["bonus_pct"] = 100 * r.bonus / r.paid;
  state.counters["rounds"] = static_cast<double>(kRounds);
}

// A video-poker title at one bet level, 10^6 seeded hands under the usual hold (a ranked list of
// what to keep). Counters: `return_pct` (paid / staked, target 85 to 100), `rounds`, and
// `royals`, the royal flushes among them.
void BM_ReturnToPlayer(benchmark::State& state, const char* index, int level) {
  const devserver::videopoker::Maths m =
      devserver::videopoker::title_maths(devserver::Catalogue::builtin(), index);
  devserver::videopoker::Return r;
  for (auto _ : state) {
    r = devserver::videopoker::measure_return(m, level, kRounds, kSeed);
    benchmark::DoNotOptimize(r);
  }
  state.counters["return_pct"] = 100 * r.ratio();
  state.counters["rounds"] = static_cast<double>(kRounds);
  state.counters["royals"] =
      static_cast<double>(r.hands_by_rank[devserver::videopoker::kRoyalFlush]);
}

// A blackjack title, told apart from the reel titles by its type.
struct BlackjackTitle {
  const char* index;
};

void BM_ReturnToPlayer(benchmark::State& state, BlackjackTitle title) {
  const devserver::blackjack::Rules rules =
      devserver::blackjack_rules(devserver::Catalogue::builtin(), title.index);
  devserver::blackjack::Return r;
  for (auto _ : state) {
    r = devserver::blackjack::measure_return(rules, kRounds, 2, kSeed);
    benchmark::DoNotOptimize(r);
  }
  state.counters["return_pct"] = 100 * r.ratio();
  state.counters["rounds"] = static_cast<double>(kRounds);
}

void BM_ExactReturn(benchmark::State& state, const char* index) {
  const devserver::SlotMaths m = maths(index);
  devserver::ExactReturn r;
  for (auto _ : state) {
    r = devserver::exact_return(m);
    benchmark::DoNotOptimize(r);
  }
  state.counters["exact_pct"] = 100 * r.ratio();
  state.counters["lines_pct"] = 100 * r.lines / r.stake;
  state.counters["scatters_pct"] = 100 * r.scatters / r.stake;
  state.counters["free_spins_pct"] = 100 * r.free_spin_win() / r.stake;
  state.counters["bonus_pct"] = 100 * r.bonus / r.stake;
  state.counters["free_spins"] = r.free_spins;
}

void BM_EveryStop(benchmark::State& state, const char* index) {
  const devserver::SlotMaths m = maths(index);
  const int lines = static_cast<int>(m.paylines.size());
  double line_win = 0, scatter_win = 0, combinations = 0;
  for (auto _ : state) {
    line_win = scatter_win = combinations = 0;
    devserver::SlotStops stops{};
    for (;;) {
      const devserver::SlotOutcome out = devserver::evaluate_spin(m, stops, 1, lines);
      line_win += static_cast<double>(out.line_win);
      scatter_win += static_cast<double>(out.scatter_win);
      combinations += 1;
      int k = 4;
      while (k >= 0 && ++stops[k] == static_cast<std::int64_t>(m.reels()[k].size())) stops[k--] = 0;
      if (k < 0) break;
    }
  }
  const devserver::ExactReturn exact = devserver::exact_return(m);
  state.counters["lines_pct"] = 100 * line_win / combinations / lines;
  state.counters["scatters_pct"] = 100 * scatter_win / combinations / lines;
  state.counters["exact_lines_pct"] = 100 * exact.lines / exact.stake;
  state.counters["exact_scatters_pct"] = 100 * exact.scatters / exact.stake;
  state.counters["combinations"] = combinations;
}

// A bingo title, told apart from a reel title by its type.
struct BingoTitle {
  const char* index;
};

void BM_ReturnToPlayer(benchmark::State& state, BingoTitle title) {
  const devserver::BingoMaths m =
      devserver::bingo_title_maths(devserver::Catalogue::builtin(), title.index);
  // A stake the cards share evenly.
  constexpr std::int64_t kBingoStake = 2500;
  devserver::BingoReturn r;
  for (auto _ : state) {
    r = devserver::measure_bingo_return(m, kRounds, kBingoStake, kSeed);
    benchmark::DoNotOptimize(r);
  }
  state.counters["return_pct"] = 100 * r.base_ratio();
  state.counters["extraball_pct"] = 100 * r.extra_ratio();
  state.counters["rounds"] = static_cast<double>(kRounds);
}

BENCHMARK_CAPTURE(BM_ReturnToPlayer, partyhall, BingoTitle{"partyhall"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReturnToPlayer, bayrunner, "bayrunner")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReturnToPlayer, pelmora, "pelmora")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReturnToPlayer, jacksorbetter_level1, "jacksorbetter", 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReturnToPlayer, jacksorbetter_level5, "jacksorbetter", 5)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReturnToPlayer, twentyonestandard, BlackjackTitle{"twentyonestandard"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReturnToPlayer, meadowslots, "meadowslots")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReturnToPlayer, grimparty, "grimparty")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExactReturn, bayrunner, "bayrunner")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExactReturn, pelmora, "pelmora")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EveryStop, bayrunner, "bayrunner")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EveryStop, pelmora, "pelmora")->Iterations(1)->Unit(benchmark::kMillisecond);
// The board-bonus family's titles.
BENCHMARK_CAPTURE(BM_ReturnToPlayer, jollyorchard, "jollyorchard")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReturnToPlayer, nightheist, "nightheist")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExactReturn, jollyorchard, "jollyorchard")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExactReturn, nightheist, "nightheist")->Unit(benchmark::kMillisecond);

// A keno title, told apart from a reel title by its type.
struct KenoTitle {
  const char* index;
};

void BM_ReturnToPlayer(benchmark::State& state, KenoTitle title) {
  const devserver::KenoMaths m =
      devserver::keno_title_maths(devserver::Catalogue::builtin(), title.index);
  std::vector<double> ratios(static_cast<std::size_t>(m.pick_max) + 1, 0);
  for (auto _ : state) {
    for (int picks = m.pick_min; picks <= m.pick_max; ++picks) {
      const devserver::KenoReturn r = devserver::measure_keno_return(m, picks, kRounds, kSeed);
      ratios[static_cast<std::size_t>(picks)] = r.ratio();
    }
    benchmark::DoNotOptimize(ratios);
  }
  for (int picks = m.pick_min; picks <= m.pick_max; ++picks)
    state.counters["picks_" + std::to_string(picks) + "_pct"] =
        100 * ratios[static_cast<std::size_t>(picks)];
}

BENCHMARK_CAPTURE(BM_ReturnToPlayer, flintkeno, KenoTitle{"flintkeno"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReturnToPlayer, tesskeno, KenoTitle{"tesskeno"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReturnToPlayer, orbitkeno, KenoTitle{"orbitkeno"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
