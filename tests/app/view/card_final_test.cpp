// The redeem form and the delivery dialog: fields made one per 10 ms, the checks of REDEEM,
// the saved values, the lifted form, the delivery options, the purchase of a delivery product,
// the exact redeem request and what each reply does to the dialog.

#include "view/card_final.hpp"

#include <map>

#include "lib/kochava.hpp"
#include "platform/input.hpp"
#include "platform/native_ui.hpp"
#include "platform/prefs.hpp"
#include "reward_fixture.hpp"
#include "view/reward_detail.hpp"

namespace {

using namespace reward_test;
namespace card_final = app::view::card_final;
namespace store = platform::store;
using Texts = std::map<std::string, std::string>;  // field id -> text

// The id 7 comes back as id_reward in the redeem request.
const json kCard = card(7, "Cafe", 500, 1);

// A complete, valid form.
const Texts kFilled = {
    {"firstNameText", "Ann"},      {"lastNameText", "Lee"}, {"streetAddressText", "1 Road"},
    {"show_city", "Town"},         {"show_state", "ST"},    {"zipCodeText", "12345"},
    {"emailText", "ann@mail.com"}, {"phoneText", ""}};

class CardFinalTest : public RewardTest {
 protected:
  // The base fixture is set up first, then the configuration, products, balance and server answers
  // that a redemption needs. Tests that want another configuration replace it before they open the
  // delivery dialog.
  void SetUp() override {
    RewardTest::SetUp();
    // A position in delivery_list is also the id of its radio button: "0" is free, "1" sells
    // product 50 and "2" sells product 100.
    data->configuration =
        json{{"reward",
              {{"delivery_list", json::array({{{"type", "free"}, {"value", "0"}},
                                              {{"type", "product"}, {"value", "50"}},
                                              {{"type", "product"}, {"value", "100"}}})}}}};
    add_product("50", {{"credit", 0}, {"boost", 0}, {"gem", 0}, {"price_view", "$1.99"}});
    add_product("100", {{"credit", 0}, {"boost", 0}, {"gem", 0}, {"price_view", "$3.99"}});
    data->player.gems = 900;
    catalogue(json::array({kCard}));
    // A successful redemption is followed by a post of the e-mail address, so this route needs an
    // answer too.
    answer("/player_email", R"({"code":"success"})");
    redeem_reply(R"({"code":"success","player":{"gems":400}})");
    // The handler captures this fixture and writes into its events, so it must not outlive the
    // test.
    app::lib::kochava::set_ios([this](const std::string& name, const std::string& value) {
      events.emplace_back(name, value);
    });
  }
  void TearDown() override {
    // Cleared before the base is torn down, because the handler holds a pointer to this fixture.
    app::lib::kochava::set_ios({});
    RewardTest::TearDown();
  }

  // A later call replaces the answer of an earlier one, which lets a test refuse the first send
  // and accept the second.
  void redeem_reply(const std::string& body) { answer("/reward_redeem", body); }

  // Returns null while the field has not been made yet. Fields that are not visible are found as
  // well. The pointer does not own the field, so it must not be used once the form is gone.
  platform::TextField* field(const std::string& id) const {
    auto f = find_if(
        [&id](const platform::DisplayObject& o) {
          auto* t = dynamic_cast<const platform::TextField*>(&o);
          return t && t->id == id;
        },
        test_support::Visibility::Any);
    return dynamic_cast<platform::TextField*>(f.get());
  }
  // The style is compared as well as the id, so the form's checkbox can never be taken for a
  // delivery option.
  platform::Switch* option(const std::string& id) const {
    auto f = find_if([&id](const platform::DisplayObject& o) {
      auto* s = dynamic_cast<const platform::Switch*>(&o);
      return s && s->id == id && s->style() == platform::SwitchStyle::Radio;
    });
    return dynamic_cast<platform::Switch*>(f.get());
  }
  platform::Button* send_button() const { return button_labelled(text_of("SEND_BUTTON")); }
  platform::Button* x_button() const {
    auto x = find_if([](const platform::DisplayObject& o) { return o.name == "delivery_x"; });
    return dynamic_cast<platform::Button*>(x.get());
  }
  std::string status() const {
    auto s = find_if([](const platform::DisplayObject& o) { return o.name == "delivery_status"; },
                     test_support::Visibility::Any);
    auto* t = dynamic_cast<platform::Text*>(s.get());
    return t ? t->text() : "<none>";
  }
  // Gives "" both for an empty message and for none, so a test of a passing form looks at the
  // dialogs instead.
  std::string message() const {
    auto s = find_if([](const platform::DisplayObject& o) { return o.name == "redeem_message"; });
    auto* t = dynamic_cast<platform::Text*>(s.get());
    return t ? t->text() : "";
  }

