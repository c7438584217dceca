// The animated three-row title: its ten lines, its wild that doubles the line it stands in,
// its free spins that pay three times, its return, and those multipliers on forced stops played
// through /slot_play.

#include <algorithm>
#include <cstdio>

#include "devserver/catalogue.hpp"
#include "devserver/games/games.hpp"
#include "devserver/games/slot.hpp"
#include "slot_fixture.hpp"

namespace devserver::test {
namespace {

constexpr std::int64_t kGrimparty = 4;
constexpr int kLines = 10;

// Built on the first call and shared from then on. It is const, so a test that needs other maths
// changes a copy.
const SlotMaths& grim() {
  static const SlotMaths m = title_maths(Catalogue::builtin(), "grimparty");
  return m;
}

// Returns a copy of the catalogue record, or null when the title is not listed.
json grim_record() {
  for (const auto& game : Catalogue::builtin().game_list().at("slot"))
    if (game.at("index") == "grimparty") return game;
  return json();
}

// The first stops (searched over every strip position) whose window passes `fits`.
std::optional<SlotStops> stops_where(const std::function<bool(const SlotOutcome&)>& fits) {
  // Counts through the stops like an odometer, the last reel turning fastest. With 32 positions on
  // the last reel, 0 0 0 0 31 is followed by 0 0 0 1 0. A condition that nothing meets costs a
  // full pass over all combinations.
  const SlotMaths& m = grim();
  SlotStops at{};
  for (;;) {
    if (fits(evaluate_spin(m, at, 1, kLines))) return at;
    std::size_t k = 5;
    // Advances one reel; when it reaches the end of its strip it returns to 0 and the reel to its
    // left advances. The loop stops at the first reel that does not wrap.
    while (k > 0 && ++at[k - 1] == static_cast<std::int64_t>(m.reels()[k - 1].size())) {
      at[k - 1] = 0;
      --k;
    }
    // A carry out of the first reel means that every combination has been tried.
    if (k == 0) return std::nullopt;
  }
}

// Whether a paying line has a wild among the cells that pay, standing in for another symbol.
bool wild_stands_in(const SlotMaths& m, const SlotOutcome& o, const LineWin& w) {
  // A line won by the wild symbol itself is no substitution, so it is not expected to double.
  if (m.wild[static_cast<std::size_t>(w.symbol)]) return false;
  const auto& cells = m.paylines[static_cast<std::size_t>(w.line)];
  // Looks at the first count cells alone: in a win of three, a wild on the fifth cell has no part
  // in the win.
  for (int k = 0; k < w.count; ++k)
    if (m.wild[static_cast<std::size_t>(o.window[static_cast<std::size_t>(cells[k])])]) return true;
  return false;
}

// [SECTION] maths ---------------------------------------------------------------------------

TEST(GrimpartyMaths, TheTitleIsThreeRowsOfTenLinesStartingAndEndingOnTheRowsNearestTheirStubs) {
  const SlotMaths& m = grim();
  EXPECT_EQ(m.family, SlotFamily::Animated);
  EXPECT_EQ(m.rows, 3);
  EXPECT_EQ(m.layout, WindowLayout::Descending);
  // Fatal, because the loop below indexes ten lines.
  ASSERT_EQ(m.paylines.size(), 10u);
  const json record = grim_record();
  ASSERT_EQ(record["symbol_list"].size(), 13u);
  EXPECT_EQ(record["symbol_list"][0]["id"], "wild");
  EXPECT_EQ(record["symbol_list"][12]["id"], "scatter");
  EXPECT_TRUE(m.wild[0]);
  // Exactly one symbol is wild, so the flag on symbol 0 is the whole set.
  EXPECT_EQ(std::count(m.wild.begin(), m.wild.end(), true), 1);
  EXPECT_EQ(m.scatter, 12);
  EXPECT_EQ(m.wild_multiplier, 2);
  EXPECT_EQ(m.free_spin_multiplier, 3);
  const json maths = *Catalogue::builtin().find_maths("grimparty");
  EXPECT_EQ(maths["gamble_rounds"], 10);
  EXPECT_EQ((*Catalogue::builtin().find_maths("meadowslots"))["gamble_rounds"], 10);

  // The y of each line's start and end stub beside the reels; rows stand at -183, -47 and 85.
  const float stubs[10][2] = {{-48, -48}, {-150, -150}, {60, 60},   {-183, -183}, {90, 90},
                              {-80, -80}, {-15, -15},   {20, -120}, {-125, 30},   {120, -215}};
  const float rows_y[3] = {-183, -47, 85};
  // Picks the row with the smallest distance; on a tie the upper row stays. For the eighth line,
  // stub 20 is 203, 67 and 65 away from the rows and gives row 2, while stub -120 is 63, 73 and
  // 205 away and gives row 0.
  const auto nearest = [&](float y) {
    int best = 0;
    for (int r = 1; r < 3; ++r)
      if (std::abs(rows_y[r] - y) < std::abs(rows_y[best] - y)) best = r;
    return best;
  };
  std::vector<std::array<int, 5>> seen;
  for (std::size_t n = 0; n < 10; ++n) {
    SCOPED_TRACE(n + 1);
    // Cells are numbered row by row, five to a row, so dividing by 5 gives the row: cell 14 lies
    // in row 2.
    EXPECT_EQ(m.paylines[n][0] / 5, nearest(stubs[n][0]));
    EXPECT_EQ(m.paylines[n][4] / 5, nearest(stubs[n][1]));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), m.paylines[n]), 0) << "lines differ";
    seen.push_back(m.paylines[n]);
  }
}

