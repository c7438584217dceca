// The state the server decides on per player: migration, friends, achievements, the e-mail
// award, welcome codes, shares and play sessions (gift cards: rewards_test.cpp).

#include "fixture.hpp"

namespace devserver::test {
namespace {

// Sends requests to the test server and checks what it decides about player records: who owns one,
// which awards are paid and how often. The tests use their own device ids, note a starting balance
// or id, then compare later replies and fresh player reads with it. Calls expected to be refused
// with a code go through post, while call returns the data of an accepted reply, which may still
// hold a textual refusal such as "1000". Awards are asked for twice, so that a repeat must leave
// the balance where the first request put it.
class AccountsTest : public ServerTest {
 protected:
  // Adds the check value from the guard that the route expects. The outcome is text in the reply's
  // own friend_add field ("OK", "1000" or "1001"), so a refused code still comes back through
  // call.
  json friend_add(const std::string& device, const std::string& code) {
    return call("/friend_add", {{"id", device}, {"code", code}, {"abe8dade", guard_.friend_check}});
  }
};

// The player's id tells the two records apart here, because the device id is only the key under
// which a record is found.
TEST_F(AccountsTest, MigrationMovesTheAccountToTheNewDevice) {
  set_player("old-phone", {{"username", "Mover"}, {"credits", 777}});
  const json moved = player("old-phone");
  // The new phone therefore already has a record of its own, and the migration has to replace it
  // instead of filling an empty place.
  player("new-phone");  // the life-cycle session start may reach the server first

  const Reply refused = post("/player_migrate",
                             {{"id_saved", "old-phone"}, {"id_new", "new-phone"}, {"key", "nope"}});
  EXPECT_EQ(refused.code(), "bad_key");
  // A wrong key must change nothing: the new phone still answers with its own id.
  EXPECT_NE(player("new-phone")["id"], moved["id"]);

  const json reply =
      call("/player_migrate",
           {{"id_saved", "old-phone"}, {"id_new", "new-phone"}, {"key", guard_.migrate_key}});
  EXPECT_EQ(reply["moved"], true);
  // Id, name and the 777 credits are checked together, so copying only the balance into the new
  // phone's record would not pass.
  const json now = call("/client", {{"id", "new-phone"}, {"country", "us"}})["player"];
  EXPECT_EQ(now["id"], moved["id"]);
  EXPECT_EQ(now["username"], "Mover");
  EXPECT_EQ(now["credits"], 777);
  EXPECT_NE(player("old-phone")["id"], moved["id"]) << "the old device starts afresh";

  // A device the server never saw has nothing to move; the client may go on.
  EXPECT_EQ(call("/player_migrate", {{"id_saved", "never-seen"},
                                     {"id_new", "new-phone"},
                                     {"key", guard_.migrate_key}})["moved"],
            false);
  // An answer of moved false must leave the target alone; the record that came from the old phone
  // is still there.
  EXPECT_EQ(player("new-phone")["id"], moved["id"]);
}

TEST_F(AccountsTest, FriendCodesLinkTwoPlayersOnceAndPayBothAwards) {
  // The replies of set_player serve as the starting balances and supply the friend codes used
  // below.
  const json owner = set_player("owner", {{"username", "Owner"}});
  const json newcomer = set_player("newcomer", {{"username", "Newcomer"}});
  call("/notification_list", {{"id", "owner"}});

  // A player's own code gets the same answer as a code nobody has.
  EXPECT_EQ(friend_add("newcomer", newcomer["code"])["friend_add"], "1000") << "own code";
  EXPECT_EQ(friend_add("newcomer", "ZZZZ2222")["friend_add"], "1000") << "unknown code";

  std::string lower = owner["code"].get<std::string>();
  // The code is sent in lower case to show that matching ignores case. The cast to unsigned char
  // is needed because std::tolower is undefined for negative char values.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const json added = friend_add("newcomer", lower);
  ASSERT_EQ(added["friend_add"], "OK");
  // Asserted, not just expected, since the next line indexes the first friend.
  ASSERT_EQ(added["player_friend"].size(), 1u);
  EXPECT_EQ(added["player_friend"][0]["username"], "Owner");
  // The newcomer, who entered the code, gains 5000 and the owner 10000. The owner's balance is not
  // in this reply, so it takes a separate read.
  EXPECT_EQ(added["player"]["credits"], newcomer["credits"].get<std::int64_t>() + 5000);
  EXPECT_EQ(player("owner")["credits"], owner["credits"].get<std::int64_t>() + 10000);
  EXPECT_EQ(call("/player_friend", {{"id", "owner"}})["player_friend"][0]["username"], "Newcomer");

  const json notices = call("/notification_list", {{"id", "owner"}})["notification"];
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices[0]["type"], "recruitment");
  // The notice's data is JSON held as text inside the JSON reply, so it has to be parsed a second
  // time.
  EXPECT_EQ(json::parse(notices[0]["data"].get<std::string>())["friend"], "Newcomer");

