// A resent request is answered, not done again: every operation that moves credits, gems or game
// state keeps its reply under (player, X-Request-Id) and answers a repeat with it.

#include <functional>
#include <future>
#include <set>

#include "devserver/operations.hpp"
#include "devserver/replies.hpp"
#include "fixture.hpp"

namespace devserver::test {
namespace {

// One operation that keeps its reply: its path, and how to make the state it acts on and the
// body that acts on it for a fresh device.
struct Kept {
  const char* path;
  // Calls the server to set up the state and returns the body without sending it. The test sends
  // that body itself, with a request id of its choosing.
  std::function<json(const std::string& device)> prepare;
};

class RepeatTest : public ServerTest {
 protected:
  // A member of the fixture because many of the cases call the server or read guard_ while
  // preparing.
  std::vector<Kept> kept_cases();

  // Asks for reward 1, which costs 400 gems, so the player must be given gems before this body can
  // succeed.
  json redeem_body(const std::string& device) {
    return {{"id", device},        {"id_reward", 1},         {"first_name", "Ana"},
            {"last_name", "Lima"}, {"address", "1 Main St"}, {"state", "CA"},
            {"city", "Town"},      {"zip", "90210"},         {"email", "ana@example.org"},
            {"phone", ""},         {"delivery_option", "0"}, {"id_product", 0}};
  }
};

// The returned lambdas run after this function has ended. Those that capture by reference reach
// only the fixture through this; one that used a local of this function would be left dangling.
std::vector<Kept> RepeatTest::kept_cases() {
  // For operations whose body is just the player's id and which need nothing set up beforehand.
  const auto plain = [](const std::string& device) { return json{{"id", device}}; };
  return {
      {"/client",
       [](const std::string& d) {
         return json{{"id", d}, {"country", "us"}};
       }},
      {"/player_migrate",
       [&](const std::string& d) {
         // The saved player has to exist before it can be moved to the new id.
         player(d);
         return json{{"id_saved", d}, {"id_new", d + "-new"}, {"key", guard_.migrate_key}};
       }},
      {"/player_name",
       [](const std::string& d) {
         return json{{"id", d}, {"username", "Tess"}};
       }},
      {"/player_share",
       [&](const std::string& d) {
         set_player(d, {{"share_reward", 500}});
         return json{{"id", d}, {"share_type", "facebook_reward"}};
       }},
      {"/player_email",
       [&](const std::string& d) {
         return json{{"id", d},
                     {"email", "ana@example.org"},
                     {"email_opt_out", false},
                     {"award_key", guard_.email_award_key}};
       }},
      {"/player_rate", plain},
      {"/welcome_reward",
       [](const std::string& d) {
         return json{{"id", d}, {"reward_code", "WELCOME"}};
       }},
      {"/notification_list",
       [&](const std::string& d) {
         // Queues a notification first, so the call has something to deliver and a repeat has
         // something it could wrongly deliver again.
         call("/_control/notification", {{"id", d}, {"type", "recruitment"}, {"data", "{}"}});
         return json{{"id", d}};
       }},
      {"/bonus_collect", plain},
      {"/achievement_collect",
       [&](const std::string& d) {
         player(d);  // joining earns achievement 1
         return json{{"id", d}, {"id_achievement", 1}};
       }},
      {"/friend_add",
       [&](const std::string& d) {
         // A second player supplies the code, since a player's own code is refused.
         const json owner = player(d + "-owner");
         return json{{"id", d}, {"code", owner["code"]}, {"abe8dade", guard_.friend_check}};
       }},
      {"/boost_update",
       [&](const std::string& d) {
         set_player(d, {{"boost_ended", true}});
         return json{{"id", d}, {"key", guard_.boost_update}};
       }},
      {"/purchase_complete",
       [&](const std::string& d) {
         // The transaction id contains the device name, because an id credited to one player is
         // refused for another.
         return purchase_request(guard_, d, "google", "package_2", "GPA." + d);
       }},
      {"/offer_wall_reward",
       [&](const std::string& d) { return offer_wall_report(guard_, d, "tj." + d, 250); }},
      {"/reward_redeem",
       [&](const std::string& d) {
         set_player(d, {{"gems", 1000}});
         return redeem_body(d);
       }},
      {"/wheel_round",
       [&](const std::string& d) {
         return json{{"id", player(d)["id"]}};
       }},
      {"/wheel_complete",
       [&](const std::string& d) {
         // The token belongs to one particular round, so the round is opened here and both its
         // index and its token are passed on.
         const json p = player(d);
         const json round = call("/wheel_round", {{"id", p["id"]}});
         return json{
             {"id", p["id"]}, {"round", round["round_index"]}, {"token", round["server_token"]}};
       }},
      {"/hilo_round",
       [&](const std::string& d) {
         // The control call puts a hi-lo game in place directly, so the case does not have to
         // reach one through play.
         post("/_control/hilo", {{"id", d}, {"stake", 100}, {"verdicts", {1}}});
         return json{{"id", d}, {"index", 7}, {"choice", 1}, {"round", 1}};
       }},
      {"/hilo_complete",
       [&](const std::string& d) {
         post("/_control/hilo", {{"id", d}, {"stake", 100}});
         return json{{"id", d}, {"round", 1}};
       }},
      {"/the-red-and-the-black/play",
       [&](const std::string& d) {
         // A forced line win gives the gamble a win to act on; a spin left to chance could win
         // nothing and make the case fail now and then.
         call("/_control/force",
              {{"id", d}, {"path", "/drovel_slot_play"}, {"outcome", {{"kind", "line"}}}});
         call("/drovel_slot_play", {{"id", d}, {"id_game", 6}, {"line_bet", 1}, {"lines", 20}});
         return json{{"id", d}, {"round", 1}, {"choice", "black"}};
       }},
      {"/gamble/begin",
       [&](const std::string& d) {
         // Forced for the same reason as above, here on the slot path with game 3.
         call("/_control/force",
              {{"id", d}, {"path", "/slot_play"}, {"outcome", {{"kind", "line"}}}});
         call("/slot_play", {{"id", d}, {"id_game", 3}, {"line_bet", 1}, {"lines", 20}});
         return json{{"id", d}, {"round", 1}};
       }},
      {"/gamble/round",
       [&](const std::string& d) {
         call("/_control/force",
              {{"id", d}, {"path", "/slot_play"}, {"outcome", {{"kind", "line"}}}});
         call("/slot_play", {{"id", d}, {"id_game", 3}, {"line_bet", 1}, {"lines", 20}});
         // A gamble round needs a gamble that has begun, so this case goes one call further than
         // the one before.
         call("/gamble/begin", {{"id", d}, {"round", 1}});
         return json{{"id", d}, {"round", 1}, {"choice", 2}};
       }},
      {"/session/start",
       [](const std::string& d) {
         return json{{"id", d}, {"id_game", 0}};
       }},
      {"/session/end",
       [&](const std::string& d) {
         // The session to end is known only from the reply that started it.
         const json started = call("/session/start", {{"id", d}, {"id_game", 0}});
         return json{{"id", d}, {"id_game", 0}, {"id_session", started["id_session"]}};
       }},
      {"/slot_play",
       [](const std::string& d) {
         return json{{"id", d}, {"id_game", 1}, {"line_bet", 1}, {"lines", 25}};
       }},
      {"/jacksorbetter_play",
       [](const std::string& d) {
         return json{{"id", d}, {"id_game", 12}, {"action", "deal"}, {"bet_index", 1}};
       }},
      {"/blackjack_play",
       [](const std::string& d) {
         return json{{"id", d}, {"id_game", 11}, {"action", "deal"}, {"bet_index", 1}};
       }},
      {"/bingo_latin_play",
       [&](const std::string& d) {
         const json body = {{"id", d}, {"id_game", 13}, {"action", "game"}, {"bet_index", 1}};
         // The game action comes first and the play action is the one tested; both carry the same
         // bet.
         call("/bingo_latin_play", body);
         return json{{"id", d}, {"id_game", 13}, {"action", "play"}, {"bet_index", 1}};
       }},
      {"/keno_play",
       [](const std::string& d) {
         return json{{"id", d}, {"id_game", 9}, {"bet_index", 1}, {"pick_list", {3, 7, 59}}};
       }},
      {"/drovel_slot_play",
       [](const std::string& d) {
         return json{{"id", d}, {"id_game", 6}, {"line_bet", 1}, {"lines", 20}};
       }},
  };
}

TEST_F(RepeatTest, ARepeatOfEveryKeptOperationChangesNothingAndGetsTheSameReply) {
  const std::vector<Kept> kept = kept_cases();
  // Gathers the paths that were exercised, for the comparison with the server's own list of
  // operations at the end.
  std::set<std::string> covered;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const Kept& k = kept[i];
    SCOPED_TRACE(k.path);
    covered.insert(k.path);
    // A new device for each case keeps the state left by one operation away from the next.
    const std::string device = "repeat-" + std::to_string(i);
    const std::string request_id = "0123456789abcdef" + std::to_string(i);
    // Prepared once and sent twice, so that both requests are identical; preparing again would
    // change the state and possibly the body.
    const json body = k.prepare(device);

    const Reply first = post(k.path, body, request_id);
    ASSERT_EQ(first.code(), "success") << first.body;
    // Taken after the first call, so any difference later is the work of the repeat alone.
    const std::string before = snapshot_without_credit_moves();
    // May return no rows, as for an operation that moves no credits; the comparison below then has
    // nothing to count.
    const std::vector<std::string> moves =
        query("SELECT repeats FROM credit_moves WHERE request_id = '" + request_id + "'");
    const Reply again = post(k.path, body, request_id);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body);
    // Only the log of credit moves changes: it counts the repeat on the play's entry.
    EXPECT_EQ(snapshot_without_credit_moves(), before);
    const std::vector<std::string> counted =
        query("SELECT repeats FROM credit_moves WHERE request_id = '" + request_id + "'");
    // An equal number of entries means that the repeat added no move of its own; each existing
    // entry only has its repeats raised by one, from 0 to 1 for instance.
    ASSERT_EQ(counted.size(), moves.size());
    for (std::size_t m = 0; m < moves.size(); ++m)
      EXPECT_EQ(std::stoi(counted[m]), std::stoi(moves[m]) + 1);
  }

