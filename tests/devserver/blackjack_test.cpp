// Blackjack on the dev server: forced hands through `/blackjack_play` (blackjacks, pushes,
// insurance, the dealer's peek, splits and doubles, busts, soft 17), the refusals of actions out
// of turn, a resent request, the double-up stake, the forced form, and the return under basic
// strategy.

#include "devserver/games/blackjack.hpp"

#include <random>

#include "devserver/catalogue.hpp"
#include "fixture.hpp"

namespace devserver::test {
namespace {

constexpr std::int64_t kTable = 11;  // the catalogue's blackjack game
constexpr const char* kDevice = "dealt";

// "h10" -> {suite h, index 10}.
json card(const std::string& text) {
  return {{"suite", text.substr(0, 1)}, {"index", std::stoi(text.substr(1))}};
}

class BlackjackPlayTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    set_player(kDevice, {{"credits", 10000}});
  }
  // Queues the cards on top of the shoe for the next deal, in deal order (player, dealer hole,
  // player, dealer up, then whatever the hand draws).
  void force(const std::vector<std::string>& cards, json extra = json::object()) {
    json list = json::array();
    for (const auto& c : cards) list.push_back(card(c));
    extra["cards"] = list;
    const Reply r =
        post("/_control/force", {{"id", kDevice}, {"path", "/blackjack_play"}, {"outcome", extra}});
    ASSERT_EQ(r.code(), "success") << r.body;
  }
  Reply play(const std::string& action, std::int64_t bet_index,
             const std::optional<std::string>& request_id = std::nullopt) {
    const json body = {
        {"id", kDevice}, {"id_game", kTable}, {"action", action}, {"bet_index", bet_index}};
    return request_id ? post("/blackjack_play", body, *request_id) : post("/blackjack_play", body);
  }
  // A step that must succeed; its `blackjack_result`.
  json step(const std::string& action, std::int64_t bet_index) {
    const Reply r = play(action, bet_index);
    EXPECT_EQ(r.code(), "success") << action << ": " << r.body;
    last_player_ = r.data.value("player", json::object());
    return r.data.value("blackjack_result", json::object());
  }
  std::int64_t credits() { return player(kDevice)["credits"].get<std::int64_t>(); }
  std::vector<std::string> dealt(const json& result) {
    std::vector<std::string> out;
    for (const json& c : result["card_list"])
      out.push_back(
          (c["player"] == "dealer" ? "D:" : "P" + std::to_string(c.value("hand_index", 0)) + ":") +
          c["suite"].get<std::string>() + std::to_string(c["index"].get<int>()));
    return out;
  }
  json last_player_;
};

TEST_F(BlackjackPlayTest, ADealSendsItsFourCardsInDealOrderAndHidesTheDealerTotal) {
  force({"h10", "s9", "d6", "c7"});
  const json r = step("deal", 1);
  EXPECT_EQ(r["status"], "open");
  EXPECT_EQ(r["action"], "deal");
  EXPECT_EQ(dealt(r), (std::vector<std::string>{"P0:h10", "D:s9", "P0:d6", "D:c7"}));
  EXPECT_EQ(r["player_hand_list"], json::array({16}));
  EXPECT_EQ(r["dealer_hand"], 7) << "the up card's value until completion";
  EXPECT_EQ(r["win"], 0);
  EXPECT_EQ(r["option_double"], true);
  EXPECT_EQ(r["option_split"], false);
  EXPECT_EQ(r["option_insurance"], false);
  EXPECT_EQ(last_player_["credits"], 10000 - 25);
}

// Hands that complete, each from its forced cards and actions: what the last reply shows and
// what the player's credits come to.
struct HandCase {
  std::string name;
  std::vector<std::string> cards;
  std::int64_t step;
  std::vector<std::pair<std::string, std::int64_t>> actions;  // after the deal
  std::int64_t win;
  json player_values;
  int dealer_value;
  json win_list, push_list;
  std::vector<std::string> last_cards;  // the last reply's card_list
  std::int64_t debited;
};

class BlackjackHands : public BlackjackPlayTest, public ::testing::WithParamInterface<HandCase> {};

