// Malformed requests get error replies and change nothing in the database.

#include "devserver/db.hpp"
#include "fixture.hpp"

namespace devserver::test {
namespace {

// Each test takes a snapshot of the row counts, sends requests over HTTP and compares the counts
// again, so a refused request that still wrote a row shows up even when its reply looks right.
class ValidationTest : public ServerTest {
 protected:
  // Rows of every table, read straight from the database file.
  std::map<std::string, std::int64_t> table_rows() {
    // A connection of its own, apart from the server's, sees only what was committed to the file,
    // so the counts do not rest on the server's word.
    Db db(dir_.file("devserver.sqlite"));
    std::map<std::string, std::int64_t> rows;
    for (const char* table : {"players", "devices", "player_achievements", "friends", "purchases",
                              "notifications", "sessions", "events", "redemptions"}) {
      // A table name cannot be bound as an SQL parameter, so it is joined into the text; the names
      // come from the fixed list above.
      Stmt s(db, std::string("SELECT count(*) FROM ") + table);
      s.step();
      rows[table] = s.int_at(0);
    }
    Stmt check(db, "PRAGMA integrity_check");
    check.step();
    // This has to be an EXPECT: the ASSERT macros return without a value and do not compile in a
    // function that returns a map.
    EXPECT_EQ(check.text_at(0), "ok");
    return rows;
  }
};

struct Malformed {
  const char* name;
  const char* path;
  // A std::string where the other texts are plain pointers, because several bodies are built at
  // run time and must be owned by the case.
  std::string body;
  int status;
  const char* code;
};

// The text is well-formed JSON with a usable id and country, so only its depth can get it refused.
// nested(2) gives x the value [[]]; nested(100) opens 100 lists inside the object.
std::string nested(int depth) {
  return R"({"id":"victim","country":"us","x":)" + std::string(depth, '[') +
         std::string(depth, ']') + "}";
}

TEST_F(ValidationTest, MalformedRequestsGetErrorRepliesAndLeaveTheDatabaseIntact) {
  const std::string device = "victim";
  // The account has to exist and carry a name before the snapshots, or the cases below would have
  // nothing to damage and the first valid field could be mistaken for a new player.
  call("/client", {{"id", device}, {"country", "us"}});
  call("/player_name", {{"id", device}, {"username", "Victim"}});
  const json before = player(device);
  const auto rows_before = table_rows();

  const std::string huge(100000, 'x');
  // The cases run in this order against one database. Status 400 stands for a body of the wrong
  // form, 403 for a wrong key, 404 for something unknown and 413 for size. The 100000-letter id
  // and the 70000-letter message still get 400 while the 300000-letter pad gets 413, so the size
  // limit lies between them. The name that is too long has 21 letters.
  const std::vector<Malformed> cases = {
      {"not JSON", "/client", "hello", 400, "invalid_json"},
      {"empty body", "/client", "", 400, "invalid_json"},
      {"a list, not an object", "/client", "[1,2]", 400, "invalid_json"},
      {"truncated JSON", "/client", R"({"id":"victim")", 400, "invalid_json"},
      {"nested too deeply", "/client", nested(100), 400, "invalid_json"},
      {"missing id", "/client", R"({"country":"us"})", 400, "invalid_request"},
      {"id is a number", "/client", R"({"id":5,"country":"us"})", 400, "invalid_request"},
      {"id is null", "/client", R"({"id":null,"country":"us"})", 400, "invalid_request"},
      {"empty id", "/client", R"({"id":"","country":"us"})", 400, "invalid_request"},
      {"huge id", "/client", R"({"id":")" + huge + R"(","country":"us"})", 400, "invalid_request"},
      {"SQL text as id", "/client", R"({"id":"x'; DROP TABLE players; --","country":"us"})", 400,
       "invalid_request"},
      {"missing country", "/client", R"({"id":"victim"})", 400, "invalid_request"},
      {"unknown store", "/client", R"({"id":"victim","country":"us","store":"steam"})", 400,
       "invalid_request"},
      {"SQL text as name", "/player_name",
       R"({"id":"victim","username":"Robert'); DROP TABLE players;--"})", 400, "invalid_request"},
      {"name too long", "/player_name", R"({"id":"victim","username":"abcdefghijklmnopqrstu"})",
       400, "invalid_request"},
      {"name is a number", "/player_name", R"({"id":"victim","username":123})", 400,
       "invalid_request"},
      {"name with a control character", "/player_name", R"({"id":"victim","username":"a\u0007b"})",
       400, "invalid_request"},
      {"name with a right-to-left override", "/player_name",
       R"({"id":"victim","username":"Bob\u202Egnp.exe"})", 400, "invalid_request"},
      {"name with spaces around", "/player_name", R"({"id":"victim","username":" Bob "})", 400,
       "invalid_request"},
      {"not an e-mail address", "/player_email",
       R"({"id":"victim","email":"nobody","email_opt_out":false})", 400, "invalid_request"},
      {"opt-out is text", "/player_email",
       R"({"id":"victim","email":"a@b.cd","email_opt_out":"yes"})", 400, "invalid_request"},
      {"wrong award key", "/player_email",
       R"({"id":"victim","email":"a@b.cd","email_opt_out":false,"award_key":"00000000000000000000000000000000"})",
       403, "bad_key"},
      {"achievement id as text", "/achievement_collect", R"({"id":"victim","id_achievement":"1"})",
       400, "invalid_request"},
      {"achievement id as fraction", "/achievement_collect",
       R"({"id":"victim","id_achievement":1.5})", 400, "invalid_request"},
      {"negative game id", "/session/start", R"({"id":"victim","id_game":-1})", 400,
       "invalid_request"},
      {"unknown game", "/session/start", R"({"id":"victim","id_game":999})", 404, "unknown_game"},
      {"unknown session", "/session/end", R"({"id":"victim","id_game":0,"id_session":424242})", 404,
       "unknown_session"},
      {"wrong migrate key", "/player_migrate",
       R"({"id_saved":"victim","id_new":"other","key":"x"})", 403, "bad_key"},
      {"wrong friend check", "/friend_add", R"({"id":"victim","code":"ABCDEFGH","abe8dade":"0"})",
       403, "bad_key"},
      {"unknown share type", "/player_share", R"({"id":"victim","share_type":"brag"})", 400,
       "invalid_request"},
      {"delivery option out of range", "/reward_redeem",
       R"({"id":"victim","id_reward":1,"first_name":"a","last_name":"b","address":"c","state":"d","city":"e","zip":"f","email":"a@b.cd","phone":"","delivery_option":"7","id_product":0})",
       400, "invalid_request"},
      {"huge client error", "/client_error",
       R"({"id":"victim","message":")" + std::string(70000, 'm') + R"("})", 400, "invalid_request"},
      {"body over the size limit", "/client",
       R"({"id":"victim","pad":")" + std::string(300000, 'p') + R"("})", 413, "payload_too_large"},
      {"unknown path", "/no_such_operation", "{}", 404, "unknown_operation"},
      {"play operation not built here", "/vorlanbox_play", "{}", 404, "unknown_operation"},
  };
  for (const Malformed& m : cases) {
    SCOPED_TRACE(m.name);
    const Reply reply = post_text(m.path, m.body);
    // EXPECT rather than ASSERT, so one wrong reply does not hide the cases after it; the trace
    // above names the case that failed.
    EXPECT_EQ(reply.status, m.status) << reply.body;
    EXPECT_EQ(reply.code(), m.code) << reply.body;
    EXPECT_TRUE(reply.data.contains("message")) << reply.body;
  }

  EXPECT_EQ(get("/client").code(), "method_not_allowed");
  auto cli = client();
  const auto put = cli.Put("/client", "{}", "application/json");
  // The result is empty when no reply came at all, and the next line dereferences it, so the test
  // must stop here in that case.
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 405);
  std::string long_path(5001, 'a');
  // A request path has to begin with a slash; the length stays 5001, so length is the only thing
  // wrong with it.
  long_path[0] = '/';
  EXPECT_EQ(get(long_path).code(), "path_too_long");

  // The counts are compared before the player is fetched again, so that last request cannot affect
  // them.
  EXPECT_EQ(table_rows(), rows_before);
  const json after = player(device);
  EXPECT_EQ(after, before);
}

TEST_F(ValidationTest, RefusedRequestOfANewDeviceMakesNoAccount) {
  // A valid /player_name from an unknown device does make an account, as the next test relies on,
  // so the name has to be checked before the account is made. The 40-letter name is what gets
  // refused here.
  const auto rows_before = table_rows();
  const Reply reply =
      post("/player_name", {{"id", "newcomer"}, {"username", std::string(40, 'n')}});
  EXPECT_EQ(reply.code(), "invalid_request");
  EXPECT_EQ(table_rows(), rows_before);
}

TEST_F(ValidationTest, NamesAreStoredAsTyped) {
  // The first name holds SQL words and is accepted, while the table above refuses the same words
  // with a quote, a bracket and semicolons: the characters count, not the words. The others cover
  // letters outside ASCII, a digit, an underscore, a hyphen and a dot.
  for (const std::string name : {"DROP TABLE players", "Jürgen-Ω_9", "名前テスト", "O.K"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call("/player_name", {{"id", "namer"}, {"username", name}})["player"]["username"],
              name);
    EXPECT_EQ(player("namer")["username"], name);
  }
  EXPECT_GE(table_rows()["players"], 1);
}

}  // namespace
}  // namespace devserver::test
