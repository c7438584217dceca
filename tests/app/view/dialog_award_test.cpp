// The award and progress dialogs, the daily-bonus countdown and the player-name dialog.
//
// Index: rate the app and level-up; e-mail award; boost summary and gem award; daily bonus; player
// name.

#include <nlohmann/json.hpp>

#include "dialog_fixture.hpp"
#include "util/event_process.hpp"
#include "util/game_process.hpp"
#include "view/award.hpp"

namespace {

using namespace dialog_test;
namespace dialog = app::view::dialog;

class AwardDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    answer("/player_rate", R"({"code":"success"})");
  }
  // Opens a level-up dialog with a fresh close count. The callback writes to the fixture's
  // counter, so a dialog opened earlier in the same test counts into it too.
  std::shared_ptr<platform::Group> level(json award = {{"credits", 2500}, {"boost_time", 300}}) {
    closes = 0;
    return dialog::level_up(*data, award, data->player, [this] { ++closes; });
  }
  int closes = 0;
};

// [SECTION] rate the app and level-up -------------------------------------------------------------

TEST_F(AwardDialogTest, LevelUpOffersTheRatingOnceThenClosesAndActivates) {
  auto d = level();
  // While the player is unrated, the first tap on X opens the rating on top and leaves the
  // level-up dialog where it is.
  tap(*close_button(*d));
  auto rate = open_dialog("rate_app");
  ASSERT_TRUE(rate);
  EXPECT_FALSE(d->removed());
  // The rating's dim layer lets touches through; its X marks the rating as declined.
  tap(*close_button(*rate));
  EXPECT_EQ(data->rate_app_canceled, 1);
  EXPECT_EQ(data->player.rated, 0);
  // The rating has been declined for this dialog, so the second tap really closes it and runs the
  // callback.
  tap(*close_button(*d));
  EXPECT_TRUE(d->removed());
  EXPECT_EQ(closes, 1);
  advance(100);
  // The boost goes out through one of two requests. The sum checks that exactly one was sent,
  // whichever it was.
  EXPECT_EQ(sent("/boost_update") + sent("/boost_activate"), 1u);
  // The next level-up offers the rating again.
  auto again = level();
  // Opening a level-up dialog clears the declined mark. Otherwise one refusal would suppress the
  // rating for all later levels.
  EXPECT_EQ(data->rate_app_canceled, 0);
  tap(*close_button(*again));
  EXPECT_TRUE(open_dialog("rate_app"));
}

TEST_F(AwardDialogTest, RatingOkSendsAndClosesOnSuccessOnly) {
  refuse("/player_rate");
  auto r = dialog::rate_app(*data);
  press(text_of("OK_BUTTON"));
  // A refused request needs a while to be given up, so the clock moves 30 s before the outcome is
  // checked.
  advance(30000);
  EXPECT_FALSE(r->removed());
  EXPECT_EQ(data->player.rated, 0);
  EXPECT_TRUE(platform::system_services().popup_open());
  // The error popup is closed before the second attempt. The same rating dialog is then used
  // again, which shows that a failure leaves its button working.
  platform::system_services().close_popup();
  answer("/player_rate", R"({"code":"success"})");
  press(text_of("OK_BUTTON"));
  advance(100);
  EXPECT_TRUE(r->removed());
  EXPECT_EQ(data->player.rated, 1);
  // Success sets this mark as well as rated, so the level-up dialog has two reasons not to ask
  // again.
  EXPECT_EQ(data->rate_app_canceled, 1);
}

TEST_F(AwardDialogTest, RatedPlayerClosesAtOnce) {
  data->player.rated = 1;
  auto d = level();
  tap(*close_button(*d));
  EXPECT_TRUE(d->removed());
  EXPECT_FALSE(open_dialog("rate_app"));
  EXPECT_EQ(closes, 1);
}

