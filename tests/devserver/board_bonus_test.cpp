// The board-bonus slot family on the dev server: its bonus maths (the board's walk and worth,
// Pick a Win), each title's return, the forced forms and /drovel_slot_play.

#include "devserver/games/board_bonus.hpp"

#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "devserver/catalogue.hpp"
#include "slot_fixture.hpp"

namespace devserver::test {
namespace {

constexpr std::int64_t kJollyorchard = 5;
constexpr std::int64_t kNightheist = 6;

// Works only for a title whose maths carry a bonus: jollyorchard's bonus is empty, so there would
// be nothing to dereference. The cast to a reference throws std::bad_cast if the bonus is of
// another type. The result refers into what m.bonus holds, so callers keep the SlotMaths in a
// local for as long as they use it.
const FamilyBonus& family_bonus(const SlotMaths& m) {
  return dynamic_cast<const FamilyBonus&>(*m.bonus);
}

// Builds one play-list entry. Without a result the key is left out, not set to null, because the
// tests tell a verdict turn from a plain one with contains("result").
json turn(const char* character, int roll, const char* result = nullptr) {
  json t = {{"character", character}, {"roll", roll}};
  if (result) t["result"] = result;
  return t;
}

// [SECTION] maths -------------------------------------------------------------------------------

TEST(DrovelMaths, TheBoardWalksTheRobbersLandingsAndTheCompensation) {
  Board board{};
  // Square i is worth 100 + i, so an expected sum shows which squares were landed on and a walk
  // that is off by one square can't give the right total.
  for (int i = 0; i < kBoardSquares; ++i) board[static_cast<std::size_t>(i)] = 100 + i;
  struct Case {
    const char* what;
    json play_list;
    std::int64_t multiplier;
  };
  // The robber starts on square 0, which scores nothing until he lands on it again. Rolls 4 and 6
  // land on squares 4 and 10. Three sixes land on 6, 12 and 18, and 18 wraps to square 0, worth
  // 100. Compensation adds a flat 3 whatever the cop rolled.
  const Case cases[] = {
      {"two robber moves score their squares only",
       {turn("robber", 4), turn("robber", 6)},
       104 + 110},
      {"a full lap scores the start square",
       {turn("robber", 6), turn("robber", 6), turn("robber", 6)},
       106 + 112 + 100},
      {"cops never score", {turn("cop", 5), turn("cop", 6, "busted")}, 0},
      {"compensation adds 3, free to go nothing",
       {turn("robber", 1), turn("cop", 2, "compensation"), turn("cop", 2, "freetogo"),
        turn("cop", 3, "busted")},
       101 + 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(board_multiplier(board, c.play_list), c.multiplier) << c.what;
}

TEST(DrovelMaths, DrawnBoardsEndOnOneBustedCopTurnWithinTheirCap) {
  const SlotMaths m = title_maths(Catalogue::builtin(), "nightheist");
  const FamilyBonus& bonus = family_bonus(m);
  std::mt19937_64 random(3);
  for (int i = 0; i < 2000; ++i) {
    const json list = bonus.draw_turns(random);
    ASSERT_FALSE(list.empty());
    // The cap counts the turns before the closing one, so a list may hold max_turns entries and
    // then the busted turn.
    ASSERT_LE(list.size(), static_cast<std::size_t>(bonus.turns.max_turns) + 1);
    int busted = 0;
    for (const json& t : list) {
      ASSERT_GE(t["roll"].get<int>(), 1);
      ASSERT_LE(t["roll"].get<int>(), 6);
      if (t.value("result", "") == "busted") ++busted;
      // A result may appear on a cop's turn only. A cop's turn without one would still pass here.
      if (t.contains("result")) {
        EXPECT_EQ(t["character"], "cop");
      }
    }
    // One busted turn in the list and a busted last turn together mean that nothing follows the
    // arrest and that no list runs out without one.
    EXPECT_EQ(busted, 1);
    EXPECT_EQ(list.back()["result"], "busted");
  }
}

// Checks board_expectation against a simulation: the mean of many drawn walks on a board has to
// agree with the computed worth of that board.
TEST(DrovelMaths, TheBoardsWorthIsTheAverageWalk) {
  const SlotMaths m = title_maths(Catalogue::builtin(), "nightheist");
  const FamilyBonus& bonus = family_bonus(m);
  std::mt19937_64 random(11);
  // A board is chosen by its symbol count, and the smallest count that has one is 3, so count 3
  // reads boards[0] and the last count is the number of boards plus 2.
  for (int count = 3; count <= static_cast<int>(bonus.boards.size()) + 2; ++count) {
    const Board& board = bonus.boards[static_cast<std::size_t>(count - 3)];
    const int walks = 8000;
    double sum = 0, squares = 0;
    for (int i = 0; i < walks; ++i) {
      const auto v = static_cast<double>(board_multiplier(board, bonus.draw_turns(random)));
      sum += v;
      squares += v * v;
    }
    const double mean = sum / walks;
    // The standard error of the mean: the variance, taken as the mean square less the squared
    // mean, divided by the number of walks, then the root. The tolerance of four such errors
    // scales with how widely a board's walks spread, so no fixed margin has to be chosen for each
    // board.
    const double error = std::sqrt((squares / walks - mean * mean) / walks);
    EXPECT_NEAR(bonus.board_expectation(count), mean, 4 * error) << "board " << count - 2;
  }
}

// Gets each title's return in two ways, by calculation and by playing a million rounds, and needs
// both inside the band and in agreement with each other. A change to strips, pays or bonus data
// that moves the return shows up here.
TEST(DrovelMaths, EachTitleReturnsEightyFiveToNinetyEightPercent) {
  constexpr std::int64_t kRounds = 1000000;
  for (const char* index : {"jollyorchard", "nightheist"}) {
    SCOPED_TRACE(index);
    const SlotMaths m = title_maths(Catalogue::builtin(), index);
    EXPECT_EQ(m.layout, WindowLayout::Ascending);
    const ExactReturn exact = exact_return(m);
    const SlotReturn r = measure_return(m, kRounds, 20261228);
    const double interval = return_interval(r, kRounds, 3);
    // Each part is divided by what was paid in, like the ratio itself, so the printed line shows
    // which part moved when the band is missed.
    std::printf(
        "%s: exact %.2f %%, measured %.2f %% +- %.2f (lines %.2f, scatters %.2f, free spins "
        "%.2f, bonus %.2f)\n",
        index, 100 * exact.ratio(), 100 * r.ratio(), 100 * interval, 100 * r.lines / r.paid,
        100 * r.scatters / r.paid, 100 * r.free_spins / r.paid, 100 * r.bonus / r.paid);
    EXPECT_GE(r.ratio(), 0.85);
    EXPECT_LE(r.ratio(), 0.98);
    EXPECT_GE(exact.ratio(), 0.85);
    EXPECT_LE(exact.ratio(), 0.98);
    EXPECT_NEAR(r.ratio(), exact.ratio(), interval);
  }
  // Only nightheist has a bonus, so only its measured return can show that bonus wins are counted.
  EXPECT_GT(measure_return(title_maths(Catalogue::builtin(), "nightheist"), 20000, 1).bonus, 0);
}

TEST(DrovelMaths, ADrawnBonusPaysTheStakeTimesItsWalkOrOneSafeAmount) {
  const SlotMaths m = title_maths(Catalogue::builtin(), "nightheist");
  const FamilyBonus& bonus = family_bonus(m);
  std::mt19937_64 random(5);
  int boards = 0, safes = 0;
  // Spins until both kinds of award have been seen often enough, 20 boards and 5 safes. The limit
  // of 200000 spins keeps the loop from running on if one kind never comes.
  for (int i = 0; i < 200000 && (boards < 20 || safes < 5); ++i) {
    SlotOutcome out = evaluate_spin(m, draw_stops(m, random), 1, 20);
    if (!out.bonus) continue;
    // Evaluating the stops only marks that a bonus was won. This call settles what it pays, so
    // bonus_win and the award are read after it. The empty optional means that no award is given
    // in advance and one is drawn from random.
    award_bonus(m, out, 20, std::nullopt, random);
    const json award = bonus_award(m, out);
    if (bonus.board_found(out)) {
      ++boards;
      EXPECT_EQ(award["name"], "nightheist");
      const int count = award["symbol_count"];
      // Vaults beyond five still play the board for five, so count - 3 below is at most 2.
      EXPECT_EQ(count, std::min(bonus.vaults(out), 5));
      EXPECT_EQ(award["play_list"].back()["result"], "busted");
      // The walk is scored again from the play list in the award, so the turns shown to the player
      // must add up to exactly what was paid.
      EXPECT_EQ(out.bonus_win,
                20 * board_multiplier(bonus.boards[static_cast<std::size_t>(count - 3)],
                                      award["play_list"]));
      EXPECT_FALSE(award.contains("win")) << "a board pays no safes";
    } else {
      ++safes;
      EXPECT_EQ(award["name"], "safe");
      EXPECT_EQ(award["symbol_count"], out.scatter_count);
      // One safe is opened and paid; the list holds the amounts of the others. Three scatters give
      // two entries.
      EXPECT_EQ(award["value_other_list"].size(), static_cast<std::size_t>(out.scatter_count - 1));
      EXPECT_EQ(out.bonus_win, award["win"]);
      EXPECT_EQ(out.bonus_win % 20, 0) << "an amount of the table times the stake";
    }
  }
  // Without these checks the test would pass even if the loop had met no bonus at all.
  EXPECT_GE(boards, 20);
  EXPECT_GE(safes, 5);
  EXPECT_FALSE(title_maths(Catalogue::builtin(), "jollyorchard").bonus);
}

// Each case spoils one thing in data that otherwise loads, and slot_maths has to throw rather than
// build a bonus from it.
TEST(DrovelMaths, BadBonusDataIsRefused) {
  const Catalogue& catalogue = Catalogue::builtin();
  json record;
  for (const json& g : catalogue.game_list().at("slot"))
    if (g["index"] == "nightheist") record = g;
  const json maths = *catalogue.find_maths("nightheist");
  // Returns a changed copy, so no case carries over the damage of the one before.
  const auto with = [&](const char* field, const json& value) {
    json m = maths;
    m[field] = value;
    return m;
  };
  json short_board = record;
  // The boards are read from the game's record, at entry 10 of its symbol list, and not from the
  // maths. These two cases therefore alter the record and leave the maths whole.
  short_board["symbol_list"][10]["game_boards"] = {{1, 2, 3}};
  EXPECT_THROW(slot_maths(short_board, maths, SlotFamily::BoardBonus), std::runtime_error);
  json no_boards = record;
  no_boards["symbol_list"][10].erase("game_boards");
  EXPECT_THROW(slot_maths(no_boards, maths, SlotFamily::BoardBonus), std::runtime_error);
  // A board_turns entry needs four verdict weights, which is why the one with three is refused.
  // The next two give all four, so what is wrong there is weights for robber and cop that are both
  // zero, or a cap of no turns.
  const std::vector<std::pair<const char*, json>> bad = {
      {"board", "nobody"},
      {"safe_weights", {1, 2}},
      {"safe_values", json::array()},
      {"board_turns", {{"robber", 1}, {"cop", 1}, {"verdicts", {1, 1, 1}}, {"max_turns", 5}}},
      {"board_turns", {{"robber", 0}, {"cop", 0}, {"verdicts", {1, 1, 1, 1}}, {"max_turns", 5}}},
      {"board_turns", {{"robber", 1}, {"cop", 1}, {"verdicts", {1, 1, 1, 1}}, {"max_turns", 0}}},
      {"scatter_pays", {0, 0, 5}},
      {"board_name", ""},
  };
  for (const auto& [field, value] : bad)
    EXPECT_THROW(slot_maths(record, with(field, value), SlotFamily::BoardBonus), std::runtime_error)
        << field << " " << value;
  // The untouched data loads, which shows that the throws above come from the changes.
  EXPECT_NO_THROW(slot_maths(record, maths, SlotFamily::BoardBonus));
}

// [SECTION] the operation -----------------------------------------------------------------------

class DrovelPlay : public SlotPlayTest {
 protected:
  // The stake is line_bet times lines, 2 * 10 = 20 by default, and the credit sums in the tests
  // rely on that 20.
  json play(const std::string& device, std::int64_t id_game, std::int64_t line_bet = 2,
            std::int64_t lines = 10) {
    return call("/drovel_slot_play",
                {{"id", device}, {"id_game", id_game}, {"line_bet", line_bet}, {"lines", lines}});
  }
  // Queues an outcome for the device's next play on this path. The form is tied to the path and
  // not to a title, so it is met by whichever title is played next.
  void force_drovel(const std::string& device, const json& outcome) {
    call("/_control/force", {{"id", device}, {"path", "/drovel_slot_play"}, {"outcome", outcome}});
  }
  static std::int64_t line_sum(const json& results) {
    std::int64_t sum = 0;
    // Each entry is an array whose first element is the amount won on that line.
    for (const auto& [key, value] : results["payline_win_list"].items())
      sum += value[0].get<std::int64_t>();
    return sum;
  }
  // What the spin's bonus paid: its win beyond its lines and scatters.
  static std::int64_t bonus_part(const json& results) {
    // The total win holds all three parts, so a win of 540 with 30 from lines and 10 from scatters
    // leaves 500 for the bonus.
    return results["win"].get<std::int64_t>() - line_sum(results) -
           results["scatter_win"].get<std::int64_t>();
  }
};

// The robber lands on squares 3, 9 and 13. The cop's turn between his moves doesn't shift him, so
// the last roll of 4 counts from 9.
const json kBoardTurns = {turn("robber", 3), turn("robber", 6), turn("cop", 2, "compensation"),
                          turn("robber", 4), turn("cop", 5, "busted")};

TEST_F(DrovelPlay, EachForcedRoundMovesCreditsByItsStakeAndWin) {
  const std::string d = "drovel-forced";
  player(d);
  struct Step {
    const char* what;
    std::int64_t title;
    json outcome;
    int freespin_session;
    bool paid;
  };
  // The order matters, as all steps share one player. The free-spin steps need the session opened
  // by the step before them, and the nightheist steps come after it has ended. The expected
  // freespin_session is 2 on the spin that wins the session, 1 during it, 4 on its last spin and 0
  // outside it.
  const std::vector<Step> steps = {
      {"paid, a line win", kJollyorchard, {{"kind", "line"}, {"level_up", true}}, 0, true},
      {"free-spin begin", kJollyorchard, {{"kind", "freespin_begin"}}, 2, true},
      {"free", kJollyorchard, {{"kind", "none"}}, 1, false},
      {"last free", kJollyorchard, {{"kind", "freespin_end"}, {"gems", 1}}, 4, false},
      {"pick a win", kNightheist, {{"kind", "safe"}, {"values", {500, 40, 60}}}, 0, true},
      {"board",
       kNightheist,
       {{"kind", "board"}, {"symbol_count", 4}, {"play_list", kBoardTurns}},
       0,
       true},
      {"stops", kNightheist, {{"stops", {3, 4, 5, 6, 7}}}, 0, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const json before = player(d);
    force_drovel(d, s.outcome);
    const json results = play(d, s.title)["results"];
    EXPECT_EQ(results["freespin_session"], s.freespin_session);
    EXPECT_EQ(results["bet"], 20);
    // A free spin takes no stake although its bet is still reported as 20. Credits granted for a
    // level come on top of the win, and the first step forces a level-up so that this term is
    // used.
    EXPECT_EQ(results["player"]["credits"].get<std::int64_t>(),
              before["credits"].get<std::int64_t>() - (s.paid ? 20 : 0) +
                  results["win"].get<std::int64_t>() + level_credits(results));
    // The balance in the reply must also be the one that was stored.
    EXPECT_EQ(player(d)["credits"], results["player"]["credits"]);
    const std::string what = s.what;
    if (what == "pick a win") {
      const json& award = results["bonus_award"];
      EXPECT_EQ(award["name"], "safe");
      EXPECT_EQ(award["symbol_count"], 3);
      EXPECT_EQ(award["win"], 500);
      // The first forced value, 500, is the one paid; the rest are shown as the safes not opened,
      // in the order given.
      EXPECT_EQ(award["value_other_list"], json({40, 60}));
      EXPECT_EQ(bonus_part(results), 500);
      int safes = 0;
      // The cells of the scatter window add up to the number of safes, one for each of the three
      // forced values.
      for (const json& cell : results["scatter_win_reel"]) safes += cell.get<int>();
      EXPECT_EQ(safes, 3);
    }
    if (what == "board") {
      const json& award = results["bonus_award"];
      EXPECT_EQ(award["name"], "nightheist");
      EXPECT_EQ(award["symbol_count"], 4);
      EXPECT_EQ(award["play_list"], kBoardTurns);
      const SlotMaths m = title_maths(Catalogue::builtin(), "nightheist");
      // The forced symbol count of 4 plays the second board, at index 4 - 3 = 1.
      const Board& board = family_bonus(m).boards[1];
      EXPECT_EQ(bonus_part(results), 20 * board_multiplier(board, kBoardTurns));
      // Spells the walk out by hand, so the check above doesn't rest on board_multiplier alone.
      EXPECT_EQ(board_multiplier(board, kBoardTurns), board[3] + board[9] + 3 + board[13]);
    }
    if (what == "stops") {
      EXPECT_EQ(results["reel_spin"], json({3, 4, 5, 6, 7}));
    }
  }
}

TEST_F(DrovelPlay, FreeSpinsPlayAtTheStakeThatWonThemAndNeedNoCredits) {
  const std::string d = "drovel-free";
  player(d);
  force_drovel(d, {{"kind", "freespin_begin"}});
  const json begun = play(d, kJollyorchard, 2, 10)["results"];
  ASSERT_EQ(begun["freespin_session"], 2);
  // Emptied after the session has begun, so the next spin can go through only if it needs no
  // credits. Forcing no win then keeps the balance at 0 for the check below.
  set_player(d, {{"credits", 0}});
  force_drovel(d, {{"kind", "none"}});
  const json free = play(d, kJollyorchard, 1, 20)["results"];
  EXPECT_EQ(free["freespin_session"], 1);
  EXPECT_EQ(free["bet"], 20);
  EXPECT_EQ(player(d)["credits"], 0);
  // The session belongs to its title.
  EXPECT_EQ(post("/drovel_slot_play",
                 {{"id", d}, {"id_game", kNightheist}, {"line_bet", 1}, {"lines", 20}})
                .code(),
            "credit_insufficient");
}

TEST_F(DrovelPlay, RefusedPlaysChangeNothing) {
  const std::string d = "drovel-refused";
  player(d);
  // One credit short of a 20-credit stake, yet enough for 19 lines at 1, which the last check
  // plays.
  set_player(d, {{"credits", 19}});
  struct Case {
    const char* path;
    const char* what;
    json body;
    int status;
  };
  // The case with 21 lines costs more than the 19 credits held and still expects 400, not 402, so
  // the bet's form is judged before the balance. The default path and this one each refuse the
  // other's titles with 404.
  const std::vector<Case> cases = {
      {"/drovel_slot_play", "no such game", {{"id_game", 999}, {"line_bet", 1}, {"lines", 1}}, 404},
      {"/drovel_slot_play",
       "a default title",
       {{"id_game", 1}, {"line_bet", 1}, {"lines", 1}},
       404},
      {"/drovel_slot_play",
       "a bet not a choice",
       {{"id_game", 5}, {"line_bet", 3}, {"lines", 1}},
       400},
      {"/drovel_slot_play", "no lines", {{"id_game", 5}, {"line_bet", 1}, {"lines", 0}}, 400},
      {"/drovel_slot_play",
       "past the lines",
       {{"id_game", 6}, {"line_bet", 1}, {"lines", 21}},
       400},
      {"/drovel_slot_play",
       "too few credits",
       {{"id_game", 6}, {"line_bet", 1}, {"lines", 20}},
       402},
      {"/slot_play",
       "jollyorchard on the default path",
       {{"id_game", 5}, {"line_bet", 1}, {"lines", 1}},
       404},
      {"/slot_play",
       "nightheist on the default path",
       {{"id_game", 6}, {"line_bet", 1}, {"lines", 1}},
       404},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json body = c.body;
    body["id"] = d;
    const std::string before = database_snapshot();
    // Each request gets an id of its own, since a repeated id would be answered with the earlier
    // reply instead of being judged.
    const Reply reply = post(c.path, body, "drovel-refused-" + std::to_string(n++));
    EXPECT_EQ(reply.status, c.status) << reply.body;
    EXPECT_EQ(database_snapshot(), before);
  }
  EXPECT_EQ(play(d, kNightheist, 1, 19)["results"]["bet"], 19) << "the last credits still play";
}

TEST_F(DrovelPlay, BadForcedFormsAreRefusedWhenQueued) {
  // Well formed in everything but its length: plain robber turns with valid rolls, closed by one
  // busted cop.
  const json long_list = [] {
    json l = json::array();
    for (int i = 0; i < 200; ++i) l.push_back(turn("robber", 1));
    l.push_back(turn("cop", 1, "busted"));
    return l;
  }();
  // Many of these forms are valid but for the one fault they are named after; the bad rolls, for
  // example, are followed by a proper busted turn. Symbol counts 2 and 6 lie just outside the 3 to
  // 5 that have a board.
  const std::vector<std::pair<const char*, json>> bad = {
      {"neither stops nor kind", json::object()},
      {"both", {{"stops", {1, 2, 3, 4, 5}}, {"kind", "none"}}},
      {"a stop off every strip", {{"stops", {1, 2, 3, 4, 900}}}},
      {"the default engine's bonus", {{"kind", "bonus"}}},
      {"an index", {{"kind", "none"}, {"index", 1}}},
      {"two safe amounts", {{"kind", "safe"}, {"values", {1, 2}}}},
      {"five safe amounts", {{"kind", "safe"}, {"values", {1, 2, 3, 4, 5}}}},
      {"a negative amount", {{"kind", "safe"}, {"values", {1, -2, 3}}}},
      {"no board of this count",
       {{"kind", "board"}, {"symbol_count", 2}, {"play_list", {turn("cop", 1, "busted")}}}},
      {"a board past the last",
       {{"kind", "board"}, {"symbol_count", 6}, {"play_list", {turn("cop", 1, "busted")}}}},
      {"no busted", {{"kind", "board"}, {"symbol_count", 3}, {"play_list", {turn("robber", 2)}}}},
      {"busted not last",
       {{"kind", "board"},
        {"symbol_count", 3},
        {"play_list", {turn("cop", 1, "busted"), turn("robber", 2)}}}},
      {"a robber's verdict",
       {{"kind", "board"}, {"symbol_count", 3}, {"play_list", {turn("robber", 2, "busted")}}}},
      {"a roll of 7",
       {{"kind", "board"},
        {"symbol_count", 3},
        {"play_list", {turn("robber", 7), turn("cop", 1, "busted")}}}},
      {"a roll of 0",
       {{"kind", "board"},
        {"symbol_count", 3},
        {"play_list", {turn("robber", 0), turn("cop", 1, "busted")}}}},
      {"a judge",
       {{"kind", "board"},
        {"symbol_count", 3},
        {"play_list", {turn("judge", 2), turn("cop", 1, "busted")}}}},
      {"an unknown verdict",
       {{"kind", "board"},
        {"symbol_count", 3},
        {"play_list", {turn("cop", 2, "bail"), turn("cop", 1, "busted")}}}},
      {"too many turns", {{"kind", "board"}, {"symbol_count", 3}, {"play_list", long_list}}},
      {"a count no title awards", {{"kind", "freespin_begin"}, {"count", 7}}},
  };
  // The 400 has to come from the queueing call itself, so a bad form is reported to whoever sent
  // it and not to a later spin.
  for (const auto& [what, outcome] : bad)
    EXPECT_EQ(post("/_control/force",
                   {{"id", "drovel-bad"}, {"path", "/drovel_slot_play"}, {"outcome", outcome}})
                  .status,
              400)
        << what;
}

TEST_F(DrovelPlay, ANightheistFormMetByAJollyorchardSpinIsUsedUp) {
  const std::string d = "drovel-misfit";
  const std::int64_t credits = player(d)["credits"];
  // Accepted here because the path serves both titles and this form suits one of them. That
  // jollyorchard has no bonus to pay can only come out when it spins.
  force_drovel(d, {{"kind", "safe"}, {"values", {1, 2, 3}}});
  const Reply refused = post(
      "/drovel_slot_play", {{"id", d}, {"id_game", kJollyorchard}, {"line_bet", 1}, {"lines", 20}});
  EXPECT_EQ(refused.status, 409) << refused.body;
  EXPECT_EQ(player(d)["credits"], credits);
  // The refused spin cost nothing but did take the form off the queue. Were it still queued, this
  // spin would be refused as well.
  const json next = play(d, kJollyorchard, 1, 20)["results"];
  EXPECT_FALSE(next.contains("bonus_award"));
}

// Sends the same body twice under one request id. The second answer must be the first one word for
// word, and the balance must show a single stake and a single win.
TEST_F(DrovelPlay, ARepeatedRequestIdIsAnsweredWithOneDebit) {
  const std::string d = "drovel-repeat";
  const std::int64_t credits = player(d)["credits"];
  const json body = {
      {"id", d}, {"id_game", kNightheist}, {"line_bet", 1}, {"lines", 20}, {"reelstop_option", ""}};
  const Reply first = post("/drovel_slot_play", body, "drovel-spin-1");
  ASSERT_EQ(first.code(), "success") << first.body;
  const Reply again = post("/drovel_slot_play", body, "drovel-spin-1");
  EXPECT_EQ(again.body, first.body);
  const json results = first.data["results"];
  // The spin isn't forced, so its win and any level credits are taken from the reply. A second
  // debit would leave the balance a further 20 lower, before any win of its own.
  EXPECT_EQ(player(d)["credits"],
            credits - 20 + results["win"].get<std::int64_t>() + level_credits(results));
}

}  // namespace
}  // namespace devserver::test
