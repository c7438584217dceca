// The post-play queue: items shown one at a time in push order, items that open nothing, the
// engine's actions and automatic play, banners and their kinds, server-event awards, and what
// callbacks of a closed or replaced game may still do.
//
// Index: order and pacing; items that open nothing; kept dialogs; engine actions; banners; server
// events and the boost; games coming and going.

#include "util/game_process.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "support/harness.hpp"
#include "util/event_process.hpp"
#include "util/json.hpp"
#include "view/hud.hpp"

namespace {

namespace gp = app::util::game_process;
using gp::FreespinState;
using nlohmann::json;

// One call of an opener, as the dialog or banner would have seen it.
struct Shown {
  // Name the opener was registered under. It tells the plain banner module from an engine's own,
  // which can receive the same item type.
  std::string opener;
  std::string type;
  std::string kind;
  std::int64_t amount = 0;
  // Empty and 0 differ here: a banner without a spin count leaves it empty, while an unreadable
  // count arrives as 0.
  std::optional<std::int64_t> count;
  bool has_config = false;
  json item;
  // The request's callback, kept so that a test decides when the dialog closes, even after its
  // game has gone.
  gp::Close close;
};

// Wires a `Main` whose callbacks only count or record, and replaces the openers with recorders.
// The queue and the opener table are reached through free functions rather than an object, so
// whatever a test changes there has to be put back in `TearDown`.
class GameProcessTest : public app_test::AppTest {
 protected:
  // The app's own session record, not owned here.
  std::shared_ptr<app::Data> data{std::shared_ptr<app::Data>(), &app().make_data()};
  // Every opener name a dialog or banner registers; the fixture records them all.
  static constexpr const char* kOpeners[] = {"level_up",
                                             "boost_result",
                                             "gem_result",
                                             "email_award",
                                             "hilo",
                                             "view.game_event",
                                             "engine.wistrel-slot.view.game_event"};

  void SetUp() override {
    // `register_opener` returns the opener that held the name before. It is saved next to that
    // name so `TearDown` can restore it.
    for (const char* name : kOpeners)
      saved_.emplace_back(name, gp::register_opener(name, record(name)));
    hud = app::view::hud::init(app::Parameter::typeGame, *data);
    main = std::make_shared<gp::Main>();
    main->data = data.get();
    main->hud_view = hud;
    main->play_auto = [this] { ++play_autos; };
    main->freespin_control = [this](FreespinState s) { freespin.push_back(s); };
    main->win_animation_start = [this] { ++win_animations; };
    // The queue works with this `Main` from here on, but the fixture's pointer is what keeps it
    // alive: tests reset `main` to act out leaving the game.
    gp::init(main);
  }

  void TearDown() override {
    // Tests that register their own opener drop the returned recorder, which does no harm:
    // `saved_` still holds what was there before `SetUp`.
    for (auto& [name, opener] : saved_) gp::register_opener(name, std::move(opener));
    // A game type left set would send the next test's banners to the engine's module name.
    gp::set_game_type("", nullptr);
  }

  // An opener that records what it was handed and reports it opened something.
  gp::Opener record(std::string name) {
    // `name` is captured by copy because the parameter is gone by the time the opener runs.
    return [this, name](const gp::Request& r) -> gp::Opened {
      shown.push_back({name, app::util::json::get_str(r.item, "type"), r.kind, r.amount,
                       r.freespin_count, r.config_t != nullptr, r.item, r.close});
      // Returning true without calling `close` leaves the item showing, so the queue stands still
      // until the test closes it.
      return true;
    };
  }

  // Builds the item by adding the type to the fields: `push("hilo", {{"win", 40}})` queues a
  // record with `type` "hilo" and `win` 40. `fields` is a copy, so the caller's value stays as it
  // was.
  static void push(const std::string& type, json fields = json::object()) {
    fields["type"] = type;
    gp::push(fields);
  }

