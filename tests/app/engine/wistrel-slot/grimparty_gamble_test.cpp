// grimparty's red-or-black gamble over the animated slot scene, on the virtual clock: GAMBLE
// after a won spin opens it; guesses go to the server one at a time; the drawn suits fill the
// history the scene keeps between openings; right guesses go on to the tenth, a wrong one or
// BACK ends it once; a failed or unusable reply gives every button back; the last reply is
// handed to the scene once.

#include <optional>

#include "engine/game_core/overlay.hpp"
#include "engine/game_core/red_black.hpp"
#include "engine/wistrel-slot/grimparty/gamble/gui.hpp"
#include "engine/wistrel-slot/grimparty/gamble/lib/button.hpp"
#include "engine/wistrel-slot/grimparty/gamble/main.hpp"
#include "grimparty_fixture.hpp"
#include "platform/standin.hpp"

namespace wistrel_test {
namespace {

namespace gm = ws::grimparty::gamble::main;
namespace rb = app::engine::game_core::red_black;
using gm::Stage;

// These tests gamble a won spin round by round against replies queued in advance, then check the
// overlay, the scene's history and the player's credits. A round test opens the overlay, takes the
// stake and credits from the finished spin, queues a reply, taps a colour and moves the virtual
// clock. The order matters: the stake must be read after the spin and the reply queued before the
// tap that sends the request. The fixture keeps its own running stake and credits, which fill the
// replies and also serve as the expected values. A second fixture opens the overlay directly to
// count how often it reports its end.
constexpr std::int64_t kSpinWin = 50;

// A usable reply carries the suit twice, at the top level and in the dealer's card, and the
// credits as a new total, not a change. The failure cases start from this shape and break it one
// part at a time.
json round_reply(std::int64_t win, const std::string& suite, std::int64_t credits) {
  return {{"code", "success"},
          {"win", win},
          {"suite", suite},
          {"dealer", {{"suite", suite}, {"index", 7}}},
          {"player", {{"credits", credits}}}};
}

class GrimpartyGamble : public GrimpartyTest {
 protected:
  // The route is set after the base fixture is ready and while the queue is still empty. Tests
  // push their replies later, so the route has to read this same deque when a request comes.
  void SetUp() override {
    GrimpartyTest::SetUp();
    net().route("POST", "/the-red-and-the-black/play", test_support::queued_replies(rounds, [] {
                  return http::Reply::answer(R"({"code":"error","message":"no stake"})");
                }));
  }