  // A new operation that moves credits, gems or game state gets its own case above.
  for (const Operation& op : operations()) {
    // Operations that only read can simply run again, so they need no case in the list.
    if (op.effect == Effect::Reads) continue;
    EXPECT_TRUE(covered.count(op.path)) << op.path << " keeps its replies but has no case here";
  }
}

TEST_F(RepeatTest, EveryCreditingOperationIsRefusedForADisabledAccount) {
  const std::vector<Kept> kept = kept_cases();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const Operation* op = find_operation(kept[i].path);
    // Fatal because op is dereferenced on the next line.
    ASSERT_NE(op, nullptr);
    if (op->effect != Effect::Credits) continue;
    SCOPED_TRACE(op->path);
    const std::string device = "disabled-" + std::to_string(i);
    // Prepared while the account is still enabled, since the setup calls may themselves credit the
    // player and would be refused afterwards.
    const json body = kept[i].prepare(device);
    set_player(device, {{"disabled", true}});
    // Taken after the account is disabled, so the flag itself does not count as a change.
    const std::string before = database_snapshot();
    // One request id serves every case, which works because ids are kept per player and each case
    // has its own device.
    const Reply refused = post(op->path, body, "disabled-call");
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.code(), "account_disabled");
    EXPECT_EQ(database_snapshot(), before);
  }
}

