// The hi-lo double-up on the virtual clock: the offer, the game's figures, swipes, what TAKE
// and RETURN send, bad verdicts, and a seeded property test of the face draw.

#include <algorithm>
#include <set>

#include "dialog_fixture.hpp"

namespace {

using namespace dialog_test;
namespace dialog = app::view::dialog;

// Plays the hi-lo game against scripted server replies and reads back the amounts, buttons and
// requests. SetUp gives the boost, round and complete calls good answers; a test overrides a route
// before the step that uses it. play() opens a game and waits for the first card,
// guess_and_settle() drags the card and lets the animation end, and TAKE or RETURN ends the game
// by sending the place reached to /hilo_complete. The HiloDraw tests check the choice of cards
// without a stage.
class HiloTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    app::util::functions::random_generator().seed(7);
    answer("/boost_update", R"({"code":"success","player":{"boost_active":1,"boost_time":60}})");
    verdicts({});
    answer("/hilo_complete", R"({"code":"success","player":{"credits":4321}})");
  }
  // Answers the guesses with these verdicts in order, then 1.
  void verdicts(std::vector<std::string> replies) {
    // The route handler runs after verdicts() has returned, so it holds the queue through a shared
    // pointer. Each guess takes the front reply; when none is left the guess is correct.
    auto queue = std::make_shared<std::vector<std::string>>(std::move(replies));
    net().route("POST", "/hilo_round", [queue](const http::RecordedRequest&) {
      if (queue->empty()) return http::Reply::answer(R"({"code":"success","hilo_result":1})");
      std::string r = queue->front();
      queue->erase(queue->begin());
      if (r == "refuse") return http::Reply::refuse();
      return http::Reply::answer(r);
    });
  }
  std::shared_ptr<platform::Group> play(std::int64_t win) {
    closes = 0;
    auto g = dialog::hilo_play(*data, hud, {}, win, [this] { ++closes; });
    advance(400);  // the first card is dealt
    return g;
  }
  std::string named_text(const std::string& name) const {
    auto o = find_if([&](const platform::DisplayObject& d) { return d.name == name; });
    auto t = std::dynamic_pointer_cast<platform::Text>(o);
    return t ? t->text() : "";
  }
  platform::ObjectPtr question() const {
    return find_if([](const platform::DisplayObject& d) { return d.name == "hilo_question"; });
  }
  // Up is negative and guesses higher, choice 1; down guesses lower, choice 2. A failed ASSERT
  // leaves swipe() alone, so the caller still goes on after it.
  void swipe(float dy) {
    auto q = question();
    ASSERT_TRUE(q) << dump();
    drag(*q, {0, dy}, 5);
  }
  // One guess and its whole animation.
  void guess_and_settle(float dy = -40) {
    swipe(dy);
    advance(1700);
  }
  platform::Button* take() const { return button_of("hilo_take"); }
  platform::Button* ret() const { return button_of("hilo_return"); }
  // The named object is a group with the touchable button among its direct children. Null comes
  // back when the group is gone, which is how tests see that RETURN has taken the place of TAKE.
  platform::Button* button_of(const std::string& name) const {
    auto o = std::dynamic_pointer_cast<platform::Group>(
        find_if([&](const platform::DisplayObject& d) { return d.name == name; }));
    if (!o) return nullptr;
    for (const auto& c : o->children())
      if (auto b = dynamic_cast<platform::Button*>(c.get())) return b;
    return nullptr;
  }
  // -1 stands for no request body or no round in it, so it cannot be mistaken for place 0, which
  // is a real value.
  std::int64_t last_round() {
    auto b = last_body("/hilo_complete");
    return b.is_object() ? b.value("round", -1) : -1;
  }
  int closes = 0;
};

// --- offer ---------------------------------------------------------------------------------

TEST_F(HiloTest, OfferShowsTheWinStruckOutAndDoubled) {
  auto offer = dialog::hilo_intro(*data, hud, 1234567, {});
  EXPECT_TRUE(find_text("1,234,567"));
  EXPECT_TRUE(find_text("2,469,134"));
  EXPECT_TRUE(find_source("assets/hilo/strike.png"));
}