  // Null while no gamble is open, so tests use it both to reach the overlay and to check that it
  // has gone.
  const gm::Gamble* gamble() const { return gm::running(); }
  // A won spin, then GAMBLE: the overlay open and faded in.
  void open_after_win(std::int64_t win = kSpinWin) {
    // A second opening in one test keeps the scene that is already there. Entering again would
    // replace the scene whose history the test wants to see survive.
    if (!slot()) enter();
    // A fatal assertion inside a helper returns from that helper only, so the failure has to be
    // asked for before going on with a scene that may not exist.
    if (HasFatalFailure()) return;
    answer_win(win);
    spin_to_end();
    ASSERT_TRUE(console().gamble_button->view->visible) << "GAMBLE after a won spin";
    tap(*console().gamble_button->view);
    advance(300);
    ASSERT_TRUE(gamble()) << dump();
    ASSERT_EQ(gamble()->stage, Stage::Choosing);
  }
  // Queues one server answer and moves the expected stake and credits along with it. A win above
  // zero is a right guess and must be twice the current stake for the credits to add up; zero is a
  // wrong guess.
  void queue_round(std::int64_t win, const std::string& suite) {
    // The spin's win is already in the credits, so a right guess adds only the stake again and a
    // wrong one takes it away. From 1050 with 50 at stake, a win of 100 gives 1100, and a loss
    // after that gives 1000. This must run before stake_ is replaced, because the loss uses the
    // old stake.
    credits_ += win > 0 ? win / 2 : -stake_;
    stake_ = win;
    rounds.push_back(http::Reply::answer(round_reply(win, suite, credits_).dump()));
  }
  // The stake and credits the next queued rounds start from.
  void stake_from_spin() {
    // Needs a finished spin, since the result is dereferenced. Call it again after every new spin,
    // or the next replies go on doubling the stake of the gamble before.
    stake_ = slot()->result->win;
    credits_ = data->player.credits;
  }
  void tap_red() { tap(*gamble()->red->button->view); }
  void tap_black() { tap(*gamble()->black->button->view); }
  void tap_back() { tap(*gamble()->back->view); }
  // A guess, its reply and the right guess's pause to the next round.
  void right_round(const std::string& suite, bool red = true) {
    // The reply's win makes the guess right, not the suit against the colour: the history test
    // draws "c" on a red tap and still goes on to the next round.
    queue_round(2 * stake_, suite);
    red ? tap_red() : tap_black();
    // The extra 20 ms cover the reply's arrival and take the clock past both pauses, so the next
    // round accepts a tap.
    advance(rb::kRevealMs + rb::kNextRoundMs + 20);
  }
  bool all_enabled() const {
    const gm::Gamble& g = *gamble();
    return g.red->button->enabled && g.black->button->enabled && g.back->enabled;
  }
  // Not the opposite of all_enabled(): while a wrong guess waits, BACK is on and both colours are
  // off, so both helpers return false.
  bool none_enabled() const {
    const gm::Gamble& g = *gamble();
    return !g.red->button->enabled && !g.black->button->enabled && !g.back->enabled;
  }
  // What the six history slots show: a suit's face frame, or 0 for a back.
  std::vector<int> slots() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < gm::kHistorySlots; ++i) {
      const auto& face = gamble()->history_faces[i];
      const auto& back = gamble()->history_backs[i];
      // Exactly one of the two images may show in a slot. Sheet frames count from 1, which leaves
      // 0 free to stand for a back.
      EXPECT_NE(face->visible, back->visible);
      out.push_back(face->visible ? face->sheet_frame() : 0);
    }
    return out;
  }
  // Bodies come in the order they were sent and pile up over a whole test unless the requests are
  // cleared.
  std::vector<json> round_bodies() {
    std::vector<json> out;
    for (const auto& r : net().requests_to("/the-red-and-the-black/play"))
      out.push_back(json::parse(r.body));
    return out;
  }
  std::string console_win() const { return led_text(*console().win_widget); }

  std::deque<http::Reply> rounds;
  // What the server would hold after all queued rounds. It runs ahead of data->player, which
  // changes only when the gamble closes.
  std::int64_t stake_ = 0, credits_ = 0;
};

// [SECTION] opening and leaving ---------------------------------------------------------------

TEST_F(GrimpartyGamble, BackBeforeAGuessChangesNothing) {
  open_after_win();
  // Read after the spin, so the win of 50 is already in it and leaving without a guess must not
  // pay it again.
  const std::int64_t credits = data->player.credits;
  const gm::Gamble& g = *gamble();
  EXPECT_EQ(g.round_text->text(), "1/10");
  EXPECT_EQ(led_text(*g.win), "50");
  EXPECT_EQ(g.round_bet->text(), "50");
  EXPECT_EQ(led_text(*g.gamble_to_win), "100");
  EXPECT_EQ(led_text(*g.credits), std::to_string(credits));
  EXPECT_EQ(slots(), std::vector<int>(6, 0)) << "a first opening shows six backs";
  EXPECT_TRUE(g.card_back->visible);
  EXPECT_FALSE(g.card_face->visible);
  EXPECT_TRUE(all_enabled());
  // The history starts as an empty array, not as null, so both properties are checked.
  EXPECT_TRUE(slot()->gamble_history.is_array() && slot()->gamble_history.empty());

  tap_back();
  advance(600);
  EXPECT_FALSE(gamble());
  EXPECT_FALSE(slot()->gamble_active);
  // With no reply there is no result to hand over, and that is why the credits and the console's
  // win stay as the spin left them.
  EXPECT_TRUE(slot()->gamble_result.is_null());
  EXPECT_EQ(data->player.credits, credits);
  EXPECT_EQ(console_win(), "50");
  EXPECT_TRUE(slot()->gamble_history.empty()) << "no reply, no history";
  EXPECT_TRUE(net().requests_to("/the-red-and-the-black/play").empty());
  // Opening the gamble uses up the offer: the same win cannot be gambled again after BACK.
  EXPECT_FALSE(console().gamble_button->view->visible);
}