TEST(GrimpartyMaths, ThreeOrMoreScattersGiveFifteenSpins) {
  const SlotMaths& m = grim();
  for (int count = 0; count <= 5; ++count) {
    // free_spins() is tested on an outcome with just its scatter count set, so no stops need to be
    // found for each count.
    SlotOutcome out;
    out.scatter_count = count;
    EXPECT_EQ(out.free_spins(m), count >= 3 ? 15 : 0) << count;
  }
}

TEST(GrimpartyMaths, AWildStandingInDoublesItsLineAndOnlyThatLine) {
  const SlotMaths& m = grim();
  const auto stood_in = stops_where([&](const SlotOutcome& o) {
    return std::any_of(o.line_wins.begin(), o.line_wins.end(),
                       [&](const LineWin& w) { return wild_stands_in(m, o, w); });
  });
  ASSERT_TRUE(stood_in);
  // The counterpart window wins without help from a wild. The check for an empty list is needed
  // because none_of is true when there are no wins at all.
  const auto plain = stops_where([&](const SlotOutcome& o) {
    return !o.line_wins.empty() &&
           std::none_of(o.line_wins.begin(), o.line_wins.end(),
                        [&](const LineWin& w) { return wild_stands_in(m, o, w); });
  });
  ASSERT_TRUE(plain);
  // A line bet of 3 also tests that wins scale with the bet: a table pay of 20 gives 60, or 120
  // when a wild stands in.
  for (const SlotStops& stops : {*stood_in, *plain}) {
    const SlotOutcome o = evaluate_spin(m, stops, 3, kLines);
    for (const LineWin& w : o.line_wins) {
      SCOPED_TRACE(w.line);
      // Pays start at three of a kind, so a count of 3 reads entry 0 and a count of 5 reads entry
      // 2.
      const std::int64_t table = m.pays[static_cast<std::size_t>(w.symbol)][w.count - 3] * 3;
      EXPECT_EQ(w.win, wild_stands_in(m, o, w) ? 2 * table : table);
    }
  }
  // Without the multiplier, the same window pays the table.
  SlotMaths single = m;
  single.wild_multiplier = 1;
  const SlotOutcome doubled = evaluate_spin(m, *stood_in, 1, kLines);
  const SlotOutcome table = evaluate_spin(single, *stood_in, 1, kLines);
  EXPECT_GT(doubled.line_win, table.line_win);
}