TEST_F(HiloTest, PlayTakesTheStakeOffAtOnceAndOpensTheGame) {
  data->player.credits = 5000;
  hud->update();
  auto offer = dialog::hilo_intro(*data, hud, 1000, [this] { ++closes; });
  press(text_of("HILOPLAY_BUTTON"));
  // The stake leaves the balance in the client, 5000 - 1000 = 4000, before a hilo request is sent.
  // closes stays 0 because opening the game does not count as closing the offer for the caller.
  EXPECT_EQ(data->player.credits, 4000);
  EXPECT_TRUE(offer->removed());
  EXPECT_TRUE(open_dialog("hilo_play"));
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(sent("/hilo_round") + sent("/hilo_complete"), 0u);
}

TEST_F(HiloTest, DeclineDisablesEveryButtonAndComesBackOnFailure) {
  refuse("/boost_update");
  auto offer = dialog::hilo_intro(*data, hud, 100, [this] { ++closes; });
  // Lets the opening boost request run out first, so the one pending after the press is the
  // decline's own.
  advance(30000);
  press(text_of("HILOCANCEL_BUTTON"));
  EXPECT_FALSE(button_labelled(text_of("HILOPLAY_BUTTON"))->enabled());
  EXPECT_FALSE(button_labelled(text_of("HILOCANCEL_BUTTON"))->enabled());
  EXPECT_FALSE(close_button(*offer)->enabled());
  advance(30000);  // the transport gives up
  EXPECT_FALSE(offer->removed());
  EXPECT_TRUE(button_labelled(text_of("HILOPLAY_BUTTON"))->enabled());
  EXPECT_TRUE(close_button(*offer)->enabled());
  answer("/boost_update", R"({"code":"success","player":{"boost_active":0}})");
  tap(*close_button(*offer));
  advance(100);
  EXPECT_TRUE(offer->removed());
  EXPECT_EQ(closes, 1);
}

TEST_F(HiloTest, OpeningBoostReplyCountsOnlyWhileTheOfferIsOpen) {
  answer("/boost_update", R"({"code":"success","player":{"boost_active":1,"credits":777}})", 500);
  auto offer = dialog::hilo_intro(*data, hud, 100, {});
  // Removed before the reply due at 500 ms, so the 777 credits in it must be dropped; the second
  // offer stays up and takes them.
  offer->remove_self();
  advance(1000);
  EXPECT_NE(data->player.credits, 777);
  auto open = dialog::hilo_intro(*data, hud, 100, {});
  advance(1000);
  EXPECT_EQ(data->player.credits, 777);
  EXPECT_EQ(data->player.boost_active, 0);  // the widget stays off while the offer is open
}

// --- game figures --------------------------------------------------------------------------