TEST_F(GrimpartyGamble, TheLogoRunsItsNineteenFramesOnceAndAgainEveryFourSeconds) {
  open_after_win();
  const auto& logo = *gamble()->logo;
  EXPECT_EQ(logo.num_frames(), 19);
  EXPECT_TRUE(logo.is_playing());
  // One pass takes 19 * 60 = 1140 ms. Opening has already used 300 ms, so the clock now stands at
  // 1540 ms, well after the pass and well before the next one.
  advance(19 * 60 + 100);
  EXPECT_FALSE(logo.is_playing()) << "one pass of 60 ms a frame";
  EXPECT_EQ(logo.frame(), 19);
  // 300 + 1240 + 2510 = 4050 ms since the opening, 50 ms into the second pass. The logo should
  // still be near its first frame, and the bound of 5 below leaves room for timer steps.
  advance(4000 - 19 * 60 - 100 - 300 + 50);  // 4000 ms after the overlay was made
  EXPECT_TRUE(logo.is_playing());
  EXPECT_LT(logo.frame(), 5);
}

TEST_F(GrimpartyGamble, TheGamblesMusicTakesTheScenesChannelUntilItCloses) {
  open_after_win();
  const int channel = slot()->background_channel;
  ASSERT_NE(channel, 0);
  const auto sound = platform::audio::channel_sound(channel);
  ASSERT_TRUE(sound);
  EXPECT_TRUE(sound->name().ends_with("grimparty/gamble/audio/gamble_background.mp3"))
      << sound->name();
  tap_back();
  advance(600);
  const auto back = platform::audio::channel_sound(slot()->background_channel);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->name().ends_with("grimparty/audio/intro.mp3")) << back->name();
  // The channel number may be given to the intro music after the close, so an active channel alone
  // proves nothing. Only the gamble's own sound still playing there would be a failure.
  EXPECT_FALSE(platform::audio::is_channel_active(channel) &&
               platform::audio::channel_sound(channel) == sound);
}

TEST_F(GrimpartyGamble, TwoRightGuessesThenBackHandTheLastReplyToTheSceneOnce) {
  open_after_win();
  stake_from_spin();
  right_round("h");
  EXPECT_EQ(gamble()->round_text->text(), "2/10");
  EXPECT_EQ(led_text(*gamble()->win), "100");
  EXPECT_EQ(led_text(*gamble()->gamble_to_win), "200");
  EXPECT_EQ(led_text(*gamble()->credits), std::to_string(credits_));
  EXPECT_TRUE(all_enabled());
  right_round("c", false);
  EXPECT_EQ(gamble()->round_text->text(), "3/10");
  // The stake went from 50 to 100 to 200, so the credits expected here are 50 + 100 above those
  // after the spin.
  const std::int64_t last_credits = credits_;
  EXPECT_NE(data->player.credits, last_credits) << "the overlay applies nothing itself";
  tap_back();
  advance(600);
  EXPECT_FALSE(gamble());
  EXPECT_EQ(data->player.credits, last_credits);
  EXPECT_EQ(console_win(), "200");
  const auto bodies = round_bodies();
  ASSERT_EQ(bodies.size(), 2u);
  // The round number counts from 1 and goes up with each right guess; the choice is the colour
  // tapped, sent as a lower-case word.
  EXPECT_EQ(bodies[0], (json{{"id", "dev-wistrel"}, {"round", 1}, {"choice", "red"}}));
  EXPECT_EQ(bodies[1], (json{{"id", "dev-wistrel"}, {"round", 2}, {"choice", "black"}}));
}

// [SECTION] the history ---------------------------------------------------------------------