TEST(GrimpartyMaths, ReturnsEightyFiveToNinetyEightPercentOverAMillionSeededRounds) {
  const SlotMaths& m = grim();
  const ExactReturn exact = exact_return(m);
  // The fixed seed makes the measured figures repeat from run to run, so the bounds below do not
  // fail by chance now and then.
  const SlotReturn r = measure_return(m, 1000000, 20261228);
  std::printf(
      "grimparty: exact %.2f %%, measured %.2f %% +- %.2f (lines %.2f, scatters %.2f, free "
      "spins %.2f)\n",
      100 * exact.ratio(), 100 * r.ratio(), 100 * return_interval(r, 1000000, 1.96),
      100 * r.lines / r.paid, 100 * r.scatters / r.paid, 100 * r.free_spins / r.paid);
  EXPECT_GE(exact.ratio(), 0.85);
  EXPECT_LE(exact.ratio(), 0.98);
  EXPECT_GE(r.ratio(), 0.85);
  EXPECT_LE(r.ratio(), 0.98);
  // Ties the simulation to the calculation: the two may differ by at most three times the interval
  // taken at factor 1. The printed interval uses 1.96, the usual factor for 95 %.
  EXPECT_NEAR(r.ratio(), exact.ratio(), 3 * return_interval(r, 1000000, 1));
  // Makes sure that the sample reached free spins, so their part of the return was measured too.
  EXPECT_GT(r.free_spins, 0);
  // The free spins pay three times a paid spin's expected win.
  EXPECT_DOUBLE_EQ(exact.free_spin_win(), 3 * exact.free_spins * exact.spin());
}

TEST(GrimpartyMaths, BadMultipliersAreRefused) {
  const json record = grim_record();
  const json maths = *Catalogue::builtin().find_maths("grimparty");
  for (const char* field : {"wild_multiplier", "free_spin_multiplier"}) {
    // Zero, a negative number, text and a fraction are refused alike, so a multiplier has to be a
    // positive whole number.
    for (const json& bad : {json(0), json(-2), json("2"), json(1.5)}) {
      // Starts from the good maths each time, so one bad field at a time causes the exception.
      json changed = maths;
      changed[field] = bad;
      EXPECT_THROW(slot_maths(record, changed, SlotFamily::Animated), std::runtime_error)
          << field << " " << bad;
    }
  }
}

// [SECTION] /slot_play ----------------------------------------------------------------------

class GrimpartyPlay : public SlotPlayTest {
 protected:
  // Gives just the "results" part of the spin's reply.
  json grim_spin(const std::string& device, std::int64_t line_bet, std::int64_t lines) {
    return spin(device, line_bet, lines, kGrimparty)["results"];
  }
  void ready(const std::string& device) { set_player(device, {{"level", 4}}); }
};

