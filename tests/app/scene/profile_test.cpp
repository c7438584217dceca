// The profile scene: which tab opens, tab presses, the competition standing and its replies,
// the about panel, the iPad layout and what hiding the scene stops.

#include "scene/profile.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app.hpp"
#include "app/view/view_fixture.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/native_ui.hpp"
#include "platform/net.hpp"
#include "platform/scene.hpp"
#include "platform/system_services.hpp"
#include "platform/widgets.hpp"
#include "scene/lobby.hpp"
#include "scene/transition.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"
#include "view/tutorial.hpp"

namespace {

namespace http = platform::http;
using nlohmann::json;
using view_test::text_of;

// The player's own total (777) and the leader's (5000) differ on purpose, so a check on one cannot
// pass by reading the other. The list is an explicit JSON array holding one row, the shape the
// tests index as `["list"][0]`.
json standing(const std::string& leader) {
  return json{{"code", "success"},
              {"player", {{"credit_played", 777}}},
              {"list", json::array({json{{"username", leader}, {"credit_played", 5000}}})}};
}

// Every test here starts with immediate, successful replies. A test that needs a late or failing
// reply replaces the route before it calls `enter`, because the standing is asked for while the
// scene opens.
class ProfileTest : public view_test::ViewTest {
 protected:
  void SetUp() override {
    auto& p = app::parameter();
    p.url = "https://game.example.test";
    p.device_id = "dev-1";
    app::view::dialog::load();
    // The profile is reached through the transition scene and left for the lobby, so all three
    // must be registered before any test calls `goto_scene`.
    app::scene::transition::register_scene();
    app::scene::lobby::register_scene();
    app::scene::profile::register_scene();
    // The recording backend keeps a log of calls, which `sounds` and the stop check in the back
    // key test read. Without it those tests would have nothing to count.
    ASSERT_TRUE(platform::audio::init(platform::audio::Backend::Recording));
    data->audio.button_press = platform::audio::load_sound("button_press.mp3");
    data->audio.casino_ambiance = platform::audio::load_sound("casino_ambiance.mp3");
    data->player.code = "ABC123";
    answer("/competition_result", standing("Leader").dump());
    answer("/competition_time", R"({"code":"success","time_remaining":90061})");
    answer("/bonus_time", R"({"code":"success","time_remaining":600,"time_total":3600})");
    // This spawner reports success without running anything, so opening a link in a test starts no
    // program.
    platform::system_services().set_spawner([](const std::vector<std::string>&) { return true; });
  }
  // Services and audio are reached through global functions and outlast the fixture object, so
  // they are put back here and do not carry a log or spawner into the next test.
  void TearDown() override {
    platform::system_services().reset();
    platform::audio::quit();
  }

  // Answering the same path again takes the place of the earlier answer, which is how tests
  // override the defaults from `SetUp`. The body is captured by value because the route is called
  // long after the caller's string has gone. The delay counts in the same units as `advance`.
  void answer(const std::string& path, std::string body, double delay = 0) {
    net().route("POST", path, [body, delay](const http::RecordedRequest&) {
      return http::Reply::answer(body).after(delay);
    });
  }
  // Enters the profile as the lobby does and lets the fade finish.
  void enter(const std::string& profile_load) {
    // Both fields must be set before the transition starts: it reads `data->scene` to learn where
    // to go, and the profile reads `profile_load` to choose its tab.
    data->profile_load = profile_load;
    data->scene = app::SceneRef("scene.profile");
    platform::scenes().goto_scene("scene.transition", {.params = std::any(data.get())});
    advance(600);
    // A failed ASSERT only returns from this helper, not from the test that called it. By the time
    // it returns, 600 units of test time have passed, which the tests with delayed replies have to
    // count in.
    ASSERT_EQ(platform::scenes().current_scene_name(), "scene.profile");
  }
  // Counts plays since the log was last cleared, matching part of the name so that folder and
  // extension do not matter. Clear the log first when only one action's sounds are wanted.
  int sounds(const std::string& name) const {
    int n = 0;
    for (const auto& r : platform::audio::log())
      if (r.call == "play" && r.sound.find(name) != std::string::npos) ++n;
    return n;
  }
  platform::ObjectPtr panel(const std::string& name) const {
    return find_if([&](const platform::DisplayObject& o) { return o.name == name; });
  }
  // The result is dereferenced at once, so the profile scene must be showing. The search ignores
  // visibility, unlike `panel`, which uses the default one.
  platform::Group& area() const {
    auto a = find_if([](const platform::DisplayObject& o) { return o.name == "panel_area"; },
                     test_support::Visibility::Any);
    return *std::dynamic_pointer_cast<platform::Group>(a);
  }
  // Finds the tab by its translated label, then taps the first button among that label's siblings.
  // The `return` inside the loop is what keeps a successful tap from reaching FAIL.
  void tab(const char* id) {
    auto label = find_text(text_of(id));
    ASSERT_TRUE(label) << id;
    for (const auto& c : label->parent()->children())
      if (auto* b = dynamic_cast<platform::Button*>(c.get())) return tap(*b);
    FAIL() << "no button for " << id;
  }
  std::size_t sent(const std::string& path) { return net().requests_to(path).size(); }
};

// One row for each `profile_load` value: the panel it must open and how many button sounds opening
// it may make.
struct LoadCase {
  const char* name;
  const char* profile_load;
  const char* panel;
  int sounds;
};

class ProfileLoad : public ProfileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ProfileLoad, OpensTheNamedTab) {
  // Cleared before entering, so that the count covers just the sounds made while the scene opens.
  platform::audio::clear_log();
  enter(GetParam().profile_load);
  advance(10);
  EXPECT_TRUE(panel(GetParam().panel)) << dump();
  EXPECT_EQ(sounds("button_press"), GetParam().sounds);
  // The request is used up on entry. If it stayed set, a later visit would open the same tab
  // again.
  EXPECT_EQ(data->profile_load, "");
  EXPECT_EQ(data->scene, app::SceneRef(app::Parameter::typeProfile));
  // Panels replace one another inside the area. A second child would mean that the default panel
  // was built as well as the named one.
  EXPECT_EQ(area().num_children(), 1);
}