  // Types of what was opened, in order.
  std::vector<std::string> shown_types() const {
    std::vector<std::string> types;
    for (const auto& s : shown) types.push_back(s.type);
    return types;
  }

  // Closes the last thing opened, as a dialog does when it is done.
  void close_last() {
    // A failed assertion leaves only this helper, not the calling test.
    ASSERT_FALSE(shown.empty());
    // Closing normally opens the next waiting item within this call, so a second `close_last` acts
    // on that newer item.
    shown.back().close();
  }

  app::view::hud::HudPtr hud;
  // Resetting this stands for the scene being destroyed. Callbacks still held in `shown` must then
  // do nothing.
  std::shared_ptr<gp::Main> main;
  std::vector<Shown> shown;
  std::vector<FreespinState> freespin;
  int play_autos = 0;
  int win_animations = 0;

 private:
  std::vector<std::pair<std::string, gp::Opener>> saved_;
};

// [SECTION] order and pacing ----------------------------------------------------------------------

TEST_F(GameProcessTest, ShowsItemsOneAtATimeInPushOrderThenResumesPlay) {
  push("level_up", {{"award", {{"level", 4}}}});
  push("gem_result", {{"award", 3}});
  push("bigwin", {{"bigwin_win", 5000}});
  push("hilo", {{"win", 5000}});

  gp::next();
  EXPECT_EQ(shown_types(), (std::vector<std::string>{"level_up"}));
  // The item on show has already left the queue: four were pushed, one is open, three wait.
  EXPECT_EQ(gp::queue_size(), 3u);

  const std::vector<std::string> order{"level_up", "gem_result", "bigwin", "hilo"};
  // Starts at 1 because `next` has already opened `order[0]`. Each close must open exactly one
  // more item, so after step i there are i + 1 entries.
  for (std::size_t i = 1; i < order.size(); ++i) {
    close_last();
    ASSERT_EQ(shown.size(), i + 1);
    EXPECT_EQ(shown.back().type, order[i]);
    EXPECT_EQ(play_autos, 0) << "play resumed while items were waiting";
  }
  EXPECT_EQ(shown[1].item["award"], 3);
  EXPECT_EQ(shown[3].item["win"], 5000);

  // Only this close finds the queue empty, and so only this one resumes automatic play.
  close_last();
  EXPECT_EQ(shown.size(), order.size());
  EXPECT_EQ(play_autos, 1);
  EXPECT_EQ(gp::queue_size(), 0u);
}

TEST_F(GameProcessTest, EveryNextRefreshesTheHeaderBar) {
  push("gem_result", {{"award", 2}});
  // Changed after the push and before `next`, so the bar can show 7 only if `next` reads the
  // player record itself.
  data->player.level = 7;
  gp::next();
  EXPECT_EQ(hud->level, 7) << "bar not refreshed while the dialog shows";
  EXPECT_EQ(hud->level_text->text(), "7");

  data->player.level = 8;
  close_last();  // empty now: play resumes and the bar follows
  EXPECT_EQ(play_autos, 1);
  EXPECT_EQ(hud->level, 8);
}

TEST_F(GameProcessTest, EmptyQueueWithoutPlayAutoOnlyRefreshesTheBar) {
  // Calling an empty `std::function` throws, so `next` has to test for it before resuming play.
  main->play_auto = nullptr;  // video poker
  data->player.level = 3;
  gp::next();
  EXPECT_EQ(hud->level, 3);
  EXPECT_TRUE(shown.empty());
}

TEST_F(GameProcessTest, ItemsPushedWhileOneShowsComeAfterThoseWaiting) {
  // This opener pushes while its own item is being opened. "bigwin" is already waiting by then, so
  // the new "gem_result" goes behind it.
  gp::register_opener("hilo", [this](const gp::Request& r) -> gp::Opened {
    shown.push_back({"hilo", "hilo", "", 0, std::nullopt, false, r.item, r.close});
    push("gem_result", {{"award", 9}});  // e.g. an award raised by what the dialog does
    return true;
  });
  push("hilo", {{"win", 10}});
  push("bigwin", {{"bigwin_win", 10}});
  gp::next();
  // The first close opens "bigwin" and the second opens "gem_result", which stays open at the end.
  close_last();
  close_last();
  EXPECT_EQ(shown_types(), (std::vector<std::string>{"hilo", "bigwin", "gem_result"}));
}

TEST_F(GameProcessTest, ACloseCallbackMovesTheQueueOnlyOnce) {
  push("gem_result");
  push("hilo");
  push("bigwin");
  gp::next();
  // A copy is needed: once the first call opens "hilo", `shown.back()` is that entry and no longer
  // "gem_result".
  const gp::Close first = shown.back().close;
  first();
  // If this call counted, "bigwin" would open on top of "hilo" and the queue would be empty
  // instead of holding one item.
  first();  // a dialog closing twice
  EXPECT_EQ(shown_types(), (std::vector<std::string>{"gem_result", "hilo"}));
  EXPECT_EQ(gp::queue_size(), 1u);
}

// [SECTION] items that open nothing ---------------------------------------------------------------

TEST_F(GameProcessTest, ItemsThatOpenNothingGoStraightOn) {
  gp::Close declined;
  // Keeps the close callback but returns false, so the refusal itself has to move the queue on.
  gp::register_opener("gem_result", [&declined](const gp::Request& r) -> gp::Opened {
    declined = r.close;
    return false;  // decided not to show, without calling back
  });
  gp::register_opener("level_up", nullptr);  // no dialog yet
  push("no_such_thing");
  push("level_up", {{"award", {{"level", 2}}}});
  push("gem_result", {{"award", 1}});
  // The opener is chosen by `type`, not by what the item carries: an `email_award` record under an
  // unknown type still opens nothing.
  push("some_event", {{"email_award", {{"name", "some_event"}}}});
  push("chartboost_interstitial");  // the simulator shows none
  push("hilo", {{"win", 40}});

  // A single call passes over five items and stops at "hilo", the first that opens something.
  gp::next();
  EXPECT_EQ(shown_types(), (std::vector<std::string>{"hilo"}));
  EXPECT_EQ(gp::queue_size(), 0u);

  // "hilo" is still showing and the queue is empty, so if this close counted, play would resume
  // behind an open dialog.
  declined();  // a late close of what was not opened changes nothing
  EXPECT_EQ(play_autos, 0);
  close_last();
  EXPECT_EQ(play_autos, 1);
}

TEST_F(GameProcessTest, OnlyItemsThatOpenNothingLeftResumesPlayInTheSameCall) {
  push("no_such_thing");
  push("another_unknown_event");
  // No dialog will ever call back here, so this call has to run through both items and then resume
  // play itself.
  gp::next();
  EXPECT_EQ(play_autos, 1);
  EXPECT_EQ(gp::queue_size(), 0u);
}

TEST_F(GameProcessTest, DialogThatClosesBeforeReturningMovesOnWithinTheSameCall) {
  // The boost-result dialog while a boost is running: it closes at once.
  gp::register_opener("boost_result", [](const gp::Request& r) -> gp::Opened {
    // The close arrives while `next` is still inside the opener, before it knows the result. The
    // queue must note it and move on once, not wait for a second close.
    r.close();
    return true;
  });
  push("boost_result", {{"award", {{"gems", 4}}}});
  push("gem_result", {{"award", 1}});
  gp::next();
  EXPECT_EQ(shown_types(), (std::vector<std::string>{"gem_result"}));
  // The returned true must not leave a dialog recorded for an item that has already closed.
  EXPECT_EQ(gp::kept_dialog("boost_result"), nullptr);
  close_last();
  EXPECT_EQ(play_autos, 1);
}

TEST_F(GameProcessTest, ClosingBeforeReturningWithNothingLeftResumesPlayOnce) {
  // Gives two reasons to go on, an early close and a false result. Together they count as one,
  // otherwise play would resume twice.
  gp::register_opener("boost_result", [](const gp::Request& r) -> gp::Opened {
    r.close();
    return false;
  });
  push("boost_result");
  gp::next();
  EXPECT_EQ(play_autos, 1);
}

// [SECTION] kept dialogs --------------------------------------------------------------------------

TEST_F(GameProcessTest, CloseRemovesAKeptDialogThatIsStillShown) {
  auto dialog = platform::display::new_group(platform::stage().top_layer().get());
  gp::Close close;
  gp::register_opener("level_up", [&](const gp::Request& r) -> gp::Opened {
    close = r.close;
    // Returning the dialog instead of true lets the queue keep it under the item's type, where
    // `kept_dialog` finds it.
    return dialog;
  });
  push("level_up", {{"award", {{"level", 2}}}});
  gp::next();
  EXPECT_EQ(gp::kept_dialog("level_up"), dialog);
  // The opener never removes the dialog itself, so its removal has to come from the close
  // callback. The test's own pointer keeps the object alive for the check that follows.
  close();
  EXPECT_TRUE(dialog->removed());
  EXPECT_EQ(gp::kept_dialog("level_up"), nullptr);
  EXPECT_EQ(play_autos, 1);
}

// [SECTION] engine actions ------------------------------------------------------------------------

TEST_F(GameProcessTest, FreeSpinWidgetItemsReachFreespinControl) {
  push("freespin_begin");
  push("freespin_widget_on");
  push("freespin_widget_off");
  push("freespin_end", {{"freespin_win", 0}, {"freespin_count", 8}});

  gp::next();
  // Closing the banner runs "freespin_widget_on", which hands `On` to the engine and then waits.
  // No dialog is open at this point; the engine's own call of `next` is what continues.
  close_last();  // the begin banner
  EXPECT_EQ(freespin, (std::vector<FreespinState>{FreespinState::On}));
  EXPECT_EQ(shown.size(), 1u) << "the queue went on before the counter was in place";

  gp::next();  // the counter is in place
  EXPECT_EQ(freespin, (std::vector<FreespinState>{FreespinState::On, FreespinState::Off}));
  // Only this third call reaches "freespin_end", since the "off" action held the queue just as
  // "on" did.
  gp::next();  // the counter is gone
  EXPECT_EQ(shown_types(), (std::vector<std::string>{"freespin_begin", "freespin_end"}));
}

TEST_F(GameProcessTest, EngineActionThatCallsNextAtOnceMovesOnOnce) {
  // "off" with no counter shown calls next at once.
  main->freespin_control = [this](FreespinState s) {
    freespin.push_back(s);
    // Re-enters `next` from inside the outer `next`. The inner call opens "freespin_end", and the
    // outer one must not advance again: it would find the queue empty and resume play under the
    // open banner, making the final count 2.
    gp::next();
  };
  push("freespin_widget_off");
  push("freespin_end", {{"freespin_win", 0}});
  gp::next();
  EXPECT_EQ(freespin.size(), 1u);
  EXPECT_EQ(shown_types(), (std::vector<std::string>{"freespin_end"}));
  close_last();
  EXPECT_EQ(play_autos, 1);
}

TEST_F(GameProcessTest, WinAnimationWaitsForTheEngine) {
  push("win_animation_start");
  push("gem_result");
  gp::next();
  EXPECT_EQ(win_animations, 1);
  // "gem_result" is held back: a started win animation blocks the queue as an open dialog does.
  EXPECT_TRUE(shown.empty());
  gp::next();  // the display has run through
  EXPECT_EQ(shown_types(), (std::vector<std::string>{"gem_result"}));
}

TEST_F(GameProcessTest, EngineActionsTheEngineLacksOpenNothing) {
  // With no callback there is nobody to call `next` later. Waiting would block the queue for good,
  // so both items are skipped.
  main->freespin_control = nullptr;
  main->win_animation_start = nullptr;
  push("freespin_widget_on");
  push("win_animation_start");
  push("hilo");
  gp::next();
  EXPECT_EQ(shown_types(), (std::vector<std::string>{"hilo"}));
}

// [SECTION] banners -------------------------------------------------------------------------------

struct BannerCase {
  // Also becomes the last part of the test's name, so it may hold only letters, digits and
  // underscores.
  const char* name;
  json item;
  // Player value set before the banner opens. It matters for "freespin_end": with a win, 0 selects
  // the share banner and 1 the plain one.
  int facebook_reward;
  const char* kind;
  std::int64_t amount;
  std::optional<std::int64_t> count;
};
// Its name in test output.
void PrintTo(const BannerCase& c, std::ostream* os) {
  *os << c.name;
}

class BannerTest : public GameProcessTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerTest, OpensTheBannerOfItsKind) {
  const BannerCase& c = GetParam();
  // Has to be in place before `next`, which opens the banner.
  data->player.facebook_reward = c.facebook_reward;
  gp::push(c.item);
  gp::next();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].opener, "view.game_event");
  EXPECT_EQ(shown[0].kind, c.kind);
  EXPECT_EQ(shown[0].amount, c.amount);
  EXPECT_EQ(shown[0].count, c.count);
  EXPECT_FALSE(shown[0].has_config);
  close_last();
  EXPECT_EQ(play_autos, 1);
}

