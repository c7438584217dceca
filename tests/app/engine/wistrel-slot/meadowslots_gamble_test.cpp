// meadowslots' card gamble over the slot scene, on the virtual clock: the card frames, the
// round-start join in both orders, the two-step reveal, the ten-round limit, BACK only after a
// won round, the hand-back, and a way out of every failed or unusable request.

#include <deque>

#include "engine/wistrel-slot/meadowslots/gamble/gui.hpp"
#include "engine/wistrel-slot/meadowslots/gamble/main.hpp"
#include "platform/device.hpp"
#include "wistrel_fixture.hpp"

namespace wistrel_test {
namespace {

namespace mg = ws::meadowslots::gamble;
using mg::main::Overlay;

// The win that opens the gamble is also the first round's wager, so the stakes and wins below are
// worked out from it.
constexpr std::int64_t kSpinWin = 50;

json card(const char* suite, int index) {
  return {{"suite", suite}, {"index", index}};
}

std::string begin_reply(std::int64_t credits, std::int64_t wager, const json& dealer) {
  return json{
      {"code", "success"}, {"player", {{"credits", credits}}}, {"wager", wager}, {"dealer", dealer}}
      .dump();
}

// The default hand holds one card of each suit, so a wrong suit offset shows up in the faces.
const json kHand = {card("s", 1), card("d", 7), card("c", 2), card("h", 10)};

std::string round_reply(std::int64_t credits, std::int64_t win, const json& cards = kHand) {
  return json{
      {"code", "success"}, {"player", {{"credits", credits}}}, {"cards", cards}, {"win", win}}
      .dump();
}

// [SECTION] the card frame rule -----------------------------------------------------------------

TEST(MeadowslotsGambleFrames, EachCardShowsItsFrameAndOddCardsTheFirst) {
  struct Case {
    json face;
    int frame;
  };
  const Case cases[] = {
      {card("d", 2), 1},
      {card("d", 1), 13},
      {card("h", 10), 22},
      {card("h", 13), 25},
      {card("c", 10), 35},
      {card("c", 12), 37},
      {card("c", 13), 38},
      {card("s", 1), 52},
      {card("x", 2), 1},  // any other letter is diamonds
      {card("x", 5), 4},
      {card("h", 14), 1},  // an index outside 1 to 13 is like a missing one
      {card("h", 0), 1},
      {card("s", -3), 1},
      {{{"suite", "s"}, {"index", "5"}}, 1},
      {{{"suite", 3}, {"index", 5}}, 1},
      {{{"index", 5}}, 1},
      {{{"suite", "s"}}, 1},
      {json(), 1},
  };
  for (const Case& c : cases) {
    // Names the card in the failure message, since the frame numbers alone would not tell which
    // case failed.
    SCOPED_TRACE(c.face.dump());
    EXPECT_EQ(mg::gui::card_frame(c.face), c.frame);
  }
}

// The time is that of the whole sequence in milliseconds, after the speed-up and the direction are
// taken into account. The loop count is passed through unchanged.
TEST(MeadowslotsGambleFrames, SpritesLastAsTheirFramesAndSpeedUpSay) {
  struct Case {
    const char* name;
    int loops, speed_up;
    mg::gui::Direction direction;
    double ms;
  };
  const Case cases[] = {
      {"woman", 0, 0, mg::gui::Direction::Forward, 1440},
      {"fan", 0, 20, mg::gui::Direction::Forward, 520},
      {"chest", 0, 0, mg::gui::Direction::Forward, 600},
      {"logo", 1, 0, mg::gui::Direction::Forward, 1200},
      {"left_card_go", 0, 0, mg::gui::Direction::Forward, 360},
      {"right_card_turn", 1, 20, mg::gui::Direction::Bounce, 440},
  };
  for (const Case& c : cases) {
    // Each name must exist in the configuration, because the result of find is dereferenced
    // straight away.
    SCOPED_TRACE(c.name);
    const auto s =
        mg::gui::Gui::sequence(*mg::config::find(c.name), c.loops, c.direction, c.speed_up);
    EXPECT_DOUBLE_EQ(s.time, c.ms);
    EXPECT_EQ(s.loop_count, c.loops);
  }
}

// [SECTION] the overlay over the slot scene -----------------------------------------------------

class MeadowslotsGamble : public WistrelTest {
 protected:
  void SetUp() override {
    WistrelTest::SetUp();
    // With the real scene registered, the slot offers its gamble button after a win.
    mg::main::register_scene();
    // Replies come from the queue first and from the default once it is empty. A test therefore
    // pushes only what it wants to differ; otherwise a begin leaves 950 credits with a wager of
    // 50, and a round pays 100.
    net().route("POST", "/gamble/begin", test_support::queued_replies(begins, [] {
                  return http::Reply::answer(begin_reply(950, kSpinWin, card("h", 7)));
                }));
    net().route("POST", "/gamble/round", test_support::queued_replies(rounds, [] {
                  return http::Reply::answer(round_reply(1050, 2 * kSpinWin));
                }));
  }