  // The first of the eight fields is made at once and the other seven follow 10 ms apart, so all
  // exist after 70 ms.
  void open_form() {
    reward::card_final(kCard);
    advance(70);
  }
  // An empty text is skipped, so that field keeps its saved value or placeholder; with kFilled
  // this happens to the phone. A failed ASSERT leaves only this helper, not the test that called
  // it.
  void fill(const Texts& texts) {
    for (const auto& [id, text] : texts) {
      auto* f = field(id);
      ASSERT_TRUE(f) << id;
      if (!text.empty()) f->set_text(text);
    }
  }
  // Opens the form, fills it and passes REDEEM; the delivery dialog is open afterwards.
  void to_delivery(const Texts& texts = kFilled) {
    open_form();
    fill(texts);
    press(text_of("REDEEM_BUTTON"));
    ASSERT_TRUE(open_dialog("reward_delivery")) << message();
  }
  // Only taps. The requests and their replies need an advance() by the caller, so a test can look
  // at the buttons in between.
  void send(const std::string& option_id = "0") {
    tap(*option(option_id));
    tap(*send_button());
  }

  // Name and value of each event passed to the kochava handler, in the order they came.
  std::vector<std::pair<std::string, std::string>> events;
};

TEST_F(CardFinalTest, FieldsAppearOnePerTenMillisecondsShowingTheirPlaceholders) {
  reward::card_final(kCard);
  // At step i the field i has to exist and its successor must not, before the clock moves on by 10
  // ms. The last field has no successor to check.
  for (std::size_t i = 0; i < card_final::kFields.size(); ++i) {
    SCOPED_TRACE(std::string(card_final::kFields[i].id));
    auto* f = field(std::string(card_final::kFields[i].id));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text(), text_of(std::string(card_final::kFields[i].placeholder).c_str()));
    EXPECT_EQ(f->placeholder(), f->text());
    if (i + 1 < card_final::kFields.size()) {
      EXPECT_FALSE(field(std::string(card_final::kFields[i + 1].id)));
    }
    advance(10);
  }
}

TEST_F(CardFinalTest, RedeemBeforeEveryFieldIsMadeCountsTheMissingOnesEmpty) {
  json saved = json::object();
  for (const auto& f : card_final::kFields)
    saved[text_of(std::string(f.placeholder).c_str())] = "x@y.com";
  platform::prefs::save(json{{"redeem_data", saved}});
  reward::card_final(kCard);
  // At 30 ms four fields exist, made at 0, 10, 20 and 30 ms. The other four count as empty
  // although saved values wait for them, so REDEEM is refused; 40 ms later the same form passes.
  advance(30);
  press(text_of("REDEEM_BUTTON"));
  EXPECT_EQ(message(), text_of("REWARD_REQUIREDTITLE"));
  EXPECT_FALSE(open_dialog("reward_delivery"));
  advance(40);
  press(text_of("REDEEM_BUTTON"));
  EXPECT_TRUE(open_dialog("reward_delivery"));
}

// Three fields exist when the form closes at 20 ms. The last would have been made at 70 ms, so
// waiting another 100 ms would reveal any timer still running.
TEST_F(CardFinalTest, ClosingTheFormCancelsItsFieldTimers) {
  auto form = reward::card_final(kCard);
  advance(20);
  close_button(*std::dynamic_pointer_cast<platform::Group>(form))->on_release({});
  advance(100);
  EXPECT_FALSE(field("phoneText"));
  EXPECT_TRUE(form->removed());
}

