// The disabled-account notice and the welcome-code dialog.

#include "view/award.hpp"

#include <nlohmann/json.hpp>
#include <string>

#include "platform/native_ui.hpp"
#include "platform/net.hpp"
#include "platform/widgets.hpp"
#include "view/disabled.hpp"
#include "view/hud.hpp"
#include "view_fixture.hpp"

namespace {

namespace http = platform::http;
using nlohmann::json;
using view_test::text_of;

// --- disabled notice -------------------------------------------------------------------------

class DisabledTest : public view_test::ViewTest {};

TEST_F(DisabledTest, CoversEverythingWithTitleAndDescription) {
  auto notice = app::view::disabled::show();
  // The top layer lies above the scene layer, so the notice covers whatever the current scene
  // shows.
  EXPECT_EQ(notice->parent(), platform::stage().top_layer().get());
  auto title = std::dynamic_pointer_cast<platform::Text>(find_text(text_of("DISABLED_TITLE")));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->color(), (platform::Color{1, 0, 0, 1}));
  EXPECT_EQ(title->options().font, app::parameter().hudFont);
  EXPECT_FLOAT_EQ(title->options().size, 40);
  EXPECT_FLOAT_EQ(title->options().box_width, 540);
  auto description =
      std::dynamic_pointer_cast<platform::Text>(find_text(text_of("DISABLED_DESCRIPTION")));
  ASSERT_TRUE(description);
  EXPECT_EQ(description->options().font, app::parameter().thinFont);
  EXPECT_FLOAT_EQ(description->options().size, 36);
  EXPECT_FLOAT_EQ(description->anchor_y, 0);
  EXPECT_TRUE(find_source("assets/general/dialog-medium.png"));
  // No control of any kind.
  EXPECT_FALSE(find_if([](const platform::DisplayObject& o) {
    // Found by type, so a button with any image or label would fail the check.
    return dynamic_cast<const platform::Button*>(&o) != nullptr;
  }));
  // The dim layer spans the visible screen.
  auto dim = std::dynamic_pointer_cast<platform::Rect>(notice->child(0));
  // The dim layer has to be the first child, behind the notice's text. The touch tests below rely
  // on that index too.
  ASSERT_TRUE(dim);
  EXPECT_FLOAT_EQ(dim->width(), app::parameter().screen_w);
  EXPECT_FLOAT_EQ(dim->height(), app::parameter().screen_h);
}

TEST_F(DisabledTest, SwallowsEveryTouch) {
  int presses = 0;
  platform::ButtonOptions opt;
  opt.width = 100;
  opt.height = 100;
  opt.x = 60;
  opt.y = 60;
  auto below = platform::widget::new_button(platform::stage().scene_layer().get(), opt);
  below->on_release = [&](const platform::TouchEvent&) { ++presses; };
  tap({60, 60});
  // This first press proves that the button works at this spot. Without it, the unchanged count
  // later would prove nothing.
  ASSERT_EQ(presses, 1);
  auto notice = app::view::disabled::show();
  tap({60, 60});
  tap({480, 320});
  EXPECT_EQ(presses, 1);
  // The touch ends at the dim layer itself, which is why the button underneath never hears of it.
  EXPECT_EQ(touch_target({60, 60}), notice->child(0));
}

TEST_F(DisabledTest, StaysInFrontOfWhatComesLater) {
  auto notice = app::view::disabled::show();
  auto later = platform::display::new_group(platform::stage().top_layer().get());
  // A large rectangle that accepts touches, added after the notice, would normally lie in front
  // and take them all.
  platform::display::new_rect(later.get(), 0, 0, 2000, 2000)
      ->add_touch_listener([](const platform::TouchEvent&) { return true; });
  // The notice returns to the front as frames run, so at least one must pass before the order is
  // checked.
  frames(1);
  // The last child is the one drawn in front.
  EXPECT_EQ(platform::stage().top_layer()->children().back(), notice);
  EXPECT_EQ(touch_target({480, 320}), notice->child(0));
}

// --- welcome-code dialog ---------------------------------------------------------------------

