// Every operation's reply carries the fields the client reads, with the right JSON types.

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include "fixture.hpp"

namespace devserver::test {
namespace {

// Sends requests through the shared fixture and checks the JSON that comes back. The central test
// walks a table of path, body and expected fields; its rows run in order for one device, so later
// rows meet whatever state earlier ones left. The enum names the JSON kinds a row can ask for, and
// has_type decides whether a value is of that kind. The remaining tests look closer at the game
// list, the products, the player a device is given, and what is still there after a restart.
enum class Type { Text, Whole, Number, Bool, List, Record, Player };

// One expected member of a reply. The pointer uses JSON pointer syntax, where a number picks an
// array element, so "/reward_list/0/id" also demands that the list is not empty.
struct Field {
  const char* pointer;
  Type type;
};

// One request and what its reply must hold. An empty field list still checks the HTTP status and
// the reply code, as for "/ping".
struct Case {
  const char* path;
  // True sends a GET with the path alone; the body then shows up only in the failure trace.
  bool get;
  const char* body;  // "$device", "$player", "$check", "$update" and "$reset" are filled in
  std::vector<Field> fields;
};

// Tells whether a value is of the wanted JSON kind. The switch has no default, so a compiler that
// warns about unhandled enumerators can point here when one is added.
bool has_type(const json& v, Type type) {
  switch (type) {
    case Type::Text:
      return v.is_string();
    // Holds for signed and unsigned integers but not for 3.0, which JSON parsing stores as a
    // floating-point number.
    case Type::Whole:
      return v.is_number_integer();
    // Accepts integers and fractions alike, so a load of 0 passes as well as one of 0.25.
    case Type::Number:
      return v.is_number();
    case Type::Bool:
      return v.is_boolean();
    case Type::List:
      return v.is_array();
    case Type::Record:
      return v.is_object();
    // Only the outer shape is judged here; the test that walks the table also runs
    // expect_full_player on such a value.
    case Type::Player:
      return v.is_object();
  }
  // Reached only by a value outside the enumerators, which then counts as a mismatch.
  return false;
}

// Replaces each placeholder wherever it occurs, working on its own copy of the text:
// {"id":"$device"} becomes {"id":"device-replies"}. Values go in as they are, without JSON
// escaping, so they must not hold quotes or backslashes.
std::string fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    // The next search starts at the beginning of the value just written, not after it. A value
    // must therefore not contain its own placeholder, or the loop would find it again without end.
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at))
      text.replace(at, name.size(), value);
  }
  return text;
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Row order matters to anyone adding a row, because all rows act on the same server and
// mostly the same device: the session is started before it is ended, and the bonus time is asked
// for before the bonus is collected.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"/client",
       false,
       R"({"id":"$device","country":"us","device":"iPad","platform":"iPhone OS","version":"17.0","store":"apple","app":"5.0.8"})",
       {{"/player", Type::Player},
        {"/player/disabled", Type::Bool},
        {"/player_achievement", Type::List},
        {"/player_achievement/0/id_achievement", Type::Whole},
        {"/player_achievement/0/collected", Type::Whole},
        {"/player_friend", Type::List},
        {"/achievement_list", Type::List},
        {"/achievement_list/0/id", Type::Whole},
        {"/achievement_list/0/badge", Type::Text},
        {"/achievement_list/0/description", Type::Text},
        {"/achievement_list/0/credit_award", Type::Whole},
        {"/achievement_list/0/gem_award", Type::Whole},
        {"/game_list", Type::Record},
        {"/game_list/slot", Type::List},
        {"/game_list/keno", Type::List},
        {"/game_list/card", Type::List},
        {"/game_list/bingo_latin", Type::List},
        {"/reward_list", Type::List},
        {"/reward_list/0/id", Type::Whole},
        {"/reward_list/0/sku", Type::Text},
        {"/reward_list/0/name", Type::Text},
        {"/reward_list/0/logo", Type::Text},
        {"/reward_list/0/description", Type::Text},
        {"/reward_list/0/cost", Type::Whole},
        {"/reward_list/0/value", Type::Whole},
        {"/reward_list/0/value_view", Type::Text},
        {"/reward_list/0/category", Type::Whole},
        {"/reward_list/0/featured", Type::Bool},
        {"/promotion_text", Type::Text},
        {"/configuration", Type::Record},
        {"/configuration/event_list", Type::List},
        {"/configuration/event_list/0/name", Type::Text},
        {"/configuration/event_list/0/type", Type::Text},
        {"/configuration/event_list/0/play_count", Type::Whole},
        {"/configuration/ad_config/game_display", Type::Whole},
        {"/configuration/ad_config/lobby_display", Type::Whole},
        {"/configuration/ad_config/level_activate", Type::Whole},
        {"/configuration/friend/recruit_award/credit", Type::Whole},
        {"/configuration/friend/recruiter_award/credit", Type::Whole},
        {"/configuration/reward/delivery_list", Type::List},
        {"/configuration/reward/delivery_list/2/type", Type::Text},
        {"/configuration/reward/delivery_list/2/value", Type::Text},
        {"/product_list", Type::List},
        {"/product_list/0/id", Type::Text},
        {"/product_list/0/key", Type::Text},
        {"/product_list/0/store", Type::Text},
        {"/product_list/0/price_view", Type::Text},
        {"/product_list/0/credit", Type::Whole},
        {"/product_list/0/boost", Type::Whole},
        {"/product_list/0/gem", Type::Whole}}},
      {"/client_update", false, R"({"id":"$device"})", {{"/promotion_text", Type::Text}}},
      {"/client_error",
       false,
       R"({"id":"$device","version":"5.0.8","message":"network result: nil"})",
       {}},
      {"/player", false, R"({"id":"$device"})", {{"/player", Type::Player}}},
      {"/player_achievement",
       false,
       R"({"id":"$device"})",
       {{"/player_achievement", Type::List}, {"/player_achievement/0/collected", Type::Whole}}},
      {"/player_friend", false, R"({"id":"$device"})", {{"/player_friend", Type::List}}},
      {"/player_name",
       false,
       R"({"id":"$device","username":"Ana Lucia"})",
       {{"/player", Type::Player}}},
      {"/player_share",
       false,
       R"({"id":"$device","share_type":"facebook_reward","facebook_data":{"name":"Ana","email":"a@b.cd"}})",
       {{"/player", Type::Player}}},
      {"/player_email",
       false,
       R"({"id":"$device","email":"ana@example.org","email_opt_out":false})",
       {{"/player", Type::Player}, {"/player/email_reward", Type::Whole}}},
      {"/player_rate", false, R"({"id":"$device"})", {{"/player", Type::Player}}},
      {"/welcome_reward",
       false,
       R"({"id":"$device","reward_code":"WELCOME"})",
       {{"/player", Type::Player},
        {"/welcome_award/credit_award", Type::Whole},
        {"/welcome_award/gem_award", Type::Whole},
        {"/welcome_award/boost_award", Type::Whole}}},
      {"/notification_list",
       false,
       R"({"id":"$device"})",
       {{"/player", Type::Player},
        {"/notification", Type::List},
        {"/notification/0/type", Type::Text},
        {"/notification/0/data", Type::Text}}},
      {"/bonus_time",
       false,
       R"({"id":"$device"})",
       {{"/time_total", Type::Whole}, {"/time_remaining", Type::Whole}}},
      {"/bonus_collect",
       false,
       R"({"id":"$device"})",
       {{"/collected", Type::Bool},
        {"/credit", Type::Whole},
        {"/gem", Type::Whole},
        {"/time_total", Type::Whole}}},
      {"/achievement_list", false, R"({"id":"$device"})", {{"/achievement_list", Type::List}}},
      {"/achievement_collect",
       false,
       R"({"id":"$device","id_achievement":1})",
       {{"/player", Type::Player}, {"/player_achievement", Type::List}}},
      {"/friend_add",
       false,
       R"({"id":"$device","code":"NOSUCHCODE","abe8dade":"$check"})",
       {{"/friend_add", Type::Text}, {"/player_friend", Type::List}, {"/player", Type::Player}}},
      {"/competition_time", false, R"({"id":"$device"})", {{"/time_remaining", Type::Whole}}},
      {"/competition_result",
       false,
       R"({"id":"$device"})",
       {{"/player", Type::Player}, {"/player/credit_played", Type::Whole}, {"/list", Type::List}}},
      {"/competition_result_ingame",
       false,
       R"({"id":"$device"})",
       {{"/player/id", Type::Text}, {"/player/credit_played", Type::Whole}, {"/list", Type::List}}},
      {"/boost_activate", false, R"({"id":"$device"})", {{"/player", Type::Player}}},
      {"/boost_update", false, R"({"id":"$device","key":"$update"})", {{"/player", Type::Player}}},
      {"/boost_update", false, R"({"id":"$device","key":"$reset"})", {{"/player", Type::Player}}},
      {"/game_list", false, R"({"id":"$device"})", {{"/game_list/slot", Type::List}}},
      {"/store_open_event", false, R"({"id":"$device","location":"lobby"})", {}},
      {"/wheel_round",
       false,
       R"({"id":"$player"})",
       {{"/offer_round", Type::Bool},
        {"/server_token", Type::Text},
        {"/round_index", Type::Whole},
        {"/multiplier", Type::Whole},
        {"/win_level", Type::Whole},
        {"/slice_count", Type::Whole},
        {"/table", Type::List},
        {"/table/9/award_type", Type::Text},
        {"/table/9/award_value", Type::Whole},
        {"/slice_index", Type::Whole},
        {"/next_round", Type::Bool},
        {"/next_poll_time", Type::Whole}}},
      {"/session/start", false, R"({"id":"$device","id_game":0})", {{"/id_session", Type::Whole}}},
      {"/session/end", false, R"({"id":"$device","id_game":0})", {}},
      {"/ping", true, "", {}},
      {"/health_check",
       true,
       "",
       {{"/result/version", Type::Text},
        {"/result/hostname", Type::Text},
        {"/result/uptime", Type::Whole},
        {"/result/freemem", Type::Whole},
        {"/result/totalmem", Type::Whole},
        {"/result/load", Type::List},
        {"/result/load/2", Type::Number}}},
      {"/hash_list", true, "", {}},
  };
  return table;
}

