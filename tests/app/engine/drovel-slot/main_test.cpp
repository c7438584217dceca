// The board-bonus scene: its configuration, reels and lines, console, stake and spin cycle, free
// spins, the "Pick a Win" safes and the record check.

#include <algorithm>
#include <cstdio>

#include "drovel_fixture.hpp"
#include "engine/drovel-slot/bonus_award.hpp"
#include "engine/drovel-slot/lib/reel.hpp"
#include "engine/slot_core/payline.hpp"
#include "engine/slot_core/symbol.hpp"
#include "scene/routing.hpp"

namespace drovel_test {
namespace {

namespace core = app::engine::slot_core;
namespace drovel = app::engine::drovel_slot;

// Gives "" both when nothing is stored and when the stored value is not text.
std::string error_last() {
  auto v = platform::prefs::read("error_last");
  return v && v->is_string() ? v->get<std::string>() : "";
}

// [SECTION] configuration -----------------------------------------------------------------------

TEST(DrovelConfig, TheOuterReelsMoveOutByTheScreensRightEdge) {
  struct Case {
    float game_r, offset;
  };
  // The widths stand on either side of the two steps: 961 gives 0 and 962 gives 8, 1000 still
  // gives 8 and 1001 gives 15. At 1001 the first reel is at -250.25 - 15 = -265.25.
  for (const Case c : {Case{960, 0}, Case{961, 0}, Case{962, 8}, Case{1000, 8}, Case{1001, 15}}) {
    const auto config = cfg::build(c.game_r);
    EXPECT_EQ(config->size_offset, c.offset) << c.game_r;
    EXPECT_FLOAT_EQ(config->reel_position[0].x, -c.game_r / 4 - c.offset) << c.game_r;
    EXPECT_FLOAT_EQ(config->reel_position[4].x, c.game_r / 4 + c.offset) << c.game_r;
    // The inner reels follow the width alone and take no offset.
    EXPECT_FLOAT_EQ(config->reel_position[1].x, -c.game_r / 8) << c.game_r;
    EXPECT_FLOAT_EQ(config->symbol_position[14].y, -14 + 145) << c.game_r;
  }
}

TEST_F(DrovelTest, TheGeometryIsFixedAtTheRunsFirstVisit) {
  // A width of 1010 gives an offset of 15, while 960 would give 0, so the second visit shows which
  // width was used.
  app::parameter().game_r = 1010;
  enter();
  EXPECT_EQ(slot()->config_ptr->size_offset, 15);
  platform::scenes().goto_scene("scene.transition",
                                {platform::SceneEffect::None, 0, std::any(data)});
  advance(50);
  app::parameter().game_r = 960;
  enter();
  EXPECT_EQ(slot()->config_ptr->size_offset, 15) << "the run keeps the first visit's geometry";
}

TEST(DrovelConfig, TheArtTablesAreParallelToTheRecords) {
  const auto config = cfg::build(960);
  const auto& night = config->symbol_list.at("nightheist");
  ASSERT_EQ(night.size(), 13u);
  // The art is found by position, and other tests rely on these two places: 10 is the board symbol
  // and 11 the safe.
  EXPECT_EQ(night[11].filename, "safe.png");
  EXPECT_EQ(night[11].frame_count, 23);
  EXPECT_EQ(night[11].frame_time, 1000);
  EXPECT_TRUE(night[10].board);
  const auto& jolly = config->symbol_list.at("jollyorchard");
  ASSERT_EQ(jolly.size(), 11u);
  EXPECT_EQ(jolly[5].filename, jolly[8].filename) << "two queens share one picture";
  for (const auto& s : jolly) EXPECT_EQ(s.frame_count, 1) << s.filename;
}

TEST_F(DrovelTest, EveryBetStepPlaysItsSoundUpToTheThirtiethChoice) {
  // Thirty-five choices, so that the taps go past the thirtieth, from where no sound is expected.
  data->player.lineBetChoices.clear();
  for (int i = 1; i <= 35; ++i) data->player.lineBetChoices.push_back(i);
  enter();
  for (int p = 1; p <= 35; ++p) {
    // The log is emptied before each tap, so the last sound heard can only come from that tap.
    platform::audio::clear_log();
    tap(*console().bet_button);
    const auto s = sounds_played();
    EXPECT_EQ(s.empty() ? "" : s.back(), p <= 30 ? "linebet-01.mp3" : "") << "position " << p;
    advance(50);
  }
  platform::audio::clear_log();
  tap(*console().payline_button);
  EXPECT_EQ(sounds_played(), std::vector<std::string>{"payline-01.mp3"});
  advance(50);
  platform::audio::clear_log();
  tap(*console().bet_max_button);
  // The maximum sets both the bet and the lines, and the bet's sound comes first.
  EXPECT_EQ(sounds_played(), (std::vector<std::string>{"linebet-01.mp3", "payline-01.mp3"}));
}

// [SECTION] reels -----------------------------------------------------------------------------

TEST_F(DrovelTest, AStoppedReelShowsTheEntriesAroundItsStop) {
  struct Case {
    int length, stop;
  };
  // The first and last stops of a short and a long strip, where the window has to wrap round the
  // end.
  for (const Case c : {Case{5, 0}, Case{5, 4}, Case{32, 0}, Case{32, 31}}) {
    SCOPED_TRACE(std::to_string(c.length) + "/" + std::to_string(c.stop));
    json strip = json::array();
    // nightheist has 13 symbols, so the remainder keeps the entries of the longer strip within the
    // table.
    for (int i = 0; i < c.length; ++i) strip.push_back(i % 13);
    enter(game_record("nightheist", strip));
    json r = results(1000);
    r["reel_spin"] = {c.stop, c.stop, c.stop, c.stop, c.stop};
    answer(r);
    spin_to_end();
    // The length is added before the second remainder because C++ gives a negative one for a
    // negative number: for -1 on a strip of 5, -1 becomes 4.
    const auto at = [&](int p) { return ((p % c.length) + c.length) % c.length; };
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(window_of(k), (std::vector<int>{at(c.stop - 1), c.stop, at(c.stop + 1)}))
          << "reel " << k + 1;
    // The scene is left so that the next case's enter() builds the reels from its own strip.
    platform::scenes().goto_scene("scene.transition",
                                  {platform::SceneEffect::None, 0, std::any(data)});
    advance(50);
  }
}

TEST_F(DrovelTest, AFreshReelShowsItsSecondToFourthEntries) {
  enter(game_record("nightheist", {4, 5, 6, 7, 8, 9}));
  for (const auto& reel : slot()->reel_list) {
    std::vector<std::pair<float, int>> shown;
    // The symbol's id counts from 1, hence the minus one; the bounds on y leave out symbols that
    // lie beyond the three rows.
    for (const auto& s : reel->symbol_list)
      if (s->y > -200 && s->y < 200) shown.emplace_back(s->y, s->id - 1);
    std::sort(shown.begin(), shown.end());
    ASSERT_EQ(shown.size(), 3u);
    // On the strip 4, 5, 6, 7, 8, 9 the top row shows 5 and the bottom row 7, so the first entry
    // lies above the window.
    EXPECT_EQ(shown[0].second, 5);
    EXPECT_EQ(shown[2].second, 7);
  }
}

TEST_F(DrovelTest, EachStopSoundsItsReelThenItsWildAndSafe) {
  // Stop 1 shows entries 0 (wild), 1 (safe) and 2 on every reel.
  enter(game_record("nightheist", {0, 11, 2, 3, 4, 5, 6, 7, 8, 9}));
  json r = results(1000);
  r["reel_spin"] = {1, 1, 1, 1, 1};
  answer(r);
  tap_spin();
  // Emptied after the tap, so that the counts cover the stops and not the press.
  platform::audio::clear_log();
  advance(2500);
  const auto heard = sounds_played();
  const auto count = [&](const char* s) { return std::count(heard.begin(), heard.end(), s); };
  // With the same strip and stop on all five reels, each of the three sounds is due once a reel.
  EXPECT_EQ(count("reelstop.mp3"), 5);
  EXPECT_EQ(count("wild.mp3"), 5);
  EXPECT_EQ(count("any-safe-stop.mp3"), 5);
  const auto first = std::find(heard.begin(), heard.end(), "reelstop.mp3");
  ASSERT_NE(first, heard.end());
  EXPECT_LT(first - heard.begin(),
            std::find(heard.begin(), heard.end(), "wild.mp3") - heard.begin())
      << "the reel's stop leads its symbols' sounds";
}

TEST_F(DrovelTest, ACellOnALineAndInAScatterAnimatesOnceAndTheHiddenOnesNever) {
  enter();
  json r = results(1000, 0, 300);
  // Cells run row by row, five to a row, so index 5 is the middle row of reel 1, the reel examined
  // below.
  r["scatter_win_reel"][5] = 1;  // cell 6 is on the winning line too
  r["scatter_win"] = 100;
  answer(r);
  spin_to_end();
  int animated = 0;
  for (const auto& reel : slot()->reel_list)
    for (const auto& s : reel->symbol_list) {
      if (s->identity_index == 0) {
        EXPECT_FALSE(s->animate);
      }
      if (s->animate) ++animated;
    }
  EXPECT_EQ(animated, 1);
  const auto& reel1 = *slot()->reel_list[0];
  int sprites = 0;
  // The flag alone would not reveal a second animation laid over the first, so the sprites in the
  // reel's view are counted too.
  for (const auto& child : reel1.view->children())
    if (std::string(child->kind()) == "sprite") ++sprites;
  EXPECT_EQ(sprites, 1);
}

TEST_F(DrovelTest, WinLinesGoInLineOrderWithoutTagsAndACaptionOnlyOneAtATime) {
  enter();
  json r = results(1000, 0, 1500);
  // The keys are text, and a JSON object sorts "10" before "2"; the widget must put them in number
  // order. The values are the win, the symbol's place from 0 and the count, so 1250, 4, 3 reads
  // "3x Sym4 pays 1,250".
  r["payline_win_list"] = {{"10", {1250, 4, 3}}, {"2", {250, 1, 3}}};
  answer(r);
  spin_to_end();
  ASSERT_TRUE(slot()->payline_win_widget);
  const auto& lines = slot()->payline_win_widget->line_list;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].line, 2);
  EXPECT_EQ(lines[1].line, 10);
  EXPECT_FALSE(slot()->payline_win_widget->line_win_image) << "no tag";
  // Long enough for the display to move on from the first line to the second, whose caption and
  // shape are checked next.
  advance(1500);
  EXPECT_TRUE(find_text("3x Sym4 pays 1,250")) << dump();
  // Lines 18 points above the cells, from a 20-point stub; line 11 starts at the right.
  const auto& shape = *slot()->payline_win_widget->line_shape;
  const auto& c = *slot()->config_ptr;
  const auto& cell =
      c.symbol_position[static_cast<std::size_t>(slot()->game_record.payline_list[10][0])];
  const auto& anchor = c.payline_position[10];
  // The line's start, the end of its stub and the five cells make seven points. The checks use
  // differences from the first point, so they do not depend on where the shape's own origin lies.
  ASSERT_EQ(shape.points().size(), 7u);
  const auto& first = shape.points().front();
  EXPECT_FLOAT_EQ(shape.points()[1].x - first.x, -20);
  EXPECT_FLOAT_EQ(shape.points().back().x - first.x, cell.x - anchor.x) << "reel 1 last";
  EXPECT_FLOAT_EQ(shape.points().back().y - first.y, cell.y - 18 - anchor.y);
}

