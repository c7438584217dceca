// The guided tutorial with a fake game and a fake game list: its script, the steps, Skip and
// Continue through every stretch, the play counting of the first game, the actions, the
// Japanese highlight buttons, the first prompt and the hooks of the slot scene.

#include "view/tutorial.hpp"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/engine/korvane-slot/slot_fixture.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"
#include "util/game_process.hpp"
#include "view/achievement.hpp"
#include "view/dialog.hpp"
#include "view/friend.hpp"
#include "view/game.hpp"
#include "view/tutorial_data.hpp"
#include "view_fixture.hpp"

namespace {

namespace tut = app::view::tutorial;
namespace td = app::view::tutorial_data;
using nlohmann::json;

// ---- script --------------------------------------------------------------------------------

class TutorialScript : public view_test::ViewTest {};

// The eight views hold 13 + 3 + 2 + 2 + 3 + 2 + 10 + 5 = 40 steps, and the record with empty names
// makes 41. Steps refer to each other by plain strings, so a misspelt name would compile. This
// test is what ties the names together.
TEST_F(TutorialScript, FortyStepsAndTheEmptyRecordThatChainWithinTheirViews) {
  const auto list = td::init();
  ASSERT_EQ(list.size(), 41u);
  EXPECT_TRUE(list.back().view.empty());
  EXPECT_TRUE(list.back().actual_type.empty());
  std::set<std::pair<std::string, std::string>> seen;
  std::map<std::string, int> per_view;
  // Stopping one short of the end leaves out the empty record, which has no view to count.
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    const auto& s = list[i];
    // View and step name form the key together, so the pair has to be unique for a lookup to have
    // one answer.
    EXPECT_TRUE(seen.insert({s.view, s.actual_type}).second) << s.view << "/" << s.actual_type;
    per_view[s.view] += 1;
  }
  EXPECT_EQ(per_view, (std::map<std::string, int>{{"bayrunner", 13},
                                                  {"lobby", 3},
                                                  {"profile", 2},
                                                  {"friends", 2},
                                                  {"achievement", 3},
                                                  {"lobby2", 2},
                                                  {"meadow", 10},
                                                  {"giftcards", 5}}));
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    const auto& s = list[i];
    SCOPED_TRACE(s.actual_type);
    if (s.next_type) {
      // The friends stretch hands on to the achievements list's first step.
      const std::string view = *s.next_type == "achievement_start" ? "achievement" : s.view;
      EXPECT_TRUE(seen.count({view, *s.next_type}));
    }
    // A skip button is visible exactly when it has a target, so a visible one leads somewhere and
    // a hidden one carries no leftover target.
    EXPECT_EQ(s.skip_button.visibility, s.skip_button.skip_to_type.has_value());
    if (s.skip_button.skip_to_type) {
      EXPECT_TRUE(seen.count({s.view, *s.skip_button.skip_to_type}));
    }
    const bool early = s.view == "bayrunner" || s.view == "lobby";
    EXPECT_EQ(s.box.width, early ? 500 : 530);
    EXPECT_FALSE(s.label.text.empty());
    if (s.button.visibility && s.button.onRelease) {
      // The action is stored as text, so a wrong name would show up only when the button is
      // pressed. A new action has to be added to this set as well.
      static const std::set<std::string> kActions = {"linebet",
                                                     "lines",
                                                     "lines_max",
                                                     "linebet_many",
                                                     "lines_many",
                                                     "spin",
                                                     "auto",
                                                     "back",
                                                     "profile",
                                                     "friend",
                                                     "achievement",
                                                     "slot_list",
                                                     "meadowRelease",
                                                     "meadow_max_press",
                                                     "meadow_spin_press",
                                                     "boost_press",
                                                     "openStoreDialog",
                                                     "category_return",
                                                     "giftCardsRelease",
                                                     "tutorial_finish"};
      EXPECT_TRUE(kActions.count(*s.button.onRelease)) << *s.button.onRelease;
    }
  }
}