TEST_F(AwardDialogTest, LevelUpColumns) {
  // The level picks the game at that position, counted from 1. Level 2 gives slot2. Level 3 is
  // past the two slots and gives keno3. Level 5 is past both lists and level 0 is before them, so
  // neither has a game column.
  data->game_list = json{{"slot", json::array({{{"index", "slot1"}}, {{"index", "slot2"}}})},
                         {"keno", json::array({{{"index", "keno1"}},
                                               {{"index", "keno2"}},
                                               {{"index", "keno3"}},
                                               {{"index", "keno4"}}})}};
  struct Case {
    std::int64_t level, boost_time;
    // Minutes are not split into hours: 3600 s reads "60:00", and 90 s reads "1:30".
    const char* duration;
    const char* logo;  // nullptr: no game column
  };
  const Case cases[] = {
      {2, 300, "5:00", "slot2"},
      {3, 90, "1:30", "keno3"},
      {5, 3600, "60:00", nullptr},
      {0, 0, "0:00", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    data->player.level = c.level;
    auto d = level({{"credits", 1234567}, {"boost_time", c.boost_time}});
    EXPECT_TRUE(find_text(c.duration));
    EXPECT_TRUE(find_text("1,234,567"));
    const bool game_column = find_text(text_of("LEVELUP_GAME")) != nullptr;
    EXPECT_EQ(game_column, c.logo != nullptr);
    if (c.logo) {
      EXPECT_TRUE(find_if([&](const platform::DisplayObject& o) {
        return o.source.find(c.logo) != std::string::npos;
      }));
    }
    // The searches look through everything on the stage, so a dialog left open could satisfy the
    // checks of the next case.
    d->remove_self();
  }
}

TEST_F(AwardDialogTest, LevelGameRefusesUnsafeIndexAndMistypedLists) {
  // The index ends up in an image source, as LevelUpColumns shows, so one with path parts such as
  // "../x" is refused. A list of the wrong type counts as having no games.
  data->game_list = json{{"slot", "not a list"}, {"keno", json::array({{{"index", "../x"}}})}};
  data->player.level = 1;
  auto d = level();
  EXPECT_FALSE(find_text(text_of("LEVELUP_GAME")));
  // This replaces the whole record, so there is no keno list either. The single slot entry is a
  // number and has no index to read.
  data->game_list = json{{"slot", json::array({42})}};
  EXPECT_EQ(dialog::level_game(*data, 1), nullptr);
  // A negative level must not be used as a position in a list.
  EXPECT_EQ(dialog::level_game(*data, -3), nullptr);
}

// [SECTION] e-mail award --------------------------------------------------------------------------

TEST_F(AwardDialogTest, EmailAwardList) {
  const std::string credits = text_of("GENERAL_CREDITS"), gems = text_of("GENERAL_GEMS"),
                    boost = text_of("GENERAL_BOOST");
  struct Case {
    json award;
    std::string list;
  };
  // Each positive amount adds a space, the plain number and its label, joined by commas in the
  // order credits, gems, boost. Zero, negative and non-numeric amounts add nothing, and a null
  // award gives an empty text.
  const Case cases[] = {
      {{{"gem_award", 5}}, " 5 " + gems},
      {{{"credit_award", 1000}, {"gem_award", 5}}, " 1000 " + credits + ", 5 " + gems},
      {{{"credit_award", 1000}, {"gem_award", 5}, {"boost_award", 30}},
       " 1000 " + credits + ", 5 " + gems + ", 30 " + boost},
      {{{"credit_award", 0}, {"gem_award", -2}}, ""},
      {{{"credit_award", "lots"}}, ""},
      {json(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dialog::email_award_list(c.award), c.list) << c.award;
}

TEST_F(AwardDialogTest, EmailAddressCheck) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Surrounding spaces and angle brackets are tolerated. The part after the last dot needs more
  // than one letter. "Email" is the field's placeholder, so an untouched field has to fail.
  const Case cases[] = {
      {"ann@example.de", true},
      {"  ann.b+x@mail.example.com  ", true},
      {"<ann@example.info>", true},
      {"ann@example.c", false},
      {"ann@example", false},
      {"@example.com", false},
      {"Email", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(dialog::email_valid(c.text), c.ok) << c.text;
}

TEST_F(AwardDialogTest, EmailPlaceholderFailsTheCheckAndSendsNothing) {
  auto d = dialog::email_award(*data, hud, {{"credit_award", 100}}, {});
  // The field has not been touched and still holds its placeholder. The check rejects that before
  // any request is made.
  press(text_of("OK_BUTTON"));
  EXPECT_TRUE(find_text(text_of("SUBSCRIBE_ERROR")));
  EXPECT_EQ(sent("/player_email"), 0u);
}

TEST_F(AwardDialogTest, EmailSuccessCopiesTheRewardAndRemovesTheEvent) {
  // The reply carries the new balance of 1100, which is copied as it stands. The address is not in
  // the reply, so it has to come from the field.
  answer("/player_email", R"({"code":"success","player":{"credits":1100,"email_reward":1}})");
  // This local counter hides the fixture's member of the same name, which only level() uses.
  int closes = 0;
  auto d = dialog::email_award(*data, hud, {{"credit_award", 100}}, [&] { ++closes; });
  ASSERT_TRUE(field());
  tap(*field());
  EXPECT_EQ(field()->text(), "");  // the placeholder went when the field took the focus
  ASSERT_TRUE(type("ann@example.de"));
  field()->submit();
  press(text_of("OK_BUTTON"));
  advance(100);
  EXPECT_TRUE(d->removed());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(data->player.email, "ann@example.de");
  EXPECT_EQ(data->player.email_reward, 1);
  EXPECT_EQ(data->player.credits, 1100);
  // The switch starts on, and the request carries its opposite: opted in means email_opt_out is
  // false.
  EXPECT_EQ(last_body("/player_email")["email_opt_out"], false);
}

TEST_F(AwardDialogTest, OptInIsTickedAgainWhenTheDialogReopens) {
  auto d = dialog::email_award(*data, hud, {{"gem_award", 1}}, {});
  // The dialog has one switch, so searching by type is enough to find it.
  auto box = std::dynamic_pointer_cast<platform::Switch>(find_if(
      [](const platform::DisplayObject& o) { return dynamic_cast<const platform::Switch*>(&o); }));
  ASSERT_TRUE(box);
  tap(*box);
  EXPECT_FALSE(box->is_on());
  // The dialog is closed with the switch off. The new dialog must start from its default and not
  // from this last state, which the request sent below proves.
  tap(*close_button(*d));
  answer("/player_email", R"({"code":"success"})");
  auto again = dialog::email_award(*data, hud, {{"gem_award", 1}}, {});
  tap(*field());
  ASSERT_TRUE(type("bo@example.org"));
  press(text_of("OK_BUTTON"));
  advance(100);
  EXPECT_EQ(last_body("/player_email")["email_opt_out"], false);
}

TEST_F(AwardDialogTest, EmailFailureKeepsTheDialogOpen) {
  refuse("/player_email");
  auto d = dialog::email_award(*data, hud, {{"gem_award", 1}}, {});
  tap(*field());
  ASSERT_TRUE(type("ann@example.de"));
  press(text_of("OK_BUTTON"));
  advance(30000);
  EXPECT_FALSE(d->removed());
  // The address is stored only after the server has accepted it, so a failed request leaves the
  // player unchanged.
  EXPECT_EQ(data->player.email, "");
}

TEST_F(AwardDialogTest, TextEntryLiftsTheBody) {
  auto d = std::static_pointer_cast<dialog::Dialog>(
      dialog::email_award(*data, hud, {{"gem_award", 1}}, {}));
  // The resting position is read before the field takes the focus, because the focus moves the
  // body up by 200.
  const float rest = d->body->y;
  tap(*field());
  EXPECT_FLOAT_EQ(d->body->y, rest - 200);
  // Taking the focus away ends the text entry: the body returns to its place, and nothing was
  // typed, so the placeholder returns too.
  platform::set_keyboard_focus(nullptr);
  EXPECT_FLOAT_EQ(d->body->y, rest);
  EXPECT_EQ(field()->text(), "Email");  // the placeholder came back into the empty field
}

// [SECTION] boost summary and gem award -----------------------------------------------------------

TEST_F(AwardDialogTest, BoostResultWhileABoostRunsCallsOnCloseBeforeReturning) {
  data->player.boost_active = 1;
  bool closed = false;
  auto d = dialog::boost_result(*data, hud, {{"result", 1}}, [&] { closed = true; });
  // The callback has already run when the call returns. Callers must accept a null dialog and must
  // not run their follow-up a second time.
  EXPECT_TRUE(closed);
  EXPECT_EQ(d, nullptr);
  EXPECT_FALSE(open_dialog("boost_result"));
}

TEST_F(AwardDialogTest, BoostResultShowsTheGemsAndBuysTheBoost) {
  // 17 is the price in gems shown in the dialog. The product's 60 s of boost read "1:00".
  data->player.boost_gem = 17;
  add_product("boost", {{"boost", 60}});
  int closes = 0;
  auto d = dialog::boost_result(*data, hud, {{"result", 1}}, [&] { ++closes; });
  EXPECT_TRUE(find_text("17"));
  EXPECT_TRUE(find_text("1:00"));
  press("$boost");
  advance(500);
  EXPECT_TRUE(d->removed());
  // A purchase closes the dialog by itself and runs the callback once, without a tap on X.
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(sent("/boost_update") + sent("/boost_activate"), 1u);
}

TEST_F(AwardDialogTest, GemAwardLeadsIntoTheBoostStoreWhichTakesOnClose) {
  int closes = 0;
  auto d = dialog::gem_result(*data, hud, 3, [&] { ++closes; });
  press(text_of("OK_BUTTON"));
  EXPECT_TRUE(d->removed());
  auto store = open_dialog("boost_store");
  ASSERT_TRUE(store);
  // The callback moves on to the store and waits there. Running it here as well would continue the
  // game behind the open store.
  EXPECT_EQ(closes, 0);
  tap(*close_button(*store));
  EXPECT_EQ(closes, 1);
}

TEST_F(AwardDialogTest, GemAwardDuringABoostClosesStraightAway) {
  data->player.boost_active = 1;
  int closes = 0;
  auto d = dialog::gem_result(*data, hud, 3, [&] { ++closes; });
  tap(*close_button(*d));
  EXPECT_EQ(closes, 1);
  // With a boost already running there is nothing to sell, so the callback runs as soon as the
  // award closes.
  EXPECT_FALSE(open_dialog("boost_store"));
}

TEST_F(AwardDialogTest, QueueOpensTheDialogsByItemType) {
  namespace gp = app::util::game_process;
  // The queue reaches the player data and the header through this object, so both are set before
  // init() and before the first push.
  auto main = std::make_shared<gp::Main>();
  main->data = data.get();
  main->hud_view = hud;
  int resumed = 0;
  main->play_auto = [&] { ++resumed; };
  gp::init(main);
  // An active boost would skip the store and make boost_result finish without a dialog, so the
  // chain below needs it off.
  data->player.boost_active = 0;
  gp::push(json{{"type", "gem_result"}, {"award", 2}});
  gp::push(json{{"type", "boost_result"}, {"award", {{"result", 1}}}});
  // This only opens the first item. Each later step comes from the close callback of the dialog
  // before it.
  gp::next();
  EXPECT_TRUE(open_dialog("gem_result"));
  press(text_of("OK_BUTTON"));
  // Closing the store runs the callback handed on by the gem award, and that takes the next item
  // from the queue.
  tap(*close_button(*open_dialog("boost_store")));
  EXPECT_TRUE(open_dialog("boost_result"));
  tap(*close_button(*open_dialog("boost_result")));
  // The game resumes once, when the queue is empty, and not after each dialog.
  EXPECT_EQ(resumed, 1);
}

// [SECTION] daily bonus ---------------------------------------------------------------------------

class BonusTest : public DialogTest {
 protected:
  // The reply is registered before bonus() asks for it. The countdown goes on the stage at once,
  // because a reply that arrives for a removed countdown starts no timer.
  std::shared_ptr<dialog::BonusCountdown> start(std::string reply) {
    answer("/bonus_time", std::move(reply));
    auto c = dialog::bonus(*data, hud);
    platform::stage().scene_layer()->insert(c);
    return c;
  }
  // The digits shown, left to right, and the colon's state.
  std::string clock(const dialog::BonusCountdown& c) const {
    // No digits exist before the first tick, and none are drawn while the time is unknown.
    if (!c.led) return "";
    std::string digits;
    std::string colon;
    // The digit is the character before a four-character ending such as ".png". The colon's state
    // is kept apart from the digits and put at the end, so 3661 s reads "010101 off".
    for (const auto& child : std::static_pointer_cast<platform::Group>(c.led)->children()) {
      const std::string& s = child->source;
      if (s.find("colon-on") != std::string::npos)
        colon = "on";
      else if (s.find("colon-off") != std::string::npos)
        colon = "off";
      else
        digits += s.substr(s.size() - 5, 1);
    }
    return digits + " " + colon;
  }
};

TEST_F(BonusTest, ClockTable) {
  struct Case {
    std::int64_t remaining;
    std::string shown;  // after the first tick; "collect" for the button
  };
  // A tick lowers the time first and draws it afterwards: 3662 becomes 3661, or 01:01:01, with an
  // odd second and the colon off. 90001 becomes 90000, which is 25 hours, and shows 01 because
  // whole days are dropped. 1 becomes 0 and brings up the button.
  const Case cases[] = {{0, "collect"},       {1, "collect"},      {2, "000001 off"},
                        {3662, "010101 off"}, {3661, "010100 on"}, {90001, "010000 on"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remaining);
    auto countdown = start(
        json{{"code", "success"}, {"time_total", 86400}, {"time_remaining", c.remaining}}.dump());
    // The reply is in after this step, but the first tick is not due until a full second has
    // passed.
    advance(100);
    EXPECT_FALSE(countdown->led);  // nothing before the first tick
    advance(1000);
    if (c.shown == "collect")
      EXPECT_TRUE(countdown->collect);
    else
      EXPECT_EQ(clock(*countdown), c.shown);
    countdown->remove_self();
  }
}

TEST_F(BonusTest, UnknownTimesShowNothingAndTheTimerKeepsRunning) {
  // A pair of -1 means that the times are not known. It is accepted and keeps the timer going,
  // unlike the -7 in BadTimesStartNoCountdown.
  auto c = start(R"({"code":"success","time_total":-1,"time_remaining":-1})");
  advance(5100);
  EXPECT_FALSE(c->led);
  EXPECT_FALSE(c->collect);
  EXPECT_NE(data->bonus_timer, 0u);
}

TEST_F(BonusTest, BadTimesStartNoCountdown) {
  // Covers wrong types, a missing field, text that is not JSON, JSON that is not a record, and
  // good times under a code other than success. Numeric text is refused here, unlike in the
  // competition countdown.
  for (const char* reply :
       {R"({"code":"success","time_total":"10","time_remaining":"5"})",
        R"({"code":"success","time_total":100,"time_remaining":-7})",
        R"({"code":"success","time_total":null})", "not json", "", "[]",
        "<html><body>502 Bad Gateway</body></html>", R"({"code":"success","time_total":100})",
        R"({"code":"success","time_total":true,"time_remaining":false})",
        R"({"code":"success","time_total":[1],"time_remaining":{"s":1}})",
        R"({"code":"error","time_total":100,"time_remaining":50})"}) {
    SCOPED_TRACE(reply);
    // Cleared on each pass, so that a non-zero id can only come from this reply.
    data->bonus_timer = 0;
    auto c = start(reply);
    advance(3000);
    EXPECT_EQ(data->bonus_timer, 0u);
    EXPECT_FALSE(c->led);
    c->remove_self();
  }
}

TEST_F(BonusTest, ReplyAfterTheSceneIsGoneStartsNoTimer) {
  answer("/bonus_time", R"({"code":"success","time_total":100,"time_remaining":50})", 500);
  auto c = dialog::bonus(*data, hud);
  platform::stage().scene_layer()->insert(c);
  // The countdown leaves the stage while its request is still open, and the reply arrives 500 ms
  // later.
  c->remove_self();
  advance(2000);
  EXPECT_EQ(data->bonus_timer, 0u);
}

TEST_F(BonusTest, CollectPaidShowsTheAwardAndRestarts) {
  auto c = start(R"({"code":"success","time_total":14400,"time_remaining":1})");
  // One tick takes the time from 1 to 0. The button replaces the digits, and the timer stops until
  // the bonus is collected.
  advance(1100);
  ASSERT_TRUE(c->collect);
  EXPECT_EQ(data->bonus_timer, 0u);
  answer("/bonus_collect",
         R"({"code":"success","collected":true,"credit":500,"gem":2,"time_total":14400})");
  // The restart asks for the time again, so the second answer must be in place before the button
  // is pressed.
  answer("/bonus_time", R"({"code":"success","time_total":14400,"time_remaining":14400})");
  press(text_of("BONUS_COLLECT_BUTTON"));
  advance(100);
  // The player starts with 1000 credits, and the 500 of the bonus are added to them.
  EXPECT_EQ(data->player.credits, 1500);
  EXPECT_EQ(data->player.gems, 2);
  auto award = open_dialog("loginAward");
  ASSERT_TRUE(award);
  EXPECT_TRUE(find_text("500"));
  // The award names the wait until the next bonus in hours: 14400 s is 4 hours.
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) {
    auto t = dynamic_cast<const platform::Text*>(&o);
    return t && t->text().find("4 ") != std::string::npos;
  }));
  advance(1000);
  EXPECT_FALSE(c->collect);
  // The same countdown object runs again behind the open award. 14400 less one tick is 14399 s, or
  // 03:59:59, an odd second.
  EXPECT_EQ(clock(*c), "035959 off");
  tap(*close_button(*award));
  EXPECT_FALSE(open_dialog("loginAward"));
}

TEST_F(BonusTest, CollectUnpaidRestartsWithoutAward) {
  auto c = start(R"({"code":"success","time_total":100,"time_remaining":1})");
  advance(1100);
  // An answer that succeeds without a payment still restarts the countdown: 60 s less one tick
  // shows 59.
  answer("/bonus_collect", R"({"code":"success","collected":false})");
  answer("/bonus_time", R"({"code":"success","time_total":100,"time_remaining":60})");
  press(text_of("BONUS_COLLECT_BUTTON"));
  advance(1100);
  EXPECT_FALSE(open_dialog("loginAward"));
  EXPECT_EQ(data->player.credits, 1000);
  EXPECT_EQ(clock(*c), "000059 off");
}

TEST_F(BonusTest, FailedOrUnusableCollectEnablesTheButtonAgainAndPaysNothing) {
  // A refused request, an error code, broken JSON and credit amounts that are negative, huge or
  // given as text must all end in the same state.
  const char* replies[] = {
      nullptr,  // refused
      R"({"code":"error"})",
      "{",
      R"({"code":"success","collected":true,"credit":-500,"gem":0})",
      R"({"code":"success","collected":true,"credit":1e300,"gem":0})",
      R"({"code":"success","collected":true,"credit":"500","gem":0})",
  };
  for (const char* reply : replies) {
    SCOPED_TRACE(reply ? reply : "refused");
    auto c = start(R"({"code":"success","time_total":100,"time_remaining":1})");
    advance(1100);
    if (reply)
      answer("/bonus_collect", reply);
    else
      refuse("/bonus_collect");
    press(text_of("BONUS_COLLECT_BUTTON"));
    advance(30000);
    // The face button wraps the real one, and the enabled state belongs to the inner button.
    auto button = std::dynamic_pointer_cast<app::assets::gui::FaceButton>(c->collect);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->button->enabled());
    EXPECT_EQ(data->player.credits, 1000);
    EXPECT_FALSE(open_dialog("loginAward"));
    // The old countdown goes before the next pass, so that press() finds only the new button.
    c->remove_self();
  }
}

