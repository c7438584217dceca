// The blackjack table: its stakes and debits, the deal and settle timelines, where cards,
// circles and chips stand, the console's modes, and replies that must not be used.

#include <random>

#include "assets/gui.hpp"
#include "blackjack_fixture.hpp"
#include "engine/nuv-blackjack/twentyonestandard/config.hpp"
#include "engine/nuv-blackjack/twentyonestandard/gui.hpp"
#include "globals.hpp"
#include "view/hud.hpp"

namespace blackjack_test {
namespace {

namespace gui = bj::twentyonestandard::gui;

// The player gets a pair of eights, worth 16, against a nine and an ace. A pair and a dealer's ace
// make a deal on which split and insurance are both plausible.
const std::vector<std::string> kDeal = {"P0:h8", "D:s9", "P0:d8", "D:h1"};
const json kAllOptions = {
    {"option_double", true}, {"option_split", true}, {"option_insurance", true}};

// [SECTION] stakes ---

TEST_F(BlackjackTest, AtEntryTheStakeIsTheHighestStepAndTheBetButtonsStopAtTheEnds) {
  // The number of choices sets the top step, and the stake is the step times 25. Three choices
  // give step 3 and 75, whatever the last choice's own value is.
  data->player.lineBetChoices = {1, 2, 5};
  enter();
  EXPECT_EQ(table()->bet_index, 3);
  EXPECT_EQ(table()->bet_value, 75);
  EXPECT_TRUE(live(ButtonName::deal));
  EXPECT_TRUE(live(ButtonName::bet_increase));
  EXPECT_TRUE(live(ButtonName::bet_decrease));
  for (ButtonName n : {ButtonName::hit, ButtonName::stand, ButtonName::double_, ButtonName::split,
                       ButtonName::insurance})
    EXPECT_FALSE(button(n).visible);
  EXPECT_TRUE(console().boost_button->enabled());
  press(ButtonName::bet_increase);
  EXPECT_EQ(table()->bet_value, 75);
  // Two presses are enough to go from step 3 to step 1. The other two show that the stake stays at
  // 25.
  for (int i = 0; i < 4; ++i) press(ButtonName::bet_decrease);
  EXPECT_EQ(table()->bet_index, 1);
  EXPECT_EQ(table()->bet_value, 25);
}

// Double, Split and Insurance at a stake of 25: what each needs, takes and gives back.
struct StakeCase {
  std::string name;
  ButtonName button;
  std::string action;
  // needs is the whole stake after the press, and also the credits the player must hold; debits is
  // just the part taken now. For insurance 13 is half of 25 rounded up, so needs is 25 + 13 = 38.
  std::int64_t bet_index, needs, debits;
};

class BlackjackStakes : public BlackjackTest, public ::testing::WithParamInterface<StakeCase> {};

// Walks one option through a refusal for lack of credits, an accepted press and a failed request.
// The check is against the whole stake: a double takes 25 but wants 50 in hand.
TEST_P(BlackjackStakes, CheckDebitAndGiveBackTheWholeHandOnAFailure) {
  const StakeCase& c = GetParam();
  enter();
  queue(hand("deal", kDeal, kAllOptions));
  press(ButtonName::deal);
  // 100 for the reply, 300 for each of the four cards, and 100 to spare.
  advance(100 + 4 * 300 + 100);
  ASSERT_TRUE(live(c.button));
  EXPECT_EQ(data->player.credits, 1000 - 25);

  // One credit short is the nearest refusal. The count of requests stays at the deal's one and the
  // credits do not move.
  data->player.credits = c.needs - 1;
  press(c.button);
  advance(50);
  EXPECT_EQ(plays(), 1u) << "short of credits: nothing sent";
  EXPECT_EQ(data->player.credits, c.needs - 1);
  // A short player is shown the store. It is closed and given time to go before the same button is
  // pressed again.
  auto store = std::dynamic_pointer_cast<app::view::dialog::Dialog>(
      find_if([](const platform::DisplayObject& o) { return o.name == "store"; }));
  ASSERT_TRUE(store);
  store->close();
  advance(500);

  // Holding exactly what is needed is enough, so the comparison must let equality through.
  data->player.credits = c.needs;
  press(c.button);
  // The debit is taken at the press, before any answer, which is why a failure has to give it
  // back.
  EXPECT_EQ(data->player.credits, c.needs - c.debits);
  EXPECT_EQ(table()->bet_value, c.needs);
  ASSERT_EQ(plays(), 2u);
  EXPECT_EQ(play(1)["action"], c.action);
  EXPECT_EQ(play(1)["bet_index"], c.bet_index);
  EXPECT_FALSE(live(c.button)) << "loading";
  advance(500);  // the request fails
  // A double ends with 50 - 25 + 25 + 25 = 75: the failure returns this debit and also the 25
  // staked at the deal, since the whole hand is void.
  EXPECT_EQ(data->player.credits, c.needs - c.debits + 25 + c.debits)
      << "the deal's stake and this debit come back";
  EXPECT_TRUE(live(ButtonName::deal));
  // The ledger tracks debits not yet settled. Anything left here could be returned a second time
  // later.
  EXPECT_EQ(table()->ledger.outstanding(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    AtTwentyFive, BlackjackStakes,
    ::testing::Values(StakeCase{"double", ButtonName::double_, "bet_double", 2, 50, 25},
                      StakeCase{"split", ButtonName::split, "bet_split", 2, 50, 25},
                      StakeCase{"insurance", ButtonName::insurance, "bet_insurance", 1, 38, 13}),
    [](const auto& info) { return info.param.name; });

TEST_F(BlackjackTest, ADealAfterADoubledHandChecksAndDebitsTheStepNotTheDoubledStake) {
  enter();
  queue(hand("deal", {"P0:h5", "D:s9", "P0:d6", "D:h7"}, {{"option_double", true}}));
  press(ButtonName::deal);
  advance(1500);
  press(ButtonName::double_);
  // The doubled stake is shown as 50 while the bet step is still 1, and the next deal must start
  // again from the step.
  EXPECT_EQ(table()->bet_value, 50);
  queue(hand("double", {"P0:h10"},
             {{"status", "complete"},
              {"player_hand_list", {21}},
              {"dealer_hand", 16},
              {"win", 100},
              {"win_list", {100}},
              {"push_list", {false}}}),
        1000 - 50 + 100);
  advance(3500);
  ASSERT_TRUE(live(ButtonName::deal));
  // 30 covers one step of 25 but not the doubled 50, so this deal goes through just if the check
  // uses the step. It leaves 5.
  data->player.credits = 30;
  press(ButtonName::deal);
  EXPECT_EQ(data->player.credits, 5);
  EXPECT_EQ(table()->bet_value, 25);
  EXPECT_EQ(play(2)["bet_index"], 1);
}

TEST_F(BlackjackTest, ALevelAwardRaisesTheStepMidHandAndBetPlusBringsItBack) {
  enter();
  // The award raises the step to 2 although the one bet choice makes 1 the top, and the stake
  // shown follows to 50 in the middle of the hand.
  queue(hand("deal", kDeal, {{"awards", {{{"name", "level"}, {"level", 4}}}}}));
  press(ButtonName::deal);
  advance(1500);
  EXPECT_EQ(table()->bet_index, 2) << "even past the highest step";
  EXPECT_EQ(table()->bet_value, 50);
  // Award dialogs wait in the queue so that they do not cover an open hand.
  EXPECT_EQ(shown, (std::vector<std::string>{}));  // the queue shows at settling
  queue(hand("stand", {}, {{"status", "complete"}, {"player_hand_list", {16}}, {"win", 0}}));
  press(ButtonName::stand);
  advance(3000);
  EXPECT_EQ(shown, (std::vector<std::string>{"level_up"}));
  // Bet plus limits the step to the top as well as raising it, so from 2 it comes back down to 1.
  press(ButtonName::bet_increase);
  EXPECT_EQ(table()->bet_index, 1);
}

// [SECTION] timelines ---

TEST_F(BlackjackTest, ABlackjackDealtTurnsTheDealerOverAndPaysAfterASecond) {
  enter();
  // A hand value of 99 means blackjack and is shown as 21. The win of 62.5 is the stake of 25 plus
  // one and a half times that.
  queue(hand("deal", {"P0:s1", "D:c9", "P0:h13", "D:d7"},
             {{"status", "complete"},
              {"player_hand_list", {99}},
              {"dealer_hand", 16},
              {"win", 62.5},
              {"win_list", {62.5}},
              {"push_list", {false}}}),
        1000 - 25 + 62);
  press(ButtonName::deal);
  advance(100);  // arrival
  EXPECT_EQ(shown, (std::vector<std::string>{}));
  // Four cards of 300 each put T at 1200 after arrival, so this wait ends 30 past it, and the
  // later steps keep that margin.
  advance(1230);  // T: the last card landed
  // The half credit is dropped from the display, as it is from the balance.
  EXPECT_EQ(test_support::lit_digits(console().win_widget->led_list), "62");
  EXPECT_EQ(shown, (std::vector<std::string>{"bigwin", "hilo"}));
  EXPECT_TRUE(dealer_hand().card_flipped);
  EXPECT_EQ(chips(*table()->chip_holder).size(), 1u) << "the stake until the win effects";
  // The stake's single chip is replaced by a stack for the win: 62 is two 25s, two 5s and two 1s.
  advance(1000);  // T + 1000
  EXPECT_EQ(chips(*table()->chip_holder),
            (std::vector<std::pair<std::string, float>>{
                {"25", -4}, {"25", -8}, {"5", -16}, {"5", -20}, {"1", -28}, {"1", -32}}));
  advance(400);  // T + 1430
  EXPECT_EQ(player_hand(0).value_text->text(), "21") << "the results at T + 1350";
  advance(720);  // T + 2150
  // Without the offer, betting returns 1200 after T. This point at 2150 would fail if the longer
  // wait were lost.
  EXPECT_FALSE(live(ButtonName::deal)) << "the double-up offer keeps betting 2200 ms away";
  advance(100);
  EXPECT_TRUE(live(ButtonName::deal));
  EXPECT_EQ(data->player.credits, 1000 - 25 + 62);
}

TEST_F(BlackjackTest, AStandOnWhichTheDealerDrawsCentresItsThreeCardsAndShowsResultsLater) {
  enter();
  queue(hand("deal", {"P0:h10", "D:s7", "P0:d9", "D:h9"}));
  press(ButtonName::deal);
  advance(1500);
  queue(
      hand("stand", {"D:c5"},
           {{"status", "complete"}, {"player_hand_list", {19}}, {"dealer_hand", 21}, {"win", 0}}));
  press(ButtonName::stand);
  advance(100);        // arrival
  // Here T is when the drawn card lands, not when the reply arrives, and the times below count
  // from it.
  advance(700 + 300);  // the third card waits 700 ms, then flies 300 ms: T
  advance(20);
  // Cards stand 51 apart. Each added card moves the row's start left by half of that, 25.5, so
  // three cards begin at -54.5.
  EXPECT_EQ(xs(dealer_hand()), (std::vector<float>{-54.5f, -3.5f, 47.5f}));
  // The value stays blank until the results show, so the total is not given away as the card
  // lands.
  EXPECT_EQ(dealer_hand().value_text->text(), "");
  advance(850);
  EXPECT_EQ(dealer_hand().value_text->text(), "21");
  // The result badge is made with the results, so the pointer must be tested before its picture
  // name is read.
  ASSERT_TRUE(player_hand(0).circle);
  EXPECT_NE(player_hand(0).circle->source.find("count-holder-large-3"), std::string::npos)
      << "the player's lost badge";
  advance(400);  // T + 1270
  EXPECT_TRUE(live(ButtonName::deal));
  EXPECT_FALSE(table()->chip_holder) << "a lost hand's chips are gone";
}

TEST_F(BlackjackTest, AHitThatBustsClearsTheValueAndLosesAfterTheDealersTurn) {
  enter();
  queue(hand("deal", {"P0:h10", "D:s10", "P0:d6", "D:c7"}, {{"player_hand_list", {16}}}));
  press(ButtonName::deal);
  advance(1500);
  queue(
      hand("hit", {"P0:h9"},
           {{"status", "complete"}, {"player_hand_list", {25}}, {"dealer_hand", 17}, {"win", 0}}));
  press(ButtonName::hit);
  // 100 for the reply and 300 for the one card, ending 20 after T.
  advance(100 + 300 + 20);  // T
  EXPECT_TRUE(table()->over_21_flag);
  // 10 + 6 + 9 makes 25. The old 16 is cleared as the card lands, and the total returns with the
  // results.
  EXPECT_EQ(player_hand(0).value_text->text(), "");
  EXPECT_EQ(xs(player_hand(0)), (std::vector<float>{-55.5f, -4.5f, 46.5f})) << "re-centred at T";
  // At T + 1120 the results are up and the stake is still on the table. 100 later the chips go and
  // betting opens.
  advance(1100);
  EXPECT_EQ(player_hand(0).value_text->text(), "25");
  EXPECT_TRUE(table()->chip_holder) << "the chips go at T + 1200";
  advance(100);
  EXPECT_FALSE(table()->chip_holder);
  EXPECT_TRUE(live(ButtonName::deal));
}

TEST_F(BlackjackTest, ATurnOverWhileADealerCardFliesLetsTheDealGoOn) {
  // The dealer's four cards come first in the list, so the turn-over falls due while one is still
  // in the air.
  enter();
  // Two blackjacks turn the dealer over 1800 ms after arrival, while its fourth card flies.
  queue(hand("deal", {"D:c1", "D:d13", "D:h2", "D:h3", "P0:s1", "P0:h13"},
             {{"status", "complete"},
              {"player_hand_list", {99}},
              {"dealer_hand", 99},
              {"win", 25},
              {"push_list", {true}}}));
  press(ButtonName::deal);
  // Adds up the stages up to a settled table, with room for the longer wait after a blackjack.
  advance(100 + 1800 + 300 + 600 + 2400);
  // Full card counts on both sides show that the flight cut across by the turn-over still handed
  // on to the next card.
  EXPECT_EQ(dealer_hand().card_list.size(), 4u);
  EXPECT_EQ(player_hand(0).card_list.size(), 2u);
  EXPECT_TRUE(live(ButtonName::deal)) << "the last card arrived and the hand settled";
}

TEST_F(BlackjackTest, TheBigWinIsOnlyForAFirstHandBlackjackThatPays) {
  struct Case {
    int first;
    double win;
    bool queued;
  };
  // The rows vary one condition at a time: a blackjack that pays, a blackjack that pays nothing,
  // and a huge win on an ordinary 20. Size alone does not count.
  for (const Case& c : {Case{99, 25, true}, Case{99, 0, false}, Case{20, 5000, false}}) {
    SCOPED_TRACE(c.first);
    shown.clear();
    // The scene is entered once and the rounds follow each other on the same table, so the last
    // two also show that hilo_flag is cleared from the first.
    if (!table()) enter();
    queue(hand("deal", {"P0:s1", "D:c9", "P0:h13", "D:d7"},
               {{"status", "complete"}, {"player_hand_list", {c.first}}, {"win", c.win}}));
    press(ButtonName::deal);
    advance(4000);
    const bool big = std::find(shown.begin(), shown.end(), "bigwin") != shown.end();
    EXPECT_EQ(big, c.queued);
    EXPECT_EQ(table()->hilo_flag, c.queued);
  }
}

// A hand's timers can outlast the return of betting, so a quick player can start a new hand while
// the old one still has effects waiting.
TEST_F(BlackjackTest, ASettledHandsLateTimersLeaveTheNextHandAlone) {
  enter();
  queue(hand("deal", {"P0:h10", "D:s10", "P0:d9", "D:c8"}));
  press(ButtonName::deal);
  advance(1500);
  queue(hand("stand", {},
             {{"status", "complete"},
              {"player_hand_list", {19}},
              {"dealer_hand", 18},
              {"win", 50},
              {"win_list", {50}}}));
  press(ButtonName::stand);
  // No card is drawn, so T is the moment the reply arrives and this wait ends at T + 1250, with
  // the old win effects 250 away.
  advance(100 + 1250);  // betting is back at T + 1200; the win effects would come at T + 1500
  ASSERT_TRUE(live(ButtonName::deal));
  // The slow reply keeps the new hand without cards while the old timer comes due, so anything
  // that appears must come from the old hand.
  queue(hand("deal", kDeal), std::nullopt, 2000);
  press(ButtonName::deal);
  advance(600);  // past T + 1500
  // One chip of 25 is the new stake. A late timer would have put the win of 50 here.
  EXPECT_EQ(chips(*table()->chip_holder), (std::vector<std::pair<std::string, float>>{{"25", -4}}))
      << "the new hand's stake, not the old hand's win";
  EXPECT_TRUE(player_hand(0).card_list.empty());
  EXPECT_EQ(player_hand(0).value_text->text(), "") << "the old results stay away";
}

TEST_F(BlackjackTest, ASecondVisitGetsTheSameConfigurationAndSounds) {
  enter();
  // The handle is kept across the visit, so the comparison below tests for the same object, not
  // for equal contents.
  const auto first = table()->config;
  const auto deal_sound = first->audio.card_deal;
  key("back");
  advance(500);
  // The first table must really be gone, or the second enter would prove nothing.
  ASSERT_FALSE(table());
  enter();
  EXPECT_EQ(table()->config, first);
  EXPECT_EQ(table()->config->audio.card_deal, deal_sound);
}

// How large each player hand stands once a paying hand's win shows.
struct SizeCase {
  std::string name;
  json win_list, push_list;
  // The number of scales also tells the test how many hands to play, so it must match the length
  // of both lists.
  std::vector<float> scales;  // per hand
};

class BlackjackWinSizes : public BlackjackTest, public ::testing::WithParamInterface<SizeCase> {};

// Plays one hand, or splits and stands on both, then reads the size of each card once the win
// effects have run. A paid hand grows to 1.5, and a push or a loss stays at 1.
TEST_P(BlackjackWinSizes, FollowTheFirstMatchingRow) {
  const SizeCase& c = GetParam();
  enter();
  const bool two = c.scales.size() == 2;
  queue(hand("deal", {"P0:h8", "D:s10", "P0:d8", "D:c7"}, {{"option_split", true}}));
  press(ButtonName::deal);
  advance(1500);
  if (two) {
    queue(hand("split", {"P0:h10", "P1:c10"}, {{"player_hand_list", {18, 18}}}));
    press(ButtonName::split);
    advance(900);
    // The reply to the first stand leaves the status open, which passes the turn to the second
    // hand. The stand after it settles both.
    queue(hand("stand", {}, {{"player_hand_list", {18, 18}}}));
    press(ButtonName::stand);
    advance(300);
  }
  json last = {{"status", "complete"},
               {"dealer_hand", 17},
               {"win", 50},
               {"win_list", c.win_list},
               {"push_list", c.push_list}};
  // Braces make a JSON array even of one number, so the field is a list in both cases.
  last["player_hand_list"] = two ? json{18, 18} : json{16};
  queue(hand("stand", {}, last));
  press(ButtonName::stand);
  // 100 for the reply, 1500 until the win effects begin, and 200 for the cards to finish growing.
  advance(100 + 1500 + 200);
  for (std::size_t k = 0; k < c.scales.size(); ++k)
    for (const auto& card : player_hand(k).card_list)
      EXPECT_FLOAT_EQ(card->view->x_scale, c.scales[k]) << "hand " << k + 1;
}

// Both orders of each mixed result are listed, so a rule that looked at the first hand alone would
// fail.
INSTANTIATE_TEST_SUITE_P(
    Rows, BlackjackWinSizes,
    ::testing::Values(SizeCase{"one_push", {0}, {true}, {1}},
                      SizeCase{"one_won", {50}, {false}, {1.5f}},
                      SizeCase{"both_pushes", {0, 0}, {true, true}, {1, 1}},
                      SizeCase{"won_and_push", {50, 0}, {false, true}, {1.5f, 1}},
                      SizeCase{"push_and_won", {0, 50}, {true, false}, {1, 1.5f}},
                      SizeCase{"push_and_lost", {0, 0}, {true, false}, {1, 1}},
                      SizeCase{"lost_and_push", {0, 0}, {false, true}, {1, 1}},
                      SizeCase{"both_won", {50, 50}, {false, false}, {1.5f, 1.5f}},
                      SizeCase{"won_and_lost", {50, 0}, {false, false}, {1.5f, 1}},
                      SizeCase{"lost_and_won", {0, 50}, {false, false}, {1, 1.5f}}),
    [](const auto& info) { return info.param.name; });

// [SECTION] geometry ---

TEST_F(BlackjackTest, ThreeHitsLeaveFiveCardsCentredAndTheCircleBesideTheLast) {
  enter();
  queue(hand("deal", {"P0:h2", "D:s9", "P0:d2", "D:c7"}, {{"player_hand_list", {4}}}));
  press(ButtonName::deal);
  advance(1500);
  // Two cards start at -30. Three more move the start left by 3 times 25.5, which gives the -106.5
  // below.
  EXPECT_EQ(xs(player_hand(0)), (std::vector<float>{-30, 21}));
  for (int v : {6, 8, 10}) {
    queue(hand("hit", {"P0:c2"}, {{"player_hand_list", {v}}}));
    press(ButtonName::hit);
    // Each hit is left to land and re-centre before the next, since its button is not live while a
    // request is loading.
    advance(800);
  }
  EXPECT_EQ(xs(player_hand(0)), (std::vector<float>{-106.5f, -55.5f, -4.5f, 46.5f, 97.5f}));
  // The circle takes the place of a next card, 51 beyond the last at 97.5.
  EXPECT_FLOAT_EQ(player_hand(0).blue_circle->x, 148.5f);
  EXPECT_EQ(player_hand(0).value_text->text(), "10");
}

TEST_F(BlackjackTest, SplitEightsLayTwoHandsWithTheirOwnCircles) {
  enter();
  queue(hand("deal", {"P0:h8", "D:s9", "P0:d8", "D:c7"}, {{"option_split", true}}));
  press(ButtonName::deal);
  advance(1500);
  // The sign follows the split option in the reply and goes away once the split is made.
  EXPECT_TRUE(table()->split_sign->visible);
  queue(hand("split", {"P0:h3", "P1:d10"}, {{"player_hand_list", {11, 18}}}));
  press(ButtonName::split);
  // 100 for the reply, 300 for each of the two new cards, and 50 to spare.
  advance(100 + 600 + 50);
  ASSERT_EQ(table()->player->hand_count(), 2u);
  // Split hands are packed closer, 42 between cards, and the second lies 300 to the right of the
  // first. The circle still stands 51 past the last card: -143 + 51 = -92.
  EXPECT_EQ(xs(player_hand(0)), (std::vector<float>{-185, -143}));
  EXPECT_EQ(xs(player_hand(1)), (std::vector<float>{115, 157}));
  EXPECT_FLOAT_EQ(player_hand(0).blue_circle->x, -92);
  EXPECT_FLOAT_EQ(player_hand(1).blue_circle->x, 208);
  EXPECT_EQ(player_hand(1).value_text->text(), "18");
  EXPECT_FALSE(table()->split_sign->visible);
}

TEST_F(BlackjackTest, AFourCardDealerIsDealtInARowThenCentred) {
  enter();
  queue(hand("deal", {"P0:h10", "D:s2", "P0:d9", "D:c3"}));
  press(ButtonName::deal);
  advance(1500);
  queue(hand("stand", {"D:h2", "D:h10"},
             {{"status", "complete"},
              {"player_hand_list", {19}},
              {"dealer_hand", 17},
              {"win", 50},
              {"win_list", {50}}}));
  press(ButtonName::stand);
  // The third card takes 700 of waiting and 300 of flight. The fourth is then 250 into its own
  // 300.
  advance(100 + 1000 + 250);  // the third card and half of the fourth's flight
  EXPECT_EQ(xs(dealer_hand()).size(), 4u);
  // While a card is still to land the row keeps its start, so the third stands at 73. Centring
  // then moves the row left by 51, and it ends at 22.
  EXPECT_EQ(xs(dealer_hand())[2], 73);
  advance(200);
  EXPECT_EQ(xs(dealer_hand()), (std::vector<float>{-80, -29, 22, 73}));
}

TEST_F(BlackjackTest, ADealerBlackjackShowsTwentyOneWithTheBlackjackBadge) {
  // Set before entry, so that the table's texts are made in this language.
  app::parameter().language = "japanese";
  enter();
  queue(
      hand("deal", {"P0:h10", "D:s1", "P0:d9", "D:c13"},
           {{"status", "complete"}, {"player_hand_list", {19}}, {"dealer_hand", 99}, {"win", 0}}));
  press(ButtonName::deal);
  // Four cards of 300 after arrival, then 1400, just past the results of a dealt blackjack at T +
  // 1350.
  advance(100 + 1200 + 1400);
  EXPECT_EQ(dealer_hand().value_text->text(), "21");
  ASSERT_TRUE(dealer_hand().circle);
  // The badge picture is chosen by result: 1 for a blackjack here, where a lost hand shows 3.
  EXPECT_NE(dealer_hand().circle->source.find("count-holder-large-1"), std::string::npos);
  EXPECT_NE(dealer_hand().textbox->source.find("textbox-black"), std::string::npos);
  EXPECT_EQ(dealer_hand().outcome_text->text(), "Blackjack");
  // The word is narrowed to 0.7 of its width.
  EXPECT_FLOAT_EQ(dealer_hand().outcome_text->x_scale, 0.7f);
}

struct ChipCase {
  double value;
  // Bottom chip first, with y going down as the stack rises.
  std::vector<std::pair<std::string, float>> chips;
};

// The amount is broken into the largest chips first. Each chip stands 4 above the last, with 4
// more where the denomination changes: for 38, the 25 is at -4, the first 5 at -12 and the second
// at -16.
TEST_F(BlackjackTest, ChipStacksGrowUpwardLargestFirst) {
  const auto config = bj::twentyonestandard::config();
  const ChipCase cases[] = {
      {38, {{"25", -4}, {"5", -12}, {"5", -16}, {"1", -24}, {"1", -28}, {"1", -32}}},
      {150, {{"100", -4}, {"25", -12}, {"25", -16}}},
      {1000, {{"500", -4}, {"500", -8}}},
      {62.5, {{"25", -4}, {"25", -8}, {"5", -16}, {"5", -20}, {"1", -28}, {"1", -32}}},
      {0, {}},
  };
  for (const ChipCase& c : cases) {
    SCOPED_TRACE(c.value);
    // The cast drops the fraction, so 62.5 stacks as 62. Zero gives an empty stack, not a null
    // one.
    const auto stack = gui::chip_view(*config, static_cast<std::int64_t>(c.value), 0, 0);
    EXPECT_EQ(chips(*stack), c.chips);
  }
}

// [SECTION] console ---

TEST_F(BlackjackTest, AnOpenHandWithoutOptionsShowsHitStandAndTheDisabledPictures) {
  enter();
  // The longer delay leaves time to look at the loading state before the reply comes.
  queue(hand("deal", kDeal), std::nullopt, 300);
  press(ButtonName::deal);
  EXPECT_FALSE(console().boost_button->enabled()) << "loading";
  EXPECT_TRUE(console().loading_sprite);
  // Deal stays in view but stops responding, so a second tap cannot send a second request.
  EXPECT_TRUE(button(ButtonName::deal).visible) << "Deal keeps its look while loading";
  EXPECT_FALSE(button(ButtonName::deal).enabled());
  advance(300 + 1300);
  EXPECT_TRUE(live(ButtonName::hit));
  EXPECT_TRUE(live(ButtonName::stand));
  // The reply leaves the option fields out, and a missing option counts as off: the button is
  // hidden and its disabled picture takes the place.
  for (ButtonName n : {ButtonName::double_, ButtonName::split, ButtonName::insurance}) {
    EXPECT_FALSE(button(n).visible);
    EXPECT_TRUE(console().disabled(n).visible);
  }
  EXPECT_FALSE(button(ButtonName::deal).visible);
  EXPECT_TRUE(console().disabled(ButtonName::deal).visible);
  EXPECT_TRUE(console().boost_button->enabled());
  EXPECT_FALSE(console().loading_sprite);
}

TEST_F(BlackjackTest, ABetOfTenThousandLeavesTheBetDisplayBlankAndTheButtonsWorking) {
  enter();
  // Called on the console directly, so the table's own stake stays at 25 and the press further
  // down starts from there.
  console().bet_update(10000);
  // The display has room for four digits. A longer number blanks it rather than showing some of
  // its digits, and 9999 is the largest that appears.
  EXPECT_EQ(test_support::lit_digits(console().bet_widget->led_list), "");
  console().bet_update(9999);
  EXPECT_EQ(test_support::lit_digits(console().bet_widget->led_list), "9999");
  press(ButtonName::bet_decrease);
  EXPECT_EQ(table()->bet_value, 25);
}

// [SECTION] unusable replies ---

TEST_F(BlackjackTest, UnusableRepliesGiveTheHandBackAndLeaveTheTableUsable) {
  const json good = hand("deal", kDeal);
  // Copies the good reply and changes the one field at the given path, so each case has a single
  // fault and a failure points to it.
  auto with = [&](const std::string& path, json value) {
    json r = good;
    r[json::json_pointer(path)] = std::move(value);
    return answer(r);
  };
  // Between them these fix the limits: card numbers from 1 to 13, a second hand just after a
  // split, at most two hand values, and a win that is a number and not negative.
  const std::pair<std::string, std::string> cases[] = {
      {"suite ../x", with("/card_list/0/suite", "../x")},
      {"index 14", with("/card_list/0/index", 14)},
      {"index 0", with("/card_list/1/index", 0)},
      {"hand_index 2", with("/card_list/0/hand_index", 2)},
      {"hand_index 1 unsplit", with("/card_list/0/hand_index", 1)},
      {"no owner", with("/card_list/0/player", "banker")},
      {"three hand values", with("/player_hand_list", {10, 11, 12})},
      {"hand value 150", with("/player_hand_list", {150})},
      {"negative win", with("/win", -5)},
      {"text win", with("/win", "lots")},
      {"card_list a record", with("/card_list", json::object())},
      {"no blackjack_result", R"({"code":"success","player":{"credits":5}})"},
      {"not json", "<html>"},
      {"code error", R"({"code":"error"})"},
  };
  enter();
  for (const auto& [what, body] : cases) {
    SCOPED_TRACE(what);
    // Each round starts from the same balance. Ending on 1000 shows that the 25 came back, and
    // that the credits of 5 sent without a result were not taken over.
    data->player.credits = 1000;
    queue_raw(body);
    press(ButtonName::deal);
    advance(3000);
    EXPECT_EQ(data->player.credits, 1000);
    EXPECT_TRUE(live(ButtonName::deal));
    // The store button is locked during a request, so each way of refusing a reply has to unlock
    // it.
    EXPECT_TRUE(app::hudView()->store_button->button->enabled());
    EXPECT_EQ(table()->ledger.outstanding(), 0);
  }
}

TEST_F(BlackjackTest, AFailedHitGivesTheDealsStakeBackAndKeepsTheCards) {
  enter();
  queue(hand("deal", kDeal, {{"player_hand_list", {16}}}));
  press(ButtonName::deal);
  advance(1500);
  // Nothing is queued, so the hit gets the error answer.
  press(ButtonName::hit);
  advance(500);
  // A hit costs nothing itself. The 25 that returns is the deal's stake.
  EXPECT_EQ(data->player.credits, 1000);
  EXPECT_EQ(player_hand(0).card_list.size(), 2u);
  EXPECT_TRUE(live(ButtonName::deal));
}

TEST_F(BlackjackTest, LeavingMidSequenceLeavesNoTimerOrCallbackBehind) {
  enter();
  queue(hand("deal", {"P0:s1", "D:c9", "P0:h13", "D:d7"},
             {{"status", "complete"}, {"player_hand_list", {99}}, {"win", 62}}));
  press(ButtonName::deal);
  // 100 for the reply and 300 for each of two cards, so the third flight and the settling are
  // still to come when the scene is left.
  advance(700);  // two cards in
  key("back");
  // Long enough for every stage of the hand to have come due. A timer that outlived the scene
  // would fire here on a table that is gone.
  advance(5000);
  EXPECT_FALSE(table());
  EXPECT_FALSE(app::globals().config);
}

// Seeded mutations of good replies: each is either played or refused, and the table stays
// usable and its credits whole either way.
TEST_F(BlackjackTest, SeededMutationsOfRepliesNeverBreakTheTable) {
  // A fixed seed gives the same replies on each run. The engine's output is set by the standard
  // and is used with a plain remainder, so the sequence does not depend on the library.
  std::mt19937 random(20261228);
  const json base = hand("deal", kDeal,
                         {{"player_hand_list", {16}},
                          {"dealer_hand", 11},
                          {"option_double", true},
                          {"win_list", {0}},
                          {"push_list", {false}}});
  // Wrong types are mixed with numbers that are nearly right: 14 is one past the highest card, 99
  // is the blackjack value, and 1e300 fits no integer.
  const json junk[] = {nullptr,        -1,   14, 1e300, "h", "../../x", json::array(),
                       json::object(), true, 2,  99,    0.5};
  const std::vector<std::string> paths = {"/status",
                                          "/action",
                                          "/card_list",
                                          "/card_list/0",
                                          "/card_list/0/suite",
                                          "/card_list/2/index",
                                          "/card_list/3/player",
                                          "/card_list/1/hand_index",
                                          "/player_hand_list",
                                          "/player_hand_list/0",
                                          "/dealer_hand",
                                          "/win",
                                          "/win_list",
                                          "/push_list/0",
                                          "/option_double",
                                          "/awards"};
  enter();
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    json r = base;
    // Two changes a round reach combinations that single faults miss. The second may hit the same
    // path and replace the first.
    for (int k = 0; k < 2; ++k) {
      const auto& path = paths[random() % paths.size()];
      const json& value = junk[random() % std::size(junk)];
      try {
        // Writing below a value that is no longer an object or array throws, as when card_list has
        // become 14. The round then goes on with the changes made so far.
        r[json::json_pointer(path)] = value;
      } catch (const json::exception&) {
        // An earlier mutation took the path's parent away.
      }
    }
    data->player.credits = 1000;
    queue(r);
    press(ButtonName::deal);
    advance(4000);
    // Some changes leave the reply playable, and then the hand must be ended before the next deal
    // can be pressed.
    if (live(ButtonName::hit)) {
      // Played as an open hand: stand it out with a failure, which gives the hand back.
      press(ButtonName::stand);
      advance(500);
    }
    // The whole reply is printed on failure, so a bad round can be turned into a case of its own.
    EXPECT_TRUE(live(ButtonName::deal)) << r.dump();
    EXPECT_EQ(table()->ledger.outstanding(), 0);
  }
}

}  // namespace
}  // namespace blackjack_test
