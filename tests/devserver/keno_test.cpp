// Keno on the dev server: /keno_play's refusals, forced draws and their exact wins, the special
// balls and the split, repeats and the hi-lo stake; and each title's maths and return.

#include "devserver/games/keno.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "devserver/catalogue.hpp"
#include "fixture.hpp"

namespace devserver::test {
namespace {

// The titles' game ids in the catalogue.
constexpr std::int64_t kOrbit = 8;
constexpr std::int64_t kFlint = 9;
constexpr std::int64_t kTess = 10;

// A draw of 20 balls: the given hits at their 1-based draw positions, every other ball a number
// outside `picks`, taken alternately from the two halves of the card so that no split pays.
json draw_with(const std::vector<int>& picks, const std::map<int, int>& hits_at) {
  // Both lists are in ascending order and leave out the picks. A number in hits_at should
  // therefore be one of the picks; otherwise it is still in a list and could be drawn twice.
  std::vector<int> free_top, free_bottom;
  for (int n = 1; n <= 80; ++n) {
    if (std::find(picks.begin(), picks.end(), n) != picks.end()) continue;
    (n <= 40 ? free_top : free_bottom).push_back(n);
  }
  json balls = json::array();
  std::size_t top = 0, bottom = 0;
  // With picks 1 to 5 and hits at positions 1 to 3, position 4 is even and takes 41, position 5
  // takes 6, position 6 takes 42. The draw ends with 11 balls in the top half and 9 in the bottom,
  // well short of the 18 a split needs.
  for (int pos = 1; pos <= 20; ++pos) {
    if (const auto it = hits_at.find(pos); it != hits_at.end())
      balls.push_back(it->second);
    else
      balls.push_back(pos % 2 ? free_top[top++] : free_bottom[bottom++]);
  }
  return balls;
}

// A draw of numbers from a range only, none of them picked.
json draw_from(int first) {
  // The range must stay on the card, so first can be at most 61. Starting at 1 fills only the top
  // half and starting at 41 only the bottom half, which is how the tests produce a split.
  json balls = json::array();
  for (int n = first; n < first + 20; ++n) balls.push_back(n);
  return balls;
}

// Gives the tests one call to play a ticket and one to fix its draw beforehand. Requests go
// through the server's own paths, so validation, payment and storage are tested together.
class KenoPlayTest : public ServerTest {
 protected:
  Reply play(const std::string& device, std::int64_t id_game, std::int64_t bet_index,
             const json& picks) {
    return post(
        "/keno_play",
        {{"id", device}, {"id_game", id_game}, {"bet_index", bet_index}, {"pick_list", picks}});
  }
  // Queues an outcome for this device's /keno_play, so it has to be called before the play it is
  // meant for. Without it the server draws its own balls.
  void force(const std::string& device, const json& outcome) {
    call("/_control/force", {{"id", device}, {"path", "/keno_play"}, {"outcome", outcome}});
  }
  // Asks the server again instead of reusing a play's reply, so it shows the balance that was
  // really kept.
  std::int64_t credits(const std::string& device) { return player(device)["credits"]; }
};

// Sends bad tickets from an account that could afford them, then a good ticket from one that is a
// single credit short. Neither kind may change the database.
TEST_F(KenoPlayTest, RefusalsLeaveTheAccountUntouched) {
  const std::string d = "refused";
  set_player(d, {{"credits", 1000}});
  struct Case {
    const char* what;
    json body;
    int status;
  };
  const json picks = {3, 7, 59};
  const Case cases[] = {
      {"a slot title", {{"id_game", 1}, {"bet_index", 1}, {"pick_list", picks}}, 404},
      {"no such game", {{"id_game", 99}, {"bet_index", 1}, {"pick_list", picks}}, 404},
      {"bet index 0", {{"id_game", kFlint}, {"bet_index", 0}, {"pick_list", picks}}, 400},
      {"bet index past the choices",
       {{"id_game", kFlint}, {"bet_index", 6}, {"pick_list", picks}},
       400},
      {"one pick", {{"id_game", kFlint}, {"bet_index", 1}, {"pick_list", {5}}}, 400},
      {"eleven picks",
       {{"id_game", kFlint}, {"bet_index", 1}, {"pick_list", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}},
       400},
      {"a pick twice", {{"id_game", kFlint}, {"bet_index", 1}, {"pick_list", {4, 4, 9}}}, 400},
      {"pick 0", {{"id_game", kFlint}, {"bet_index", 1}, {"pick_list", {0, 4, 9}}}, 400},
      {"pick 81", {{"id_game", kFlint}, {"bet_index", 1}, {"pick_list", {81, 4, 9}}}, 400},
      {"a text pick", {{"id_game", kFlint}, {"bet_index", 1}, {"pick_list", {"3", 4}}}, 400},
      {"a fraction", {{"id_game", kFlint}, {"bet_index", 1}, {"pick_list", {3.5, 4}}}, 400},
      {"an object not keyed from 0",
       {{"id_game", kFlint}, {"bet_index", 1}, {"pick_list", {{"1", 3}, {"2", 4}}}},
       400},
      {"no list", {{"id_game", kFlint}, {"bet_index", 1}, {"pick_list", 3}}, 400},
      {"no picks at all", {{"id_game", kFlint}, {"bet_index", 1}}, 400},
  };
  // One snapshot covers the whole table of cases, so a write made by an earlier refusal still
  // shows at the end.
  const std::string before = database_snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json body = c.body;
    // The table leaves out the device id, which is the same for all rows.
    body["id"] = d;
    const Reply r = post("/keno_play", body);
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_NE(r.code(), "success");
  }
  EXPECT_EQ(database_snapshot(), before);