// The free-spin end cases cover the choice of kind. A win of 750 gives "freespin_share_end" while
// the reward is 0 and "freespin_end" once it is 1; a win of 0 gives "freespin_end" even with
// reward 0. A win of "lots" reads as 0, so it is not shared, and a null count reads as 0 rather
// than as absent.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BannerTest,
    ::testing::Values(
        BannerCase{"begin", {{"type", "freespin_begin"}}, 0, "freespin_begin", 0, std::nullopt},
        BannerCase{"more", {{"type", "freespin_more"}}, 0, "freespin_more", 0, std::nullopt},
        BannerCase{"end_without_win_never_shared",
                   {{"type", "freespin_end"}, {"freespin_win", 0}, {"freespin_count", 10}},
                   0,
                   "freespin_end",
                   0,
                   10},
        BannerCase{"end_with_win_never_shared",
                   {{"type", "freespin_end"}, {"freespin_win", 750}, {"freespin_count", 12}},
                   0,
                   "freespin_share_end",
                   750,
                   12},
        BannerCase{"end_with_win_shared",
                   {{"type", "freespin_end"}, {"freespin_win", 750}, {"freespin_count", 12}},
                   1,
                   "freespin_end",
                   750,
                   12},
        BannerCase{
            "end_with_mistyped_fields",
            {{"type", "freespin_end"}, {"freespin_win", "lots"}, {"freespin_count", nullptr}},
            0,
            "freespin_end",
            0,
            0},
        BannerCase{"bigwin",
                   {{"type", "bigwin"}, {"bigwin_win", 12000}},
                   0,
                   "bigwin",
                   12000,
                   std::nullopt}),
    [](const ::testing::TestParamInfo<BannerCase>& info) { return std::string(info.param.name); });