// Adds nothing to the fixture but gives these tests a suite name of their own. GoogleTest builds a
// new fixture object for each test, so members set in one are not carried to the next.
class RepliesTest : public ServerTest {};

// Runs the whole table against one server. A failed ASSERT ends the test, so rows after it are not
// tried, while a wrong type is only noted and the walk goes on.
TEST_F(RepliesTest, EveryOperationRepliesWithTheFieldsItsCallersRead) {
  const std::string device = "device-replies";
  // This call comes before the table because its reply supplies the player id for "$player", which
  // the "/wheel_round" row sends in place of the device id.
  const json first = call("/client", {{"id", device}, {"country", "us"}});
  // Queues a notification for the device so that the "/notification/0" pointers have an entry to
  // find.
  call("/_control/notification",
       {{"id", device}, {"type", "general"}, {"data", {{"title", "Hi"}, {"message", "Hello"}}}});
  // The check and boost keys are read from the fixture's guard, so the table need not hold fixed
  // copies that could drift from it.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"$device", device},
      {"$player", first["player"]["id"].get<std::string>()},
      {"$check", guard_.friend_check},
      {"$update", guard_.boost_update},
      {"$reset", guard_.boost_reset}};

  for (const Case& c : cases()) {
    const std::string body = fill(c.body, values);
    // Names the row and its filled body in every failure below, which would otherwise show only
    // the shared source line.
    SCOPED_TRACE(std::string(c.path) + " " + body);
    const Reply reply = c.get ? get(c.path) : post_text(c.path, body);
    ASSERT_EQ(reply.status, 200) << reply.body;
    ASSERT_EQ(reply.code(), "success") << reply.body;
    for (const Field& f : c.fields) {
      const json::json_pointer pointer(f.pointer);
      // Presence has to be settled before the lookup that follows: operator[] on constant JSON
      // must not be given a pointer to a missing member.
      ASSERT_TRUE(reply.data.contains(pointer)) << "missing " << f.pointer << " in " << reply.body;
      const json& value = reply.data[pointer];
      EXPECT_TRUE(has_type(value, f.type)) << f.pointer << " is " << value;
      // A player gets a second, deeper check, so each row that returns one is held to the same
      // full set of fields.
      if (f.type == Type::Player) expect_full_player(value);
    }
  }
}