class AwardTest : public view_test::ViewTest {
 protected:
  // Credits start at 100, so a changed record is easy to tell from an untouched one. The bar is
  // built after that and passed to the dialog, which is then picked up as the front child of the
  // top layer. The name check guards against taking another object, and a failed ASSERT here keeps
  // the test body from running.
  void SetUp() override {
    data->player.credits = 100;
    hud = app::view::hud::init(app::Parameter::typeLobby, *data);
    platform::stage().scene_layer()->insert(hud);
    app::view::award::welcome_dialog(*data, hud);
    dialog = std::dynamic_pointer_cast<platform::Group>(
        platform::stage().top_layer()->children().back());
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->name, "welcome_dialog");
  }

  // Found by type, as the dialog has a single text field. Null once the award step has replaced
  // the entry step.
  platform::TextField* field() const {
    auto f = find_if([](const platform::DisplayObject& o) {
      return dynamic_cast<const platform::TextField*>(&o) != nullptr;
    });
    return dynamic_cast<platform::TextField*>(f.get());
  }

  // Finds the label first and then the first button in the same group, so a label and its button
  // must share a parent. Null if either is missing, which lets tests check that a button is gone.
  platform::Button* button_labelled(const char* id) const {
    auto label = find_text(text_of(id));
    if (!label) return nullptr;
    for (const auto& c : label->parent()->children())
      if (auto b = dynamic_cast<platform::Button*>(c.get())) return b;
    return nullptr;
  }

  // Goes through focus and keyboard as a player would. The tap must come first, since type()
  // writes to the focused field and fails without one.
  void enter_code(const std::string& code) {
    ASSERT_TRUE(field());
    tap(*field());
    ASSERT_TRUE(type(code));
    ASSERT_TRUE(button_labelled("ENTER_BUTTON"));
    tap(*button_labelled("ENTER_BUTTON"));
  }

  // The reply is copied into the route because it is read when the request arrives, after the
  // caller's value may be gone. A later call for the same path takes over from the earlier one.
  void answer(json reply, double delay = 0) {
    net().route("POST", "/welcome_reward", [reply, delay](const http::RecordedRequest&) {
      return http::Reply::answer(reply.dump()).after(delay);
    });
  }

  std::size_t sent() { return net().requests_to("/welcome_reward").size(); }
  bool shows(const char* id) const { return find_text(text_of(id)) != nullptr; }
  bool shows_text(const std::string& t) const { return find_text(t) != nullptr; }
  // The fixture's own reference keeps the object alive, so it can still be asked after it has left
  // the stage.
  bool closed() const { return dialog->removed(); }

  app::view::hud::HudPtr hud;
  platform::GroupPtr dialog;
};

TEST_F(AwardTest, OpensWithFieldButtonsAndAnEmptyErrorLine) {
  EXPECT_TRUE(shows("WELCOMEREWARD_TITLE"));
  EXPECT_TRUE(shows("WELCOMEREWARD_DESCRIPTION"));
  ASSERT_TRUE(field());
  EXPECT_EQ(field()->text(), "");
  EXPECT_EQ(field()->placeholder(), "");
  // The field draws no background of its own; the image checked next serves as its frame.
  EXPECT_FALSE(field()->has_background());
  EXPECT_TRUE(find_source("assets/widget/code-textfield.png"));
  EXPECT_TRUE(button_labelled("SKIP_BUTTON"));
  EXPECT_TRUE(button_labelled("ENTER_BUTTON"));
  EXPECT_TRUE(find_source("assets/general/x-button-default.png"));
}

TEST_F(AwardTest, AnEmptyOrPlaceholderCodeIsNotSent) {
  tap(*button_labelled("ENTER_BUTTON"));
  EXPECT_TRUE(shows("WELCOMEREWARD_CODEEMPTY"));
  // The localized field caption counts as no code, just like an empty field, so typing it gives
  // the same error.
  enter_code(text_of("WELCOMEREWARD_CODE"));
  EXPECT_TRUE(shows("WELCOMEREWARD_CODEEMPTY"));
  advance(100);
  EXPECT_EQ(sent(), 0u);
}