// With these edges slot_spin_1 stands at 500 - 135 = 365 and 230 - 20 = 210, and the lobby button
// at -10 - 232 - 6.8 = -248.8.
TEST_F(TutorialScript, PositionsFollowTheGeometryAndTheBottomOffsetTakenOnce) {
  auto& p = app::parameter();
  p.game_r = 1000;
  p.game_l = -20;
  p.game_t = -10;
  p.game_b = 660;  // B = 20
  // Returns a copy, or a default record when the step is missing. The comparisons that follow then
  // fail on the default's values, and no bad reference is read.
  const auto find = [](const std::vector<td::tutorial_step>& list, const char* step) {
    for (const auto& s : list)
      if (s.actual_type == step) return s;
    return td::tutorial_step{};
  };
  auto list = td::init();
  EXPECT_FLOAT_EQ(find(list, "slot_spin_1").button.x, 1000 / 2.f - 135);
  EXPECT_FLOAT_EQ(find(list, "slot_spin_1").button.y, 230 - 20);
  EXPECT_FLOAT_EQ(find(list, "slot_linebet_click1").button.x, -500 + 345 + 5);
  EXPECT_FLOAT_EQ(find(list, "lobby_finish").button.y, -10 - 232 - 0.34f * 20);
  EXPECT_EQ(find(list, "lobby_finish").button.title_id, "PROFILE_BUTTON");
  EXPECT_FLOAT_EQ(find(list, "meadow_boost").button.x, 1000 - 560);
  EXPECT_FALSE(find(list, "friends_start").button.onRelease) << "the code only shows";
  // The two edges behave differently on a rebuild. The right edge is read again, so x becomes 450
  // - 135 = 315, while the bottom offset stays at 20 and y remains 210.
  p.game_b = 700;  // the bottom offset is not taken again
  p.game_r = 900;
  list = td::init();
  EXPECT_FLOAT_EQ(find(list, "slot_spin_1").button.y, 230 - 20);
  EXPECT_FLOAT_EQ(find(list, "slot_spin_1").button.x, 900 / 2.f - 135);
}

// The texts are fixed when the list is built, so `english` keeps its words after the switch. A
// language change therefore needs a new td::init() to reach the steps.
TEST_F(TutorialScript, ARebuildAfterALanguageChangeHasTheNewTextsAndAnOlderListTheOld) {
  const auto english = td::init();
  view_test::use_language("german");
  const auto german = td::init();
  EXPECT_EQ(english[0].label.text, app::locale::table("english").get("TUTORIAL_SLOTS1_STEP1").text);
  EXPECT_EQ(german[0].label.text, app::locale::table("german").get("TUTORIAL_SLOTS1_STEP1").text);
  EXPECT_NE(english[0].label.text, german[0].label.text);
}

// ---- steps ---------------------------------------------------------------------------------

// A game that counts what the tutorial asks of it.
class FakeGame : public tut::Game {
 public:
  void bet_button_press() override { ++calls["bet"]; }
  // Adds a line up to 25 and then starts again at 1. That wrap is what lets a test notice one
  // press too many at 25 lines.
  void payline_button_press() override {
    ++calls["payline"];
    lines = lines >= 25 ? 1 : lines + 1;
  }
  void bet_max_button_press() override { ++calls["bet_max"]; }
  void play_button_press() override { ++calls["play"]; }
  void boost_button_press() override { ++calls["boost"]; }
  int line_count() const override { return lines; }
  void play_release() override { ++calls["release"]; }
  // Modes are kept in the order they were set, so a test can tell the start of automatic play from
  // its end.
  void play_mode(tut::PlayMode mode) override { modes.push_back(mode); }
  // Reading a name that was not counted gives 0, so tests can check for calls that were not made.
  std::map<std::string, int> calls;
  std::vector<tut::PlayMode> modes;
  // Starts at one line, as the slot scene does when the tutorial runs.
  int lines = 1;
};

