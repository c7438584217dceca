// The animated four-row title: its maths (lines from reel 1, the scatter's free spins, the other
// scatter's pays anywhere), its return, and its spins through /slot_play with their credits,
// free spins, resends and forced forms.

#include <algorithm>
#include <cstdio>

#include "devserver/catalogue.hpp"
#include "devserver/games/games.hpp"
#include "devserver/games/slot.hpp"
#include "slot_fixture.hpp"

namespace devserver::test {
namespace {

// Checks the meadowslots title from two sides: its maths, by calling evaluate_spin, exact_return
// and measure_return on the catalogue's data, and its play, by sending spins through the server
// fixture. The maths tests share the SlotMaths that meadow() builds, and stops_where() searches
// its strips for a window holding the wanted symbols, so the scatter tests need no hand-picked
// stops. The play tests queue a forced outcome for a device before spinning, since the device's
// next spin uses it up. Each reply is then reconciled with the credits held before the spin and
// with its own line and scatter wins.
constexpr std::int64_t kMeadowslots = 3;
constexpr int kLines = 20;

// Built on the first call and kept for the whole run, so the searches over every stop reuse one
// object instead of reading the catalogue again.
const SlotMaths& meadow() {
  static const SlotMaths m = title_maths(Catalogue::builtin(), "meadowslots");
  return m;
}

// Gives the symbol's zero-based place in the title's symbol_list, the numbering that the cells of
// SlotOutcome::window use. A missing name gives -1.
int symbol_named(const char* name) {
  for (const auto& game : Catalogue::builtin().game_list().at("slot")) {
    if (game.at("index") != "meadowslots") continue;
    const json& list = game.at("symbol_list");
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].at("id") == name) return static_cast<int>(i);
  }
  return -1;
}

// The first stops (searched over every strip position) whose window passes `fits`.
std::optional<SlotStops> stops_where(const std::function<bool(const SlotOutcome&)>& fits) {
  const SlotMaths& m = meadow();
  SlotStops at{};
  for (;;) {
    // The bet matters little here: the callers' tests look only at the symbols in the window,
    // which the stops alone decide.
    if (fits(evaluate_spin(m, at, 1, kLines))) return at;
    std::size_t k = 5;
    // Counts like an odometer: the last reel moves fastest, and a reel that reaches its strip's
    // length returns to 0 and carries to the reel on its left. If the last strip had 32 entries,
    // {0, 0, 0, 0, 31} would be followed by {0, 0, 0, 1, 0}.
    while (k > 0 && ++at[k - 1] == static_cast<std::int64_t>(m.reels()[k - 1].size())) {
      at[k - 1] = 0;
      --k;
    }
    // k falls to 0 only when the first reel has wrapped too, so every combination has been tried
    // without a match.
    if (k == 0) return std::nullopt;
  }
}

// [SECTION] maths ---------------------------------------------------------------------------

TEST(MeadowslotsMaths, TheTitleIsFourRowsOfTwentyLinesStartingOnTheRowNearestTheirTab) {
  const SlotMaths& m = meadow();
  EXPECT_EQ(m.family, SlotFamily::Animated);
  EXPECT_EQ(m.rows, 4);
  EXPECT_EQ(m.layout, WindowLayout::FourRows);
  // Fatal on a mismatch, because the loop below indexes exactly twenty lines.
  ASSERT_EQ(m.paylines.size(), 20u);
  EXPECT_EQ(m.scatter, 9) << "the scatter is symbol 10";
  ASSERT_EQ(m.other_scatters.size(), 1u);
  EXPECT_EQ(m.other_scatters[0].first, 10) << "the growing scatter is symbol 11";
  EXPECT_TRUE(m.wild[0]);

  // The tab of each line (its y beside the reels) and the side it starts on: the line's first
  // cell on that side stands on the row nearest the tab. Rows stand at -199, -99, 1 and 101.
  struct Tab {
    // True when the line is read from the last reel, false when it is read from the first.
    bool right;
    float y;
  };
  // Listed in payline order, so entry n belongs to m.paylines[n]; reordering the rows would
  // compare tabs with the wrong lines.
  const Tab tabs[20] = {{true, -100},  {false, 0},   {false, -196}, {true, 100},   {false, -112},
                        {true, 20},    {true, 136},  {false, 84},   {false, -76},  {true, -16},
                        {false, -232}, {true, -216}, {true, -64},   {false, 48},   {true, -176},
                        {false, 120},  {true, -136}, {false, -36},  {false, -160}, {true, 64}};
  const float rows_y[4] = {-199, -99, 1, 101};
  std::vector<std::array<int, 5>> seen;
  for (std::size_t n = 0; n < 20; ++n) {
    SCOPED_TRACE(n + 1);
    int nearest = 0;
    for (int r = 1; r < 4; ++r)
      if (std::abs(rows_y[r] - tabs[n].y) < std::abs(rows_y[nearest] - tabs[n].y)) nearest = r;
    // A payline holds one window cell for each reel, from left to right, so entry 4 is its start
    // when the tab is on the right.
    const int first = m.paylines[n][tabs[n].right ? 4 : 0];
    // Cells are numbered row by row, five to a row: cell 13 lies in row 13 / 5 = 2.
    EXPECT_EQ(first / 5, nearest);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), m.paylines[n]), 0) << "lines differ";
    seen.push_back(m.paylines[n]);
  }
}