  // Enters the slot, wins a spin and opens the gamble; the first begin goes out at once.
  void open() {
    enter();
    // Code 0 with a win: a win inside a free-spin session would not bring the gamble button.
    answer(results(1000, 0, kSpinWin));
    tap_spin();
    advance(3000);
    ASSERT_TRUE(console().gamble_button->view->visible) << dump();
    tap(*console().gamble_button->view);
    advance(260);  // the 250 ms fade in
    ASSERT_TRUE(overlay()) << dump();
  }
  // Null once the overlay is gone, so the questions below test it first. The tap helpers do not,
  // and need an open overlay.
  const Overlay* overlay() const { return mg::main::running(); }
  std::size_t begins_sent() { return net().requests_to("/gamble/begin").size(); }
  std::size_t picks_sent() { return net().requests_to("/gamble/round").size(); }
  json begin_body(std::size_t i) {
    return json::parse(net().requests_to("/gamble/begin").at(i).body);
  }
  // True only when all four buttons exist, are visible and are still in the scene. Picking a card
  // resets them, so this turns false at once.
  bool choosing() const {
    const Overlay* o = overlay();
    if (!o) return false;
    for (const auto& b : o->card_buttons)
      if (!b || !b->visible || b->removed()) return false;
    return true;
  }
  // Waits until the four cards can be picked.
  void until_choosing() {
    ASSERT_TRUE(run_for([&] { return choosing(); })) << dump();
  }
  void pick(int position) {
    // Positions count from 1, as the request's choice does, while the array counts from 0.
    const auto& b = overlay()->card_buttons.at(static_cast<std::size_t>(position - 1));
    ASSERT_TRUE(b);
    tap(*b);
  }
  bool back_enabled() const { return overlay() && overlay()->back->enabled; }
  bool gamble_offered() const { return overlay() && overlay()->gamble->view->visible; }
  void tap_back() { tap(*overlay()->back->view); }
  void tap_gamble() { tap(*overlay()->gamble->view); }
  std::string counter() const { return overlay()->round_counter->text(); }
  std::string led(const std::unique_ptr<ws::meadowslots::lib::led::Led>& l) const {
    return l->bet_total_text->text();
  }
  // One round from the begin reply to its won display.
  void play_round(int position = 1) {
    until_choosing();
    pick(position);
    // Stops 20 ms after the result is shown. The other three cards may still be turning then, so a
    // test that needs the reveal finished waits another 1500 ms.
    advance(mg::main::kResultDelayMs + 20);
  }
  // The slot's flag falls as soon as the gamble is handed back, while the overlay stays a little
  // longer to fade out. Both must be over.
  bool closed() const { return !overlay() && !slot()->gamble_active; }