TEST_F(GameProcessTest, EngineBannerModuleWhileAGameTypeIsSet) {
  // Only a non-null pointer is needed, since the recorder just compares it with null. The deleter
  // casts back so that the int is freed as the type it was allocated with.
  auto config = std::shared_ptr<app::GameConfig>(
      reinterpret_cast<app::GameConfig*>(new int(0)),
      [](app::GameConfig* p) { delete reinterpret_cast<int*>(p); });
  // The game type is put straight in front of "view.game_event", so it has to end with its own
  // dot.
  gp::set_game_type("engine.wistrel-slot.", config);
  push("freespin_more");
  gp::next();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].opener, "engine.wistrel-slot.view.game_event");
  EXPECT_TRUE(shown[0].has_config);

  // Cleared while the engine's banner is still open. The next item to open must already use the
  // plain module name.
  gp::set_game_type("", nullptr);
  push("bigwin", {{"bigwin_win", 1}});
  close_last();
  EXPECT_EQ(shown.back().opener, "view.game_event");
}

TEST_F(GameProcessTest, EngineBannerModuleNotRegisteredOpensNothing) {
  // The recorder for plain "view.game_event" stays registered, so an empty `shown` proves that
  // there is no fallback to it.
  gp::register_opener("engine.wistrel-slot.view.game_event", nullptr);
  gp::set_game_type("engine.wistrel-slot.", nullptr);
  push("freespin_begin");
  gp::next();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(play_autos, 1);
}

