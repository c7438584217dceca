// The exact return of the reel slot family: hand-computed fixture titles, every stop combination
// of small titles played through evaluate_spin, and each title's exact return beside its seeded
// simulation.

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "devserver/catalogue.hpp"
#include "devserver/games/slot.hpp"
#include "gtest/gtest.h"

namespace devserver::test {
namespace {

using nlohmann::json;

// A record's `symbol_list` of these ids.
json symbols(std::initializer_list<const char*> names) {
  json list = json::array();
  for (const char* name : names) list.push_back({{"id", name}});
  return list;
}

// Symbols: 0 a, 1 x (pays nothing), 2 c (the bonus), 3 s (a scatter on no strip). Every strip
// reads a a a x c x, so a cell shows a half the time and the window shows c half the time.
SlotMaths lines_and_bonus_title() {
  const json strip = {0, 0, 0, 1, 2, 1};
  json bonus_list = json::array();
  for (int i = 0; i < 23; ++i) bonus_list.push_back(2);
  bonus_list.push_back(26);
  const json record = {{"line_count", 2},
                       {"reel_list", {strip, strip, strip, strip, strip}},
                       {"payline_list", {{5, 6, 7, 8, 9}, {0, 1, 2, 3, 4}}},
                       {"symbol_list", symbols({"a", "x", "c", "s"})}};
  const json maths = {{"wild", json::array()},
                      {"scatter", "s"},
                      {"pays", {{"a", {8, 32, 64}}}},
                      {"scatter_pays", {0, 0, 0}},
                      {"free_spins", {0, 0, 0}},
                      {"free_spin_cap", 0},
                      {"bonus", "c"},
                      {"bonus_reels", {1, 3, 5}},
                      {"bonus_list", bonus_list},
                      {"bonus_weights", std::vector<int>(24, 1)}};
  return slot_maths(record, maths);
}

// Symbols: 0 x (pays nothing), 1 s (the scatter). Every strip reads s x x x x x, so each reel's
// window shows one scatter half the time: 3, 4 and 5 scatters come 10, 5 and 1 times in 32.
SlotMaths scatter_title(std::int64_t cap) {
  const json strip = {1, 0, 0, 0, 0, 0};
  const json record = {{"line_count", 1},
                       {"reel_list", {strip, strip, strip, strip, strip}},
                       {"payline_list", {{5, 6, 7, 8, 9}}},
                       {"symbol_list", symbols({"x", "s"})}};
  const json maths = {{"wild", json::array()},   {"scatter", "s"},
                      {"pays", json::object()},  {"scatter_pays", {2, 10, 50}},
                      {"free_spins", {2, 2, 2}}, {"free_spin_cap", cap}};
  return slot_maths(record, maths);
}

// A small title of a family with wilds, a paying scatter, uneven strips and crooked lines.
SlotMaths mixed_title(SlotFamily family, int rows) {
  // Symbols: 0 w, 1 v (wilds), 2 a, 3 b, 4 c (the bonus), 5 s (the scatter).
  const json record = {
      {"line_count", 4},
      {"reel_row_count", rows},
      {"reel_list",
       {{0, 2, 4, 5, 2},
        {2, 1, 3, 4, 5, 2},
        {3, 2, 0, 5, 4, 3, 2},
        {2, 3, 5, 0, 2, 3, 2},
        {4, 2, 3, 1, 2, 3}}},
      {"payline_list", {{5, 6, 7, 8, 9}, {0, 1, 2, 3, 4}, {0, 6, 12, 8, 4}, {10, 6, 2, 8, 14}}},
      {"symbol_list", symbols({"w", "v", "a", "b", "c", "s"})}};
  json maths = {{"wild", {"w", "v"}},
                {"scatter", "s"},
                {"pays",
                 {{"w", {20, 100, 500}},
                  {"v", {10, 50, 300}},
                  {"a", {5, 20, 80}},
                  {"b", {2, 8, 30}},
                  {"s", {1, 3, 9}}}},
                {"scatter_pays", {2, 5, 20}},
                {"free_spins", {3, 4, 6}},
                {"free_spin_cap", 7}};
  if (family == SlotFamily::Default) {
    json list = json::array(), weights = json::array();
    for (int i = 0; i < 24; ++i) {
      list.push_back(1 + i * i);
      weights.push_back(24 - i);
    }
    maths["bonus"] = "c";
    maths["bonus_reels"] = {1, 3, 5};
    maths["bonus_list"] = list;
    maths["bonus_weights"] = weights;
  }
  return slot_maths(record, maths, family);
}

// The return found the long way: every stop combination played through evaluate_spin, the
// bonus at its weighted mean, and the free-spin session followed spin by spin through
// advance_free_spins until it has all but surely ended.
ExactReturn enumerated_return(const SlotMaths& m) {
  const int lines = static_cast<int>(m.paylines.size());
  double bonus_mean = 0;
  if (const auto* bonus = dynamic_cast<const MultiplierBonus*>(m.bonus.get())) {
    double total = 0;
    for (std::size_t i = 0; i < bonus->list.size(); ++i) {
      bonus_mean += static_cast<double>(bonus->list[i] * bonus->weights[i]);
      total += static_cast<double>(bonus->weights[i]);
    }
    bonus_mean /= total;
  }
  ExactReturn r;
  r.stake = lines;
  std::vector<double> scatters(static_cast<std::size_t>(m.cells()) + 1, 0.0);
  double combinations = 1;
  for (const auto& strip : m.reels()) combinations *= static_cast<double>(strip.size());
  SlotStops stops{};
  for (;;) {
    const SlotOutcome out = evaluate_spin(m, stops, 1, lines);
    r.lines += static_cast<double>(out.line_win) / combinations;
    r.scatters += static_cast<double>(out.scatter_win) / combinations;
    if (out.bonus) r.bonus += lines * bonus_mean / combinations;
    scatters[static_cast<std::size_t>(out.scatter_count)] += 1 / combinations;
    int k = 4;
    while (k >= 0 && ++stops[k] == static_cast<std::int64_t>(m.reels()[k].size())) stops[k--] = 0;
    if (k < 0) break;
  }
  // The chance of each number of spins left, after the paid spin and then after each free one.
  std::vector<double> left(static_cast<std::size_t>(m.free_spin_cap) + 1, 0.0);
  const auto step = [&](std::int64_t remaining, double chance, std::vector<double>& to) {
    for (std::size_t count = 0; count < scatters.size(); ++count) {
      FreeSpinSession session;
      session.remaining = remaining;
      SlotOutcome out;
      out.scatter_count = static_cast<int>(count);
      advance_free_spins(m, session, out, 1, lines);
      to[static_cast<std::size_t>(session.remaining)] += chance * scatters[count];
    }
  };
  step(0, 1, left);
  bool ended = false;
  for (int spin = 0; spin < 1000000 && !ended; ++spin) {
    double alive = 0;
    std::vector<double> next(left.size(), 0.0);
    for (std::size_t remaining = 1; remaining < left.size(); ++remaining) {
      alive += left[remaining];
      step(static_cast<std::int64_t>(remaining), left[remaining], next);
    }
    r.free_spins += alive;
    left = std::move(next);
    ended = alive < 1e-16;
  }
  EXPECT_TRUE(ended) << "the fixture's sessions run too long to follow";
  return r;
}

void expect_near_relative(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::abs(expected))) << what;
}

