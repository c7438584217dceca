// The lobby's notices: which queue entries open a dialog, what each dialog shows, what closing
// and sharing do, and queues that hold nothing usable.

#include "view/notification.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dialog_fixture.hpp"
#include "platform/device.hpp"
#include "platform/input.hpp"
#include "platform/social.hpp"

namespace {

using dialog_test::DialogTest;
using nlohmann::json;
using view_test::text_of;
namespace notification = app::view::notification;

// The payload goes in as serialized text, so `data` is a string such as "{\"placement\":2}" and
// not a nested object. Cases that need `data` in another shape build the record by hand, as
// `data_not_text` does.
json entry(const std::string& type, const json& payload) {
  return json{{"type", type}, {"data", payload.dump()}};
}

class NotificationTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    answer("/player_achievement",
           R"({"code":"success","player_achievement":[{"id_achievement":4,"collected":0}]})");
    // Closing a dialog reaches the next notice through this hook. NotificationQueue calls show() a
    // single time and relies on it for the rest of the queue, so without it a case with several
    // dialogs would stop after the first.
    app::view::dialog::set_notification_next(
        [](app::Data& d, const app::view::hud::HudPtr& h) { notification::next(d, h); });
    // A named player keeps the name question out of the queue. Tests that want that question clear
    // the name themselves.
    data->player.username = "ann";
  }
  // Replaces the whole queue, so entries left from an earlier step of a test are gone.
  void queue(std::vector<json> entries) { data->notification = json(entries); }
  void show() { notification::next(*data, hud); }
  // The names of the open notice dialogs, bottom first.
  std::vector<std::string> open() const {
    std::vector<std::string> out;
    // An object can be removed and still be among the layer's children, so both are checked. The
    // one named "bonus" is left out too, which lets tests compare the result with exact lists of
    // notices.
    for (const auto& c : platform::stage().top_layer()->children())
      if (!c->removed() && c->name != "bonus") out.push_back(c->name);
    return out;
  }
  // A notice must be open before this is called, because back() on an empty list is undefined. A
  // failed ASSERT leaves this helper and not the calling test.
  void close_top() {
    auto top = open_dialog(open().back());
    ASSERT_TRUE(top);
    tap(*close_button(*top));
  }
};

// --- the queue -----------------------------------------------------------------------------

struct QueueCase {
  // Becomes the suffix of the test's name, so it may hold letters, digits and underscores but no
  // spaces.
  const char* name;
  std::vector<json> entries;
  std::vector<std::string> opened;  // dialog of each `next` until nothing opens
};
// Found by googletest through argument-dependent lookup, so it has to stay in the namespace of
// QueueCase. Failure messages then show the case's name in place of its raw bytes.
void PrintTo(const QueueCase& c, std::ostream* os) {
  *os << c.name;
}
class NotificationQueue : public NotificationTest,
                          public ::testing::WithParamInterface<QueueCase> {};

// show() runs once and each close brings up the next usable entry. With a general entry that lacks
// its message and then a recruitment, the first is dropped, "recruit" opens, and closing it leaves
// nothing open and the queue empty.
TEST_P(NotificationQueue, UnusableEntriesAreSkippedSilently) {
  queue(GetParam().entries);
  show();
  for (const std::string& name : GetParam().opened) {
    // Comparing the whole list also fails when two notices are open together. It is an ASSERT
    // because close_top() needs an open dialog.
    ASSERT_EQ(open(), std::vector<std::string>{name}) << dump();
    close_top();
  }
  EXPECT_TRUE(open().empty()) << dump();
  EXPECT_TRUE(data->notification->empty());
  // Skipping is silent towards the server as well: a dropped entry is not reported as a client
  // error.
  EXPECT_EQ(sent("/client_error"), 0u);
}