TEST_F(GrimpartyGamble, TheHistoryOutlivesAnOpeningAndASeventhDrawPushesTheOldestOut) {
  open_after_win();
  stake_from_spin();
  // Draws go to the front of the history, so h, d, c is kept as c, d, h.
  for (const char* s : {"h", "d", "c"}) right_round(s);
  EXPECT_EQ(slot()->gamble_history, (json{"c", "d", "h"}));
  tap_back();
  advance(600);

  open_after_win();
  EXPECT_EQ(slots(), (std::vector<int>{0, 1, 2, 3, 0, 0}))
      << "a back in slot 1, the three suits most recent first, backs after";
  // The second spin won 50 again. Without this, stake_ would still be 400 from the three doublings
  // of the first gamble.
  stake_from_spin();
  for (const char* s : {"s", "h", "d"}) right_round(s);
  EXPECT_EQ(slot()->gamble_history, (json{"d", "h", "s", "c", "d", "h"}));
  // The seventh draw: the first "h" drops out.
  queue_round(2 * stake_, "c");
  tap_red();
  // Ten milliseconds are enough for the reply but not for the reveal's pause: the history has to
  // change as soon as the card is drawn.
  advance(10);
  EXPECT_EQ(slot()->gamble_history, (json{"c", "d", "h", "s", "c", "d"}));
  // The new card takes the first slot, which was a back on opening, so six draws now fill all six
  // slots. The letters c, d, h, s, c, d read as frames 1, 2, 3, 4, 1, 2.
  EXPECT_EQ(slots(), (std::vector<int>{1, 2, 3, 4, 1, 2}));
}

TEST_F(GrimpartyGamble, EachSuitLetterShowsItsFaceAndAnyOtherTheSpades) {
  open_after_win();
  stake_from_spin();
  // Five right guesses in one gamble stay below the tenth, which would end it before the last suit
  // was checked.
  const std::pair<const char*, int> cases[] = {{"c", 1}, {"d", 2}, {"h", 3}, {"s", 4}, {"x", 4}};
  for (const auto& [suite, frame] : cases) {
    SCOPED_TRACE(suite);
    queue_round(2 * stake_, suite);
    tap_red();
    advance(10);
    ASSERT_EQ(gamble()->stage, Stage::Revealed);
    EXPECT_TRUE(gamble()->card_face->visible);
    EXPECT_FALSE(gamble()->card_back->visible);
    EXPECT_EQ(gamble()->card_face->sheet_frame(), frame);
    EXPECT_EQ(slots().front(), frame);
    advance(rb::kRevealMs + rb::kNextRoundMs);
    EXPECT_FALSE(gamble()->card_face->visible) << "the next round turns the card over";
  }
}

// [SECTION] the end of a gamble -------------------------------------------------------------

TEST_F(GrimpartyGamble, TenRightGuessesFinishByThemselves) {
  // A stake of 1 makes the doubling easy to read: nine right guesses reach 512 and the tenth
  // reaches 1024, the win checked at the end.
  open_after_win(1);
  stake_from_spin();
  for (int round = 1; round <= 9; ++round) right_round("h");
  queue_round(2 * stake_, "d");
  tap_red();
  advance(10);
  EXPECT_TRUE(none_enabled()) << "BACK stays off from the tenth guess on";
  // This stops 40 ms before the pauses run out, and the next step goes 60 ms past them. The
  // buttons are thus checked right up to the moment the gamble finishes by itself.
  advance(rb::kRevealMs + rb::kNextRoundMs - 50);
  ASSERT_TRUE(gamble());
  EXPECT_TRUE(none_enabled());
  advance(100);
  EXPECT_EQ(gamble()->stage, Stage::Finished);
  advance(600);
  EXPECT_FALSE(gamble());
  EXPECT_EQ(round_bodies().size(), 10u) << "no eleventh guess";
  EXPECT_EQ(round_bodies().back()["round"], 10);
  EXPECT_EQ(data->player.credits, credits_);
  EXPECT_EQ(console_win(), "1024");
}