// Every failing field turns red, but only one message is shown, that of the last failing check.
// With all required fields empty and "nobody" as the address, the e-mail error therefore replaces
// the message about required fields. An empty address counts as a missing field, not as a bad
// e-mail.
TEST_F(CardFinalTest, ChecksShowTheLastFailingMessageAndRedden) {
  const std::string email_error =
      app::view::dialog::replaced("REWARD_ERROR", "<error>", text_of("REWARD_EMAIL"));
  const std::string required = text_of("REWARD_REQUIREDTITLE");
  struct Case {
    const char* name;
    // The texts to type in, by field id. Cases built with with() list all eight fields; the one
    // with only a bad e-mail leaves the phone alone.
    Texts changes;
    std::string message;  // "" passes
    // Ids of the fields that must turn red. The fields not listed are checked to have kept their
    // normal colour.
    std::vector<std::string> red;
  };
  // Copies the valid form and overrides single fields, so that a failure can come only from the
  // fields named.
  auto with = [](Texts changes) {
    Texts t = kFilled;
    for (auto& [k, v] : changes) t[k] = v;
    return t;
  };
  const std::string empty = "\x01";  // marks a field cleared to ""
  const Case cases[] = {
      {"complete", kFilled, "", {}},
      {"first name and e-mail empty",
       with({{"firstNameText", empty}, {"emailText", empty}}),
       required,
       {"firstNameText", "emailText"}},
      {"only a bad e-mail",
       {{"firstNameText", empty},
        {"lastNameText", empty},
        {"streetAddressText", empty},
        {"show_city", empty},
        {"show_state", empty},
        {"zipCodeText", empty},
        {"emailText", "nobody"}},
       email_error,
       {"firstNameText", "lastNameText", "streetAddressText", "show_city", "show_state",
        "zipCodeText", "emailText"}},
      {"no at sign", with({{"emailText", "ann.mail.com"}}), email_error, {"emailText"}},
      {"one letter after the dot", with({{"emailText", "ann@mail.c"}}), email_error, {"emailText"}},
      {"address among words", with({{"emailText", "mail me: ann@mail.com thanks"}}), "", {}},
      {"state equals its placeholder",
       with({{"show_state", text_of("REWARD_STATE")}}),
       required,
       {"show_state"}},
      {"phone is optional", with({{"phoneText", empty}}), "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open_form();
    // Empty texts are set too, unlike in fill(). A case that passes saves its values and the next
    // form starts with them, so each field under test has to be overwritten.
    for (const auto& [id, text] : c.changes) field(id)->set_text(text == empty ? "" : text);
    press(text_of("REDEEM_BUTTON"));
    if (c.message.empty()) {
      EXPECT_TRUE(open_dialog("reward_delivery"));
      EXPECT_FALSE(open_dialog("reward_form"));
    } else {
      EXPECT_EQ(message(), c.message);
      EXPECT_FALSE(open_dialog("reward_delivery"));
      for (const auto& f : card_final::kFields) {
        const bool red = std::find(c.red.begin(), c.red.end(), f.id) != c.red.end();
        // A green part below 0.5 counts as red. Comparing with the expected flag checks both
        // directions, so a valid field that turned red fails as well.
        EXPECT_EQ(field(std::string(f.id))->text_color().g < 0.5f, red) << f.id;
      }
    }
    // A refused case leaves the form open and a passed one the delivery dialog. Either is removed
    // so that field() finds the fields of the next case's form.
    for (const char* name : {"reward_form", "reward_delivery"})
      if (auto d = open_dialog(name)) d->remove_self();
  }
}

// An untouched phone still shows its placeholder, yet it must be saved as "" and not as that text.
// When the form comes back, the empty value brings the placeholder up again.
TEST_F(CardFinalTest, SavedValuesComeBackAndAnEmptyPhoneIsSavedEmpty) {
  to_delivery();
  const auto saved = platform::prefs::read("redeem_data");
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)[text_of("REWARD_FIRSTNAME")], "Ann");
  EXPECT_EQ((*saved)[text_of("REWARD_EMAIL")], "ann@mail.com");
  EXPECT_EQ((*saved)[text_of("REWARD_PHONE")], "");
  EXPECT_EQ(saved->size(), 8u);

  // Closing the delivery dialog opens the form again. Its fields are made anew one at a time,
  // hence the 70 ms before they are read.
  tap(*x_button());
  EXPECT_FALSE(open_dialog("reward_delivery"));
  ASSERT_TRUE(open_dialog("reward_form"));
  advance(70);
  EXPECT_EQ(field("firstNameText")->text(), "Ann");
  EXPECT_EQ(field("zipCodeText")->text(), "12345");
  EXPECT_EQ(field("phoneText")->text(), text_of("REWARD_PHONE"));
}