class TutorialTest : public view_test::ViewTest {
 protected:
  void SetUp() override {
    // Twelve slots: "bayrunner" first, "meadowslots" at index 5, and filler titles between and
    // after them. Tests that need a shorter list or one without meadowslots erase from this one.
    data->game_list = json{{"slot", json::array()}};
    for (int i = 0; i < 12; ++i)
      (*data->game_list)["slot"].push_back(
          {{"id", i + 1}, {"index", i == 0 ? "bayrunner" : "title" + std::to_string(i)}});
    (*data->game_list)["slot"][5]["index"] = "meadowslots";
    tut::init();
    auto& s = tut::module().services;
    for (const char* name : {"friend_load", "slot_list", "category_return", "gift_cards_list",
                             "back", "profile", "openStoreDialog"}) {
      // The lambda holds its own copy of the name, so each service counts under its own key. The
      // chain of comparisons below puts it in the matching member.
      std::function<void()> f = [this, n = std::string(name)] { ++services[n]; };
      if (std::string(name) == "friend_load") s.friend_load = f;
      if (std::string(name) == "slot_list") s.slot_list = f;
      if (std::string(name) == "category_return") s.category_return = f;
      if (std::string(name) == "gift_cards_list") s.gift_cards_list = f;
      if (std::string(name) == "back") s.back = f;
      if (std::string(name) == "profile") s.profile = f;
      if (std::string(name) == "openStoreDialog") s.openStoreDialog = f;
    }
    // Records which game was asked for and downloads nothing.
    s.download_dialog = [this](const json& g) { downloads.push_back(g.value("index", "")); };
    // Hands back an empty group and not null, because the module keeps it as `achievement_group`
    // and a test checks that it is set.
    s.achievement_list = [this](app::Data&) {
      ++services["achievement_list"];
      return std::make_shared<platform::Group>();
    };
  }
  // Passes the fake game along with the step, so that the step's controls act on `game`. A test
  // that wants a step without a game calls tut::steps itself.
  void step(const std::string& view, const std::string& name) {
    tut::steps(*data, nullptr, view, name, game);
  }
  // The name of the step on screen ("" for none).
  std::string shown() const {
    // The module can still hold an overlay that has been removed, so holding one is not enough to
    // count as shown.
    const auto& v = tut::module().view;
    return v && !v->removed() ? v->name : "";
  }
  // Taps the button whose label is `label` or whose face's file ends with `label`.
  void press(const std::string& label) {
    // Accepts a button by its label or by the end of its picture's path, since many tutorial
    // controls have a picture and no label. A button without a default picture is compared with an
    // empty path. Giving the folder as well, as in "tutorial/bet-button-default.png", keeps
    // similar file names apart.
    auto obj = find_if([&](const platform::DisplayObject& o) {
      const auto* b = dynamic_cast<const platform::Button*>(&o);
      if (!b) return false;
      if (b->label() == label) return true;
      const std::string s = b->default_image() ? b->default_image()->path() : "";
      return s.size() >= label.size() &&
             s.compare(s.size() - label.size(), label.size(), label) == 0;
    });
    ASSERT_TRUE(obj) << label << "\n" << dump();
    tap(*obj);
  }
  void press_continue() { press(view_test::text_of("TUTORIAL_CONTINUE")); }
  void press_skip() { press(view_test::text_of("TUTORIAL_SKIP")); }
  void press_control(const std::string& type) { press("tutorial/" + type + "-button-default.png"); }
  // Taps the text object itself. This serves controls whose words are an object of their own,
  // where press() would find no button with that label.
  void press_label(const char* id) {
    auto text = find_text(view_test::text_of(id));
    ASSERT_TRUE(text) << id << "\n" << dump();
    tap(*text);
  }
  std::shared_ptr<FakeGame> game = std::make_shared<FakeGame>();
  std::map<std::string, int> services;
  std::vector<std::string> downloads;
};

// With `running` off, a finished play leaves the count at 0 and brings up no step, so ordinary
// games are not touched by the tutorial.
TEST_F(TutorialTest, IdleNothingCountsAndNoStepShows) {
  tut::module().running = false;
  EXPECT_FALSE(app::util::game_process::tutorial_running());
  tut::play_complete(*data, nullptr, game);
  EXPECT_EQ(tut::module().play_count, 0);
  EXPECT_EQ(shown(), "");
}

// game_process asks whether the tutorial runs through its own function, and both answers have to
// agree after init().
TEST_F(TutorialTest, InitRunsTheTutorialForThePostPlayQueue) {
  EXPECT_TRUE(tut::running());
  EXPECT_TRUE(app::util::game_process::tutorial_running());
  EXPECT_EQ(tut::module().data.size(), td::kRecordCount);
}

TEST_F(TutorialTest, StepsWithoutAStepAndDestroyTwiceOnlyRemove) {
  step("bayrunner", "slot_start");
  // Kept apart from the module, because the checks below need this overlay after the module has
  // let go of it.
  auto overlay = tut::module().view;
  ASSERT_EQ(shown(), "tutorial.bayrunner.slot_start");
  EXPECT_EQ(overlay->parent(), platform::stage().top_layer().get());
  // A call without a step name takes the current overlay away and puts nothing in its place.
  tut::steps(*data, nullptr, "bayrunner", std::nullopt, game);
  EXPECT_TRUE(overlay->removed());
  EXPECT_EQ(shown(), "");
  step("lobby", "lobby_start");
  tut::destroy();
  // The second call finds nothing to remove and must not fail.
  tut::destroy();
  EXPECT_EQ(shown(), "");
  step("lobby", "no_such_step");
  EXPECT_EQ(shown(), "") << "a step not in the script shows nothing";
}