// Only the friend row expects a sound, as its tab is opened as if pressed. An empty or unknown
// name falls back to the competition tab in silence, just as naming it does.
INSTANTIATE_TEST_SUITE_P(Tabs, ProfileLoad,
                         ::testing::Values(LoadCase{"Friend", "friend", "friend_panel", 1},
                                           LoadCase{"Contest", "contest", "competition_panel", 0},
                                           LoadCase{"Empty", "", "competition_panel", 0},
                                           LoadCase{"Unknown", "achievements", "competition_panel",
                                                    0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, TheStandingIsStoredAndItsPanelBuiltOnceItArrives) {
  // With a delay of 1000 and a request sent during the 600 of `enter`, the reply is still on its
  // way when `enter` returns and has come in by 1600. The checks before and after the next
  // `advance` sit on either side of it.
  answer("/competition_result", standing("Leader").dump(), 1000);
  enter("");
  EXPECT_TRUE(find_source("assets/general/loading.png")) << "loading while it is asked";
  EXPECT_FALSE(panel("competition_panel"));
  advance(1000);
  EXPECT_FALSE(find_source("assets/general/loading.png"));
  EXPECT_TRUE(panel("competition_panel"));
  EXPECT_TRUE(find_text("Leader"));
  // The whole reply is kept, not just the list that is drawn, so the player's own figure can be
  // read from it too.
  EXPECT_EQ((*data->competition)["player"]["credit_played"], 777);
  EXPECT_EQ(net().requests_to("/competition_result").back().body, R"({"id":"dev-1"})");
}

TEST_F(ProfileTest, PressingTheCurrentTabOnlyPlaysTheSound) {
  enter("");
  advance(1500);
  // Holding this pointer keeps the old panel alive, so a rebuilt one could not get the same
  // address and pass the comparison below by chance.
  auto shown = panel("competition_panel");
  const platform::TimerId timer = data->competition_timer;
  // Zero means no timer. Without this check the later "still active" and "stopped" checks could be
  // made on a countdown that never began.
  ASSERT_NE(timer, 0u);
  platform::audio::clear_log();
  tab("PROFILE_COMPETITION");
  advance(10);
  EXPECT_EQ(sounds("button_press"), 1);
  EXPECT_EQ(panel("competition_panel"), shown);
  EXPECT_TRUE(platform::runtime().timer_active(timer)) << "the countdown goes on";
  EXPECT_EQ(sent("/competition_result"), 1u);

  tab("PROFILE_ABOUT");
  // The id saved earlier is asked about as well as the field, since clearing the field alone would
  // leave the old timer running.
  EXPECT_FALSE(platform::runtime().timer_active(timer)) << "a tab change stops the countdown";
  EXPECT_EQ(data->competition_timer, 0u);
  EXPECT_TRUE(panel("about_panel"));
  EXPECT_EQ(area().num_children(), 1);
}

TEST_F(ProfileTest, ASwitchBeforeTheReplyKeepsTheStandingAndDrawsNothing) {
  // The reply has to be outstanding when the tab changes at 600, and the 600 after that is more
  // than its delay of 500, so it surely lands on the friend tab.
  answer("/competition_result", standing("Late").dump(), 500);
  enter("");
  tab("PROFILE_FRIEND");
  EXPECT_FALSE(find_source("assets/general/loading.png"));
  advance(600);
  // Storing and drawing are separate: a late answer still updates the data, but must not add its
  // panel to a tab that did not ask for it.
  EXPECT_EQ((*data->competition)["list"][0]["username"], "Late");
  EXPECT_FALSE(panel("competition_panel"));
  EXPECT_TRUE(panel("friend_panel"));
  EXPECT_EQ(area().num_children(), 1);
}

TEST_F(ProfileTest, OverlappingRepliesDrawOnlyTheNewestRequest) {
  int calls = 0;
  net().route("POST", "/competition_result", [&calls](const http::RecordedRequest&) {
    ++calls;
    // The first request goes out during `enter` and is answered no earlier than 1000. The second
    // goes out at 600 and is answered at about 800. At 900 only the second has come in, and by
    // 1900 both have, in reverse order.
    return calls == 1 ? http::Reply::answer(standing("First").dump()).after(1000)
                      : http::Reply::answer(standing("Second").dump()).after(200);
  });
  enter("");
  tab("PROFILE_FRIEND");
  tab("PROFILE_COMPETITION");
  advance(300);
  EXPECT_TRUE(find_text("Second"));
  EXPECT_FALSE(find_source("assets/general/loading.png"));
  advance(1000);
  // The stored standing follows arrival order, so it ends as "First", while the panel follows
  // request order and stays on "Second".
  EXPECT_EQ((*data->competition)["list"][0]["username"], "First") << "every answer is kept";
  EXPECT_TRUE(find_text("Second")) << "the older request draws nothing";
  EXPECT_FALSE(find_text("First"));
  EXPECT_EQ(area().num_children(), 1);
}

TEST_F(ProfileTest, AFailedStandingLeavesTheLoadingIndicatorUntilTheTabChanges) {
  net().route("POST", "/competition_result",
              [](const http::RecordedRequest&) { return http::Reply::answer("{}", 500); });
  enter("");
  // Far longer than the reply needs, to show that a failed request neither removes the indicator
  // nor draws a panel in its place by itself.
  advance(3000);
  EXPECT_TRUE(find_source("assets/general/loading.png"));
  tab("PROFILE_ACHIEVEMENT");
  EXPECT_FALSE(find_source("assets/general/loading.png"));
}

TEST_F(ProfileTest, TheAboutPanelLinksToThePrivacyPageAndShowsTheVersion) {
  std::vector<std::string> opened;
  platform::system_services().set_spawner([&opened](const std::vector<std::string>& argv) {
    opened = argv;
    return true;
  });
  enter("");
  tab("PROFILE_ABOUT");
  EXPECT_TRUE(find_text(text_of("ABOUT_TITLE")));
  EXPECT_TRUE(find_text(text_of("VERSION") + app::parameter().version));
  platform::audio::clear_log();
  auto link = find_text(text_of("TERMS_AND_CONDITIONS"));
  ASSERT_TRUE(link);
  tap(*link);
  EXPECT_EQ(sounds("button_press"), 1);
  // The service log records the call, so the address can be compared with the localised text
  // without a browser being opened.
  const auto& log = platform::system_services().log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().name, "open_url");
  EXPECT_EQ(log.back().args.front(), text_of("PRIVACY_LINK"));
}

TEST_F(ProfileTest, TheTabRowSitsLowerOnAnIpad) {
  enter("");
  const float normal = centre(*find_text(text_of("PROFILE_FRIEND"))).y;
  // The model has to change before the scene is entered again, because the row is placed while the
  // scene is built. The same route through the transition is taken so that only the model differs.
  view_test::ModelGuard ipad("iPad");
  data->scene = app::SceneRef("scene.profile");
  platform::scenes().goto_scene("scene.transition", {.params = std::any(data.get())});
  advance(600);
  const float lowered = centre(*find_text(text_of("PROFILE_FRIEND"))).y;
  // The y axis grows downwards, so a positive difference of 80 means lower on the screen.
  EXPECT_FLOAT_EQ(lowered - normal, 80);
}

TEST_F(ProfileTest, TheBackKeyLeavesAndHideStopsTimersAndSound) {
  enter("");
  advance(1500);
  // Ids and channel are saved before leaving, since the data's own fields may be cleared or reused
  // by the next scene. The wait of 1500 lets both time replies arrive and start their timers.
  const platform::TimerId competition = data->competition_timer;
  const platform::TimerId bonus = data->bonus_timer;
  ASSERT_NE(competition, 0u);
  ASSERT_NE(bonus, 0u);
  const int ambiance = data->audio.casino_ambiance_channel;
  ASSERT_GT(ambiance, 0);

  key("back");
  // The destination is set as soon as the key is pressed, while the scene itself changes only
  // after the fade.
  EXPECT_EQ(data->scene, app::SceneRef("scene.lobby"));
  advance(800);
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.lobby");
  EXPECT_FALSE(platform::runtime().timer_active(competition));
  EXPECT_FALSE(platform::runtime().timer_active(bonus));
  EXPECT_EQ(data->competition_timer, 0u);
  bool stopped = false;
  for (const auto& r : platform::audio::log())
    if (r.call == "stop" && r.channel == ambiance) stopped = true;
  EXPECT_TRUE(stopped);
}

TEST_F(ProfileTest, ThePanelsDialogsCloseWithTheScene) {
  // Looks at hidden objects too, so a dialog that was merely made invisible still counts as open
  // and fails the closing checks.
  auto open = [this](const char* name) {
    return find_if([name](const platform::DisplayObject& o) { return o.name == name; },
                   test_support::Visibility::Any);
  };
  data->player.email = "";  // the achievements panel asks for an address
  enter("");
  tab("PROFILE_ACHIEVEMENT");
  ASSERT_TRUE(open("achievement_email"));
  tab("PROFILE_FRIEND");  // the dialog's dim layer takes the touch
  EXPECT_TRUE(panel("achievement_panel"));
  key("back");
  advance(800);
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.lobby");
  EXPECT_FALSE(open("achievement_email"));

  // The same rule is tried with a second dialog, this time entering from the lobby with the friend
  // tab named in advance.
  enter("friend");
  tap(*find_text(text_of("FRIENDADD_BUTTON")));
  ASSERT_TRUE(open("friend_add"));
  key("back");
  advance(800);
  EXPECT_FALSE(open("friend_add"));
}

TEST_F(ProfileTest, ARepliedStandingAfterLeavingChangesNothing) {
  // With a delay of 2000 the reply arrives well after the scene is left at 600, and the 3000 that
  // follows reaches past it.
  answer("/competition_result", standing("Ghost").dump(), 2000);
  enter("");
  data->scene = app::SceneRef("scene.lobby");
  platform::scenes().goto_scene("scene.transition", {.params = std::any(data.get())});
  advance(3000);
  EXPECT_FALSE(find_text("Ghost"));
  // Unlike a tab change, which still stores a late answer, leaving the scene drops it, so the
  // standing stays null.
  EXPECT_TRUE(data->competition->is_null());
}

}  // namespace