TEST_F(AwardTest, TheCodeGoesOutInUpperCase) {
  // The answer is a refusal, which is enough here because only the outgoing body matters.
  answer(json{{"code", "success"}, {"welcome_award", "1000"}});
  enter_code("wElc0me-7x");
  advance(10);
  ASSERT_EQ(sent(), 1u);
  const json body = json::parse(net().requests_to("/welcome_reward")[0].body);
  // Only letters change; the digits and the hyphen go out as typed.
  EXPECT_EQ(body["reward_code"], "WELC0ME-7X");
  EXPECT_EQ(body["id"], app::parameter().device_id);
}

// `award` goes into the reply as it is, except that null leaves the key out. `name` becomes the
// test's suffix.
struct RefusalCase {
  const char* name;
  json award;  // null: absent
  const char* error_id;
};
// Its name in test output.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class AwardRefusal : public AwardTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(AwardRefusal, ShowsItsErrorAndKeepsTheFieldForAnotherTry) {
  const RefusalCase& c = GetParam();
  // A refusal also arrives with the code "success"; what marks it is a `welcome_award` that is not
  // an object. The player block is there to show that a refusal does not apply it.
  json reply{{"code", "success"}, {"player", {{"credits", 99999}}}};
  if (!c.award.is_null()) reply["welcome_award"] = c.award;
  answer(reply);
  enter_code("abc");
  advance(10);
  EXPECT_TRUE(shows(c.error_id));
  EXPECT_TRUE(field());
  EXPECT_TRUE(button_labelled("ENTER_BUTTON"));
  EXPECT_TRUE(button_labelled("SKIP_BUTTON"));
  EXPECT_EQ(data->player.credits, 100);  // a refusal leaves the record alone
  // A second try clears the line first and sends again.
  tap(*button_labelled("ENTER_BUTTON"));
  advance(10);
  // The button stayed usable after the first refusal, so the same code goes out a second time.
  EXPECT_EQ(sent(), 2u);
  EXPECT_TRUE(shows(c.error_id));
}