TEST_F(DrovelTest, AutomaticWinsShowEveryLineAtOnceWithoutCaption) {
  enter();
  json r = results(1000, 0, 1500);
  r["payline_win_list"] = {{"3", {250, 1, 3}}};
  answer(r);
  // A hold starts automatic play, in which the wins are shown all together and no caption names
  // one of them.
  hold_spin();
  advance(2100);  // the spin has ended; the next automatic one has not begun
  ASSERT_TRUE(slot()->payline_win_widget);
  EXPECT_EQ(slot()->payline_win_widget->mode, core::WinDisplay::All);
  EXPECT_FALSE(slot()->payline_win_widget->line_label);
}

// [SECTION] console ---------------------------------------------------------------------------

TEST_F(DrovelTest, ATapSpinsOnceAndAHoldStartsAutomaticPlay) {
  enter();
  tap_spin();
  EXPECT_EQ(spins_sent(), 1u);
  EXPECT_FALSE(console().play_auto);
  // Time enough for the spin to finish; the count staying at 1 shows that a tap does not start
  // automatic play.
  advance(2500);
  EXPECT_EQ(spins_sent(), 1u);
  hold_spin();
  EXPECT_TRUE(console().play_auto);
  EXPECT_TRUE(console().auto_button->visible);
  advance(6000);
  EXPECT_GE(spins_sent(), 3u) << "automatic spins follow";
  // AUTO stays usable through the spins: disable leaves it alone.
  EXPECT_TRUE(console().auto_button->enabled());
  tap(*console().auto_button);
  EXPECT_FALSE(console().play_auto);
  // Lets the spin already under way run out, since switching AUTO off does not cut it short.
  advance(3000);
  EXPECT_FALSE(locked());
}