TEST_F(RepeatTest, TheOfferWallCreditsNoDisabledAccountEither) {
  set_player("disabled-viewer", {{"disabled", true}});
  // Taken once the player is disabled, so it must match exactly after the refused report.
  const std::string before = database_snapshot();
  const Reply refused = post("/_control/offer_wall", {{"id", "disabled-viewer"}, {"reward", 250}});
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.code(), "account_disabled");
  EXPECT_EQ(database_snapshot(), before) << "no credit and no notice";
}

TEST_F(RepeatTest, ARequestIdIsOneCallOfOnePlayer) {
  // The balance before any bonus, so the check further down can show that several calls paid only
  // once.
  const std::int64_t credits = player("collector")["credits"];
  const json first = post("/bonus_collect", {{"id", "collector"}}, "call-1").data;
  ASSERT_EQ(first["collected"], true);
  const std::int64_t paid = first["credit"];

  // Another call (a new id, or none at all) is done again: the bonus is not due any more.
  EXPECT_EQ(post("/bonus_collect", {{"id", "collector"}}, "call-2").data["collected"], false);
  // Without a request id nothing ties this call to the first one, so it runs and finds no bonus
  // due.
  EXPECT_EQ(post("/bonus_collect", {{"id", "collector"}}).data["collected"], false);
  // The same id from another player is that player's own call.
  EXPECT_EQ(post("/bonus_collect", {{"id", "neighbour"}}, "call-1").data["collected"], true);
  EXPECT_EQ(player("collector")["credits"], credits + paid);

  // The id of one call used for another request is refused and changes nothing.
  const std::string before = database_snapshot();
  // A different path under the used id. The bonus call after it keeps the path but adds a field,
  // so both the operation and the body are shown to matter.
  const Reply other_body = post("/player_name", {{"id", "collector"}, {"username", "X"}}, "call-1");
  EXPECT_EQ(other_body.status, 409);
  EXPECT_EQ(other_body.code(), "request_id_reused");
  EXPECT_EQ(post("/bonus_collect", {{"id", "collector"}, {"x", 1}}, "call-1").code(),
            "request_id_reused");
  EXPECT_EQ(database_snapshot(), before);
}