// 1001 gives its own error whether it comes as text or as a number. All the other forms, including
// a missing key and a list, fall back to the general error.
INSTANTIATE_TEST_SUITE_P(
    Table, AwardRefusal,
    ::testing::Values(RefusalCase{"Absent", json(), "WELCOMEREWARD_ERROR0"},
                      RefusalCase{"Unknown", json("1000"), "WELCOMEREWARD_ERROR0"},
                      RefusalCase{"Used", json("1001"), "WELCOMEREWARD_ERROR1"},
                      RefusalCase{"OtherText", json("1002"), "WELCOMEREWARD_ERROR0"},
                      RefusalCase{"UsedAsNumber", json(1001), "WELCOMEREWARD_ERROR1"},
                      RefusalCase{"List", json::array({1, 2}), "WELCOMEREWARD_ERROR0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AwardTest, AnAwardShowsItsPartsRefreshesThePlayerAndTheBar) {
  // The gem award is 0, so no gem part may appear, while the player block still sets gems to 3.
  // The record follows that block and is not worked out from the award.
  answer(json{{"code", "success"},
              {"welcome_award", {{"credit_award", 5000}, {"gem_award", 0}, {"boost_award", 300}}},
              {"player", {{"credits", 5100}, {"gems", 3}}}});
  enter_code("gift");
  advance(10);
  EXPECT_TRUE(shows("WELCOMEREWARD_SUCCESS"));
  EXPECT_TRUE(shows_text("5:00"));
  EXPECT_TRUE(shows("BOOST_TITLE"));
  EXPECT_TRUE(find_source("assets/boost/gem-meter.png"));
  EXPECT_TRUE(shows_text("5,000"));
  EXPECT_TRUE(shows("PROMOTION_COINS"));
  EXPECT_FALSE(shows("REWARD_CURRENCY"));
  // The entry step is gone; only X is left.
  EXPECT_FALSE(shows("WELCOMEREWARD_DESCRIPTION"));
  EXPECT_FALSE(field());
  EXPECT_FALSE(find_source("assets/widget/code-textfield.png"));
  EXPECT_FALSE(button_labelled("ENTER_BUTTON"));
  EXPECT_FALSE(button_labelled("SKIP_BUTTON"));
  EXPECT_TRUE(find_source("assets/general/x-button-default.png"));
  // Boost before coins, left to right.
  EXPECT_LT(find_text("5:00")->x, find_text("5,000")->x);
  EXPECT_EQ(data->player.credits, 5100);
  EXPECT_EQ(data->player.gems, 3);
  // The bar counts from 100 up to 5100, so its text is read only after the animation has had time
  // to end.
  advance(1000);
  EXPECT_EQ(hud->credit_text->text(), "5,100");
}

// `boost` is in seconds. `boost_text` is compared only when a boost is expected, so the other rows
// leave it empty.
struct PartsCase {
  std::int64_t boost, coins, gems;
  bool boost_shown, coins_shown, gems_shown;
  const char* boost_text;
};

TEST_F(AwardTest, OnlyThePartsAboveZeroShow) {
  // Three rows test one part each and the last tests all three together. Its 3600 seconds show as
  // "60:00", since there is no hours place.
  const PartsCase cases[] = {
      {0, 250, 0, false, true, false, ""},
      {0, 0, 12, false, false, true, ""},
      {90, 0, 0, true, false, false, "1:30"},
      {3600, 1000, 5, true, true, true, "60:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.boost_text);
    // A fresh dialog for each case.
    dialog->remove_self();
    app::view::award::welcome_dialog(*data, hud);
    dialog = std::dynamic_pointer_cast<platform::Group>(
        platform::stage().top_layer()->children().back());
    answer(json{{"code", "success"},
                {"welcome_award",
                 {{"credit_award", c.coins}, {"gem_award", c.gems}, {"boost_award", c.boost}}}});
    enter_code("code");
    advance(10);
    EXPECT_TRUE(shows("WELCOMEREWARD_SUCCESS"));
    EXPECT_EQ(shows("BOOST_TITLE"), c.boost_shown);
    if (c.boost_shown) {
      EXPECT_TRUE(shows_text(c.boost_text));
    }
    EXPECT_EQ(shows("PROMOTION_COINS"), c.coins_shown);
    EXPECT_EQ(shows("REWARD_CURRENCY"), c.gems_shown);
    EXPECT_EQ(find_source("assets/general/gem-animation-large.png") != nullptr, c.gems_shown);
    EXPECT_EQ(find_source("assets/general/coin-animation-large.png") != nullptr, c.coins_shown);
  }
}

// Minutes are whole and unpadded, seconds have two digits: 90 is 1 times 60 plus 30, so "1:30".
// Minutes run on past an hour, so 7200 gives "120:00".
TEST(AwardDuration, MinutesAndSeconds) {
  EXPECT_EQ(app::view::award::boost_duration_text(300), "5:00");
  EXPECT_EQ(app::view::award::boost_duration_text(90), "1:30");
  EXPECT_EQ(app::view::award::boost_duration_text(59), "0:59");
  EXPECT_EQ(app::view::award::boost_duration_text(7200), "120:00");
}

TEST_F(AwardTest, AFailedRequestLeavesTheDialogUnchanged) {
  answer(json{{"code", "error"}});
  enter_code("abc");
  // A long wait with one request at the end shows that a failed request is not repeated.
  advance(10000);
  EXPECT_EQ(sent(), 1u);
  EXPECT_FALSE(closed());
  EXPECT_TRUE(field());
  // The field keeps the lower-case text, so the change to capitals affects only what is sent.
  EXPECT_EQ(field()->text(), "abc");
  EXPECT_FALSE(shows("WELCOMEREWARD_ERROR0"));
  EXPECT_FALSE(shows("WELCOMEREWARD_SUCCESS"));
}

TEST_F(AwardTest, XAndSkipClose) {
  for (const char* how : {"x", "skip"}) {
    SCOPED_TRACE(how);
    dialog->remove_self();
    app::view::award::welcome_dialog(*data, hud);
    dialog = std::dynamic_pointer_cast<platform::Group>(
        platform::stage().top_layer()->children().back());
    // Focus is taken first so that closing has something to release. A closed dialog must not
    // leave the keyboard up.
    tap(*field());
    ASSERT_TRUE(platform::keyboard_focus());
    if (std::string(how) == "x") {
      tap(*find_source("assets/general/x-button-default.png"));
    } else {
      tap(*button_labelled("SKIP_BUTTON"));
    }
    EXPECT_TRUE(closed());
    EXPECT_EQ(platform::keyboard_focus(), nullptr);
    EXPECT_FALSE(find_text(text_of("WELCOMEREWARD_TITLE")));
  }
}

TEST_F(AwardTest, AReplyAfterTheDialogClosedChangesNothingOnScreen) {
  answer(json{{"code", "success"},
              {"welcome_award", {{"credit_award", 500}}},
              {"player", {{"credits", 600}}}},
         1000);
  // The request is already on its way when the dialog is skipped, and its reply comes 1000 later.
  enter_code("late");
  tap(*button_labelled("SKIP_BUTTON"));
  ASSERT_TRUE(closed());
  advance(1500);
  EXPECT_FALSE(shows("WELCOMEREWARD_SUCCESS"));
  EXPECT_EQ(platform::stage().top_layer()->num_children(), 0);
  // The record still follows the server's account.
  EXPECT_EQ(data->player.credits, 600);
}

TEST_F(AwardTest, ASecondReplyAfterTheAwardChangesNothingOnScreen) {
  answer(json{{"code", "success"}, {"welcome_award", {{"credit_award", 500}}}}, 500);
  enter_code("twice");
  // The button stays enabled while a request is pending, so the second press sends another one.
  tap(*button_labelled("ENTER_BUTTON"));  // pressed again while the first is pending
  // Both replies have arrived by now. The first switches the dialog to the award, and the second
  // must not add the parts again, so "500" appears once.
  advance(600);
  ASSERT_EQ(sent(), 2u);
  EXPECT_TRUE(shows("WELCOMEREWARD_SUCCESS"));
  const auto texts = find_all_if([](const platform::DisplayObject& o) {
    auto* t = dynamic_cast<const platform::Text*>(&o);
    return t && t->text() == "500";
  });
  EXPECT_EQ(texts.size(), 1u);
}

TEST_F(AwardTest, TheBodyRisesWhileTheKeyboardIsUp) {
  platform::GroupPtr body;
  // The body has no name to search for, so it is taken as the last child group that holds more
  // than one object.
  for (const auto& c : dialog->children())
    if (auto g = std::dynamic_pointer_cast<platform::Group>(c); g && g->num_children() > 1)
      body = g;
  ASSERT_TRUE(body);
  const float rest = app::parameter().halfH;
  EXPECT_FLOAT_EQ(body->y, rest);
  tap(*field());
  // Focus lifts the body by 200 from its rest at half the screen height. Typing must not lift it
  // further, and it returns when focus is lost.
  EXPECT_FLOAT_EQ(body->y, rest - 200);
  type("x");
  EXPECT_FLOAT_EQ(body->y, rest - 200);  // no editing step
  key("enter");                          // submitted: the keyboard goes
  EXPECT_EQ(platform::keyboard_focus(), nullptr);
  EXPECT_FLOAT_EQ(body->y, rest);
}

TEST_F(AwardTest, TheDimLayerSwallowsTouches) {
  int presses = 0;
  platform::ButtonOptions opt;
  opt.width = 60;
  opt.height = 60;
  opt.x = 40;
  opt.y = 600;
  // The button is on the scene layer, below the dialog's layer, at the very spot that is tapped. A
  // count of 0 means the touch did not get through.
  auto below = platform::widget::new_button(platform::stage().scene_layer().get(), opt);
  below->on_release = [&](const platform::TouchEvent&) { ++presses; };
  tap({40, 600});
  EXPECT_EQ(presses, 0);
}

}  // namespace