// Compares the list with the expected titles in both directions: first each expected title must be
// found with its fields, then each listed game must be an expected one. Adding or removing a title
// therefore means changing the map here too.
TEST_F(RepliesTest, GameListHoldsEveryRoutedTitleWithItsEngineFields) {
  const json games = call("/client", {{"id", "games"}, {"country", "de"}})["game_list"];
  const std::map<std::string, std::vector<std::string>> routed = {
      {"slot",
       {"bayrunner", "pelmora", "meadowslots", "grimparty", "sandvault", "jollyorchard",
        "nightheist"}},
      {"keno", {"orbitkeno", "flintkeno", "tesskeno"}},
      {"card", {"twentyonestandard", "jacksorbetter"}},
      {"bingo_latin", {"partyhall"}}};
  // Declared outside both loops, so an id must be unique across all game types and not just within
  // one.
  std::set<std::int64_t> ids;
  for (const auto& [type, titles] : routed) {
    for (const auto& title : titles) {
      SCOPED_TRACE(title);
      const auto& list = games[type];
      const auto it = std::find_if(list.begin(), list.end(),
                                   [&](const json& g) { return g["index"] == title; });
      // Stops before the iterator is dereferenced, since a title that was not found leaves it at
      // the end of the list.
      ASSERT_NE(it, list.end());
      const json& g = *it;
      // insert returns false in its second member when the id was already in the set, which is how
      // a duplicate shows.
      EXPECT_TRUE(ids.insert(g["id"].get<std::int64_t>()).second) << "duplicate game id";
      EXPECT_EQ(g["type"], type);
      EXPECT_TRUE(g["title"].is_string());
      EXPECT_TRUE(g["version"].is_string());
      EXPECT_TRUE(g["level_required"].is_number_integer());
      EXPECT_EQ(g["enabled"]["mobile"], true);
      EXPECT_TRUE(g["display"]["mobile"].is_boolean());
      // The other types have no reels, so the checks below are for slots alone.
      if (type != "slot") continue;
      // The reel strips and lines must fit the window the engines draw.
      const int rows = g["reel_row_count"].get<int>();
      const int lines = g["line_count"].get<int>();
      EXPECT_EQ(g["reel_column_count"], 5);
      EXPECT_TRUE(rows == 3 || rows == 4);
      EXPECT_GE(lines, 1);
      EXPECT_LE(lines, 25);
      // Each line that can be staked needs its own path, so the count and the list must agree
      // exactly. The cast avoids comparing signed with unsigned.
      ASSERT_EQ(g["payline_list"].size(), static_cast<std::size_t>(lines));
      for (const auto& line : g["payline_list"]) {
        ASSERT_EQ(line.size(), 5u);
        for (int reel = 0; reel < 5; ++reel) {
          const int cell = line[reel].get<int>();
          EXPECT_EQ(cell % 5, reel) << "a line passes each reel once, left to right";
          // With 3 rows the highest cell is 14, with 4 rows it is 19.
          EXPECT_LT(cell, rows * 5);
        }
      }
      // This title's reel_list is one level deeper, a list of strip sets, and its first set is the
      // one checked. Both arms refer to existing JSON, so nothing is copied.
      const json& strips = title == "jollyorchard" ? g["reel_list"][0] : g["reel_list"];
      ASSERT_EQ(strips.size(), 5u);
      const std::size_t symbols = g["symbol_list"].size();
      for (const auto& strip : strips) {
        EXPECT_GE(strip.size(), 5u);
        // Strip entries are indexes into symbol_list, so with 9 symbols the highest allowed is 8.
        for (const auto& s : strip) EXPECT_LT(s.get<std::size_t>(), symbols);
      }
      for (const auto& s : g["symbol_list"]) {
        EXPECT_TRUE(s["display"].is_string());
        EXPECT_EQ(s["distribution"].size(), 5u);
      }
    }
  }
  // Nothing else is listed: every title the server offers has an engine on the client.
  for (const auto& [type, list] : games.items()) {
    // Must stop the test for an unknown type, because routed.at below would throw on it.
    ASSERT_TRUE(routed.count(type)) << type;
    for (const auto& g : list) {
      const auto& titles = routed.at(type);
      EXPECT_NE(std::find(titles.begin(), titles.end(), g["index"].get<std::string>()),
                titles.end())
          << g["index"];
    }
  }
}