TEST_F(HiloTest, FourCorrectGuessesCountUpByTheStake) {
  struct Case {
    std::int64_t win;
    std::vector<std::string> amounts;
    std::string stake;
  };
  // After k correct guesses the amount is win + win * k / 4, rounded down once. For 10 that is
  // 12.5, 15, 17.5 and 20, shown as 12, 15, 17 and 20. Adding the rounded stake of 2 each time
  // would end at 18.
  const Case cases[] = {{1000, {"1,250", "1,500", "1,750", "2,000"}, "250"},
                        {10, {"12", "15", "17", "20"}, "2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.win);
    auto g = play(c.win);
    EXPECT_EQ(named_text("hilo_stake"), c.stake);
    for (const std::string& amount : c.amounts) {
      guess_and_settle();
      EXPECT_EQ(named_text("hilo_amount"), amount);
    }
    EXPECT_TRUE(find_if([](const platform::DisplayObject& d) { return d.name == "hilo_youwin"; }));
    ASSERT_TRUE(take());
    EXPECT_TRUE(take()->enabled());
    tap(*take());
    advance(100);
    // The place sent is one more than the number of correct guesses: four of them give 5.
    EXPECT_EQ(last_round(), 5);
    EXPECT_TRUE(g->removed());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(data->player.credits, 4321);
  }
}

TEST_F(HiloTest, SwipeMustPassSixteenPoints) {
  auto g = play(100);
  // The limit is strict: 16 points either way sends nothing, 17 does. Both short drags leave the
  // card in place for the next one.
  swipe(-16);
  swipe(16);
  advance(100);
  EXPECT_EQ(sent("/hilo_round"), 0u);
  swipe(17);
  advance(10);
  ASSERT_EQ(sent("/hilo_round"), 1u);
  EXPECT_EQ(last_body("/hilo_round")["choice"], 2);
  EXPECT_EQ(last_body("/hilo_round")["round"], 1);
  advance(1700);
  swipe(-17);
  advance(10);
  ASSERT_EQ(sent("/hilo_round"), 2u);
  EXPECT_EQ(last_body("/hilo_round")["choice"], 1);
  EXPECT_EQ(last_body("/hilo_round")["round"], 2);
}

// Only a touch that began on the card guesses, in the direction it was dragged; one that began
// beside the card or on an arrow and slides over the card guesses nothing.
TEST_F(HiloTest, OnlyADragThatBeganOnTheCardGuesses) {
  struct Case {
    const char* what;
    float start_dx, start_dy;  // from the card's centre
    float by;                  // the drag's vertical move
    int choice;                // the guess sent; 0: none
  };
  const Case cases[] = {
      {"on the card, up", 0, 0, -40, 1},
      {"on the card, down", 0, 0, 40, 2},
      {"beside the card, up over it", -200, 60, -120, 0},
      {"beside the card, down over it", -200, -60, 120, 0},
      {"on the up arrow, down over the card", 0, -110, 110, 0},
      {"on the down arrow, up over the card", 0, 110, -110, 0},
  };
  for (const auto& c : cases) {
    auto g = play(100);
    auto q = question();
    ASSERT_TRUE(q) << dump();
    const platform::Point at = centre(*q);
    const std::size_t before = sent("/hilo_round");
    // The drag ends at the card's centre column wherever it began. From 200 left and 60 below, a
    // move of -120 crosses to 60 above the centre, so it passes over the card without having begun
    // on it.
    drag({at.x + c.start_dx, at.y + c.start_dy}, {at.x, at.y + c.start_dy + c.by});
    advance(10);
    if (c.choice == 0) {
      EXPECT_EQ(sent("/hilo_round"), before) << c.what;
    } else {
      ASSERT_EQ(sent("/hilo_round"), before + 1) << c.what;
      EXPECT_EQ(last_body("/hilo_round")["choice"], c.choice) << c.what;
    }
    // Takes this game off and lets its pending animation run out before the next case opens
    // another on the same stage.
    g->remove_self();
    advance(2000);
  }
}

TEST_F(HiloTest, TakeSendsThePlaceAtEachStage) {
  {
    SCOPED_TRACE("while the first card is dealt");
    closes = 0;
    // Opened directly, not through play(), because play() waits 400 ms and the deal would be over.
    // TAKE during the deal sends place 0.
    auto g = dialog::hilo_play(*data, hud, {}, 100, [this] { ++closes; });
    tap(*take());
    advance(100);
    EXPECT_EQ(last_round(), 0);
    EXPECT_EQ(closes, 1);
  }
  for (int correct = 0; correct <= 2; ++correct) {
    SCOPED_TRACE(correct);
    auto g = play(100);
    for (int i = 0; i < correct; ++i) guess_and_settle();
    tap(*take());
    advance(100);
    EXPECT_EQ(last_round(), correct + 1);
    EXPECT_EQ(closes, 1);
  }
}

TEST_F(HiloTest, LostGuessCountsDownAndReturnSendsTheLostPlace) {
  verdicts({R"({"code":"success","hilo_result":1})", R"({"code":"success","hilo_result":0})"});
  auto g = play(1000);
  guess_and_settle();
  swipe(40);
  // 350 ms into the lost guess TAKE has given way to RETURN, which is still disabled; it is
  // enabled by the time the amount has gone from 1,250 down to 0.
  advance(350);
  EXPECT_FALSE(take());
  ASSERT_TRUE(ret());
  EXPECT_FALSE(ret()->enabled());
  advance(1400);
  EXPECT_EQ(named_text("hilo_amount"), "0");
  EXPECT_TRUE(ret()->enabled());
  EXPECT_TRUE(find_if([](const platform::DisplayObject& d) { return d.name == "hilo_gameover"; }));
  tap(*ret());
  advance(100);
  EXPECT_EQ(last_round(), 2);
  EXPECT_EQ(closes, 1);
}

TEST_F(HiloTest, BadVerdictsTakeTheFailurePathAndLeaveTakeUsable) {
  // Only the whole numbers 0 and 1 are verdicts. Near misses such as 2, "1", null and 0.5 must not
  // be rounded or converted into a win or a loss, and a reply that is not JSON or has another code
  // is handled alike.
  const std::vector<std::string> bad = {R"({"code":"success","hilo_result":2})",
                                        R"({"code":"success","hilo_result":"1"})",
                                        R"({"code":"success","hilo_result":null})",
                                        R"({"code":"success"})",
                                        R"({"code":"success","hilo_result":0.5})",
                                        "not json",
                                        R"({"code":"wrong_round"})"};
  verdicts(bad);
  auto g = play(100);
  for (std::size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(bad[i]);
    swipe(-40);
    advance(30000);
    EXPECT_EQ(sent("/hilo_round"), i + 1);
    ASSERT_TRUE(take());
    EXPECT_TRUE(take()->enabled());  // every refused round leaves the way out
    EXPECT_TRUE(question());
    EXPECT_EQ(named_text("hilo_amount"), "100");
  }
  guess_and_settle();  // the next verdict is good
  EXPECT_EQ(named_text("hilo_amount"), "125");
}

// The guess that would end the game answered without a verdict: the game stays at three,
// nothing is won or sent, and the guess can be made again.
TEST_F(HiloTest, AMissingVerdictOnTheLastGuessEndsNothing) {
  const std::string ok = R"({"code":"success","hilo_result":1})";
  // The fourth reply says success but lacks hilo_result, so success alone must not be read as a
  // win. The repeated guess finds the queue empty and is answered 1.
  verdicts({ok, ok, ok, R"({"code":"success"})"});
  auto g = play(1000);
  for (int i = 0; i < 3; ++i) guess_and_settle();
  EXPECT_EQ(named_text("hilo_amount"), "1,750");
  swipe(-40);
  advance(30000);
  EXPECT_EQ(sent("/hilo_round"), 4u);
  EXPECT_EQ(named_text("hilo_amount"), "1,750");
  EXPECT_FALSE(find_if([](const platform::DisplayObject& d) { return d.name == "hilo_youwin"; }));
  EXPECT_EQ(sent("/hilo_complete"), 0u);
  EXPECT_FALSE(g->removed());
  ASSERT_TRUE(take());
  EXPECT_TRUE(take()->enabled());
  guess_and_settle();
  EXPECT_EQ(named_text("hilo_amount"), "2,000");
  EXPECT_TRUE(find_if([](const platform::DisplayObject& d) { return d.name == "hilo_youwin"; }));
}

TEST_F(HiloTest, FailedBoostResetAfterACompleteSendsOnlyTheReset) {
  refuse("/boost_update");
  auto g = play(100);
  tap(*take());
  // The complete succeeds and the boost reset after it fails. The game has to remember that the
  // win is settled, or the next TAKE would send the complete a second time.
  advance(30000);
  EXPECT_EQ(sent("/hilo_complete"), 1u);
  EXPECT_FALSE(g->removed());
  EXPECT_TRUE(take()->enabled());
  answer("/boost_update", R"({"code":"success","player":{"boost_active":0}})");
  tap(*take());
  advance(100);
  EXPECT_EQ(sent("/hilo_complete"), 1u);
  EXPECT_TRUE(g->removed());
  EXPECT_EQ(closes, 1);
}

TEST_F(HiloTest, FailedCompleteLeavesTheGameOpenWithTakeBack) {
  refuse("/hilo_complete");
  auto g = play(100);
  tap(*take());
  EXPECT_FALSE(take()->enabled());
  advance(30000);
  EXPECT_TRUE(take()->enabled());
  EXPECT_FALSE(g->removed());
  EXPECT_EQ(closes, 0);
}

TEST_F(HiloTest, ACompleteWithAnImpossibleBalanceIsAFailedComplete) {
  // A record the server could not hold refuses the whole reply: nothing of it is taken, the
  // header keeps its figure and TAKE is back for another try.
  for (const char* player : {R"({"credits":-1000})", R"({"credits":1000000000000001})",
                             R"({"gems":-1})", R"({"credits":"-4321"})", R"({"credits":2.5})"}) {
    SCOPED_TRACE(player);
    answer("/hilo_complete", std::string(R"({"code":"success","player":)") + player + "}");
    // Known figures, so that a partly applied reply would show in the player or the header.
    data->player.credits = 900;
    data->player.gems = 12;
    hud->update_credit(900);
    auto g = play(100);
    const std::size_t resets = sent("/boost_update");
    tap(*take());
    advance(30000);
    EXPECT_EQ(sent("/hilo_complete"), 1u);
    EXPECT_EQ(data->player.credits, 900);
    EXPECT_EQ(data->player.gems, 12);
    EXPECT_EQ(hud->credit_text->text(), "900");
    EXPECT_EQ(sent("/boost_update"), resets) << "the game does not end";
    EXPECT_TRUE(take()->enabled());
    EXPECT_FALSE(g->removed());
    g->remove_self();
    // The check above expects exactly one complete per reply, so the log starts empty for the
    // next.
    net().clear_requests();
  }
}

// --- face draw -----------------------------------------------------------------------------

TEST(HiloDraw, RangesByVerdictAndGuess) {
  struct Case {
    int value, verdict, choice, low, high;
  };
  // A correct higher or a wrong lower guess calls for a card above the value, the other two for
  // one below: 7 gives 8 to 14 or 2 to 6. At the ends nothing is left, so 14 gives 15 to 14 and 2
  // gives 2 to 1, where low above high marks an empty range.
  const Case cases[] = {{7, 1, 1, 8, 14}, {7, 1, 2, 2, 6},    {7, 0, 1, 2, 6},
                        {7, 0, 2, 8, 14}, {14, 1, 1, 15, 14}, {2, 1, 2, 2, 1}};
  for (const Case& c : cases) {
    auto r = dialog::hilo_range(c.value, c.verdict, c.choice);
    EXPECT_EQ(r.low, c.low);
    EXPECT_EQ(r.high, c.high);
  }
}

TEST(HiloDraw, SeededGamesShowStrictFacesNeverTwice) {
  std::mt19937 rng(12345);
  std::bernoulli_distribution coin(0.5);
  int empty_ranges = 0;
  for (int game = 0; game < 2000; ++game) {
    std::vector<std::string> drawn;
    // The first card may be any value from 2 to 14. hilo_draw adds the face it picks to drawn,
    // which is how later draws avoid it.
    auto [value, suit] = dialog::hilo_draw({2, 14}, 0, drawn, rng);
    for (int place = 1; place <= 4; ++place) {
      const int verdict = coin(rng) ? 1 : 0, choice = coin(rng) ? 1 : 2;
      const auto range = dialog::hilo_range(value, verdict, choice);
      const int before = value;
      auto next = dialog::hilo_draw(range, value, drawn, rng);
      ASSERT_FALSE(next.second.empty());
      // An empty range cannot give a strictly higher or lower card, so those draws are counted
      // instead of compared.
      if (range.empty()) {
        ++empty_ranges;
      } else {
        // A range above begins at before + 1; one below begins at 2, which is not greater than
        // before.
        const bool above = range.low > before;
        EXPECT_TRUE(above ? next.first > before : next.first < before)
            << before << " -> " << next.first;
      }
      value = next.first;
      if (verdict == 0) break;
    }
    std::set<std::string> unique(drawn.begin(), drawn.end());
    EXPECT_EQ(unique.size(), drawn.size());
  }
  EXPECT_GT(empty_ranges, 0);  // the ends of the range were reached and drew a face
}

TEST(HiloDraw, EmptyRangeTakesTheSameValueThenTheNearest) {
  std::mt19937 rng(1);
  // Three of the four suits of 14 are gone, so the empty range 15 to 14 can still be met with the
  // value itself, as the spade. That draw is recorded too, and with all four used the next falls
  // to 13, the nearest value.
  std::vector<std::string> drawn{"14-club", "14-diamond", "14-heart"};
  auto face = dialog::hilo_draw({15, 14}, 14, drawn, rng);
  EXPECT_EQ(face.first, 14);
  EXPECT_EQ(face.second, "spade");
  face = dialog::hilo_draw({15, 14}, 14, drawn, rng);
  EXPECT_EQ(face.first, 13);
}

}  // namespace