TEST_F(GrimpartyPlay, ForcedStopsPayTheWildDoubleAndFreeSpinsTriple) {
  const std::string d = "grim-forced";
  ready(d);
  const SlotMaths& m = grim();
  // Fewer than three scatters are required, since these stops must not award free spins of their
  // own when they are played below.
  const auto stood_in = stops_where([&](const SlotOutcome& o) {
    return o.scatter_count < 3 &&
           std::any_of(o.line_wins.begin(), o.line_wins.end(),
                       [&](const LineWin& w) { return wild_stands_in(m, o, w); });
  });
  ASSERT_TRUE(stood_in);
  // The expected outcome is worked out locally from the same stops at line bet 1, and the server's
  // replies are compared with it.
  const SlotOutcome table = evaluate_spin(m, *stood_in, 1, kLines);

  // Paid: the wild's line pays double the table, the reply adds up.
  force(d, {{"stops", *stood_in}});
  const json paid = grim_spin(d, 1, kLines);
  EXPECT_EQ(paid["freespin_session"], 0);
  EXPECT_EQ(paid["win"], table.win());
  for (const LineWin& w : table.line_wins) {
    SCOPED_TRACE(w.line);
    // The reply keys its winning lines by line number as text, and the first element of each entry
    // is the amount won.
    const json& line = paid["payline_win_list"][std::to_string(w.line)];
    const std::int64_t pay = m.pays[static_cast<std::size_t>(w.symbol)][w.count - 3];
    EXPECT_EQ(line[0], wild_stands_in(m, table, w) ? 2 * pay : pay);
  }

  // Free spins: fifteen of them, the same stops pay three times, line by line.
  force(d, {{"kind", "freespin_begin"}});
  const json begin = grim_spin(d, 1, kLines);
  // The session value is 2 on the spin that starts the free spins, 1 on a spin within them and 0
  // on an ordinary paid spin.
  ASSERT_EQ(begin["freespin_session"], 2);
  EXPECT_EQ(begin["freespin_award"], 15);
  // Read after the starting spin has been paid for, so that its bet does not enter the comparison
  // below.
  const std::int64_t credits = player(d)["credits"];
  force(d, {{"stops", *stood_in}});
  const json free = grim_spin(d, 1, kLines);
  EXPECT_EQ(free["freespin_session"], 1);
  EXPECT_EQ(free["win"], 3 * table.win());
  // w.win already includes the wild's doubling, so both multipliers apply: a table pay of 20
  // becomes 40 and then 120 in a free spin.
  for (const LineWin& w : table.line_wins)
    EXPECT_EQ(free["payline_win_list"][std::to_string(w.line)][0], 3 * w.win) << w.line;
  EXPECT_EQ(free["player"]["credits"], credits + 3 * table.win() + level_credits(free))
      << "a free spin costs nothing and pays its tripled win";
}

TEST_F(GrimpartyPlay, APaidWinStandsToBeGambledForTenRoundsAndAFreeSpinsWinDoesNot) {
  const std::string d = "grim-gamble";
  ready(d);
  constexpr const char* kPath = "/the-red-and-the-black/play";
  // Queues a card of the given suite for the next gamble; without it the round would depend on a
  // random draw.
  const auto force_card = [&](const char* suite) {
    call("/_control/force",
         {{"id", d}, {"path", kPath}, {"outcome", {{"suite", suite}, {"index", 3}}}});
  };
  force(d, {{"kind", "line"}});
  const std::int64_t won = grim_spin(d, 1, kLines)["win"];
  // Without a win there would be no stake, and the rounds below would prove nothing.
  ASSERT_GT(won, 0);
  std::int64_t stake = won;
  std::int64_t credits = player(d)["credits"];
  // The stake is already in the balance, so a won round adds it once more while the reply reports
  // double. From a win of 10, round one reports 20 and adds 10, and round two reports 40 and adds
  // 20. After ten rounds the win stands at 10240 and the balance has grown by 10230.
  for (int round = 1; round <= 10; ++round) {
    SCOPED_TRACE(round);
    force_card("h");
    const json r = call(kPath, {{"id", d}, {"round", round}, {"choice", "red"}});
    EXPECT_EQ(r["win"], 2 * stake);
    EXPECT_EQ(r["dealer"]["suite"], "h");
    credits += stake;
    EXPECT_EQ(r["player"]["credits"], credits);
    stake *= 2;
  }
  EXPECT_EQ(post(kPath, {{"id", d}, {"round", 11}, {"choice", "red"}}).status, 409)
      << "ten rounds at most";
  // The refused eleventh round must leave the balance as the tenth left it.
  EXPECT_EQ(player(d)["credits"], credits);

  // A win inside free spins is not gambled.
  force(d, {{"kind", "freespin_begin"}});
  ASSERT_EQ(grim_spin(d, 1, kLines)["freespin_session"], 2);
  force(d, {{"kind", "line"}});
  const json free = grim_spin(d, 1, kLines);
  // The free spin has to win something, so that the refusal below is due to the session and not to
  // an empty stake.
  ASSERT_GT(free["win"].get<std::int64_t>(), 0);
  const std::int64_t after = player(d)["credits"];
  // Even the first round is refused here, and the balance read before it must not move.
  EXPECT_EQ(post(kPath, {{"id", d}, {"round", 1}, {"choice", "red"}}).status, 409);
  EXPECT_EQ(player(d)["credits"], after);
}

}  // namespace
}  // namespace devserver::test