TEST(ExactReturn, FixtureTitlesReturnTheirHandComputedFigures) {
  // Lines: a run of exactly 3, 4 or 5 a comes 1/16, 1/32 and 1/32 of the time and pays
  // 8, 32 and 64: 3.5 a line. The bonus (c on reels 1, 3 and 5, 1/8 of the time) pays the
  // stake of 2 times the weights' mean of 3.
  const ExactReturn bonus = exact_return(lines_and_bonus_title());
  EXPECT_DOUBLE_EQ(bonus.stake, 2);
  EXPECT_DOUBLE_EQ(bonus.lines, 7);
  EXPECT_DOUBLE_EQ(bonus.scatters, 0);
  EXPECT_DOUBLE_EQ(bonus.bonus, 0.75);
  EXPECT_DOUBLE_EQ(bonus.free_spins, 0);
  EXPECT_DOUBLE_EQ(bonus.ratio(), 3.875);

  // Scatters pay (10 x 2 + 5 x 10 + 1 x 50) / 32 = 3.75 a spin, and win 2 spins half the
  // time. The cap is what keeps the session finite: without it a session is a fair walk. With
  // spins(r) the spins a session holding r plays, cap 3 gives spins(1) = 1 + spins(2) / 2,
  // spins(2) = 1 + spins(1) / 2 + spins(3) / 2, spins(3) = 1 + spins(2) / 2 + spins(3) / 2:
  // 6, 10 and 12, and a paid spin begins a session of 2 half the time.
  struct Case {
    std::int64_t cap;
    double free_spins;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{3, 5}}) {
    SCOPED_TRACE(c.cap);
    const ExactReturn r = exact_return(scatter_title(c.cap));
    EXPECT_DOUBLE_EQ(r.lines, 0);
    EXPECT_DOUBLE_EQ(r.scatters, 3.75);
    EXPECT_NEAR(r.free_spins, c.free_spins, 1e-12);
    EXPECT_NEAR(r.free_spin_win(), 3.75 * c.free_spins, 1e-12);
    EXPECT_NEAR(r.ratio(), 3.75 * (1 + c.free_spins), 1e-12);
  }
}