// The overlay opened over the scene with a handler that counts its calls.
class GrimpartyGambleAlone : public GrimpartyGamble {
 protected:
  // Opens the overlay without the GAMBLE button, so that the finish calls this test's handler. The
  // handler does nothing but count, which makes a second finish visible as a count of 2.
  void open_counting() {
    enter();
    if (HasFatalFailure()) return;
    answer_win(kSpinWin);
    spin_to_end();
    ws::main::GambleParams params{1, [this] { ++completions; }, slot(), slot()->config_ptr.get()};
    ASSERT_TRUE(app::engine::game_core::overlay::open(gm::kSceneName, params, 0));
    advance(20);
    ASSERT_TRUE(gamble());
    stake_from_spin();
  }
  int completions = 0;
};

// BACK and the timer both lead to the finish. The tap comes while the timer still has nearly all
// of kWrongMs to run, so the later advance passes its due time and would show a second call.
TEST_F(GrimpartyGambleAlone, BackDuringTheWrongGuessWaitFinishesOnce) {
  open_counting();
  queue_round(0, "s");
  tap_red();
  advance(rb::kRevealMs + 10);
  ASSERT_EQ(gamble()->stage, Stage::Wrong);
  EXPECT_EQ(led_text(*gamble()->win), "");
  EXPECT_EQ(led_text(*gamble()->gamble_to_win), "");
  EXPECT_EQ(gamble()->round_bet->text(), "");
  EXPECT_EQ(led_text(*gamble()->credits), std::to_string(credits_));
  EXPECT_FALSE(gamble()->red->button->enabled);
  EXPECT_FALSE(gamble()->black->button->enabled);
  ASSERT_TRUE(gamble()->back->enabled);
  tap_back();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(slot()->gamble_result["win"], 0);
  advance(gm::kWrongMs + 100);
  EXPECT_EQ(completions, 1) << "the timed finish does nothing";
}

TEST_F(GrimpartyGambleAlone, AWrongGuessFinishesAfterItsPause) {
  open_counting();
  queue_round(0, "c");
  tap_black();
  // Stops 20 ms before the end of both pauses, and the next step ends 20 ms after it, so the
  // finish can be neither early nor late.
  advance(rb::kRevealMs + gm::kWrongMs - 20);
  EXPECT_EQ(completions, 0);
  advance(40);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(slot()->gamble_result["player"]["credits"], credits_);
}

TEST_F(GrimpartyGamble, AfterAWrongGuessTheConsoleShowsItsWinOfNothing) {
  open_after_win();
  stake_from_spin();
  queue_round(0, "c");
  tap_red();
  advance(rb::kRevealMs + gm::kWrongMs + 600);
  EXPECT_FALSE(gamble());
  // A lost gamble replaces the spin's 50 with a shown zero, not with a blank, and the credits drop
  // by the stake.
  EXPECT_EQ(console_win(), "0");
  EXPECT_EQ(data->player.credits, credits_);
}

// [SECTION] failures ------------------------------------------------------------------------

