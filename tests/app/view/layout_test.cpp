// Every dialog, banner, the header bar and the case-pick scene in every language: no text
// leaves its box, no two texts overlap, nothing covers a button, a field or a text.

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "data.hpp"
#include "dialog_fixture.hpp"
#include "engine/korvane-vorlanbox/lib/console.hpp"
#include "engine/korvane-vorlanbox/lib/vault.hpp"
#include "engine/korvane-vorlanbox/main.hpp"
#include "locale/locale.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "scene/lobby.hpp"
#include "scene/profile.hpp"
#include "scene/transition.hpp"
#include "support/layout_check.hpp"
#include "util/shop.hpp"
#include "view/achievement.hpp"
#include "view/award.hpp"
#include "view/card_final.hpp"
#include "view/competition.hpp"
#include "view/dialog_detail.hpp"
#include "view/disabled.hpp"
#include "view/friend.hpp"
#include "view/game_download.hpp"
#include "view/game_event.hpp"
#include "view/notification.hpp"
#include "view/reward.hpp"
#include "view/reward_detail.hpp"

namespace {

using namespace dialog_test;

// A gift card of the store, with a long name.
json gift_card() {
  // Both reward_form and reward_delivery_options open this card, so a change here changes what two
  // screens are measured with.
  return {{"id", 1},
          {"sku", "sku1"},
          {"name", "Gourmet Coffee House Deluxe"},
          {"logo", "rewards/card-1.png"},
          {"description", "About the card"},
          {"cost", 400},
          {"value", 10},
          {"value_view", "$10"},
          {"category", 1}};
}
namespace dialog = app::view::dialog;
using app::Parameter;

// Declared ahead because Build takes a LayoutTest&, while the class itself needs Screen, which
// holds a Build.
class LayoutTest;
using Build = std::function<platform::ObjectPtr(LayoutTest&)>;

// The name is the key the test body searches for and also becomes part of the GoogleTest name.
// Keep it unique and limited to letters, digits and underscores: the search does not stop at the
// first match, so the last of two equal names would be used for both.
struct Screen {
  const char* name;
  // A null return fails the case with "nothing opened".
  Build build;  // opens the screen and returns the part of the tree it owns
};

// Holds plain strings because the parameters are made while GoogleTest registers the tests, before
// a fixture exists. The test body looks the screen up again by name and only then runs its build
// function.
struct LayoutCase {
  std::string screen;
  std::string language;
};
// Names a case in test reports.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.screen << " in " << c.language;
}

// A case picks its language, runs one build function on this fixture, lets time pass and checks
// the returned tree. The build lambdas are written inside the static member screens(), which is
// what lets them use the protected members here and in DialogTest. screens() itself is public
// because the free function cases() reads it.
class LayoutTest : public DialogTest, public ::testing::WithParamInterface<LayoutCase> {
 public:
  // Every screen the check covers, by name.
  static const std::vector<Screen>& screens();