TEST(MeadowslotsMaths, AStopShowsItsEntryOnTheTopRowAndTheFollowingOnesBelow) {
  const SlotMaths& m = meadow();
  const auto& strip = m.reels()[0];
  const auto len = static_cast<std::int64_t>(strip.size());
  // The last stop is the wrapping case: with len - 1 on the top row, the three rows below must
  // show entries 0, 1 and 2 of the strip.
  for (const std::int64_t stop : {std::int64_t{0}, std::int64_t{5}, len - 1}) {
    SCOPED_TRACE(stop);
    // Only the first reel moves, so the loop reads only its column, cells 0, 5, 10 and 15.
    const SlotOutcome out = evaluate_spin(m, {stop, 0, 0, 0, 0}, 1, kLines);
    for (int row = 0; row < 4; ++row)
      EXPECT_EQ(out.window[static_cast<std::size_t>(row * 5)],
                strip[static_cast<std::size_t>((stop + row) % len)]);
  }
}

TEST(MeadowslotsMaths, EveryScatterPaysAnywhereButOnlyTheScatterStartsFreeSpins) {
  const SlotMaths& m = meadow();
  const int scatter = symbol_named("scatter");
  const int haystack = symbol_named("haystack");
  const auto count = [](const SlotOutcome& o, int s) {
    return std::count(o.window.begin(), o.window.end(), s);
  };
  // Three haystacks and no more than two scatters: a pay of the total bet times the first
  // entry, its cells flagged, no free spins.
  const auto three_haystacks = stops_where(
      [&](const SlotOutcome& o) { return count(o, haystack) == 3 && count(o, scatter) < 3; });
  // The optional is dereferenced next, so an unsuccessful search has to end the test here.
  ASSERT_TRUE(three_haystacks);
  // A line bet of 2 makes the total bet 2 * 20 = 40, which tells a pay on the total bet apart from
  // one on the line bet.
  const SlotOutcome h = evaluate_spin(m, *three_haystacks, 2, kLines);
  EXPECT_EQ(h.scatter_win, m.other_scatters[0].second[0] * 2 * kLines);
  EXPECT_EQ(h.free_spins(m), 0);
  for (std::size_t cell = 0; cell < h.window.size(); ++cell)
    EXPECT_EQ(h.scatter_cells[cell], h.window[cell] == haystack ? 1 : 0);

  // Three scatters: their pay and the first free-spin award.
  const auto three_scatters = stops_where(
      [&](const SlotOutcome& o) { return count(o, scatter) == 3 && count(o, haystack) < 3; });
  ASSERT_TRUE(three_scatters);
  // Haystacks were held below three in the search, so scatter_win contains the scatter's own pay
  // and nothing from the other one.
  const SlotOutcome s = evaluate_spin(m, *three_scatters, 2, kLines);
  EXPECT_EQ(s.scatter_win, m.scatter_pays[0] * 2 * kLines);
  EXPECT_EQ(s.free_spins(m), m.free_spins[0]);
}