  // Filled by the tests after SetUp, as the routes read these queues at each request.
  std::deque<http::Reply> begins, rounds;
};

TEST_F(MeadowslotsGamble, ARoundDealsRevealsThePickedCardFirstAndOffersGambleAndBack) {
  begins.push_back(http::Reply::answer(begin_reply(950, kSpinWin, card("c", 10))));
  open();
  EXPECT_EQ(begins_sent(), 1u);
  EXPECT_EQ(begin_body(0)["round"], 1);
  EXPECT_FALSE(back_enabled());
  EXPECT_EQ(counter(), "1/10");
  // The begin reply: credits shown, the woman's loop, then the dealer's face and the stake.
  advance(20);
  EXPECT_EQ(led(overlay()->credits_led), "950");
  EXPECT_TRUE(overlay()->woman->is_playing());
  // The woman's loop lasts 1440 ms, so it is over by now.
  advance(1500);
  EXPECT_FALSE(overlay()->woman->is_playing());
  EXPECT_TRUE(overlay()->fan->visible);
  // The prize to win is twice the stake: 2 * 50 = 100.
  EXPECT_EQ(led(overlay()->to_win_led), "100");
  EXPECT_EQ(overlay()->stake_text->text(), "50");
  until_choosing();
  ASSERT_TRUE(overlay()->dealer_face);
  EXPECT_EQ(overlay()->dealer_face->sheet_frame(), 35) << "the ten of clubs";
  EXPECT_FALSE(back_enabled()) << "BACK waits for a won round";
  // A tap on the disabled button must neither close the overlay nor hand anything back.
  tap_back();
  EXPECT_TRUE(overlay());

  // Queued before the pick, because the request goes out within the tap.
  rounds.push_back(http::Reply::answer(round_reply(1050, 100)));
  pick(3);
  EXPECT_EQ(json::parse(net().requests_to("/gamble/round").at(0).body)["choice"], 3);
  for (const auto& b : overlay()->card_buttons) EXPECT_FALSE(b);
  advance(50);
  // A reference into the overlay, so it may be used only until BACK closes it further down.
  const auto& faces = overlay()->faces;
  ASSERT_TRUE(faces[0] && faces[1] && faces[2] && faces[3]);
  // The four faces follow from the default hand: ace of spades 39 + 13, seven of diamonds 6, two
  // of clubs 26 + 1, ten of hearts 13 + 9.
  EXPECT_EQ(faces[0]->sheet_frame(), 52);
  EXPECT_EQ(faces[1]->sheet_frame(), 6);
  EXPECT_EQ(faces[2]->sheet_frame(), 27);
  EXPECT_EQ(faces[3]->sheet_frame(), 22);
  // The picked card turns alone; the other three 200 ms after it stopped.
  ASSERT_TRUE(run_for([&] { return faces[2]->visible; }, 1000));
  EXPECT_FALSE(faces[0]->visible || faces[1]->visible || faces[3]->visible);
  EXPECT_FALSE(back_enabled()) << "still revealing";
  advance(mg::main::kResultDelayMs);
  EXPECT_TRUE(back_enabled());
  EXPECT_TRUE(gamble_offered());
  EXPECT_EQ(led(overlay()->win_led), "100");
  EXPECT_EQ(led(overlay()->credits_led), "1050");
  EXPECT_EQ(led(overlay()->to_win_led), "");
  advance(1500);
  EXPECT_TRUE(faces[0]->visible && faces[1]->visible && faces[3]->visible);

  // BACK collects at once with the round's reply.
  tap_back();
  // The slot has the result at once; the 600 ms that follow are for the overlay to fade out.
  EXPECT_FALSE(slot()->gamble_active);
  advance(600);
  EXPECT_TRUE(closed());
  EXPECT_EQ(led_text(*console().win_widget), "100");
  EXPECT_EQ(data->player.credits, 1050);
}

// After a loss there is nothing to choose, so neither button appears and the round ends by itself
// after kFinishDelayMs. The slot's win display falls from 50 to 0, because that win was the wager.
TEST_F(MeadowslotsGamble, ALossInRoundOneIsHandedBackAndFinishesOnce) {
  rounds.push_back(http::Reply::answer(round_reply(950, 0)));
  open();
  play_round(2);
  EXPECT_FALSE(back_enabled());
  EXPECT_FALSE(gamble_offered());
  EXPECT_EQ(led(overlay()->win_led), "");
  EXPECT_EQ(led(overlay()->credits_led), "950");
  advance(mg::main::kFinishDelayMs);
  EXPECT_FALSE(slot()->gamble_active);
  advance(600);
  EXPECT_TRUE(closed());
  EXPECT_EQ(led_text(*console().win_widget), "0");
  EXPECT_EQ(data->player.credits, 950);
  EXPECT_TRUE(slot()->gamble_result.is_null()) << "taken by the scene";
}

TEST_F(MeadowslotsGamble, TheCounterShowsTheNextRoundBeforeItsReplyAndTheLedsKeepTheLast) {
  open();
  play_round();
  ASSERT_TRUE(gamble_offered());
  // The reply is held back for 800 ms, which leaves a gap in which the counter already says 2/10
  // while the credits and the win still show round 1.
  begins.push_back(http::Reply::answer(begin_reply(950, 100, card("s", 3))).after(800));
  tap_gamble();
  EXPECT_EQ(counter(), "2/10");
  EXPECT_FALSE(back_enabled());
  EXPECT_FALSE(gamble_offered());
  EXPECT_EQ(begins_sent(), 2u);
  EXPECT_EQ(begin_body(1)["round"], 2);
  advance(400);
  EXPECT_EQ(led(overlay()->credits_led), "1050");
  EXPECT_EQ(led(overlay()->win_led), "100");
  // 900 ms after the press the reply is in: the credits show the new stake taken off, and the old
  // win is cleared.
  advance(500);
  EXPECT_EQ(led(overlay()->credits_led), "950");
  EXPECT_EQ(led(overlay()->win_led), "");
}

// When the round's opening starts, and how often, for a begin reply delayed by `reply_ms`.
struct Opening {
  double at = -1;
  int starts = 0;
};

class MeadowslotsGambleJoin : public MeadowslotsGamble,
                              public ::testing::WithParamInterface<double> {};

TEST_P(MeadowslotsGambleJoin, TheNextRoundOpensOnceWhenBothItsReplyAndTheOldCardsAreIn) {
  const double reply_ms = GetParam();
  open();
  play_round();
  advance(1500);  // the reveal is over
  // Pushed only now, since the first round has already used its own begin reply and this one must
  // answer the second.
  begins.push_back(http::Reply::answer(begin_reply(950, 100, card("s", 3))).after(reply_ms));
  const double pressed = now();
  tap_gamble();
  Opening o;
  bool was = false;
  // Nine seconds are enough for the later case too: a reply after 3000 ms, the opening and the
  // deal.
  for (int t = 0; t < 900; ++t) {
    advance(10);
    const bool playing = overlay()->woman->is_playing();
    // Counts only the change from still to playing, so a long animation is one start and an
    // opening run twice would be two.
    if (playing && !was) {
      ++o.starts;
      if (o.at < 0) o.at = now() - pressed;
    }
    was = playing;
  }
  // The old cards turn down (400 ms) and fly out (1200 ms): the first is gone at 1600 ms.
  const double cards_gone = 400 + 1200;
  EXPECT_EQ(o.starts, 1);
  // The later of the two events decides. A reply after 300 ms waits for the cards until 1600 ms;
  // one after 3000 ms finds them long gone and opens the round itself.
  EXPECT_NEAR(o.at, std::max(reply_ms, cards_gone), 60);
  EXPECT_EQ(overlay()->stake_text->text(), "100") << "the round-2 reply's stake";
  EXPECT_EQ(led(overlay()->to_win_led), "200");
  EXPECT_TRUE(choosing());
}

// One reply lands before the old cards are gone and one after, so each side of the join is the
// last to arrive once.
INSTANTIATE_TEST_SUITE_P(BothOrders, MeadowslotsGambleJoin, ::testing::Values(300.0, 3000.0));

TEST_F(MeadowslotsGamble, TenWonRoundsFinishByThemselvesWithNoEleventhBegin) {
  open();
  for (int r = 1; r <= 10; ++r) {
    SCOPED_TRACE(r);
    // The wager doubles each round: 50 in the first, 100 in the second and 25600 in the tenth,
    // whose win is 51200.
    const std::int64_t wager = kSpinWin << (r - 1);
    // The first round was begun by open with the default reply; only the later ones need a reply
    // and a press.
    if (r > 1) {
      begins.push_back(http::Reply::answer(begin_reply(950, wager, card("h", 2))));
      ASSERT_TRUE(gamble_offered());
      EXPECT_TRUE(back_enabled());
      tap_gamble();
    }
    EXPECT_EQ(counter(), std::to_string(r) + "/10");
    rounds.push_back(http::Reply::answer(round_reply(1000 + wager, 2 * wager)));
    play_round();
    // After the tenth round this wait also runs past the finish delay, so the gamble has ended
    // when the loop does.
    advance(1500);
  }
  EXPECT_FALSE(slot()->gamble_active) << "the tenth win finishes 1200 ms after it shows";
  advance(600);
  EXPECT_TRUE(closed());
  EXPECT_EQ(begins_sent(), 10u);
  EXPECT_EQ(led_text(*console().win_widget), std::to_string(2 * (kSpinWin << 9)));
}

// Where the test before lets the tenth win run through, this one stops in between, while the
// result shows and the finish is still pending.
TEST_F(MeadowslotsGamble, ATenthWinOffersNeitherButtonAndFinishesLater) {
  open();
  for (int r = 1; r <= 9; ++r) {
    play_round();
    advance(1500);
    begins.push_back(http::Reply::answer(begin_reply(950, 100, card("h", 2))));
    tap_gamble();
  }
  ASSERT_EQ(counter(), "10/10");
  play_round();
  EXPECT_FALSE(back_enabled());
  EXPECT_FALSE(gamble_offered());
  // The button is hidden now, and a tap on its place must not send an eleventh begin.
  tap(*overlay()->gamble->view);
  EXPECT_EQ(begins_sent(), 10u);
  // Checks both sides of the finish: still active just under 100 ms before it, and over once the
  // next 200 ms have passed.
  advance(mg::main::kFinishDelayMs - 100);
  EXPECT_TRUE(slot()->gamble_active);
  advance(200);
  EXPECT_FALSE(slot()->gamble_active);
}

// [SECTION] failures ----------------------------------------------------------------------------

TEST_F(MeadowslotsGamble, AFailedFirstBeginOffersBackWithNothingAndGambleAgain) {
  begins.push_back(http::Reply::refuse());
  begins.push_back(http::Reply::refuse());
  begins.push_back(http::Reply::refuse());
  begins.push_back(http::Reply::refuse());
  open();
  ASSERT_TRUE(run_for([&] { return back_enabled(); }, 60000)) << dump();
  EXPECT_TRUE(gamble_offered()) << "GAMBLE sends the begin again";
  // The button fades in first; the tap waits until that is done.
  advance(mg::main::kGambleFadeInMs);
  const std::size_t sent = begins_sent();
  tap_gamble();
  EXPECT_EQ(begins_sent(), sent + 1);
  EXPECT_FALSE(back_enabled());
  until_choosing();
  // The repeated begin still belongs to round 1, so a failure does not use up one of the ten
  // rounds.
  EXPECT_EQ(counter(), "1/10");
}

// With no begin reply there is nothing to hand back, so the credits and the spin's win of 50 must
// stay as they were.
TEST_F(MeadowslotsGamble, BackAfterAFailedFirstBeginLeavesTheSceneAsItWas) {
  for (int i = 0; i < 4; ++i) begins.push_back(http::Reply::refuse());
  open();
  ASSERT_TRUE(run_for([&] { return back_enabled(); }, 60000));
  const std::int64_t credits = data->player.credits;
  tap_back();
  advance(600);
  EXPECT_TRUE(closed());
  EXPECT_EQ(data->player.credits, credits);
  EXPECT_EQ(led_text(*console().win_widget), std::to_string(kSpinWin));
}

// Here the begin went through and only the pick failed. The begin's reply is the last good one, so
// its credits of 950 are what the slot takes over.
TEST_F(MeadowslotsGamble, BackAfterAFailedPickHandsTheBeginReplyBack) {
  for (int i = 0; i < 4; ++i) rounds.push_back(http::Reply::refuse());
  open();
  until_choosing();
  pick(2);
  ASSERT_TRUE(run_for([&] { return back_enabled(); }, 60000));
  tap_back();
  advance(600);
  EXPECT_TRUE(closed());
  // The begin took the win as its wager: the server gives a round never picked back later.
  EXPECT_EQ(data->player.credits, 950);
  EXPECT_EQ(led_text(*console().win_widget), "0");
}

TEST_F(MeadowslotsGamble, AFailedPickBringsTheCardsBackForAnotherPick) {
  for (int i = 0; i < 4; ++i) rounds.push_back(http::Reply::refuse());
  open();
  until_choosing();
  pick(2);
  ASSERT_TRUE(run_for([&] { return back_enabled(); }, 60000));
  EXPECT_TRUE(choosing()) << "the cards can be picked again";
  // Drops any refusal still queued, so that the second pick meets the good reply.
  rounds.clear();
  rounds.push_back(http::Reply::answer(round_reply(1050, 100)));
  const std::size_t sent = picks_sent();
  pick(4);
  // Exactly one more request: the second pick goes out at once and without a leftover repeat of
  // the first.
  EXPECT_EQ(picks_sent(), sent + 1);
  EXPECT_FALSE(back_enabled());
  advance(mg::main::kResultDelayMs + 20);
  EXPECT_TRUE(back_enabled());
  EXPECT_EQ(led(overlay()->win_led), "100");
}

// The counter already moved to 2/10 at the press, but the last good reply is still that of round
// 1, so BACK collects its win of 100 and its 1050 credits.
TEST_F(MeadowslotsGamble, AFailedSecondBeginOffersBackWithTheLastWin) {
  open();
  play_round();
  for (int i = 0; i < 4; ++i) begins.push_back(http::Reply::refuse());
  tap_gamble();
  ASSERT_TRUE(run_for([&] { return back_enabled(); }, 60000));
  EXPECT_TRUE(gamble_offered());
  EXPECT_EQ(counter(), "2/10");
  tap_back();
  advance(600);
  EXPECT_TRUE(closed());
  EXPECT_EQ(led_text(*console().win_widget), "100") << "round 1's win";
  EXPECT_EQ(data->player.credits, 1050);
}

// The bad replies that carry a player all give 1 credit, a figure used nowhere else here. If it
// turns up on the display or in the player's data, part of a refused reply was applied.
TEST_F(MeadowslotsGamble, UnusableRepliesTakeTheWayOutAndNothingOfThemIsApplied) {
  struct Case {
    const char* what;
    bool begin;  // the begin's reply, else the pick's
    std::string body;
  };
  // A good begin reply with only the dealer taken out, so that nothing else can be the reason for
  // refusing it.
  json no_dealer = json::parse(begin_reply(1, 50, card("h", 7)));
  no_dealer.erase("dealer");
  const Case cases[] = {
      {"a begin without dealer", true, no_dealer.dump()},
      {"a begin not JSON", true, "<html>busy</html>"},
      {"a begin with a text wager", true,
       R"({"code":"success","player":{"credits":1},"wager":"50","dealer":{"suite":"h","index":7}})"},
      {"three cards", false,
       round_reply(1, 100, json::array({card("s", 1), card("d", 7), card("c", 2)}))},
      {"a text win", false,
       R"({"code":"success","player":{"credits":1},"cards":[{},{},{},{}],"win":"100"})"},
      {"a pick not JSON", false, "{\"code\":"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replies and requests left over from the case before would otherwise answer or be counted in
    // this one.
    begins.clear();
    rounds.clear();
    net().clear_requests();
    if (c.begin)
      begins.push_back(http::Reply::answer(c.body));
    else
      rounds.push_back(http::Reply::answer(c.body));
    open();
    if (!c.begin) {
      until_choosing();
      pick(1);
    }
    ASSERT_TRUE(run_for([&] { return back_enabled(); }, 60000)) << "a way out";
    EXPECT_NE(led(overlay()->credits_led), "1") << "nothing of the reply shown";
    if (c.begin) {
      // A refused begin leaves no result at all, and the opening must not start.
      EXPECT_TRUE(overlay()->data.result.is_null());
      EXPECT_FALSE(overlay()->woman->is_playing());
      EXPECT_TRUE(gamble_offered());
    } else {
      // After a refused pick the begin's reply is still the stored result; it has no cards, so
      // their absence shows that the pick's reply was not merged in. The player can pick again.
      EXPECT_FALSE(overlay()->data.result.contains("cards"));
      EXPECT_TRUE(choosing());
    }
    const std::int64_t credits = data->player.credits;
    tap_back();
    advance(600);
    EXPECT_TRUE(closed());
    EXPECT_NE(data->player.credits, 1);
    // Only a refused begin must leave the credits alone. After a refused pick the begin's own
    // reply is handed back, and its credits may differ from those before.
    if (c.begin) {
      EXPECT_EQ(data->player.credits, credits);
    }
    // Gives any forgotten timer or repeat the time to fire after the close.
    advance(5000);
    EXPECT_TRUE(closed()) << "nothing more runs";
    platform::scenes().drop_all();
    advance(100);
  }
}

TEST_F(MeadowslotsGamble, TheOverlaysSoundsAreFreedWhenItCloses) {
  rounds.push_back(http::Reply::answer(round_reply(950, 0)));
  open();
  // The two handles are kept past the overlay's end so that the sounds can still be asked. They
  // must be unloaded by the closing itself, even though someone still holds them.
  const platform::audio::SoundPtr win = overlay()->configuration().audio.gamble_win;
  const platform::audio::SoundPtr go = overlay()->configuration().audio.gamble_card_go;
  // Without this check a sound that never loaded would pass the test below.
  ASSERT_TRUE(win && win->loaded());
  play_round();
  advance(mg::main::kFinishDelayMs + 600);
  ASSERT_TRUE(closed());
  EXPECT_FALSE(win->loaded());
  EXPECT_FALSE(go->loaded());
}

TEST_F(MeadowslotsGamble, TheFiguresFollowTheDeviceModel) {
  struct Case {
    const char* model;
    float x, y;
  };
  const Case cases[] = {
      {"iPad", 49.f / 60, 0.875f}, {"Galaxy Tab", 0.925f, 0.8f}, {"Pixel 7", 29.f / 30, 0.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    platform::device::DeviceOptions device;
    device.model = c.model;
    // Set before the overlay opens, as its layers are measured right after opening. The card layer
    // keeps 0.8 on all three models and only the figures' layer differs.
    platform::device::configure(device);
    open();
    EXPECT_FLOAT_EQ(overlay()->animation_layer->x_scale, c.x);
    EXPECT_FLOAT_EQ(overlay()->animation_layer->y_scale, c.y);
    EXPECT_FLOAT_EQ(overlay()->card_layer->x_scale, 0.8f);
    platform::scenes().drop_all();
    advance(100);
  }
  // The device options are global, so the default is put back for the tests that follow.
  platform::device::configure({});
}

TEST_F(MeadowslotsGamble, TheLogoRunsAgainEveryFourSeconds) {
  open();
  // The logo runs again every 4000 ms.
  advance(1300);
  // One run of the logo takes 1200 ms, so after 1300 ms it has to stand still.
  EXPECT_FALSE(overlay()->logo->is_playing());
  // Opening already used 260 ms and the wait above 1300, so another 2460 ms lands 20 ms after the
  // 4000 ms mark, just into the second run.
  advance(4000 - 1300 - 260 + 20);
  EXPECT_TRUE(overlay()->logo->is_playing());
}

}  // namespace
}  // namespace wistrel_test