// The rectangle behind is centred at 480, 320 and covers 960 by 640, so the tap at 900, 40 would
// reach it if the backdrop let touches through.
TEST_F(TutorialTest, TheBackdropTakesEveryTouch) {
  int behind = 0;
  auto under = std::make_shared<platform::Rect>(960, 640);
  under->x = 480;
  under->y = 320;
  under->add_touch_listener([&behind](const platform::TouchEvent&) {
    ++behind;
    return true;
  });
  platform::stage().scene_layer()->insert(under);
  step("bayrunner", "slot_start");
  tap(platform::Point{900, 40});
  EXPECT_EQ(behind, 0);
  tut::destroy();
  tap(platform::Point{900, 40});
  // Only compared with zero, since one tap can deliver more than one touch event.
  EXPECT_GT(behind, 0);
}

// Each tut::play_complete stands for one finished spin, and the play count decides what follows: 1
// opens the line steps, 2 the increase and decrease step, 3 nothing, 4 ends automatic play, 5
// opens the step after it. The presses between them have to come in this order, because each step
// offers only its own controls.
TEST_F(TutorialTest, TheFirstGameFromSlotStartToTheLobbyWithFivePlays) {
  step("bayrunner", "slot_start");
  press_continue();
  EXPECT_EQ(shown(), "tutorial.bayrunner.slot_linebet");
  // The three presses belong to three steps in a row, each moving on after one bet, so the third
  // arrives at slot_spin_1.
  press_control("bet");
  press_control("bet");
  press_control("bet");
  EXPECT_EQ(game->calls["bet"], 3);
  EXPECT_EQ(shown(), "tutorial.bayrunner.slot_spin_1");
  press_control("spin");
  // The step goes away when the spin starts and leaves the reels in view; the next one comes from
  // play_complete.
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(game->calls["release"], 1);
  tut::play_complete(*data, nullptr, game);  // play 1
  EXPECT_EQ(shown(), "tutorial.bayrunner.slot_linebet_start");
  press_continue();
  press_control("payline");  // lines: one more line, then on
  EXPECT_EQ(shown(), "tutorial.bayrunner.slot_linebet_click2");
  press_control("payline");  // lines_max: the step stays
  EXPECT_EQ(shown(), "tutorial.bayrunner.slot_linebet_click2");
  // One line at the start, one more on the first step and one more on the second make 3. The
  // second press adds a line but keeps its step, so Continue is needed to go on.
  EXPECT_EQ(game->lines, 3);
  press_continue();
  press_control("spin");
  EXPECT_EQ(game->calls["release"], 2);
  tut::play_complete(*data, nullptr, game);  // play 2
  EXPECT_EQ(shown(), "tutorial.bayrunner.slot_increase_decrease");
  press_control("bet");      // linebet_many: stays
  press_control("payline");  // the second control: lines_many
  EXPECT_EQ(shown(), "tutorial.bayrunner.slot_increase_decrease");
  EXPECT_EQ(game->calls["bet"], 4);
  // Two presses on the line steps and one here. The bet count likewise goes from 3 to 4, and both
  // controls leave the step where it is.
  EXPECT_EQ(game->calls["payline"], 3);
  press_continue();
  press_control("spin_auto");
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(game->modes, std::vector<tut::PlayMode>{tut::PlayMode::Auto});
  EXPECT_EQ(game->calls["play"], 1);
  tut::play_complete(*data, nullptr, game);  // play 3: nothing
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(game->modes.size(), 1u);
  tut::play_complete(*data, nullptr, game);  // play 4: automatic play ends after the next
  // The mode goes back to Normal one play early, while the fifth play is still to come, so
  // automatic play stops after that one.
  EXPECT_EQ(game->modes.back(), tut::PlayMode::Normal);
  EXPECT_EQ(shown(), "");
  tut::play_complete(*data, nullptr, game);  // play 5
  EXPECT_EQ(shown(), "tutorial.bayrunner.slot_auto_spin_continue");
  press_continue();
  EXPECT_EQ(shown(), "tutorial.bayrunner.slot_lobby");
  press_label("BACK_BUTTON");
  EXPECT_EQ(services["back"], 1);
  EXPECT_EQ(shown(), "tutorial.lobby.lobby_start");
  // Leaving the slot drops the module's hold on the game along with its steps.
  EXPECT_FALSE(tut::module().view_game) << "the lobby's steps have no game";
}