TEST_F(RepeatTest, RepeatsArrivingTogetherAreDoneOnce) {
  // Enough gems for two cards at 400 each, so a second redemption would succeed and show in the
  // balance instead of being refused for lack of gems.
  set_player("together", {{"gems", 1000}});
  const json body = redeem_body("together");
  // Eight threads send the same body under the same id. They share body by reference, so it must
  // outlive them, and each future is waited for below.
  std::vector<std::future<Reply>> replies;
  for (int i = 0; i < 8; ++i)
    replies.push_back(std::async(std::launch::async,
                                 [&] { return post("/reward_redeem", body, "redeem-once"); }));
  // Equal bodies collapse into one entry, so a size of 1 means that all eight callers got the same
  // reply.
  std::set<std::string> bodies;
  for (auto& reply : replies) {
    const Reply r = reply.get();
    EXPECT_EQ(r.code(), "success") << r.body;
    bodies.insert(r.body);
  }
  EXPECT_EQ(bodies.size(), 1u);
  EXPECT_EQ(player("together")["gems"], 1000 - 400) << "card 1 costs 400 gems, once";
  // Counts the stored rows as well, since the gems alone would not show a redemption recorded
  // twice.
  EXPECT_EQ(query("SELECT count(*) FROM redemptions"), std::vector<std::string>{"1"});
}

TEST_F(RepeatTest, ARefusedRequestIsNotKept) {
  // Achievement 2 is earned by choosing a name; before that, collecting it is refused.
  const json collect = {{"id", "namer"}, {"id_achievement", 2}};
  EXPECT_EQ(post("/achievement_collect", collect, "collect-2").code(), "not_earned");
  call("/player_name", {{"id", "namer"}, {"username", "Namer"}});
  // Same id and same body as the refused call, yet it now succeeds: had the refusal been kept, it
  // would have come back as not_earned.
  const Reply resent = post("/achievement_collect", collect, "collect-2");
  EXPECT_EQ(resent.code(), "success") << resent.body;
}