TEST(ExactReturn, IsTheAverageOverEveryStopCombinationInEachWindowLayout) {
  struct Case {
    const char* what;
    SlotMaths m;
  };
  const Case cases[] = {
      {"default, 3 rows descending, with a bonus", mixed_title(SlotFamily::Default, 3)},
      {"animated, 3 rows descending", mixed_title(SlotFamily::Animated, 3)},
      {"animated, 4 rows", mixed_title(SlotFamily::Animated, 4)},
      {"board bonus, 3 rows ascending", mixed_title(SlotFamily::BoardBonus, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ExactReturn exact = exact_return(c.m);
    const ExactReturn enumerated = enumerated_return(c.m);
    EXPECT_GT(exact.lines, 0);
    EXPECT_GT(exact.scatters, 0);
    EXPECT_GT(exact.free_spins, 0);
    EXPECT_EQ(exact.bonus > 0, c.m.bonus != nullptr);
    EXPECT_DOUBLE_EQ(exact.stake, enumerated.stake);
    expect_near_relative(exact.lines, enumerated.lines, "lines");
    expect_near_relative(exact.scatters, enumerated.scatters, "scatters");
    expect_near_relative(exact.bonus, enumerated.bonus, "bonus");
    expect_near_relative(exact.free_spins, enumerated.free_spins, "free spins");
  }
}

TEST(ExactReturn, ATitleWhoseFreeSpinsNeverEndIsRefused) {
  // Every window shows five scatters, so every free spin wins more.
  const json strip = {1, 1, 1, 1, 1};
  const json record = {{"line_count", 1},
                       {"reel_list", {strip, strip, strip, strip, strip}},
                       {"payline_list", {{5, 6, 7, 8, 9}}},
                       {"symbol_list", symbols({"x", "s"})}};
  json maths = {{"wild", json::array()},       {"scatter", "s"},          {"pays", json::object()},
                {"scatter_pays", {2, 10, 50}}, {"free_spins", {2, 2, 2}}, {"free_spin_cap", 10}};
  EXPECT_THROW(exact_return(slot_maths(record, maths)), std::runtime_error);
  maths["free_spin_cap"] = 0;
  EXPECT_DOUBLE_EQ(exact_return(slot_maths(record, maths)).ratio(), 50);
}

TEST(ExactReturn, TheIntervalFollowsTheRoundsSpread) {
  // Without free spins a round wins 2, 10 or 50 with chances 10, 5 and 1 in 32: a mean of
  // 3.75 and a variance of 95 - 3.75^2.
  const std::int64_t rounds = 20000;
  const SlotReturn r = measure_return(scatter_title(0), rounds, 7);
  const double spread = std::sqrt(95 - 3.75 * 3.75) / std::sqrt(static_cast<double>(rounds));
  EXPECT_NEAR(return_interval(r, rounds, 1), spread, 0.1 * spread);
  EXPECT_NEAR(return_interval(r, rounds, 3), 3 * return_interval(r, rounds, 1), 1e-12);
  EXPECT_EQ(return_interval(SlotReturn{}, rounds, 3), 0);
}

TEST(ExactReturn, EachTitlesSeededReturnLiesWithinThreeStandardErrorsOfItsExactReturn) {
  constexpr std::int64_t kRounds = 50000;
  const Catalogue& catalogue = Catalogue::builtin();
  for (const char* index : {"bayrunner", "pelmora"}) {
    SCOPED_TRACE(index);
    const SlotMaths m = title_maths(catalogue, index);
    const ExactReturn exact = exact_return(m);
    const SlotReturn measured = measure_return(m, kRounds, 20261227);
    const double interval = return_interval(measured, kRounds, 3);
    std::printf(
        "%s: exact %.4f %% (lines %.4f, scatters %.4f, bonus %.4f, free spins %.4f; %.4f free "
        "spins a paid spin), measured %.2f %% +- %.2f over %lld rounds\n",
        index, 100 * exact.ratio(), 100 * exact.lines / exact.stake,
        100 * exact.scatters / exact.stake, 100 * exact.bonus / exact.stake,
        100 * exact.free_spin_win() / exact.stake, exact.free_spins, 100 * measured.ratio(),
        100 * interval, static_cast<long long>(kRounds));
    EXPECT_GE(exact.ratio(), 0.85);
    EXPECT_LE(exact.ratio(), 0.98);
    EXPECT_NEAR(measured.ratio(), exact.ratio(), interval);
  }
}

}  // namespace
}  // namespace devserver::test