// Replies a server could not send: a player record with a negative or absurd balance, or an
// absurd amount. Nothing is paid, the button comes back and the header keeps its balance.
TEST_F(BonusTest, HostileCollectRepliesPayNothingAndGiveTheButtonBack) {
  // One bad field spoils the whole reply, even beside a sound credit of 500. Balances of 10^18 + 1
  // and awards of 10^12 + 1 are refused, and so are 1e19 and the largest 64-bit integer, to which
  // nothing could be added without overflow. Neighbouring literals without a comma form one reply.
  const char* replies[] = {
      R"({"code":"success","collected":true,"credit":500,"gem":2,"player":{"credits":-1}})",
      R"({"code":"success","collected":true,"credit":500,"gem":2,"player":{"gems":-3}})",
      R"({"code":"success","collected":true,"credit":500,"gem":2,"player":{"credits":"-50"}})",
      R"({"code":"success","collected":true,"credit":500,"gem":2,"player":{"credits":1e19}})",
      R"({"code":"success","collected":true,"credit":500,"gem":2,)"
      R"("player":{"credits":1000000000000000001}})",
      R"({"code":"success","collected":true,"credit":500,"gem":2,)"
      R"("player":{"gems":9223372036854775807}})",
      R"({"code":"success","collected":false,"player":{"credits":-1000}})",
      R"({"code":"success","collected":true,"credit":1000000000001,"gem":0})",
      R"({"code":"success","collected":true,"credit":9223372036854775807,"gem":0})",
      R"({"code":"success","collected":true,"credit":1e19,"gem":0})",
      R"({"code":"success","collected":true,"credit":500,"gem":-1})",
      R"({"code":"success","collected":true,"credit":500,"gem":1000000000001})",
  };
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    // Credits, gems and header are reset on each pass, so one failing reply does not make the
    // following ones fail too.
    data->player.credits = 1000;
    data->player.gems = 0;
    hud->update_credit(1000);
    auto c = start(R"({"code":"success","time_total":100,"time_remaining":1})");
    advance(1100);
    answer("/bonus_collect", reply);
    press(text_of("BONUS_COLLECT_BUTTON"));
    advance(3000);
    auto button = std::dynamic_pointer_cast<app::assets::gui::FaceButton>(c->collect);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->button->enabled());
    EXPECT_EQ(data->player.credits, 1000);
    EXPECT_EQ(data->player.gems, 0);
    // The header keeps its own text, so an unchanged player record alone would not prove that the
    // shown balance stayed the same.
    EXPECT_EQ(hud->credit_text->text(), "1,000");
    // The failure does not end the test. The award is removed so that the remaining replies can
    // still be checked.
    if (auto award = open_dialog("loginAward")) {
      ADD_FAILURE() << "the award was shown";
      award->remove_self();
    }
    c->remove_self();
  }
}

