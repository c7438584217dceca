// The achievements panel: card states, the hidden subscription card, collecting and its
// failure, and the e-mail dialog (validation, the opt-in box across a reopen).

#include "view/achievement.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "data.hpp"
#include "platform/native_ui.hpp"
#include "platform/net.hpp"
#include "platform/widgets.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"
#include "view_fixture.hpp"

namespace {

namespace achievement = app::view::achievement;
namespace http = platform::http;
using nlohmann::json;
using view_test::text_of;

// The ids leave gaps on purpose of the checks below: 2 is in no entry, and 1 and 3 are neighbours
// in the list though not in number. Card 9 is the one whose display also depends on the player's
// e-mail address.
json catalogue() {
  json list = json::array();
  list.push_back({{"id", 1},
                  {"badge", "welcome"},
                  {"description", "Join"},
                  {"credit_award", 1000},
                  {"gem_award", 0}});
  list.push_back({{"id", 3},
                  {"badge", "friend"},
                  {"description", "Befriend"},
                  {"credit_award", 0},
                  {"gem_award", 5}});
  list.push_back({{"id", 9},
                  {"badge", "subscriber"},
                  {"description", "Subscribe"},
                  {"credit_award", 0},
                  {"gem_award", 7}});
  return list;
}

// A record means the achievement is earned. A `collected` of 1 marks it as collected, while 0 and
// even 7 leave it open to collect.
json record(int id, int collected) {
  return {{"id_achievement", id}, {"collected", collected}};
}

// Drives the real panel on the stage against routed replies. The lookups search the stage afresh
// on each call, because a rebuild replaces the cards and leaves raw pointers from an earlier
// lookup stale.
class AchievementTest : public view_test::ViewTest {
 protected:
  void SetUp() override {
    auto& p = app::parameter();
    p.url = "https://game.example.test";
    p.device_id = "dev-1";
    data->achievement_list = catalogue();
    // With an address set, building the panel opens no e-mail dialog. Tests that want the dialog
    // empty this field before they call build().
    data->player.email = "me@example.org";
    data->player.credits = 100;
    hud = app::view::hud::init(app::Parameter::typeProfile, *data);
    platform::stage().scene_layer()->insert(hud);
  }
  // The body is captured by value because the route runs later, from inside the network code.
  // `delay` runs on the same clock as advance(): a reply delayed by 300 is still pending after
  // advance(10).
  void answer(const std::string& path, std::string body, double delay = 0) {
    net().route("POST", path, [body, delay](const http::RecordedRequest&) {
      return http::Reply::answer(body).after(delay);
    });
  }
  // Builds the panel as the profile does; `reload` builds it again.
  void build() {
    // The old panel has to leave the stage first, or lookups by name could find its cards instead
    // of the new ones.
    if (panel) panel->remove_self();
    panel = achievement::list(
        *data,
        [this] {
          // The panel calls this after an accepted collect or address. It counts only those calls,
          // so a test's own build() leaves `reloads` alone.
          ++reloads;
          hud->update();
          build();
        },
        &visit);
    platform::stage().scene_layer()->insert(panel);
  }
  // Null when the card was left out of the panel, which is how the tests check for hidden and
  // invalid entries.
  platform::ObjectPtr card(int id) const {
    const std::string name = "achievement_" + std::to_string(id);
    return find_if([&](const platform::DisplayObject& o) { return o.name == name; });
  }
  // Walks the whole subtree under `root`, which must not be null. Callers check the card first or
  // know from their records that it is shown.
  static bool holds(const platform::ObjectPtr& root,
                    const std::function<bool(const platform::DisplayObject&)>& pred) {
    bool found = false;
    platform::display::walk(*root, [&](const platform::DisplayObject& o, int) {
      if (pred(o)) found = true;
    });
    return found;
  }
  // Compares the full text, so "7" does not match a label such as "1,700".
  static bool holds_text(const platform::ObjectPtr& root, const std::string& text) {
    return holds(root, [&](const platform::DisplayObject& o) {
      auto* t = dynamic_cast<const platform::Text*>(&o);
      return t && t->text() == text;
    });
  }
  // Takes the first button met in the card, and the card must exist. The walk hands out const
  // objects, hence the cast, as tap() needs a mutable one. The pointer is good only until the
  // panel is rebuilt.
  platform::Button* collect_button(int id) const {
    platform::Button* found = nullptr;
    platform::display::walk(*card(id), [&](const platform::DisplayObject& o, int) {
      if (auto* b = dynamic_cast<const platform::Button*>(&o); b && !found)
        found = const_cast<platform::Button*>(b);
    });
    return found;
  }
  std::shared_ptr<app::view::dialog::Dialog> email_dialog() const {
    return std::dynamic_pointer_cast<app::view::dialog::Dialog>(
        find_if([](const platform::DisplayObject& o) { return o.name == "achievement_email"; }));
  }
  // The local shared pointer ends here, so the field stays alive through its place on the stage.
  // The result is null when no dialog is open.
  platform::TextField* field() const {
    auto f = find_if([](const platform::DisplayObject& o) { return o.name == "email"; });
    return dynamic_cast<platform::TextField*>(f.get());
  }
  platform::Switch* box() const {
    auto f = find_if([](const platform::DisplayObject& o) { return o.name == "email_opt_in"; });
    return dynamic_cast<platform::Switch*>(f.get());
  }
  std::string error_text() const {
    auto f = find_if([](const platform::DisplayObject& o) { return o.name == "error_line"; },
                     test_support::Visibility::Any);
    auto* t = dynamic_cast<platform::Text*>(f.get());
    return t ? t->text() : "<none>";
  }
  // The label and its button are siblings, so the button is reached through the label's parent. A
  // failed ASSERT here ends only this helper, not the calling test.
  void press_ok() {
    auto label = find_text(text_of("OK_BUTTON"));
    ASSERT_TRUE(label);
    for (const auto& c : label->parent()->children())
      if (auto* b = dynamic_cast<platform::Button*>(c.get())) return tap(*b);
  }
  // Replaces the field's whole text directly, without focus or keyboard, so the default "Email"
  // does not get in front of the address.
  void type_address(const std::string& text) { field()->set_text(text); }
  std::size_t sent(const std::string& path) { return net().requests_to(path).size(); }
  // Gives a null value when nothing was sent, so a comparison with an expected body fails instead
  // of reading past an empty list.
  json last_body(const std::string& path) {
    auto r = net().requests_to(path);
    return r.empty() ? json() : json::parse(r.back().body);
  }