TEST_F(GrimpartyGamble, AFailedOrUnusableReplyGivesEveryButtonBackAndNothingIsAppliedTwice) {
  // The base reply would be accepted as it stands. Each copy spoils one thing, so a refusal can
  // only come from that part.
  const json good = round_reply(100, "h", 0);
  json no_dealer = good;
  no_dealer.erase("dealer");
  json text_win = good;
  text_win["win"] = "100";
  json three_cards = good;
  three_cards.erase("dealer");
  three_cards["cards"] = json::array({{{"suite", "h"}, {"index", 2}},
                                      {{"suite", "d"}, {"index", 3}},
                                      {{"suite", "c"}, {"index", 4}}});
  json bad_player = good;
  // Win and dealer are still good here: a bad player must reject the whole reply, before the card
  // is drawn or the round moves on.
  bad_player["player"]["credits"] = -5;
  struct Case {
    const char* what;
    http::Reply reply;
  };
  const Case cases[] = {
      {"a refused round", http::Reply::answer(R"({"code":"error"})")},
      {"not JSON", http::Reply::answer("<html>oops")},
      {"no dealer", http::Reply::answer(no_dealer.dump())},
      {"a text win", http::Reply::answer(text_win.dump())},
      {"three cards and no dealer", http::Reply::answer(three_cards.dump())},
      {"an absurd player", http::Reply::answer(bad_player.dump())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_after_win();
    if (HasFatalFailure()) return;
    stake_from_spin();
    // Taken anew for every case, because each earlier case ends with one counted "d" that stays in
    // the scene's history and in the credits.
    const std::int64_t before = data->player.credits;
    const auto shown = slots();
    const json history = slot()->gamble_history;
    // Pushed directly and not through queue_round(), so the expected stake and credits do not move
    // for a reply that must not count.
    rounds.push_back(c.reply);
    tap_red();
    advance(100);
    ASSERT_TRUE(gamble());
    EXPECT_EQ(gamble()->stage, Stage::Choosing);
    EXPECT_TRUE(all_enabled());
    EXPECT_EQ(gamble()->round_text->text(), "1/10") << "the round stays";
    EXPECT_EQ(slots(), shown) << "nothing drawn";
    EXPECT_EQ(slot()->gamble_history, history);
    // Guessed again, the same round goes out; its answer counts once.
    right_round("d");
    const auto bodies = round_bodies();
    ASSERT_GE(bodies.size(), 2u);
    // The refused guess and its repeat both carry round 1; a 2 in the last body would mean that
    // the failure had used up a round.
    EXPECT_EQ(bodies[bodies.size() - 2]["round"], 1);
    EXPECT_EQ(bodies.back()["round"], 1);
    tap_back();
    advance(600);
    EXPECT_FALSE(gamble());
    EXPECT_EQ(data->player.credits, credits_);
    // The stake is 100 by now, so the gain is 50. Measuring from the value before the failure
    // shows that only the second answer was paid.
    EXPECT_EQ(data->player.credits, before + stake_ / 2);
    EXPECT_EQ(console_win(), std::to_string(stake_));
    // Without this, the next case could meet its count of two requests with those of the case
    // before.
    net().clear_requests();
  }
}

TEST_F(GrimpartyGamble, BackAfterAFailureHandsNothingBack) {
  open_after_win();
  const std::int64_t credits = data->player.credits;
  // Several timeouts are queued so that a repeated request runs into one as well.
  rounds.push_back(http::Reply::time_out());
  rounds.push_back(http::Reply::time_out());
  rounds.push_back(http::Reply::time_out());
  rounds.push_back(http::Reply::time_out());
  tap_black();
  advance(40000);
  ASSERT_TRUE(gamble());
  EXPECT_TRUE(all_enabled());
  tap_back();
  advance(600);
  EXPECT_FALSE(gamble());
  EXPECT_EQ(data->player.credits, credits);
  EXPECT_EQ(console_win(), "50");
}

TEST_F(GrimpartyGamble, AReplyAfterTheOverlayClosedChangesNothing) {
  open_after_win();
  stake_from_spin();
  // The 9 is a mark: an amount the player would hold only if this late reply were applied.
  rounds.push_back(http::Reply::answer(round_reply(100, "h", 9).dump()).after(3000));
  tap_red();
  advance(100);
  // The back key leaves the title with the guess out.
  key("back");
  // With the 100 ms before, this passes the reply's delay of 3000 ms, so the answer falls due
  // after the overlay has gone.
  advance(3500);
  EXPECT_FALSE(gamble());
  EXPECT_NE(data->player.credits, 9);
}

// [SECTION] the skin and the choice buttons -------------------------------------------------

TEST_F(GrimpartyGamble, TheChoiceButtonsBrightenTheirLightLayerAndReleaseOnEveryHit) {
  open_after_win();
  const auto& red = *gamble()->red;
  const auto& layer = red.button->default_view;
  ASSERT_EQ(layer->num_children(), 3) << "default image, light image, label";
  // Children count from 0, so the light lies above the default image and below the label.
  EXPECT_EQ(layer->child(1), red.light);
  EXPECT_FLOAT_EQ(red.light->alpha, 1);
  EXPECT_FLOAT_EQ(red.light->brightness(), 1.12f);
  EXPECT_TRUE(red.light->path().ends_with("gamble/image/play_red-button-light.png"));
  EXPECT_TRUE(find_text("Red"));
  EXPECT_TRUE(find_text("Black"));

  // A touch that leaves the button and comes back still guesses.
  queue_round(0, "s");
  // The touch is held across all the moves. Only the release decides, and it comes back on the
  // button's centre, so one guess goes out.
  const int touch = press(*red.button->view);
  const auto c = centre(*red.button->view);
  move(touch, {c.x + 200, c.y});
  move(touch, c);
  release(touch);
  advance(10);
  EXPECT_EQ(round_bodies().size(), 1u);
}

TEST(GrimpartyGambleButton, TheLightPulseSwingsBetweenNothingAndFull) {
  namespace cb = ws::grimparty::gamble::lib::button;
  cb::ChoiceButton b;
  b.light = std::make_shared<platform::Image>("");
  float last = b.light->alpha;
  int bottoms = 0, tops = 0;
  for (int i = 0; i < 200; ++i) {
    cb::pulse(b);
    const float a = b.light->alpha;
    ASSERT_GE(a, 0.f);
    ASSERT_LE(a, 1.f);
    // The small allowance takes up float rounding; a jump from one end to the other would be far
    // larger than a step.
    EXPECT_LE(std::abs(a - last), cb::kPulseStep + 1e-4f);
    // Exact comparison works only if the pulse lands on its limits exactly. An alpha that stopped
    // just short, or stayed at a limit for two calls, would change the counts.
    if (a == 0.f) ++bottoms;
    if (a == 1.f) ++tops;
    last = a;
  }
  // Down to nothing, up to full, down and up again in 200 steps of 0.025.
  EXPECT_EQ(bottoms, 2);
  EXPECT_EQ(tops, 2);
}

TEST(GrimpartyGambleSkin, SuitLettersPickTheFacesClubsDiamondsHeartsSpades) {
  namespace gui = ws::grimparty::gamble::gui;
  // These are 1-based frames in the order of the card sheets: clubs, diamonds, hearts, spades. An
  // unknown letter still gets a valid frame, the spades.
  EXPECT_EQ(gui::suit_frame("c"), 1);
  EXPECT_EQ(gui::suit_frame("d"), 2);
  EXPECT_EQ(gui::suit_frame("h"), 3);
  EXPECT_EQ(gui::suit_frame("s"), 4);
  EXPECT_EQ(gui::suit_frame("x"), 4);
  EXPECT_EQ(gui::suit_frame(""), 4);
}

TEST(GrimpartyStandins, TheIntroAndGambleImagesHaveTheirKinds) {
  namespace si = platform::standin;
  // The light image counts as a panel although "button" is in its name, so a rule that looks at
  // that word alone would get it wrong.
  const std::pair<const char*, si::Kind> paths[] = {
      {"/docs/grimparty/intro/image/checkbox.png", si::Kind::Ball},
      {"/docs/grimparty/intro/image/background.png", si::Kind::Background},
      {"/docs/grimparty/intro/image/continue-button-default.png", si::Kind::Button},
      {"/docs/grimparty/gamble/image/background.png", si::Kind::Background},
      {"/docs/grimparty/gamble/image/play_red-button-default.png", si::Kind::Button},
      {"/docs/grimparty/gamble/image/play_black-button-disabled.png", si::Kind::Button},
      {"/docs/grimparty/gamble/image/play_red-button-light.png", si::Kind::Panel},
      {"/docs/grimparty/gamble/image/logo.png", si::Kind::Symbol},
  };
  for (const auto& [path, kind] : paths) EXPECT_EQ(si::kind_of(path), kind) << path;
  // The checkbox's two frames differ: unticked, then ticked.
  const auto unticked = si::paint_pixels("/docs/grimparty/intro/image/checkbox.png", 55, 56, 0, 2);
  const auto ticked = si::paint_pixels("/docs/grimparty/intro/image/checkbox.png", 55, 56, 1, 2);
  // Checked first because an empty result for one frame would also differ from the other and let
  // the comparison pass.
  ASSERT_FALSE(unticked.empty());
  EXPECT_NE(unticked, ticked);
}

}  // namespace
}  // namespace wistrel_test
