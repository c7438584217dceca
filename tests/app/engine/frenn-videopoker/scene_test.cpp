// The video-poker scene: entry, the bet, the deal and draw timelines, holding, the evaluations,
// the awards and big win, and every way a hand can fail: failed and hostile replies, a bad
// status, a DEAL pressed while the old hand's evaluation is pending, and leaving mid-hand.

#include <random>

#include "poker_fixture.hpp"

namespace poker_test {
namespace {

// The jacks stand at positions 2 and 4, which is why the tests hold those two and name them as the
// winners.
constexpr const char* kJacks = "h3 c11 d5 s11 c9";

// [SECTION] entry and bet ---------------------------------------------------------------------

TEST_F(VideoPokerTest, EntersAtLevelOneWithThePlaceholdersThePayTableAndTheConsoleInPlace) {
  enter();
  EXPECT_EQ(main()->bet_index, 1);
  EXPECT_EQ(main()->bet_value, 100);
  EXPECT_EQ(main()->config->bet.options, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(shown(*console().bet_widget), "100");
  EXPECT_EQ(shown(*console().win_widget), "0");
  EXPECT_NE(main()->paytable->paytable_background->path().find("paytable/paytable1.png"),
            std::string::npos);
  EXPECT_TRUE(lines_shown().empty());
  ASSERT_EQ(main()->back_card_image_list.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    const auto& back = *main()->back_card_image_list[static_cast<std::size_t>(k)];
    // The five centres are 130, 300, 470, 640 and 810, 170 points apart and symmetric about 470.
    EXPECT_EQ(centre(back).x, 480 - 350 + 170 * k);
    EXPECT_EQ(centre(back).y, 320 + 80);
    EXPECT_NE(back.path().find("jacksorbetter/deck/0.png"), std::string::npos);
  }
  // DEAL's left edge 140 points from the right edge; the boost button near the top right.
  const auto deal_box = console().deal_button->content_bounds();
  EXPECT_EQ(deal_box.x_min, 960 - 140);
  EXPECT_EQ(deal_box.y_min, 640 - 45 - 40);
  const auto boost_box = console().boost_button->content_bounds();
  EXPECT_EQ(boost_box.x_min, 960 - 80);
  EXPECT_EQ(boost_box.y_min, 85);
  EXPECT_FALSE(console().draw_button->visible);
  EXPECT_TRUE(ready());
  EXPECT_EQ(main()->hud_view->kind, app::Parameter::typeCard);
  EXPECT_EQ(main()->session_id, 77);
}

// Walks one table through both ends of the range. The first step presses minus at level 1 and must
// stay there, yet still play that level's sound; plus at level 5 goes round to 1.
TEST_F(VideoPokerTest, BetUpWrapsFromFiveToOneAndBetDownStopsAtOneWithItsSound) {
  enter();
  struct Step {
    const char* press;
    int level;
    const char* sound;
  };
  const Step steps[] = {{"-", 1, "linebet-01.mp3"}, {"+", 2, "linebet-02.mp3"},
                        {"+", 3, "linebet-03.mp3"}, {"+", 4, "linebet-04.mp3"},
                        {"+", 5, "linebet-05.mp3"}, {"+", 1, "linebet-01.mp3"},
                        {"+", 2, "linebet-02.mp3"}, {"-", 1, "linebet-01.mp3"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.press) + std::to_string(s.level));
    // Cleared before each press, so the comparison below sees the sound of this step and nothing
    // from earlier ones.
    platform::audio::clear_log();
    tap(*(std::string(s.press) == "+" ? console().bet_increase_button
                                      : console().bet_decrease_button));
    EXPECT_EQ(main()->bet_index, s.level);
    EXPECT_EQ(shown(*console().bet_widget), std::to_string(100 * s.level));
    EXPECT_NE(main()->paytable->paytable_background->path().find("paytable" +
                                                                 std::to_string(s.level) + ".png"),
              std::string::npos);
    EXPECT_EQ(sounds_played(), std::vector<std::string>{s.sound});
  }
  // The bet is the client's own until a hand starts: eight presses, and no play request among
  // them.
  EXPECT_EQ(plays_sent(), 0u);
}

// MAX with the credits given: the level goes to five either way; only the whole stake deals,
// anything less opens the store and sends nothing.
struct MaxCase {
  const char* what;
  std::int64_t credits;
  bool deals;
};

class VideoPokerMax : public VideoPokerTest, public ::testing::WithParamInterface<MaxCase> {};

TEST_P(VideoPokerMax, RaisesTheLevelToFiveAndDealsOnlyWithTheWholeStakeInHand) {
  const MaxCase& c = GetParam();
  data->player.credits = c.credits;
  enter();
  // Queued in both cases; at 499 credits nothing is sent, so the reply stays in the list.
  answer(deal_result(kJacks, 1), 0);
  tap(*console().bet_max_button);
  // Checked before the clock moves, so the stake must go at the press and not with the reply: 500
  // - 500 leaves 0, while 499 stays untouched.
  EXPECT_EQ(data->player.credits, c.deals ? 0 : c.credits);
  advance(100);
  EXPECT_EQ(main()->bet_index, 5);
  EXPECT_EQ(shown(*console().bet_widget), "500");
  ASSERT_FALSE(sounds_played().empty());
  EXPECT_EQ(sounds_played().front(), "linebet-10.mp3");
  EXPECT_EQ(find_if([](const platform::DisplayObject& o) { return o.name == "store"; }) != nullptr,
            !c.deals);
  ASSERT_EQ(plays_sent(), c.deals ? 1u : 0u);
  if (!c.deals) return;
  EXPECT_EQ(play_body(0)["action"], "deal");
  EXPECT_EQ(play_body(0)["bet_index"], 5);
  // A deal leaves the key out altogether, unlike a draw, which sends an empty list when nothing is
  // held.
  EXPECT_FALSE(play_body(0).contains("held_indexes"));
}

INSTANTIATE_TEST_SUITE_P(Credits, VideoPokerMax,
                         ::testing::Values(MaxCase{"short_of_the_stake", 499, false},
                                           MaxCase{"exactly_the_stake", 500, true}),
                         [](const auto& info) { return info.param.what; });

// [SECTION] the deal ------------------------------------------------------------------------

TEST_F(VideoPokerTest, TheDealShowsItsFacesTwoHundredMsApartAndHoldingBeginsAt1300) {
  enter();
  answer(deal_result(kJacks, 1), 9900);
  tap(*console().deal_button);
  // The reply has not arrived yet, so this is the client taking 100 from 10000 on its own.
  EXPECT_EQ(data->player.credits, 9900);
  EXPECT_FALSE(ready());
  EXPECT_TRUE(console().deal_button_disabled->visible);
  EXPECT_FALSE(bar_enabled());
  until_answered();
  // Drops the sounds of the press, so the counts at the end cover what follows the reply.
  platform::audio::clear_log();
  // Faces show on the first frame from 500, 700 … 1100 ms after the reply.
  const std::vector<std::pair<double, std::vector<int>>> faces = {
      {499, {}}, {kFrame, {1}}, {200, {1, 2}}, {200, {1, 2, 3}}, {200, {1, 2, 3, 4}}};
  for (const auto& [ms, up] : faces) {
    advance(ms);
    EXPECT_EQ(faces_up(), up) << now();
  }
  EXPECT_FALSE(card(1).tappable()) << "no holding before the evaluation";
  EXPECT_FALSE(console().draw_button->visible);
  // Comes to 183 ms, which moves the clock from 1116 to 1299, one millisecond before holding may
  // begin.
  advance(1300 - 1100 - kFrame + 1 - 1);
  EXPECT_FALSE(card(1).tappable());
  advance(1);  // 1300 ms after the reply
  EXPECT_TRUE(card(1).tappable());
  // Holding opens at exactly 1300, but the fifth face ends its flip at that same moment and shows
  // a frame later, so all five are checked at 1317.
  advance(kFrame);
  EXPECT_EQ(faces_up(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(card(1).tappable());
  EXPECT_TRUE(console().draw_button->visible);
  EXPECT_TRUE(console().draw_button->enabled());
  EXPECT_FALSE(console().deal_button->enabled());
  EXPECT_TRUE(hand().award_image->visible);
  EXPECT_NE(hand().award_image->path().find("awards/award_jacksorbetter.png"), std::string::npos);
  EXPECT_EQ(hand().award_text->text(), app::text_entry("JACKSORBETTER_1").text);
  // Rank 1 lights row 9, the pay table's last line.
  EXPECT_EQ(lines_shown(), std::vector<int>{9});
  EXPECT_TRUE(winner_marks().empty()) << "no winner marks at the deal";
  for (const auto& back : main()->back_card_image_list) EXPECT_FALSE(back->visible);
  const auto played = sounds_played();
  EXPECT_EQ(std::count(played.begin(), played.end(), "card.mp3"), 5);
  EXPECT_EQ(std::count(played.begin(), played.end(), "win-deal.mp3"), 1);
  EXPECT_FALSE(bar_enabled());
}

// Holding is a toggle on the card itself, and the two index lists are read from it: with 2 and 4
// held, the others are 1, 3 and 5. Releasing a card plays the same sound as holding it, so three
// taps give three.
TEST_F(VideoPokerTest, TwoTapsRestoreACardAndEachPlaysTheHoldSound) {
  enter();
  dealt(kJacks, 1);
  platform::audio::clear_log();
  tap(*card(2).view);
  EXPECT_TRUE(card(2).isheld);
  EXPECT_TRUE(card(2).held_rect->visible);
  EXPECT_TRUE(card(2).held_background->visible);
  tap(*card(4).view);
  EXPECT_EQ(hand().card_held_indexes(), (std::vector<int>{2, 4}));
  EXPECT_EQ(hand().card_nonheld_indexes(), (std::vector<int>{1, 3, 5}));
  tap(*card(4).view);
  EXPECT_FALSE(card(4).isheld);
  EXPECT_FALSE(card(4).held_rect->visible);
  EXPECT_EQ(sounds_played(), (std::vector<std::string>{"hold.mp3", "hold.mp3", "hold.mp3"}));
}

// [SECTION] the draw ------------------------------------------------------------------------

TEST_F(VideoPokerTest, TheDrawReplacesExactlyTheCardsNotHeldAndShowsItsRankAt1300) {
  enter();
  dealt(kJacks, 1);
  tap(*card(2).view);
  tap(*card(4).view);
  // Positions 2 and 4 repeat the held jacks, as a reply that changes a held card is refused. The
  // win is 25 times the stake of 100, and 9900 + 2500 gives the balance of 12400.
  answer(draw_result("d11 c11 h11 s11 c2", 7, {1, 2, 3, 4}, 2500,
                     {{{"name", "random_gem"}, {"gems", 1}}}),
         12400);
  tap(*console().draw_button);
  EXPECT_EQ(play_body(1)["action"], "draw");
  EXPECT_EQ(play_body(1)["held_indexes"], json({2, 4}));
  EXPECT_TRUE(console().draw_button_disabled->visible);
  tap(*card(3).view);  // taps stop at DRAW
  EXPECT_FALSE(card(3).isheld);
  // Kept from before the reply, so the comparison after it tells a card that stayed from one
  // rebuilt with the same face.
  const auto* held2 = &card(2);
  until_answered();
  EXPECT_EQ(&card(2), held2) << "a held card keeps its object";
  EXPECT_EQ(data->player.credits, 12400) << "the server's balance";
  EXPECT_EQ(shown(*console().win_widget), "2500");
  EXPECT_FALSE(hand().award_image->visible);
  EXPECT_EQ(hand().award_text->text(), "");
  EXPECT_EQ(faces_up(), (std::vector<int>{2, 4}));
  // Flips take their turns by order among the replaced cards, not by position: cards 1, 3 and 5
  // end at 500, 700 and 900 ms. The checks stand at 499, 516, 716 and 916.
  advance(499);
  EXPECT_EQ(faces_up(), (std::vector<int>{2, 4}));
  advance(kFrame);
  EXPECT_EQ(faces_up(), (std::vector<int>{1, 2, 4}));
  advance(200);
  EXPECT_EQ(faces_up(), (std::vector<int>{1, 2, 3, 4}));
  advance(200);
  EXPECT_EQ(faces_up(), (std::vector<int>{1, 2, 3, 4, 5}));
  // Moves the clock from 916 to 999, so the next millisecond is the one that gives the console
  // back. The 299 and 1 further down do the same for the rank at 1300.
  advance(1000 - 916 - 1);
  EXPECT_FALSE(ready()) << "the console comes back at 1000 ms";
  advance(1);
  EXPECT_TRUE(ready());
  EXPECT_FALSE(console().draw_button->visible);
  EXPECT_TRUE(winner_marks().empty()) << "the rank shows at 1300 ms";
  platform::audio::clear_log();
  advance(299);
  EXPECT_TRUE(winner_marks().empty());
  advance(1);
  EXPECT_EQ(winner_marks(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(card(2).held_rect->visible) << "a held winner keeps its HELD tag under WIN";
  EXPECT_TRUE(card(2).win_background->visible);
  EXPECT_FALSE(card(2).held_background->visible) << "the red panel replaces the yellow one";
  EXPECT_EQ(lines_shown(), std::vector<int>{3});
  EXPECT_EQ(sounds_played(), std::vector<std::string>{"win-tail.mp3"});
  EXPECT_FALSE(card(5).tappable());
  advance(2000);  // this title's big-win banner opens 1700 ms after its turn
  // The award comes first, then the big win, which 2500 earns by passing ten times the stake, and
  // the double-up last.
  EXPECT_EQ(shown_items, (std::vector<std::string>{"gem_result", "bigwin", "hilo"}));
}

// A draw with all five cards held or none: the list sent, and when the rank shows.
struct HoldCase {
  const char* what;
  const char* dealt;
  int dealt_rank;
  bool hold_all;
  const char* drawn;
  int rank;
  std::vector<int> winners;
  std::int64_t win;
  double rank_ms;  // after the reply: all held flip nothing, so the rank shows at once
  std::vector<int> lines;
  const char* sound;  // played once by then: the win's tail, or the end of a hand of nothing
};

class VideoPokerHold : public VideoPokerTest, public ::testing::WithParamInterface<HoldCase> {};

// Covers both ends of the hold list. With all five held nothing flips and the winners appear at
// 200 ms; with none held the fifth flip ends at 1300 and its face shows one frame later, at 1317.
TEST_P(VideoPokerHold, SendsItsListAndShowsTheRankOnceTheFlipsAreDone) {
  const HoldCase& c = GetParam();
  enter();
  dealt(c.dealt, c.dealt_rank);
  if (c.hold_all)
    for (int k = 1; k <= 5; ++k) tap(*card(k).view);
  answer(draw_result(c.drawn, c.rank, json(c.winners), c.win), 9900 + c.win);
  // The deal of the first case has a rank and so a sound of its own; clearing here keeps it out of
  // the count.
  platform::audio::clear_log();
  draw();
  EXPECT_EQ(play_body(1)["held_indexes"], c.hold_all ? json({1, 2, 3, 4, 5}) : json::array());
  // Stops one millisecond short to pin the moment exactly. In the case without winners the marks
  // are empty on both sides, so there the faces and the sound carry the check.
  advance(c.rank_ms - 1);
  EXPECT_TRUE(winner_marks().empty());
  advance(1);
  EXPECT_EQ(faces_up(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(winner_marks(), c.winners);
  EXPECT_EQ(lines_shown(), c.lines);
  if (c.rank == 0) {
    EXPECT_FALSE(hand().award_image->visible) << "a rank of nothing shows none";
  }
  const auto played = sounds_played();
  EXPECT_EQ(std::count(played.begin(), played.end(), std::string(c.sound)), 1) << c.sound;
  // The first case wins 900, nine times its stake of 100, so nothing may be queued even after this
  // wait.
  advance(1200);
  EXPECT_TRUE(shown_items.empty()) << "less than ten times the stake: no big win";
}

INSTANTIATE_TEST_SUITE_P(Holds, VideoPokerHold,
                         ::testing::Values(HoldCase{"all_five",
                                                    "c3 h3 d9 s9 h9",
                                                    6,
                                                    true,
                                                    "c3 h3 d9 s9 h9",
                                                    6,
                                                    {1, 2, 3, 4, 5},
                                                    900,
                                                    200,
                                                    {4},
                                                    "win-tail.mp3"},
                                           HoldCase{"none",
                                                    "h2 c7 d4 s9 c3",
                                                    0,
                                                    false,
                                                    "d2 c8 h13 s5 c10",
                                                    0,
                                                    {},
                                                    0,
                                                    1300 + kFrame,
                                                    {},
                                                    "done.mp3"}),
                         [](const auto& info) { return info.param.what; });

TEST_F(VideoPokerTest, TenTimesTheStakeQueuesTheBigWinAndTheDoubleUp) {
  struct Case {
    std::int64_t win;
    std::vector<std::string> queued;
  };
  // The limit is inclusive: 1000 is exactly ten times the stake of 100 and queues both items, 900
  // queues neither.
  const Case cases[] = {{1000, {"bigwin", "hilo"}}, {900, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.win);
    shown_items.clear();
    enter();
    dealt(kJacks, 1);
    // The drawn hand equals the dealt one, so all five cards must be held before DRAW, or the hand
    // would not match the holds below.
    answer(draw_result(kJacks, 1, {2, 4}, c.win), 10000);
    tap(*card(1).view);
    tap(*card(2).view);
    tap(*card(3).view);
    tap(*card(4).view);
    tap(*card(5).view);
    draw();
    advance(3500);
    EXPECT_EQ(shown_items, c.queued);
    // Leaves the table so that the next case's enter() starts a new visit, again at level 1 with a
    // stake of 100.
    key("back");
    advance(300);
  }
}

// Plays at level 2, so the stake is 200. The balance of 12000 is 10000 - 200, plus the win of 200
// and the award's 2000. The win is only one stake, so the level-up is the sole item shown.
TEST_F(VideoPokerTest, ALevelUpAwardKeepsTheBetLevel) {
  enter();
  tap(*console().bet_increase_button);
  dealt(kJacks, 1);
  answer(draw_result("h4 c11 d8 s11 c2", 1, {2, 4}, 200,
                     {{{"name", "level"}, {"level", 4}, {"credits", 2000}}}),
         12000);
  tap(*card(2).view);
  tap(*card(4).view);
  draw();
  advance(1500);
  EXPECT_EQ(shown_items, std::vector<std::string>{"level_up"});
  EXPECT_EQ(main()->bet_index, 2);
  EXPECT_EQ(play_body(1)["bet_index"], 2);
}

// Between 1000 and 1300 ms after a draw's reply DEAL already works while the old rank is still
// waiting. A new deal in that gap must cancel the pending evaluation, or the old hand's line,
// marks and award would land on the new cards.
TEST_F(VideoPokerTest, ADealPressedBeforeTheOldRankShowsLeavesTheNewTableAlone) {
  enter();
  dealt(kJacks, 1);
  tap(*card(2).view);
  tap(*card(4).view);
  answer(draw_result("d11 c11 h11 s11 c2", 7, {1, 2, 3, 4}, 2500), 12400);
  draw();
  advance(1100);  // the console is back, the old rank is still to show
  ASSERT_TRUE(ready());
  answer(deal_result("h2 c7 d4 s9 c3", 0), 12300);
  deal();
  // About 1410 ms on the old hand's clock, past its 1300, but only 300 on the new one, whose
  // holding must still be shut. The 1000 ms further down bring the new hand to its own 1300.
  advance(300);  // past the old hand's evaluation
  EXPECT_TRUE(lines_shown().empty());
  EXPECT_TRUE(winner_marks().empty());
  EXPECT_FALSE(hand().award_image->visible);
  EXPECT_FALSE(card(1).tappable()) << "the new hand is not held before its own evaluation";
  advance(1000);
  EXPECT_TRUE(card(1).tappable());
}

// [SECTION] failures ------------------------------------------------------------------------

TEST_F(VideoPokerTest, AFailedDealAndAFailedDrawGiveTheStakeBackAndLeaveDealUsable) {
  enter();
  answer_raw(R"({"code":"error"})");
  deal();
  // The press took the balance to 9900 and the error reply returns the 100.
  EXPECT_EQ(data->player.credits, 10000);
  EXPECT_TRUE(ready());
  EXPECT_FALSE(console().draw_button->visible);

  dealt(kJacks, 1);
  EXPECT_EQ(data->player.credits, 9900);
  tap(*card(2).view);
  answer_raw(R"({"code":"error"})");
  draw();
  EXPECT_EQ(data->player.credits, 10000) << "the deal's stake comes back";
  EXPECT_TRUE(ready());
  EXPECT_FALSE(console().draw_button->visible);
  // A failed draw ends the hand without touching its cards, so the faces from the deal remain on
  // the table.
  EXPECT_EQ(faces_up(), (std::vector<int>{1, 2, 3, 4, 5})) << "the hand stays as dealt";
  EXPECT_EQ(card(2).face, (app::engine::game_core::CardFace{'c', 11}));
}

// Replies the client must refuse: each takes the failure path of the step it answers.
struct Hostile {
  const char* what;
  bool at_draw;
  // Left null in the cases that give `raw`. The test looks at `raw` first, so the empty function
  // is not called.
  std::function<json(json result)> change;  // of the well-formed result
  std::string raw;                          // a whole body instead
};

class VideoPokerHostile : public VideoPokerTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(VideoPokerHostile, IsRefundedLeavesTheControlsUsableAndLateTimersInert) {
  const Hostile& h = GetParam();
  enter();
  if (h.at_draw) {
    dealt(kJacks, 1);
    tap(*card(2).view);
    tap(*card(4).view);
  }
  // Both kinds of case expect 10000: before a deal the stake is still in hand, and before a draw
  // the 100 already taken is added to 9900.
  const std::int64_t before = data->player.credits + (h.at_draw ? 100 : 0);
  const json good =
      h.at_draw ? draw_result("d2 c11 h13 s11 c2", 1, {2, 4}, 100) : deal_result(kJacks, 1);
  if (!h.raw.empty())
    answer_raw(h.raw);
  else
    answer(h.change(good), 77777);
  tap(*(h.at_draw ? console().draw_button : console().deal_button));
  // Runs far past the 1300 ms of an evaluation, giving any timer left over from the refused reply
  // time to fire before the checks.
  advance(kReplyMs + 3000);
  EXPECT_EQ(data->player.credits, before) << "the hand's stake comes back, nothing applied";
  EXPECT_TRUE(ready());
  EXPECT_FALSE(console().draw_button->visible);
  EXPECT_TRUE(shown_items.empty());
  if (h.at_draw) {
    // Card 1 was not held, so it is the first to change if a refused draw were applied in part.
    EXPECT_EQ(card(1).face, (app::engine::game_core::CardFace{'h', 3})) << "nothing replaced";
    EXPECT_TRUE(winner_marks().empty());
  } else {
    EXPECT_FALSE(hand().built());
  }
  // The table works on: a good hand deals.
  answer(deal_result("h2 c7 d4 s9 c3", 0), data->player.credits - 100);
  deal();
  advance(1300);
  EXPECT_TRUE(card(1).tappable());
}

// Takes the object by value and returns the changed copy, so the caller's result stays as it was.
json with(json j, const std::string& key, json value) {
  j[key] = std::move(value);
  return j;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, VideoPokerHostile,
    ::testing::Values(
        Hostile{"suite_path", false,
                [](json r) {
                  r["initial_hand"][0]["suite"] = "../x";
                  return r;
                }},
        Hostile{"index_14", false,
                [](json r) {
                  // One past the top of the range: a 13 is accepted in other hands here.
                  r["initial_hand"][2]["index"] = 14;
                  return r;
                }},
        Hostile{"four_cards", false,
                [](json r) {
                  // Index 4 is the fifth card, which leaves a hand one short.
                  r["initial_hand"].erase(4);
                  return r;
                }},
        Hostile{"rank_10", false, [](json r) { return with(r, "initial_hand_evaluation", 10); }},
        Hostile{"win_text", false, [](json r) { return with(r, "win", "100"); }},
        Hostile{"status_other", false, [](json r) { return with(r, "status", "shuffle"); }},
        Hostile{"status_draw_to_a_deal", false, [](json r) { return with(r, "status", "draw"); }},
        Hostile{"no_member", false, nullptr, R"({"code":"success","player":{"credits":5}})"},
        Hostile{"undecodable", false, nullptr, "<html>busy</html>"},
        Hostile{"winner_6", true,
                [](json r) {
                  // Position 2 is a real winner, so the whole list must be refused for its one bad
                  // entry, 6, in a hand of five.
                  return with(r, "draw_winners_position", json({2, 6}));
                }},
        Hostile{"held_changed", true,
                [](json r) {
                  // Index 1 is card 2, held as the jack of clubs. The replacement is a valid card,
                  // so only a comparison with the held one can find it.
                  r["final_hand"][1] = {{"suite", "d"}, {"index", 11}};
                  return r;
                }},
        Hostile{"negative_win", true, [](json r) { return with(r, "win", -5); }},
        Hostile{"fraction_win", true, [](json r) { return with(r, "win", 12.5); }},
        Hostile{"final_null", true, [](json r) { return with(r, "final_hand", nullptr); }},
        Hostile{"draw_status_deal", true, [](json r) { return with(r, "status", "deal"); }},
        Hostile{"draw_error", true, nullptr, R"({"code":"error"})"}),
    [](const auto& info) { return info.param.what; });

// Even rounds damage a deal and odd ones a draw. Some of the values are legal for some of the
// keys, so a changed reply may still be accepted; the test asks only that the table ends each
// round ready.
TEST_F(VideoPokerTest, SeededMutationsOfAReplyNeverCrashAndAlwaysLeaveDealUsable) {
  enter();
  // The seed is fixed and the standard defines this generator's output, so a failing round comes
  // up again on the next run.
  std::mt19937 random(20261228);
  const json values[] = {nullptr,
                         -1,
                         0,
                         5,
                         6,
                         14,
                         1e300,
                         "h",
                         "",
                         "../x",
                         json::array(),
                         json::object(),
                         true,
                         cards("h1 h2 h3"),
                         2.5};
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const bool at_draw = round % 2 == 1;
    if (at_draw) {
      dealt(kJacks, 1);
      tap(*card(2).view);
    }
    json r = at_draw ? draw_result("d2 c11 h13 s11 c2", 1, {2, 4}, 100) : deal_result(kJacks, 1);
    const std::vector<std::string> keys = {
        at_draw ? "final_hand" : "initial_hand",
        at_draw ? "final_hand_evaluation" : "initial_hand_evaluation", "win", "status",
        "draw_winners_position"};
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < changes; ++i) {
      const std::string& key = keys[random() % keys.size()];
      const json& value = values[random() % std::size(values)];
      // About one time in three an array gets a single bad element; otherwise the whole member is
      // replaced. A deal has no "draw_winners_position", and reading it through operator[] adds it
      // as null, so it then takes the second branch.
      if (random() % 3 == 0 && r[key].is_array() && !r[key].empty())
        r[key][random() % r[key].size()] = value;
      else
        r[key] = value;
    }
    answer(r, data->player.credits);
    tap(*(at_draw ? console().draw_button : console().deal_button));
    advance(kReplyMs + 1500);
    // Two good outcomes: DEAL is back after a refusal or a finished hand, or a deal was accepted
    // and waits for DRAW.
    ASSERT_TRUE(ready() || console().draw_button->enabled()) << r.dump();
    if (!ready()) {
      // A deal that was usable: finish the hand so the next round starts from ready.
      answer(draw_result(kJacks, 0, json::array(), 0), data->player.credits);
      draw();
      advance(1500);
    }
    ASSERT_TRUE(ready()) << r.dump();
  }
}

TEST_F(VideoPokerTest, LeavingMidHandLetsNoLateReplyOrTimerAct) {
  enter();
  dealt(kJacks, 1);
  answer(draw_result("d2 c11 h13 s11 c2", 1, {2, 4}, 100), 10000);
  tap(*card(2).view);
  tap(*console().draw_button);
  // Back is pressed without waiting for the draw's reply, so the reply and the timers it would
  // start fall due after the scene has gone.
  key("back");
  advance(3000);
  EXPECT_FALSE(main());
  EXPECT_EQ(data->scene.name(), "scene.lobby");
  EXPECT_TRUE(shown_items.empty());
  EXPECT_EQ(net().requests_to("/boost_update").size(), 1u) << "the boost is asked for on hide";

  // A second visit proves that nothing is carried over: the level, the hand and the placeholders
  // start afresh.
  enter();
  EXPECT_EQ(main()->bet_index, 1);
  EXPECT_FALSE(hand().built()) << "placeholders again on a new visit";
  for (const auto& back : main()->back_card_image_list) EXPECT_TRUE(back->visible);
}

TEST_F(VideoPokerTest, ABetChangeAfterAHandKeepsItsLineAndOnlyTheBackgroundFollows) {
  enter();
  dealt(kJacks, 1);
  EXPECT_FALSE(console().boost_button->enabled()) << "the boost responds only when ready";
  // Holding all five keeps the dealt hand, so the drawn cards can be the same and the rank shows
  // early.
  for (int k = 1; k <= 5; ++k) tap(*card(k).view);
  answer(draw_result(kJacks, 1, {2, 4}, 100), 10000);
  draw();
  advance(1300);
  ASSERT_TRUE(ready());
  EXPECT_TRUE(console().boost_button->enabled());
  EXPECT_EQ(lines_shown(), std::vector<int>{9});
  tap(*console().bet_increase_button);
  // The finished hand's line and marks outlive the bet change; only the picture behind them moves
  // to level 2.
  EXPECT_EQ(lines_shown(), std::vector<int>{9});
  EXPECT_EQ(winner_marks(), (std::vector<int>{2, 4}));
  EXPECT_NE(main()->paytable->paytable_background->path().find("paytable2.png"), std::string::npos);
  // Index 0 is drawn first, so a background put back at any later place would cover the lines.
  EXPECT_EQ(main()->paytable->view->index_of(main()->paytable->paytable_background.get()), 0)
      << "the background stays behind the lines and texts";
  main()->paytable->show_winlevel_line(1);
  // Rows run from 1 to 9, so this must be ignored and not index past the list.
  main()->paytable->show_winlevel_line(10);  // no such row
  main()->paytable->remove_winlevel_line();
  EXPECT_TRUE(lines_shown().empty());
}

// Calls the display directly, as no hand is needed. Six digits is the most it shows: 999999 is lit
// in full, and 1000000 leaves it blank instead of cutting a digit off.
TEST_F(VideoPokerTest, AWinOfAMillionOrMoreLeavesTheWinDisplayDark) {
  enter();
  console().win_update(999999);
  EXPECT_EQ(shown(*console().win_widget), "999999");
  console().win_update(1000000);
  EXPECT_EQ(shown(*console().win_widget), "");
}

}  // namespace
}  // namespace poker_test