TEST(MeadowslotsMaths, ReturnsEightyFiveToNinetyEightPercentOverAMillionSeededRounds) {
  const SlotMaths& m = meadow();
  const ExactReturn exact = exact_return(m);
  // The fixed seed replays the same million rounds on every run, so the comparison with the exact
  // return gives a repeatable result.
  const SlotReturn r = measure_return(m, 1000000, 20261227);
  std::printf(
      "meadowslots: exact %.2f %%, measured %.2f %% +- %.2f (lines %.2f, scatters %.2f, free "
      "spins %.2f)\n",
      100 * exact.ratio(), 100 * r.ratio(), 100 * return_interval(r, 1000000, 1.96),
      100 * r.lines / r.paid, 100 * r.scatters / r.paid, 100 * r.free_spins / r.paid);
  EXPECT_GE(exact.ratio(), 0.85);
  EXPECT_LE(exact.ratio(), 0.98);
  EXPECT_GE(r.ratio(), 0.85);
  EXPECT_LE(r.ratio(), 0.98);
  // The interval is asked for with a factor of 1, one standard error, and three of them are
  // allowed between the sample and the exact figure. The printed line uses 1.96, the usual 95 %
  // width.
  EXPECT_NEAR(r.ratio(), exact.ratio(), 3 * return_interval(r, 1000000, 1));
  EXPECT_GT(r.scatters, 0);
  EXPECT_GT(r.free_spins, 0);
}

TEST(MeadowslotsMaths, BadOtherScattersAreRefused) {
  json record;
  for (const auto& game : Catalogue::builtin().game_list().at("slot"))
    if (game.at("index") == "meadowslots") record = game;
  const json maths = *Catalogue::builtin().find_maths("meadowslots");
  // The bad forms are a symbol the title lacks, the main scatter listed as another one, two pays
  // where three are needed, and an array in place of an object.
  for (const json& bad : {json{{"nosuch", {1, 2, 3}}}, json{{"scatter", {1, 2, 3}}},
                          json{{"haystack", {1, 2}}}, json::array()}) {
    // A fresh copy each time leaves other_scatters as the only difference from maths that load.
    json changed = maths;
    changed["other_scatters"] = bad;
    EXPECT_THROW(slot_maths(record, changed, SlotFamily::Animated), std::runtime_error) << bad;
  }
}

// [SECTION] /slot_play ----------------------------------------------------------------------

class MeadowslotsPlay : public SlotPlayTest {
 protected:
  json meadow_spin(const std::string& device, std::int64_t line_bet, std::int64_t lines) {
    return spin(device, line_bet, lines, kMeadowslots)["results"];
  }
  void ready(const std::string& device) { set_player(device, {{"level", 3}}); }
};

TEST_F(MeadowslotsPlay, PaidSpinsMoveCreditsByTheirWinLessTheStakeFreeOnesByTheirWin) {
  const std::string d = "meadow";
  ready(d);
  struct Step {
    const char* what;
    json outcome;
    // The freespin_session expected in the reply; -1 leaves it unchecked.
    int session;
    // Whether the spin takes its stake from the credits. It also picks the request that is sent.
    bool paid;
  };
  // The order matters, because the steps share one player: a free spin can follow only the step
  // that begins the session. The reply's session value goes 2 at the start, 1 during play, 3 when
  // spins are added, 4 on the last and 0 outside.
  const Step steps[] = {
      {"a line win", {{"kind", "line"}}, 0, true},
      {"a scatter win", {{"kind", "scatter"}}, -1, true},
      {"nothing", {{"kind", "none"}}, 0, true},
      {"free spins begin", {{"kind", "freespin_begin"}}, 2, true},
      {"a free spin", {{"kind", "none"}}, 1, false},
      {"more free spins", {{"kind", "freespin_more"}}, 3, false},
      {"the last free spin", {{"kind", "freespin_end"}}, 4, false},
      {"paid again", {{"kind", "none"}}, 0, true},
  };
  std::int64_t session_win = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const json before = player(d);
    force(d, s.outcome);
    // Free spins play at the stake that began them, whatever the request says.
    const json r = s.paid ? meadow_spin(d, 2, 10) : meadow_spin(d, 1, 20);
    if (s.session >= 0) {
      EXPECT_EQ(r["freespin_session"], s.session);
    }
    // Both requests come to 20, as 2 * 10 and as 1 * 20, so this holds for each step. The check
    // below that only the first ten lines pay is what shows a free spin keeping its original
    // lines.
    EXPECT_EQ(r["bet"], 20);
    const std::int64_t win = r["win"];
    // From 1000 credits, a win of 50 leaves 1030 after a paid spin and 1050 after a free one, plus
    // whatever credits a level reached on that spin brought.
    EXPECT_EQ(r["player"]["credits"].get<std::int64_t>(),
              before["credits"].get<std::int64_t>() - (s.paid ? 20 : 0) + win + level_credits(r));
    EXPECT_EQ(r["payline_win_reel"].size(), 20u);
    EXPECT_EQ(r["scatter_win_reel"].size(), 20u);
    std::int64_t lines = 0;
    for (const auto& [key, line] : r["payline_win_list"].items()) {
      // The keys are zero-based line numbers written as text, so ten played lines are 0 to 9.
      EXPECT_LT(std::stoi(key), 10) << "only the played lines pay";
      lines += line[0].get<std::int64_t>();
    }
    EXPECT_EQ(win, lines + r["scatter_win"].get<std::int64_t>());
    if (std::string(s.what) == "a line win") {
      EXPECT_GT(lines, 0);
      // Ten times the bet of 20, so a forced line win has to stay under 200.
      EXPECT_LT(win, 10 * 20) << "a forced line win is no big win";
    }
    if (std::string(s.what) == "a scatter win") {
      EXPECT_GT(r["scatter_win"].get<std::int64_t>(), 0);
    }
    // The spin that began the session was paid, so its own win stays out of the session total.
    if (!s.paid) session_win += win;
    if (s.session == 4) {
      EXPECT_EQ(r["freespin_win"], session_win);
    }
  }
}