TEST_F(DrovelTest, AStaleHoldTimerStillStartsAutomaticPlay) {
  enter();
  // Counted from the first press, the second comes at 300 ms, the first check at 900 and the last
  // at 1000. The second press has then been held for only 700 ms, so its own timer cannot be what
  // starts automatic play.
  console().play_press();
  advance(300);
  console().play_release();  // a spin; the hold timer runs on
  EXPECT_EQ(spins_sent(), 1u);
  console().play_press();
  advance(600);
  EXPECT_FALSE(console().play_auto);
  advance(100);  // the first press's 1000 ms mark passes while the second is held
  EXPECT_TRUE(console().play_auto);
}

TEST_F(DrovelTest, TheFirstRequestOfTheRunCarriesNoReelstopOptionAndLaterOnesAnEmptyOne) {
  enter();
  spin_to_end();
  spin_to_end();
  // On the first request the field is left out altogether, which is not the same as the empty text
  // sent later.
  EXPECT_FALSE(spin_body(0).contains("reelstop_option"));
  EXPECT_EQ(spin_body(1)["reelstop_option"], "");
  EXPECT_EQ(spin_body(1)["lines"], 20);
  EXPECT_EQ(spin_body(1)["line_bet"], 10);
  EXPECT_EQ(spin_body(1)["id_game"], 6);
}

