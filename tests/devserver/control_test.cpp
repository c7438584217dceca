// The test-control API: scripted faults, player fields, queued notices, the request record.

#include <algorithm>
#include <chrono>
#include <future>

#include "devserver/db.hpp"
#include "fixture.hpp"

namespace devserver::test {
namespace {

using Clock = std::chrono::steady_clock;

// Sets something up through /_control, then sends plain game requests to show its effect. script()
// queues a reply for the path named in it, so it has to run before the request it is meant for,
// and requests use it up. The body in ping_body_ goes to several game paths, not only to one.
class ControlTest : public ServerTest {
 protected:
  void script(const json& reply) { call("/_control/script", reply); }
  const json ping_body_ = {{"id", "scripted"}};
};

struct Fault {
  const char* name;
  json script;
  int status;
  const char* body;          // exact body expected
  const char* content_type;  // prefix of the Content-Type expected
};

TEST_F(ControlTest, ScriptedRepliesReplaceTheRealOneOnce) {
  // The fields of a script decide the reply: raw is sent as it is with an HTML type, body is sent
  // as JSON, and status is 200 unless given. The 500 scripted without a body comes back empty and
  // with a JSON type.
  const Fault faults[] = {
      {"an HTML page",
       {{"raw", "<html><body>Bad Gateway</body></html>"}, {"status", 502}},
       502,
       "<html><body>Bad Gateway</body></html>",
       "text/html"},
      {"an empty object", {{"body", json::object()}}, 200, "{}", "application/json"},
      {"a failure code",
       {{"body", {{"code", "error"}}}},
       200,
       R"({"code":"error"})",
       "application/json"},
      {"a status without a body", {{"status", 500}}, 500, "", "application/json"},
      {"an empty raw body", {{"raw", ""}}, 200, "", "text/html"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    json s = f.script;
    // The table leaves the path out, so it is added to a copy. All cases share this path, so each
    // must use up its script before the next.
    s["path"] = "/bonus_time";
    script(s);
    auto cli = client();
    const auto scripted = cli.Post("/bonus_time", ping_body_.dump(), "application/json");
    ASSERT_TRUE(scripted);
    EXPECT_EQ(scripted->status, f.status);
    EXPECT_EQ(scripted->body, f.body);
    EXPECT_EQ(scripted->get_header_value("Content-Type").rfind(f.content_type, 0), 0u)
        << scripted->get_header_value("Content-Type");
    // The script is used up: the next request gets the real reply.
    EXPECT_EQ(post("/bonus_time", ping_body_).code(), "success");
  }
}

TEST_F(ControlTest, ScriptsApplyToTheirPathAndCount) {
  // The request to another path must not use up one of the two replies: both errors still come
  // after it, and the third request is real again.
  script({{"path", "/bonus_time"}, {"body", {{"code", "error"}}}, {"count", 2}});
  EXPECT_EQ(post("/client_update", ping_body_).code(), "success") << "another path";
  EXPECT_EQ(post("/bonus_time", ping_body_).code(), "error");
  EXPECT_EQ(post("/bonus_time", ping_body_).code(), "error");
  EXPECT_EQ(post("/bonus_time", ping_body_).code(), "success");
  // A path the server has no operation for can be scripted too (a game that is not built yet).
  script(
      {{"path", "/vorlanbox_play"}, {"body", {{"code", "success"}, {"results", json::object()}}}});
  EXPECT_EQ(post("/vorlanbox_play", ping_body_).code(), "success");
  // Without a count a script serves one request, so the second one gets the server's own answer.
  EXPECT_EQ(post("/vorlanbox_play", ping_body_).code(), "unknown_operation");
}

TEST_F(ControlTest, DelayHoldsTheRealReplyBack) {
  script({{"path", "/bonus_time"}, {"delay_ms", 300}});
  const auto start = Clock::now();
  const Reply reply = post("/bonus_time", ping_body_);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(reply.code(), "success");
  // The field comes from the real operation: a delay alone does not replace the reply.
  EXPECT_TRUE(reply.data.contains("time_remaining"));
}

TEST_F(ControlTest, DelayLongerThanTheClientsTimeOutLeavesTheClientWithoutAReply) {
  script({{"path", "/bonus_time"}, {"delay_ms", 1200}});
  auto impatient = client(std::chrono::milliseconds(200));
  const auto result = impatient.Post("/bonus_time", ping_body_.dump(), "application/json");
  EXPECT_FALSE(result);
  // The client gives up after 200 ms of the 1200, and Error::Read shows that it failed waiting for
  // the reply, not while connecting.
  EXPECT_EQ(result.error(), httplib::Error::Read);
  EXPECT_EQ(post("/bonus_time", ping_body_).code(), "success") << "the server goes on";
}

TEST_F(ControlTest, NoAnswerHoldsTheConnectionAndDropsItWithoutAReply) {
  script({{"path", "/client"}, {"no_answer", true}});
  // The client has to wait longer than the server holds, so that the drop is the server's doing;
  // the elapsed time then shows that the connection was held and not dropped at once.
  auto patient = client(std::chrono::seconds(10));
  const auto start = Clock::now();
  const auto result = patient.Post("/client", ping_body_.dump(), "application/json");
  EXPECT_FALSE(result) << "status " << (result ? result->status : 0);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(no_answer_hold_ms_));
  EXPECT_EQ(post("/ping", json::object()).status, 405) << "the server still answers";
}

TEST_F(ControlTest, StoppingTheServerEndsAHeldRequest) {
  // The times have to be ordered: the client waits 90 s, the hold is 60 s and the checks allow 20
  // s, so only the stop can end the request in time. restart() follows the change so that the new
  // server takes it, and the script comes last so that it is queued on that server.
  no_answer_hold_ms_ = 60000;
  restart();
  script({{"path", "/client"}, {"no_answer", true}});
  auto waiting = std::async(std::launch::async, [this] {
    auto cli = client(std::chrono::seconds(90));
    return static_cast<bool>(cli.Post("/client", ping_body_.dump(), "application/json"));
  });
  // Wait until the server holds the request.
  for (int i = 0; i < 200; ++i) {
    const json log = call("/_control/requests", json::object())["requests"];
    if (!log.empty() && log.back()["path"] == "/client") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  auto stopping = std::async(std::launch::async, [this] { server_->stop(); });
  ASSERT_EQ(stopping.wait_for(std::chrono::seconds(20)), std::future_status::ready)
      << "stop waited for the whole hold";
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_FALSE(waiting.get()) << "a held request gets no reply";
}

TEST_F(ControlTest, RequestRecordKeepsGameRequestsInOrder) {
  post("/bonus_time", {{"id", "logged"}}, "5f0c2a");
  post_text("/client", "not json");
  get("/ping");
  const json log = call("/_control/requests", json::object())["requests"];
  // The control calls are not counted, the one that reads the record included. Text that is not
  // JSON is kept under raw, and a request id or body that was not sent reads as null.
  ASSERT_EQ(log.size(), 3u) << log;
  EXPECT_EQ(log[0]["method"], "POST");
  EXPECT_EQ(log[0]["path"], "/bonus_time");
  EXPECT_EQ(log[0]["body"], json({{"id", "logged"}}));
  EXPECT_EQ(log[0]["request_id"], "5f0c2a");
  EXPECT_EQ(log[1]["raw"], "not json");
  EXPECT_EQ(log[1]["request_id"], nullptr);
  EXPECT_EQ(log[2]["method"], "GET");
  EXPECT_EQ(log[2]["body"], nullptr);
  EXPECT_LT(log[0]["seq"], log[1]["seq"]);
  // The record can also be read with GET, as a test harness would.
  EXPECT_EQ(get("/_control/requests").data["requests"].size(), 3u);
}

TEST_F(ControlTest, ADeepBodyIsRecordedAsTextAfterItsDepthCheck) {
  // The brackets match, so this is well-formed JSON 100000 levels deep, and the refusal comes from
  // the depth and not from the syntax.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const Reply refused = post_text("/player", deep);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.code(), "invalid_json");
  const json log = get("/_control/requests").data["requests"];
  ASSERT_EQ(log.size(), 1u);
  // The refused request is still recorded, with all of its 200000 characters.
  EXPECT_EQ(log[0]["raw"].get<std::string>().size(), deep.size());
  EXPECT_FALSE(log[0].contains("body"));
  EXPECT_EQ(post("/player", {{"id", "after"}}).code(), "success");
}

TEST_F(ControlTest, QueuedNotificationsAreHandedOutOnceAsJsonText) {
  const std::string device = "noticed";
  call("/notification_list", {{"id", device}});  // takes the joining achievement
  call("/_control/notification",
       {{"id", device}, {"type", "incentivized_ad"}, {"data", {{"credit", 100}, {"reward", 250}}}});
  call("/_control/notification", {{"id", device}, {"type", "general"}, {"data", "not an object"}});
  const json list = call("/notification_list", {{"id", device}})["notification"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["type"], "incentivized_ad");
  // An object given as data travels as JSON text inside the JSON reply, so it has to be parsed a
  // second time.
  ASSERT_TRUE(list[0]["data"].is_string());
  EXPECT_EQ(json::parse(list[0]["data"].get<std::string>())["reward"], 250);
  EXPECT_EQ(list[1]["data"], "not an object") << "a text is sent as it is, to test the client";
  EXPECT_TRUE(call("/notification_list", {{"id", device}})["notification"].empty());
}

TEST_F(ControlTest, PlayerFieldsCanBeSet) {
  const json p = set_player("shaped", {{"credits", 5},
                                       {"gems", 900},
                                       {"level", 12},
                                       {"levelPercentage", 40},
                                       {"username", ""},
                                       {"lineBetChoices", {10, 20}},
                                       {"achievements", {{"5", 0}, {"6", 1}}}});
  EXPECT_EQ(p["credits"], 5);
  EXPECT_EQ(p["gems"], 900);
  EXPECT_EQ(p["level"], 12);
  EXPECT_EQ(p["levelPercentage"], 40);
  EXPECT_EQ(p["lineBetChoices"], json({10, 20}));
  const json achievements = call("/player_achievement", {{"id", "shaped"}})["player_achievement"];
  // The two set above and one the player already had.
  EXPECT_EQ(achievements.size(), 3u);
  EXPECT_EQ(post("/_control/player", {{"id", "shaped"}, {"set", {{"cash", 1}}}}).code(),
            "invalid_request")
      << "a misspelt field is refused";
  // Null removes the override; the level of 12 set before still stands and decides the choices.
  EXPECT_EQ(set_player("shaped", {{"lineBetChoices", nullptr}})["lineBetChoices"],
            json({1, 2, 5, 10, 25, 50, 100}))
      << "back to the level's choices";
}

TEST_F(ControlTest, ResetForgetsScriptsRecordAndClockAndOptionallyAccounts) {
  const json before = player("resettable");
  script({{"path", "/bonus_time"}, {"body", {{"code", "error"}}}});
  call("/_control/clock", {{"offset_ms", 3600000}});
  call("/_control/reset", json::object());
  EXPECT_EQ(post("/bonus_time", ping_body_).code(), "success");
  EXPECT_EQ(call("/_control/clock", json::object())["offset_ms"], 0);
  // Only the /bonus_time request since the reset is counted; control calls leave no entry.
  EXPECT_EQ(call("/_control/requests", json::object())["requests"].size(), 1u);
  EXPECT_EQ(player("resettable")["id"], before["id"]);

  call("/_control/reset", {{"accounts", true}});
  // The same device now gets a new account, and its id must not be the old one again.
  EXPECT_NE(player("resettable")["id"], before["id"]);
}

TEST_F(ControlTest, APlainResetForgetsQueuedForcedOutcomes) {
  const json p = player("forced-then-reset");
  // Forced outcomes are rows in the database, queued for a player and a path, so a reset that
  // keeps the accounts has to delete them separately.
  call("/_control/force",
       {{"id", "forced-then-reset"}, {"path", "/wheel_round"}, {"outcome", {{"kind", "none"}}}});
  call("/_control/force", {{"id", "forced-then-reset"},
                           {"path", "/slot_play"},
                           {"outcome", {{"kind", "freespin_begin"}}}});
  call("/_control/reset", json::object());
  EXPECT_EQ(query("SELECT count(*) FROM forced_outcomes"), std::vector<std::string>{"0"});
  // A new player's wheel round is due: with the forced "none" gone, it is offered.
  EXPECT_EQ(call("/wheel_round", {{"id", p["id"]}})["offer_round"], true);
  EXPECT_EQ(player("forced-then-reset")["id"], p["id"]) << "the account stays";
}

TEST_F(ControlTest, AResetOfTheAccountsEmptiesEveryTableOfTheList) {
  const std::string d = "tables";
  set_player(d, {{"gems", 1000}, {"level", 2}});
  // Game state of every kind: a play, a free-spin session, a kept reply, a hi-lo stake, an
  // ended session, a redemption and a queued forced outcome.
  call("/_control/force",
       {{"id", d}, {"path", "/slot_play"}, {"outcome", {{"kind", "freespin_begin"}}}});
  // The play carries a request id, so that its reply is kept for a resend and the replies table
  // has a row.
  ASSERT_EQ(
      post("/slot_play", {{"id", d}, {"id_game", 1}, {"line_bet", 1}, {"lines", 25}}, "t-1").code(),
      "success");
  call("/_control/hilo", {{"id", d}, {"stake", 100}, {"verdicts", {1}}});
  call("/_control/freespin_session", {{"id", d}, {"total_win", 40}, {"freespin_count", 5}});
  call("/reward_redeem", {{"id", d},
                          {"id_reward", 1},
                          {"first_name", "Ana"},
                          {"last_name", "Lima"},
                          {"address", "1 Main St"},
                          {"state", "CA"},
                          {"city", "Town"},
                          {"zip", "90210"},
                          {"email", "ana@example.org"},
                          {"phone", ""},
                          {"delivery_option", "0"},
                          {"id_product", 0}});
  // Queued after the only play before the reset, so that no play uses it up and the table still
  // has a row below.
  call("/_control/force", {{"id", d}, {"path", "/slot_play"}, {"outcome", {{"kind", "none"}}}});
  const auto rows = [&](const std::string& table) {
    return query("SELECT COUNT(*) FROM " + table).at(0);
  };
  // An empty table would pass the check after the reset without proving anything, so rows are
  // required first.
  for (const char* table : {"players", "free_spins", "replies", "hilo_stakes", "freespin_sessions",
                            "redemptions", "forced_outcomes"})
    ASSERT_NE(rows(table), "0") << table;

  call("/_control/reset", {{"accounts", true}});
  std::vector<std::string> listed;
  for (const TableSpec& table : tables()) {
    listed.push_back(table.name);
    if (table.on_reset == OnReset::Emptied) {
      EXPECT_EQ(rows(table.name), "0") << table.name;
    }
  }
  // The list holds every table the server makes.
  for (const std::string& table :
       query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
    EXPECT_NE(std::find(listed.begin(), listed.end(), table), listed.end()) << table;
  // The device plays as a new player: had the earlier session or forced free spins survived, this
  // would not be 0.
  EXPECT_EQ(call("/slot_play", {{"id", d},
                                {"id_game", 1},
                                {"line_bet", 1},
                                {"lines", 25}})["results"]["freespin_session"],
            0)
      << "no session or forced outcome is left";
}

TEST_F(ControlTest, WithoutTheControlOptionThereIsNoControlApi) {
  // Starts the server with the control API off; its paths then fail with the same code as an
  // operation the server does not have, while game requests are still served.
  start(false);
  for (const char* path : {"/_control/script", "/_control/player", "/_control/reset"}) {
    const Reply reply = post(path, {{"path", "/client"}, {"body", json::object()}});
    EXPECT_EQ(reply.status, 404) << path;
    EXPECT_EQ(reply.code(), "unknown_operation") << path;
  }
  EXPECT_EQ(post("/client", {{"id", "x"}, {"country", "us"}}).code(), "success");
}

}  // namespace
}  // namespace devserver::test
