// Every game-server method: its path, HTTP method and exact request body.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "parameter.hpp"
#include "platform/device.hpp"
#include "platform/display.hpp"
#include "platform/net.hpp"
#include "platform/runtime.hpp"
#include "util/apiClient.hpp"

namespace {

namespace http = platform::http;
namespace api = app::util::apiClient;
using nlohmann::json;
using platform::runtime;

// Runs a table of client calls against an in-process server and compares what each one sends with
// a written-out expectation. A row holds a callable, the HTTP method, the path and the JSON body;
// the fixture fixes the clock, the parameters, the device and the purchase key so that those
// bodies are the same on every run. The main test walks the rows with one client, clearing the
// recorded requests between them, and finally counts the distinct methods and paths. A second test
// puts the normal key source back and checks the keys and hashes of purchases.
struct MethodCase {
  // Text up to the first space is the method's name and anything after it describes the variant.
  // The count of distinct methods depends on this form, so a new variant must keep the method name
  // as its first word.
  const char* name;
  // Takes only a success callback, so a failed request shows up as a success count of 0 rather
  // than as an error.
  std::function<void(const api::Client&, api::Success)> call;
  const char* http_method;  // nullptr: nothing is sent
  // Joined directly to the base address, so it starts with a slash. It is null when nothing is
  // sent, and the test must leave the row before it reads this field.
  const char* path;
  json body;  // null for GET
};

class Methods : public app_test::AppTest {
 protected:
  void SetUp() override {
    // Has to be in place before any request is made: replies are delivered when a test advances
    // this clock, which keeps the callbacks inside the test's own control.
    runtime().use_virtual_clock();
    net_ = &http::use_in_process_backend();
    // Answers every path with the success code, so a wrong path still gets a reply and is caught
    // by comparing the address, not by a lost callback.
    net_->route_any(
        [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
    // These values reappear in the expected bodies: store and version in /client, the migrate,
    // award and boost keys in their own calls, and requestSalt only inside the purchase hash.
    // Changing one here means changing the matching row as well.
    auto& p = app::parameter();
    p.url = "https://game.example.test";
    p.store = "google";
    p.version = "5.0.8";
    p.migrate_key = "migrate-key-0000000000000000000a";
    p.email_award_key = "email-award-key-0000000000000000";
    p.boost_reset = "boostreset0000000000000000000000";
    p.boost_update = "boostupdate000000000000000000000";
    p.requestSalt = "0123456789abc";
    // The /client row expects the model as "device" and the system version as "version", while the
    // game's own version from the parameters goes out as "app". The two versions differ here, so
    // swapping them would fail.
    platform::device::DeviceOptions d;
    d.platform = platform::device::Platform::Android;
    d.model = "Pixel 7";
    d.os_version = "14";
    d.device_id = "dev-1";
    platform::device::configure(d);
    // A fixed key lets the purchase row carry a literal hash. The value is above 2147483647, so it
    // also shows that the key is not cut to a signed 32-bit number on its way into the body.
    api::set_purchase_key_source([] { return std::int64_t{4242424242}; });
  }
  // The key source and the device options are set through free functions and outlive the fixture
  // object, so they are put back here; otherwise a later test would inherit the fixed key or this
  // device. An empty source brings back the client's own key choice.
  void TearDown() override {
    api::set_purchase_key_source({});
    platform::device::configure({});
    http::shutdown();
    platform::stage().clear();
  }
  http::InProcessBackend& net() { return *net_; }

 private:
  // Not owned by the fixture. It points at the backend that SetUp installs, and tests use it only
  // before TearDown shuts the network down.
  http::InProcessBackend* net_ = nullptr;
};

const std::string kId = "dev-1";

// Builds the whole table anew and returns it by value. The rows that use a prepared body capture a
// copy of it, because the local objects are gone by the time the test runs the callables.
std::vector<MethodCase> cases() {
  using C = const api::Client&;
  using S = api::Success;
  // What a caller hands over for a purchase: it has neither key nor hash, since the client adds
  // both.
  const json purchase_body{
      {"id", kId},         {"id_product", "google.package.1"}, {"app", "brimvalecasino"},
      {"store", "google"}, {"transaction", "receipt-text"},    {"signature", "sig"}};
  // The expected body starts as a copy of the caller's, so the row also proves that the fields
  // handed over come through unchanged.
  json purchase_sent = purchase_body;
  purchase_sent["key"] = 4242424242LL;
  // md5("0123456789abc" + "dev-1" + "google.package.1" + "4242424242")
  purchase_sent["hash"] = "6ed76a3acce7d356cf5a2185c734d555";
  // Passed through as it is. The empty phone and the product id 0 are there to show that blank and
  // zero values are sent, not left out.
  const json redeem{{"id", kId},        {"id_reward", 3},         {"first_name", "Ada"},
                    {"last_name", "L"}, {"address", "1 Rd"},      {"state", "CA"},
                    {"city", "X"},      {"zip", "90000"},         {"email", "a@b.test"},
                    {"phone", ""},      {"delivery_option", "1"}, {"id_product", 0}};
  // Holds a record inside a record, which must arrive nested and not as text.
  const json share{{"id", kId}, {"share_type", "level_up"}, {"facebook_data", {{"name", "Ada"}}}};
  const json error_body{{"id", kId}, {"version", "5.0.8"}, {"message", "User account is disabled"}};

  // Optional arguments come in pairs of rows: std::nullopt leaves the field out, while an empty
  // text or an empty list is sent as such. For example, reelstop_option is missing in the first
  // drovel_slot_play row and "" in the later one, and held_indexes is missing for a deal but []
  // for a draw that holds none. The two boost rows share one path and differ only in their key.
  return {
      {"client",
       [](C c, S s) { c.client(kId, "us", s); },
       "POST",
       "/client",
       {{"id", kId},
        {"country", "us"},
        {"device", "Pixel 7"},
        {"platform", "Android"},
        {"version", "14"},
        {"store", "google"},
        {"app", "5.0.8"}}},
      {"client_update",
       [](C c, S s) { c.client_update(kId, s); },
       "POST",
       "/client_update",
       {{"id", kId}}},
      {"client_error", [error_body](C c, S s) { c.client_error(error_body, s); }, "POST",
       "/client_error", error_body},
      {"player", [](C c, S s) { c.player(kId, s); }, "POST", "/player", {{"id", kId}}},
      {"player_migrate",
       [](C c, S s) { c.player_migrate("old-id", kId, s); },
       "POST",
       "/player_migrate",
       {{"id_saved", "old-id"}, {"id_new", kId}, {"key", "migrate-key-0000000000000000000a"}}},
      {"player_achievement",
       [](C c, S s) { c.player_achievement(kId, s); },
       "POST",
       "/player_achievement",
       {{"id", kId}}},
      {"player_friend",
       [](C c, S s) { c.player_friend(kId, s); },
       "POST",
       "/player_friend",
       {{"id", kId}}},
      {"player_name",
       [](C c, S s) { c.player_name(kId, "Ada", s); },
       "POST",
       "/player_name",
       {{"id", kId}, {"username", "Ada"}}},
      {"player_share", [share](C c, S s) { c.player_share(share, s); }, "POST", "/player_share",
       share},
      {"player_email with award",
       [](C c, S s) { c.player_email(kId, "a@b.test", false, true, s); },
       "POST",
       "/player_email",
       {{"id", kId},
        {"email", "a@b.test"},
        {"email_opt_out", false},
        {"award_key", "email-award-key-0000000000000000"}}},
      {"player_email without award",
       [](C c, S s) { c.player_email(kId, "a@b.test", true, false, s); },
       "POST",
       "/player_email",
       {{"id", kId}, {"email", "a@b.test"}, {"email_opt_out", true}}},
      {"player_rate",
       [](C c, S s) { c.player_rate(kId, s); },
       "POST",
       "/player_rate",
       {{"id", kId}}},
      {"welcome_reward",
       [](C c, S s) { c.welcome_reward(kId, "WELCOME1", s); },
       "POST",
       "/welcome_reward",
       {{"id", kId}, {"reward_code", "WELCOME1"}}},
      {"promotions", [](C c, S s) { c.promotions(kId, "us", s); }, nullptr, nullptr, nullptr},
      {"notification_list",
       [](C c, S s) { c.notification_list(kId, s); },
       "POST",
       "/notification_list",
       {{"id", kId}}},
      {"bonus_time", [](C c, S s) { c.bonus_time(kId, s); }, "POST", "/bonus_time", {{"id", kId}}},
      {"bonus_collect",
       [](C c, S s) { c.bonus_collect(kId, s); },
       "POST",
       "/bonus_collect",
       {{"id", kId}}},
      {"achievement_list",
       [](C c, S s) { c.achievement_list(kId, s); },
       "POST",
       "/achievement_list",
       {{"id", kId}}},
      {"achievement_collect",
       [](C c, S s) { c.achievement_collect(kId, 12, s); },
       "POST",
       "/achievement_collect",
       {{"id", kId}, {"id_achievement", 12}}},
      {"friend_add",
       [](C c, S s) { c.friend_add(kId, "AbC12", "cde48537", s); },
       "POST",
       "/friend_add",
       {{"id", kId}, {"code", "AbC12"}, {"abe8dade", "cde48537"}}},
      {"competition_time",
       [](C c, S s) { c.competition_time(kId, s); },
       "POST",
       "/competition_time",
       {{"id", kId}}},
      {"competition_result",
       [](C c, S s) { c.competition_result(kId, s); },
       "POST",
       "/competition_result",
       {{"id", kId}}},
      {"competition_result_ingame",
       [](C c, S s) { c.competition_result_ingame(kId, s); },
       "POST",
       "/competition_result_ingame",
       {{"id", kId}}},
      {"boost_activate",
       [](C c, S s) { c.boost_activate(kId, s); },
       "POST",
       "/boost_activate",
       {{"id", kId}}},
      {"boost_reset",
       [](C c, S s) { c.boost_reset(kId, s); },
       "POST",
       "/boost_update",
       {{"id", kId}, {"key", "boostreset0000000000000000000000"}}},
      {"boost_update",
       [](C c, S s) { c.boost_update(kId, s); },
       "POST",
       "/boost_update",
       {{"id", kId}, {"key", "boostupdate000000000000000000000"}}},
      {"game_list", [](C c, S s) { c.game_list(kId, s); }, "POST", "/game_list", {{"id", kId}}},
      {"purchase_complete", [purchase_body](C c, S s) { c.purchase_complete(purchase_body, s); },
       "POST", "/purchase_complete", purchase_sent},
      {"store_open_event",
       [](C c, S s) { c.store_open_event(kId, "lobby", s); },
       "POST",
       "/store_open_event",
       {{"id", kId}, {"location", "lobby"}}},
      {"reward_redeem", [redeem](C c, S s) { c.reward_redeem(redeem, s); }, "POST",
       "/reward_redeem", redeem},
      // The callers pass the player record's id here.
      {"wheel_round",
       [](C c, S s) { c.wheel_round("player-77", s); },
       "POST",
       "/wheel_round",
       {{"id", "player-77"}}},
      {"wheel_complete",
       [](C c, S s) { c.wheel_complete(kId, 2, "tok", s); },
       "POST",
       "/wheel_complete",
       {{"id", kId}, {"round", 2}, {"token", "tok"}}},
      {"vorlanbox_play",
       [](C c, S s) { c.vorlanbox_play(kId, s); },
       "POST",
       "/vorlanbox_play",
       {{"id", kId}}},
      {"slot_play",
       [](C c, S s) { c.slot_play(kId, 7, 250, 25, s); },
       "POST",
       "/slot_play",
       {{"id", kId}, {"id_game", 7}, {"line_bet", 250}, {"lines", 25}}},
      {"drovel_slot_play first of a run",
       [](C c, S s) { c.drovel_slot_play(kId, 9, 100, 30, std::nullopt, s); },
       "POST",
       "/drovel_slot_play",
       {{"id", kId}, {"id_game", 9}, {"line_bet", 100}, {"lines", 30}}},
      {"drovel_slot_play later",
       [](C c, S s) { c.drovel_slot_play(kId, 9, 100, 30, "", s); },
       "POST",
       "/drovel_slot_play",
       {{"id", kId}, {"id_game", 9}, {"line_bet", 100}, {"lines", 30}, {"reelstop_option", ""}}},
      {"keno_play",
       [](C c, S s) {
         // The picks must arrive as a JSON array in the order given, here [2,17,40].
         c.keno_play(kId, 4, 3, {2, 17, 40}, s);
       },
       "POST",
       "/keno_play",
       {{"id", kId}, {"id_game", 4}, {"bet_index", 3}, {"pick_list", json::array({2, 17, 40})}}},
      {"blackjack_play",
       [](C c, S s) { c.blackjack_play(kId, 5, "bet_double", 4, s); },
       "POST",
       "/blackjack_play",
       {{"id", kId}, {"id_game", 5}, {"action", "bet_double"}, {"bet_index", 4}}},
      {"hilo_round",
       [](C c, S s) { c.hilo_round(kId, 11, 2, 3, s); },
       "POST",
       "/hilo_round",
       {{"id", kId}, {"index", 11}, {"choice", 2}, {"round", 3}}},
      {"hilo_complete",
       [](C c, S s) { c.hilo_complete(kId, 5, s); },
       "POST",
       "/hilo_complete",
       {{"id", kId}, {"round", 5}}},
      {"jacksorbetter_play deal",
       [](C c, S s) { c.jacksorbetter_play(kId, 6, "deal", 5, std::nullopt, s); },
       "POST",
       "/jacksorbetter_play",
       {{"id", kId}, {"id_game", 6}, {"action", "deal"}, {"bet_index", 5}}},
      {"jacksorbetter_play draw holding none",
       [](C c, S s) { c.jacksorbetter_play(kId, 6, "draw", 5, std::vector<std::int64_t>{}, s); },
       "POST",
       "/jacksorbetter_play",
       {{"id", kId},
        {"id_game", 6},
        {"action", "draw"},
        {"bet_index", 5},
        {"held_indexes", json::array()}}},
      {"jacksorbetter_play draw",
       [](C c, S s) {
         // Third variant of this call: a list with entries, next to the missing list of the deal
         // and the empty one of the draw holding none.
         c.jacksorbetter_play(kId, 6, "draw", 5, std::vector<std::int64_t>{1, 4}, s);
       },
       "POST",
       "/jacksorbetter_play",
       {{"id", kId},
        {"id_game", 6},
        {"action", "draw"},
        {"bet_index", 5},
        {"held_indexes", json::array({1, 4})}}},
      {"bingo_latin_play opening",
       [](C c, S s) { c.bingo_latin_play(kId, 8, "game", 1, 0, s); },
       "POST",
       "/bingo_latin_play",
       {{"id", kId}, {"id_game", 8}, {"action", "game"}, {"bet_index", 1}, {"card_play", 0}}},
      {"bingo_latin_play later",
       [](C c, S s) { c.bingo_latin_play(kId, 8, "play", 2, std::nullopt, s); },
       "POST",
       "/bingo_latin_play",
       {{"id", kId}, {"id_game", 8}, {"action", "play"}, {"bet_index", 2}}},
      {"ping", [](C c, S s) { c.ping(s); }, "GET", "/ping", nullptr},
      {"health_check", [](C c, S s) { c.health_check(s); }, "GET", "/health_check", nullptr},
      {"hash_list", [](C c, S s) { c.hash_list(s); }, "GET", "/hash_list", nullptr},
      {"session_start",
       [](C c, S s) { c.session_start(kId, 0, s); },
       "POST",
       "/session/start",
       {{"id", kId}, {"id_game", 0}}},
      {"session_end with a session",
       [](C c, S s) { c.session_end(kId, 7, 314, s); },
       "POST",
       "/session/end",
       {{"id", kId}, {"id_game", 7}, {"id_session", 314}}},
      {"session_end before any session",
       [](C c, S s) { c.session_end(kId, 0, std::nullopt, s); },
       "POST",
       "/session/end",
       {{"id", kId}, {"id_game", 0}}},
      {"gamble_begin",
       [](C c, S s) { c.gamble_begin(kId, 1, s); },
       "POST",
       "/gamble/begin",
       {{"id", kId}, {"round", 1}}},
      {"gamble_round",
       [](C c, S s) { c.gamble_round(kId, 1, 3, s); },
       "POST",
       "/gamble/round",
       {{"id", kId}, {"round", 1}, {"choice", 3}}},
      {"red_and_black_play",
       [](C c, S s) { c.red_and_black_play(kId, 2, "red", s); },
       "POST",
       "/the-red-and-the-black/play",
       {{"id", kId}, {"round", 2}, {"choice", "red"}}},
  };
}

TEST_F(Methods, EachSendsItsPathMethodAndExactBody) {
  const api::Client client;
  std::set<std::string> methods_seen;
  std::set<std::string> paths_seen;
  // A row that fails an ASSERT ends the whole test, so later rows are not run and the counts at
  // the end are not reached.
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    // Cuts the name at the first space: "player_email with award" gives "player_email". Without a
    // space find() returns npos and substr() keeps the whole name. The row is counted before the
    // call, so a method that sends nothing is counted too.
    methods_seen.insert(std::string(c.name).substr(0, std::string(c.name).find(' ')));
    // Without this the list would still hold the previous row's request, and both the size check
    // and the index 0 below would be wrong.
    net().clear_requests();
    int successes = 0;
    // The callback refers to a counter that lives only for this turn of the loop, so the reply has
    // to be delivered by the advance below, before the turn ends.
    c.call(client, [&successes](const json&) { ++successes; });
    // Moves no time but lets the waiting reply through, so a call that needed a delay or a resend
    // would not have its success counted.
    runtime().advance(0);
    // For promotions both halves matter: no request goes out and the success callback stays
    // silent. The path pointer is null here, so the row must end before it is used.
    if (!c.http_method) {
      EXPECT_TRUE(net().requests().empty());
      EXPECT_EQ(successes, 0);
      continue;
    }
    // Guards the index below, and also catches a call that sends its request twice.
    ASSERT_EQ(net().requests().size(), 1u);
    const auto& r = net().requests()[0];
    paths_seen.insert(r.path);
    EXPECT_EQ(r.method, c.http_method);
    EXPECT_EQ(r.url, std::string("https://game.example.test") + c.path);
    // A null body in the row stands for a GET, which must send an empty text and not the word
    // "null".
    if (c.body.is_null()) {
      EXPECT_EQ(r.body, "");
    } else {
      EXPECT_EQ(r.header("Content-Type"), "application/json");
      // Compares parsed values, so key order and spacing do not matter, but a missing field, an
      // additional one or a number sent as text fails.
      EXPECT_EQ(json::parse(r.body), c.body);
    }
    EXPECT_EQ(successes, 1);
  }
  // Variants count once, so six of the rows add nothing here. A new client method needs a row and
  // a higher number.
  EXPECT_EQ(methods_seen.size(), 48u);
  // Two fewer than the methods: promotions sends nothing, and boost_reset goes to the same path as
  // boost_update, so 48 - 1 - 1 = 46.
  EXPECT_EQ(paths_seen.size(), 46u);
}

TEST_F(Methods, PurchaseCompleteAddsARandomTenDigitKeyAndItsHash) {
  // Takes away the fixed source that SetUp installed, so the client has to choose the key itself.
  api::set_purchase_key_source({});
  const api::Client client;
  const json body{{"id", "dev-9"}, {"id_product", "apple.booster.2"}, {"app", "x"}};
  // The same body is sent twice, so the range and the hash are checked on two separately made
  // requests.
  client.purchase_complete(body, [](const json&) {});
  client.purchase_complete(body, [](const json&) {});
  runtime().advance(0);
  ASSERT_EQ(net().requests().size(), 2u);
  for (const auto& r : net().requests()) {
    const json sent = json::parse(r.body);
    // The key must be a JSON number. Were it sent as text, the typed read below would throw.
    ASSERT_TRUE(sent["key"].is_number_integer());
    const std::int64_t key = sent["key"].get<std::int64_t>();
    // From 1000000000 to 9999999999 every number has exactly ten digits, with no leading zero. The
    // upper part does not fit in 32 bits, hence the 64-bit read.
    EXPECT_GE(key, 1000000000LL);
    EXPECT_LE(key, 9999999999LL);
    // The hash is worked out again from the key that was really sent, so a body whose key and hash
    // came from two different draws would fail.
    EXPECT_EQ(sent["hash"], api::purchase_hash("0123456789abc", "dev-9", "apple.booster.2", key));
    EXPECT_EQ(sent["id_product"], "apple.booster.2");
  }
}

}  // namespace