TEST_F(BonusTest, TimesInAReplyWithAHostilePlayerStartNoCountdown) {
  // The times 100 and 5 are valid by themselves. The player record in the same reply makes the
  // whole of it unusable, so neither the balance nor the countdown changes.
  for (const char* player : {R"({"credits":-1})", R"({"gems":-1})", R"({"credits":1e19})",
                             R"({"credits":"-7"})", R"({"gems":1000000000000000001})"}) {
    SCOPED_TRACE(player);
    data->bonus_timer = 0;
    auto c = start(std::string(R"({"code":"success","time_total":100,"time_remaining":5,)") +
                   R"("player":)" + player + "}");
    advance(3000);
    EXPECT_EQ(data->bonus_timer, 0u);
    EXPECT_FALSE(c->led);
    EXPECT_EQ(data->player.credits, 1000);
    EXPECT_EQ(hud->credit_text->text(), "1,000");
    c->remove_self();
  }
}

// [SECTION] player name ---------------------------------------------------------------------------

class NameTest : public DialogTest {
 protected:
  // The hooks stand in for the two dialogs that can follow the naming and only note which one was
  // asked for.
  void SetUp() override {
    DialogTest::SetUp();
    dialog::set_name_hooks(
        [this](app::Data&, const dialog::HudPtr&) { calls.push_back("friend"); },
        [this](app::Data&, const dialog::HudPtr&) { calls.push_back("notification"); });
  }
  std::vector<std::string> calls;
};

