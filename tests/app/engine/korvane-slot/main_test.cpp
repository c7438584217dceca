// The slot scene on the virtual clock and the in-process network: debits and refunds, the
// credit check, free-spin sessions, big wins, awards, bet sounds, late replies, routing.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/slot_core/payline.hpp"
#include "engine/slot_core/record.hpp"
#include "globals.hpp"
#include "scene/routing.hpp"
#include "slot_fixture.hpp"
#include "util/json.hpp"

namespace {

using namespace slot_test;
namespace core = app::engine::slot_core;

// The balances expected below are worked from this stake: a player starting with 1000 credits
// holds 750 once a paid spin has been sent.
constexpr std::int64_t kStake = 250;  // the opening bet: 10 on 25 lines

// A missing preference and one that is not a string both read as empty, so an empty result means
// that no readable error text is stored.
std::string error_last() {
  auto v = platform::prefs::read("error_last");
  return v && v->is_string() ? v->get<std::string>() : "";
}

// Keeps the full sound path in the order played. The log builds up across taps, so a caller that
// wants the sounds of one action must clear it first.
std::vector<std::string> sounds_played() {
  std::vector<std::string> out;
  for (const auto& r : platform::audio::log())
    if (r.call == "play") out.push_back(r.sound);
  return out;
}

// ---- opening -------------------------------------------------------------------------------

TEST_F(SlotTest, OpensWithTheHighestBetOnEveryLineShownInCredits) {
  // The choices have to be in place before the scene is entered, because the opening bet is taken
  // from them: the highest, 100, on 25 lines makes the total of 2500.
  data->player.lineBetChoices = {5, 10, 20, 40, 50, 60, 70, 80, 90, 100};
  enter();
  EXPECT_EQ(slot()->line_bet, 100);
  EXPECT_EQ(slot()->line_count, 25);
  EXPECT_EQ(shown(*console().bet_line_widget), "100");
  EXPECT_EQ(shown(*console().payline_widget), "25");
  EXPECT_EQ(shown(*console().bet_total_widget), "2500");
  EXPECT_EQ(shown(*console().win_widget), "0");
  EXPECT_EQ(app::globals().config.get(), static_cast<app::GameConfig*>(slot()->config));
  EXPECT_EQ(app::hudView(), slot()->hud_view);
  // The request is already recorded when the scene has opened, but its reply needs the clock to
  // move, so the session id is read after the advance.
  ASSERT_EQ(net().requests_to("/session/start").size(), 1u);
  advance(100);
  EXPECT_EQ(slot()->session_id, 77);
}

TEST_F(SlotTest, TheHeaderBarIsAGameBarWithTheTitleKey) {
  enter();
  EXPECT_EQ(slot()->hud_view->kind, app::Parameter::typeGame);
  EXPECT_EQ(slot()->hud_view->title, "bayrunner");
  EXPECT_EQ(app::App::current().hudView(), slot()->hud_view);
  EXPECT_EQ(data->scene.code(), app::Parameter::typeGame);
}

TEST_F(SlotTest, BetAndPaylineButtonsWrapAndKeepTheTotalInCredits) {
  data->player.lineBetChoices = {1, 2, 5};
  enter();
  tap(*console().bet_button);  // after the last choice: the first
  EXPECT_EQ(slot()->line_bet, 1);
  EXPECT_EQ(shown(*console().bet_total_widget), "25");
  tap(*console().payline_button);  // after the game's last line: 1 line
  EXPECT_EQ(slot()->line_count, 1);
  EXPECT_EQ(slot()->payline_control->line_shape_list.size(), 1u);
  // From 1 credit on 1 line, each button now steps forward by one choice: 2 credits on 2 lines, a
  // total of 4.
  tap(*console().bet_button);
  tap(*console().payline_button);
  EXPECT_EQ(shown(*console().bet_line_widget), "2");
  EXPECT_EQ(shown(*console().bet_total_widget), "4");
  // Raises both halves of the bet at once, from 2 credits on 2 lines to 5 on 25, and the drawn
  // line shapes must follow the new count.
  tap(*console().bet_max_button);
  EXPECT_EQ(slot()->line_bet, 5);
  EXPECT_EQ(slot()->line_count, 25);
  EXPECT_EQ(slot()->payline_control->line_shape_list.size(), 25u);
  // The request carries the bet per line and the line count separately, 5 and 25, rather than the
  // total of 125.
  tap_spin();
  EXPECT_EQ(spin_body(0)["line_bet"], 5);
  EXPECT_EQ(spin_body(0)["lines"], 25);
  EXPECT_EQ(spin_body(0)["id_game"], 7);
}

TEST_F(SlotTest, TheBetButtonPlaysTheSoundOfItsPositionUpToThirty) {
  // The scene opens on the last of the 35 choices, so the first tap wraps to position 1 and tap
  // number p lands on position p.
  data->player.lineBetChoices.clear();
  for (int i = 1; i <= 35; ++i) data->player.lineBetChoices.push_back(i);
  enter();
  std::vector<std::string> heard;
  for (int p = 1; p <= 35; ++p) {
    // With the log emptied before each tap, an empty list means that this position is silent, and
    // no sound from an earlier tap can be mistaken for it.
    platform::audio::clear_log();
    tap(*console().bet_button);
    auto s = sounds_played();
    // Keeps what follows the last slash. Without a slash, rfind gives npos, and adding 1 wraps to
    // 0, so the whole name is kept.
    heard.push_back(s.empty() ? "" : s.back().substr(s.back().rfind('/') + 1));
  }
  for (int p = 1; p <= 35; ++p) {
    char want[32];
    // Ten files serve thirty positions: position 10 gives 10, position 11 starts again at 01, and
    // position 30 gives 10. From 31 on, nothing is expected to play.
    std::snprintf(want, sizeof want, "linebet-%02d.mp3", (p - 1) % 10 + 1);
    EXPECT_EQ(heard[static_cast<std::size_t>(p - 1)], p <= 30 ? want : "") << "position " << p;
  }
}

// ---- debit and refund ----------------------------------------------------------------------

enum class Answer { Success, CodeError, Html, EmptyRecord, NoResults, BadValue, Silence };

// These words end up in the names of the parameterized tests, so they must stay distinct and hold
// just letters, digits and underscores.
const char* answer_name(Answer a) {
  switch (a) {
    case Answer::Success:
      return "success";
    case Answer::CodeError:
      return "code_error";
    case Answer::Html:
      return "html";
    case Answer::EmptyRecord:
      return "empty_record";
    case Answer::NoResults:
      return "no_results";
    case Answer::BadValue:
      return "bad_value";
    case Answer::Silence:
      return "silence";
  }
  return "?";
}

// The 500 ms delay leaves time to look at the balance while the play is still unanswered. Silence
// has no such delay; it ends in a timeout.
http::Reply reply_for(Answer a) {
  json bad = results(4321);
  // The code of this reply still says success, so the play has to be refused on the stop value
  // alone.
  bad["reel_spin"][2] = 99;  // past the end of its strip
  switch (a) {
    case Answer::Success:
      return http::Reply::answer(reply(results(4321))).after(500);
    case Answer::CodeError:
      return http::Reply::answer(R"({"code":"invalid_request","message":"no"})").after(500);
    case Answer::Html:
      return http::Reply::answer("<html>oops</html>").after(500);
    case Answer::EmptyRecord:
      return http::Reply::answer("{}").after(500);
    case Answer::NoResults:
      return http::Reply::answer(R"({"code":"success"})").after(500);
    case Answer::BadValue:
      return http::Reply::answer(reply(bad)).after(500);
    case Answer::Silence:
      return http::Reply::time_out();
  }
  return http::Reply::time_out();
}

class SpinReply : public SlotTest, public ::testing::WithParamInterface<std::tuple<int, Answer>> {};

// A previous code of 1, 2 or 3 means that a session is running and the spin is free. After none, 0
// or 4 it is paid: 1000 drops to 750 at once, then becomes 4321 on success or returns to 1000 on
// failure.
TEST_P(SpinReply, DebitsUnlessFreeAndGivesBackOnceOnFailure) {
  const auto [previous, answer] = GetParam();
  enter();
  if (previous >= 0) {
    // Plants a result as if an earlier spin had ended with this code, which avoids playing a whole
    // session to reach the state. At -1 the result stays unset, as before a first reply.
    slot()->result = core::Results{};
    slot()->result->freespin_session = previous;
  }
  const bool free = previous >= 1 && previous <= 3;
  // Several copies are queued so that a request sent again after a failure meets the same kind of
  // answer.
  for (int i = 0; i < 5; ++i) replies.push_back(reply_for(answer));
  tap_spin();
  // At 100 ms the 500 ms reply is still on its way, so this sees the local debit alone, with the
  // controls locked.
  advance(100);
  EXPECT_EQ(data->player.credits, free ? 1000 : 1000 - kStake);
  EXPECT_TRUE(locked());
  EXPECT_FALSE(bar_enabled());
  // Silence needs far longer than an answer, since the timeouts must run out before the play
  // counts as failed.
  advance(answer == Answer::Silence ? 120000 : 3000);
  if (answer == Answer::Success) {
    // The balance comes from the reply and replaces the local figure; it is not worked out from
    // the 750 left by the debit.
    EXPECT_EQ(data->player.credits, 4321);
    EXPECT_EQ(slot()->result->freespin_session, 0);
  } else {
    EXPECT_EQ(data->player.credits, 1000);
    // A failed spin must leave the earlier result as it was, or a player in the middle of a
    // session would lose the free spins still due.
    if (previous >= 0)
      EXPECT_EQ(slot()->result->freespin_session, previous);
    else
      EXPECT_FALSE(slot()->result);
    // After the refund no stake may stay on record, since a leftover 250 could be given back a
    // second time.
    EXPECT_EQ(slot()->debited, 0);
  }
  EXPECT_FALSE(locked());
  EXPECT_TRUE(bar_enabled());
  EXPECT_FALSE(slot()->playing);
  const std::string last = error_last();
  // The failures differ in what they store: a body that is not JSON leaves a fixed text, an error
  // code or an empty record leaves some text, and missing results, a bad stop or a timeout leave
  // none.
  switch (answer) {
    case Answer::Html:
      EXPECT_EQ(last, "network result: nil");
      break;
    case Answer::CodeError:
    case Answer::EmptyRecord:
      EXPECT_FALSE(last.empty());
      break;
    default:
      EXPECT_EQ(last, "");
      break;
  }
  // A failure starts nothing by itself, even inside a session.
  const auto sent = spins_sent();
  advance(3000);
  EXPECT_EQ(spins_sent(), sent);
}

// Six previous codes by seven answers make 42 tests, so each answer is tried both on paid and on
// free spins.
INSTANTIATE_TEST_SUITE_P(PreviousCodeByReply, SpinReply,
                         ::testing::Combine(::testing::Values(-1, 0, 1, 2, 3, 4),
                                            ::testing::Values(Answer::Success, Answer::CodeError,
                                                              Answer::Html, Answer::EmptyRecord,
                                                              Answer::NoResults, Answer::BadValue,
                                                              Answer::Silence)),
                         [](const auto& info) {
                           // A minus sign is not allowed in a test name, so -1 becomes "none"; the
                           // other codes read like "after2_html".
                           const int previous = std::get<0>(info.param);
                           return std::string(previous < 0 ? "none"
                                                           : "after" + std::to_string(previous)) +
                                  "_" + answer_name(std::get<1>(info.param));
                         });

TEST_F(SlotTest, AResentPlayIsAnsweredOnceWithOneRequestId) {
  enter();
  // The first send gets no answer and the second does. Both must carry the same non-empty id,
  // which marks them as one play, and the spin is counted once.
  replies.push_back(http::Reply::time_out());
  replies.push_back(http::Reply::answer(reply(results(750))));
  tap_spin();
  advance(30000);
  const auto sent = net().requests_to("/slot_play");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_FALSE(sent[0].header("X-Request-Id").empty());
  EXPECT_EQ(sent[0].header("X-Request-Id"), sent[1].header("X-Request-Id"));
  EXPECT_EQ(data->player.credits, 750);
  EXPECT_EQ(slot()->session_spin_count, 1);
  EXPECT_FALSE(locked());
}

// ---- the credit check ----------------------------------------------------------------------

struct CreditCase {
  const char* name;
  std::int64_t credits;
  // Code 4 closes a session, so the spin after it needs the full stake again, while 1 and 2 leave
  // the next spin free.
  int previous;  // -1: no reply yet
  bool plays;
  // Compared with the drop in the player's credits, not with the request body. It is 0 for a free
  // spin that plays as well as for a spin that is refused.
  std::int64_t stake_sent;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure instead
// of the raw bytes of the struct.
void PrintTo(const CreditCase& c, std::ostream* os) {
  *os << c.name;
}

class CreditCheck : public SlotTest, public ::testing::WithParamInterface<CreditCase> {};

// The limit is inclusive: 250 credits cover a stake of 250, while 249 open the store. A refused
// spin must leave no trace: no request, no debit and no lock.
TEST_P(CreditCheck, TheStakeMustBeCoveredUnlessTheSpinIsFree) {
  const auto& c = GetParam();
  data->player.credits = c.credits;
  enter();
  if (c.previous >= 0) {
    slot()->result = core::Results{};
    slot()->result->freespin_session = c.previous;
  }
  // Queued for refused cases too, where it simply stays unused. The delay keeps the reply from
  // changing the credits before they are checked at 100 ms.
  replies.push_back(http::Reply::answer(reply(results(c.credits))).after(500));
  tap_spin();
  advance(100);
  EXPECT_EQ(spins_sent(), c.plays ? 1u : 0u);
  const bool store_open = static_cast<bool>(
      find_if([](const platform::DisplayObject& o) { return o.name == "store"; }));
  EXPECT_EQ(store_open, !c.plays);
  if (c.plays) {
    EXPECT_EQ(data->player.credits, c.credits - c.stake_sent);
    EXPECT_TRUE(locked());
  } else {
    EXPECT_EQ(data->player.credits, c.credits);
    EXPECT_FALSE(locked());
    EXPECT_TRUE(bar_enabled());
    EXPECT_FALSE(slot()->playing);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CreditCheck,
                         ::testing::Values(CreditCase{"exactly_the_stake", 250, -1, true, 250},
                                           CreditCase{"one_less", 249, -1, false, 0},
                                           CreditCase{"one_less_after_last_free", 249, 4, false, 0},
                                           CreditCase{"free_spin_at_zero", 0, 1, true, 0},
                                           CreditCase{"free_spin_after_begin", 0, 2, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a free-spin session -------------------------------------------------------------------

TEST_F(SlotTest, AManualSessionRunsByItselfLockedToItsEndAndTheNextSpinIsDebited) {
  enter();
  std::vector<bool> locked_at_request;
  std::vector<double> request_at;
  // This handler notes the lock state and the clock as each request arrives, which cannot be read
  // back afterwards. It answers from the same queue, which must hold a reply for each request.
  net().route("POST", "/slot_play", [&](const http::RecordedRequest&) {
    locked_at_request.push_back(locked());
    request_at.push_back(now());
    auto r = replies.front();
    replies.pop_front();
    return r;
  });
  const std::int64_t after_debit = 1000 - kStake;
  // The paid spin is answered with 2, which opens the session. Four free spins follow, answered 1,
  // 3, 1 and 4: two plain ones around one that adds spins, then the last. Each reply reports 760
  // credits.
  for (int code : {2, 1, 3, 1, 4})
    replies.push_back(http::Reply::answer(reply(results(after_debit + 10, code))).after(300));
  // This sixth reply must still be waiting when the session is over; a sixth request before the
  // next tap would show that play had gone on by itself.
  replies.push_back(http::Reply::answer(reply(results(5000, 0))).after(300));
  tap_spin();
  advance(100);
  EXPECT_EQ(data->player.credits, after_debit);
  advance(30000);

  ASSERT_EQ(request_at.size(), 5u) << "the session's last spin ends automatic play";
  EXPECT_EQ(shown_items,
            (std::vector<std::string>{"freespin_begin", "freespin_more", "freespin_end"}));
  // Starts at the second request, because the first comes from the player's own tap and the lock
  // matters here for the spins that start by themselves.
  for (std::size_t i = 1; i < locked_at_request.size(); ++i)
    EXPECT_TRUE(locked_at_request[i]) << "request " << i;
  // The first free spin: begin banner (closed after 100 ms), 400 ms slide-in, 400 ms delay.
  EXPECT_NEAR(request_at[1], shown_at[0] + kCloseMs + 400 + 400, 20);
  // The sum is 3500 ms: the first free spin leaves after 900, its reply takes 300 and the reels
  // 1500, then come the completion and the delay, 400 each. The tolerance is doubled because two
  // spins' rounding to frames adds up.
  EXPECT_NEAR(request_at[2], shown_at[0] + kCloseMs + 400 + 400 + 300 + 1500 + 400 + 400, 40)
      << "a spin without items: completion, then 400 ms";
  EXPECT_EQ(data->player.credits, after_debit + 10) << "free spins take nothing";
  EXPECT_FALSE(slot()->freespin_widget) << "the counter slid out";
  EXPECT_FALSE(locked());
  EXPECT_TRUE(bar_enabled());
  EXPECT_TRUE(slot()->background_image->visible);
  EXPECT_FALSE(slot()->background_freespin_image->visible);
  auto stored = platform::prefs::read("freespin_count");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, 10) << "5 at the begin, 5 more";

  // With code 4 as the last result the spin is paid again, so the 760 credits drop to 510.
  tap_spin();
  advance(100);
  EXPECT_EQ(data->player.credits, after_debit + 10 - kStake);
}

TEST_F(SlotTest, TheCounterShowsTheSpinsLeftWhileTheSessionRuns) {
  enter();
  answer(results(750, 2));
  answer(results(750, 1));
  tap_spin();
  // The wait is 2800 ms in all and ends with the banner's 100 ms and the slide-in's 400 ms, so the
  // counter is at its resting place when its position is read.
  advance(1900 + 400 + kCloseMs + 400);
  ASSERT_TRUE(slot()->freespin_widget);
  EXPECT_EQ(shown(*slot()->freespin_widget), "3");
  EXPECT_FLOAT_EQ(slot()->freespin_widget->view->x, 430);
  EXPECT_FALSE(slot()->background_image->visible);
  EXPECT_TRUE(slot()->background_freespin_image->visible);
}

TEST_F(SlotTest, LettingGoOfAutoDuringTheLastSlideOutUnlocks) {
  enter();
  // Automatic play, then a session that ends; AUTO is let go while the counter slides out.
  answer(results(750, 2));
  answer(results(750, 4));
  answer(results(500, 0));
  hold_spin();
  ASSERT_TRUE(console().play_auto);
  bool released = false;
  // The moment to hit is short, so the clock moves in steps of 10 ms, for 20 seconds at most,
  // until the last free spin is over and the counter is still there.
  for (int i = 0; i < 2000 && !released; ++i) {
    advance(10);
    if (spins_sent() == 2 && slot()->freespin_widget && slot()->result &&
        slot()->result->freespin_session == 4 && !slot()->playing) {
      tap(*console().auto_button);
      released = true;
    }
  }
  // Without this the test could pass although the button was never tapped in the slide-out.
  ASSERT_TRUE(released);
  advance(5000);
  // The third queued reply must stay unused: a third request would mean that automatic play went
  // on after its release.
  EXPECT_EQ(spins_sent(), 2u);
  EXPECT_FALSE(locked());
  EXPECT_TRUE(bar_enabled());
}

// The first spin leaves 350 credits, which still cover 250. The second reply leaves 100, so the
// third attempt opens the store instead of sending a request.
TEST_F(SlotTest, AutomaticPlayGoesOnUntilTheCreditsRunShort) {
  data->player.credits = 600;
  enter();
  answer(results(350, 0));
  answer(results(100, 0));
  hold_spin();
  advance(20000);
  EXPECT_EQ(spins_sent(), 2u);
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) { return o.name == "store"; }));
  EXPECT_TRUE(console().play_auto) << "the play mode stays";
  EXPECT_FALSE(locked());
}

// ---- big win and awards --------------------------------------------------------------------

struct BigWinCase {
  std::int64_t win, bet;
  bool big;
};
class BigWin : public SlotTest, public ::testing::WithParamInterface<BigWinCase> {};

// Exactly ten times counts, so 100 on 10 is big and 99 is not. With a bet of 0, a win of 5 is big,
// but 0 on 0 is not, so reaching the limit is not enough without a win.
TEST_P(BigWin, IsAWinReachingTenTimesTheBet) {
  const auto& c = GetParam();
  enter();
  // Win and bet both come from the reply. The console's own total is 250, by which a win of 100
  // would fall far short.
  answer(results(900, 0, c.win, c.bet));
  spin_to_end();
  const bool pushed =
      std::find(shown_items.begin(), shown_items.end(), "bigwin") != shown_items.end();
  EXPECT_EQ(pushed, c.big);
  if (c.big) {
    EXPECT_EQ(shown_items, (std::vector<std::string>{"bigwin", "hilo"}));
  } else {
    EXPECT_TRUE(shown_items.empty());
  }
  EXPECT_EQ(shown(*console().win_widget), std::to_string(c.win));
}

INSTANTIATE_TEST_SUITE_P(Cases, BigWin,
                         ::testing::Values(BigWinCase{100, 10, true}, BigWinCase{99, 10, false},
                                           BigWinCase{5, 0, true}, BigWinCase{0, 0, false}),
                         [](const auto& info) {
                           return std::to_string(info.param.win) + "_on_" +
                                  std::to_string(info.param.bet);
                         });

TEST_F(SlotTest, AwardsGoInTheirOrderAndALevelResetsTheBet) {
  for (bool level_first : {true, false}) {
    SCOPED_TRACE(level_first ? "level first" : "gem first");
    shown_items.clear();
    // The second round needs a fresh scene, so the one left from the first is closed before the
    // player's data is changed.
    if (slot()) platform::scenes().goto_scene("scene.transition");
    advance(50);
    // The first round's reply raised the choices to 5, 10 and 20, so they are set back before the
    // scene opens again.
    data->player.lineBetChoices = {1, 2, 5};
    enter();
    tap(*console().bet_button);      // 1 credit
    tap(*console().payline_button);  // 1 line
    json level = {{"name", "level"}, {"level", 4}, {"credits", 100}, {"gems", 1}};
    json gem = {{"name", "random_gem"}, {"gems", 3}};
    // A win of 30 on a bet of 1 is also big, which shows that the awards come before the big win
    // whichever of them is listed first.
    json r = results(900, 0, 30, 1);
    r["awards"] = level_first ? json::array({level, gem}) : json::array({gem, level});
    r["player"]["lineBetChoices"] = {5, 10, 20};
    r["player"]["level"] = 4;
    answer(r);
    spin_to_end();
    EXPECT_EQ(shown_items,
              level_first ? (std::vector<std::string>{"level_up", "gem_result", "bigwin", "hilo"})
                          : (std::vector<std::string>{"gem_result", "level_up", "bigwin", "hilo"}));
    // The level brought new choices, and the bet goes to the highest of them on all lines: 20 on
    // 25 makes 500, although the player had chosen 1 credit on 1 line.
    EXPECT_EQ(slot()->line_bet, 20);
    EXPECT_EQ(slot()->line_count, 25);
    EXPECT_EQ(shown(*console().bet_line_widget), "20");
    EXPECT_EQ(shown(*console().bet_total_widget), "500");
    EXPECT_FALSE(slot()->payline_win_widget) << "the win display goes";
    EXPECT_EQ(slot()->payline_control->line_shape_list.size(), 25u);
  }
}

TEST_F(SlotTest, TheCreditsCountUpOnlyAtTheCompletion) {
  enter();
  advance(3000);  // the bar's opening count-up is over
  answer(results(5000, 0, 40, 250));
  tap_spin();
  advance(1000);  // reply applied, reels still running
  // The stored balance and the text in the bar differ on purpose here: the data already holds 5000
  // while the bar stays at 750 until the reels have stopped.
  EXPECT_EQ(data->player.credits, 5000);
  EXPECT_EQ(slot()->hud_view->credit_text->text(), "750");
  advance(3000);
  EXPECT_EQ(slot()->hud_view->credit_text->text(), "5,000");
  EXPECT_TRUE(slot()->payline_win_widget);
  EXPECT_EQ(slot()->payline_win_widget->mode, app::engine::slot_core::WinDisplay::Iterate);
}

// ---- leaving -------------------------------------------------------------------------------

TEST_F(SlotTest, ALateReplyAfterHideChangesNothing) {
  enter();
  // The reply would show itself in several ways if it were applied: 9999 credits, the start of a
  // session, and a win of twenty times the bet. It is due at 800 ms, well after the scene has
  // gone.
  replies.push_back(http::Reply::answer(reply(results(9999, 2, 5000, 250))).after(800));
  tap_spin();
  advance(100);
  const auto kept = data->player.credits;
  key("back");
  advance(300);  // the 200 ms fade
  EXPECT_FALSE(slot());
  EXPECT_EQ(data->scene.name(), "scene.lobby");
  EXPECT_EQ(net().requests_to("/session/end").size(), 1u);
  EXPECT_EQ(net().requests_to("/boost_update").size(), 1u);
  EXPECT_FALSE(app::globals().config);
  // Runs past the time the reply was due, so the checks below speak for a reply that has had its
  // chance to arrive.
  advance(5000);
  EXPECT_EQ(data->player.credits, kept) << "the local debit stays";
  EXPECT_EQ(gp::queue_size(), 0u);
  EXPECT_TRUE(shown_items.empty());
}

TEST_F(SlotTest, HideLeavesAConfigurationThatIsNoLongerItsOwn) {
  enter();
  auto other = std::make_shared<app::GameConfig>();
  // Puts another object in the global slot while the scene is open. Hiding must compare before it
  // clears, or it would wipe a configuration that someone else has set.
  app::globals().config = other;
  platform::scenes().goto_scene("scene.transition");
  advance(600);
  ASSERT_FALSE(slot());
  EXPECT_EQ(app::globals().config, other);
}

TEST_F(SlotTest, SuspendEndsThePlaySessionAndResumeOpensANewOne) {
  enter();
  advance(100);
  platform::input().app_event(platform::AppEventKind::Suspend);
  advance(100);
  ASSERT_EQ(net().requests_to("/session/end").size(), 1u);
  // The end request must name the session that the start reply opened, so the start reply has to
  // arrive before the suspend.
  EXPECT_EQ(json::parse(net().requests_to("/session/end")[0].body)["id_session"], 77);
  platform::input().app_event(platform::AppEventKind::Resume);
  advance(100);
  EXPECT_EQ(net().requests_to("/session/start").size(), 2u);
}

TEST_F(SlotTest, ABadRecordIsNotEntered) {
  json short_strip = game_record();
  short_strip["reel_list"][3] = {1, 2, 3};
  json foreign = game_record("sandvault");
  json short_art = game_record("pelmora", 11);
  for (const json& g : {short_strip, foreign, short_art}) {
    // An empty optional is the refusal. Each record differs from an accepted one in one respect,
    // so each refusal has its own cause.
    EXPECT_FALSE(app::scene::routing::playable_scene("slot", g["index"].get<std::string>(), g))
        << g["index"];
  }
  // The unchanged record is the control: it is accepted, so the refusals above do not come from
  // the helper that builds the records.
  EXPECT_EQ(app::scene::routing::playable_scene("slot", "bayrunner", game_record()),
            std::optional<std::string>(kScene));
}

}  // namespace