  // Handed to the panel by address, so it must outlive it. Being declared before `panel`, it is
  // destroyed after the fixture's own reference to the panel.
  platform::Lifetime visit;
  app::view::panel::PanelPtr panel;
  std::shared_ptr<app::view::hud::Hud> hud;
  int reloads = 0;
};

TEST_F(AchievementTest, CardsFollowThePlayersRecords) {
  data->player.achievement_update(json::array({record(1, 0), record(3, 1)}));
  build();
  auto unearned = card(9);
  ASSERT_FALSE(unearned) << "9 is hidden: the player has an address and no record";
  // This update names card 9 alone, yet cards 1 and 3 keep their states below, so an update merges
  // into the existing records rather than replacing them.
  data->player.achievement_update(json::array({record(9, 7)}));
  build();

  struct Case {
    int id;
    bool award, collect, collected;
  };
  // Card 9 has a `collected` of 7 and must still offer its button, as only 1 counts as collected.
  for (const Case& c :
       {Case{1, true, true, false}, Case{3, false, false, true}, Case{9, true, true, false}}) {
    SCOPED_TRACE(c.id);
    auto shown = card(c.id);
    ASSERT_TRUE(shown);
    EXPECT_EQ(holds_text(shown, text_of("ACHIEVEMENT_AWARD")), c.award);
    EXPECT_EQ(holds_text(shown, text_of("COLLECT_BUTTON")), c.collect);
    EXPECT_EQ(holds(shown,
                    [](const platform::DisplayObject& o) {
                      return o.source == "assets/achievement/collected.png";
                    }),
              c.collected);
  }
  EXPECT_TRUE(holds_text(card(1), "1000")) << "credits without grouping";
  EXPECT_TRUE(holds_text(card(9), "7"));
  // Ids 1 and 3 differ by two but the cards lie one step apart: the position follows the order in
  // the list, not the id.
  EXPECT_FLOAT_EQ(card(3)->x - card(1)->x, achievement::kCardStep);
  EXPECT_EQ(achievement::card_state(data->player, 2), achievement::CardState::NotEarned);
}

TEST_F(AchievementTest, TheSubscriptionCard) {
  struct Case {
    const char* what;
    const char* email;
    bool record;
    bool shown, dialog;
  };
  for (const Case& c : {Case{"address, no record", "me@example.org", false, false, false},
                        Case{"address and record", "me@example.org", true, true, false},
                        Case{"no address", "", false, true, true}}) {
    SCOPED_TRACE(c.what);
    data->player.email = c.email;
    // The player is shared by all the cases, so a record left from the case before would show card
    // 9 where it should be hidden.
    data->player.achievement.clear();
    if (c.record) data->player.achievement_update(json::array({record(9, 0)}));
    build();
    EXPECT_EQ(static_cast<bool>(card(9)), c.shown);
    EXPECT_EQ(static_cast<bool>(email_dialog()), c.dialog);
    // The dialog is closed by hand so that it cannot be found again in a later case.
    if (auto d = email_dialog()) d->close();
  }
}

TEST_F(AchievementTest, CollectDisablesAtOnceThenShowsTheMark) {
  data->player.achievement_update(json::array({record(1, 0)}));
  answer("/achievement_collect",
         json{{"code", "success"},
              {"player", {{"credits", 1100}}},
              {"player_achievement", json::array({record(1, 1)})}}
             .dump(),
         300);
  // The reply is due after 300, which leaves a window to press twice while the request is pending.
  // The second press meets a disabled button, so one request goes out.
  build();
  platform::Button* collect = collect_button(1);
  ASSERT_TRUE(collect);
  tap(*collect);
  EXPECT_FALSE(collect->enabled());
  tap(*collect);
  advance(10);
  EXPECT_EQ(sent("/achievement_collect"), 1u);
  EXPECT_EQ(last_body("/achievement_collect"), (json{{"id", "dev-1"}, {"id_achievement", 1}}));
  // Now 410 have passed and the reply is in. The reload has replaced the card, so `collect` must
  // not be used from here on.
  advance(400);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(data->player.credits, 1100);
  EXPECT_EQ(achievement::card_state(data->player, 1), achievement::CardState::Collected);
  EXPECT_FALSE(holds_text(card(1), text_of("ACHIEVEMENT_AWARD")));
  // The bar animates from 100 to 1100, so its text is read only after the count has had time to
  // finish.
  advance(2000);
  EXPECT_EQ(hud->credit_text->text(), "1,100") << "the bar counts up to the award";
}

TEST_F(AchievementTest, AFailedCollectLeavesTheButtonDisabled) {
  data->player.achievement_update(json::array({record(1, 0)}));
  // One body is valid JSON with a code other than success, the other does not parse. Both must end
  // the same way.
  for (const char* body : {R"({"code":"not_earned"})", "not json"}) {
    SCOPED_TRACE(body);
    answer("/achievement_collect", body);
    // Builds a new card with an enabled button for each body. The disabled state belongs to the
    // button and not to the player's data.
    build();
    tap(*collect_button(1));
    advance(3000);
    EXPECT_EQ(reloads, 0);
    EXPECT_FALSE(collect_button(1)->enabled());
    EXPECT_EQ(achievement::card_state(data->player, 1), achievement::CardState::Earned);
  }
}

TEST_F(AchievementTest, OddPlayerFieldsInACollectReplyKeepWhatTheyLack) {
  data->player.achievement_update(json::array({record(1, 0)}));
  data->player.gems = 4;
  // The reply counts as a success, but each player field has the wrong type and the records are
  // not a list. Each value is then skipped by itself, so credits stay at 100 and gems at 4, and
  // the reload still runs.
  answer("/achievement_collect",
         R"({"code":"success","player":{"credits":"lots","gems":null,"level":[1]},
             "player_achievement":"none"})");
  build();
  tap(*collect_button(1));
  advance(10);
  EXPECT_EQ(reloads, 1) << "the panel is rebuilt";
  EXPECT_EQ(data->player.credits, 100);
  EXPECT_EQ(data->player.gems, 4);
  EXPECT_EQ(achievement::card_state(data->player, 1), achievement::CardState::Earned);
  ASSERT_TRUE(collect_button(1));
  EXPECT_TRUE(collect_button(1)->enabled()) << "a rebuilt card can be collected again";
}

