// The profile over real HTTP against the dev server: another player's code added from the
// Friends tab, two achievements collected and an e-mail address given, ending with both
// players friends on the server and the client's credits and gems equal to the server's.

#include <algorithm>

#include "data.hpp"
#include "e2e/e2e.hpp"
#include "parameter.hpp"
#include "platform/native_ui.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"
#include "view/dialog.hpp"

namespace {

using namespace e2e;

// Plays a befriending, two collected rewards and an address entry through the client's own
// widgets, then asks the server whether it holds the same result. The fixture's helpers turn
// object names and label texts into live stage objects to tap or poll for. The test seeds both
// accounts and reads the other player's code before the client starts, because that code is typed
// in later. Each tap that changes something is followed by a wait on its visible or stored effect,
// so the closing comparison sees settled values.
class ProfileEndToEnd : public EndToEnd {
 protected:
  platform::ObjectPtr named(const std::string& name) const {
    return find_if([&](const platform::DisplayObject& o) { return o.name == name; });
  }
  // Reaches a button through its caption: the first enabled button sharing the caption's parent is
  // tapped. Gives false when the text is absent or no enabled button sits beside it.
  bool press(const std::string& label) {
    auto text = find_text(label);
    if (!text) return false;
    for (const auto& c : text->parent()->children())
      if (auto* b = dynamic_cast<platform::Button*>(c.get()); b && b->enabled()) {
        tap(*b);
        return true;
      }
    return false;
  }
  void close_dialogs() {
    auto top = platform::stage().top_layer();
    // Iterates over a copy of the children, so a dialog leaving the layer as it closes cannot
    // invalidate the loop.
    for (const auto& c : std::vector<platform::ObjectPtr>(top->children()))
      if (auto d = std::dynamic_pointer_cast<app::view::dialog::Dialog>(c)) d->close_silently();
  }
  // Null while the card is missing or its button is disabled, which lets callers poll with it. The
  // walk carries on after a match, so `!found` keeps the first enabled button.
  platform::Button* collect_of(int id) const {
    auto card = named("achievement_" + std::to_string(id));
    platform::Button* found = nullptr;
    if (card)
      platform::display::walk(*card, [&](const platform::DisplayObject& o, int) {
        if (auto* b = dynamic_cast<const platform::Button*>(&o); b && !found && b->enabled())
          found = const_cast<platform::Button*>(b);
      });
    return found;
  }
  static bool lists(const json& friends, const std::string& name) {
    return std::any_of(friends.begin(), friends.end(),
                       [&](const json& f) { return f.value("username", "") == name; });
  }
};

TEST_F(ProfileEndToEnd, AddsAFriendCollectsTwoAchievementsAndGivesAnAddress) {
  DevServer server(dir_);
  ASSERT_GT(server.port, 0);
  const std::string me = app::parameter().device_id;
  const std::string other = me + "-friend";
  ASSERT_EQ(server.post("/client", {{"id", other}, {"country", "us"}})["code"], "success");
  server.post("/_control/player", {{"id", other}, {"set", {{"username", "Owner Pal"}}}});
  const std::string code = server.player(other)["code"];
  ASSERT_FALSE(code.empty());
  ASSERT_EQ(server.post("/client", {{"id", me}, {"country", "us"}})["code"], "success");
  server.post("/_control/player", {{"id", me}, {"set", {{"username", "Tester Me"}}}});

  start_client(server.url());
  ASSERT_TRUE(reach_lobby("germany"));
  app::Data* data = app::data();
  ASSERT_TRUE(data);
  // The condition never holds, so this simply runs the client for the full 500, giving late
  // dialogs time to open before they are closed.
  run_until([] { return false; }, 500);
  close_dialogs();  // whatever the lobby greets with

  data->profile_load = "friend";
  data->scene = app::SceneRef("scene.profile");
  platform::scenes().goto_scene("scene.transition", {.params = std::any(data)});
  ASSERT_TRUE(run_until([&] { return named("friend_panel") != nullptr; }, 10000)) << dump();

  // Another player's code, typed into the add-friend dialog.
  ASSERT_TRUE(press(app::text_entry("FRIENDADD_BUTTON").text));
  auto field = named("friend_code_field");
  ASSERT_TRUE(field);
  // Typing names no target, so the field has to be tapped first.
  tap(*field);
  ASSERT_TRUE(type(code));
  ASSERT_TRUE(press(app::text_entry("ENTER_BUTTON").text));
  ASSERT_TRUE(run_until([&] { return named("friend_add") == nullptr; }, 10000)) << dump();
  EXPECT_TRUE(find_text("Owner"));
  EXPECT_TRUE(find_text("Pal"));

  // Joining and befriending earned two achievements; the address dialog comes with each build.
  ASSERT_TRUE(press(app::text_entry("PROFILE_ACHIEVEMENT").text));
  for (int id : {1, 3}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(run_until([&] { return named("achievement_email") != nullptr; }, 5000));
    // The wait before this matters: closing too early would miss the dialog. For id 1 then 3 it is
    // dismissed; the third appearance, after the loop, is the one filled in.
    close_dialogs();
    ASSERT_TRUE(run_until([&] { return collect_of(id) != nullptr; }, 5000)) << dump();
    // The lookup cannot be null here, as the wait above has just succeeded and no frame has run
    // since.
    tap(*collect_of(id));
    ASSERT_TRUE(run_until(
        [&] {
          auto it = data->player.achievement.find("achievement_" + std::to_string(id));
          return it != data->player.achievement.end() && (*it->second).value("collected", 0) == 1;
        },
        10000));
  }
  ASSERT_TRUE(run_until([&] { return named("achievement_email") != nullptr; }, 5000));
  auto address = named("email");
  ASSERT_TRUE(address);
  tap(*address);
  ASSERT_TRUE(type("tester@example.org"));
  ASSERT_TRUE(press(app::text_entry("OK_BUTTON").text));
  ASSERT_TRUE(run_until([&] { return named("achievement_email") == nullptr; }, 10000)) << dump();
  EXPECT_EQ(data->player.email, "tester@example.org");

  // The server's view.
  const json mine = server.post("/player_friend", {{"id", me}})["player_friend"];
  const json theirs = server.post("/player_friend", {{"id", other}})["player_friend"];
  EXPECT_TRUE(lists(mine, "Owner Pal")) << mine;
  EXPECT_TRUE(lists(theirs, "Tester Me")) << theirs;
  const json account = server.player(me);
  EXPECT_EQ(account["email"], "tester@example.org");
  const json records = server.post("/player_achievement", {{"id", me}})["player_achievement"];
  // Counts over all records, so a third collected achievement would fail the test as surely as a
  // missing one.
  int collected = 0;
  for (const json& r : records)
    if (r.value("collected", 0) == 1) ++collected;
  EXPECT_EQ(collected, 2) << records;
  EXPECT_EQ(data->player.credits, account["credits"].get<std::int64_t>());
  EXPECT_EQ(data->player.gems, account["gems"].get<std::int64_t>());
}

}  // namespace