  // Short credits: the top option 25 stakes 625.
  set_player(d, {{"credits", 624}});
  // A new snapshot is needed because set_player has just changed the balance. Bet index 5 is
  // option 25, staked 25 times over, so 624 is exactly one credit too few.
  const std::string poor = database_snapshot();
  const Reply r = play(d, kFlint, 5, picks);
  EXPECT_EQ(r.status, 402);
  EXPECT_EQ(r.code(), "credit_insufficient");
  EXPECT_EQ(database_snapshot(), poor);
}

TEST_F(KenoPlayTest, PicksComeAsAListOrAnObjectKeyedFromZero) {
  const std::string d = "keyed";
  const std::vector<int> picks = {3, 7, 59};
  // The same picks as an object whose keys are the positions written as text. Both forms get the
  // same forced draw, so they must give the same two matches and a win of 100.
  const json keyed = {{"0", 3}, {"1", 7}, {"2", 59}};
  for (const json& given : {json(picks), keyed}) {
    SCOPED_TRACE(given.dump());
    force(d, {{"balls", draw_with(picks, {{1, 3}, {2, 7}})}});
    const Reply r = play(d, kTess, 1, given);
    ASSERT_EQ(r.code(), "success") << r.body;
    EXPECT_EQ(r.data["keno_result"]["match_count"], 2);
    EXPECT_EQ(r.data["keno_result"]["win"], 4 * 25) << "tess pays 4 for 2 of 3";
  }
}

// Forced draws pay exactly their table entry, special rule and split.
struct ForcedCase {
  // Also becomes the test's name and part of its device id, so it must be unique and hold only
  // letters, digits and underscores.
  const char* name;
  std::int64_t id_game;
  std::int64_t bet_index;  // the player's choices are 1, 2, 5, 10, 25
  std::vector<int> picks;
  // Twenty balls in the order they are drawn; the special rules depend on which ball lands at
  // position 19 or 20.
  json balls;
  int match_count;
  // The credits paid in total, with the special multiplier or the split already worked in.
  std::int64_t win;
  // Stays 1 when no special applies, and also when a special ball is hit on a ticket that pays
  // nothing.
  std::int64_t special_multiplier;
  // True only for orbit's ball 20 on a paying ticket; flint's doubling and tripling leave it
  // false.
  bool special_win;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures;
// without it the struct would appear as raw bytes.
void PrintTo(const ForcedCase& c, std::ostream* out) {
  *out << c.name;
}

// All five lie in the top half, so the first top number draw_with can use as a miss is 6.
const std::vector<int> kFive = {1, 2, 3, 4, 5};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one the server fixture already has.
class KenoForced : public KenoPlayTest, public ::testing::WithParamInterface<ForcedCase> {};

// For flint_ball_19, three hits pay 2, the hit at position 19 doubles that, and the stake is 25,
// so the win is 100. The balance must go from 100000 to 100075.
TEST_P(KenoForced, PayTheTableEntryTheSpecialRuleAndTheSplit) {
  const ForcedCase& c = GetParam();
  const std::string d = std::string("forced-") + c.name;
  set_player(d, {{"credits", 100000}});
  force(d, {{"balls", c.balls}});
  const std::int64_t before = credits(d);
  const Reply r = play(d, c.id_game, c.bet_index, json(c.picks));
  ASSERT_EQ(r.code(), "success") << r.body;
  const json& k = r.data["keno_result"];
  // Bet indexes count from 1, so index 4 picks option 10 and the bet is 250.
  const std::int64_t option = std::vector<std::int64_t>{1, 2, 5, 10, 25}[c.bet_index - 1];
  EXPECT_EQ(k["bet"], option * 25);
  EXPECT_EQ(k["win"], c.win);
  EXPECT_EQ(k["match_count"], c.match_count);
  EXPECT_EQ(k["special_multiplier"], c.special_multiplier);
  EXPECT_EQ(k["special_win"], c.special_win);
  ASSERT_EQ(k["ball_list"].size(), 20u);
  // Matches are counted again from the picks, so the flags on the balls and match_count are
  // checked against the ticket and not just against each other.
  int matched = 0;
  for (std::size_t i = 0; i < 20; ++i) {
    const json& ball = k["ball_list"][i];
    EXPECT_EQ(ball["index"], c.balls[i]);
    const bool picked =
        std::find(c.picks.begin(), c.picks.end(), ball["index"].get<int>()) != c.picks.end();
    EXPECT_EQ(ball["matched"], picked);
    matched += picked;
  }
  EXPECT_EQ(matched, c.match_count);
  EXPECT_TRUE(k["awards"].is_array());
  // The reply's balance and the stored one on the next line must both fit. The sum has no term for
  // awards, so a forced draw without level_up must not add level credits.
  EXPECT_EQ(r.data["player"]["credits"], before - option * 25 + c.win);
  EXPECT_EQ(credits(d), before - option * 25 + c.win);
}

// The split rows pick numbers that are not drawn, so nothing but the split can pay.
// flint_split_20_top uses bet index 2, a stake of 50, and wins 500 times that, 25000. The rows
// with 18 and 17 balls in one half sit on either side of the limit. The function at the end names
// the tests after their cases instead of numbering them.
INSTANTIATE_TEST_SUITE_P(
    Draws, KenoForced,
    ::testing::Values(
        // tess, 5 picks: 3 hits pay 3.
        ForcedCase{"tess_three", kTess, 1, kFive, draw_with(kFive, {{1, 1}, {2, 2}, {3, 3}}), 3,
                   3 * 25, 1, false},
        ForcedCase{"tess_three_option_10", kTess, 4, kFive,
                   draw_with(kFive, {{1, 1}, {2, 2}, {3, 3}}), 3, 3 * 250, 1, false},
        ForcedCase{"tess_no_hit", kTess, 1, kFive, draw_with(kFive, {}), 0, 0, 1, false},
        // flint, 5 picks: 3 hits pay 2; one of balls 19, 20 doubles, both triple.
        ForcedCase{"flint_plain", kFlint, 1, kFive, draw_with(kFive, {{1, 1}, {2, 2}, {3, 3}}), 3,
                   2 * 25, 1, false},
        ForcedCase{"flint_ball_19", kFlint, 1, kFive, draw_with(kFive, {{1, 1}, {2, 2}, {19, 3}}),
                   3, 2 * 2 * 25, 2, false},
        ForcedCase{"flint_ball_20", kFlint, 1, kFive, draw_with(kFive, {{1, 1}, {2, 2}, {20, 3}}),
                   3, 2 * 2 * 25, 2, false},
        ForcedCase{"flint_both", kFlint, 1, kFive, draw_with(kFive, {{1, 1}, {19, 2}, {20, 3}}), 3,
                   2 * 3 * 25, 3, false},
        ForcedCase{"flint_special_on_a_ticket_that_pays_nothing", kFlint, 1, kFive,
                   draw_with(kFive, {{20, 1}}), 1, 0, 1, false},
        // orbit, 5 picks: 3 hits pay 2; ball 20 on a paying ticket pays x4.
        ForcedCase{"orbit_plain", kOrbit, 1, kFive, draw_with(kFive, {{1, 1}, {2, 2}, {19, 3}}), 3,
                   2 * 25, 1, false},
        ForcedCase{"orbit_ball_20", kOrbit, 1, kFive, draw_with(kFive, {{1, 1}, {2, 2}, {20, 3}}),
                   3, 2 * 4 * 25, 4, true},
        ForcedCase{"orbit_ball_20_on_a_ticket_that_pays_nothing", kOrbit, 1, kFive,
                   draw_with(kFive, {{20, 1}}), 1, 0, 1, false},
        // The split: 20 balls in one half pay 500, 18 pay 50; orbit has none.
        ForcedCase{
            "tess_split_20_bottom", kTess, 1, {1, 2, 3}, draw_from(41), 0, 500 * 25, 1, false},
        ForcedCase{"flint_split_20_top", kFlint, 2, {71, 72}, draw_from(1), 0, 500 * 50, 1, false},
        ForcedCase{"flint_split_18_top",
                   kFlint,
                   1,
                   {79, 80},
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 41, 42},
                   0,
                   50 * 25,
                   1,
                   false},
        ForcedCase{"tess_split_17_pays_nothing",
                   kTess,
                   1,
                   {79, 80},
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 41, 42, 43},
                   0,
                   0,
                   1,
                   false},
        ForcedCase{"orbit_split_pays_nothing", kOrbit, 1, {71, 72}, draw_from(1), 0, 0, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A bad outcome must be refused when it is queued, not when a later play tries to use it.
TEST_F(KenoPlayTest, ForcedFormsAreCheckedWhenQueued) {
  const std::string d = "forms";
  player(d);
  json twenty = draw_from(1);
  json nineteen = twenty;
  nineteen.erase(nineteen.size() - 1);
  json twice = twenty;
  // The last ball changes from 20 to 1, which is already first: still twenty balls on the card,
  // but one is repeated.
  twice[19] = 1;
  json off_card = twenty;
  off_card[0] = 81;
  json text = twenty;
  text[0] = "1";
  // The last two forms have a valid draw, so only the added kind or the negative gems can be the
  // reason for refusal.
  for (const json& bad :
       {json::object(), json{{"balls", nineteen}}, json{{"balls", twice}},
        json{{"balls", off_card}}, json{{"balls", text}}, json{{"balls", 5}},
        json{{"balls", twenty}, {"kind", "none"}}, json{{"balls", twenty}, {"gems", -1}}}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_EQ(post("/_control/force", {{"id", d}, {"path", "/keno_play"}, {"outcome", bad}}).status,
              400);
  }
  // A refused outcome must not stay in the queue, where the device's next play could pick it up.
  EXPECT_EQ(query("SELECT count(*) FROM forced_outcomes"), std::vector<std::string>{"0"});
}

TEST_F(KenoPlayTest, AForcedDrawCarriesItsLevelAndGems) {
  const std::string d = "extras";
  const json before = player(d);
  // A draw with no hits and ten balls in each half wins nothing, so the level and the gems can
  // only come from the forced fields.
  force(d, {{"balls", draw_with(kFive, {})}, {"level_up", true}, {"gems", 3}});
  const Reply r = play(d, kTess, 1, json(kFive));
  ASSERT_EQ(r.code(), "success") << r.body;
  const json& awards = r.data["keno_result"]["awards"];
  ASSERT_EQ(awards.size(), 2u);
  // The order is checked too: the level award comes before the gems.
  EXPECT_EQ(awards[0]["name"], "level");
  EXPECT_EQ(awards[1]["name"], "random_gem");
  EXPECT_EQ(awards[1]["gems"], 3);
  EXPECT_EQ(r.data["player"]["level"], before["level"].get<std::int64_t>() + 1);
}

// The draw is not forced, so a second real round would almost certainly show different balls.
// Equal reply text means the first result was replayed.
TEST_F(KenoPlayTest, ARepeatedRequestIdGetsTheSameReplyAndOneDebit) {
  const std::string d = "resent";
  set_player(d, {{"credits", 1000}});
  const json body = {{"id", d}, {"id_game", kOrbit}, {"bet_index", 2}, {"pick_list", kFive}};
  const Reply first = post("/keno_play", body, "keno-request-0001");
  ASSERT_EQ(first.code(), "success") << first.body;
  // Read between the two requests, so that a second debit or payment would show as a difference.
  const std::int64_t after = credits(d);
  const Reply again = post("/keno_play", body, "keno-request-0001");
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(credits(d), after);
  // The draw is random, so the expected balance is built from the reply: 1000 less the stake of
  // 50, plus the win and the credits of a level award if there was one. A round without either
  // leaves 950.
  EXPECT_EQ(
      after, 1000 - 50 + first.data["keno_result"]["win"].get<std::int64_t>() + [&] {
        std::int64_t c = 0;
        for (const auto& a : first.data["keno_result"]["awards"])
          if (a["name"] == "level") c += a["credits"].get<std::int64_t>();
        return c;
      }());
}

// Two sequences are compared: a big win followed by a losing round, then a big win on its own. No
// hi-lo round is asked for between the first big win and the small round, so the stake is still
// unused when the small round clears it.
TEST_F(KenoPlayTest, ABigWinIsTheHiloStakeUntilAnyOtherRound) {
  const std::string d = "lucky";
  set_player(d, {{"credits", 10000}});
  // Always asks for round 1, which is accepted only if a stake is waiting; wrong_round therefore
  // means there is none.
  const auto hilo_round = [&] {
    return post("/hilo_round", {{"id", d}, {"index", 7}, {"choice", 1}, {"round", 1}});
  };
  force(d, {{"balls", draw_from(1)}});
  const Reply big = play(d, kTess, 1, json({71, 72}));
  ASSERT_EQ(big.data["keno_result"]["win"], 500 * 25);
  // One hit out of five pays nothing on tess, and draw_with keeps the split from paying.
  force(d, {{"balls", draw_with(kFive, {{1, 1}})}});
  const Reply small = play(d, kTess, 1, json(kFive));
  ASSERT_EQ(small.data["keno_result"]["win"], 0);
  EXPECT_EQ(hilo_round().code(), "wrong_round") << "the small round cleared the stake";

  force(d, {{"balls", draw_from(1)}});
  ASSERT_EQ(play(d, kTess, 1, json({71, 72})).code(), "success");
  EXPECT_EQ(hilo_round().code(), "success") << "the big win is the stake";
}

TEST_F(KenoPlayTest, DrawnBallsAreTwentyDistinctNumbersOfTheCard) {
  const std::string d = "drawn";
  // Twenty rounds at 25 credits cost at most 500, so no play can fail for lack of credits.
  set_player(d, {{"credits", 100000}});
  for (int i = 0; i < 20; ++i) {
    const Reply r = play(d, kFlint, 1, json({3, 7, 59}));
    ASSERT_EQ(r.code(), "success") << r.body;
    // A repeated number would be stored once and leave the set short of 20.
    std::set<int> seen;
    int matched = 0;
    for (const auto& ball : r.data["keno_result"]["ball_list"]) {
      const int n = ball["index"];
      EXPECT_GE(n, 1);
      EXPECT_LE(n, 80);
      seen.insert(n);
      matched += ball["matched"].get<bool>();
    }
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(r.data["keno_result"]["match_count"], matched);
  }
}

// [SECTION] maths ---

constexpr std::int64_t kRounds = 1000000;

// The parameter is a title's name in the catalogue, so the same checks run on all the titles
// listed below.
class KenoMaths : public ::testing::TestWithParam<const char*> {};

// The return is found in two ways, from the exact odds and by playing kRounds rounds, and both
// must lie within the limits for each number of picks the title allows.
TEST_P(KenoMaths, EveryPickCountReturnsEightyFiveToNinetyEightPercent) {
  // The full name is needed because the test class above hides the struct of the same name.
  const ::devserver::KenoMaths m = keno_title_maths(Catalogue::builtin(), GetParam());
  for (int picks = m.pick_min; picks <= m.pick_max; ++picks) {
    SCOPED_TRACE("picks " + std::to_string(picks));
    const double exact = exact_keno_return(m, picks);
    // The last argument depends only on the number of picks, so the inputs are the same on each
    // run of the tests.
    const KenoReturn r = measure_keno_return(m, picks, kRounds, 20261228 + picks);
    EXPECT_GE(r.ratio(), 0.85);
    EXPECT_LE(r.ratio(), 0.98);
    EXPECT_GE(exact, 0.85);
    EXPECT_LE(exact, 0.98);
    // The margin allows for chance in the played rounds: an exact return of 0.92 accepts a
    // measured one from 0.89 to 0.95. A larger gap means that the draw and the odds follow
    // different rules.
    EXPECT_NEAR(r.ratio(), exact, 0.03) << "the draw and the odds agree";
  }
}

// Without this function the tests would be numbered instead of named after their titles.
INSTANTIATE_TEST_SUITE_P(Titles, KenoMaths, ::testing::Values("flintkeno", "tesskeno", "orbitkeno"),
                         [](const auto& info) { return std::string(info.param); });

TEST(KenoMathsRecord, ABrokenRecordOrMathsIsRefusedAtStart) {
  const json& good = Catalogue::builtin().game_list()["keno"][0];
  const json maths = {{"family", "orbit"}, {"orbit_multiplier", 4}};
  // The unchanged record has to be accepted first; otherwise the cases below could throw for a
  // reason they share and prove nothing.
  ASSERT_NO_THROW(keno_maths(good, maths));
  struct Case {
    const char* what;
    json record;
    json maths;
  };
  // Works on a copy with one field replaced, as the record itself belongs to the shared built-in
  // catalogue.
  const auto with = [&](const char* field, json value) {
    json r = good;
    r[field] = std::move(value);
    return r;
  };
  // Limits are broken by the smallest step where possible: pick_max 11, spot_count 81, ball_count
  // 81. The table with a negative prize keeps all ten rows, of one to ten entries, so it differs
  // from the short table in size. The last row gives split_pays as the number 1, which must be
  // refused and not read as true.
  const Case cases[] = {
      {"pick_max above 10", with("pick_max", 11), maths},
      {"pick_min above pick_max", with("pick_min", 11), maths},
      {"spot_count above 80", with("spot_count", 81), maths},
      {"ball_count above spot_count", with("ball_count", 81), maths},
      {"a special ball past ball_count", with("special_list", {{{"index", 21}}}), maths},
      {"a short pay table", with("paytable", {{0}, {1, 6}}), maths},
      {"a negative prize",
       with("paytable", {{0},
                         {1, -6},
                         {0, 3, 19},
                         {0, 1, 6, 55},
                         {0, 1, 2, 9, 130},
                         {0, 0, 2, 6, 33, 380},
                         {0, 0, 1, 4, 12, 95, 450},
                         {0, 0, 1, 2, 6, 28, 100, 500},
                         {0, 0, 0, 2, 6, 14, 45, 140, 600},
                         {0, 0, 0, 1, 4, 9, 24, 115, 450, 1000}}),
       maths},
      {"no family", good, json::object()},
      {"an unknown family", good, {{"family", "lotto"}}},
      {"a multiplier of 0", good, {{"family", "orbit"}, {"orbit_multiplier", 0}}},
      {"a split flag that is no flag", good, {{"family", "orbit"}, {"split_pays", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(keno_maths(c.record, c.maths), std::runtime_error);
  }
}

}  // namespace
}  // namespace devserver::test