TEST_F(AchievementTest, ACollectAnsweredAfterThePanelWentChangesNothing) {
  data->player.achievement_update(json::array({record(1, 0)}));
  answer("/achievement_collect",
         json{{"code", "success"},
              {"player", {{"credits", 1100}}},
              {"player_achievement", json::array({record(1, 1)})}}
             .dump(),
         500);
  build();
  tap(*collect_button(1));
  // The panel goes while the reply is still 500 away. The reply would set credits to 1100, so an
  // unchanged 100 shows that it was dropped together with the panel.
  panel->remove_self();
  advance(1000);
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(data->player.credits, 100);
}

TEST_F(AchievementTest, BadCataloguesShowTheValidCards) {
  // The first two entries are not an object and have no numeric id, so they get no card. The other
  // two have valid ids and bad details, which cost them only those details.
  data->achievement_list =
      json::array({json("nine"), json{{"id", "x"}},
                   json{{"id", 4}, {"badge", "../../etc"}, {"credit_award", "a lot"}},
                   json{{"id", 5}, {"description", 12}}});
  build();
  EXPECT_TRUE(card(4)) << "an unsafe badge is left out, the card stays";
  EXPECT_TRUE(card(5));
  // An unusable id must not turn into a card numbered 0.
  EXPECT_FALSE(card(0));
  // A catalogue that is not a list gives a panel without cards rather than an error.
  data->achievement_list = json{{"not", "a list"}};
  build();
  EXPECT_FALSE(card(4));
}