TEST_F(GameProcessTest, BigWinOfGame12OpensLaterAndTheBarAtOnce) {
  *data->game = json{{"id", 12}};
  data->player.level = 5;
  push("bigwin", {{"bigwin_win", 900}});
  // The item leaves the queue but opens only after a delay. Meanwhile the queue counts as busy:
  // the bar is refreshed, yet play does not resume.
  gp::next();
  EXPECT_EQ(hud->level, 5);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(play_autos, 0);
  // One short of the delay; the further step of 1 brings it to 1700, when the banner opens.
  advance(1699);
  EXPECT_TRUE(shown.empty());
  advance(1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].amount, 900);
  close_last();
  EXPECT_EQ(play_autos, 1);
}

TEST_F(GameProcessTest, DelayedBigWinOfALeftGameIsNotOpened) {
  *data->game = json{{"id", 12}};
  push("bigwin", {{"bigwin_win", 900}});
  gp::next();
  // The delay is still running here. When it ends, it must notice that its game is gone.
  main.reset();  // the scene is gone
  advance(2000);
  EXPECT_TRUE(shown.empty());
}

TEST_F(GameProcessTest, DelayedBigWinThatOpensNothingGoesOn) {
  gp::register_opener("view.game_event", nullptr);
  *data->game = json{{"id", 12}};
  push("bigwin", {{"bigwin_win", 900}});
  push("hilo", {{"win", 900}});
  gp::next();
  // Nobody calls `next` after the delay, so the delayed step itself has to go on to "hilo" when
  // its banner cannot open.
  advance(1700);
  EXPECT_EQ(shown_types(), (std::vector<std::string>{"hilo"}));
}

