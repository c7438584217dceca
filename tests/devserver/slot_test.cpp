// The reel slot family: a spin's evaluation on a small fixture title, each title's return to
// player, and /slot_play with its refusals, free spins and forced rounds.
//
// Index: the maths; the return; /slot_play.

#include "devserver/games/slot.hpp"

#include <cstdio>
#include <map>

#include "devserver/catalogue.hpp"
#include "slot_fixture.hpp"

namespace devserver::test {
namespace {

// A database snapshot with the rows of one table left out.
std::string without_rows(const std::string& snapshot, const std::string& table) {
  // Each table's section starts with its name in brackets on a line of its own. The header is kept
  // and only the rows after it go; a table that is not found leaves the snapshot as it was.
  const std::string header = "[" + table + "]\n";
  const std::size_t start = snapshot.find(header);
  if (start == std::string::npos) return snapshot;
  const std::size_t rows = start + header.size();
  // The search starts at the header's own newline so that a table without rows works too: in
  // "[a]\n[b]\n" rows is 4, the match is at 3, and the rest resumes at "[b]". With no later
  // header, everything after this one is dropped.
  const std::size_t next = snapshot.find("\n[", rows - 1);
  return snapshot.substr(0, rows) + (next == std::string::npos ? "" : snapshot.substr(next + 1));
}

// Symbols: 0 wild, 1 a, 2 b, 3 scatter. Every strip reads a w b s b, so stop s shows
// strip[s + 1] on top, strip[s] in the middle and strip[s - 1] below.
SlotMaths fixture_maths() {
  const json strip = {1, 0, 2, 3, 2};
  // Window cells are numbered row by row: 0 to 4 on top, 5 to 9 in the middle, 10 to 14 below.
  // Payline 0 is therefore the middle row, 1 the top and 2 the bottom.
  const json record = {
      {"line_count", 3},
      {"reel_list", {strip, strip, strip, strip, strip}},
      {"payline_list", {{5, 6, 7, 8, 9}, {0, 1, 2, 3, 4}, {10, 11, 12, 13, 14}}},
      {"symbol_list", {{{"id", "w"}}, {{"id", "a"}}, {{"id", "b"}}, {{"id", "s"}}}}};
  // The three numbers in each list are for 3, 4 and 5 of the symbol. Line pays multiply the line
  // bet, scatter pays the total bet: five a at a line bet of 2 pay 100 x 2 = 200.
  const json maths = {{"wild", {"w"}},
                      {"scatter", "s"},
                      {"pays", {{"w", {50, 250, 2500}}, {"a", {5, 20, 100}}, {"b", {2, 10, 40}}}},
                      {"scatter_pays", {2, 10, 50}},
                      {"free_spins", {10, 15, 20}},
                      {"free_spin_cap", 30}};
  return slot_maths(record, maths);
}

// [SECTION] the maths -----------------------------------------------------------------------------

TEST(SlotMaths, AFixtureTitlePaysItsHandComputedWins) {
  const SlotMaths m = fixture_maths();
  struct Case {
    const char* what;
    SlotStops stops;
    std::int64_t line_bet;
    int lines;
    // Keyed by payline, each value holding the win, the paying symbol and the run's length: {"0",
    // {200, 1, 5}} is 200 credits on payline 0 for five of symbol 1.
    json payline_win_list;
    std::int64_t scatter_win;
  };
  const std::vector<Case> cases = {
      // Top row wilds, middle row a, bottom row b (stop 0 wraps to strip[4] below).
      {"three full lines",
       {0, 0, 0, 0, 0},
       2,
       3,
       {{"0", {200, 1, 5}}, {"1", {5000, 0, 5}}, {"2", {80, 2, 5}}},
       0},
      {"only the lines played pay", {0, 0, 0, 0, 0}, 2, 1, {{"0", {200, 1, 5}}}, 0},
      // Middle row w a a a a: the wild stands in for a.
      {"a leading wild stands in", {1, 0, 0, 0, 0}, 1, 1, {{"0", {100, 1, 5}}}, 0},
      // Middle row w w w b a: three wilds (50) beat four b (10).
      {"leading wilds pay as themselves", {1, 1, 1, 2, 0}, 1, 1, {{"0", {50, 0, 3}}}, 0},
      // Middle row a a b a a: two a pay nothing.
      {"a run of two pays nothing", {0, 0, 2, 0, 0}, 1, 1, json::object(), 0},
      // Middle row b a a a a: four a not starting on reel 1 pay nothing.
      {"lines pay from reel 1", {2, 0, 0, 0, 0}, 1, 1, json::object(), 0},
      // Middle row s s s a a pays no line; three scatters pay 2 x the total bet.
      {"scatters pay anywhere", {3, 3, 3, 0, 0}, 3, 1, json::object(), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SlotOutcome out = evaluate_spin(m, c.stops, c.line_bet, c.lines);
    EXPECT_EQ(out.payline_win_list(), c.payline_win_list);
    EXPECT_EQ(out.scatter_win, c.scatter_win);
    // This title has no bonus, so the lines and the scatters must make up the whole win.
    std::int64_t lines_total = 0;
    for (const LineWin& w : out.line_wins) lines_total += w.win;
    EXPECT_EQ(out.win(), lines_total + c.scatter_win);
  }

  // The cases above wrap below the strip at stop 0; this one wraps past its end. Reel 5 owns cells
  // 4, 9 and 14, and at stop 4 its top cell is strip[(4 + 1) % 5].
  const SlotOutcome wrap = evaluate_spin(m, {0, 0, 0, 0, 4}, 1, 3);
  EXPECT_EQ(wrap.window[4], 1);   // strip[0] on top for stop 4
  EXPECT_EQ(wrap.window[9], 2);   // strip[4]
  EXPECT_EQ(wrap.window[14], 3);  // strip[3]

  // Stop 3 puts s in the middle of reels 1 to 3, which are cells 5, 6 and 7. Three scatters select
  // the first free_spins entry, 10.
  const SlotOutcome scatters = evaluate_spin(m, {3, 3, 3, 0, 0}, 1, 1);
  EXPECT_EQ(scatters.scatter_count, 3);
  EXPECT_EQ(scatters.free_spins(m), 10);
  const std::vector<int> cells = {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(scatters.scatter_cells, cells);
  const SlotOutcome lines = evaluate_spin(m, {1, 0, 0, 0, 0}, 1, 1);
  // Cells are marked for the whole winning run, including the wild on reel 1 that only stands in
  // for a.
  const std::vector<int> paid = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(lines.payline_cells, paid);
}

TEST(SlotMaths, FreeSpinSessionsBeginRunOnAndEndCapped) {
  const SlotMaths m = fixture_maths();
  const SlotOutcome nothing = evaluate_spin(m, {0, 0, 2, 0, 0}, 1, 1);
  const SlotOutcome three = evaluate_spin(m, {3, 3, 3, 0, 0}, 1, 1);

  // One session is carried through all the calls below, so their order matters. The codes seen are
  // 0 for a spin outside a session, 2 when one begins, 1 for a plain free spin, 3 for a re-trigger
  // and 4 for the spin that ends it.
  FreeSpinSession session;
  EXPECT_EQ(advance_free_spins(m, session, nothing, 2, 3).code, 0);
  // The spin that wins the session does not use up any of it: all 10 remain, and the stake it was
  // won at, 2 on 3 lines, is stored with it.
  const FreeSpinStep begun = advance_free_spins(m, session, three, 2, 3);
  EXPECT_EQ(begun.code, 2);
  EXPECT_EQ(begun.awarded, 10);
  EXPECT_EQ(session.remaining, 10);
  EXPECT_EQ(session.line_bet, 2);
  EXPECT_EQ(session.lines, 3);

  EXPECT_EQ(advance_free_spins(m, session, nothing, 1, 1).code, 1);
  EXPECT_EQ(session.remaining, 9);
  // A re-trigger adds its spins, never beyond the cap of 30.
  session.remaining = 25;
  // The spin itself is counted first, taking 25 to 24. Adding 10 would give 34, so only 6 are
  // awarded to stop at 30.
  const FreeSpinStep more = advance_free_spins(m, session, three, 1, 1);
  EXPECT_EQ(more.code, 3);
  EXPECT_EQ(more.awarded, 6);
  EXPECT_EQ(session.remaining, 30);

  // The last spin is used before its award is added, so the count touches 0 and rises again
  // without ending the session.
  session.remaining = 1;
  session.total_win = 40;
  const FreeSpinStep last = advance_free_spins(m, session, three, 1, 1);
  EXPECT_EQ(last.code, 3) << "a re-trigger on the last spin goes on";
  session.remaining = 1;
  EXPECT_EQ(advance_free_spins(m, session, nothing, 1, 1).code, 4);
  EXPECT_EQ(session.remaining, 0);
  // The total outlives the end of the session. It grows by the 2 credits of the three scatters and
  // by nothing for the losing spin, so 40 becomes 42.
  EXPECT_EQ(session.total_win, 40 + three.win() + nothing.win());
}

// Symbols: 0 wild, 1 a, 2 b, 3 scatter, 4 chest. Every strip reads a w b s b c; the chest
// shows on a reel stopped at 4, 5 or 0.
SlotMaths bonus_fixture_maths(const json& weights) {
  const json strip = {1, 0, 2, 3, 2, 4};
  const json record = {
      {"line_count", 1},
      {"reel_list", {strip, strip, strip, strip, strip}},
      {"payline_list", {{5, 6, 7, 8, 9}}},
      {"symbol_list", {{{"id", "w"}}, {{"id", "a"}}, {{"id", "b"}}, {{"id", "s"}}, {{"id", "c"}}}}};
  // Entry i is worth (i + 1) * 10, so index 6 is worth 70 and index 23 is worth 240.
  json list = json::array();
  for (int i = 1; i <= 24; ++i) list.push_back(i * 10);
  const json maths = {{"wild", {"w"}},
                      {"scatter", "s"},
                      {"bonus", "c"},
                      {"bonus_reels", {1, 3, 5}},
                      {"bonus_list", list},
                      {"bonus_weights", weights},
                      {"pays", {{"a", {5, 20, 100}}}},
                      {"scatter_pays", {2, 10, 50}},
                      {"free_spins", {10, 15, 20}},
                      {"free_spin_cap", 30}};
  return slot_maths(record, maths);
}

// With all the weight on one entry the draw can have only one result, which lets a test expect an
// exact win whatever the generator gives.
json one_weight_at(int index) {
  json weights = json::array();
  for (int i = 0; i < 24; ++i) weights.push_back(i == index ? 1 : 0);
  return weights;
}

TEST(SlotMaths, ABonusNeedsItsSymbolOnEveryBonusReelAndPaysTheStakeTimesTheDrawnEntry) {
  const SlotMaths m = bonus_fixture_maths(one_weight_at(6));
  struct Case {
    const char* what;
    SlotStops stops;
    bool bonus;
  };
  // In the first case reel 1 at stop 5 shows the chest in the middle, reel 3 at stop 0 shows
  // strip[5] below, and reel 5 at stop 4 shows it on top. Chests on reels 2 and 4 count for
  // nothing.
  const Case cases[] = {
      {"middle, bottom and top rows", {5, 1, 0, 1, 4}, true},
      {"reel 5 lacks it", {5, 5, 5, 5, 1}, false},
      {"only reels 2 and 4", {1, 5, 1, 5, 1}, false},
      {"reels 1 and 3 alone", {5, 1, 5, 1, 1}, false},
  };
  std::mt19937_64 random(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SlotOutcome out = evaluate_spin(m, c.stops, 2, 1);
    EXPECT_EQ(out.bonus, c.bonus);
    const std::int64_t before = out.win();
    // The stake is passed in by the caller and is not worked out from the outcome. Without a bonus
    // the call must leave the win as it was; with one it adds 50 * 70 = 3500.
    award_bonus(m, out, 50, std::nullopt, random);
    EXPECT_EQ(out.bonus_win, c.bonus ? 50 * 70 : 0);
    EXPECT_EQ(out.win(), before + out.bonus_win);
  }

  // Entry 23 has weight 0 in this title and could never be drawn, so getting it shows that a given
  // index bypasses the weights.
  SlotOutcome chosen = evaluate_spin(m, {5, 1, 0, 1, 4}, 1, 1);
  award_bonus(m, chosen, 25, 23, random);
  json list = json::array();
  for (int i = 1; i <= 24; ++i) list.push_back(i * 10);
  EXPECT_EQ(bonus_award(m, chosen),
            json({{"list", list}, {"index", 23}, {"value", 240}, {"win", 25 * 240}}));
}

TEST(SlotMaths, TheBonusEntryIsDrawnByItsWeight) {
  // Entry 2 keeps weight 1 and entry 9 gets 3, so entry 9 should come up in 3 of 4 draws. Over
  // 4000 draws the standard deviation is about 0.007, far inside the allowed 0.05.
  json weights = one_weight_at(2);
  weights[9] = 3;
  const SlotMaths m = bonus_fixture_maths(weights);
  std::mt19937_64 random(99);
  std::map<int, int> drawn;
  for (int i = 0; i < 4000; ++i) {
    SlotOutcome out = evaluate_spin(m, {5, 1, 0, 1, 4}, 1, 1);
    award_bonus(m, out, 1, std::nullopt, random);
    ++drawn[out.bonus_index];
  }
  // This has to come before drawn[9] is read below, since operator[] on a map adds a key that is
  // missing.
  ASSERT_EQ(drawn.size(), 2u) << "entries of weight 0 are never drawn";
  EXPECT_NEAR(drawn[9] / 4000.0, 0.75, 0.05);
}

TEST(SlotMaths, BadBonusDataIsRefused) {
  // Builds a complete title that loads, then replaces one field, so that a refusal can be put down
  // to that field alone.
  const auto with = [](const char* field, const json& value) {
    json maths = {{"wild", {"w"}},
                  {"scatter", "s"},
                  {"bonus", "c"},
                  {"bonus_reels", {1, 3, 5}},
                  {"bonus_list", json::array()},
                  {"bonus_weights", {}},
                  {"pays", json::object()},
                  {"scatter_pays", {0, 0, 0}},
                  {"free_spins", {0, 0, 0}},
                  {"free_spin_cap", 0}};
    for (int i = 0; i < 24; ++i) {
      maths["bonus_list"].push_back(i);
      maths["bonus_weights"].push_back(1);
    }
    maths[field] = value;
    return maths;
  };
  const json strip = {1, 0, 2, 3, 4};
  const json record = {
      {"line_count", 1},
      {"reel_list", {strip, strip, strip, strip, strip}},
      {"payline_list", {{5, 6, 7, 8, 9}}},
      {"symbol_list", {{{"id", "w"}}, {{"id", "a"}}, {{"id", "b"}}, {{"id", "s"}}, {{"id", "c"}}}}};
  // Replacing "bonus" with its own value changes nothing. This shows that the base data loads,
  // without which the throws below would prove little.
  EXPECT_NO_THROW(slot_maths(record, with("bonus", "c")));
  std::vector<json> short_list(23, 1);
  std::vector<json> long_list(25, 1);
  // Bonus reels are numbered from 1 to 5, so 0 and 6 are both out of range. The list and its
  // weights need exactly 24 entries, hence the lengths 23 and 25; weights that are all 0 leave
  // nothing to draw, and a negative entry would take credits away.
  const std::pair<const char*, json> bad[] = {
      {"bonus", "nothing"},
      {"bonus_reels", json::array()},
      {"bonus_reels", {0, 3}},
      {"bonus_reels", {6}},
      {"bonus_list", short_list},
      {"bonus_list", long_list},
      {"bonus_weights", short_list},
      {"bonus_weights", json(std::vector<json>(24, 0))},
      {"bonus_list", json(std::vector<json>(24, -1))},
  };
  for (const auto& [field, value] : bad)
    EXPECT_THROW(slot_maths(record, with(field, value)), std::runtime_error)
        << field << " " << value;
}

// [SECTION] the return ----------------------------------------------------------------------------

TEST(SlotMaths, EveryTitleReturnsEightyFiveToNinetyEightPercent) {
  // Fewer rounds than the benchmark plays, so the bounds are only a loose check.
  const Catalogue& catalogue = Catalogue::builtin();
  for (const char* index : {"bayrunner", "pelmora"}) {
    SCOPED_TRACE(index);
    // The seed is fixed, so the measured ratio is the same on each run and the bounds cannot fail
    // by chance.
    const SlotReturn r = measure_return(title_maths(catalogue, index), 50000, 20261227);
    std::printf("%s: return %.2f %% (lines %.2f, scatters %.2f, free spins %.2f, bonus %.2f)\n",
                index, 100 * r.ratio(), 100 * r.lines / r.paid, 100 * r.scatters / r.paid,
                100 * r.free_spins / r.paid, 100 * r.bonus / r.paid);
    EXPECT_GE(r.ratio(), 0.85);
    EXPECT_LE(r.ratio(), 0.98);
  }
  // Only this title is asked for a bonus part; the recorded figures in the next test have 0 there
  // for the other one.
  EXPECT_GT(measure_return(title_maths(catalogue, "pelmora"), 50000, 1).bonus, 0)
      << "the bonus is a part of the return";
}

TEST(SlotMaths, EachTitlesReturnUnderOneSeedStaysAsRecorded) {
  // Credits paid and won by part over 50000 rounds; a change here changes the titles' maths
  // or the generator's draw order.
  struct Case {
    const char* index;
    SlotReturn expected;
  };
  // Each round stakes 25 credits, so 50000 rounds pay in 1250000. The parts add up to 1142262 for
  // bayrunner, about 91.4 %, and 1194844 for pelmora, about 95.6 %.
  const Case cases[] = {
      {"bayrunner", {1250000, 911039, 86400, 144823, 0}},
      {"pelmora", {1250000, 772206, 104175, 300713, 17750}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const SlotReturn r =
        measure_return(title_maths(Catalogue::builtin(), c.index), 50000, 20261227);
    EXPECT_EQ(r.paid, c.expected.paid);
    EXPECT_EQ(r.lines, c.expected.lines);
    EXPECT_EQ(r.scatters, c.expected.scatters);
    EXPECT_EQ(r.free_spins, c.expected.free_spins);
    EXPECT_EQ(r.bonus, c.expected.bonus);
  }
}

// These fields belong to the maths that slot_maths takes as its second argument, and they must not
// leak into the record clients get. The "scatter" and "bonus" names are not in the list, so this
// test says nothing about them.
TEST(SlotMaths, TheClientsRecordCarriesNoMaths) {
  for (const auto& game : Catalogue::builtin().game_list().at("slot")) {
    for (const char* field : {"pays", "scatter_pays", "free_spins", "free_spin_cap", "wild",
                              "bonus_reels", "bonus_list", "bonus_weights"})
      EXPECT_FALSE(game.contains(field)) << field;
  }
}

}  // namespace
}  // namespace devserver::test

namespace devserver::test {
namespace {

// [SECTION] /slot_play ----------------------------------------------------------------------------

TEST_F(SlotPlayTest, EachForcedRoundMovesCreditsByItsStakeAndWin) {
  const std::string d = "forced";
  player(d);
  struct Step {
    const char* what;
    json outcome;
    int freespin_session;
    bool paid;
  };
  // The steps share one player and must run in this order: "freespin_begin" opens the session that
  // the next three steps play in, and "freespin_end" has to close it before the last step can be
  // paid again.
  const std::vector<Step> steps = {
      {"paid, a line win", {{"kind", "line"}}, 0, true},
      {"paid, nothing", {{"kind", "none"}, {"level_up", true}}, 0, true},
      {"granting", {{"kind", "freespin_begin"}}, 2, true},
      {"free", {{"kind", "line"}}, 1, false},
      {"free, more spins", {{"kind", "freespin_more"}}, 3, false},
      {"last free", {{"kind", "freespin_end"}, {"gems", 2}}, 4, false},
      {"paid again", {{"kind", "none"}}, 0, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const json before = player(d);
    force(d, s.outcome);
    const json results = spin(d, 2, 10)["results"];
    // A free spin still reports the bet of 2 x 10 = 20 that its wins are based on, but takes
    // nothing from the player. Level awards are added to the credits on top of "win", so they are
    // counted separately.
    const std::int64_t stake = s.paid ? 20 : 0;
    EXPECT_EQ(results["freespin_session"], s.freespin_session);
    EXPECT_EQ(results["bet"], 20);
    EXPECT_EQ(results["player"]["credits"].get<std::int64_t>(),
              before["credits"].get<std::int64_t>() - stake + results["win"].get<std::int64_t>() +
                  level_credits(results));
    // The player is read again to show that the credits in the reply are the ones that were
    // stored.
    EXPECT_EQ(player(d)["credits"], results["player"]["credits"]);
    if (s.outcome.value("level_up", false)) {
      EXPECT_EQ(results["player"]["level"], before["level"].get<std::int64_t>() + 1);
      EXPECT_GT(level_credits(results), 0);
    }
    if (s.outcome.contains("gems")) {
      EXPECT_EQ(results["player"]["gems"], before["gems"].get<std::int64_t>() + 2);
      EXPECT_EQ(results["awards"].back()["name"], "random_gem");
    }
    if (std::string(s.what) == "paid, a line win") {
      EXPECT_GT(results["win"].get<std::int64_t>(), 0);
      EXPECT_FALSE(results["payline_win_list"].empty());
    }
    // "freespin_index" counts the spins still to come, so it is 0 on the last one and above 0 on a
    // plain free spin.
    if (s.freespin_session == 4) {
      EXPECT_EQ(results["freespin_index"], 0);
    }
    if (s.freespin_session == 1) {
      EXPECT_GT(results["freespin_index"].get<std::int64_t>(), 0);
    }
  }
}

TEST_F(SlotPlayTest, AForcedRoundShowsItsStopsAndEarnsNoExperience) {
  const std::string d = "stops";
  const json before = player(d);
  force(d, {{"stops", {3, 4, 5, 6, 7}}});
  const json results = spin(d)["results"];
  EXPECT_EQ(results["reel_spin"], json({3, 4, 5, 6, 7}));
  // Both progress values must stand still, although a spin was staked and played.
  EXPECT_EQ(results["player"]["levelPercentage"], before["levelPercentage"]);
  EXPECT_EQ(results["player"]["gemPercentage"], before["gemPercentage"]);

  // Stops off the strips are refused when queued, with the malformed forms.
  for (const json& bad :
       {json(5), json::object(), json{{"stops", {1}}, {"kind", "none"}},
        json{{"kind", "none"}, {"gems", -1}}, json{{"stops", {3, 4, 5, 6, 700}}}}) {
    EXPECT_EQ(post("/_control/force", {{"id", d}, {"path", "/slot_play"}, {"outcome", bad}}).status,
              400)
        << bad;
  }
}

TEST_F(SlotPlayTest, FreeSpinsPlayAtTheStakeThatWonThem) {
  const std::string d = "free";
  player(d);
  force(d, {{"kind", "freespin_begin"}});
  // The session is won at 2 x 10, a stake of 20; the free spin below asks for 1 x 25 to show that
  // its own numbers are ignored.
  const json begun = spin(d, 2, 10)["results"];
  ASSERT_EQ(begun["freespin_session"], 2);
  EXPECT_EQ(begun["freespin_index"], begun["freespin_award"]);
  // A free spin needs no credits.
  set_player(d, {{"credits", 0}});
  // Forcing a round that wins nothing lets the credits be checked against exactly 0 afterwards.
  force(d, {{"kind", "none"}});
  const json free = spin(d, 1, 25)["results"];
  EXPECT_EQ(free["freespin_session"], 1);
  EXPECT_EQ(free["bet"], 20);
  EXPECT_EQ(free["freespin_index"], begun["freespin_index"].get<std::int64_t>() - 1);
  EXPECT_EQ(player(d)["credits"], 0);
  // The session belongs to its title: the other title's spin is paid.
  set_player(d, {{"level", 2}});
  EXPECT_EQ(
      post("/slot_play", {{"id", d}, {"id_game", kPelmora}, {"line_bet", 1}, {"lines", 25}}).code(),
      "credit_insufficient");
}

TEST_F(SlotPlayTest, AForcedSessionBeginsWithTheAskedCountOrIsRefused) {
  const auto& spins = title_maths(Catalogue::builtin(), "bayrunner").free_spins;
  for (const std::int64_t count : spins) {
    // Each count gets its own player. On a shared one the first session would still be running,
    // and the next forced round would come back as a re-trigger with code 3 instead of 2.
    const std::string d = "count-" + std::to_string(count);
    force(d, {{"kind", "freespin_begin"}, {"count", count}});
    const json results = spin(d)["results"];
    EXPECT_EQ(results["freespin_session"], 2);
    EXPECT_EQ(results["freespin_award"], count);
    EXPECT_EQ(results["freespin_index"], count);
  }
  // A count no title awards is refused when queued.
  EXPECT_EQ(post("/_control/force", {{"id", "count-7"},
                                     {"path", "/slot_play"},
                                     {"outcome", {{"kind", "freespin_begin"}, {"count", 7}}}})
                .status,
            400);
}

TEST_F(SlotPlayTest, TheSeedFixesTheStops) {
  // Returns the stops of five spins in a row, which stand for the generator's state at the time of
  // the call.
  const auto five_spins = [&](const std::string& device) {
    json stops = json::array();
    for (int i = 0; i < 5; ++i) stops.push_back(spin(device)["results"]["reel_spin"]);
    return stops;
  };
  // New accounts draw from the generator too, so they are made first.
  for (const char* device : {"seeded-a", "seeded-b", "seeded-c"}) player(device);
  // A restart puts the generator back to the start of seed_. Without the second one the next
  // player would go on from where the first one's spins left off.
  restart();
  const json first = five_spins("seeded-a");
  restart();
  EXPECT_EQ(five_spins("seeded-b"), first);
  // The new seed takes effect only with the restart that follows.
  seed_ = 8;
  restart();
  EXPECT_NE(five_spins("seeded-c"), first);
}

TEST_F(SlotPlayTest, RefusedPlaysChangeNothing) {
  const std::string d = "refused";
  player(d);
  // One credit short of the 25 that the last case stakes. The case with 26 lines could not be
  // afforded either, so its 400 shows that the lines are checked before the credits.
  set_player(d, {{"credits", 24}});
  struct Case {
    const char* what;
    json body;
    int status;
  };
  const std::vector<Case> cases = {
      {"a game with no such id", {{"id_game", 999}, {"line_bet", 1}, {"lines", 1}}, 404},
      {"a game of another family", {{"id_game", 8}, {"line_bet", 1}, {"lines", 1}}, 404},
      {"a slot title played elsewhere", {{"id_game", 7}, {"line_bet", 1}, {"lines", 1}}, 404},
      {"a bet not among the player's", {{"id_game", 1}, {"line_bet", 3}, {"lines", 1}}, 400},
      {"no lines", {{"id_game", 1}, {"line_bet", 1}, {"lines", 0}}, 400},
      {"more lines than the title", {{"id_game", 1}, {"line_bet", 1}, {"lines", 26}}, 400},
      {"too few credits", {{"id_game", 1}, {"line_bet", 1}, {"lines", 25}}, 402},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json body = c.body;
    body["id"] = d;
    // The snapshot covers more than the player's credits: a refused play must not leave a log
    // entry or a kept reply either, although it carries a request id.
    const std::string before = database_snapshot();
    const Reply reply = post("/slot_play", body, std::string("refused-") + c.what[0] + c.what[2]);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    EXPECT_EQ(database_snapshot(), before);
  }
  // Credits equal to the stake are enough: 24 lines at 1 take exactly the 24 that the refusals
  // left in place.
  EXPECT_EQ(spin(d, 1, 24)["results"]["bet"], 24) << "the last credits still play";
}

TEST_F(SlotPlayTest, ARepeatedRequestIdIsAnsweredWithOneDebit) {
  const std::string d = "repeat";
  const std::int64_t credits = player(d)["credits"];
  const json body = {{"id", d}, {"id_game", 1}, {"line_bet", 1}, {"lines", 25}};
  const Reply first = post("/slot_play", body, "spin-1");
  ASSERT_EQ(first.code(), "success") << first.body;
  // The reply must match to the byte. A second play would draw new stops and take another 25
  // credits, which the sum below would show.
  const Reply again = post("/slot_play", body, "spin-1");
  EXPECT_EQ(again.body, first.body);
  const json results = first.data["results"];
  EXPECT_EQ(player(d)["credits"],
            credits - 25 + results["win"].get<std::int64_t>() + level_credits(results));
}

TEST_F(SlotPlayTest, AForcedBonusPaysTheStakeTimesTheChosenEntryInsideTheSpinsWin) {
  const std::string d = "chests";
  set_player(d, {{"level", 2}});
  const SlotMaths m = title_maths(Catalogue::builtin(), "pelmora");
  // Casting to a reference throws std::bad_cast if the title ever gets another kind of bonus, so
  // the test fails here and does not read a wrong type.
  const auto& bonus = dynamic_cast<const MultiplierBonus&>(*m.bonus);
  // The first entry, one from the middle and the last.
  for (const int index : {0, 13, 23}) {
    SCOPED_TRACE(index);
    const json before = player(d);
    force(d, {{"kind", "bonus"}, {"index", index}});
    const json results = spin(d, 2, 25, kPelmora)["results"];
    const std::int64_t stake = 50;
    const json& award = results["bonus_award"];
    EXPECT_EQ(award["list"], json(bonus.list));
    EXPECT_EQ(award["index"], index);
    EXPECT_EQ(award["value"], bonus.list[static_cast<std::size_t>(index)]);
    EXPECT_EQ(award["win"], stake * bonus.list[static_cast<std::size_t>(index)]);
    EXPECT_FALSE(award.contains("complete"));
    // The chests stand on reels 1, 3 and 5 of the window the stops show.
    const SlotOutcome shown = evaluate_spin(m, results["reel_spin"].get<SlotStops>(), 2, 25);
    EXPECT_TRUE(shown.bonus);
    std::int64_t lines = 0;
    for (const auto& [key, line] : results["payline_win_list"].items())
      lines += line[0].get<std::int64_t>();
    // The bonus is part of "win" and is not paid beside it, so the credits check below adds no
    // separate term for it.
    EXPECT_EQ(results["win"], lines + results["scatter_win"].get<std::int64_t>() +
                                  award["win"].get<std::int64_t>());
    EXPECT_EQ(results["player"]["credits"].get<std::int64_t>(),
              before["credits"].get<std::int64_t>() - stake + results["win"].get<std::int64_t>() +
                  level_credits(results));
    EXPECT_EQ(player(d)["credits"], results["player"]["credits"]);
  }

  // Without an index the entry is drawn by the weights; other kinds open no bonus.
  force(d, {{"kind", "bonus"}});
  const json drawn = spin(d, 1, 25, kPelmora)["results"]["bonus_award"];
  ASSERT_TRUE(drawn["index"].is_number_integer());
  EXPECT_GT(bonus.weights.at(drawn["index"].get<std::size_t>()), 0);
  // "freespin_begin" comes last so that the other kinds are played before it opens a session.
  for (const char* kind : {"none", "line", "bigwin", "freespin_begin"}) {
    force(d, {{"kind", kind}});
    EXPECT_FALSE(spin(d, 1, 25, kPelmora)["results"].contains("bonus_award")) << kind;
  }
}

TEST_F(SlotPlayTest, ABonusIndexOutsideTheListOrOnATitleWithoutBonusIsRefused) {
  const std::string d = "bad-index";
  set_player(d, {{"level", 2}});
  // The nearest values on either side of the valid range, 0 to 23.
  for (const int index : {-1, 24}) {
    EXPECT_EQ(post("/_control/force", {{"id", d},
                                       {"path", "/slot_play"},
                                       {"outcome", {{"kind", "bonus"}, {"index", index}}}})
                  .status,
              400)
        << index;
  }
  // An entry of another title's bonus is refused when played; the play changes nothing but
  // using up the form.
  for (const auto& [id_game, outcome] :
       {std::pair{kBayrunner, json{{"kind", "line"}, {"index", 0}}}}) {
    SCOPED_TRACE(outcome.dump());
    const std::string device = d + std::to_string(id_game);
    set_player(device, {{"level", 2}});
    force(device, outcome);
    // Taken while the form is still queued, with its row cut out but the table's header kept. The
    // full snapshot after the play can equal this only if the form is gone and nothing else has
    // changed.
    const std::string before = without_rows(database_snapshot(), "forced_outcomes");
    EXPECT_EQ(
        post("/slot_play", {{"id", device}, {"id_game", id_game}, {"line_bet", 1}, {"lines", 25}})
            .status,
        400);
    EXPECT_EQ(database_snapshot(), before);
  }
}

TEST_F(SlotPlayTest, AForcedOutcomeRefusedAtPlayIsUsedUpAndTheNextSpinPlays) {
  struct Case {
    const char* what;
    std::int64_t id_game;
    json outcome;  // fits some title, not the one played
    int status;
  };
  // The counts 4 and 5 each belong to one title only, so both forms are accepted when queued and
  // clash only when the wrong title is played. A clash over the session gives 409, an index
  // without a bonus 400.
  const Case cases[] = {
      {"a bonus entry on a title without bonus", kBayrunner, {{"kind", "line"}, {"index", 0}}, 400},
      {"a session only the other title awards",
       kBayrunner,
       {{"kind", "freespin_begin"}, {"count", 4}},
       409},
      {"a session only the other title awards, the other way",
       kPelmora,
       {{"kind", "freespin_begin"}, {"count", 5}},
       409},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // c refers into the array, so the pointer difference is the case's index and each case gets a
    // fresh player.
    const std::string d = "misfit-" + std::to_string(&c - cases);
    set_player(d, {{"level", 2}});
    force(d, c.outcome);
    const json body = {{"id", d}, {"id_game", c.id_game}, {"line_bet", 1}, {"lines", 25}};
    EXPECT_EQ(post("/slot_play", body).status, c.status);
    EXPECT_EQ(query("SELECT count(*) FROM forced_outcomes"), std::vector<std::string>{"0"});
    // The same body is sent again: with the form gone, nothing in the play itself stands in its
    // way.
    const Reply next = post("/slot_play", body);
    EXPECT_EQ(next.code(), "success") << next.body;
  }

  // A play refused for itself, not for its form, leaves the form for the next play.
  const std::string d = "kept-form";
  // 24 credits cannot cover the 25 staked, so the refusal has nothing to do with the form. The win
  // after the refill shows that the form was still waiting.
  set_player(d, {{"credits", 24}});
  force(d, {{"kind", "line"}});
  EXPECT_EQ(post("/slot_play", {{"id", d}, {"id_game", kBayrunner}, {"line_bet", 1}, {"lines", 25}})
                .status,
            402);
  set_player(d, {{"credits", 1000}});
  EXPECT_GT(spin(d)["results"]["win"].get<std::int64_t>(), 0) << "the forced line win plays";
}

TEST_F(SlotPlayTest, EachSymbolsDistributionCountsItOnEachStrip) {
  const json games = call("/client", {{"id", "strips"}, {"country", "us"}})["game_list"]["slot"];
  for (const auto& game : games) {
    SCOPED_TRACE(game["index"].get<std::string>());
    // A title with reel sets counts its first set.
    const json& strips =
        game["reel_list"][0][0].is_array() ? game["reel_list"][0] : game["reel_list"];
    // A symbol's id is its place in "symbol_list", and "distribution" holds one count for each
    // strip, in strip order. A symbol missing from a strip must still have its 0 there.
    for (std::size_t id = 0; id < game["symbol_list"].size(); ++id) {
      std::vector<std::int64_t> counts;
      for (const auto& strip : strips)
        counts.push_back(std::count(strip.begin(), strip.end(), json(id)));
      EXPECT_EQ(game["symbol_list"][id]["distribution"], json(counts)) << "symbol " << id;
    }
  }
}

}  // namespace
}  // namespace devserver::test