TEST_F(NameTest, PlayerWithANameSeesNothing) {
  data->player.username = "Ann";
  dialog::player_name(*data, hud, 2);
  EXPECT_FALSE(open_dialog("player_name"));
  // Both an empty name and "0" count as having no name.
  for (const char* none : {"", "0"}) {
    data->player.username = none;
    dialog::player_name(*data, hud, 2);
    EXPECT_TRUE(open_dialog("player_name")) << none;
    open_dialog("player_name")->remove_self();
  }
}

// OK on the untouched placeholder is a choice to stay unnamed. The dialog marks the player and
// closes, sends nothing and opens no follow-up, although next is 1.
TEST_F(NameTest, PlaceholderMarksTheDefaultPlayer) {
  dialog::player_name(*data, hud, 1);
  press(text_of("OK_BUTTON"));
  EXPECT_TRUE(data->player.is_default_player);
  EXPECT_FALSE(open_dialog("player_name"));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(sent("/player_name"), 0u);
}

TEST_F(NameTest, NamingActsOnNext) {
  for (int next : {1, 2, 0}) {
    SCOPED_TRACE(next);
    calls.clear();
    // The pass before has stored "Bo", and a player with a name would not see the dialog again.
    data->player.username = "";
    answer("/player_name", R"({"code":"success"})");
    dialog::player_name(*data, hud, next);
    tap(*field());
    ASSERT_TRUE(type("Bo"));
    press(text_of("OK_BUTTON"));
    advance(100);
    EXPECT_EQ(data->player.username, "Bo");
    EXPECT_FALSE(open_dialog("player_name"));
    // 1 leads to the friend dialog, 2 to the notification dialog and 0 to nothing. Comparing the
    // whole list also catches a hook that runs twice.
    const std::vector<std::string> expected = next == 1   ? std::vector<std::string>{"friend"}
                                              : next == 2 ? std::vector<std::string>{"notification"}
                                                          : std::vector<std::string>{};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(last_body("/player_name")["username"], "Bo");
  }
}

TEST_F(NameTest, FailedNamingStaysOpenWithTheName) {
  refuse("/player_name");
  dialog::player_name(*data, hud, 2);
  tap(*field());
  ASSERT_TRUE(type("Cy"));
  press(text_of("OK_BUTTON"));
  advance(30000);
  EXPECT_TRUE(open_dialog("player_name"));
  // The name is stored on success only. The typed text stays in the field for another attempt, and
  // no follow-up opens.
  EXPECT_EQ(data->player.username, "");
  EXPECT_EQ(field()->text(), "Cy");
  EXPECT_TRUE(calls.empty());
}

TEST_F(NameTest, GuestOfTheConnectPromptAsksForANameThenTheFriendDialog) {
  auto d = dialog::login(*data, hud);
  press(text_of("GUEST_BUTTON"));
  // The guest button closes the prompt before the name dialog takes over. That dialog opens only
  // because the player has no name yet.
  EXPECT_TRUE(d->removed());
  EXPECT_TRUE(open_dialog("player_name"));
}

}  // namespace