  EXPECT_EQ(friend_add("newcomer", owner["code"])["friend_add"], "1001") << "already friends";
  // The link counts in both directions: the owner cannot enter the newcomer's code to be paid
  // again.
  EXPECT_EQ(friend_add("owner", newcomer["code"])["friend_add"], "1001");
  EXPECT_EQ(player("newcomer")["credits"], newcomer["credits"].get<std::int64_t>() + 5000);
}

TEST_F(AccountsTest, AchievementsAreEarnedByTheServerAndCollectedOnce) {
  const std::string device = "achiever";
  const json start = call("/client", {{"id", device}, {"country", "us"}});
  ASSERT_EQ(start["player_achievement"].size(), 1u) << "joining is an achievement";
  // Earning and collecting are separate steps; the award is not paid until the collect call.
  EXPECT_EQ(start["player_achievement"][0]["collected"], 0);
  const std::int64_t credits = start["player"]["credits"];

  const json collected = call("/achievement_collect", {{"id", device}, {"id_achievement", 1}});
  EXPECT_EQ(collected["player"]["credits"], credits + 1000);
  EXPECT_EQ(collected["player_achievement"][0]["collected"], 1);
  // Collecting again is not an error. The reply is a normal one with the balance unchanged.
  const json again = call("/achievement_collect", {{"id", device}, {"id_achievement", 1}});
  EXPECT_EQ(again["player"]["credits"], credits + 1000) << "no second award";

  // The two refusals differ: 5 is an achievement this player has yet to earn, 77 is no achievement
  // at all.
  EXPECT_EQ(post("/achievement_collect", {{"id", device}, {"id_achievement", 5}}).code(),
            "not_earned");
  EXPECT_EQ(post("/achievement_collect", {{"id", device}, {"id_achievement", 77}}).code(),
            "unknown_achievement");

  // Setting a name earns achievement 2, which is listed after the one for joining, hence index 1.
  call("/player_name", {{"id", device}, {"username", "Achiever"}});
  const json list = call("/player_achievement", {{"id", device}})["player_achievement"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]["id_achievement"], 2);
}

TEST_F(AccountsTest, EmailAwardIsGivenOnceAndOnlyWithTheAwardKey) {
  const std::string device = "subscriber";
  const json start = player(device);
  // With the opt-out set and no award key, the address is stored but the balance stays as it was.
  json p =
      call("/player_email",
           {{"id", device}, {"email", "first@example.org"}, {"email_opt_out", true}})["player"];
  EXPECT_EQ(p["email"], "first@example.org");
  EXPECT_EQ(p["email_reward"], 0);
  EXPECT_EQ(p["credits"], start["credits"]);

  p = call("/player_email", {{"id", device},
                             {"email", "me@example.org"},
                             {"email_opt_out", false},
                             {"award_key", guard_.email_award_key}})["player"];
  // One accepted request pays three things: 10000 credits, 5 gems and an active boost. The flags
  // are compared as the number 1.
  EXPECT_EQ(p["email_reward"], 1);
  EXPECT_EQ(p["credits"], start["credits"].get<std::int64_t>() + 10000);
  EXPECT_EQ(p["gems"], start["gems"].get<std::int64_t>() + 5);
  EXPECT_EQ(p["boost_active"], 1);

  p = call("/player_email", {{"id", device},
                             {"email", "me@example.org"},
                             {"email_opt_out", false},
                             {"award_key", guard_.email_award_key}})["player"];
  EXPECT_EQ(p["credits"], start["credits"].get<std::int64_t>() + 10000) << "given once";

  const json achievements = call("/player_achievement", {{"id", device}})["player_achievement"];
  EXPECT_EQ(achievements.back()["id_achievement"], 9) << "the subscriber achievement";
}