// Skip passes over the first spin and counts it as done. The next finished play is then number 2
// and opens slot_increase_decrease; without that count it would open the line steps a second time.
TEST_F(TutorialTest, SkipOnSlotStartCountsOnePlaySoTheNextShowsTheBetSteps) {
  step("bayrunner", "slot_start");
  press_skip();
  EXPECT_EQ(shown(), "tutorial.bayrunner.slot_linebet_start");
  EXPECT_EQ(tut::module().play_count, 1);
  tut::play_complete(*data, nullptr, game);
  EXPECT_EQ(shown(), "tutorial.bayrunner.slot_increase_decrease");
  press_skip();
  EXPECT_EQ(shown(), "tutorial.bayrunner.slot_lobby");
}

// One more press at 25 would wrap the fake game round to 1 line. The action therefore looks at
// line_count() first and sends no press.
TEST_F(TutorialTest, LinesMaxAtTwentyFiveLinesChangesNothing) {
  game->lines = 25;
  step("bayrunner", "slot_linebet_click2");
  press_control("payline");
  EXPECT_EQ(game->calls["payline"], 0);
  EXPECT_EQ(game->lines, 25);
}

// Where shown() is empty a stretch has ended, and the next step is opened by a view that is not
// part of this test. The test calls step() in its place; TutorialHooks checks several of those
// views with the real code.
TEST_F(TutorialTest, SkipAndContinueThroughTheLaterStretches) {
  step("lobby", "lobby_start");
  press_continue();
  press_continue();
  EXPECT_EQ(shown(), "tutorial.lobby.lobby_finish");
  press_label("PROFILE_BUTTON");
  EXPECT_EQ(services["profile"], 1);
  EXPECT_EQ(shown(), "tutorial.profile.profile_start");
  press_continue();
  press_label("PROFILE_FRIEND");
  // The click flags tell the view that opens next to show its step. Here they are only seen to be
  // set.
  EXPECT_TRUE(tut::module().friends_click);
  EXPECT_EQ(services["friend_load"], 1);
  EXPECT_EQ(shown(), "");

  step("friends", "friends_start");
  // This button has no action, so the press must leave both the step and the screen as they are.
  press_control("code");  // only shows
  EXPECT_EQ(shown(), "tutorial.friends.friends_start");
  press_continue();
  press_label("PROFILE_ACHIEVEMENT");
  EXPECT_TRUE(tut::module().achievement_click);
  ASSERT_TRUE(tut::module().achievement_group);
  EXPECT_EQ(services["achievement_list"], 1);

  step("achievement", "achievement_start");
  press_skip();
  EXPECT_EQ(shown(), "tutorial.achievement.achievement_finish");
  press_label("BACK_BUTTON");
  EXPECT_EQ(shown(), "tutorial.lobby.lobby_start");

  step("lobby2", "lobby2_start");
  press("game_list/slot-button-default.png");
  EXPECT_EQ(services["slot_list"], 1);
  EXPECT_EQ(shown(), "tutorial.lobby2.slots2_start");

  step("meadow", "meadow_begin");
  press_continue();
  press("tutorial/meadow_bet_max-button-default.png");
  EXPECT_EQ(game->calls["bet_max"], 1);
  press("tutorial/meadow_spin-button-default.png");
  EXPECT_EQ(game->calls["release"], 1);
  EXPECT_EQ(shown(), "");
  step("meadow", "meadow_boost");
  press_control("boost");
  EXPECT_TRUE(tut::module().boost_store_click);
  EXPECT_EQ(game->calls["boost"], 1);
  EXPECT_EQ(shown(), "tutorial.meadow.meadow_boost_start");
  press_continue();
  press_continue();
  // Continue on the last step of a stretch closes the overlay and opens no other.
  EXPECT_EQ(shown(), "") << "the stretch ends with the boost store open";
  step("meadow", "meadow_boost_finish");
  press_label("STORE_BUTTON");
  EXPECT_TRUE(tut::module().package_store_click);
  EXPECT_TRUE(tut::module().store_click);
  EXPECT_EQ(services["openStoreDialog"], 1);
  EXPECT_EQ(shown(), "tutorial.meadow.store_start");
  press_continue();
  press_continue();
  press_continue();
  EXPECT_EQ(shown(), "");

  step("giftcards", "meadow_back_giftcards");
  press_control("back");
  EXPECT_TRUE(tut::module().game_category_back_click);
  EXPECT_EQ(services["category_return"], 1);
  step("giftcards", "giftcards_continue");
  press("game_list/gift-cards-button-default.png");
  EXPECT_EQ(services["gift_cards_list"], 1);
  EXPECT_EQ(shown(), "tutorial.giftcards.giftcards_finish");
  press_continue();
  press_label("PLAY_BUTTON");
  // The last button ends the tutorial by clearing `running`, so later plays are no longer counted.
  EXPECT_FALSE(tut::module().running);
  EXPECT_EQ(shown(), "");
}