 protected:
  // The dialog or banner opened last.
  platform::ObjectPtr top() const {
    // Later children are drawn above earlier ones, so the last child is the topmost. An empty
    // layer gives null, which the test body reports instead of checking an empty tree.
    auto layer = platform::stage().top_layer();
    return layer->num_children() ? layer->children().back() : nullptr;
  }
  // Fills the shop before a screen is built, so that the stores have goods to list.
  void SetUp() override {
    DialogTest::SetUp();
    // The packages grow in what they hold, so rows with and without extras are measured. Package 1
    // has 20000 credits, no boost, no gems and costs $1.99; package 2 adds 30 boost; package 4 has
    // 320000 credits, 60 boost, 20 gems and costs $31.99.
    for (int n = 1; n <= 4; ++n)
      add_product("package." + std::to_string(n),
                  {{"credit", 20000 * n * n},
                   {"boost", n > 1 ? 15 * n : 0},
                   {"gem", n > 2 ? 5 * n : 0},
                   {"price_view", "$" + std::to_string(2 * n * n - 1) + ".99"}});
    // Gives 60, 120, 180 and 240 boost at $1.99 to $4.99. The separate "boost" product below has
    // the same 60 as the first of them but costs $0.99.
    for (int n = 1; n <= 4; ++n)
      add_product("booster." + std::to_string(n),
                  {{"boost", 60 * n}, {"price_view", "$" + std::to_string(n) + ".99"}});
    add_product("boost", {{"boost", 60}, {"price_view", "$0.99"}});
  }
  // Scenes and the reward view are reached through free functions and not through the fixture, so
  // they are dropped here to keep one case from leaking into the next. This happens before the
  // base class takes down what it set up for them.
  void TearDown() override {
    platform::scenes().drop_all();
    app::view::reward::unload();
    DialogTest::TearDown();
  }
  // A header bar of `kind` showing the largest figures a player can hold.
  platform::ObjectPtr bar(int kind) {
    // The fixture's own bar goes first, so that two bars never share the scene layer. The figures
    // are written before init receives the data, and hud is pointed at the new bar so that later
    // users of the member do not get the removed one.
    hud->remove_self();
    data->player.credits = 1'000'000'000'000;
    data->player.gems = 1'000'000;
    data->player.level = 100;
    hud = app::view::hud::init(kind, *data);
    platform::stage().scene_layer()->insert(hud);
    hud->hide();
    advance(100);
    return hud;
  }
  // The case-pick scene, entered from a spin that won it, after `rounds` groups were chosen.
  platform::ObjectPtr case_pick(int rounds) {
    namespace vb = app::engine::korvane_vorlanbox;
    // Must come before goto_scene, which asks for the scene by its registered name.
    vb::register_scene("engine.korvane-slot.main");
    json list = json::array();
    // Every third entry is 1000 and the others are 5 * n, so the list runs 5, 10, 1000, 20, 25,
    // 1000 and so on. That mixes one-digit to four-digit amounts in one scene.
    for (int n = 1; n <= 24; ++n) list.push_back(n % 3 == 0 ? 1000 : 5 * n);
    data->game = json{{"index", "pelmora"}, {"id", 7}};
    // The award has to agree with itself: value is read from the list at the same index. Index 5
    // is the sixth entry, made with n = 6, so the value is 1000.
    data->game_result =
        json{{"win", 500},
             {"bet", 25},
             {"bonus_award", {{"list", list}, {"index", 5}, {"value", list[5]}, {"win", 0}}}};
    data->game_continue = true;
    // The parameter holds the shared pointer itself, while the profile screen passes a raw pointer
    // to scene.transition. std::any gives a value back only as the exact type stored, so the two
    // forms cannot be swapped.
    platform::scenes().goto_scene(vb::kSceneName, {platform::SceneEffect::None, 0, std::any(data)});
    advance(1500);  // the instruction has grown and shrunk back
    // Round 1 presses button 0, round 2 button 1 and so on, so rounds must not exceed the size of
    // button_list. With rounds at 0 the loop is skipped and the scene is checked as it stands
    // before a choice.
    for (int round = 1; round <= rounds; ++round) {
      auto& pair = vb::running()->console->button_list[static_cast<std::size_t>(round - 1)];
      // A choice has two faces, normal and highlight, and the tap goes to the one that is showing.
      tap(*(pair.normal->visible ? pair.normal : pair.highlight)->button);
      // Time for the choice to play out before the next button is tapped or the scene is checked.
      advance(5000);
    }
    // The safes' sprite frames hold wide transparent margins that the box check would read as
    // covering their neighbours: the check looks at the board, the texts and the console.
    vb::running()->vault->view->visible = false;
    return vb::running()->view;
  }
};