// [SECTION] stake and replies -------------------------------------------------------------------

enum class Answer { Success, CodeError, Html, EmptyRecord, NoResults, BadValue, Silence };

// The names end up in test names, where GoogleTest allows letters, digits and underscores.
const char* answer_name(Answer a) {
  switch (a) {
    case Answer::Success:
      return "Success";
    case Answer::CodeError:
      return "CodeError";
    case Answer::Html:
      return "Html";
    case Answer::EmptyRecord:
      return "EmptyRecord";
    case Answer::NoResults:
      return "NoResults";
    case Answer::BadValue:
      return "BadValue";
    case Answer::Silence:
      return "Silence";
  }
  return "";
}

http::Reply reply_for(Answer a) {
  // The strips have 10 entries, so stops run from 0 to 9 and 10 is the first one outside. The
  // credits of 4321 would show up if any part of this reply were taken.
  json bad = results(4321);
  bad["reel_spin"][2] = 10;  // off its strip
  switch (a) {
    case Answer::Success:
      // The delay leaves time to see the stake debited and the scene locked before the reply
      // arrives.
      return http::Reply::answer(reply(results(4321))).after(500);
    case Answer::CodeError:
      return http::Reply::answer(R"({"code":"error","message":"no"})").after(500);
    case Answer::Html:
      return http::Reply::answer("<html>busy</html>").after(500);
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

class DrovelSpinReply : public DrovelTest,
                        public ::testing::WithParamInterface<std::tuple<int, Answer>> {};

TEST_P(DrovelSpinReply, DebitsUnlessFreeAndGivesBackOnceOnFailure) {
  const auto [previous, answer] = GetParam();
  enter();
  // -1 stands for a run without any earlier result; the other numbers are planted as the session
  // code of the last spin, without playing one.
  if (previous >= 0) {
    slot()->result = core::Results{};
    slot()->result->freespin_session = previous;
  }
  // After codes 1 to 3 the next spin is free; after 0, 4 or no result it costs the stake.
  const bool free = previous >= 1 && previous <= 3;
  // A free spin needs no credits either.
  if (free) data->player.credits = 10;
  const std::int64_t start = data->player.credits;
  // Several copies, so that a repeated request gets the same answer as the first.
  for (int i = 0; i < 5; ++i) replies.push_back(reply_for(answer));
  tap_spin();
  advance(100);
  ASSERT_EQ(spins_sent(), 1u);
  // At 100 ms no reply has come yet, so a paid spin shows 1000 - 200 = 800 and a free one still
  // shows its 10.
  EXPECT_EQ(data->player.credits, free ? start : start - kStake);
  EXPECT_TRUE(locked());
  // A request that times out takes far longer to be given up than one that is answered after 500
  // ms.
  advance(answer == Answer::Silence ? 120000 : 3000);
  if (answer == Answer::Success) {
    // The reply's credits replace the player's; they are not added to what was left after the
    // debit.
    EXPECT_EQ(data->player.credits, 4321);
  } else {
    EXPECT_EQ(data->player.credits, start) << "the stake comes back once";
    EXPECT_EQ(slot()->debited, 0);
  }
  EXPECT_FALSE(locked());
  EXPECT_TRUE(bar_enabled());
  EXPECT_FALSE(slot()->playing);
  const std::string last = error_last();
  if (answer == Answer::Html) {
    EXPECT_EQ(last, "network result: nil");
  } else if (answer == Answer::CodeError || answer == Answer::EmptyRecord) {
    EXPECT_FALSE(last.empty());
  }
  // The count is compared with itself and not with 1, since the failed request may have been sent
  // more than once.
  const auto sent = spins_sent();
  advance(3000);
  EXPECT_EQ(spins_sent(), sent) << "a failure starts nothing by itself";
}

INSTANTIATE_TEST_SUITE_P(DrovelPreviousCodeByReply, DrovelSpinReply,
                         ::testing::Combine(::testing::Values(-1, 0, 1, 2, 3, 4),
                                            ::testing::Values(Answer::Success, Answer::CodeError,
                                                              Answer::Html, Answer::EmptyRecord,
                                                              Answer::NoResults, Answer::BadValue,
                                                              Answer::Silence)),
                         [](const auto& info) {
                           // GoogleTest refuses a minus sign in a name, so -1 becomes "none"; a
                           // case then reads "none_Html" or "after2_Silence".
                           const int previous = std::get<0>(info.param);
                           return std::string(previous < 0 ? "none"
                                                           : "after" + std::to_string(previous)) +
                                  "_" + answer_name(std::get<1>(info.param));
                         });

TEST_F(DrovelTest, TooFewCreditsOpenTheStoreAndSendNothing) {
  // Less than the stake of 200, and set before the scene is entered.
  data->player.credits = 100;
  enter();
  tap_spin();
  advance(100);
  EXPECT_EQ(spins_sent(), 0u);
  EXPECT_EQ(data->player.credits, 100);
  EXPECT_FALSE(locked());
}

TEST(DrovelAward, EachBadFieldIsRefusedAndAnUnknownNameTaken) {
  const json turns = {{{"character", "robber"}, {"roll", 3}},
                      {{"character", "cop"}, {"roll", 2}, {"result", "busted"}}};
  const json safe = {
      {"name", "safe"}, {"symbol_count", 3}, {"win", 50}, {"value_other_list", {1, 2}}};
  // For a board award the count picks the board, two less than itself: 3 is board 1 and 5 is board
  // 3. That is why 2 and 6 are refused below when the title has three boards.
  const json board = {{"name", "nightheist"}, {"symbol_count", 3}, {"play_list", turns}};
  EXPECT_TRUE(drovel::award_playable(safe, "nightheist", 3));
  EXPECT_TRUE(drovel::award_playable(board, "nightheist", 3));
  EXPECT_TRUE(drovel::award_playable({{"name", "jackpot"}}, "nightheist", 3));
  // The award is taken by value, so each case changes one field of a fresh copy. A nullptr leaves
  // the field in place with a JSON null.
  const auto with = [](json a, const char* field, const json& v) {
    a[field] = v;
    return a;
  };
  const auto turn_with = [&](const char* field, const json& v) {
    // Only the first turn is altered; the second stays good, so a refusal comes from the one
    // changed field.
    json t = turns;
    t[0][field] = v;
    return with(board, "play_list", t);
  };
  const std::vector<std::pair<const char*, json>> bad = {
      {"no count", with(safe, "symbol_count", nullptr)},
      {"16 safes", with(safe, "symbol_count", 16)},
      {"no safes", with(safe, "symbol_count", 0)},
      {"a text win", with(safe, "win", "50")},
      {"a negative win", with(safe, "win", -1)},
      {"a fractional amount", with(safe, "value_other_list", {1.5})},
      {"amounts not a list", with(safe, "value_other_list", "1,2")},
      {"board 0", with(board, "symbol_count", 2)},
      {"a board past the last", with(board, "symbol_count", 6)},
      {"no turns", with(board, "play_list", nullptr)},
      {"a roll of 0", turn_with("roll", 0)},
      {"a roll of 7", turn_with("roll", 7)},
      {"a judge", turn_with("character", "judge")},
      {"a verdict of bail", turn_with("result", "bail")},
      {"not a record", json::array()},
  };
  for (const auto& [what, award] : bad)
    EXPECT_FALSE(drovel::award_playable(award, "nightheist", 3)) << what;
  EXPECT_TRUE(drovel::award_playable(with(board, "name", "nightheist"), "", 0))
      << "a board award on a title without a board is an unknown name";
}

TEST_F(DrovelTest, AReplyWithAnUnusableAwardGivesTheStakeBackOnce) {
  enter();
  // The list is spelled out as json::array because a single value in braces can be read as the
  // value itself, not as a list of one.
  const json turns = json::array({{{"character", "robber"}, {"roll", 7}}});
  for (const json& award : {json{{"name", "nightheist"}, {"symbol_count", 3}, {"play_list", turns}},
                            json{{"name", "safe"}, {"symbol_count", 3}, {"win", -5}}}) {
    json r = results(4321);
    r["bonus_award"] = award;
    answer(r);
    tap_spin();
    advance(3000);
    // Still 1000, neither 800 from a stake kept nor 4321 from a reply taken in part. An unusable
    // award fails the whole reply.
    EXPECT_EQ(data->player.credits, 1000) << award;
    EXPECT_FALSE(locked());
    EXPECT_FALSE(app::engine::drovel_slot::board::running());
  }
  EXPECT_EQ(spins_sent(), 2u);
}

TEST_F(DrovelTest, AnUnknownBonusPlaysOnWithoutABonus) {
  enter();
  json r = results(1000);
  // A name the scene does not know is not a failure, unlike a known name with bad fields: the
  // reply is taken and the spin ends as usual.
  r["bonus_award"] = {{"name", "jackpot"}, {"symbol_count", 3}};
  answer(r);
  spin_to_end();
  EXPECT_FALSE(locked());
  EXPECT_FALSE(app::engine::drovel_slot::board::running());
}

// [SECTION] free spins and the queue ------------------------------------------------------------

TEST_F(DrovelTest, SessionItemsComeInTheirOrderAndANewSessionRestartsTheCount) {
  enter();
  // 2 begins a session, 1 carries it on, 3 adds spins and 4 ends it. The first five replies make
  // one session, and the sixth begins another.
  for (int code : {2, 1, 3, 1, 4, 2}) answer(results(1000, code));
  tap_spin();
  advance(20000);
  // One tap uses up five replies: the paid spin and the four free ones that follow by themselves.
  EXPECT_EQ(spins_sent(), 5u) << "the session runs by itself to its end";
  EXPECT_FALSE(locked());
  tap_spin();
  advance(2050);  // the new session's begin banner is up, its first free spin not yet answered
  EXPECT_EQ(shown_items, (std::vector<std::string>{"freespin_begin", "freespin_more",
                                                   "freespin_end", "freespin_begin"}));
  EXPECT_EQ(slot()->freespin_count, 5) << "code 2 after code 4 starts the count afresh";
  EXPECT_EQ(slot()->freespin_win, 0);
}

TEST_F(DrovelTest, TheFreeSpinCounterShowsTheSpinsLeft) {
  enter();
  json begin = results(1000, 2);
  // An index unlike the usual count, so the number shown must come from this reply.
  begin["freespin_index"] = 7;
  answer(begin);
  spin_to_end();
  advance(1000);
  ASSERT_TRUE(slot()->freespin_widget);
  EXPECT_EQ(test_support::shown(*slot()->freespin_widget), "7");
  EXPECT_TRUE(slot()->background_freespin_image->visible);
}

TEST_F(DrovelTest, AwardsGoInTheirOrderAndALevelPlaysTheTopBetOnEveryLine) {
  enter();
  // Moves the line count away from 20 first, so that finding 20 at the end is the work of the
  // level award.
  tap(*console().payline_button);
  json r = results(1000);
  r["awards"] = {{{"name", "random_gem"}, {"gems", 2}}, {{"name", "level"}, {"level", 4}}};
  // The same choices go to the player and into the reply's player record, so the top bet is 20
  // whichever of them is in force when the level is shown.
  data->player.lineBetChoices = {1, 2, 3, 20};
  r["player"]["lineBetChoices"] = {1, 2, 3, 20};
  answer(r);
  spin_to_end();
  EXPECT_EQ(shown_items, (std::vector<std::string>{"gem_result", "level_up"}));
  EXPECT_EQ(slot()->line_count, 20);
  EXPECT_EQ(slot()->line_bet, 20);
}

TEST_F(DrovelTest, ABigWinPushesNoBigWinAndNoDoubleUp) {
  enter();
  // A win of 250 times the stake of 200.
  answer(results(100000, 0, 50000));
  spin_to_end();
  advance(3000);
  // front() on an empty list would be undefined, but GoogleTest evaluates the message only when
  // the check fails, and then the list has an item.
  EXPECT_TRUE(shown_items.empty()) << shown_items.front();
}

TEST_F(DrovelTest, TheBackKeyMidSpinLeavesAndALateReplyChangesNothing) {
  enter();
  // The reply is due 1500 ms after the request. The key comes at 200 ms and the last wait ends at
  // 3500, so the reply falls due while another scene is on.
  replies.push_back(http::Reply::answer(reply(results(5555))).after(1500));
  tap_spin();
  advance(200);
  key("back");
  advance(300);
  EXPECT_FALSE(slot());
  advance(3000);
  EXPECT_NE(data->player.credits, 5555);
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.transition");
}

TEST_F(DrovelTest, ABadRecordIsNotEntered) {
  using app::scene::routing::playable_scene;
  // Works on a copy of the record, so each case departs from a good one in a single field.
  const auto bad = [](json g, const char* field, const json& v) {
    g[field] = v;
    return g;
  };
  json no_boards = game_record();
  no_boards["symbol_list"][10].erase("game_boards");
  json short_board = game_record();
  // Three cells on the second board, where the good record has 18.
  short_board["symbol_list"][10]["game_boards"][1] = {1, 2, 3};
  json fraction = game_record();
  fraction["symbol_list"][10]["game_boards"][0][4] = 1.5;
  json renamed = game_record();
  renamed["symbol_list"][3]["id"] = "robber";
  json short_strip = game_record();
  short_strip["reel_list"][2] = {1, 2, 3};
  json flat_jolly = game_record("jollyorchard");
  // Takes the one strip set out of its list, which leaves bare strips, the form that nightheist
  // uses.
  flat_jolly["reel_list"] = flat_jolly["reel_list"][0];
  const std::vector<std::pair<const char*, json>> cases = {
      {"no boards", no_boards},
      {"a board of 3", short_board},
      {"a fractional multiplier", fraction},
      {"a symbol of another name", renamed},
      {"a strip of 3", short_strip},
      {"jollyorchard without strip sets", flat_jolly},
      {"21 lines", bad(game_record(), "line_count", 21)},
      {"4 rows", bad(game_record(), "reel_row_count", 4)},
      {"another title's key", bad(game_record(), "index", "sandvault")},
  };
  // This test does not call enter(), so it registers the scene itself before asking the routing
  // for it.
  app::engine::drovel_slot::main::register_scene();
  for (const auto& [what, g] : cases)
    EXPECT_FALSE(playable_scene("slot", g["index"].get<std::string>(), g)) << what;
  EXPECT_EQ(playable_scene("slot", "nightheist", game_record()),
            std::optional<std::string>(kScene));
  EXPECT_EQ(playable_scene("slot", "jollyorchard", game_record("jollyorchard")),
            std::optional<std::string>(kScene));
}

// [SECTION] Pick a Win --------------------------------------------------------------------------

class DrovelPickAWin : public DrovelTest {
 protected:
  // Stop 0 puts the safe (entry 0) in the middle row of every reel; reels 1 to 3 win.
  void spin_safes(int count = 3, std::int64_t level = 0, bool automatic = false,
                  int symbol_count = 0) {
    enter(game_record("nightheist", {11, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The win of 550 is 50 for the scatter and 500 for the pick, and the credits are 1000 with
    // both already added.
    json r = results(1550, 0, 550);
    r["reel_spin"] = {0, 0, 0, 0, 0};
    // The line wins are cleared so that the safes are the only winning cells.
    r["payline_win_list"] = json::object();
    r["payline_win_reel"] = zeros15();
    // Indices 5, 6 and 7 are the middle row of reels 1 to 3, where stop 0 puts the safes.
    for (int c = 0; c < count; ++c) r["scatter_win_reel"][5 + c] = 1;
    r["scatter_win"] = 50;
    // symbol_count can be given apart from the number of winning cells, to make the award disagree
    // with what the reels show.
    r["bonus_award"] = {{"name", "safe"},
                        {"symbol_count", symbol_count ? symbol_count : count},
                        {"win", 500},
                        {"value_other_list", {40, 60}}};
    if (level) r["awards"] = {{{"name", "level"}, {"level", level}}};
    answer(r);
    if (automatic)
      hold_spin();
    else
      tap_spin();
    // Long enough for the reels to stop and the labels to be up, so that the tests start with the
    // scene waiting for a pick.
    advance(2200);
  }
  core::Symbol& safe(int i) { return *slot()->symbol_holder[static_cast<std::size_t>(i)].symbol; }
  // Hidden labels come back in parentheses, so one comparison checks both the texts and which of
  // them can be seen.
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const auto& l : slot()->text_holder)
      out.push_back(l->visible ? l->text_default->text() : "(" + l->text_default->text() + ")");
    return out;
  }
};

TEST_F(DrovelPickAWin, ThreeSafesWaitForATouchBegunOnOne) {
  spin_safes();
  ASSERT_EQ(slot()->symbol_holder.size(), 3u);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Pick a Win", "Pick a Win", "Pick a Win"}));
  EXPECT_TRUE(locked());
  const auto heard = sounds_played();
  EXPECT_EQ(heard.back(), "pick-a-win-music.mp3");
  // The labels move together.
  const float y0 = slot()->text_holder[0]->y;
  advance(250);
  // A smaller y is higher on the screen, so the labels have risen; after a full second they are
  // near their start again.
  EXPECT_LT(slot()->text_holder[0]->y, y0);
  EXPECT_FLOAT_EQ(slot()->text_holder[0]->y, slot()->text_holder[2]->y);
  advance(750);
  EXPECT_GT(slot()->text_holder[0]->y, -10) << "and sink back";
  // A touch beside the safes, and one that slides onto a safe, pick nothing.
  tap(platform::Point{480, 40});
  const platform::Point on = test_support::Harness::centre(*safe(1).view);
  const int slide = press(platform::Point{on.x, on.y - 300});
  move(slide, on);
  release(slide);
  advance(100);
  EXPECT_EQ(labels()[1], "Pick a Win");

  tap(*safe(1).view);
  // The touched safe takes the award's win, and the others take value_other_list in order, so with
  // the middle one picked 40 goes left and 60 right. Their amounts are set at once but stay
  // hidden.
  EXPECT_EQ(labels(), (std::vector<std::string>{"(40)", "500", "(60)"}));
  EXPECT_TRUE(safe(1).animate);
  tap(*safe(0).view);  // a second touch picks nothing more
  EXPECT_FALSE(safe(0).animate);
  // 999 ms and then 1 more pin the reveal and the unlocking to exactly 1000 ms after the pick.
  advance(999);
  EXPECT_EQ(labels()[0], "(40)");
  EXPECT_TRUE(locked());
  advance(1);
  EXPECT_EQ(labels(), (std::vector<std::string>{"40", "500", "60"}));
  EXPECT_FALSE(locked());
  EXPECT_EQ(test_support::shown(*console().win_widget), "550");
  EXPECT_TRUE(slot()->result->bonus_award["complete"].get<bool>());
  // The next spin takes every label away.
  spin_to_end();
  EXPECT_TRUE(slot()->text_holder.empty());
  EXPECT_FALSE(find_text("Pick a Win"));
}

TEST_F(DrovelPickAWin, TooFewSafesFinishThePlayWithoutAPick) {
  // The award speaks of three safes but two cells are marked. With no pick to wait for, the play
  // must finish by itself, or the scene would stay locked.
  spin_safes(2, 0, false, 3);
  EXPECT_EQ(slot()->symbol_holder.size(), 2u);
  EXPECT_FALSE(slot()->picking);
  EXPECT_FALSE(locked());
  EXPECT_TRUE(slot()->result->bonus_award["complete"].get<bool>());
}

TEST_F(DrovelPickAWin, AutoModeComesBackAfterThePickAndTheItemsComeOnce) {
  spin_safes(3, 4, true);
  ASSERT_EQ(slot()->symbol_holder.size(), 3u);
  // Automatic play is set aside while the safes wait, as the next spin would otherwise begin
  // before the pick.
  EXPECT_FALSE(console().play_auto);
  EXPECT_FALSE(console().auto_button->visible) << "no AUTO during the bonus";
  // The level item is held back too and comes after the pick.
  EXPECT_TRUE(shown_items.empty());
  tap(*safe(0).view);
  advance(1000);
  EXPECT_TRUE(console().play_auto);
  EXPECT_TRUE(console().auto_button->visible);
  advance(50);
  EXPECT_EQ(shown_items, std::vector<std::string>{"level_up"});
  EXPECT_EQ(slot()->line_bet, 10) << "the top bet after the level";
  // A further second shows that the end of the pick and the spin cycle do not both bring the level
  // item, and that the second spin has gone out.
  advance(1000);
  EXPECT_EQ(std::count(shown_items.begin(), shown_items.end(), "level_up"), 1);
  EXPECT_EQ(spins_sent(), 2u) << "automatic play goes on";
}

}  // namespace
}  // namespace drovel_test
