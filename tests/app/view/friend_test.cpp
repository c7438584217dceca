// The friends panel: name lines, the own code, the add-friend reply table, the recruitment
// dialog, and the exact tweet and mail body.

#include "view/friend.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "data.hpp"
#include "platform/device.hpp"
#include "platform/native_ui.hpp"
#include "platform/net.hpp"
#include "platform/social.hpp"
#include "platform/system_services.hpp"
#include "platform/widgets.hpp"
#include "util/player.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"
#include "view_fixture.hpp"

namespace {

namespace friend_ = app::view::friend_;
namespace http = platform::http;
using nlohmann::json;
using view_test::text_of;

// One name and the two lines it must give. The first field becomes part of the test's name, so
// googletest allows only letters, digits and underscores in it.
struct NameCase {
  const char* name;
  const char* username;
  const char* upper;
  const char* lower;
};

class NameLines : public ::testing::TestWithParam<NameCase> {};

// A pair is two words joined by a single blank, and pairs are taken from the left without overlap.
// "Ann Bea Cy" therefore gives Ann and Bea with Cy left over, while four words give the second
// pair. A hyphen, an accented letter or a double blank breaks a pair; when none is found, the
// whole name goes on the upper line.
TEST_P(NameLines, SplitsAtTheLastPairOfWords) {
  const auto [upper, lower] = friend_::name_lines(GetParam().username);
  EXPECT_EQ(upper, GetParam().upper);
  EXPECT_EQ(lower, GetParam().lower);
}

// Each line longer than ten characters is cut to ten and gets three dots; exactly ten stay whole.
// The row of Å shows that characters are counted, not bytes, since each takes two bytes in UTF-8.
// An empty name becomes "No" over "Name".
INSTANTIATE_TEST_SUITE_P(
    Friends, NameLines,
    ::testing::Values(NameCase{"TwoWords", "Ann Lee", "Ann", "Lee"},
                      NameCase{"ThreeWords", "Ann Bea Cy", "Ann", "Bea"},
                      NameCase{"FourWords", "Ann Bea Cy Dee", "Cy", "Dee"},
                      NameCase{"HyphenInTheFirstWord", "Jean-Luc Picard", "Luc", "Picard"},
                      NameCase{"OneWord", "Solo", "Solo", ""},
                      NameCase{"TwoBlanks", "Ann  Lee", "Ann  Lee", ""},
                      NameCase{"Missing", "", "No", "Name"},
                      NameCase{"ElevenLetters", "Abcdefghijk", "Abcdefghij...", ""},
                      NameCase{"TenLetters", "Abcdefghij", "Abcdefghij", ""},
                      NameCase{"LongPair", "Maximiliano Fernandezlopez", "Maximilian...",
                               "Fernandezl..."},
                      NameCase{"AccentBreaksTheWord", "José Silva", "José Silva", ""},
                      NameCase{"CutByCharacters", "ÅÅÅÅÅÅÅÅÅÅÅÅ", "ÅÅÅÅÅÅÅÅÅÅ...", ""},
                      NameCase{"Digits", "Player 42", "Player", "42"}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds the record, the header bar and the panel for one test. Each test registers its replies
// before pressing anything, then drives the dialogs through their text ids and reads the result
// from named objects, the request log and the reload count.
class FriendTest : public view_test::ViewTest {
 protected:
  void SetUp() override {
    auto& p = app::parameter();
    p.url = "https://game.example.test";
    p.device_id = "dev-1";
    p.website = "https://www.example.test/brimvale";
    data->player.code = "ABC123";
    data->player.credits = 500;
    // The two awards differ so that a test can tell which one a description shows: the panel uses
    // the recruiter's 10,000 and the recruitment dialog the recruit's 5,000.
    data->configuration =
        json{{"friend",
              {{"recruit_award", {{"credit", 5000}}}, {"recruiter_award", {{"credit", 10000}}}}}};
    hud = app::view::hud::init(app::Parameter::typeProfile, *data);
    platform::stage().scene_layer()->insert(hud);
  }
  // These services are shared by all tests in the program, so logged calls, posts and a changed
  // device platform would otherwise carry over into the next test.
  void TearDown() override {
    platform::system_services().reset();
    platform::social::social().reset();
    platform::device::configure({});
  }
  void answer(const std::string& path, std::string body, double delay = 0) {
    net().route("POST", path, [body, delay](const http::RecordedRequest&) {
      return http::Reply::answer(body).after(delay);
    });
  }
  // Also serves as the panel's reload callback, so a successful add replaces the panel with one
  // built from the changed record. The old panel is removed first, or lookups would find texts in
  // both.
  void build() {
    if (panel) panel->remove_self();
    panel = friend_::list(
        *data,
        [this] {
          // Counted so that tests can tell a reload from a dialog that merely closed.
          ++reloads;
          build();
        },
        &visit);
    platform::stage().scene_layer()->insert(panel);
  }
  // Sees only visible objects unless told otherwise, so a hidden dialog counts as absent.
  platform::ObjectPtr named(const std::string& name,
                            test_support::Visibility v = test_support::Visibility::Visible) const {
    return find_if([&](const platform::DisplayObject& o) { return o.name == name; }, v);
  }
  platform::TextField* field() const {
    return dynamic_cast<platform::TextField*>(named("friend_code_field").get());
  }
  std::string error_text() const {
    auto* t = dynamic_cast<platform::Text*>(named("error_line").get());
    return t ? t->text() : "<none>";
  }
  // Takes the id of a text rather than the text itself, so it follows the language in use. A
  // failure here ends only the helper, not the test.
  void press(const char* id) {
    auto label = find_text(text_of(id));
    ASSERT_TRUE(label) << id << "\n" << dump();
    for (const auto& c : label->parent()->children())
      if (auto* b = dynamic_cast<platform::Button*>(c.get())) return tap(*b);
    FAIL() << "no button " << id;
  }
  // Needs an open dialog with a code field. The text replaces whatever an earlier attempt left
  // there.
  void enter_code(const std::string& code) {
    field()->set_text(code);
    press("ENTER_BUTTON");
  }
  std::size_t sent(const std::string& path) { return net().requests_to(path).size(); }
  json last_body(const std::string& path) {
    auto r = net().requests_to(path);
    return r.empty() ? json() : json::parse(r.back().body);
  }
  // A full success reply. The balance of 5500 is the starting 500 plus the recruit award of 5000.
  static json added(const json& friends) {
    return json{{"code", "success"},
                {"friend_add", "OK"},
                {"player_friend", friends},
                {"player", {{"credits", 5500}}}};
  }

  // Passed to the panel by address. It is declared before the panel, so it is destroyed after the
  // fixture's own pointer to the panel.
  platform::Lifetime visit;
  app::view::panel::PanelPtr panel;
  std::shared_ptr<app::view::hud::Hud> hud;
  int reloads = 0;
};

TEST_F(FriendTest, ThePanelShowsTheCodeTheAwardAndTheFriends) {
  // The middle record has no name. It must still take up a place in the row and show the
  // substitute name.
  data->player.friend_update(
      json::array({json{{"username", "Ann Lee"}}, json::object(), json{{"username", "Bo"}}}));
  build();
  EXPECT_TRUE(find_text("ABC123"));
  auto description = find_if([](const platform::DisplayObject& o) {
    auto* t = dynamic_cast<const platform::Text*>(&o);
    return t && t->text().find("10,000") != std::string::npos;
  });
  EXPECT_TRUE(description) << "the recruiter award, grouped";
  auto items =
      find_all_if([](const platform::DisplayObject& o) { return o.name == "friend_item"; });
  ASSERT_EQ(items.size(), 3u);
  // Sorted by position because the order in which the search returns the items need not be left to
  // right.
  std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->x < b->x; });
  EXPECT_FLOAT_EQ(items[1]->x - items[0]->x, friend_::kItemStep);
  EXPECT_FLOAT_EQ(items[2]->x - items[1]->x, friend_::kItemStep);
  EXPECT_TRUE(find_text("No")) << "a friend without a name";
  EXPECT_TRUE(find_text("Name"));
}

TEST_F(FriendTest, TheOwnCodeIsRefusedInAnyCaseWithoutARequest) {
  // A route that would succeed is in place, so zero requests proves that the panel compares the
  // code itself, without regard to case.
  answer("/friend_add", added(json::array()).dump());
  build();
  press("FRIENDADD_BUTTON");
  ASSERT_TRUE(named("friend_add"));
  enter_code("abc123");
  advance(100);
  EXPECT_EQ(sent("/friend_add"), 0u);
  EXPECT_EQ(error_text(), text_of("FRIENDADD_ERROR0"));
  EXPECT_TRUE(named("friend_add"));
}

TEST_F(FriendTest, TheCodeIsSentAsTypedWithTheCheckValue) {
  answer("/friend_add", added(json::array()).dump());
  build();
  press("FRIENDADD_BUTTON");
  enter_code("xYz789");
  advance(10);
  ASSERT_EQ(sent("/friend_add"), 1u);
  const json body = last_body("/friend_add");
  // Capitals and small letters are kept as typed, although the comparison with the own code
  // ignores them.
  EXPECT_EQ(body["code"], "xYz789");
  EXPECT_EQ(body["id"], "dev-1");
  EXPECT_EQ(body["abe8dade"], app::parameter().friend_check);
  // Without this, two empty values would satisfy the comparison above.
  EXPECT_FALSE(app::parameter().friend_check.empty());
}

// One server reply, given as raw text so that malformed shapes can be tested too, and what the
// dialog must do with it.
struct ReplyCase {
  const char* name;
  const char* reply;
  const char* error_id;  // "" empties the line; nullptr: the dialog closes
};

// FriendTest already derives from googletest's Test, so the parameter comes in through the
// interface class; TestWithParam would add a second Test base.
class AddReply : public FriendTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(AddReply, ShowsTheLineOrCloses) {
  answer("/friend_add", GetParam().reply);
  build();
  press("FRIENDADD_BUTTON");
  // One digit away from the own code ABC123, so it passes the local check and reaches the server.
  enter_code("ABC124");
  advance(10);
  if (!GetParam().error_id) {
    EXPECT_FALSE(named("friend_add"));
    EXPECT_EQ(reloads, 1);
    return;
  }
  ASSERT_TRUE(named("friend_add"));
  EXPECT_EQ(reloads, 0);
  // An empty id means that an empty line is expected, so no text is looked up for it.
  const std::string id = GetParam().error_id;
  EXPECT_EQ(error_text(), id.empty() ? "" : text_of(GetParam().error_id));
  EXPECT_EQ(field()->text(), "ABC124") << "the code stays for a correction";
}

// Only "OK" closes the dialog. The codes 1000, 1001 and 1002 pick the three error lines, and 1001
// works as a number as well as a string. An unknown code, a missing field or a record empties the
// line and leaves the dialog open.
INSTANTIATE_TEST_SUITE_P(
    Friends, AddReply,
    ::testing::Values(
        ReplyCase{"Ok", R"({"code":"success","friend_add":"OK","player_friend":[]})", nullptr},
        ReplyCase{"OwnOrUnknown", R"({"code":"success","friend_add":"1000"})", "FRIENDADD_ERROR0"},
        ReplyCase{"AlreadyFriends", R"({"code":"success","friend_add":"1001"})",
                  "FRIENDADD_ERROR1"},
        ReplyCase{"SecondCode", R"({"code":"success","friend_add":"1002"})", "FRIENDADD_ERROR2"},
        ReplyCase{"NumberCode", R"({"code":"success","friend_add":1001})", "FRIENDADD_ERROR1"},
        ReplyCase{"UnknownText", R"({"code":"success","friend_add":"1003"})", ""},
        ReplyCase{"Missing", R"({"code":"success"})", ""},
        ReplyCase{"Record", R"({"code":"success","friend_add":{"x":1}})", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FriendTest, AnErrorThenAGoodCodeClosesAndTheNewFriendShows) {
  int calls = 0;
  net().route("POST", "/friend_add", [&calls](const http::RecordedRequest&) {
    ++calls;
    if (calls == 1) return http::Reply::answer(R"({"code":"success","friend_add":"1001"})");
    // This reply also carries a balance of 5500, which the last check expects this dialog to
    // ignore.
    return http::Reply::answer(added(json::array({json{{"username", "Newest Pal"}}})).dump());
  });
  build();
  press("FRIENDADD_BUTTON");
  enter_code("OLD111");
  advance(10);
  EXPECT_EQ(error_text(), text_of("FRIENDADD_ERROR1"));
  enter_code("NEW222");
  advance(10);
  EXPECT_FALSE(named("friend_add"));
  // Shown by the rebuilt panel, with the two words of the name on separate lines.
  EXPECT_TRUE(find_text("Newest"));
  EXPECT_TRUE(find_text("Pal"));
  ASSERT_EQ(data->player.friend_.size(), 1u);
  EXPECT_EQ(data->player.credits, 500) << "the add-friend dialog leaves the balance to others";
}

TEST_F(FriendTest, AFailedRequestKeepsTheDialogAndItsLine) {
  // First puts a known error on the line, so the later check can tell that the failed request left
  // it untouched.
  answer("/friend_add", R"({"code":"success","friend_add":"1002"})");
  build();
  press("FRIENDADD_BUTTON");
  enter_code("ABC124");
  advance(10);
  net().route("POST", "/friend_add",
              [](const http::RecordedRequest&) { return http::Reply::answer("oops", 500); });
  enter_code("ABC125");
  // Much longer than the 10 used for a normal reply, to leave time for the failure to be handled.
  advance(3000);
  EXPECT_TRUE(named("friend_add"));
  EXPECT_EQ(error_text(), text_of("FRIENDADD_ERROR2"));
  EXPECT_EQ(reloads, 0);
}

TEST_F(FriendTest, EnterStaysUsableWhileARequestIsOut) {
  answer("/friend_add", R"({"code":"success","friend_add":"1000"})", 500);
  build();
  press("FRIENDADD_BUTTON");
  enter_code("AAA111");
  // Pressed before the first reply is due at 500. Both codes must go out, so the button is not
  // locked in the meantime.
  enter_code("BBB222");
  advance(10);
  EXPECT_EQ(sent("/friend_add"), 2u);
  advance(600);
  EXPECT_EQ(error_text(), text_of("FRIENDADD_ERROR0"));
}

TEST_F(FriendTest, TheRecruitmentDialogRefreshesThePlayerAndTheBar) {
  answer("/friend_add", added(json::array({json{{"username", "Owner"}}})).dump());
  // Unlike the panel's add dialog, this one is given the header bar and takes over the balance
  // from the reply as well as the friends.
  auto dialog = friend_::new_(*data, hud);
  EXPECT_TRUE(find_text(text_of("SKIP_BUTTON")));
  auto description = find_if([](const platform::DisplayObject& o) {
    auto* t = dynamic_cast<const platform::Text*>(&o);
    return t && t->text().find("5,000") != std::string::npos;
  });
  EXPECT_TRUE(description) << "the recruit award, grouped";
  enter_code("abc123");  // the own code goes to the server here
  advance(10);
  EXPECT_EQ(sent("/friend_add"), 1u);
  EXPECT_TRUE(dialog->closed());
  EXPECT_EQ(data->player.credits, 5500);
  ASSERT_EQ(data->player.friend_.size(), 1u);
  // The record is checked soon after the reply, but the bar's text only after a longer wait, which
  // gives it time to reach the new figure.
  advance(3000);
  EXPECT_EQ(hud->credit_text->text(), "5,500");
}

// Covers a negative balance, one that is far too large, a negative gem count beside valid credits,
// and a negative number sent as text. The gem case shows that one bad figure rejects the whole
// reply, not just its own field.
TEST_F(FriendTest, ARecruitRewardWithAnImpossibleBalanceIsRefused) {
  // A balance the server could not hold takes nothing of the reply; the dialog stays with its
  // code for another try.
  for (const json& player : {json{{"credits", -1000}}, json{{"credits", 1e18}},
                             json{{"gems", -5}, {"credits", 5500}}, json{{"credits", "-1"}}}) {
    SCOPED_TRACE(player.dump());
    json reply = added(json::array({json{{"username", "Owner"}}}));
    // Only the player part is spoiled. The friend list stays valid, so an empty list in the record
    // afterwards proves that nothing was taken over.
    reply["player"] = player;
    answer("/friend_add", reply.dump());
    hud->update_credit(500);
    auto dialog = friend_::new_(*data, hud);
    enter_code("abc123");
    advance(3000);
    EXPECT_EQ(sent("/friend_add"), 1u);
    EXPECT_FALSE(dialog->closed());
    EXPECT_EQ(field()->text(), "abc123");
    EXPECT_EQ(data->player.credits, 500);
    EXPECT_TRUE(data->player.friend_.empty());
    EXPECT_EQ(hud->credit_text->text(), "500");
    // Closing lets the next round find its own dialog and field, and clearing the log lets it
    // expect exactly one request again.
    dialog->close();
    net().clear_requests();
  }
}

TEST_F(FriendTest, TheRecruitmentDialogShowsErrorsAndSkipCloses) {
  answer("/friend_add", R"({"code":"success","friend_add":"1000"})");
  auto dialog = friend_::new_(*data, hud);
  enter_code("ZZZ999");
  advance(10);
  EXPECT_EQ(error_text(), text_of("FRIENDADD_ERROR0"));
  EXPECT_FALSE(dialog->closed());
  // Skipping after an error must leave the balance as it was.
  press("SKIP_BUTTON");
  EXPECT_TRUE(dialog->closed());
  EXPECT_EQ(data->player.credits, 500);
}

// Compares the complete strings, so a changed blank, bracket or tag fails. The code stands in
// plain brackets in the tweet and in bold green in the mail.
TEST_F(FriendTest, TheTweetAndTheMailAreExact) {
  EXPECT_EQ(friend_::tweet_text("ABC123"), text_of("TAGLINE_DESCRIPTION") + " " +
                                               text_of("FRIEND_USEMYCODE") + " (ABC123) " +
                                               text_of("FRIEND_FREEGEMS"));
  EXPECT_EQ(friend_::mail_body("ABC123"),
            "<html><head><title>" + text_of("FRIEND_USEMYCODE") +
                " (<b><font color=\"green\">ABC123</font></b>) " + text_of("FRIEND_FREEGEMS") +
                "</title></head><body><p>" + text_of("FRIENDADD_EMAIL_1") +
                text_of("FRIENDADD_EMAIL_2") + text_of("FRIENDADD_EMAIL_3") +
                text_of("FRIENDADD_EMAIL_4") + "<hr>" + text_of("FRIENDADD_EMAIL_5") +
                "</p></body></html>");
  EXPECT_NE(friend_::mail_body("<b>&").find("&lt;b&gt;&amp;"), std::string::npos)
      << "server text is escaped in the mail";

  build();
  press("TWITTER_BUTTON");
  press("EMAIL_BUTTON");
  const auto& log = platform::system_services().log();
  ASSERT_GE(log.size(), 2u);
  bool tweet = false, mail = false;
  for (const auto& call : log) {
    // Looks through every argument of every logged call, so the test does not depend on which
    // position the text is passed in.
    for (const auto& arg : call.args) {
      if (arg == friend_::tweet_text("ABC123")) tweet = true;
      if (arg == friend_::mail_body("ABC123")) mail = true;
    }
  }
  EXPECT_TRUE(tweet) << "the share pop-up carries the tweet";
  EXPECT_TRUE(mail) << "the mail pop-up carries the body";
}

TEST_F(FriendTest, APostedCodeOpensTheConfirmation) {
  // Set before the panel is built; TearDown puts the default device back.
  platform::device::DeviceOptions ios;
  ios.platform = platform::device::Platform::Ios;
  platform::device::configure(ios);
  answer("/player_share", R"({"code":"success","player":{}})");
  build();
  press("FACEBOOK_BUTTON");
  advance(100);
  const auto& posts = platform::social::social().feed_posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].at("name").find("ABC123") != std::string::npos, true);
  // The post is followed by a report to the game server, whose reply was registered above. The
  // confirmation is expected after both.
  EXPECT_EQ(last_body("/player_share")["share_type"], "publish_code");
  ASSERT_TRUE(named("friend_confirmation"));
  press("OK_BUTTON");
  EXPECT_FALSE(named("friend_confirmation"));
}

TEST_F(FriendTest, JapaneseSizesTheAddButtonsLabelToFit) {
  // Chosen before the panel is built, and text_of below must look up the label in the same
  // language. English is restored at the end because this fixture's TearDown does not touch the
  // language.
  view_test::use_language("japanese");
  build();
  auto label = find_text(text_of("FRIENDADD_BUTTON"));
  ASSERT_TRUE(label);
  auto* text = dynamic_cast<platform::Text*>(label.get());
  // The drawn width is multiplied by the horizontal scale to get the width on screen, so a long
  // label may pass by being squeezed.
  EXPECT_LE(text->drawn_width() * text->x_scale, 220);
  view_test::use_language("english");
}

}  // namespace