TEST_F(RepeatTest, KeptRepliesOutliveARestartAndAreForgottenByAge) {
  // The request id is built from the index, so calling this again with the same index is a resend,
  // while a new index is a new call.
  const auto start = [&](int call_index) {
    return post("/session/start", {{"id", "starter"}, {"id_game", 0}},
                "start-" + std::to_string(call_index))
        .data["id_session"];
  };
  const json first = start(0);
  // Together with call 0 this makes 101 kept replies, the number counted in the table below.
  for (int i = 1; i <= 100; ++i) start(i);
  // The replies must come from the database after this, because nothing held in memory survives.
  restart();
  // However many calls came since, a reply of the resend window is answered as before.
  EXPECT_EQ(start(0), first);
  // Both calls are resends of call 100, so they add no row and must agree with each other.
  EXPECT_EQ(start(100), start(100));
  EXPECT_EQ(query("SELECT count(*) FROM replies"), std::vector<std::string>{"101"});
  // Past the window, the player's next kept reply forgets the older ones: the first runs again.
  clock_->advance_ms((kKeptReplyS + 1) * 1000);
  // Storing this reply is what clears the expired ones; moving the clock alone removes nothing, so
  // the count below comes after it.
  start(101);
  EXPECT_EQ(query("SELECT count(*) FROM replies"), std::vector<std::string>{"1"});
  // With its reply gone, call 0 starts a new session and returns a different id.
  EXPECT_NE(start(0), first);
}

TEST_F(RepeatTest, AResentPlayWithinTheWindowIsAnsweredWithItsKeptReply) {
  const std::string d = "resender";
  // Covers the 101 spins at 25 credits, 2525 in all, even if none of them wins.
  set_player(d, {{"credits", 100000}});
  const json spin = {{"id", d}, {"id_game", 1}, {"line_bet", 1}, {"lines", 25}};
  // The base for the times below, taken before the first spin is sent.
  const std::int64_t sent_ms = clock_->now_ms();
  const Reply first = post("/slot_play", spin, "spin-first");
  ASSERT_EQ(first.code(), "success") << first.body;
  // A hundred later plays by the same player, to show that newer replies do not push out the
  // first.
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(post("/slot_play", spin, "spin-" + std::to_string(i)).code(), "success");
  // Read once all the spins are done, so a resend that played again would move the balance away
  // from it.
  const json credits = player(d)["credits"];
  // 5 and 9 minutes on, the client's resend gets the first reply and plays nothing.
  for (const std::int64_t minutes : {5, 9}) {
    SCOPED_TRACE(minutes);
    // Sets the time from the first send instead of adding to the present time, so the rounds stand
    // at 5 and 9 minutes and not at 5 and 14.
    clock_->set_ms(sent_ms + minutes * 60 * 1000);
    const Reply again = post("/slot_play", spin, "spin-first");
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(player(d)["credits"], credits);
  }
}

TEST_F(RepeatTest, MalformedRequestIdsAreRefused) {
  // In turn: empty, 65 characters long, containing a space, containing bytes outside ASCII, and
  // containing a control character. An empty id is not the same as none at all, which the bonus
  // call accepts.
  for (const std::string& id : {std::string(), std::string(65, 'a'), std::string("two words"),
                                std::string("caf\xc3\xa9"), std::string("a\x01")}) {
    SCOPED_TRACE(id);
    const Reply reply = post("/bonus_collect", {{"id", "strict"}}, id);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.code(), "invalid_request");
  }
  // The bonus would have raised the balance, so a player who never sent a request serves as the
  // measure of an untouched one.
  EXPECT_EQ(player("strict")["credits"], player("fresh")["credits"]) << "nothing was collected";
}

}  // namespace
}  // namespace devserver::test