TEST_F(AccountsTest, WelcomeCodesPayOncePerPlayer) {
  const std::string device = "welcomed";
  const std::int64_t credits = player(device)["credits"];
  // When the code pays, welcome_award is an object with the amounts; when it does not, the same
  // field is a text code, as the checks below show.
  json r = call("/welcome_reward", {{"id", device}, {"reward_code", "welcome"}});
  EXPECT_EQ(r["welcome_award"]["credit_award"], 10000);
  EXPECT_EQ(r["welcome_award"]["boost_award"], 900);
  EXPECT_EQ(r["player"]["credits"], credits + 10000);
  EXPECT_EQ(r["player"]["welcome_reward"], 1);
  // The capitals match the code already used, so the answer is "1001" (already taken) and not
  // "1000" (no such code).
  EXPECT_EQ(call("/welcome_reward", {{"id", device}, {"reward_code", "WELCOME"}})["welcome_award"],
            "1001");
  EXPECT_EQ(call("/welcome_reward", {{"id", device}, {"reward_code", "NOPE"}})["welcome_award"],
            "1000");
  EXPECT_EQ(call("/welcome_reward", {{"id", device}, {"reward_code", ""}})["welcome_award"],
            "1000");
  EXPECT_EQ(player(device)["credits"], credits + 10000);
}

TEST_F(AccountsTest, SocialRewardShareIsPaidOnce) {
  const std::string device = "sharer";
  const std::int64_t credits = player(device)["credits"];
  // Plants a free-spin result whose win of 1200 is the amount the share pays. Asserted because the
  // sums below depend on it.
  ASSERT_EQ(post("/_control/freespin_session",
                 {{"id", device}, {"total_win", 1200}, {"freespin_count", 10}})
                .code(),
            "success");
  json p = call("/player_share", {{"id", device}, {"share_type", "facebook_reward"}})["player"];
  EXPECT_EQ(p["facebook_reward"], 1);
  EXPECT_EQ(p["credits"], credits + 1200);
  // The second share is accepted, yet the total stays at one payment of 1200.
  p = call("/player_share", {{"id", device}, {"share_type", "facebook_reward"}})["player"];
  EXPECT_EQ(p["credits"], credits + 1200);
}

TEST_F(AccountsTest, PlaySessionsBelongToTheirPlayer) {
  const std::int64_t first = call("/session/start", {{"id", "p1"}, {"id_game", 0}})["id_session"];
  const std::int64_t second = call("/session/start", {{"id", "p1"}, {"id_game", 8}})["id_session"];
  // Session ids grow, so the second session is told apart from the first although the first was
  // not ended.
  EXPECT_GT(second, first);
  // The session id exists, but it was started by p1; another player's device gets the same answer
  // as for an unknown session.
  EXPECT_EQ(post("/session/end", {{"id", "p2"}, {"id_game", 8}, {"id_session", second}}).code(),
            "unknown_session");
  EXPECT_EQ(post("/session/end", {{"id", "p1"}, {"id_game", 0}, {"id_session", second}}).code(),
            "unknown_session")
      << "the game must match";
  EXPECT_EQ(post("/session/end", {{"id", "p1"}, {"id_game", 8}, {"id_session", second}}).code(),
            "success");
  EXPECT_EQ(post("/session/end", {{"id", "p1"}, {"id_game", 8}, {"id_session", second}}).code(),
            "success")
      << "ending twice is harmless";
}

}  // namespace
}  // namespace devserver::test