struct AddressCase {
  const char* name;
  const char* text;
  bool valid;
};

class EmailAddress : public AchievementTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(EmailAddress, IsCheckedBeforeItIsSent) {
  answer("/player_email", R"({"code":"success","player":{"credits":100}})");
  data->player.email = "";
  build();
  ASSERT_TRUE(email_dialog());
  type_address(GetParam().text);
  press_ok();
  advance(10);
  // A valid address is sent exactly as typed, blanks included. An invalid one sends nothing and
  // leaves the dialog open with its error line.
  if (GetParam().valid) {
    ASSERT_EQ(sent("/player_email"), 1u);
    EXPECT_EQ(last_body("/player_email")["email"], GetParam().text) << "sent as typed";
  } else {
    EXPECT_EQ(sent("/player_email"), 0u);
    EXPECT_EQ(error_text(), text_of("SUBSCRIBE_ERROR"));
    EXPECT_TRUE(email_dialog());
  }
}

// The check looks for an address anywhere in the text, so surrounding blanks or words pass. The
// part after the last dot needs at least two letters: "io" and "museum" pass, "o" does not.
INSTANTIATE_TEST_SUITE_P(
    Validator, EmailAddress,
    ::testing::Values(AddressCase{"Plain", "ana@example.org", true},
                      AddressCase{"NoAtSign", "ana.example.org", false},
                      AddressCase{"OneLetterAfterTheDot", "ana@example.o", false},
                      AddressCase{"BlanksAround", "  ana@example.org ", true},
                      AddressCase{"TheFieldsOwnText", "Email", false},
                      AddressCase{"Empty", "", false},
                      AddressCase{"TextAroundAMatch", "mail: a+b%c@x-y.io!", true},
                      AddressCase{"LongEnding", "ana@example.museum", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AchievementTest, TheDialogStartsWithEmailInTheFieldAndTheBoxTicked) {
  data->player.email = "";
  build();
  ASSERT_TRUE(field());
  EXPECT_EQ(field()->text(), "Email");
  EXPECT_EQ(field()->placeholder(), "Email");
  ASSERT_TRUE(box());
  EXPECT_TRUE(box()->is_on());
  tap(*field());
  EXPECT_EQ(field()->text(), "") << "the field's own text goes when editing begins";
}

TEST_F(AchievementTest, TheOptOutFollowsTheBoxAndIsTickedAgainOnReopen) {
  answer("/player_email", R"({"code":"success","player":{"credits":100}})", 100);
  data->player.email = "";
  build();
  tap(*box());
  EXPECT_FALSE(box()->is_on());
  email_dialog()->close();
  EXPECT_EQ(sent("/player_email"), 0u);

  build();  // every build without an address asks again
  ASSERT_TRUE(box());
  EXPECT_TRUE(box()->is_on()) << "a new dialog starts ticked";
  type_address("ana@example.org");
  press_ok();
  // Long enough for the request to be recorded, but the reply takes 100, so the dialog is still
  // open and has to be closed below.
  advance(10);
  json body = last_body("/player_email");
  // The field in the body is the inverse of the box: ticked sends false, unticked sends true.
  EXPECT_EQ(body["email_opt_out"], false);
  EXPECT_FALSE(body.contains("award_key"));

  email_dialog()->close();
  build();
  tap(*box());
  type_address("ana@example.org");
  press_ok();
  advance(10);
  body = last_body("/player_email");
  EXPECT_EQ(body["email_opt_out"], true);
  EXPECT_EQ(body["id"], "dev-1");
}

TEST_F(AchievementTest, AnAcceptedAddressIsKeptAndThePanelRebuiltWithoutTheDialog) {
  answer("/player_email", R"({"code":"success","player":{"credits":150}})", 100);
  data->player.email = "";
  build();
  EXPECT_TRUE(card(9));
  type_address("ana@example.org");
  press_ok();
  advance(200);
  // The reply holds only credits, so the address kept here is the one that was typed.
  EXPECT_EQ(data->player.email, "ana@example.org");
  EXPECT_EQ(data->player.credits, 150);
  EXPECT_EQ(reloads, 1);
  EXPECT_FALSE(email_dialog());
  EXPECT_FALSE(card(9)) << "left out again: an address and no record";
}

TEST_F(AchievementTest, AFailedRequestKeepsTheDialogWithTheAddress) {
  // Routed directly because answer() has no parameter for the status, and this case needs a 500.
  net().route("POST", "/player_email",
              [](const http::RecordedRequest&) { return http::Reply::answer("{}", 500); });
  data->player.email = "";
  build();
  type_address("ana@example.org");
  press_ok();
  advance(3000);
  ASSERT_TRUE(email_dialog());
  EXPECT_EQ(field()->text(), "ana@example.org");
  EXPECT_EQ(data->player.email, "");
  EXPECT_EQ(reloads, 0);
}

TEST_F(AchievementTest, TheDialogClosesWhenTheVisitEnds) {
  data->player.email = "";
  build();
  ASSERT_TRUE(email_dialog());
  // The dialog is tied to the lifetime passed to the panel, so ending it closes the dialog without
  // a press or a reply.
  visit.end();
  EXPECT_FALSE(email_dialog());
}

}  // namespace