// After the store has been opened, the same two buttons lead elsewhere. Back no longer goes to
// lobby_start, and profile goes to meadow_back_lobby in place of profile_start. Back asks for a
// step that the script lacks, so the overlay closes and nothing new appears.
TEST_F(TutorialTest, BackAndProfileTakeTheGiftCardBranchOnceTheStoreWasOpened) {
  tut::module().store_click = true;
  step("bayrunner", "slot_lobby");
  press_label("BACK_BUTTON");
  EXPECT_EQ(shown(), "") << "\"giftcards_start\" is not in the script";
  step("lobby", "lobby_finish");
  press_label("PROFILE_BUTTON");
  EXPECT_EQ(shown(), "tutorial.giftcards.meadow_back_lobby");
}

// The game is looked up by its name. It stands at index 5 here, so a fixed position taken from
// another list would choose a filler title.
TEST_F(TutorialTest, MeadowReleaseChoosesMeadowslotsWhereverItStands) {
  step("lobby2", "slots2_start");
  press("game_list/meadowslots-default.png");
  EXPECT_EQ(downloads, std::vector<std::string>{"meadowslots"});
  EXPECT_EQ((*data->game).value("index", ""), "meadowslots");
  EXPECT_TRUE(tut::module().meadow_click);
}

TEST_F(TutorialTest, MeadowReleaseWithoutMeadowslotsDoesNothingMore) {
  (*data->game_list)["slot"].erase(5);
  (*data->game_list)["slot"].erase(4);  // fewer than eleven slots
  // A known game is set first, so that the checks can tell "left alone" from "never set". The two
  // erasures before it took out meadowslots and one filler, leaving ten slots; the later index
  // goes first so that the earlier one still fits.
  data->game = json{{"index", "bayrunner"}};
  step("lobby2", "slots2_start");
  press("game_list/meadowslots-default.png");
  EXPECT_TRUE(downloads.empty());
  EXPECT_EQ((*data->game).value("index", ""), "bayrunner");
  EXPECT_FALSE(tut::module().meadow_click);
  // The press still closes the step, although no game was chosen and no download began.
  EXPECT_EQ(shown(), "");
}

TEST_F(TutorialTest, InJapaneseOnlyProfileAndStoreUseTheJapaneseButton) {
  // Opens the step and measures the height of its label's centre. A lambda that returns a value
  // cannot use ASSERT, so a missing text is reported by EXPECT and measured as 0.
  const auto label_y = [this](const char* view, const char* name, const char* id) {
    step(view, name);
    auto text = find_text(view_test::text_of(id));
    EXPECT_TRUE(text) << id;
    return text ? test_support::Harness::centre(*text).y : 0.f;
  };
  // The three heights are taken in English first, as the base for the comparison after the switch.
  const float profile_en = label_y("lobby", "lobby_finish", "PROFILE_BUTTON");
  const float store_en = label_y("meadow", "meadow_boost_finish", "STORE_BUTTON");
  const float back_en = label_y("bayrunner", "slot_lobby", "BACK_BUTTON");
  view_test::use_language("japanese");
  // The script has to be rebuilt after the language change, or its labels would still be English
  // and the search for the Japanese text would miss them.
  tut::init();
  EXPECT_FLOAT_EQ(label_y("lobby", "lobby_finish", "PROFILE_BUTTON"), profile_en - 15);
  EXPECT_FLOAT_EQ(label_y("meadow", "meadow_boost_finish", "STORE_BUTTON"), store_en - 15);
  EXPECT_FLOAT_EQ(label_y("bayrunner", "slot_lobby", "BACK_BUTTON"), back_en);
}