// Looks for 11 keys in each of three stores, 33 in all, such as "apple-package.1". Further
// products in the list do not fail the test.
TEST_F(RepliesTest, ProductsCoverAllThreeStoresWithTheKeysTheStoreDialogsUse) {
  const json products = call("/client", {{"id", "shop"}, {"country", "us"}})["product_list"];
  for (const std::string store : {"apple", "google", "amazon"}) {
    // Starts empty for each store, so a key filed under the wrong store is not counted.
    std::set<std::string> keys;
    for (const auto& p : products)
      if (p["store"] == store) keys.insert(p["key"].get<std::string>());
    for (const std::string name : {"package.1", "package.2", "package.3", "package.4", "booster.1",
                                   "booster.2", "booster.3", "booster.4", "boost", "50", "100"})
      EXPECT_TRUE(keys.count(store + "-" + name)) << store << "-" << name;
  }
}

TEST_F(RepliesTest, DisabledAccountIsReportedAsABooleanTrue) {
  set_player("banned", {{"disabled", true}});
  const json reply = call("/client", {{"id", "banned"}, {"country", "us"}});
  // JSON equality compares the type as well, so a 1 or the text "true" would fail here.
  EXPECT_EQ(reply["player"]["disabled"], json(true));
}

// Device b is seen between the two calls for device a, so a server that simply handed back its
// latest player would be caught.
TEST_F(RepliesTest, NewDeviceGetsNewPlayerAndKnownDeviceKeepsIt) {
  const json a1 = call("/client", {{"id", "device-a"}, {"country", "us"}})["player"];
  const json b = call("/client", {{"id", "device-b"}, {"country", "us"}})["player"];
  const json a2 = call("/client", {{"id", "device-a"}, {"country", "us"}})["player"];
  EXPECT_NE(a1["id"], b["id"]);
  EXPECT_NE(a1["code"], b["code"]);
  EXPECT_EQ(a1["id"], a2["id"]);
  // The count includes the call that creates the player, so it starts at 1 and not 0.
  EXPECT_EQ(a1["loginCount"], 1);
  EXPECT_EQ(a2["loginCount"], 2);
  EXPECT_EQ(a1["username"], "");
  // This and the checks around it pin the starting state of a new player; changing the server's
  // starting values means changing them here.
  EXPECT_EQ(a1["credits"], 25000);
  EXPECT_EQ(a1["level"], 1);
  EXPECT_EQ(a1["boost_active"], 0);
}