const json kGeneral{{"title", "T"}, {"message", "M"}};
// Dialog names differ from entry types: "recruitment" opens "recruit" and "competition_loser"
// opens "loser". For a video reward, `reward` alone opens nothing while `credit` alone is enough,
// as the last case shows. In `unsafe_badge` the badge path climbs out of its folder, so that entry
// is dropped and the general one behind it still opens.
INSTANTIATE_TEST_SUITE_P(
    Queues, NotificationQueue,
    ::testing::Values(
        QueueCase{"missing_message_then_recruitment",
                  {entry("general", {{"title", "T"}}),
                   entry("recruitment", {{"friend", "bob"}, {"gem", 5}})},
                  {"recruit"}},
        QueueCase{"unknown_type", {entry("lottery", kGeneral)}, {}},
        QueueCase{"bad_json", {json{{"type", "general"}, {"data", "{title:"}}}, {}},
        QueueCase{"data_not_text", {json{{"type", "general"}, {"data", kGeneral}}}, {}},
        QueueCase{"data_not_a_record", {json{{"type", "general"}, {"data", "[1,2]"}}}, {}},
        QueueCase{"entry_not_a_record", {json(7), json(nullptr)}, {}},
        QueueCase{"reward_without_credit", {entry("incentivized_ad", {{"reward", 100}})}, {}},
        QueueCase{
            "unsafe_badge",
            {entry("achievement", {{"title", "t"}, {"description", "d"}, {"badge", "../../etc"}}),
             entry("general", kGeneral)},
            {"general"}},
        QueueCase{
            "placement_not_a_number", {entry("competition_loser", {{"placement", "first"}})}, {}},
        QueueCase{"one_after_another",
                  {entry("general", kGeneral), entry("competition_loser", {{"placement", 2}}),
                   entry("competition_winner", {{"placement", 1}, {"gem", 3}}),
                   entry("incentivized_ad", {{"credit", 1}})},
                  {"general", "loser", "winner", "incentivized_ad"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One call to `next` has to pass ten thousand unusable entries and open the last. An
// implementation that called itself for each skipped entry would go that many frames deep here.
TEST_F(NotificationTest, TenThousandUnusableEntriesEndAtOnce) {
  std::vector<json> entries(10000, entry("general", {{"title", "no message"}}));
  entries.push_back(entry("general", kGeneral));
  queue(entries);
  show();
  EXPECT_EQ(open(), std::vector<std::string>{"general"});
  EXPECT_TRUE(data->notification->empty());
}

// The first call adds the recruitment and then the name question, giving three entries. The second
// brings a value that is not a list: it adds nothing and does not repeat the question.
TEST_F(NotificationTest, EnqueueAppendsAndAsksForTheNameOnceAndLast) {
  data->player.username = "";
  queue({entry("general", kGeneral)});
  notification::enqueue(*data, json{{"notification", {entry("recruitment", {{"gem", 1}})}}});
  notification::enqueue(*data, json{{"notification", "not a list"}});
  const json& q = *data->notification;
  ASSERT_EQ(q.size(), 3u) << q;
  EXPECT_EQ(q[0]["type"], "general");
  EXPECT_EQ(q[1]["type"], "recruitment");
  EXPECT_EQ(q[2], json({{"type", "player_name"}}));
  // The name "0" counts as having no name, so the question stays queued and the size remains 3.
  data->player.username = "0";
  notification::enqueue(*data, json::object());
  EXPECT_EQ(data->notification->size(), 3u);
  data->player.username = "ann";
  // Even an object without notices updates the question: with a real name stored the entry is
  // taken out, and 3 becomes 2.
  notification::enqueue(*data, json::object());
  EXPECT_EQ(data->notification->size(), 2u);  // a named player is not asked
}

TEST_F(NotificationTest, TheNameEntryOpensTheNameDialogOnlyForAPlayerWithoutOne) {
  // SetUp has named the player, so this entry is used up without a dialog.
  queue({json{{"type", "player_name"}}});
  show();
  EXPECT_TRUE(open().empty());
  data->player.username = "";
  queue({json{{"type", "player_name"}}, entry("general", kGeneral)});
  show();
  // The name dialog gives nothing back, so the next notice opens above it.
  EXPECT_EQ(open(), (std::vector<std::string>{"player_name", "general"}));
}

TEST_F(NotificationTest, ANameStoredLeadsToTheNextNotice) {
  answer("/player_name", R"({"code":"success"})");
  data->player.username = "";
  queue({json{{"type", "player_name"}}});
  show();
  ASSERT_EQ(open(), std::vector<std::string>{"player_name"});
  // The notice is queued after the name dialog has opened. Queued earlier it would open above that
  // dialog at once, and the test could not tell that storing the name led to it.
  data->notification = json::array({entry("general", kGeneral)});
  platform::set_keyboard_focus(field());
  field()->set_text("Zed");
  press(text_of("OK_BUTTON"));
  // Gives the reply to the name request time to arrive before the stored name is checked.
  advance(100);
  EXPECT_EQ(data->player.username, "Zed");
  EXPECT_EQ(open(), std::vector<std::string>{"general"}) << dump();
}

// --- what the dialogs show -----------------------------------------------------------------

TEST_F(NotificationTest, AVideoRewardShowsTheRewardNotTheCredit) {
  // With no `reward` in the payload the text falls back to 0, and the credit of 100 must not
  // appear in its place.
  queue({entry("incentivized_ad", {{"credit", 100}})});
  show();
  EXPECT_TRUE(
      find_text(app::view::dialog::replaced("INCENTIVIZEDAD_DESCRIPTION", "<credit_reward>", "0")))
      << dump();
  EXPECT_FALSE(find_text("100"));
  EXPECT_TRUE(find_text(text_of("CONTINUE_BUTTON")));
}

struct PlacementCase {
  const char* type;
  json payload;
  const char* image;
  const char* figure;  // the number beside or over the image
};
// A payload without a placement prints as 0, so printing a case does not throw for a missing key.
void PrintTo(const PlacementCase& c, std::ostream* os) {
  *os << c.type << "_" << c.payload.value("placement", 0);
}
class NotificationPlacement : public NotificationTest,
                              public ::testing::WithParamInterface<PlacementCase> {};

// What the figure means depends on the image. Placement 2 with 9 gems shows medal 2 and the gems,
// "9"; placement 4 with 9 gems shows the laurel and the place, "4"; a loser in place 7 shows the
// laurel and "7".
TEST_P(NotificationPlacement, MedalsForTheFirstThreeTheLaurelOtherwise) {
  queue({entry(GetParam().type, GetParam().payload)});
  show();
  EXPECT_TRUE(find_source(GetParam().image)) << dump();
  EXPECT_TRUE(find_text(GetParam().figure)) << dump();
}

INSTANTIATE_TEST_SUITE_P(
    Places, NotificationPlacement,
    ::testing::Values(PlacementCase{"competition_winner",
                                    {{"placement", 2}, {"gem", 9}},
                                    "assets/competition/award-2-notification.png",
                                    "9"},
                      PlacementCase{"competition_winner",
                                    {{"placement", 4}, {"gem", 9}},
                                    "assets/competition/laural-notification.png",
                                    "4"},
                      PlacementCase{"competition_loser",
                                    {{"placement", 7}},
                                    "assets/competition/laural-notification.png",
                                    "7"}));

TEST_F(NotificationTest, ClosingRefreshesTheBarForTheKindsThatPay) {
  struct Case {
    json entry;
    bool refreshes;
  };
  for (const Case& c : {Case{entry("general", kGeneral), false},
                        Case{entry("recruitment", {{"friend", "b"}, {"gem", 5}}), true},
                        Case{entry("incentivized_ad", {{"credit", 1}, {"reward", 10}}), true}}) {
    SCOPED_TRACE(c.entry.dump());
    // One fixture serves the three kinds, so the bar is put back to 0 each time. The player's 5000
    // credits then differ from what is shown, and a refresh becomes visible as a text other than
    // "0".
    hud->update_credit(0);
    data->player.credits = 5000;
    queue({c.entry});
    show();
    close_top();
    // Leaves time for the bar to change after the close before its text is read.
    advance(5000);
    EXPECT_EQ(hud->credit_text->text() != "0", c.refreshes) << hud->credit_text->text();
  }
}

TEST_F(NotificationTest, AnAchievementAsksForTheRecordsWhenItOpens) {
  queue({entry("achievement",
               {{"title", "Spinner"}, {"description", "100 spins"}, {"badge", "spin-100"}})});
  show();
  EXPECT_TRUE(find_text("100 spins"));
  // No badge file ships: the badge is painted in its place, over its background.
  EXPECT_TRUE(find_source("assets/achievement/badge/spin-100.png"));
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) {
    return o.source.find("assets/achievement/") == 0 && o.source.find("badge") != std::string::npos;
  }));
  EXPECT_EQ(sent("/player_achievement"), 1u);
  EXPECT_EQ(last_body("/player_achievement")["id"], "dev-1");
  close_top();
  advance(100);
  // Closing sends no second request; the count is still the one made on opening.
  EXPECT_EQ(sent("/player_achievement"), 1u);
  // The fixture's answer carries id 4 with `collected` 0, and the record is stored under
  // "achievement_4" all the same.
  EXPECT_EQ(data->player.achievement.count("achievement_4"), 1u);
}

TEST_F(NotificationTest, ShareClosesAtOnceAndTheNextNoticeOpensWhileThePostGoesOn) {
  platform::device::DeviceOptions android;
  android.platform = platform::device::Platform::Android;
  platform::device::configure(android);
  // Empties the log of social calls, so a "login" found below comes from this test's press.
  platform::social::social().reset();
  queue({entry("competition_winner", {{"placement", 1}, {"gem", 3}}), entry("general", kGeneral)});
  hud->update_credit(0);
  data->player.credits = 700;
  show();
  press(text_of("SHARE_BUTTON"));
  // No time is advanced between the press and this check, so the close and the next notice cannot
  // be waiting for the post to finish.
  EXPECT_EQ(open(), std::vector<std::string>{"general"}) << dump();
  advance(5000);
  EXPECT_EQ(hud->credit_text->text(), "700");
  bool posted = false;
  for (const auto& c : platform::social::social().log()) posted = posted || c.name == "login";
  EXPECT_TRUE(posted);
  // The device options are global; the default ones are put back so that later tests do not run as
  // Android.
  platform::device::configure({});
}

}  // namespace