// [SECTION] server events and the boost -----------------------------------------------------------

class ServerEventsTest : public GameProcessTest {
 protected:
  void SetUp() override {
    // Runs first because it prepares the openers and `main` that these tests also rely on.
    GameProcessTest::SetUp();
    data->event_process = std::make_shared<app::util::event_process::EventProcess>();
    // Awards raised by server events enter through the same `push` as everything else, and so take
    // their place at the back of the queue.
    data->event_process->init_game(&gp::push);
  }
};

TEST_F(ServerEventsTest, LevelUpShowsBeforeWaitingItemsAndItsEventAwardsAfter) {
  data->event_process->add(json{
      {"name", "email_award"}, {"type", "level"}, {"level_award", {5}}, {"credit_award", 100}});
  // Matches the 5 in the event's `level_award`, so handling the level-up item raises the award.
  data->player.level = 5;
  push("level_up", {{"award", {{"level", 5}, {"credits", 100}}}});
  push("gem_result", {{"award", 2}});
  // Opens the level-up and checks the level events. "gem_result" is already waiting, so the e-mail
  // award lands behind it.
  gp::next();
  EXPECT_EQ(shown_types(), (std::vector<std::string>{"level_up"}));
  EXPECT_EQ(shown[0].item["award"]["level"], 5);
  close_last();
  close_last();
  ASSERT_EQ(shown_types(), (std::vector<std::string>{"level_up", "gem_result", "email_award"}));
  EXPECT_EQ(shown[2].item["email_award"]["credit_award"], 100);
  close_last();
  EXPECT_EQ(play_autos, 1);
}