// Values are saved under the placeholder texts of the language in use. After the switch to German
// the lookup uses other keys, finds no first name, and the field starts from its placeholder.
TEST_F(CardFinalTest, AnotherLanguageStartsFromThePlaceholders) {
  to_delivery();
  // Removed directly, because the dialog's X would open the form again before the language
  // changes.
  open_dialog("reward_delivery")->remove_self();
  view_test::use_language("german");
  open_form();
  EXPECT_EQ(field("firstNameText")->text(), text_of("REWARD_FIRSTNAME"));
  EXPECT_NE(field("firstNameText")->text(), "Ann");
}

// The body rises by 220 plus whatever the screen extends below game_b. With 640 and 640 it moves
// up 220; with a game_b of 680 and a screen_h of 720 it moves up 260.
TEST_F(CardFinalTest, EditingLiftsTheFormAndPutsItBackExactly) {
  struct Case {
    const char* name;
    float game_t, game_b, screen_h;
  };
  const Case cases[] = {{"no margin", 0, 640, 640}, {"top margin", -40, 680, 720}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The margins are set before the form opens, so its resting position already belongs to them.
    auto& p = app::parameter();
    p.game_t = c.game_t;
    p.game_b = c.game_b;
    p.screen_h = c.screen_h;
    open_form();
    auto form = open_dialog("reward_form");
    auto* body = std::dynamic_pointer_cast<app::view::dialog::Dialog>(form)->body.get();
    // Read before the tap, since taking the focus moves the body at once.
    const float rest = body->y;
    auto* first = field("firstNameText");
    tap(*first);
    ASSERT_TRUE(first->focused());
    EXPECT_FLOAT_EQ(body->y, rest + (c.game_b - c.screen_h) - 220);
    EXPECT_EQ(first->text(), "");  // the placeholder makes room for typing
    // Dropping the focus ends the editing. As nothing was typed, the placeholder returns along
    // with the old position.
    platform::set_keyboard_focus(nullptr);
    EXPECT_FLOAT_EQ(body->y, rest);
    EXPECT_EQ(first->text(), text_of("REWARD_FIRSTNAME"));
    form->remove_self();
  }
}

// The free option is chosen from the start, and the prices in brackets are the price_view texts of
// the two products. Choosing another option has to switch the first one off.
TEST_F(CardFinalTest, DeliveryOptionsShowDaysAndTheirStorePrice) {
  to_delivery();
  EXPECT_TRUE(option("0")->is_on());
  EXPECT_TRUE(find_text("40 to 45 days (free)")) << dump();
  EXPECT_TRUE(find_text("15 to 20 days ($1.99)"));
  EXPECT_TRUE(find_text("7 to 10 days ($3.99)"));
  tap(*option("2"));
  EXPECT_TRUE(option("2")->is_on());
  EXPECT_FALSE(option("0")->is_on());
}

TEST_F(CardFinalTest, OptionsWithoutAUsableEntryAreDisabled) {
  // The second entry names a product the store does not have, and the third is a number instead of
  // an object. Both must only disable their own option and leave the free one usable.
  data->configuration =
      json{{"reward",
            {{"delivery_list", json::array({{{"type", "free"}, {"value", "0"}},
                                            {{"type", "product"}, {"value", "nothing-sold"}},
                                            7})}}}};
  to_delivery();
  EXPECT_TRUE(option("0")->enabled());
  EXPECT_FALSE(option("1")->enabled());
  EXPECT_FALSE(option("2")->enabled());
  // A tap on a disabled option must not take the choice away from the free one.
  tap(*option("1"));
  EXPECT_TRUE(option("0")->is_on());
}

