// Each reel title's return to player over 10^6 seeded paid rounds (and the free spins they
// win), at one credit on every line, by part.
//
// BM_ReturnToPlayer/<title>   counters: `return_pct` (the whole return, target 85 to 98),
//                             `lines_pct`, `scatters_pct`, `free_spins_pct`, `bonus_pct`
//                             (each part's share of the paid stakes), and `rounds`.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "devserver/catalogue.hpp"
#include "devserver/games/slot.hpp"

namespace {

constexpr std::int64_t kRounds = 1000000;
constexpr std::uint64_t kSeed = 20261227;

void BM_ReturnToPlayer(benchmark::State& state, const char* index) {
  const devserver::SlotMaths m = devserver::title_maths(devserver::Catalogue::builtin(), index);
  devserver::SlotReturn r;
  for (auto _ : state) {
    r = devserver::measure_return(m, kRounds, kSeed);
    benchmark::DoNotOptimize(r);
  }
  state.counters["return_pct"] = 100 * r.ratio();
  state.counters["lines_pct"] = 100 * r.lines / r.paid;
  state.counters["scatters_pct"] = 100 * r.scatters / r.paid;
  state.counters["free_spins_pct"] = 100 * r.free_spins / r.paid;
  state.counters["bonus_pct"] = 100 * r.bonus / r.paid;
  state.counters["rounds"] = static_cast<double>(kRounds);
}

BENCHMARK_CAPTURE(BM_ReturnToPlayer, bayrunner, "bayrunner")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReturnToPlayer, pelmora, "pelmora")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
