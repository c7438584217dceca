// The bingo scene on the virtual clock and the in-process network: the opening request, the stake
// of each play and its refund, the extra-ball offer, auto play, the marks and the pattern
// display, the timings of the draw, a second visit and hostile replies.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "bingo_fixture.hpp"
#include "engine/game_core/packs.hpp"
#include "engine/pimsel-bingo/partyhall/config.hpp"
#include "globals.hpp"
#include "platform/transition.hpp"
#include "scene/routing.hpp"
#include "util/event_process.hpp"
#include "util/json.hpp"

namespace bingo_test {
namespace {

namespace lib = app::engine::pimsel_bingo::lib;

// Keeps the "play" entries of the audio log in order and cuts each path down to its file name. A
// sound with no slash comes out whole, since rfind then gives npos and npos + 1 wraps to 0.
std::vector<std::string> sounds_played() {
  std::vector<std::string> out;
  for (const auto& r : platform::audio::log())
    if (r.call == "play") out.push_back(r.sound.substr(r.sound.rfind('/') + 1));
  return out;
}

// When a sound of that name was first played since the log was cleared.
double first_play_time(const std::string& name) {
  // The name is matched as the end of the logged path, so callers pass a bare file name. The size
  // test comes first because the subtraction below it is unsigned and would wrap for a shorter
  // path. The result is -1 when nothing matches, which no real time on the clock can be.
  for (const auto& r : platform::audio::log())
    if (r.call == "play" && r.sound.size() >= name.size() &&
        r.sound.compare(r.sound.size() - name.size(), name.size(), name) == 0)
      return r.time;
  return -1;
}

// The base draw's reply: card 1 wins its top row and is short of row 2 and rows 1+2.
json won_base(std::int64_t win = 186) {
  // Line and pattern numbers in a reply count from 0, so {1, 3} are the masks 992 and 1023. Card 4
  // is disabled yet lists three lines and a pattern, which lets a test see that a disabled card's
  // wins are ignored. The 64 is the price of the first extra ball, and 62 is 250 over four cards,
  // rounded down.
  return result(base_draw(), win, 250, 64,
                {{true, 62, win, {0}, {0}, {1, 3}}, {}, {}, {false, 62, 0, {0, 1, 2}, {4}, {}}});
}

// [SECTION] opening --------------------------------------------------------------------------

TEST_F(BingoTest, TheOpeningReplyBuildsTheBoardAndAFailedOneLeadsToTheProfile) {
  struct Case {
    const char* what;
    std::optional<http::Reply> opening;  // none: the default, a usable reply
    bool built;
  };
  // Starts from a well-formed reply and spoils the card count alone, so the failure can come from
  // nothing else.
  json no_cards = result({});
  no_cards["card_count"] = 0;
  const std::vector<Case> cases = {
      {"a usable reply", std::nullopt, true},
      {"a reply whose code is an error", http::Reply::answer(R"({"code":"error"})"), false},
      {"a reply without bingo_result", http::Reply::answer(R"({"code":"success"})"), false},
      {"a reply with no card count", http::Reply::answer(reply(no_cards)), false},
      {"a reply that is no JSON", http::Reply::answer("<html>"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With nothing queued, the fixture's route falls back to its default reply without draws,
    // which the first case relies on.
    if (c.opening) replies.push_back(*c.opening);
    // Resets the recorded scene, so that the "scene.profile" check below cannot pass on a value
    // left by the case before.
    data->scene = app::SceneRef("scene.lobby");
    platform::scenes().goto_scene(kScene, {platform::SceneEffect::None, 0, std::any(data)});
    // At 50 ms the scene is up in the failing cases too; the way to the profile is checked after
    // the further 400 ms.
    advance(50);
    ASSERT_TRUE(bingo());
    // The network's request log runs on over all the cases, so the newest request is the one at
    // plays_sent() - 1.
    EXPECT_EQ(play_body(plays_sent() - 1)["action"], "game");
    EXPECT_EQ(play_body(plays_sent() - 1)["card_play"], 0);
    // Bet indexes count from 1: the choices are 1, 2, 5, 10, so index 4 is the stake 10, shown as
    // 10 * 25 = 250.
    EXPECT_EQ(play_body(plays_sent() - 1)["bet_index"], 4) << "the last option";
    advance(400);
    if (c.built) {
      ASSERT_EQ(bingo()->card.list.size(), 4u);
      // Card 2 has c = 1, so its first number is 0 * 12 + 3 * 1 + 0 + 1 = 4.
      EXPECT_EQ(bingo()->card.list[1]->spot_list[0]->value, 4);
      EXPECT_EQ(bingo()->pattern.list.size(), 13u);
      EXPECT_FALSE(bingo()->background_loading_image);
      EXPECT_EQ(message(), "WELCOME TO BINGO!");
      EXPECT_EQ(console().bet_text->text(), "250");
      EXPECT_EQ(data->player.credits, 10000) << "the opening request is free";
      EXPECT_TRUE(console().play_button->enabled());
    } else {
      EXPECT_EQ(data->scene.name(), "scene.profile");
    }
    // Leaving lets the next case enter afresh; the 600 ms cover the end of the scene, after which
    // running() gives null.
    platform::scenes().goto_scene("scene.lobby");
    advance(600);
    EXPECT_FALSE(bingo());
  }
}

TEST_F(BingoTest, ALateFailureOfTheOpeningRequestAfterLeavingChangesNothing) {
  // The error arrives 800 ms after the request, while the scene is left at 50 ms. The 2000 ms
  // below carry the clock well past it, so a callback that outlived the scene would show up as a
  // move to the profile.
  replies.push_back(http::Reply::answer(R"({"code":"error"})").after(800));
  platform::scenes().goto_scene(kScene, {platform::SceneEffect::None, 0, std::any(data)});
  advance(50);
  key("back");
  advance(2000);
  EXPECT_FALSE(bingo());
  EXPECT_EQ(data->scene.name(), "scene.lobby");
}

// [SECTION] stakes and failures ---------------------------------------------------------------

enum class Answer { Success, CodeError, Html, NoResult, Unusable };

TEST_F(BingoTest, EachPlayDebitsItsAmountAndAFailureOfAnyKindGivesItBack) {
  // The mode picks the button, the stake and the good reply; the answer picks what the server
  // sends back. Unusable is a reply that reads as a success but does not fit the game.
  struct Case {
    const char* what;
    lib::Mode mode;
    Answer answer;
  };
  const std::vector<Case> cases = {
      {"a game", lib::Mode::Play, Answer::Success},
      {"a game refused by the server", lib::Mode::Play, Answer::CodeError},
      {"a game answered with no JSON", lib::Mode::Play, Answer::Html},
      {"a game answered without bingo_result", lib::Mode::Play, Answer::NoResult},
      {"a game whose draw is too short", lib::Mode::Play, Answer::Unusable},
      {"an extra ball", lib::Mode::PlayExtraball, Answer::Success},
      {"an extra ball refused", lib::Mode::PlayExtraball, Answer::CodeError},
      {"an extra ball answered with no JSON", lib::Mode::PlayExtraball, Answer::Html},
      {"an extra ball that changes earlier balls", lib::Mode::PlayExtraball, Answer::Unusable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    enter();
    // Earlier cases have spent credits, so each one starts again from the same sum.
    data->player.credits = 10000;
    if (c.mode == lib::Mode::PlayExtraball) {
      // An extra ball needs a finished base game with its offer standing. The win of 0 keeps
      // payouts out of the sums below.
      play_game(won_base(0));
      ASSERT_TRUE(bingo()->launcher.armed());
    }
    const std::int64_t before = data->player.credits;
    // A game costs 10 * 25 = 250; an extra ball costs the draw_bet of 64 named by the base reply
    // just played.
    const std::int64_t amount = c.mode == lib::Mode::Play ? 250 : 64;
    json good = c.mode == lib::Mode::Play ? won_base(0) : result(with_extras(1), 0, 64, 70);
    good["extraball"] = c.mode == lib::Mode::PlayExtraball;
    // Both spoilt replies stay consistent in themselves. The game has 29 balls and says 29, one
    // short of the record's 30; the extra ball still has 31, but its first ball has turned from 1
    // to 59 although the 1 is already on the board.
    json bad = good;
    if (c.mode == lib::Mode::Play)
      bad["draw_list"].erase(bad["draw_list"].size() - 1), bad["draw_count"] = 29;
    else
      bad["draw_list"][0] = 59;
    // Each reply is held back for 200 ms, so that the debit and the locked console can be checked
    // while the request is still under way.
    switch (c.answer) {
      case Answer::Success:
        replies.push_back(http::Reply::answer(reply(good)).after(200));
        break;
      case Answer::CodeError:
        replies.push_back(http::Reply::answer(R"({"code":"error"})").after(200));
        break;
      case Answer::Html:
        replies.push_back(http::Reply::answer("<html>oops</html>").after(200));
        break;
      case Answer::NoResult:
        replies.push_back(http::Reply::answer(R"({"code":"success"})").after(200));
        break;
      case Answer::Unusable:
        replies.push_back(http::Reply::answer(reply(bad)).after(200));
        break;
    }
    if (c.mode == lib::Mode::Play)
      tap_play();
    else
      tap(*bingo()->launcher.extraball_button);
    // The stake is taken on the tap, before any reply, and the same amount must come back if the
    // request fails.
    EXPECT_EQ(data->player.credits, before - amount);
    EXPECT_FALSE(console().play_button->enabled());
    EXPECT_EQ(play_body(plays_sent() - 1)["action"], lib::action_of(c.mode));
    // The opening request carries "card_play"; a paid play must not.
    EXPECT_FALSE(play_body(plays_sent() - 1).contains("card_play"));
    // Covers the 200 ms of the reply and the 3300 ms from the first ball to the landing of the
    // thirtieth.
    advance(3500);
    const bool ok = c.answer == Answer::Success;
    EXPECT_EQ(data->player.credits, ok ? before - amount : before);
    // Nothing may stay open in the ledger in either outcome: a success settles the stake and a
    // failure gives it back.
    EXPECT_EQ(bingo()->ledger.outstanding(), 0);
    EXPECT_TRUE(console().play_button->enabled()) << "the console is usable again";
    EXPECT_FALSE(bingo()->playing);
    if (!ok) {
      // game_start() is true when the next PLAY opens a new game, and false while an extra ball is
      // on offer.
      EXPECT_TRUE(bingo()->game_start()) << "a failed request ends the offer";
      EXPECT_FALSE(bingo()->launcher.armed());
      EXPECT_FALSE(bingo()->extraball_alert);
    }
    key("back");
    advance(600);
  }
}

TEST_F(BingoTest, ShortCreditsOpenTheStoreEndAutoPlayAndDebitNothing) {
  enter();
  // One credit less than the stake of 250, the nearest amount that must be refused.
  data->player.credits = 249;
  // The automatic game after the wait finds the credits short.
  bingo()->console.play_mode(lib::PlayMode::Auto);
  // Starts the wait before the automatic game; the 1100 ms below run past its end.
  bingo()->play_auto();
  advance(1100);
  EXPECT_EQ(plays_sent(), 1u) << "only the opening request";
  EXPECT_EQ(data->player.credits, 249);
  EXPECT_FALSE(console().play_auto);
  EXPECT_FALSE(console().auto_button->visible);
  EXPECT_TRUE(console().play_button->enabled());
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) { return o.name == "store"; }));
  EXPECT_FALSE(bingo()->playing);
}

// [SECTION] the offer ------------------------------------------------------------------------

TEST_F(BingoTest, ExtraBallsAreOfferedAtTheLastPriceUntilTheGameIsComplete) {
  enter();
  // The base reply names 64 as the price of the first extra ball.
  play_game(won_base(0));
  EXPECT_FALSE(bingo()->game_start());
  EXPECT_TRUE(bingo()->extraball_alert);
  EXPECT_EQ(message(), "EXTRA BALL FOR 64 CREDITS");
  advance(2000);
  EXPECT_EQ(message(), "TAP THE TARGET FOR AN EXTRA BALL");
  // The price is followed by hand: the offers cost 64, 74, 84, 94, 104 and 114, and each reply
  // names the next one.
  std::int64_t price = 64;
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    const std::int64_t before = data->player.credits;
    const std::int64_t next = 64 + 10 * n;
    // The sixth reply names 0 as the next price, since the record allows six extra balls. Each
    // reply holds the whole draw so far, 30 + n balls, and not just the new one.
    answer(result(with_extras(n), 0, price, n < 6 ? next : 0, {}, true));
    tap(*bingo()->launcher.extraball_button);
    EXPECT_EQ(data->player.credits, before - price);
    EXPECT_EQ(message(), "EXTRA BALL!");
    advance(500);
    price = next;
    if (n < 6) {
      EXPECT_EQ(message(), "EXTRA BALL FOR " + std::to_string(next) + " CREDITS")
          << "each offer names its own price, not the first";
      EXPECT_TRUE(bingo()->launcher.armed());
    }
  }
  // With 36 balls drawn the offer is over, and the next PLAY starts a new game without a further
  // request.
  EXPECT_TRUE(bingo()->game_start());
  EXPECT_FALSE(bingo()->launcher.armed());
  EXPECT_FALSE(bingo()->extraball_alert);
  EXPECT_EQ(message(), "GAME OVER");
  advance(2000);
  EXPECT_EQ(message(), "PRESS PLAY FOR A NEW GAME");
  // A tap on the target now does nothing.
  const std::size_t sent = plays_sent();
  tap(*bingo()->launcher.extraball_button);
  advance(100);
  EXPECT_EQ(plays_sent(), sent);
}

TEST_F(BingoTest, AnExtraBallIsNoPlayQueuesNoBigWinAndKeepsTheCardsBetTexts) {
  data->event_process = std::make_shared<app::util::event_process::EventProcess>();
  data->event_process->add({{"type", "play"}, {"name", "plays"}, {"play_count", 100}});
  // Reads the event's own counter; the -1 stands for a counter that has not been written yet and
  // so differs from a count of 0.
  const auto plays_counted = [&] {
    return data->event_process->events().at(0).value("play_index", -1);
  };
  enter();
  play_game(won_base(0));
  // A bet change during the offer shows on the console only.
  tap(*console().bet_decrease_button);
  // One step down from 10 is 5, and 5 * 25 = 125. The cards keep 62, the bet the running game was
  // played with, where the new bet would give 31.
  EXPECT_EQ(console().bet_text->text(), "125");
  EXPECT_EQ(bingo()->card.list[0]->betwin_text->text(), "62");
  shown_items.clear();
  // An extra ball that wins far beyond ten times its price.
  answer(result(with_extras(1), 5000, 64, 70, {{true, 62, 5000, {0, 1}, {0, 1}, {}}}, true));
  tap(*bingo()->launcher.extraball_button);
  advance(2000);
  EXPECT_TRUE(std::none_of(shown_items.begin(), shown_items.end(),
                           [](const std::string& s) { return s == "bigwin" || s == "hilo"; }));
  // The win of 5000 is about 78 times the price of 64, so a big win would be queued if extra balls
  // were treated like base draws.
  EXPECT_EQ(console().win_text->text(), "5000");
  EXPECT_EQ(sounds_played().back(), "win-midextra.mp3");
  EXPECT_EQ(message(), "2 PATTERNS WON!");
  EXPECT_EQ(plays_counted(), 1) << "the extra ball is no play";
  // A base draw with a big win queues both.
  shown_items.clear();
  // The bet is still the lowered 125, so 1250 is exactly ten times it, and 31 is 125 over four
  // cards. PLAY is pressed while the extra ball's offer of 70 stands, and starts a new game.
  play_game(result(base_draw(), 1250, 125, 64, {{true, 31, 1250, {0}, {0}, {}}}));
  // The recorders close 100 ms after they open, so both items have had their turn within 500 ms.
  advance(500);
  EXPECT_EQ(shown_items, (std::vector<std::string>{"bigwin", "hilo"}));
  EXPECT_EQ(bingo()->card.list[0]->betwin_label->text(), "WIN");
  EXPECT_EQ(plays_counted(), 2);
}

TEST_F(BingoTest, ALevelAwardMovesTheBetToTheNewLastOption) {
  enter();
  // Moves the bet off the last option first, so that the award has to move it back up and not
  // merely leave it at the end.
  tap(*console().bet_decrease_button);
  json r = won_base(0);
  r["awards"] = {{{"name", "level"}, {"level", 4}}};
  // The longer list is in place before the reply with the award comes in; the new last option is
  // index 5, worth 25 * 25 = 625.
  data->player.lineBetChoices = {1, 2, 5, 10, 25};
  play_game(r);
  EXPECT_EQ(bingo()->bet_index, 5);
  EXPECT_EQ(console().bet_text->text(), "625");
  advance(500);
  // A second game shows that the new index is sent to the server and not just displayed.
  play_game(won_base(0));
  EXPECT_EQ(play_body(plays_sent() - 1)["bet_index"], 5);
}

TEST_F(BingoTest, AutoPlayPassesAnOfferByAndStopsOnAuto) {
  enter();
  // One reply for each of the three games below: the short press, the hold and the automatic one.
  for (int i = 0; i < 3; ++i) answer(won_base(0));
  // A hold of 999 ms is a press; one of 1000 turns auto play on.
  int touch = press(*console().play_button);
  advance(999);
  EXPECT_FALSE(console().auto_button->visible);
  release(touch);
  advance(3400);
  // The count includes the opening request, so 2 means one game.
  EXPECT_EQ(plays_sent(), 2u);
  advance(3000);
  EXPECT_EQ(plays_sent(), 2u) << "no auto play without the hold";
  touch = press(*console().play_button);
  advance(1000);
  EXPECT_TRUE(console().auto_button->visible);
  release(touch);
  advance(3400);
  ASSERT_EQ(plays_sent(), 3u);
  EXPECT_TRUE(bingo()->launcher.armed()) << "the offer stands";
  // Auto play goes on about a second after the draw is over, although the offer is still open.
  advance(1100);
  ASSERT_EQ(plays_sent(), 4u);
  EXPECT_EQ(play_body(3)["action"], "play") << "auto play never buys an extra ball";
  tap(*console().auto_button);
  // Long enough for a further automatic game, had the tap on AUTO not ended it.
  advance(10000);
  EXPECT_EQ(plays_sent(), 4u);
}

// [SECTION] marks and patterns ---------------------------------------------------------------

TEST_F(BingoTest, BallsMarkTheEnabledCardsAndWonLinesShowWin) {
  enter();
  json r = won_base(186);
  // Card 3 starts with 7, which is in the base draw, so its first spot would be marked if the card
  // were enabled.
  r["card_list"][2]["enabled"] = false;
  answer(r);
  tap_play();
  advance(400);  // the first ball, 1, has landed
  EXPECT_EQ(mark(0, 0), "match");
  EXPECT_EQ(mark(1, 0), "") << "a number not on the card leaves it";
  advance(3000);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(mark(0, k), "win") << k;
  // Position 5 is the 2 that opens the middle row. It is drawn, but its row lacks the 26 at
  // position 7, so it stays a plain match.
  EXPECT_EQ(mark(0, 5), "match");
  EXPECT_EQ(mark(0, 7), "") << "26 was not drawn";
  EXPECT_EQ(mark(1, 0), "match") << "4 of card 2";
  EXPECT_EQ(mark(2, 0), "") << "a disabled card gets no marks";
  // All 15 numbers of card 4 are in the base draw, so marks here would be certain if disabled
  // cards took any.
  for (int k = 0; k < 15; ++k) EXPECT_EQ(mark(3, k), "") << "card 4 is disabled";
  EXPECT_EQ(console().win_text->text(), "186");
  EXPECT_EQ(bingo()->card.list[0]->betwin_text->text(), "186");
  // A card without a win goes on showing its bet.
  EXPECT_EQ(bingo()->card.list[1]->betwin_text->text(), "62");
  EXPECT_EQ(message(), "1 PATTERNS WON!") << "card 4's patterns do not count";
  EXPECT_EQ(sounds_played().back(), "win-mid.mp3");
  // The win texts flash every 500 ms.
  EXPECT_EQ(bingo()->card.list[0]->text_win_color_index, 1);
  advance(500);
  EXPECT_EQ(bingo()->card.list[0]->text_win_color_index, 2);

  // The last ball of an extra draw on a won line shows "win".
  answer(result(with_extras(1), 1426, 64, 70, {{true, 62, 1612, {0, 1}, {0, 1, 3}, {}}}, true));
  tap(*bingo()->launcher.extraball_button);
  advance(500);
  EXPECT_EQ(mark(0, 7), "win");
  // The reply's own win is 1426, and the console adds the 186 of the base draw: 186 + 1426 = 1612.
  EXPECT_EQ(console().win_text->text(), "1612") << "the game's win so far";
}

TEST_F(BingoTest, PatternsCycleThroughTheirStatesAndTheirPlainLook) {
  enter();
  // Pattern 2 won on both cards; pattern 3 anticipated alone; pattern 4 anticipated on one card
  // and won on the other.
  play_game(result(base_draw(), 100, 250, 64,
                   {{true, 62, 50, {}, {1}, {2, 3}}, {true, 62, 50, {}, {1, 3}, {}}}));
  auto& p = bingo()->pattern;
  // Card 1 wins index 1 and card 2 wins indexes 1 and 3, which makes 1 + 2 = 3.
  EXPECT_EQ(p.win_count, 3) << "a pattern won on two cards counts twice";
  // Takes a pattern number counted from 1 and gives the look of the first cell that belongs to the
  // pattern. One cell is enough as a sample; cells outside the pattern are passed over.
  const auto cells = [&](int number) {
    const auto& pat = *p.list[static_cast<std::size_t>(number - 1)];
    for (std::size_t k = 0; k < pat.cell_list.size(); ++k)
      if (pat.match_list[k] == 1) return pat.cell_list[k]->shown();
    return std::string();
  };
  std::vector<std::string> single, both;
  // One sample for each 500 ms step. With two states the cycle has three steps, so the fourth
  // sample is the first look again.
  for (int t = 0; t < 4; ++t) {
    advance(500);
    single.push_back(cells(3));
    both.push_back(cells(4));
  }
  // One state: plain, state, plain, state; two: one, plain, the other, the first.
  EXPECT_EQ(single, (std::vector<std::string>{"match", "anticipation", "match", "anticipation"}));
  EXPECT_EQ(both, (std::vector<std::string>{"win", "match", "anticipation", "win"}));
  EXPECT_EQ(cells(2), "win") << "won twice, one state";
  EXPECT_EQ(cells(1), "match") << "a pattern with no state stays plain";
  // A new game resets them.
  answer(won_base(0), 100);
  // The reply is 100 ms away, so the checks below see the reset made by the press itself and not
  // one made by the new result.
  tap_play();
  EXPECT_EQ(cells(4), "match");
  EXPECT_EQ(p.list[3]->timer, 0u);
}

// [SECTION] timings ---------------------------------------------------------------------------

TEST_F(BingoTest, TheIntroTheDrawAndTheArrowsKeepTheirTimes) {
  // The log is emptied before entering, so that its first "play" entry is the intro's first
  // letter.
  platform::audio::clear_log();
  enter();
  const auto count = [](const char* sound) {
    const auto s = sounds_played();
    return std::count(s.begin(), s.end(), sound);
  };
  // The time of the first sound is the origin of all the intro times, as enter() has already moved
  // the clock by 50 ms.
  double t0 = -1;
  for (const auto& r : platform::audio::log())
    if (r.call == "play" && t0 < 0) t0 = r.time;
  ASSERT_GE(t0, 0);
  // Letters at 0, 200 ... 800 ms, the closing sound at 1000 ms.
  const auto letter = [&] { return bingo()->launcher.balldraw->letter; };
  EXPECT_EQ(letter(), "b");
  advance_to(t0 + 200);
  EXPECT_EQ(letter(), "i");
  advance_to(t0 + 800);
  EXPECT_EQ(letter(), "o");
  // One millisecond before the end and then the end itself, which pins the closing sound to
  // exactly 1000 ms.
  advance_to(t0 + 999);
  EXPECT_EQ(count("win-mid.mp3"), 0);
  EXPECT_TRUE(bingo()->launcher.intro_running());
  advance_to(t0 + 1000);
  EXPECT_EQ(count("ball-drop.mp3"), 5);
  EXPECT_EQ(count("win-mid.mp3"), 1);
  EXPECT_FALSE(bingo()->launcher.intro_running());

  // A draw during a new intro cuts it short.
  key("back");
  advance(600);
  platform::audio::clear_log();
  enter();
  // Well inside the intro, which takes 1000 ms.
  advance(300);
  // The intro's letters use the same ball-drop sound as the draw, so without this second clearing
  // t1 would be the time of a letter.
  platform::audio::clear_log();
  answer(won_base(0));
  tap_play();
  auto& launcher = bingo()->launcher;
  advance_until([&] { return !launcher.ball_list.empty(); });
  const double t1 = first_play_time("ball-drop.mp3");
  EXPECT_FALSE(launcher.intro_running());
  // Ball n starts 100 * (n - 1) ms after the first: at 2899 ms there are 29 balls, and at 2900 ms
  // the thirtieth starts. It flies for 400 ms and lands at 3300.
  advance_to(t1 + 2899);
  EXPECT_EQ(launcher.ball_list.size(), 29u);
  advance_to(t1 + 2900);
  EXPECT_EQ(launcher.ball_list.size(), 30u);
  advance_to(t1 + 3299);
  EXPECT_TRUE(bingo()->game_start()) << "ball 30 is still in flight";
  advance_to(t1 + 3300);
  EXPECT_FALSE(bingo()->game_start()) << "ball 30 landed at 3300 ms";
  EXPECT_EQ(launcher.balldraw->value, 33) << "the last ball stays in the window";
  EXPECT_EQ(count("win-mid.mp3"), 0) << "the cut intro never closed";
  // Tubes: balls 1-6 in the first, 25-30 in the fifth.
  EXPECT_FLOAT_EQ(launcher.ball_list[0]->group->x, -138);
  EXPECT_FLOAT_EQ(launcher.ball_list[0]->group->y, -136 + 330);
  // Balls stack upwards in steps of 40 points: the first lies at y = 194, the sixth at 194 - 200 =
  // -6.
  EXPECT_FLOAT_EQ(launcher.ball_list[5]->group->y, -136 + 330 - 5 * 40);
  EXPECT_FLOAT_EQ(launcher.ball_list[29]->group->x, 81);

  // The arrows swing 3 points every 30 ms between 50 and 100 points.
  auto& arrows = *bingo()->extraball_alert;
  float nearest = 1000, farthest = 0;
  // From 49 to 103 are 54 points, or 18 steps of 3, so a full swing takes 36 steps and 60 steps
  // are sure to meet both ends.
  for (int t = 0; t < 60; ++t) {
    advance(30);
    nearest = std::min(nearest, arrows.distance());
    farthest = std::max(farthest, arrows.distance());
  }
  // The ends lie just outside 50 and 100 because the arrows turn after passing a limit: in steps
  // of 3, 52 is followed by 49, and 100 by 103.
  EXPECT_FLOAT_EQ(nearest, 49);
  EXPECT_FLOAT_EQ(farthest, 103);
  EXPECT_FLOAT_EQ(arrows.arrows[0]->rotation, -90);

  // An extra ball lands 400 ms after its reply and stays.
  answer(result(with_extras(1), 0, 64, 70, {}, true));
  tap(*bingo()->launcher.extraball_button);
  const std::size_t before = launcher.ball_list.size();
  advance_until([&] { return launcher.ball_list.size() > before; });
  // The extra ball has a sound of its own, so the base draw's entries in the log do not get in the
  // way.
  const double t2 = first_play_time("ball-droplong.mp3");
  advance_to(t2 + 399);
  EXPECT_TRUE(bingo()->playing);
  advance_to(t2 + 400);
  EXPECT_FALSE(bingo()->playing);
  EXPECT_EQ(launcher.ball_list.back()->index, 31);
  // Five tubes of six balls hold the first 30.
  EXPECT_FLOAT_EQ(launcher.ball_list.back()->group->x, 135) << "ball 31 opens the sixth tube";
  EXPECT_EQ(sounds_played().back(), "ball-droplong.mp3");
  EXPECT_EQ(launcher.balldraw->value, 26) << "an extra ball stays in the window";
}

TEST_F(BingoTest, BetButtonsPlayTheirSoundsAndStopAtTheEnds) {
  data->player.lineBetChoices.clear();
  for (int i = 1; i <= 12; ++i) data->player.lineBetChoices.push_back(i);
  enter();
  EXPECT_EQ(bingo()->bet_index, 12);
  platform::audio::clear_log();
  // The bet is already on the last option, 12, so this tap changes nothing but still plays a
  // sound. The tap after it leads to index 11.
  tap(*console().bet_increase_button);
  EXPECT_EQ(sounds_played().back(), "linebet-10.mp3") << "past the top the tenth";
  tap(*console().bet_decrease_button);
  EXPECT_EQ(sounds_played().back(), "linebet-10.mp3") << "index 11 plays the tenth";
  EXPECT_EQ(console().bet_text->text(), "275");
  // 275 / 4 is 68.75, and the card shows it rounded down.
  EXPECT_EQ(bingo()->card.list[0]->betwin_text->text(), "68") << "275 over four cards";
  // Twelve taps from index 11 would run past the first option if the bet did not stop at 1.
  for (int i = 0; i < 12; ++i) tap(*console().bet_decrease_button);
  EXPECT_EQ(bingo()->bet_index, 1);
  EXPECT_EQ(sounds_played().back(), "linebet-01.mp3");
}

// [SECTION] visits ----------------------------------------------------------------------------

TEST_F(BingoTest, ASecondVisitStartsAnewWithTheSameConfigurationAndSounds) {
  enter();
  // Kept as an address, so that the second visit can be shown to use the very same object and not
  // an equal copy.
  const auto* config = &bingo()->config();
  const auto drop = config->audio.ball_drop;
  // Auto play, a finished draw and a standing offer are left behind on purpose; the second visit
  // must start without any of them.
  bingo()->console.play_mode(lib::PlayMode::Auto);
  play_game(won_base(0));
  EXPECT_TRUE(bingo()->launcher.group->mask().ends_with("partyhall/background-mask.png"));
  key("back");
  advance(600);
  EXPECT_FALSE(bingo());
  EXPECT_EQ(data->scene.name(), "scene.lobby");
  EXPECT_EQ(net().requests_to("/session/end").size(), 1u);
  EXPECT_EQ(net().requests_to("/boost_update").size(), 1u) << "hiding asks for the boost";
  EXPECT_FALSE(app::globals().config);
  // A timer that outlived the scene could call into objects that are gone.
  EXPECT_EQ(platform::runtime().timer_count(), 0u) << "no timer of the visit is left";
  enter();
  EXPECT_EQ(&bingo()->config(), config);
  EXPECT_EQ(bingo()->config().audio.ball_drop, drop) << "no sound is loaded twice";
  EXPECT_FALSE(console().play_auto);
  EXPECT_TRUE(bingo()->launcher.ball_list.empty());
  EXPECT_EQ(bingo()->launcher.balldraw->letter, "b");
  EXPECT_FALSE(bingo()->launcher.armed());
}

TEST_F(BingoTest, RoutingRefusesRecordsTheSceneCannotDraw) {
  app::engine::pimsel_bingo::main::register_scene();
  // Asks the routing whether it finds a scene for the record, without entering one.
  const auto check = [](const json& game) {
    return app::scene::routing::playable_scene("bingo_latin", "partyhall", game).has_value();
  };
  EXPECT_TRUE(check(game_record()));
  struct Case {
    const char* field;
    json value;
  };
  // The cases lie just past a limit or contradict the rest of the record: 14 patterns with a list
  // of 13, or 30 + 13 = 43 balls where the tubes hold 42. The text "15" has the right value but
  // the wrong type.
  const std::vector<Case> cases = {
      {"card_count", 0},     {"card_count", 5},
      {"spot_count", 21},    {"spot_count", "15"},
      {"pattern_count", 14}, {"draw_count", 32},
      {"draw_count", 0},     {"draw_extra_count", 13},
      {"column_count", -1},  {"pattern_list", json::array()},
  };
  for (const Case& c : cases) {
    json g = game_record();
    g[c.field] = c.value;
    EXPECT_FALSE(check(g)) << c.field << " " << c.value;
  }
  json g = game_record();
  // The largest number of extra balls that fits: 30 + 12 = 42, or seven tubes of six.
  g["draw_extra_count"] = 12;
  EXPECT_TRUE(check(g)) << "42 balls fill the seven tubes";
  EXPECT_FALSE(app::scene::routing::playable_scene("bingo_latin", "elsewhere", game_record()))
      << "a title without a pack";
}

// [SECTION] hostile replies -------------------------------------------------------------------

TEST_F(BingoTest, HostileRepliesAreRefundedAndLeaveTheConsoleUsable) {
  struct Case {
    const char* what;
    bool extra;
    // Changes a good reply in place, so that each case differs from a usable one in the named
    // point alone.
    std::function<void(json&)> spoil;
  };
  const std::vector<Case> cases = {
      {"draw_count 0", false, [](json& r) { r["draw_count"] = 0; }},
      {"draw_count past the list", false, [](json& r) { r["draw_count"] = 31; }},
      {"an extra ball that is not one more", true,
       [](json& r) {
         // List and count agree on 32, so the fault lies in the step from the 30 balls on the
         // board, where 31 must follow.
         r["draw_list"].push_back(3);
         r["draw_count"] = 32;
       }},
      {"card_count 0", false, [](json& r) { r["card_count"] = 0; }},
      {"pattern 13", false, [](json& r) { r["card_list"][0]["pattern_win_list"] = {13}; }},
      {"position 15", false, [](json& r) { r["card_list"][0]["spot_index_list"]["1"] = 15; }},
      {"ball 100", false, [](json& r) { r["draw_list"][3] = 100; }},
      {"a line past the list", false,
       [](json& r) { r["card_list"][1]["payline_win_list"] = {13}; }},
      {"a negative win", false, [](json& r) { r["win"] = -5; }},
      {"a fractional price", false, [](json& r) { r["draw_bet"] = 6.5; }},
      {"too few cards", false, [](json& r) { r["card_list"].erase(3); }},
      {"a short card", false, [](json& r) { r["card_list"][2]["spot_list"].erase(0); }},
      {"a text for a number", false, [](json& r) { r["card_list"][0]["spot_list"][0] = "1"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    enter();
    if (c.extra) play_game(won_base(0));
    // Read after the base game, so that the 250 it cost does not count as a missing refund.
    const std::int64_t before = data->player.credits;
    // The base reply carries a win of 186, so a payout made before the reply was found unusable
    // would show in the credits.
    json r = c.extra ? result(with_extras(1), 0, 64, 70, {}, true) : won_base();
    c.spoil(r);
    answer(r);
    if (c.extra)
      tap(*bingo()->launcher.extraball_button);
    else
      tap_play();
    advance(3500);
    EXPECT_EQ(data->player.credits, before);
    EXPECT_TRUE(console().play_button->enabled());
    EXPECT_FALSE(bingo()->playing);
    key("back");
    advance(600);
    EXPECT_EQ(platform::runtime().timer_count(), 0u);
  }
}

TEST_F(BingoTest, SeededMutationsOfARealReplyNeverBreakTheScene) {
  // The fixed seed makes a failing round come up again on the next run with the same standard
  // library.
  std::mt19937 random(20261228);
  const json base = won_base();
  std::vector<json*> leaves;
  const std::vector<json> junk = {
      json(),        json(-1),       json(1000), json("x"), json(2.5),
      json::array(), json::object(), json(true), json(99),  json(std::int64_t{1} << 40)};
  enter();
  for (int round = 0; round < 60; ++round) {
    json r = base;
    leaves.clear();
    // Gathers pointers to the value itself and to everything nested in it, containers as well as
    // plain values. It is a std::function because a lambda held by auto could not call itself by
    // name.
    std::function<void(json&)> collect = [&](json& j) {
      leaves.push_back(&j);
      if (j.is_object() || j.is_array())
        for (auto& child : j) collect(child);
    };
    collect(r);
    for (int m = 0; m < 3; ++m) {
      // The draw starts at 1 because index 0 is the reply's root, which has to stay an object.
      json* target =
          leaves[std::uniform_int_distribution<std::size_t>(1, leaves.size() - 1)(random)];
      *target = junk[std::uniform_int_distribution<std::size_t>(0, junk.size() - 1)(random)];
      // Overwriting a container destroys its children, so pointers to them would dangle. The list
      // is built anew before the next change, which may then also hit the junk just put in.
      leaves.clear();
      collect(r);
    }
    const std::int64_t before = data->player.credits;
    answer(r);
    tap_play();
    advance(3600);
    // Stops at the first broken round and prints the reply that caused it.
    ASSERT_FALSE(bingo()->playing) << r.dump();
    ASSERT_TRUE(console().play_button->enabled());
    // A change may leave the reply usable, so both outcomes are allowed: the stake given back in
    // full, or a game that cost exactly 250. Anything in between would be a wrong sum.
    EXPECT_TRUE(data->player.credits == before || data->player.credits == before - 250);
    advance(300);
  }
}

}  // namespace
}  // namespace bingo_test