TEST_F(CardFinalTest, SendCarriesTheExactBody) {
  to_delivery();
  send("0");
  advance(100);
  ASSERT_EQ(sent("/reward_redeem"), 1u);
  // The whole object is compared, so an extra or missing key fails too. The delivery option is
  // sent as text, while id_product is the number 0 when nothing was bought.
  EXPECT_EQ(last_body("/reward_redeem"), (json{{"id", "dev-1"},
                                               {"id_reward", 7},
                                               {"first_name", "Ann"},
                                               {"last_name", "Lee"},
                                               {"address", "1 Road"},
                                               {"state", "ST"},
                                               {"city", "Town"},
                                               {"zip", "12345"},
                                               {"email", "ann@mail.com"},
                                               {"phone", ""},
                                               {"delivery_option", "0"},
                                               {"id_product", 0}}));
  EXPECT_EQ(sent("/ping"), 0u);  // no purchase for a free option
}

// The order is purchase, then /purchase_complete, then the redeem request, which carries the id of
// the product bought. Both buttons are checked before the clock moves, because they must be off
// from the moment of the tap.
TEST_F(CardFinalTest, ProductOptionIsBoughtFirst) {
  to_delivery();
  send("1");
  EXPECT_FALSE(send_button()->enabled());
  EXPECT_FALSE(x_button()->enabled());
  advance(500);
  EXPECT_EQ(sent("/purchase_complete"), 1u);
  ASSERT_EQ(sent("/reward_redeem"), 1u);
  const json body = last_body("/reward_redeem");
  EXPECT_EQ(body["delivery_option"], "1");
  EXPECT_EQ(body["id_product"], "id.50");
  // Exactly one event is expected, and the space at the start of its value is part of the
  // comparison.
  EXPECT_EQ(events, (decltype(events){{"SaleProductComplete", " success"}}));
  EXPECT_FALSE(open_dialog("reward_delivery"));
}

