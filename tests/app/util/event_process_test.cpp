/*
 * Checks the list of server events that hand out awards. init filters a JSON list through activate
 * against the player's data and keeps what applies; play_update and level_update then walk the
 * kept events and push one item for each award through the callback given to init_game. Until that
 * callback is registered, updates push nothing. find and remove work on the kept list by event
 * name.
 */
#include "util/event_process.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/app_fixture.hpp"
#include "data.hpp"

namespace {

using app::util::event_process::activate;
using app::util::event_process::EventProcess;
using nlohmann::json;

// Starts with a level 4 player without an email address and records pushed items in order. The
// callback is registered in the constructor body, when the vector it writes to already exists.
class EventProcessTest : public app_test::AppTest {
 protected:
  EventProcessTest() {
    data.player.level = 4;
    data.player.email = "";
    data.player.ad_enabled = 1;
    events.init_game([this](const json& item) { pushed.push_back(item); });
  }
  // An item's type holds the name of the event that caused it, not the event's own type such as
  // play or level.
  std::vector<std::string> pushed_names() const {
    std::vector<std::string> out;
    for (const auto& i : pushed) out.push_back(i["type"].get<std::string>());
    return out;
  }
  app::Data data;
  EventProcess events;
  std::vector<json> pushed;
};

// Every condition in activate must equal the player field of the same name. Numbers compare by
// value, so 4.0 matches 4, but the text "4" does not, and a field the player lacks fails. The
// email_award event has a rule of its own: it applies only while the address is empty.
TEST_F(EventProcessTest, ActivateTable) {
  struct Case {
    const char* what;
    json event;
    std::string email;
    bool applies;
  };
  const Case cases[] = {
      {"no conditions", {{"name", "bonus"}, {"type", "play"}}, "", true},
      {"email award without an address", {{"name", "email_award"}}, "", true},
      {"email award with an address", {{"name", "email_award"}}, "a@b.example", false},
      {"matching number", {{"name", "x"}, {"activate", {{"level", 4}}}}, "", true},
      {"matching number sent as float", {{"name", "x"}, {"activate", {{"level", 4.0}}}}, "", true},
      {"other value", {{"name", "x"}, {"activate", {{"level", 5}}}}, "", false},
      {"number as text", {{"name", "x"}, {"activate", {{"level", "4"}}}}, "", false},
      {"unknown field", {{"name", "x"}, {"activate", {{"vip", 1}}}}, "", false},
      {"all of several",
       {{"name", "x"}, {"activate", {{"level", 4}, {"ad_enabled", 1}}}},
       "",
       true},
      {"one of several fails",
       {{"name", "x"}, {"activate", {{"level", 4}, {"ad_enabled", 0}}}},
       "",
       false},
      {"activate of a wrong type applies to all", {{"name", "x"}, {"activate", "yes"}}, "", true},
  };
  for (const auto& c : cases) {
    data.player.email = c.email;
    EXPECT_EQ(activate(c.event, data), c.applies) << c.what;
  }
}

TEST_F(EventProcessTest, InitKeepsTheApplyingEventsInOrderAndIgnoresNonLists) {
  // A lone event object is not a list, so it is ignored even though it would apply by itself.
  events.init(json{{"name", "x"}}, data);
  EXPECT_TRUE(events.events().empty());
  // Of the four entries, b asks for level 9 while the player has 4, and the string is no event at
  // all. That leaves a and c, in their original order, with a play_index of 0 added to a.
  events.init(json::array({json{{"name", "a"}, {"type", "play"}, {"play_count", 2}},
                           json{{"name", "b"}, {"activate", {{"level", 9}}}}, json("not an event"),
                           json{{"name", "c"}, {"type", "level"}}}),
              data);
  auto kept = events.events();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0]["name"], "a");
  EXPECT_EQ(kept[0]["play_index"], 0);
  EXPECT_EQ(kept[1]["name"], "c");
  // A second init adds; it drops nothing.
  events.init(json::array({json{{"name", "d"}}}), data);
  EXPECT_EQ(events.events().size(), 3u);
}

TEST_F(EventProcessTest, PlayEventsFireOnEveryCountthPlayInListOrder) {
  events.init(json::array({json{{"name", "every"}, {"type", "play"}, {"play_count", 1}},
                           json{{"name", "third"}, {"type", "play"}, {"play_count", 3}},
                           json{{"name", "never"}, {"type", "play"}}}),
              data);
  // Over six plays "every" fires six times and "third" on plays 3 and 6, eight items in all. On
  // those two plays "every" comes first because it stands first in the list.
  for (int i = 0; i < 6; ++i) events.play_update(data);
  EXPECT_EQ(pushed_names(), (std::vector<std::string>{"every", "every", "every", "third", "every",
                                                      "every", "every", "third"}));
  // The item carries the event record.
  EXPECT_EQ(pushed[0]["email_award"]["name"], "every");
  EXPECT_EQ(events.events()[2]["play_index"], 6) << "counts without a count but never fires";
}

TEST_F(EventProcessTest, LevelEventsPushOneItemPerMatchingEntry) {
  // The duplicate 4 is deliberate: each entry equal to the player's level pushes its own item, so
  // level 4 gives two. At level 3 nothing matches and the count stays at two. An event without a
  // level_award list is passed over.
  events.init(json::array({json{{"name", "lv"}, {"type", "level"}, {"level_award", {2, 4, 4}}},
                           json{{"name", "nolist"}, {"type", "level"}}}),
              data);
  events.level_update(data);
  EXPECT_EQ(pushed_names(), (std::vector<std::string>{"lv", "lv"}));
  data.player.level = 3;
  events.level_update(data);
  EXPECT_EQ(pushed.size(), 2u);
}

TEST_F(EventProcessTest, RemoveDropsEveryEventOfTheNameAndFindTakesTheFirst) {
  events.init(
      json::array({json{{"name", "email_award"}, {"credit_award", 1}},
                   json{{"name", "email_award"}, {"credit_award", 2}}, json{{"name", "other"}}}),
      data);
  ASSERT_TRUE(events.find("email_award"));
  EXPECT_EQ((*events.find("email_award"))["credit_award"], 1);
  // Both entries of that name go, not just the one find returned, so find comes back empty and
  // only "other" is left.
  events.remove("email_award");
  EXPECT_FALSE(events.find("email_award"));
  ASSERT_EQ(events.events().size(), 1u);
}

// Updates made before registration are not saved up for later: once the callback is set, the next
// play pushes exactly one item, its own.
TEST(EventProcessNoQueue, NothingIsPushedBeforeAGameRegisters) {
  app::Data data;
  data.player.level = 2;
  EventProcess events;
  events.init(json::array({json{{"name", "lv"}, {"type", "level"}, {"level_award", {2}}},
                           json{{"name", "p"}, {"type", "play"}, {"play_count", 1}}}),
              data);
  events.level_update(data);
  events.play_update(data);
  std::vector<json> pushed;
  events.init_game([&](const json& item) { pushed.push_back(item); });
  events.play_update(data);
  EXPECT_EQ(pushed.size(), 1u);
}

}  // namespace