// A step drawn for a game that has gone would have controls that act on nothing, so scene_gone()
// removes it. The lobby step was opened without a game, so the same call leaves it alone.
TEST_F(TutorialTest, AStepOfAGoneGameIsRemovedAndAStepWithoutAGameStays) {
  step("bayrunner", "slot_linebet");
  tut::scene_gone(game.get());
  EXPECT_EQ(shown(), "");
  tut::steps(*data, nullptr, "lobby", "lobby_start");
  tut::scene_gone(game.get());
  EXPECT_EQ(shown(), "tutorial.lobby.lobby_start");
}

TEST_F(TutorialTest, TheFirstPromptLeadsToTheFirstSlot) {
  // An empty scene under the name that the prompt goes to, so the change of scene has a target
  // without loading a game.
  platform::scenes().register_scene("scene.gameloading",
                                    [] { return std::make_unique<platform::Scene>(); });
  data->player.credits = 12345;
  auto prompt = tut::slot(*data, nullptr);
  EXPECT_EQ(prompt->name, "tutorial.slot");
  auto tile = find_if([](const platform::DisplayObject& o) {
    const auto* b = dynamic_cast<const platform::Button*>(&o);
    return b && b->default_image() &&
           b->default_image()->path().find("game_list/slot-button-default.png") !=
               std::string::npos;
  });
  ASSERT_TRUE(tile);
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) {
    const auto* t = dynamic_cast<const platform::Text*>(&o);
    return t && t->text().find("12,345") != std::string::npos;
  })) << "the description shows the credits";
  // The tile is already visible but does not react yet. This tap comes before Continue to show
  // that the order is enforced.
  tap(*tile);  // disabled until Continue
  EXPECT_FALSE(prompt->removed());
  press_label("CONTINUE_BUTTON");
  EXPECT_TRUE(find_text(view_test::text_of("TUTORIALSLOT_TAG")));
  tap(*tile);
  EXPECT_TRUE(prompt->removed());
  EXPECT_TRUE(tut::module().bayrunner_click);
  EXPECT_EQ((*data->game).value("index", ""), "bayrunner");
  // The scene change needs time, so the current scene's name is read only after the clock has
  // moved on.
  advance(300);
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.gameloading");
  // The scene manager is shared, so the loading scene is dropped to keep it out of later tests.
  platform::scenes().drop_all();
}

// ---- hooks of the views -------------------------------------------------------------------

enum class Running { No, Yes };

// Each test runs twice, with the tutorial off and on. The same view code has to behave in its
// ordinary way in the first run and show its step in the second.
class TutorialHooks : public TutorialTest, public ::testing::WithParamInterface<Running> {
 protected:
  void SetUp() override {
    TutorialTest::SetUp();
    // Comes after the base SetUp, whose init() switches the tutorial on in both runs.
    tut::module().running = GetParam() == Running::Yes;
  }
  bool on() const { return GetParam() == Running::Yes; }
};

// The caller's own callback runs in both cases; the tutorial adds to it and does not take its
// place. The flag is used up only when the step is shown, so with the tutorial off it stays set.
TEST_P(TutorialHooks, ClosingTheBoostStoreShowsTheStoreStep) {
  tut::module().boost_store_click = true;
  int closed = 0;
  auto d = app::view::dialog::boost(*data, nullptr, [&closed] { ++closed; });
  d->close();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(shown(), on() ? "tutorial.meadow.meadow_boost_finish" : "");
  EXPECT_EQ(tut::module().boost_store_click, !on());
}

TEST_P(TutorialHooks, TheFriendsListShowsItsStepAndTheCodeInRed) {
  tut::module().friends_click = true;
  data->player.code = "ABC123";
  platform::Lifetime owner;
  auto panel = app::view::friend_::list(*data, {}, &owner);
  EXPECT_EQ(shown(), on() ? "tutorial.friends.friends_start" : "");
  EXPECT_EQ(tut::module().friends_click, !on());
  platform::ObjectPtr code;
  for (const auto& child : panel->children())
    if (child->name == "friend_code") code = child;
  ASSERT_TRUE(code);
  // The code's text is red only while the step that points at it is shown. The cast has no check
  // of its own, so the child named "friend_code" has to be a text.
  const auto color = std::dynamic_pointer_cast<platform::Text>(code)->color();
  EXPECT_EQ(color == (platform::Color{1, 0, 0, 1}), on());
}