TEST_F(ServerEventsTest, LevelUpWithoutADialogStillChecksTheLevelEvents) {
  gp::register_opener("level_up", nullptr);
  data->event_process->add(json{{"name", "email_award"}, {"type", "level"}, {"level_award", {3}}});
  data->player.level = 3;
  push("level_up", {{"award", {{"level", 3}}}});
  // The level check does not depend on the dialog: the award is queued although "level_up" opens
  // nothing, and the same call then opens it.
  gp::next();
  EXPECT_EQ(shown_types(), (std::vector<std::string>{"email_award"}));
}

TEST_F(ServerEventsTest, PlayEventAwardsReachTheQueue) {
  data->event_process->add(json{{"name", "email_award"}, {"type", "play"}, {"play_count", 2}});
  data->event_process->add(json{{"name", "spin_party"}, {"type", "play"}, {"play_count", 1}});
  data->event_process->play_update(*data);
  data->event_process->play_update(*data);
  // Two plays against counts of 2 and 1: the e-mail award comes once, on the second play, and
  // "spin_party" on both, 1 + 2 = 3 items.
  ASSERT_EQ(gp::queue_size(), 3u);
  gp::next();
  // "spin_party" twice opens nothing; the e-mail award opens its dialog.
  EXPECT_EQ(shown_types(), (std::vector<std::string>{"email_award"}));
  EXPECT_EQ(shown[0].item["email_award"]["name"], "email_award");
  close_last();
  EXPECT_EQ(play_autos, 1);
}

TEST_F(GameProcessTest, BoostEndQueuesItsSummary) {
  data->player.boost_gem = 17;
  gp::boost_gem_dialog();
  // The summary is only queued; it would open with the next call of `next`.
  ASSERT_EQ(gp::queue_size(), 1u);
  EXPECT_EQ(gp::queue()[0], (json{{"type", "boost_result"},
                                  {"award", {{"credits", 0}, {"gems", 17}, {"result", 1}}}}));
}

// [SECTION] games coming and going ----------------------------------------------------------------

TEST_F(GameProcessTest, CloseOfAGoneGameChangesNothing) {
  push("gem_result");
  push("hilo");
  gp::next();
  main.reset();
  // "hilo" stays in the queue: a close whose game has gone neither opens the next item nor drops
  // it.
  close_last();
  EXPECT_EQ(gp::queue_size(), 1u);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(play_autos, 0);
  gp::next();  // nothing registered any more
  EXPECT_EQ(gp::queue_size(), 1u);
}

TEST_F(GameProcessTest, PendingItemsWaitForTheNextGame) {
  push("gem_result");
  push("hilo", {{"win", 3}});
  gp::next();
  const gp::Close old_close = shown.back().close;

  int new_autos = 0;
  auto next_game = std::make_shared<gp::Main>();
  next_game->data = data.get();
  next_game->hud_view = hud;
  next_game->play_auto = [&new_autos] { ++new_autos; };
  // Replaces the current game but keeps the queue, so "hilo" carries over.
  gp::init(next_game);
  // The old `Main` is still alive here, unlike in the test above. Being alive is not enough: the
  // close must belong to the current game.
  old_close();  // the old game's dialog closes late
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(gp::queue_size(), 1u);

  gp::next();  // the first play of the new game
  EXPECT_EQ(shown_types(), (std::vector<std::string>{"gem_result", "hilo"}));
  // Play resumes through the new game's callback alone; the old game's counter stays at 0.
  close_last();
  EXPECT_EQ(new_autos, 1);
  EXPECT_EQ(play_autos, 0);
}

TEST_F(GameProcessTest, TutorialDropsPendingItemsAndResumesPlay) {
  EXPECT_FALSE(gp::tutorial_running());
  push("gem_result");
  push("hilo");
  data->player.level = 6;
  // Empties the queue without opening anything, then behaves as an empty `next`: it refreshes the
  // bar and resumes play.
  gp::next_tutorial();
  EXPECT_EQ(gp::queue_size(), 0u);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(play_autos, 1);
  EXPECT_EQ(hud->level, 6);
}

}  // namespace