// Changes a name, a balance and a timer, restarts the server, and reads all three back through
// ordinary calls.
TEST_F(RepliesTest, StateSurvivesARestartOnTheSameDatabaseFile) {
  const std::string device = "device-persist";
  const json before = call("/client", {{"id", device}, {"country", "us"}})["player"];
  call("/player_name", {{"id", device}, {"username", "Persisted"}});
  const json collected = call("/bonus_collect", {{"id", device}});
  // Has to hold before going on, since the expected balance below adds the collected credit.
  ASSERT_EQ(collected["collected"], true);

  restart();
  const json after = call("/client", {{"id", device}, {"country", "us"}})["player"];
  EXPECT_EQ(after["id"], before["id"]);
  EXPECT_EQ(after["code"], before["code"]);
  EXPECT_EQ(after["username"], "Persisted");
  // Worked from the first reply and the bonus: 25000 at the start and a bonus of, say, 500 must
  // read 25500 after the restart.
  EXPECT_EQ(after["credits"],
            before["credits"].get<std::int64_t>() + collected["credit"].get<std::int64_t>());
  // Only the two "/client" calls count as logins; the rename and the bonus between them do not.
  EXPECT_EQ(after["loginCount"], 2);
  EXPECT_EQ(call("/bonus_collect", {{"id", device}})["collected"], false) << "bonus clock kept";

  // The struct keyword is needed because stat is also the name of the function called next.
  struct stat info {};
  ASSERT_EQ(::stat(dir_.file("devserver.sqlite").c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permissions: 0100600 & 0777 is 0600, readable
  // and writable by the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600);
}

}  // namespace
}  // namespace devserver::test