// The list is a function-local static, so it is built on first use and is ready when cases() runs
// during test registration. Building it opens nothing: the lambdas run later, one per case. It is
// never changed afterwards, so the Screen pointer kept by the test body stays valid.
const std::vector<Screen>& LayoutTest::screens() {
  static const std::vector<Screen> kScreens = {
      {"hud_lobby", [](LayoutTest& t) { return t.bar(Parameter::typeLobby); }},
      {"hud_game", [](LayoutTest& t) { return t.bar(Parameter::typeGame); }},
      {"hud_profile", [](LayoutTest& t) { return t.bar(Parameter::typeProfile); }},
      {"credit_store",
       [](LayoutTest& t) {
         // The second argument is what separates this screen from gem_store: "1" here, "gem"
         // there.
         dialog::store(*t.data, "1", &t.data->player, t.hud);
         return t.top();
       }},
      {"gem_store",
       [](LayoutTest& t) {
         dialog::store(*t.data, "gem", &t.data->player, t.hud);
         return t.top();
       }},
      {"boost_store",
       [](LayoutTest& t) {
         dialog::boost(*t.data, t.hud);
         return t.top();
       }},
      {"gem_requirement",
       [](LayoutTest& t) {
         dialog::gem_requirement(*t.data);
         return t.top();
       }},
      {"level_up",
       [](LayoutTest& t) {
         // Set before the call because level_up is given the player and not a level number.
         t.data->player.level = 12;
         dialog::level_up(*t.data, {{"credits", 250000}, {"boost_time", 90}}, t.data->player, {});
         return t.top();
       }},
      {"level_up_game",
       [](LayoutTest& t) {
         // The same dialog as level_up, but at level 2 and with two slots in the game list. Both
         // are in place before it opens.
         t.data->player.level = 2;
         *t.data->game_list = json{
             {"slot", json::array({json{{"index", "bayrunner"}}, json{{"index", "pelmora"}}})}};
         dialog::level_up(*t.data, {{"credits", 2500}, {"boost_time", 300}}, t.data->player, {});
         return t.top();
       }},
      {"email_award",
       [](LayoutTest& t) {
         dialog::email_award(*t.data, t.hud,
                             {{"credit_award", 1000}, {"gem_award", 5}, {"boost_award", 30}}, {});
         return t.top();
       }},
      {"email_award_error",
       [](LayoutTest& t) {
         // Opens the same form as email_award and presses OK with nothing typed in. top() then
         // returns the dialog that this press left uppermost.
         dialog::email_award(*t.data, t.hud,
                             {{"credit_award", 1000}, {"gem_award", 5}, {"boost_award", 30}}, {});
         // text_of gives the label in the language of the running case, so the press finds the
         // button whatever the language is.
         t.press(text_of("OK_BUTTON"));
         return t.top();
       }},
      {"boost_result",
       [](LayoutTest& t) {
         t.data->player.boost_gem = 1250;
         dialog::boost_result(*t.data, t.hud, {{"result", 1}, {"boost_award", 30}}, {});
         return t.top();
       }},
      {"gem_result",
       [](LayoutTest& t) {
         dialog::gem_result(*t.data, t.hud, 25, {});
         return t.top();
       }},
      {"rate_app",
       [](LayoutTest& t) {
         dialog::rate_app(*t.data);
         return t.top();
       }},
      {"hilo_offer",
       [](LayoutTest& t) {
         dialog::hilo_intro(*t.data, t.hud, 40000, {});
         return t.top();
       }},
      {"friend_new",
       [](LayoutTest& t) {
         // The underscores in friend_ and new_ are there because both words are C++ keywords.
         app::view::friend_::new_(*t.data, t.hud);
         return t.top();
       }},
      {"friend_add",
       [](LayoutTest& t) {
         app::view::friend_::add(*t.data, nullptr);
         return t.top();
       }},
      {"banner_bigwin",
       [](LayoutTest& t) {
         // This banner has an amount but no spin count, hence nullopt; the free-spin banners below
         // pass a count.
         app::view::game_event::dialog(*t.data, t.hud, {}, "bigwin", 1250000, std::nullopt);
         // The test body adds another 100 ms before it checks, which still falls within the time
         // the banner stays up.
         t.advance(1700);  // the count-up has ended; the banner stays 2000 ms more
         return t.top();
       }},
      {"banner_freespin_begin",
       [](LayoutTest& t) {
         app::view::game_event::dialog(*t.data, t.hud, {}, "freespin_begin", 0, 12);
         return t.top();
       }},
      {"banner_freespin_end",
       [](LayoutTest& t) {
         app::view::game_event::dialog(*t.data, t.hud, {}, "freespin_end", 48000, 12);
         return t.top();
       }},
      {"banner_share",
       [](LayoutTest& t) {
         app::view::game_event::dialog(*t.data, t.hud, {}, "freespin_share_end", 48000, 12);
         return t.top();
       }},
      {"banner_share_large_win",
       [](LayoutTest& t) {
         // The banner of banner_share again, with a nine-digit win and a three-digit count in
         // place of 48000 and 12, to see whether the longer figures still fit.
         app::view::game_event::dialog(*t.data, t.hud, {}, "freespin_share_end", 125'000'000, 250);
         return t.top();
       }},
      {"achievement_notice",
       [](LayoutTest& t) {
         const json payload = {
             {"title", "High roller"},
             {"description", "Bet the highest line bet on every line a hundred times in a row"},
             {"badge", "highroller"}};
         // Registered before the notice opens, so that a request to this address finds its reply
         // waiting.
         t.answer("/player_achievement", R"({"code":"success","player_achievement":[]})");
         app::view::notification::achievement(*t.data, &payload, t.hud);
         return t.top();
       }},
      {"notice_general",
       [](LayoutTest& t) {
         const json payload = {{"title", "Weekend special"},
                               {"message", "Every spin this weekend earns double gems. Enjoy!"}};
         app::view::notification::general(*t.data, &payload, t.hud);
         return t.top();
       }},
      {"notice_winner",
       [](LayoutTest& t) {
         const json payload = {{"placement", 2}, {"gem", 250}};
         app::view::notification::winner(*t.data, &payload, t.hud);
         return t.top();
       }},
      {"notice_loser",
       [](LayoutTest& t) {
         // Four digits, where the winner notice has one, make the sentence longer. No gem figure
         // is given here.
         const json payload = {{"placement", 1234}};
         app::view::notification::loser(*t.data, &payload, t.hud);
         return t.top();
       }},
      {"notice_recruit",
       [](LayoutTest& t) {
         const json payload = {{"friend", "Alex"}, {"gem", 50}};
         app::view::notification::recruit(*t.data, &payload, t.hud);
         return t.top();
       }},
      {"notice_incentivized_ad",
       [](LayoutTest& t) {
         const json payload = {{"credit", 25250}, {"reward", 250}};
         app::view::notification::incentivized_ad(*t.data, &payload, t.hud);
         return t.top();
       }},
      {"achievement_email",
       [](LayoutTest& t) {
         app::view::achievement::email(*t.data, nullptr);
         // As in email_award_error, the form is sent empty and the check looks at what the press
         // leaves on top.
         t.press(text_of("OK_BUTTON"));
         return t.top();
       }},
      {"daily_bonus_award",
       [](LayoutTest& t) {
         // The total comes to 14460 seconds, four hours and one minute, so the time has both an
         // hour and a minute part.
         dialog::loginAward(*t.data, t.hud, {{"time_total", 4 * 3600 + 60}, {"credits", 125000}});
         return t.top();
       }},
      {"connect_prompt",
       [](LayoutTest& t) {
         dialog::login(*t.data, t.hud);
         return t.top();
       }},
      {"welcome_code",
       [](LayoutTest& t) {
         app::view::award::welcome_dialog(*t.data, t.hud);
         return t.top();
       }},
      {"disabled_notice",
       [](LayoutTest& t) {
         app::view::disabled::show();
         return t.top();
       }},
      {"store_error",
       [](LayoutTest& t) {
         // Opened directly through the shop's own dialogs, so no purchase has to be played
         // through; store_success does the same.
         dialog::detail::shop_dialogs()->show_error();
         return t.top();
       }},
      {"store_success",
       [](LayoutTest& t) {
         dialog::detail::shop_dialogs()->show_success();
         return t.top();
       }},
      {"hilo_game",
       [](LayoutTest& t) {
         dialog::hilo_play(*t.data, t.hud, {}, 40000, {});
         return t.top();
       }},
      {"download_dialog",
       [](LayoutTest& t) {
         app::view::game_download::download_dialog(
             *t.data, json{{"index", "pelmora"}, {"title", "Pelmora"}, {"version", 1}});
         return t.top();
       }},
      {"reward_form",
       [](LayoutTest& t) {
         // The list can stay empty because the card is handed to card_final directly. The reward
         // view is still initialised first, as in the other reward screens.
         t.data->reward_list = json::array();
         app::view::reward::init(*t.data, t.hud);
         app::view::reward::card_final(gift_card());
         return t.top();
       }},
      {"reward_delivery_options",
       [](LayoutTest& t) {
         t.data->reward_list = json::array();
         app::view::reward::init(*t.data, t.hud);
         // Replaces the whole configuration, leaving just the two delivery choices. The paid one
         // names package.1, which SetUp has put in the shop at $1.99.
         t.data->configuration = json{
             {"reward",
              {{"delivery_list", json::array({{{"type", "free"}, {"value", "0"}},
                                              {{"type", "product"}, {"value", "package.1"}}})}}}};
         json saved = json::object();
         // Matched to card_final::kFields by position, so the order and the number of entries must
         // follow that table. The last field is left empty on purpose of measuring a form that is
         // not completely filled.
         const char* values[] = {"Annemarie",
                                 "Lindenberg-Schulz",
                                 "1234 Long Avenue Name",
                                 "Townsville",
                                 "CA",
                                 "90210",
                                 "ana@example.org",
                                 ""};
         // The saved form is keyed by the translated placeholder and not by a fixed name, so the
         // keys differ from language to language and must be made under the language of the
         // running case.
         for (std::size_t i = 0; i < 8; ++i)
           saved[text_of(std::string(app::view::card_final::kFields[i].placeholder).c_str())] =
               values[i];
         // Has to be stored before card_final opens the form, which can then start out filled in.
         // The press on REDEEM below relies on that, as nothing is typed here.
         platform::prefs::save(json{{"redeem_data", saved}});
         app::view::reward::card_final(gift_card());
         t.advance(100);  // the fields are made one after another
         t.press(text_of("REDEEM_BUTTON"));
         return t.top();
       }},
      {"player_name",
       [](LayoutTest& t) {
         dialog::player_name(*t.data, t.hud, static_cast<int>(dialog::NameNext::Notification));
         return t.top();
       }},
      {"friend_panel",
       [](LayoutTest& t) {
         t.data->player.code = "K7Q2ZX";
         // list() only makes the panel. The test centres it, puts it in the top layer and returns
         // it directly, so it does not depend on top(); competition_panel works the same way.
         auto panel = app::view::friend_::list(*t.data, nullptr, nullptr);
         panel->x = app::parameter().halfW;
         panel->y = app::parameter().halfH;
         platform::stage().top_layer()->insert(panel);
         return platform::ObjectPtr(panel);
       }},
      {"competition_panel",
       [](LayoutTest& t) {
         *t.data->competition =
             json{{"player", {{"credit_played", 1234567}}},
                  {"list", json::array({json{{"username", "Leader"}, {"credit_played", 9876543}},
                                        json{{"username", "Second"}, {"credit_played", 5000}}})}};
         // The standings are written first, since the panel is made from the data it is given
         // here. The seven-digit figures stand beside a four-digit one.
         auto panel = app::view::competition::list(*t.data);
         panel->x = app::parameter().halfW;
         panel->y = app::parameter().halfH;
         platform::stage().top_layer()->insert(panel);
         return platform::ObjectPtr(panel);
       }},
      {"profile",
       [](LayoutTest& t) {
         // The scenes must be registered and the replies below laid down before goto_scene,
         // because the scenes may ask for them as soon as they open.
         app::scene::transition::register_scene();
         app::scene::lobby::register_scene();
         app::scene::profile::register_scene();
         t.answer("/competition_result",
                  R"({"code":"success","player":{"credit_played":777},"list":[]})");
         // 90061 seconds is one day, one hour, one minute and one second, so no unit of the
         // countdown is zero.
         t.answer("/competition_time", R"({"code":"success","time_remaining":90061})");
         t.answer("/bonus_time", R"({"code":"success","time_remaining":600,"time_total":3600})");
         // The destination: the code enters scene.transition, which reads from the data where to
         // go on to.
         t.data->scene = app::SceneRef("scene.profile");
         platform::scenes().goto_scene("scene.transition", {.params = std::any(t.data.get())});
         t.advance(600);
         // The tab row: the panels beneath it are checked as panels of their own.
         platform::Scene* scene = platform::scenes().current_scene();
         // Without a current scene, or without a child of the right name, the result is null and
         // the case fails. The returns name ObjectPtr because a lambda must deduce one single
         // return type.
         if (!scene) return platform::ObjectPtr();
         for (const auto& child : scene->view().children())
           if (child->name == "profile_tabs") return child;
         return platform::ObjectPtr();
       }},
      {"reward_categories",
       [](LayoutTest& t) {
         t.data->reward_list = json::array();
         app::view::reward::init(*t.data, t.hud);
         // The category view is taken from the reward module and not from the top layer, so top()
         // would be the wrong root here.
         return platform::ObjectPtr(app::view::reward::category_view());
       }},
      {"case_pick_groups", [](LayoutTest& t) { return t.case_pick(0); }},
      {"case_pick_safes", [](LayoutTest& t) { return t.case_pick(3); }},
  };
  return kScreens;
}