TEST_F(MeadowslotsPlay, AResentSpinIsAnsweredOnceAndDebitedOnce) {
  const std::string d = "meadow-resend";
  ready(d);
  const std::int64_t credits = player(d)["credits"];
  const json body = {{"id", d}, {"id_game", kMeadowslots}, {"line_bet", 1}, {"lines", 20}};
  const Reply first = post("/slot_play", body, "meadow-spin-1");
  ASSERT_EQ(first.code(), "success") << first.body;
  const Reply again = post("/slot_play", body, "meadow-spin-1");
  // The whole body is compared, so a second evaluation with other stops would show even if the win
  // were equal.
  EXPECT_EQ(again.body, first.body);
  const json results = first.data["results"];
  EXPECT_EQ(player(d)["credits"],
            credits - 20 + results["win"].get<std::int64_t>() + level_credits(results));
}

TEST_F(MeadowslotsPlay, ForcedStopsPlayAsGivenAndImpossibleFormsAreRefused) {
  const std::string d = "meadow-forced";
  ready(d);
  force(d, {{"stops", {0, 1, 2, 3, 31}}});
  const json r = meadow_spin(d, 1, 20);
  EXPECT_EQ(r["reel_spin"], json({0, 1, 2, 3, 31}));
  // Evaluates the returned stops again at the same bet, so the flagged cells are checked against
  // the maths and not only against the reply itself.
  const SlotOutcome shown = evaluate_spin(meadow(), r["reel_spin"].get<SlotStops>(), 1, 20);
  EXPECT_EQ(r["scatter_win_reel"], json(shown.scatter_cells));
  EXPECT_EQ(r["payline_win_reel"], json(shown.payline_cells));

  // Refused when queued: a stop off every strip, a kind no spin is, a session size no title
  // awards.
  for (const json& bad :
       {json{{"stops", {0, 0, 0, 0, 5000}}}, json{{"stops", {0, 0, 0, 0}}},
        json{{"kind", "jackpot"}}, json{{"kind", "freespin_begin"}, {"count", 7}}}) {
    EXPECT_EQ(post("/_control/force", {{"id", d}, {"path", "/slot_play"}, {"outcome", bad}}).status,
              400)
        << bad;
  }
  // A stop on another title's strip but off this one's is refused when played, and used up.
  const std::int64_t longest = [] {
    // The longest fifth strip among all slot titles; its last index is a stop that is valid for at
    // least one of them.
    std::size_t n = 0;
    const Games games(Catalogue::builtin());
    for (const auto& [id, m] : games.slots.all()) n = std::max(n, m.reels()[4].size());
    return static_cast<std::int64_t>(n);
  }();
  // Without a fifth strip longer than 32 no stop could pass the queue's check and still miss this
  // title's strip, so the part is left out.
  if (longest > 32) {
    force(d, {{"stops", {0, 0, 0, 0, longest - 1}}});
    EXPECT_EQ(
        post("/slot_play", {{"id", d}, {"id_game", kMeadowslots}, {"line_bet", 1}, {"lines", 20}})
            .status,
        400);
    EXPECT_EQ(meadow_spin(d, 1, 20)["bet"], 20) << "the next spin plays";
  }
}

}  // namespace
}  // namespace devserver::test