TEST_P(BlackjackHands, SettleAsTheRulesSay) {
  const HandCase& c = GetParam();
  force(c.cards);
  json r = step("deal", c.step);
  for (const auto& [action, bet_index] : c.actions) {
    ASSERT_EQ(r["status"], "open") << "before " << action;
    r = step(action, bet_index);
  }
  EXPECT_EQ(r["status"], "complete");
  EXPECT_EQ(r["win"], c.win);
  EXPECT_EQ(r["player_hand_list"], c.player_values);
  EXPECT_EQ(r["dealer_hand"], c.dealer_value);
  EXPECT_EQ(r["win_list"], c.win_list);
  EXPECT_EQ(r["push_list"], c.push_list);
  EXPECT_EQ(dealt(r), c.last_cards);
  EXPECT_EQ(r["bet"], c.debited);
  EXPECT_EQ(credits(), 10000 - c.debited + c.win);
  // The hand is over: another action is out of turn.
  EXPECT_EQ(play("hit", c.step).code(), "out_of_turn");
}

INSTANTIATE_TEST_SUITE_P(Forced, BlackjackHands,
                         ::testing::Values(HandCase{"blackjack_step_1",
                                                    {"s1", "c9", "h13", "d7"},
                                                    1,
                                                    {},
                                                    25 + 37,  // 37.5 rounds down
                                                    json::array({99}),
                                                    16,
                                                    json::array({62}),
                                                    json::array({false}),
                                                    {"P0:s1", "D:c9", "P0:h13", "D:d7"},
                                                    25},
                                           HandCase{"blackjack_step_2",
                                                    {"s1", "c9", "h13", "d7"},
                                                    2,
                                                    {},
                                                    50 + 75,
                                                    json::array({99}),
                                                    16,
                                                    json::array({125}),
                                                    json::array({false}),
                                                    {"P0:s1", "D:c9", "P0:h13", "D:d7"},
                                                    50},
                                           HandCase{"blackjack_against_blackjack_pushes",
                                                    {"s1", "c1", "h13", "d10"},
                                                    1,
                                                    {},
                                                    25,
                                                    json::array({99}),
                                                    99,
                                                    json::array({0}),
                                                    json::array({true}),
                                                    {"P0:s1", "D:c1", "P0:h13", "D:d10"},
                                                    25},
                                           HandCase{"push",
                                                    {"h10", "s10", "d8", "c8"},
                                                    1,
                                                    {{"stand", 1}},
                                                    25,
                                                    json::array({18}),
                                                    18,
                                                    json::array({0}),
                                                    json::array({true}),
                                                    {},
                                                    25},
                                           HandCase{"insurance_against_a_blackjack",
                                                    {"h10", "s13", "d9", "h1"},
                                                    1,
                                                    {{"bet_insurance", 1}},
                                                    13 * 3,
                                                    json::array({19}),
                                                    99,
                                                    json::array({0}),
                                                    json::array({false}),
                                                    {},
                                                    25 + 13},
                                           HandCase{"ace_up_blackjack_leaves_a_double_unplayed",
                                                    {"h5", "s13", "d6", "h1"},
                                                    1,
                                                    {{"bet_double", 2}},
                                                    0,
                                                    json::array({11}),
                                                    99,
                                                    json::array({0}),
                                                    json::array({false}),
                                                    {},
                                                    25},
                                           HandCase{"ten_up_peek",
                                                    {"h10", "s1", "d9", "c13"},
                                                    1,
                                                    {},
                                                    0,
                                                    json::array({19}),
                                                    99,
                                                    json::array({0}),
                                                    json::array({false}),
                                                    {"P0:h10", "D:s1", "P0:d9", "D:c13"},
                                                    25},
                                           HandCase{
                                               "split_eights_with_a_double",
                                               {"h8", "c10", "s8", "d6", "h3", "d10", "s10", "h10"},
                                               1,
                                               {{"bet_split", 2}, {"bet_double", 2}, {"stand", 1}},
                                               100 + 50,
                                               json::array({21, 18}),
                                               26,
                                               json::array({100, 50}),
                                               json::array({false, false}),
                                               {"D:h10"},
                                               75},
                                           HandCase{"bust_leaves_the_dealer_undrawn",
                                                    {"h10", "s10", "d6", "c7", "h9"},
                                                    1,
                                                    {{"hit", 1}},
                                                    0,
                                                    json::array({25}),
                                                    17,
                                                    json::array({0}),
                                                    json::array({false}),
                                                    {"P0:h9"},
                                                    25},
                                           HandCase{"dealer_stands_on_soft_17",
                                                    {"h10", "s1", "d8", "c6"},
                                                    1,
                                                    {{"stand", 1}},
                                                    50,
                                                    json::array({18}),
                                                    17,
                                                    json::array({50}),
                                                    json::array({false}),
                                                    {},
                                                    25},
                                           HandCase{"split_aces_take_one_card_each",
                                                    {"h1", "c10", "s1", "d7", "h13", "d5"},
                                                    1,
                                                    {{"bet_split", 2}},
                                                    50,
                                                    json::array({21, 16}),
                                                    17,
                                                    json::array({50, 0}),
                                                    json::array({false, false}),
                                                    {"P0:h13", "P1:d5"},
                                                    50},
                                           HandCase{"twenty_one_stands_by_itself",
                                                    {"h5", "c10", "s6", "d7", "h10"},
                                                    1,
                                                    {{"hit", 1}},
                                                    50,
                                                    json::array({21}),
                                                    17,
                                                    json::array({50}),
                                                    json::array({false}),
                                                    {"P0:h10"},
                                                    25}),
                         [](const auto& info) { return info.param.name; });