// Serves both the test name and the picture's file name, so a picture can be matched to its case.
// Screen hud_lobby with a language "en" would give hud_lobby_en.
std::string case_name_of(const LayoutCase& c) {
  return c.screen + "_" + c.language;
}

// Writes a picture of each case when BRIMVALE_SHOTS_DIR names a folder.
TEST_P(LayoutTest, TextsFitAndNothingIsCovered) {
  // Must come before build: texts are made in the current language, and the build functions use
  // text_of to find buttons by their label.
  view_test::use_language(GetParam().language);
  const Screen* screen = nullptr;
  for (const auto& s : screens())
    if (GetParam().screen == s.name) screen = &s;
  ASSERT_TRUE(screen) << GetParam().screen;
  auto root = screen->build(*this);
  // Lets what starts on opening move on before the check, on top of any time the build function
  // has already spent.
  advance(100);
  ASSERT_TRUE(root) << "nothing opened";
  // An empty variable counts as unset. The picture is taken before the check, so a failing case
  // leaves one too, and it shows the whole stage and not just the checked part.
  if (const char* dir = std::getenv("BRIMVALE_SHOTS_DIR"); dir && *dir) {
    renderer().draw(platform::stage());
    renderer().save_png(std::string(dir) + "/layout_" + case_name_of(GetParam()) + ".png");
  }
  // Only the tree under root is compared with itself. A dialog is therefore not blamed for
  // covering the header bar or the scene behind it.
  const auto faults = test_support::layout_faults(*root);
  EXPECT_TRUE(faults.empty()) << test_support::describe(faults);
}

// Every screen in every language.
std::vector<LayoutCase> cases() {
  // One case for each pair of screen and language, so a new entry in screens() is covered in all
  // languages without a change here.
  std::vector<LayoutCase> out;
  for (const auto& s : LayoutTest::screens())
    for (auto language : app::locale::kLanguages) out.push_back({s.name, std::string(language)});
  return out;
}

// GoogleTest calls this to name a case; without it the cases would carry bare index numbers.
std::string case_name(const ::testing::TestParamInfo<LayoutCase>& info) {
  return case_name_of(info.param);
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest, ::testing::ValuesIn(cases()), case_name);

}  // namespace
