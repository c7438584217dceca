// Video poker on the dev server: the jacks-or-better ranking, the usual hold, the return over
// 10^6 seeded hands at the lowest and highest level, and /jacksorbetter_play with its deck kept
// per hand, forced hands, refusals out of turn and repeats.

#include "devserver/games/videopoker.hpp"

#include <cstdio>

#include "devserver/catalogue.hpp"
#include "fixture.hpp"

namespace devserver::test {
namespace {

namespace vp = videopoker;

constexpr std::int64_t kJacksOrBetter = 12;  // the title's game id

// "h1 d13 ..." as cards.
std::vector<vp::Card> cards(const std::string& text) {
  std::vector<vp::Card> out;
  std::size_t at = 0;
  while (at < text.size()) {
    // The last card has no space after it, so find gives npos and min turns that into the end of
    // the text. For "h1 d13" the first end is 2, giving h and 1; then at is 3, end is 6, giving d
    // and 13, and at becomes 7, which ends the loop.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    out.push_back({text[at], std::stoi(text.substr(at + 1, end - at - 1))});
    at = end + 1;
  }
  return out;
}

vp::Hand hand(const std::string& text) {
  const auto list = cards(text);
  vp::Hand h;
  // Five cards are copied without a length check, so the text must name at least five; further
  // ones are ignored.
  std::copy_n(list.begin(), 5, h.begin());
  return h;
}

// The same short notation in the JSON form the server uses, so one text can serve both to force
// cards and to check the hand that comes back.
json cards_json(const std::string& text) {
  json out = json::array();
  for (const vp::Card& c : cards(text)) out.push_back(vp::card_json(c));
  return out;
}

// [SECTION] the maths -----------------------------------------------------------------------

TEST(VideoPokerMaths, RanksEveryHandAndNamesItsWinningPositions) {
  struct Case {
    const char* cards;
    int rank;
    // Positions count from 1 in the order dealt, as in the protocol's held_indexes, and are listed
    // in ascending order.
    std::vector<int> winners;
  };
  // The cards are mostly out of order, so ranking cannot lean on the deal's order. The ace is
  // index 1 and counts low in "d1 d2 d3 d4 d5" but high after a king. In "h3 c11 d5 s11 c9" the
  // jacks stand second and fourth, hence {2, 4}.
  const Case cases[] = {
      {"h10 h11 h12 h13 h1", vp::kRoyalFlush, {1, 2, 3, 4, 5}},
      {"s9 s13 s10 s11 s12", vp::kStraightFlush, {1, 2, 3, 4, 5}},
      {"d1 d2 d3 d4 d5", vp::kStraightFlush, {1, 2, 3, 4, 5}},
      {"c7 h7 d2 s7 d7", vp::kFourOfAKind, {1, 2, 4, 5}},
      {"c3 h3 d9 s9 h9", vp::kFullHouse, {1, 2, 3, 4, 5}},
      {"c2 c9 c4 c13 c6", vp::kFlush, {1, 2, 3, 4, 5}},
      {"h5 c1 d3 s4 h2", vp::kStraight, {1, 2, 3, 4, 5}},
      {"h10 c1 d13 s11 h12", vp::kStraight, {1, 2, 3, 4, 5}},
      {"h13 c1 d2 s3 h4", vp::kNothing, {}},  // no wrap round the ace
      {"h4 c8 d4 s13 c4", vp::kThreeOfAKind, {1, 3, 5}},
      {"h2 c2 d5 s5 c9", vp::kTwoPair, {1, 2, 3, 4}},
      {"h3 c11 d5 s11 c9", vp::kJacksOrBetter, {2, 4}},
      {"h1 c7 d1 s4 c9", vp::kJacksOrBetter, {1, 3}},
      {"h10 c7 d10 s4 c9", vp::kNothing, {}},  // tens pay nothing
      {"h2 c7 d9 s11 c13", vp::kNothing, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    const vp::Ranking r = vp::rank_hand(hand(c.cards));
    EXPECT_EQ(r.rank, c.rank);
    EXPECT_EQ(r.winners, c.winners);
  }
}

TEST(VideoPokerMaths, TheUsualHoldKeepsTheFirstEntryOfItsRankedList) {
  struct Case {
    const char* cards;
    std::vector<int> held;
  };
  // Several hands fit more than one entry, and the expected hold shows which comes first. "h3 h6
  // h9 h13 c9" has a pair of nines, yet the four hearts are kept. In "h2 c7 d12 s11 c13" the queen
  // and jack are kept and the king goes; the result lists them by position, 3 then 4, not by
  // value.
  const Case cases[] = {
      {"c2 c9 c4 c13 c6", {1, 2, 3, 4, 5}},   // a made flush
      {"h10 h11 h12 h13 c13", {1, 2, 3, 4}},  // four to a royal over a pair of kings
      {"h2 c2 d5 s5 c9", {1, 2, 3, 4}},       // two pair
      {"h3 c11 d5 s11 c9", {2, 4}},           // jacks
      {"h3 c3 d5 s11 c9", {1, 2}},            // a low pair over one high card
      {"h3 h6 h9 h13 c9", {1, 2, 3, 4}},      // four to a flush
      {"h3 c4 d5 s6 c13", {1, 2, 3, 4}},      // four to an outside straight
      {"h2 c7 d12 s11 c13", {3, 4}},          // the two lowest high cards
      {"h2 c7 d4 s9 c13", {5}},               // one high card
      {"h2 c7 d4 s9 c3", {}},                 // nothing: five new cards
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    EXPECT_EQ(vp::usual_hold(hand(c.cards)), c.held);
  }
}

TEST(VideoPokerMaths, TheTitlesPayTableIsReadAndAFaultNamesItsField) {
  const vp::Maths m = vp::title_maths(Catalogue::builtin(), "jacksorbetter");
  EXPECT_EQ(m.stake(5), 500);
  EXPECT_EQ(m.pay(vp::kRoyalFlush, 5), 400000);
  // The royal flush does not grow in step with the level: 100000 at level 4 is four times its
  // 25000 at level 1, but level 5 pays 400000 and not 125000. That is why the loop below stops
  // short of it.
  EXPECT_EQ(m.pay(vp::kRoyalFlush, 4), 100000);
  EXPECT_EQ(m.pay(vp::kJacksOrBetter, 3), 300);
  EXPECT_EQ(m.pay(vp::kNothing, 5), 0);
  for (int rank = 1; rank < 9; ++rank)
    for (int level = 1; level <= 5; ++level)
      EXPECT_EQ(m.pay(rank, level), level * m.pay(rank, 1)) << rank << " at " << level;

  // A complete table that read_maths accepts. Each fault below changes one thing in a copy of it,
  // so an error can only come from that change.
  const json good = json::parse(R"({"family": "videopoker", "stake_per_level": 100,
      "levels": 5, "big_win_multiple": 10, "pays": {"royal_flush": [1,2,3,4,5],
      "straight_flush": [1,2,3,4,5], "4_of_a_kind": [1,2,3,4,5], "fullhouse": [1,2,3,4,5],
      "flush": [1,2,3,4,5], "straight": [1,2,3,4,5], "three_of_a_kind": [1,2,3,4,5],
      "2pair": [1,2,3,4,5], "jacksorbetter": [1,2,3,4,5]}})");
  EXPECT_NO_THROW(vp::read_maths(good));
  struct Fault {
    // The path the error message has to name, with a dot between the parent and the key.
    const char* field;
    std::function<void(json&)> change;
  };
  // They cover a missing row, a row one entry short, a negative pay, an unknown row, a level count
  // that differs from the rows' five entries, and a missing plain field. For the count it is
  // "levels" that must be named, not one of the rows.
  const Fault faults[] = {
      {"pays.flush", [](json& m) { m["pays"].erase("flush"); }},
      {"pays.2pair", [](json& m) { m["pays"]["2pair"].erase(0); }},
      {"pays.fullhouse", [](json& m) { m["pays"]["fullhouse"][1] = -3; }},
      {"pays.five_aces",
       [](json& m) {
         // The unknown row has the right length and valid pays, so its name alone is at fault.
         m["pays"]["five_aces"] = {1, 2, 3, 4, 5};
       }},
      {"levels", [](json& m) { m["levels"] = 6; }},
      {"stake_per_level", [](json& m) { m.erase("stake_per_level"); }},
  };
  for (const Fault& f : faults) {
    json m = good;
    f.change(m);
    try {
      vp::read_maths(m);
      // Reached only when nothing was thrown. An exception of another type passes the handler
      // below and fails the test as well.
      ADD_FAILURE() << f.field << " was taken";
    } catch (const std::runtime_error& e) {
      // The quotes are part of the search, so the message must name the whole field and not merely
      // contain its letters inside a longer name.
      EXPECT_NE(std::string(e.what()).find(std::string("'") + f.field + "'"), std::string::npos)
          << e.what();
    }
  }
}

TEST(VideoPokerMaths, TheUsualHoldReturnsWithin85To100PercentOverAMillionHandsAtEachEnd) {
  constexpr std::int64_t kHands = 1000000;
  const vp::Maths m = vp::title_maths(Catalogue::builtin(), "jacksorbetter");
  // The two ends are measured apart because the royal flush pays out of proportion at level 5,
  // which gives that level a different return from level 1.
  for (int level : {1, 5}) {
    SCOPED_TRACE(level);
    // A fixed seed makes the result repeatable, so this test cannot fail by chance on one run and
    // pass on the next. Adding the level gives each end its own run of hands.
    const vp::Return r = vp::measure_return(m, level, kHands, 20261228 + level);
    std::printf("jacksorbetter level %d: %.3f %% over %lld hands\n", level, 100 * r.ratio(),
                static_cast<long long>(kHands));
    EXPECT_GE(r.ratio(), 0.85);
    EXPECT_LE(r.ratio(), 1.00);
    // With sensible holds a royal comes about once in 40000 hands, so roughly 25 are expected
    // here. None at all would point to a fault in dealing or holding that the wide bounds above
    // might let through.
    EXPECT_GT(r.hands_by_rank[vp::kRoyalFlush], 0) << "a million hands hold some royals";
  }
}

// [SECTION] /jacksorbetter_play -------------------------------------------------------------

class VideoPokerPlayTest : public ServerTest {
 protected:
  // The hi-lo test below writes this name out in its SQL, so the two must be changed together.
  const std::string device_ = "poker-player";
  void SetUp() override {
    ServerTest::SetUp();
    // The sums in the tests below start from this balance, and it covers the dearest stake of 500
    // many times over.
    set_player(device_, {{"credits", 100000}});
  }
  std::int64_t credits() { return player(device_)["credits"].get<std::int64_t>(); }
  // Without a request id each call is a new deal; passing the same id twice makes the second call
  // a resend of the first.
  Reply deal(std::int64_t level = 1, const std::string& request_id = "") {
    const json body = {
        {"id", device_}, {"id_game", kJacksOrBetter}, {"action", "deal"}, {"bet_index", level}};
    return request_id.empty() ? post("/jacksorbetter_play", body)
                              : post("/jacksorbetter_play", body, request_id);
  }
  // The hold is taken as raw JSON so that tests can send malformed ones. The level has to repeat
  // the deal's, or the draw is refused with wrong_bet.
  Reply draw(const json& held, std::int64_t level = 1) {
    return post("/jacksorbetter_play", {{"id", device_},
                                        {"id_game", kJacksOrBetter},
                                        {"action", "draw"},
                                        {"bet_index", level},
                                        {"held_indexes", held}});
  }
  // Returns the reply without checking it, since some tests expect the refusal. An accepted
  // outcome waits in a queue until this device's next deal, so it must be sent before that deal.
  Reply force(const json& outcome) {
    return post("/_control/force",
                {{"id", device_}, {"path", "/jacksorbetter_play"}, {"outcome", outcome}});
  }
  // The reference points into the reply, so the caller has to keep the reply in a variable while
  // using it. The key must be present, as reading a missing key of a const json is undefined;
  // check code() first.
  static const json& result(const Reply& r) { return r.data["jacksorbetter_result"]; }
};

TEST_F(VideoPokerPlayTest, EveryRankIsDealtAndDrawnAsForcedAndPaidAtTheDealsLevel) {
  struct Case {
    const char* what;
    const char* cards;  // the deal's five, then the refills
    json held;
    int level;
    int rank;
    std::vector<int> winners;
    const char* final_hand;
  };
  // Refills go into the open positions from left to right. For the jacks, holding 2 and 4 opens 1,
  // 3 and 5, which take d6, h8 and c2 in that order: "d6 c11 h8 s11 c2". Hands held whole need no
  // refills and list only five cards.
  const Case cases[] = {
      {"royal flush drawn to four",
       "h10 h11 h12 h13 c4 h1",
       {1, 2, 3, 4},
       5,
       vp::kRoyalFlush,
       {1, 2, 3, 4, 5},
       "h10 h11 h12 h13 h1"},
      {"straight flush",
       "s9 s10 s11 s12 d2 s13",
       {1, 2, 3, 4},
       2,
       vp::kStraightFlush,
       {1, 2, 3, 4, 5},
       "s9 s10 s11 s12 s13"},
      {"four of a kind",
       "c7 h7 d7 s2 d9 s7 h3",
       {1, 2, 3},
       3,
       vp::kFourOfAKind,
       {1, 2, 3, 4},
       "c7 h7 d7 s7 h3"},
      {"full house",
       "c3 h3 d9 s9 h2 h9",
       {1, 2, 3, 4},
       1,
       vp::kFullHouse,
       {1, 2, 3, 4, 5},
       "c3 h3 d9 s9 h9"},
      {"flush",
       "c2 c9 c4 c13 h6 c6",
       {1, 2, 3, 4},
       4,
       vp::kFlush,
       {1, 2, 3, 4, 5},
       "c2 c9 c4 c13 c6"},
      {"ace-low straight",
       "h1 c2 d3 s4 h13 h5",
       {1, 2, 3, 4},
       1,
       vp::kStraight,
       {1, 2, 3, 4, 5},
       "h1 c2 d3 s4 h5"},
      {"three of a kind",
       "h4 c8 d4 s13 c4",
       {1, 2, 3, 4, 5},
       1,
       vp::kThreeOfAKind,
       {1, 3, 5},
       "h4 c8 d4 s13 c4"},
      {"two pair",
       "h2 c2 d5 s5 c9",
       json::array({1, 2, 3, 4, 5}),
       1,
       vp::kTwoPair,
       {1, 2, 3, 4},
       "h2 c2 d5 s5 c9"},
      {"jacks",
       "h3 c11 d5 s11 c9 d6 h8 c2",
       {2, 4},
       1,
       vp::kJacksOrBetter,
       {2, 4},
       "d6 c11 h8 s11 c2"},
      {"tens", "h3 c10 d5 s10 c9 d6 h8 c2", {2, 4}, 1, vp::kNothing, {}, "d6 c10 h8 s10 c2"},
  };
  const vp::Maths m = vp::title_maths(devserver::Catalogue::builtin(), "jacksorbetter");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Wins of the case before would otherwise add up, and the credit checks below count from
    // 100000.
    set_player(device_, {{"credits", 100000}});
    const std::string all = c.cards;
    ASSERT_EQ(force({{"cards", cards_json(all)}}).code(), "success");
    const Reply dealt = deal(c.level);
    ASSERT_EQ(dealt.code(), "success") << dealt.body;
    EXPECT_EQ(result(dealt)["status"], "deal");
    const json forced = cards_json(all);
    // Only the first five forced cards may show in the deal; the rest stay hidden until the draw.
    EXPECT_EQ(result(dealt)["initial_hand"],
              json(std::vector<json>(forced.begin(), forced.begin() + 5)));
    // The stake is taken at the deal, not at the draw: level 5 leaves 99500 here.
    EXPECT_EQ(dealt.data["player"]["credits"], 100000 - 100 * c.level);
    const Reply drawn = draw(c.held, c.level);
    ASSERT_EQ(drawn.code(), "success") << drawn.body;
    const json& r = result(drawn);
    EXPECT_EQ(r["status"], "draw");
    EXPECT_EQ(r["final_hand"], cards_json(c.final_hand));
    EXPECT_EQ(r["final_hand_evaluation"], c.rank);
    EXPECT_EQ(r["draw_winners_position"], json(c.winners));
    EXPECT_EQ(r["win"], m.pay(c.rank, c.level));
    // The stake is not taken a second time. For the royal at level 5 this is 100000 - 500 + 400000
    // = 499500.
    EXPECT_EQ(drawn.data["player"]["credits"], 100000 - 100 * c.level + m.pay(c.rank, c.level));
    expect_full_player(drawn.data["player"]);
  }
}

TEST_F(VideoPokerPlayTest, TheDealtRankIsReportedAndTheDrawRefillsFromTheHandsOwnDeck) {
  // Nothing is forced here, so the cards are the server's own and the expected rank has to be
  // worked out from them.
  const Reply dealt = deal(2);
  ASSERT_EQ(dealt.code(), "success") << dealt.body;
  const json initial = result(dealt)["initial_hand"];
  ASSERT_EQ(initial.size(), 5u);
  vp::Hand h;
  for (std::size_t k = 0; k < 5; ++k) h[k] = *vp::read_card(initial[k]);
  EXPECT_EQ(result(dealt)["initial_hand_evaluation"], vp::rank_hand(h).rank);
  // Even a deal that already ranks wins nothing yet; payment waits for the draw.
  EXPECT_EQ(result(dealt)["win"], 0);
  // An empty hold is valid and replaces all five cards, so ten cards of the deck become visible,
  // the most one hand can show.
  const Reply drawn = draw(json::array(), 2);
  ASSERT_EQ(drawn.code(), "success") << drawn.body;
  const json final_hand = result(drawn)["final_hand"];
  ASSERT_EQ(final_hand.size(), 5u);
  std::vector<json> seen(initial.begin(), initial.end());
  for (const json& card : final_hand) {
    EXPECT_EQ(std::find(seen.begin(), seen.end(), card), seen.end())
        << card << " came twice from one deck";
    // Each refill joins the list too, so a card repeated within the final hand is caught as well
    // as one that returns from the deal.
    seen.push_back(card);
  }
  // The draw removes the stored hand, which is what makes a second draw answer no_hand.
  EXPECT_EQ(query("SELECT count(*) FROM videopoker_hands"), std::vector<std::string>{"0"});
}

TEST_F(VideoPokerPlayTest, OutOfTurnAndMalformedDrawsAreRefusedAndChangeNothing) {
  const std::string before = database_snapshot();
  EXPECT_EQ(draw(json::array()).code(), "no_hand");
  EXPECT_EQ(database_snapshot(), before) << "a draw without a deal changes nothing";

  ASSERT_EQ(force({{"cards", cards_json("h3 c11 d5 s11 c9")}}).code(), "success");
  ASSERT_EQ(deal(1).code(), "success");
  // Taken after the deal, so the open hand and its stake are part of what the refusals below must
  // leave alone.
  const std::string dealt = database_snapshot();
  // In order: positions descending, a position twice, one below and one above the range 1 to 5, a
  // position as text, and two values that are not lists. The inner braces make JSON arrays, so {0}
  // is sent as [0].
  const json bad_holds[] = {{2, 1}, {1, 1}, {0}, {6}, {"1"}, json::object(), json(nullptr)};
  for (const json& held : bad_holds) {
    SCOPED_TRACE(held.dump());
    EXPECT_EQ(draw(held).status, 400);
  }
  // The hand was dealt at level 1. A draw at another level is refused, as otherwise a cheap deal
  // could be paid at a dearer level.
  EXPECT_EQ(draw(json::array(), 2).code(), "wrong_bet");
  EXPECT_EQ(
      post("/jacksorbetter_play",
           {{"id", device_}, {"id_game", kJacksOrBetter}, {"action", "draw"}, {"bet_index", 1}})
          .status,
      400)
      << "a draw names what it holds";
  // One comparison covers every refused draw since the deal, including the one with the wrong
  // level.
  EXPECT_EQ(database_snapshot(), dealt);
  const Reply drawn = draw({2, 4});
  ASSERT_EQ(drawn.code(), "success") << "the hand is still there to draw";
  EXPECT_EQ(draw({2, 4}).code(), "no_hand") << "a hand is drawn once";

  // Game 1 is not the game this path serves, and the id is checked although the path already
  // implies the game.
  EXPECT_EQ(post("/jacksorbetter_play",
                 {{"id", device_}, {"id_game", 1}, {"action", "deal"}, {"bet_index", 1}})
                .code(),
            "unknown_game");
  EXPECT_EQ(deal(6).status, 400);
  EXPECT_EQ(deal(0).status, 400);
  EXPECT_EQ(
      post("/jacksorbetter_play",
           {{"id", device_}, {"id_game", kJacksOrBetter}, {"action", "fold"}, {"bet_index", 1}})
          .status,
      400);
}

TEST_F(VideoPokerPlayTest, ADealOverAnUndrawnHandSettlesItAsHeld) {
  ASSERT_EQ(force({{"cards", cards_json("h3 c11 d5 s11 c9")}}).code(), "success");
  ASSERT_EQ(deal(3).code(), "success");
  EXPECT_EQ(credits(), 100000 - 300);
  // The open hand is settled with all five cards kept before the new stake is taken. The pair of
  // jacks pays 300 at level 3, which leaves 100000 - 300 + 300 - 100 = 99900.
  const Reply next = deal(1);
  ASSERT_EQ(next.code(), "success") << next.body;
  EXPECT_EQ(next.data["player"]["credits"], 100000 - 300 + 300 - 100)
      << "the jacks paid at their level of 3, then the new stake";
}

TEST_F(VideoPokerPlayTest, TooFewCreditsRefuseTheDealAndLeaveTheOpenHand) {
  // One credit short of the level 5 stake of 500, to test the very edge of the comparison.
  set_player(device_, {{"credits", 499}});
  EXPECT_EQ(deal(5).code(), "credit_insufficient");
  EXPECT_EQ(credits(), 499);
  EXPECT_EQ(query("SELECT count(*) FROM videopoker_hands"), std::vector<std::string>{"0"});
  set_player(device_, {{"credits", 500}});
  EXPECT_EQ(deal(5).code(), "success") << "exactly the stake deals";
  EXPECT_EQ(credits(), 0);
}

TEST_F(VideoPokerPlayTest, AResentDealIsAnsweredAgainAndDebitsOnce) {
  const Reply first = deal(4, "deal-1");
  ASSERT_EQ(first.code(), "success");
  const Reply again = deal(4, "deal-1");
  // The whole data is compared, cards included, so the resend must repeat the first answer and not
  // deal a new hand that merely costs nothing.
  EXPECT_EQ(again.data, first.data);
  EXPECT_EQ(credits(), 100000 - 400);
}

TEST_F(VideoPokerPlayTest, TenTimesTheStakeBecomesTheHiLoStakeAndNineTimesDoesNot) {
  struct Case {
    const char* cards;
    std::vector<std::string> stake;
  };
  // At level 1 the stake is 100, so the limit is a win of 1000. The full house must come first,
  // since it expects no row and the later cases leave one. After the royal only 25000 is found, so
  // a new win does not add a second row beside the 2500.
  const Case cases[] = {
      {"c3 h3 d9 s9 h9", {}},             // a full house: 900, nine times 100
      {"c7 h7 d7 s7 h9", {"2500"}},       // four of a kind: 25 times
      {"h10 h11 h12 h13 h1", {"25000"}},  // the royal flush
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    ASSERT_EQ(force({{"cards", cards_json(c.cards)}}).code(), "success");
    ASSERT_EQ(deal(1).code(), "success");
    ASSERT_EQ(draw({1, 2, 3, 4, 5}).code(), "success");
    EXPECT_EQ(query("SELECT stake FROM hilo_stakes WHERE player_id IN (SELECT player_id FROM "
                    "devices WHERE device_id = 'poker-player')"),
              c.stake);
  }
}

TEST_F(VideoPokerPlayTest, AForcedLevelUpAndGemsComeWithTheDraw) {
  ASSERT_EQ(
      force({{"cards", cards_json("h2 c7 d4 s9 c3")}, {"level_up", true}, {"gems", 3}}).code(),
      "success");
  const Reply dealt = deal(1);
  // The awards may be absent or an empty list. The key is tested first because the lookup on a
  // const json needs it to exist.
  EXPECT_FALSE(result(dealt).contains("awards") && !result(dealt)["awards"].empty());
  const Reply drawn = draw({1, 2, 3, 4, 5});
  ASSERT_EQ(drawn.code(), "success");
  const json& awards = result(drawn)["awards"];
  // The hand itself pays nothing, so awards do not depend on a win. The size is asserted because
  // the lines below index into the list, and the level comes before the gems.
  ASSERT_EQ(awards.size(), 2u) << awards;
  EXPECT_EQ(awards[0]["name"], "level");
  EXPECT_EQ(awards[1]["name"], "random_gem");
  EXPECT_EQ(awards[1]["gems"], 3);
}

TEST_F(VideoPokerPlayTest, AFormTheTitleCannotDealIsRefusedWhenQueued) {
  // A usable form holds five to ten different cards, enough for the deal and at most five refills.
  // The eleven hearts are all real cards, so only their number is wrong; the next form repeats h1.
  // The last two add a key that belongs to another kind of outcome and give the cards as text.
  const json forms[] = {
      json::object(),
      {{"cards", cards_json("h1 h2 h3 h4")}},
      {{"cards", cards_json("h1 h2 h3 h4 h5 h6 h7 h8 h9 h10 h11")}},
      {{"cards", cards_json("h1 h2 h3 h4 h1")}},
      {{"cards", json::array({{{"suite", "x"}, {"index", 1}},
                              {{"suite", "h"}, {"index", 2}},
                              {{"suite", "h"}, {"index", 3}},
                              {{"suite", "h"}, {"index", 4}},
                              {{"suite", "h"}, {"index", 5}}})}},
      {{"cards", json::array({{{"suite", "h"}, {"index", 14}},
                              {{"suite", "h"}, {"index", 2}},
                              {{"suite", "h"}, {"index", 3}},
                              {{"suite", "h"}, {"index", 4}},
                              {{"suite", "h"}, {"index", 5}}})}},
      {{"cards", cards_json("h1 h2 h3 h4 h5")}, {"kind", "line"}},
      {{"cards", "h1 h2 h3 h4 h5"}},
  };
  for (const json& form : forms) {
    SCOPED_TRACE(form.dump());
    EXPECT_EQ(force(form).status, 400);
  }
  // Refusal has to happen before anything is stored, or a later deal would meet an outcome it
  // cannot play.
  EXPECT_EQ(query("SELECT count(*) FROM forced_outcomes"), std::vector<std::string>{"0"});
}

TEST_F(VideoPokerPlayTest, TheDealsStakeIsPlayedInTheCompetitionWhenTheHandEnds) {
  const auto played = [&] {
    return call("/competition_result", {{"id", device_}})["player"]["credit_played"]
        .get<std::int64_t>();
  };
  const std::int64_t start = played(), before = credits();
  ASSERT_EQ(deal(3).code(), "success");
  // The stake is measured between deal and draw, while the balance has dropped by the stake alone;
  // after the draw a win could hide it.
  const std::int64_t stake = before - credits();
  // With a stake of zero the last check would hold even if nothing had been counted.
  ASSERT_GT(stake, 0);
  ASSERT_EQ(draw(json::array({1, 2}), 3).code(), "success");
  EXPECT_EQ(played(), start + stake);
}

}  // namespace
}  // namespace devserver::test