namespace {

// Builds on the profile fixture: the welcome panel is opened over the about tab, and each test
// then types a code and reads the error line or the award.
class WelcomePanelTest : public ProfileTest {
 protected:
  void open_panel() {
    enter("");
    tab("PROFILE_ABOUT");
    ASSERT_TRUE(app::scene::profile::setPromotion());
    ASSERT_TRUE(panel("welcome_panel"));
  }
  // Gives null once the field is gone, which is how the tests see that an award has replaced the
  // entry form.
  platform::TextField* code_field() const {
    return dynamic_cast<platform::TextField*>(panel("welcome_code_field").get());
  }
  std::string error_text() const {
    auto line = find_if(
        [](const platform::DisplayObject& o) {
          return o.name == "error_line" && o.parent() && o.parent()->name == "welcome_panel";
        },
        test_support::Visibility::Any);
    auto* t = dynamic_cast<platform::Text*>(line.get());
    return t ? t->text() : "<none>";
  }
  // Needs the field to be on screen, as the pointer is used unchecked. After a refusal it can be
  // called again on the same panel, but not after an award.
  void enter_code(const std::string& code) {
    code_field()->set_text(code);
    auto label = find_text(text_of("ENTER_BUTTON"));
    ASSERT_TRUE(label);
    for (const auto& c : label->parent()->children())
      if (auto* b = dynamic_cast<platform::Button*>(c.get())) return tap(*b);
  }
};

TEST_F(WelcomePanelTest, AnEmptyCodeSendsNothing) {
  open_panel();
  enter_code("");
  advance(10);
  EXPECT_EQ(sent("/welcome_reward"), 0u);
  EXPECT_EQ(error_text(), text_of("WELCOMEREWARD_CODEEMPTY"));
}

TEST_F(WelcomePanelTest, ACodeIsSentUpperCasedAndRefusalsShowTheirText) {
  answer("/welcome_reward", R"({"code":"success","welcome_award":"1001"})");
  open_panel();
  enter_code("spring24");
  advance(10);
  ASSERT_EQ(sent("/welcome_reward"), 1u);
  EXPECT_EQ(json::parse(net().requests_to("/welcome_reward").back().body)["reward_code"],
            "SPRING24");
  EXPECT_EQ(error_text(), text_of("WELCOMEREWARD_ERROR1"));
  // None of these is an award: a known refusal code as text, `false`, no field at all and a bare
  // number. Only "1001" above has its own message; these four share the general one.
  for (const char* reply : {R"({"code":"success","welcome_award":"1000"})",
                            R"({"code":"success","welcome_award":false})", R"({"code":"success"})",
                            R"({"code":"success","welcome_award":7})"}) {
    SCOPED_TRACE(reply);
    answer("/welcome_reward", reply);
    enter_code("X");
    advance(10);
    EXPECT_EQ(error_text(), text_of("WELCOMEREWARD_ERROR0"));
  }
}

TEST_F(WelcomePanelTest, AGemsOnlyAwardShowsTheGemBlockAlone) {
  answer("/welcome_reward",
         R"({"code":"success","welcome_award":{"credit_award":0,"gem_award":1500,"boost_award":0},
             "player":{"gems":1520}})");
  open_panel();
  enter_code("GEMS");
  advance(10);
  EXPECT_TRUE(find_text(text_of("WELCOMEREWARD_SUCCESS")));
  EXPECT_TRUE(panel("gem_block"));
  EXPECT_FALSE(panel("coin_block"));
  EXPECT_FALSE(panel("boost_block"));
  EXPECT_TRUE(find_text("1,500"));
  EXPECT_FALSE(code_field()) << "the field goes with the award";
  EXPECT_EQ(data->player.gems, 1520);
}