TEST_P(TutorialHooks, TheAchievementsListShowsItsStepInPlaceOfTheEmailPrompt) {
  // A player without an address would get the e-mail prompt here. The two runs are opposites: the
  // tutorial's step replaces the prompt, and without the tutorial the prompt opens.
  data->player.email.clear();
  platform::Lifetime owner;
  auto panel = app::view::achievement::list(*data, {}, &owner);
  EXPECT_EQ(shown(), on() ? "tutorial.achievement.achievement_start" : "");
  // Hidden objects are searched too, so the prompt counts as absent only when it was not created
  // at all, not merely when it is out of sight.
  const bool email_open = static_cast<bool>(
      find_if([](const platform::DisplayObject& o) { return o.name == "achievement_email"; },
              test_support::Visibility::Any));
  EXPECT_EQ(email_open, !on());
  owner.end();
}

TEST_P(TutorialHooks, TheCategoryPageShowsTheGiftCardStep) {
  tut::module().game_category_back_click = true;
  // The game area has to exist and be on the stage before its category page is opened.
  auto area = app::view::game::init(*data);
  platform::stage().scene_layer()->insert(area);
  app::view::game::category();
  EXPECT_EQ(shown(), on() ? "tutorial.giftcards.giftcards_continue" : "");
  EXPECT_EQ(tut::module().game_category_back_click, !on());
}

INSTANTIATE_TEST_SUITE_P(Running, TutorialHooks, ::testing::Values(Running::No, Running::Yes),
                         [](const auto& info) {
                           // Names the two runs "On" and "Off" in the test list, where googletest
                           // would otherwise number them.
                           return std::string(info.param == Running::Yes ? "On" : "Off");
                         });

// ---- the slot scene's hooks ----------------------------------------------------------------

class TutorialSlot : public slot_test::SlotTest {
 protected:
  // The same lookup as in TutorialTest, repeated because this fixture builds on the slot scene's
  // fixture and uses a real game.
  std::string shown() const {
    const auto& v = tut::module().view;
    return v && !v->removed() ? v->name : "";
  }
};

// The counterpart of the next test: with the tutorial not started, the scene opens on its usual 25
// lines, shows no step, and a finished spin is not counted.
TEST_F(TutorialSlot, IdleTheSceneTakesItsOrdinaryPath) {
  enter();
  EXPECT_EQ(slot()->line_count, 25);
  EXPECT_EQ(shown(), "");
  spin_to_end();
  EXPECT_EQ(tut::module().play_count, 0);
}

TEST_F(TutorialSlot, RunningTheSceneOpensOnOneLineShowsSlotStartAndCountsPlays) {
  // Must come before enter(), because the scene decides on its line count and its first step while
  // it opens.
  tut::init();
  enter();
  EXPECT_EQ(slot()->line_count, 1);
  EXPECT_EQ(slot()->bet_index, 1);
  EXPECT_EQ(shown(), "tutorial.bayrunner.slot_start");
  auto game = tut::module().view_game;
  ASSERT_TRUE(game);
  // Goes through the interface that the tutorial uses, and the scene's own bet index moves from 1
  // to 2. This shows that the tutorial's game is tied to the real scene and not to a copy of its
  // state.
  game->bet_button_press();
  EXPECT_EQ(slot()->bet_index, 2);
  tut::destroy();
  answer(slot_test::results(data->player.credits, 2));  // a session begin counts as none
  game->play_release();
  // The spin needs time to send its request, receive the answer and run its reels before the count
  // is read.
  advance(3000);
  EXPECT_EQ(spins_sent(), 1u);
  EXPECT_EQ(slot()->result->freespin_session, 0);
  EXPECT_TRUE(shown_items.empty()) << "the queue is emptied without its dialogs";
  EXPECT_EQ(tut::module().play_count, 1);
  EXPECT_EQ(shown(), "tutorial.bayrunner.slot_linebet_start");
}

// The tutorial's game can outlive the scene it controls, because the test and the module hold it
// by shared pointer. Once the scene is gone, its calls do nothing and the line count reads 0 in
// place of the 1 it had, so a late press sends no spin.
TEST_F(TutorialSlot, TheBackKeyMidStepRemovesTheStepAndTheGameTurnsInert) {
  tut::init();
  enter();
  ASSERT_EQ(shown(), "tutorial.bayrunner.slot_start");
  auto game = tut::module().view_game;
  key("back");
  // Gives the scene time to leave before the step and the game are checked.
  advance(400);
  EXPECT_EQ(shown(), "");
  game->play_release();  // reaches nothing
  game->bet_button_press();
  EXPECT_EQ(game->line_count(), 0);
  EXPECT_EQ(spins_sent(), 0u);
}

}  // namespace
