// The bingo family: a card's evaluation and the extra-ball price on hand-made cards, the
// title's return, and /bingo_latin_play with its refusals and forced games.
//
// Index: the maths; the return; /bingo_latin_play.

#include "devserver/games/bingo.hpp"

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "devserver/catalogue.hpp"
#include "fixture.hpp"

namespace devserver::test {
namespace {

constexpr std::int64_t kPartyhall = 13;

const BingoMaths& partyhall() {
  static const BingoMaths m = bingo_title_maths(Catalogue::builtin(), "partyhall");
  return m;
}

// Four cards, rows top down: card c holds the numbers 3c+1 .. 3c+3 of each column.
std::vector<BingoCard> fixture_cards() {
  std::vector<BingoCard> cards;
  for (int c = 0; c < 4; ++c) {
    BingoCard card;
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 5; ++column) card.push_back(column * 12 + 3 * c + row + 1);
    cards.push_back(card);
  }
  return cards;
}

// A base draw: card 1's top row and four of its middle row (26 missing), card 4 whole and
// three scattered spots of cards 2 and 3.
const std::vector<int> kBaseDraw = {1,  13, 25, 37, 49, 2,  14, 38, 50, 10, 22, 34, 46, 58, 11,
                                    23, 35, 47, 59, 12, 24, 36, 48, 60, 4,  17, 30, 7,  20, 33};

// [SECTION] the maths ------------------------------------------------------------------------

TEST(BingoMaths, ACardPaysItsCompletePatternsAndNamesThoseOneShort) {
  const BingoMaths& m = partyhall();
  const BingoCard card = fixture_cards()[0];
  struct Case {
    const char* what;
    std::vector<int> balls;
    std::vector<int> patterns, paylines, anticipated;
    std::int64_t win;  // at a card bet of 10
  };
  const std::vector<Case> cases = {
      {"nothing drawn", {}, {}, {}, {}, 0},
      {"the top row", {1, 13, 25, 37, 49}, {0}, {0}, {}, 30},
      // Top row and 2 14 38 50 of the middle row: row 2, the V (27 short) and rows 1+2.
      {"the base draw", kBaseDraw, {0}, {0}, {1, 3, 6}, 30},
      // 26 completes row 2 and rows 1+2; the V and the cross lack only 27.
      {"the base draw and 26",
       [] {
         auto b = kBaseDraw;
         b.push_back(26);
         return b;
       }(),
       {0, 1, 6},
       {0, 1, 6},
       {3, 10},
       260},
      {"balls on other cards only", {4, 16, 28, 40, 52}, {}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CardOutcome out = evaluate_card(m, card, c.balls, 10);
    EXPECT_EQ(out.patterns, c.patterns);
    EXPECT_EQ(out.paylines, c.paylines);
    EXPECT_EQ(out.anticipated, c.anticipated);
    EXPECT_EQ(out.win, c.win);
  }
  // A full card wins every pattern once.
  std::vector<int> all(card.begin(), card.end());
  std::int64_t pays = 0;
  for (std::int64_t p : m.pays) pays += p;
  EXPECT_EQ(evaluate_card(m, card, all, 1).win, pays);
}

TEST(BingoMaths, DealtCardsKeepTheirNumbersInTheirColumnsAndDrawsAreDistinct) {
  const BingoMaths& m = partyhall();
  std::mt19937_64 random(3);
  for (int i = 0; i < 2000; ++i) {
    const BingoCard card = deal_card(m, random);
    ASSERT_TRUE(valid_card(m, card)) << ::testing::PrintToString(card);
    const std::vector<int> balls = draw_balls(m, random);
    ASSERT_EQ(balls.size(), 36u);
    ASSERT_EQ(std::set<int>(balls.begin(), balls.end()).size(), 36u);
    ASSERT_GE(*std::min_element(balls.begin(), balls.end()), 1);
    ASSERT_LE(*std::max_element(balls.begin(), balls.end()), 60);
  }
  BingoCard wrong_column = fixture_cards()[0];
  wrong_column[0] = 13;  // a second-column number in the first column (and twice)
  EXPECT_FALSE(valid_card(m, wrong_column));
  BingoCard short_card = fixture_cards()[0];
  short_card.pop_back();
  EXPECT_FALSE(valid_card(m, short_card));
}

TEST(BingoMaths, TheExtraBallCostsTheNextBallsExpectedWinOverTheReturnAtLeastTheMinimum) {
  const BingoMaths& m = partyhall();
  ASSERT_DOUBLE_EQ(m.extraball_return, 0.94);
  ASSERT_EQ(m.extraball_minimum, 5);
  const auto cards = fixture_cards();
  // Card 1 is short of row 2 (3), the V (6) and rows 1+2 (20) with 30 balls left.
  EXPECT_EQ(extraball_price(m, cards, {true, true, true, false}, kBaseDraw, 62),
            static_cast<std::int64_t>(std::ceil(29.0 * 62 / 30 / 0.94)));
  // Card 4 is full: it is short of nothing, and disabled cards never count.
  EXPECT_EQ(extraball_price(m, cards, {true, false, false, true}, kBaseDraw, 62),
            extraball_price(m, cards, {true, true, true, false}, kBaseDraw, 62));
  // Nothing short: the minimum.
  EXPECT_EQ(extraball_price(m, cards, {false, true, true, false}, kBaseDraw, 62), 5);
  EXPECT_EQ(extraball_price(m, cards, {true, true, true, false}, kBaseDraw, 1), 5);
}

TEST(BingoMaths, ARecordOrMathsTheFamilyCannotPlayIsRefusedAtStart) {
  const json record = Catalogue::builtin().game_list().at("bingo_latin").at(0);
  const json maths = {{"ball_count", 60}, {"extraball_return", 0.94}, {"extraball_minimum", 5}};
  ASSERT_NO_THROW(bingo_maths(record, maths));
  struct Case {
    const char* field;
    json value;
    bool in_maths;
  };
  const std::vector<Case> cases = {
      {"card_count", 5, false},       {"spot_count", 14, false},
      {"draw_count", 32, false},      {"draw_extra_count", 13, false},
      {"pattern_count", 14, false},   {"pattern_list", json::array(), false},
      {"ball_count", 61, true},       {"extraball_return", 1.2, true},
      {"extraball_minimum", 0, true}, {"extraball_return", "0.9", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    json r = record, m = maths;
    (c.in_maths ? m : r)[c.field] = c.value;
    EXPECT_THROW(bingo_maths(r, m), std::runtime_error);
  }
}

// [SECTION] the return -----------------------------------------------------------------------

TEST(BingoMaths, BaseGamesAndExtraBallsEachReturn85To98Percent) {
  // Every extra ball offered is bought; a stake that the cards share evenly.
  const BingoReturn r = measure_bingo_return(partyhall(), 1000000, 2500, 20261228);
  std::printf("partyhall: base games %.2f %%, extra balls %.2f %%\n", 100 * r.base_ratio(),
              100 * r.extra_ratio());
  EXPECT_GE(r.base_ratio(), 0.85);
  EXPECT_LE(r.base_ratio(), 0.98);
  EXPECT_GE(r.extra_ratio(), 0.85);
  EXPECT_LE(r.extra_ratio(), 0.98);
}

TEST(BingoMaths, TheClientsRecordCarriesNoPriceRule) {
  for (const auto& game : Catalogue::builtin().game_list().at("bingo_latin"))
    for (const char* field : {"extraball_return", "extraball_minimum", "ball_count"})
      EXPECT_FALSE(game.contains(field)) << field;
}

// [SECTION] /bingo_latin_play -----------------------------------------------------------------

class BingoPlayTest : public ServerTest {
 protected:
  json body(const std::string& device, const std::string& action, std::int64_t bet_index = 4) {
    json b = {
        {"id", device}, {"id_game", kPartyhall}, {"action", action}, {"bet_index", bet_index}};
    if (action == "game") b["card_play"] = 0;
    return b;
  }
  json play(const std::string& device, const std::string& action, std::int64_t bet_index = 4) {
    return call("/bingo_latin_play", body(device, action, bet_index));
  }
  void force(const std::string& device, const json& outcome) {
    call("/_control/force", {{"id", device}, {"path", "/bingo_latin_play"}, {"outcome", outcome}});
  }
  std::int64_t credits(const std::string& device) { return player(device)["credits"]; }
};

TEST_F(BingoPlayTest, AGameDealsFourFreeCardsAndAPlayDrawsThirtyAtItsStake) {
  const std::string d = "bingo-deal";
  const std::int64_t start = credits(d);
  const json game = play(d, "game");
  const json& result = game["bingo_result"];
  EXPECT_EQ(credits(d), start) << "dealing is free";
  ASSERT_EQ(result["card_list"].size(), 4u);
  EXPECT_EQ(result["card_count"], 4);
  EXPECT_EQ(result["draw_list"], json::array());
  EXPECT_EQ(result["draw_count"], 0);
  for (const json& card : result["card_list"]) {
    EXPECT_EQ(card["enabled"], true);
    EXPECT_EQ(card["bet"], 250 / 4);
    const BingoCard numbers = card["spot_list"].get<BingoCard>();
    EXPECT_TRUE(valid_card(partyhall(), numbers));
    for (std::size_t k = 0; k < numbers.size(); ++k)
      EXPECT_EQ(card["spot_index_list"][std::to_string(numbers[k])], k);
  }

  const json first = play(d, "play")["bingo_result"];
  EXPECT_EQ(first["draw_count"], 30);
  EXPECT_EQ(first["draw_list"].size(), 30u);
  EXPECT_EQ(first["bet"], 250);
  EXPECT_EQ(first["extraball"], false);
  EXPECT_GE(first["draw_bet"].get<std::int64_t>(), 5);
  EXPECT_EQ(first["card_list"][0]["spot_list"], result["card_list"][0]["spot_list"])
      << "the visit keeps its cards";
  // A play during the offer is a new game.
  const json second = play(d, "play", 1)["bingo_result"];
  EXPECT_EQ(second["draw_count"], 30);
  EXPECT_NE(second["draw_list"], first["draw_list"]);
  EXPECT_EQ(second["bet"], 25);
  EXPECT_EQ(second["card_list"][0]["bet"], 6);
}

TEST_F(BingoPlayTest, ForcedCardsAndDrawsPayTheirPatternsAndTheExtraBallItsPrice) {
  const std::string d = "bingo-forced";
  set_player(d, {{"credits", 100000}});
  const std::vector<int> draw = [] {
    auto b = kBaseDraw;
    b.push_back(26);
    return b;
  }();
  force(d, {{"cards", fixture_cards()}, {"enabled", {true, true, true, false}}, {"draw", draw}});
  play(d, "game");

  const json base = play(d, "play")["bingo_result"];
  EXPECT_EQ(base["draw_list"], kBaseDraw);
  EXPECT_EQ(base["win"], 3 * 62);
  const json& a = base["card_list"][0];
  EXPECT_EQ(a["win"], 3 * 62);
  EXPECT_EQ(a["pattern_win_list"], json({0}));
  EXPECT_EQ(a["payline_win_list"], json({0}));
  EXPECT_EQ(a["pattern_anticipation_list"], json({1, 3, 6}));
  for (int c : {1, 2}) {
    EXPECT_EQ(base["card_list"][c]["win"], 0);
    EXPECT_EQ(base["card_list"][c]["pattern_anticipation_list"], json::array());
  }
  const json& off = base["card_list"][3];
  EXPECT_EQ(off["enabled"], false);
  EXPECT_EQ(off["win"], 0) << "a disabled card wins nothing, though every number came";
  EXPECT_EQ(off["pattern_win_list"], json::array());
  const std::int64_t price = static_cast<std::int64_t>(std::ceil(29.0 * 62 / 30 / 0.94));
  EXPECT_EQ(base["draw_bet"], price);
  EXPECT_EQ(credits(d), 100000 - 250 + 3 * 62);

  const json extra = play(d, "play_extraball", 1)["bingo_result"];
  EXPECT_EQ(extra["extraball"], true);
  EXPECT_EQ(extra["bet"], price) << "the price last named, whatever the bet shown";
  EXPECT_EQ(extra["draw_count"], 31);
  EXPECT_EQ(extra["draw_list"], draw);
  EXPECT_EQ(extra["win"], (3 + 20) * 62) << "what the ball completes";
  EXPECT_EQ(extra["card_list"][0]["win"], (3 + 3 + 20) * 62) << "the card's game so far";
  EXPECT_EQ(extra["card_list"][0]["pattern_win_list"], json({0, 1, 6}));
  EXPECT_EQ(extra["card_list"][0]["pattern_anticipation_list"], json({3, 10}));
  EXPECT_EQ(extra["draw_bet"], static_cast<std::int64_t>(std::ceil(16.0 * 62 / 29 / 0.94)));
  EXPECT_EQ(credits(d), 100000 - 250 + 3 * 62 - price + 23 * 62);

  // The rest of the extra balls, then none.
  for (int i = 32; i <= 36; ++i)
    EXPECT_EQ(play(d, "play_extraball")["bingo_result"]["draw_count"], i);
  const json last = play(d, "play").value("bingo_result", json());
  EXPECT_EQ(last["draw_count"], 30) << "the forced draw is used up; the next game draws";
}

TEST_F(BingoPlayTest, RefusedRequestsChangeNothing) {
  const std::string d = "bingo-refused";
  player(d);
  struct Case {
    const char* what;
    std::function<void()> before;
    json body;
    int status;
  };
  const auto set_credits = [this, d](std::int64_t n) {
    return [this, d, n] { set_player(d, {{"credits", n}}); };
  };
  const std::vector<Case> cases = {
      {"a play before the cards", [] {}, body(d, "play"), 409},
      {"an extra ball before the cards", [] {}, body(d, "play_extraball"), 409},
      {"no such game", [] {},
       [&] {
         auto b = body(d, "game");
         b["id_game"] = 999;
         return b;
       }(),
       404},
      {"a slot game's id", [] {},
       [&] {
         auto b = body(d, "game");
         b["id_game"] = 1;
         return b;
       }(),
       404},
      {"an unknown action", [] {}, body(d, "deal"), 400},
      {"a bet index of 0", [&] { play(d, "game"); }, body(d, "play", 0), 400},
      {"a bet index past the choices", [] {}, body(d, "play", 6), 400},
      {"an extra ball with no game open", [] {}, body(d, "play_extraball"), 409},
      {"too few credits for the stake", set_credits(24), body(d, "play", 1), 402},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    const std::string snapshot = database_snapshot();
    const Reply reply = post("/bingo_latin_play", c.body, "refused-" + std::to_string(++n));
    EXPECT_EQ(reply.status, c.status) << reply.body;
    EXPECT_EQ(database_snapshot(), snapshot);
  }
  set_player(d, {{"credits", 25}});
  const json game = play(d, "play", 1)["bingo_result"];
  EXPECT_EQ(game["bet"], 25) << "the last credits still play";
  set_player(d, {{"credits", game["draw_bet"].get<std::int64_t>() - 1}});
  std::string snapshot = database_snapshot();
  EXPECT_EQ(post("/bingo_latin_play", body(d, "play_extraball"), "short").status, 402);
  EXPECT_EQ(database_snapshot(), snapshot);

  set_player(d, {{"credits", 100000}});
  for (int i = 0; i < 6; ++i) play(d, "play_extraball");
  snapshot = database_snapshot();
  EXPECT_EQ(post("/bingo_latin_play", body(d, "play_extraball"), "past").status, 409);
  EXPECT_EQ(database_snapshot(), snapshot);
}

TEST_F(BingoPlayTest, AForcedFormThatNoTitleCanPlayIsRefusedWhenQueued) {
  const std::string d = "bingo-form";
  player(d);
  auto cards = fixture_cards();
  auto out_of_column = cards;
  out_of_column[1][0] = 20;
  auto repeated = cards;
  repeated[2][5] = repeated[2][0];
  std::vector<int> long_draw = kBaseDraw;
  for (int n : {26, 3, 15, 27, 39, 51, 5}) long_draw.push_back(n);
  std::vector<int> twice = kBaseDraw;
  twice[29] = 1;
  std::vector<int> beyond = kBaseDraw;
  beyond[29] = 61;
  const std::vector<json> bad = {
      json::object(),
      {{"enabled", {true, true, true, true}}},
      {{"cards", {cards[0], cards[1], cards[2]}}},
      {{"cards", out_of_column}},
      {{"cards", repeated}},
      {{"cards", cards}, {"enabled", {true, false}}},
      {{"cards", cards}, {"enabled", {1, 1, 1, 1}}},
      {{"draw", std::vector<int>(kBaseDraw.begin(), kBaseDraw.end() - 1)}},
      {{"draw", long_draw}},
      {{"draw", twice}},
      {{"draw", beyond}},
      {{"draw", "1,2,3"}},
  };
  for (const json& outcome : bad) {
    SCOPED_TRACE(outcome.dump());
    EXPECT_EQ(
        post("/_control/force", {{"id", d}, {"path", "/bingo_latin_play"}, {"outcome", outcome}})
            .status,
        400);
  }
  EXPECT_EQ(query("SELECT COUNT(*) FROM forced_outcomes"), std::vector<std::string>{"0"});
  // A draw alone waits for the next play; the dealing before it deals.
  force(d, {{"draw", kBaseDraw}});
  const json game = play(d, "game")["bingo_result"];
  EXPECT_NE(game["card_list"][0]["spot_list"], json(cards[0]));
  EXPECT_EQ(play(d, "play")["bingo_result"]["draw_list"], kBaseDraw);
}

TEST_F(BingoPlayTest, ARepeatedRequestIdIsAnsweredWithOneDebit) {
  const std::string d = "bingo-repeat";
  play(d, "game");
  const std::int64_t start = credits(d);
  const Reply first = post("/bingo_latin_play", body(d, "play"), "bingo-1");
  ASSERT_EQ(first.code(), "success") << first.body;
  const Reply again = post("/bingo_latin_play", body(d, "play"), "bingo-1");
  EXPECT_EQ(again.body, first.body);
  const json& result = first.data["bingo_result"];
  std::int64_t level = 0;
  for (const json& award : result["awards"])
    if (award["name"] == "level") level += award["credits"].get<std::int64_t>();
  EXPECT_EQ(credits(d), start - 250 + result["win"].get<std::int64_t>() + level);
}

TEST_F(BingoPlayTest, ABigWinBecomesTheHiLoStakeAndAnExtraBallNeverIsOne) {
  const std::string d = "bingo-big";
  set_player(d, {{"credits", 100000}});
  const auto cards = fixture_cards();
  std::vector<int> draw(cards[0].begin(), cards[0].end());
  draw.insert(draw.end(), cards[3].begin(), cards[3].end());
  force(d, {{"cards", cards}, {"enabled", {true, false, false, false}}, {"draw", draw}});
  play(d, "game");
  const json result = play(d, "play")["bingo_result"];
  std::int64_t pays = 0;
  for (std::int64_t p : partyhall().pays) pays += p;
  EXPECT_EQ(result["win"], pays * 62);
  EXPECT_EQ(query("SELECT stake FROM hilo_stakes"),
            std::vector<std::string>{std::to_string(pays * 62)});
  // The hi-lo stake is played from here.
  EXPECT_EQ(post("/hilo_round", {{"id", d}, {"index", 7}, {"choice", 1}, {"round", 1}}).code(),
            "success");

  // An extra ball, whatever it pays, is no big win: it leaves no stake.
  force(d, {{"cards", cards},
            {"enabled", {true, false, false, false}},
            {"draw", [&] {
               auto b = std::vector<int>(cards[3].begin(), cards[3].end());
               b.insert(b.end(), cards[0].begin() + 1, cards[0].end());
               b.push_back(cards[2][0]);
               b.push_back(cards[0][0]);
               return b;
             }()}});
  play(d, "game");
  play(d, "play", 1);
  const json extra = play(d, "play_extraball")["bingo_result"];
  EXPECT_GE(extra["win"].get<std::int64_t>(), 10 * extra["bet"].get<std::int64_t>());
  EXPECT_EQ(query("SELECT COUNT(*) FROM hilo_stakes"), std::vector<std::string>{"0"});
}

TEST_F(BingoPlayTest, EveryPaidDrawAndExtraBallIsPlayedInTheCompetition) {
  const std::string d = "bingo-competitor";
  const auto played = [&] {
    return call("/competition_result", {{"id", d}})["player"]["credit_played"].get<std::int64_t>();
  };
  const std::int64_t start = played();
  play(d, "game");
  EXPECT_EQ(played(), start) << "dealing stakes nothing";
  const json first = play(d, "play")["bingo_result"];
  EXPECT_EQ(played(), start + first["bet"].get<std::int64_t>());
  const std::int64_t before = credits(d);
  const json extra = play(d, "play_extraball")["bingo_result"];
  const std::int64_t price = before - credits(d) + extra["win"].get<std::int64_t>();
  ASSERT_GT(price, 0);
  EXPECT_EQ(played(), start + first["bet"].get<std::int64_t>() + price);
}

}  // namespace
}  // namespace devserver::test
