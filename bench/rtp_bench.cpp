// Each reel title's return to player: exact from its maths, beside 10^6 seeded paid rounds (and
// the free spins they win), at one credit on every line, by part.
//
// BM_ReturnToPlayer/<title>   counters: `exact_pct` (the exact return, target 85 to 98),
//                             `return_pct` (the measured return) and `interval_pct` (the half
//                             width of its 95 % interval), the measured parts `lines_pct`,
//                             `scatters_pct`, `free_spins_pct`, `bonus_pct` (each part's share
//                             of the paid stakes), and `rounds`.
// BM_ExactReturn/<title>      the cost of exact_return; counters: `exact_pct`, the exact parts
//                             as above, and `free_spins`, the free spins a paid spin wins.
// BM_EveryStop/<title>        every stop combination played through evaluate_spin; counters:
//                             `lines_pct`, `scatters_pct` of a paid spin, beside the exact ones
//                             (`exact_lines_pct`, `exact_scatters_pct`), and `combinations`.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "devserver/catalogue.hpp"
#include "devserver/games/slot.hpp"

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

BENCHMARK_CAPTURE(BM_ReturnToPlayer, bayrunner, "bayrunner")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReturnToPlayer, pelmora, "pelmora")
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

}  // namespace

BENCHMARK_MAIN();