TEST_F(CardFinalTest, PurchaseWithoutASaleGivesTheButtonsBack) {
  struct Case {
    const char* name;
    std::function<void()> setup;
  };
  const Case cases[] = {
      {"cancelled", [] { store::store().set_outcome(store::Outcome::Cancelled); }},
      {"failed", [] { store::store().set_outcome(store::Outcome::Failed); }},
      {"store cannot sell", [] { store::store().set_can_make_purchases(false); }},
      {"server unreachable",
       [this] {
         // The server is pinged before a purchase, so refusing this request stops the sale before
         // it begins.
         net().route("GET", "/ping", [](const platform::http::RecordedRequest&) {
           return platform::http::Reply::refuse();
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A setup stays in force after its case, so the outcome, the store's ability to sell and the
    // ping answer are put back before the next one.
    store::store().set_outcome(store::Outcome::Purchased);
    store::store().set_can_make_purchases(true);
    answer("/ping", R"({"code":"success"})");
    c.setup();
    to_delivery();
    send("2");
    // Half a minute of test time lets slow failures finish, and a redeem request sent late would
    // still be counted.
    advance(30000);
    EXPECT_EQ(sent("/reward_redeem"), 0u);
    EXPECT_TRUE(send_button()->enabled());
    EXPECT_TRUE(x_button()->enabled());
    EXPECT_FALSE(app::util::shop::transaction_complete());
    open_dialog("reward_delivery")->remove_self();
    // Several dialogs of one name can be open, so each name is searched until none is left for the
    // next case.
    for (const char* name : {"store_error", "store_wait"})
      while (auto d = open_dialog(name)) d->remove_self();
  }
}

// The purchase succeeds but error 1001 refuses the redemption, so the product is kept for another
// try. The second send uses it: /purchase_complete stays at one request while /reward_redeem
// reaches two, both with the option chosen before.
TEST_F(CardFinalTest, ABoughtProductServesTheNextSendWithoutASecondPurchase) {
  redeem_reply(R"({"code":"success","error":1001})");
  to_delivery();
  send("1");
  advance(500);
  EXPECT_EQ(status(), text_of("REWARD_REDEEM_ERROR1"));
  redeem_reply(R"({"code":"success","player":{"gems":400}})");
  open_dialog("store_success")->remove_self();
  tap(*send_button());
  advance(500);
  EXPECT_EQ(sent("/purchase_complete"), 1u);
  ASSERT_EQ(sent("/reward_redeem"), 2u);
  EXPECT_EQ(last_body("/reward_redeem")["id_product"], "id.50");
  EXPECT_FALSE(open_dialog("reward_delivery"));
  // Used now: the next redemption on that option buys again.
  EXPECT_TRUE(app::App::current().state<reward::State>().bought_product.empty());
}

// Only the numbers 1000 and 1001 have texts of their own. Everything else that fails shows the
// general one, including 1000 sent as a string, a reply that is not JSON and a refused connection.
TEST_F(CardFinalTest, ReplyDecidesTextStateAndButtons) {
  struct Case {
    const char* name;
    std::string reply;   // "" refuses the connection
    const char* status;  // null: the dialog closes
  };
  const Case cases[] = {
      {"1000", R"({"code":"success","error":1000})", "REWARD_REDEEM_ERROR0"},
      {"1001", R"({"code":"success","error":1001})", "REWARD_REDEEM_ERROR1"},
      {"1002", R"({"code":"success","error":1002})", "REWARD_REDEEM_ERROR2"},
      {"1003", R"({"code":"success","error":1003})", "REWARD_REDEEM_ERROR2"},
      {"text 1000", R"({"code":"success","error":"1000"})", "REWARD_REDEEM_ERROR2"},
      {"refused code", R"({"code":"failure"})", "REWARD_REDEEM_ERROR2"},
      {"undecodable", "<html>", "REWARD_REDEEM_ERROR2"},
      {"transport failure", "", "REWARD_REDEEM_ERROR2"},
      {"success", R"({"code":"success","player":{"gems":400}})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The success case lowers the balance to 400, so every case starts again from 900.
    data->player.gems = 900;
    if (c.reply.empty())
      refuse("/reward_redeem");
    else
      redeem_reply(c.reply);
    // Requests add up over the cases, so each one compares with the count from before its own
    // send.
    const std::size_t emails = sent("/player_email");
    to_delivery();
    send("0");
    advance(30000);
    if (c.status) {
      ASSERT_TRUE(open_dialog("reward_delivery"));
      EXPECT_EQ(status(), text_of(c.status));
      EXPECT_TRUE(send_button()->enabled());
      EXPECT_TRUE(x_button()->enabled());
      EXPECT_EQ(data->player.gems, 900);
      EXPECT_EQ(sent("/player_email"), emails);
      open_dialog("reward_delivery")->remove_self();
    } else {
      EXPECT_FALSE(open_dialog("reward_delivery"));
      EXPECT_EQ(data->player.gems, 400);
      ASSERT_EQ(sent("/player_email"), emails + 1);
      // The box on the form is ticked at the start, which is why email_opt_out is false here.
      EXPECT_EQ(last_body("/player_email"),
                (json{{"id", "dev-1"}, {"email", "ann@mail.com"}, {"email_opt_out", false}}));
    }
  }
}

// A player that is not an object, or fields that are not numbers, do not turn a success into a
// failure. The dialog still closes, and each balance that cannot be read keeps its old value.
TEST_F(CardFinalTest, OddPlayerFieldsInASuccessKeepWhatTheyCannotSay) {
  for (const char* reply :
       {R"({"code":"success","player":"gems"})",
        R"({"code":"success","player":{"gems":"lots","credits":null}})", R"({"code":"success"})"}) {
    SCOPED_TRACE(reply);
    data->player.gems = 900;
    data->player.credits = 1000;
    redeem_reply(reply);
    to_delivery();
    send("0");
    advance(100);
    EXPECT_FALSE(open_dialog("reward_delivery"));
    EXPECT_EQ(data->player.gems, 900);
    EXPECT_EQ(data->player.credits, 1000);
  }
}

TEST_F(CardFinalTest, ASuccessWithAnImpossibleBalanceIsAFailedSend) {
  // A balance the server could not hold refuses the reply: the form stays with its buttons, the
  // header keeps its figures and no e-mail follows.
  for (const char* player : {R"({"gems":-400})", R"({"gems":1000000000000001})",
                             R"({"credits":-1,"gems":400})", R"({"credits":1e300})"}) {
    // The replies cover a negative balance and one that is too large, for gems and for credits. In
    // the third, the valid 400 gems must not be applied because the credits beside them are
    // refused; the player keeps 900.
    SCOPED_TRACE(player);
    data->player.gems = 900;
    data->player.credits = 1000;
    redeem_reply(std::string(R"({"code":"success","player":)") + player + "}");
    const std::size_t emails = sent("/player_email");
    to_delivery();
    send("0");
    advance(30000);
    ASSERT_TRUE(open_dialog("reward_delivery"));
    EXPECT_EQ(status(), text_of("REWARD_REDEEM_ERROR2"));
    EXPECT_TRUE(send_button()->enabled());
    EXPECT_TRUE(x_button()->enabled());
    EXPECT_EQ(data->player.gems, 900);
    EXPECT_EQ(data->player.credits, 1000);
    EXPECT_EQ(sent("/player_email"), emails);
    open_dialog("reward_delivery")->remove_self();
  }
}

// email_opt_out is the opposite of the box. It starts ticked, the tap clears it, and the choice
// made on the form must survive the delivery dialog to reach the later e-mail request.
TEST_F(CardFinalTest, OptOutFollowsTheBox) {
  open_form();
  fill(kFilled);
  auto box = find_if([](const platform::DisplayObject& o) {
    auto* s = dynamic_cast<const platform::Switch*>(&o);
    return s && s->style() == platform::SwitchStyle::Checkbox;
  });
  ASSERT_TRUE(box);
  EXPECT_TRUE(std::dynamic_pointer_cast<platform::Switch>(box)->is_on());
  tap(*box);
  press(text_of("REDEEM_BUTTON"));
  send("0");
  advance(100);
  EXPECT_EQ(last_body("/player_email")["email_opt_out"], true);
}

TEST_F(CardFinalTest, SuccessLiftsAPendingForcedRedemption) {
  app::parameter().country = "za";
  reward::redeem_force(*data, hud, nullptr);
  // The view and its grid are held here so that they can still be asked whether they were removed
  // after the redemption has let go of them.
  auto forced = reward::redeem_required_view();
  auto grid = reward::view_scroller();
  ASSERT_TRUE(forced);
  // The notice is removed by hand, leaving the forced redemption itself pending while the form is
  // opened.
  open_dialog("reward_force_notice")->remove_self();
  to_delivery();
  send("0");
  advance(100);
  EXPECT_FALSE(reward::redeem_required());
  EXPECT_TRUE(forced->removed());
  EXPECT_TRUE(grid->removed());
  EXPECT_FALSE(reward::redeem_required_view());
}

// The counterpart of the forced case: with no redemption demanded, a success closes only the
// delivery dialog and leaves the category and its grid in place.
TEST_F(CardFinalTest, SuccessLeavesAnOpenCategoryDialogAlone) {
  auto dialog = reward::category_view();
  to_delivery();
  send("0");
  advance(100);
  EXPECT_FALSE(dialog->removed());
  EXPECT_FALSE(reward::view_scroller()->removed());
}

TEST_F(CardFinalTest, RefusalLeavesForcedRedemptionAndSavedValues) {
  app::parameter().country = "za";
  reward::redeem_force(*data, hud, nullptr);
  open_dialog("reward_force_notice")->remove_self();
  redeem_reply(R"({"code":"success","error":1001})");
  to_delivery();
  // Read after REDEEM has written the values and before the send, so the comparison shows that the
  // refusal itself changed nothing.
  const auto saved = platform::prefs::read("redeem_data");
  send("0");
  advance(100);
  EXPECT_TRUE(reward::redeem_required());
  EXPECT_EQ(platform::prefs::read("redeem_data"), saved);
}

}  // namespace