TEST_F(WelcomePanelTest, AnAwardWithAnImpossibleBalanceIsRefused) {
  open_panel();
  data->player.credits = 700;
  data->player.gems = 20;
  for (const char* player :
       {R"({"credits":-1000})", R"({"gems":1000000000000001})", R"({"credits":2.5})"}) {
    SCOPED_TRACE(player);
    answer("/welcome_reward",
           std::string(R"({"code":"success","welcome_award":{"credit_award":5000,"gem_award":0,)"
                       R"("boost_award":0},"player":)") +
               player + "}");
    enter_code("COINS");
    advance(10);
    EXPECT_EQ(error_text(), text_of("WELCOMEREWARD_ERROR0"));
    EXPECT_FALSE(find_text(text_of("WELCOMEREWARD_SUCCESS")));
    EXPECT_TRUE(code_field()) << "the code stays for another try";
    // Both balances stay at their earlier values: the reply is checked before any of it is
    // applied, so a refusal cannot leave half an update.
    EXPECT_EQ(data->player.credits, 700);
    EXPECT_EQ(data->player.gems, 20);
  }
}

TEST_F(WelcomePanelTest, EditingLiftsThePanelAndHidesTheBars) {
  open_panel();
  auto shown = panel("welcome_panel");
  const float rest = shown->y;
  tap(*code_field());
  EXPECT_FLOAT_EQ(shown->y, rest - 200);
  EXPECT_FALSE(app::hudView()->visible);
  // Dropping the focus ends the editing. The same panel object must come back to exactly its
  // resting height, or repeated edits would move it step by step.
  platform::set_keyboard_focus(nullptr);
  EXPECT_FLOAT_EQ(shown->y, rest);
  EXPECT_TRUE(app::hudView()->visible);
}

}  // namespace

namespace {

TEST_F(ProfileTest, TheTutorialsAchievementFlagOpensTheAchievementsOnlyWhileItRuns) {
  app::view::tutorial::module().achievement_click = true;
  enter("");
  EXPECT_FALSE(panel("achievement_panel")) << "idle: the ordinary tab";
  app::view::tutorial::init();
  // Set again after `init`, so the test does not depend on what starting the tutorial does to the
  // flag. The earlier visit to the profile showed that the flag alone is not enough.
  app::view::tutorial::module().achievement_click = true;
  data->scene = app::SceneRef("scene.lobby");
  platform::scenes().goto_scene("scene.transition", {.params = std::any(data.get())});
  advance(600);
  enter("");
  EXPECT_TRUE(panel("achievement_panel"));
  ASSERT_TRUE(app::view::tutorial::module().view);
  EXPECT_EQ(app::view::tutorial::module().view->name, "tutorial.achievement.achievement_start");
  // The tutorial's state is global, so it is ended here and not left running when the test is
  // over.
  app::view::tutorial::destroy();
}

}  // namespace