TEST_F(BlackjackPlayTest, InsuranceAgainstNoBlackjackIsLostAndTheHandPlaysOn) {
  force({"h10", "s7", "d9", "h1"});
  json r = step("deal", 1);
  EXPECT_EQ(r["option_insurance"], true);
  EXPECT_EQ(r["dealer_hand"], 11);
  r = step("bet_insurance", 1);
  EXPECT_EQ(r["status"], "open");
  EXPECT_EQ(r["card_list"], json::array());
  EXPECT_EQ(r["option_insurance"], false) << "only the first action";
  EXPECT_EQ(r["option_double"], true);
  EXPECT_EQ(last_player_["credits"], 10000 - 25 - 13);
  EXPECT_EQ(play("bet_insurance", 1).code(), "out_of_turn");
  r = step("stand", 1);  // 19 against the dealer's soft 18
  EXPECT_EQ(r["win"], 50);
  EXPECT_EQ(credits(), 10000 - 38 + 50);
}

TEST_F(BlackjackPlayTest, ActionsOutOfTurnAreRefusedAndChangeNothing) {
  EXPECT_EQ(play("hit", 1).code(), "out_of_turn") << "no hand open";
  force({"h10", "s9", "d6", "c7"});
  step("deal", 1);
  const std::string before = database_snapshot();
  struct Case {
    std::string action;
    std::int64_t bet_index;
    std::string code;
  };
  const Case cases[] = {{"bet_insurance", 1, "out_of_turn"},   // no ace up
                        {"bet_split", 2, "out_of_turn"},       // not a pair
                        {"hit", 2, "invalid_request"},         // not the hand's step
                        {"bet_double", 1, "invalid_request"},  // a double sends twice the step
                        {"surrender", 1, "invalid_request"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    EXPECT_EQ(play(c.action, c.bet_index).code(), c.code);
    EXPECT_EQ(database_snapshot(), before);
  }
  step("hit", 1);
  EXPECT_EQ(play("bet_double", 2).code(), "out_of_turn") << "three cards";
}

TEST_F(BlackjackPlayTest, AResentRequestIsAnsweredOnceAndDebitsOnce) {
  force({"h10", "s9", "d6", "c7"});
  const Reply first = play("deal", 2, "deal-1");
  ASSERT_EQ(first.code(), "success") << first.body;
  const Reply again = play("deal", 2, "deal-1");
  EXPECT_EQ(again.data, first.data);
  EXPECT_EQ(credits(), 10000 - 50);
}

TEST_F(BlackjackPlayTest, ADealOverAnOpenHandStandsItFirst) {
  force({"h10", "s10", "d9", "c8"});  // 19 against 18
  step("deal", 1);
  force({"h2", "s9", "d3", "c7"});
  const json r = step("deal", 1);
  EXPECT_EQ(r["status"], "open");
  EXPECT_EQ(dealt(r), (std::vector<std::string>{"P0:h2", "D:s9", "P0:d3", "D:c7"}));
  EXPECT_EQ(credits(), 10000 - 25 + 50 - 25);
}

TEST_F(BlackjackPlayTest, ALevelFromAHandStoodOutRaisesTheStepTheNewHandTakes) {
  force({"h10", "s10", "d9", "c8"}, {{"level_up", true}});
  step("deal", 1);  // left open: the next deal stands it out and its level comes with it
  force({"h2", "s9", "d3", "c7", "h4"});
  const json r = step("deal", 1);
  ASSERT_EQ(r["awards"].size(), 1u);
  EXPECT_EQ(r["awards"][0]["name"], "level");
  EXPECT_EQ(play("hit", 3).code(), "invalid_request") << "one level raises one step";
  EXPECT_EQ(dealt(step("hit", 2)), (std::vector<std::string>{"P0:h4"}));
}

TEST_F(BlackjackPlayTest, ABlackjacksWinIsTheDoubleUpStake) {
  force({"s1", "c9", "h13", "d7"});
  step("deal", 1);
  EXPECT_EQ(query("SELECT stake FROM hilo_stakes"), (std::vector<std::string>{"62"}));
  force({"h10", "s10", "d9", "c8"});
  step("deal", 1);
  step("stand", 1);
  EXPECT_TRUE(query("SELECT stake FROM hilo_stakes").empty()) << "a plain win is no stake";
}

TEST_F(BlackjackPlayTest, TheHandsRoundCountsEveryDebitAndItsForcedExtras) {
  force({"h8", "c10", "s8", "d6", "h3", "d10", "s10", "h10"}, {{"level_up", true}});
  const std::int64_t level = player(kDevice)["level"].get<std::int64_t>();
  step("deal", 1);
  json r = step("bet_split", 2);
  EXPECT_EQ(r["action"], "split");
  EXPECT_EQ(dealt(r), (std::vector<std::string>{"P0:h3", "P1:d10"}));
  EXPECT_EQ(r["player_hand_list"], json::array({11, 18}));
  EXPECT_EQ(r["awards"], json::array()) << "nothing before the hand completes";
  step("bet_double", 2);
  r = step("stand", 1);
  ASSERT_EQ(r["awards"].size(), 1u);
  EXPECT_EQ(r["awards"][0]["name"], "level");
  EXPECT_EQ(last_player_["level"], level + 1);
  EXPECT_EQ(query("SELECT credit_played FROM competition"), (std::vector<std::string>{"75"}));
}

TEST_F(BlackjackPlayTest, TooFewCreditsRefuseTheStepAndKeepTheHand) {
  force({"h5", "s9", "d6", "c7", "h10"});
  set_player(kDevice, {{"credits", 30}});
  step("deal", 1);
  EXPECT_EQ(play("bet_double", 2).code(), "credit_insufficient");
  const json r = step("hit", 1);
  EXPECT_EQ(dealt(r).front(), "P0:h10") << "the shoe is as the refused double left it";
}

TEST_F(BlackjackPlayTest, MalformedForcedFormsAreRefusedWhenQueued) {
  const json bad[] = {
      json::object(),
      {{"cards", json::array()}},
      {{"cards", {{{"suite", "../x"}, {"index", 1}}}}},
      {{"cards", {{{"suite", "h"}, {"index", 14}}}}},
      {{"cards", {{{"suite", "h"}, {"index", "1"}}}}},
      {{"cards",
        {card("s1"), card("s1"), card("s1"), card("s1"), card("s1"), card("s1"),
         card("s1")}}},  // seven of one card in six decks
      {{"cards", {card("s1")}}, {"kind", "bigwin"}},
  };
  for (const json& outcome : bad) {
    SCOPED_TRACE(outcome.dump());
    EXPECT_EQ(post("/_control/force",
                   {{"id", kDevice}, {"path", "/blackjack_play"}, {"outcome", outcome}})
                  .status,
              400);
  }
}

TEST(BlackjackMaths, ReturnUnderBasicStrategyLiesWithin85To100Percent) {
  const blackjack::Rules rules = blackjack_rules(Catalogue::builtin(), "twentyonestandard");
  const blackjack::Return r = blackjack::measure_return(rules, 1000000, 2, 20261228);
  RecordProperty("return_pct", std::to_string(100 * r.ratio()));
  EXPECT_GE(r.ratio(), 0.85);
  EXPECT_LE(r.ratio(), 1.00);
}

TEST(BlackjackMaths, HandValuesCountAnAceAsElevenWhileItFits) {
  using blackjack::hand_value;
  // Cards: h1 = 0 (ace of hearts), h6 = 5, h10 = 9, h13 = 12.
  bool soft = false;
  EXPECT_EQ(hand_value({0, 5}, &soft), 17);
  EXPECT_TRUE(soft);
  EXPECT_EQ(hand_value({0, 5, 9}, &soft), 17);
  EXPECT_FALSE(soft);
  EXPECT_EQ(hand_value({0, 0, 12}), 12);
  EXPECT_EQ(hand_value({0, 12}), 21);
}

}  // namespace
}  // namespace devserver::test
