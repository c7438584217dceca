// Start-up, loading, routing and transition scenes on the in-process network.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "app/app_fixture.hpp"
#include "data.hpp"
#include "globals.hpp"
#include "parameter.hpp"
#include "platform/ads.hpp"
#include "platform/audio.hpp"
#include "platform/input.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "scene/common.hpp"
#include "scene/gameloading.hpp"
#include "scene/init.hpp"
#include "scene/lobby.hpp"
#include "scene/lobbyloading.hpp"
#include "scene/routing.hpp"
#include "scene/transition.hpp"
#include "support/harness.hpp"
#include "support/test_folder.hpp"
#include "util/event_process.hpp"

namespace {

using nlohmann::json;
using platform::http::RecordedRequest;
using platform::http::Reply;

constexpr const char* kDevice = "device-now";

// Parsing with exceptions turned off gives a discarded value for a malformed body instead of
// throwing from the parser.
json body_of(const RecordedRequest& r) {
  return json::parse(r.body, nullptr, false);
}

// A start-up reply with something to filter out. Each product key is listed for two stores, and
// one of the two events asks for level 99 while the player is at level 3. Only `disabled` varies
// between tests.
json client_reply(bool disabled = false) {
  return json{
      {"code", "success"},
      {"player",
       {{"id", "p-1"},
        {"credits", 12345},
        {"gems", 7},
        {"level", 3},
        {"disabled", disabled},
        {"lineBetChoices", {1, 2, 5}}}},
      {"player_achievement", json::array()},
      {"player_friend", json::array()},
      {"achievement_list", json::array()},
      {"game_list", {{"slot", {{{"id", 1}, {"index", "bayrunner"}, {"type", "slot"}}}}}},
      {"product_list",
       {{{"key", "package_1"}, {"id", "apple.p1"}, {"store", "apple"}},
        {{"key", "package_1"}, {"id", "amazon.p1"}, {"store", "amazon"}},
        {{"key", "package_2"}, {"id", "google.p2"}, {"store", "google"}},
        {{"key", "package_2"}, {"id", "amazon.p2"}, {"store", "amazon"}}}},
      {"reward_list", json::array()},
      {"promotion_text", "Hello"},
      {"configuration",
       {{"event_list",
         json::array({json{{"name", "email_award"}, {"type", "play"}, {"play_count", 5}},
                      json{{"name", "vip_only"}, {"activate", {{"level", 99}}}}})}}},
  };
}

// A scene that only records that it was entered.
class MarkerScene : public platform::Scene {};

// Sets up a whole app on the in-process network with default replies for each path. Tests replace
// single routes, then let `start` and `advance` carry the app through its scenes.
class StartupTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    folder_.emplace("bv-startup");
    dir_ = folder_->path();
    // Not the first run after install: the lobby unpacks no bundles here.
    platform::prefs::save(json{{"install_new", false}});
    auto& p = app::parameter();
    // A local address that serves as a placeholder: the routes below match on the path and answer
    // inside the process.
    p.url = "http://127.0.0.1:9";
    p.device_id = kDevice;
    // This product shows the country picker before it asks for the client data, so most tests must
    // call `pick` to get further. The home edition test swaps the product to skip that step.
    p.product = "brimvaleinternationalcasino";
    p.store = "amazon";
    p.country = "us";
    p.language = "english";
    // The table has to agree with `language` above. The German test relies on starting from
    // English to show that a pick changes the texts.
    p.locale = &app::locale::table("english");
    app::scene::init::register_scene();
    app::scene::lobbyloading::register_scene();
    app::scene::gameloading::register_scene();
    app::scene::transition::register_scene();
    app::scene::lobby::register_scene();
    net().route("POST", "/client",
                [](const RecordedRequest&) { return Reply::answer(client_reply().dump()); });
    net().route("POST", "/boost_update", [](const RecordedRequest&) {
      return Reply::answer(R"({"code":"success","player":{"boost_active":0}})");
    });
    // Answers whatever has no route of its own, so side requests made by the scenes succeed. The
    // specific routes still win, although this one is added last.
    net().route_any([](const RecordedRequest&) { return Reply::answer(R"({"code":"success"})"); });
  }

  void TearDown() override { folder_.reset(); }

  void start() { platform::scenes().goto_scene("scene.init"); }

  // Recognises flags by the start of their image path, so the count does not depend on which
  // countries are offered.
  std::vector<platform::ObjectPtr> flags() const {
    return find_all_if([](const platform::DisplayObject& o) {
      return o.source.rfind("assets/general/flag-", 0) == 0;
    });
  }

  void pick(const std::string& flag) {
    auto f = find_source("assets/general/flag-" + flag + ".png");
    ASSERT_TRUE(f) << dump();
    tap(*f);
  }

  app::Data* data() const { return app::data(); }
  std::string scene() const { return platform::scenes().current_scene_name(); }
  // A count and not a yes or no, because the point of several tests is that a second failure adds
  // no second bar.
  int retry_bars() const {
    return static_cast<int>(
        find_all_if([](const platform::DisplayObject& o) { return o.name == "retry_bar"; }).size());
  }

  // Keeps sounds from an earlier run alive, so that comparing addresses between two runs means
  // something.
  std::vector<platform::audio::SoundPtr> kept_;
  // Optional, so that the folder is made in `SetUp` and removed in `TearDown`, not at the mercy of
  // the fixture's constructor and destructor.
  std::optional<test_support::TestFolder> folder_;
  std::filesystem::path dir_;
};

// `stored` is the id left by an earlier run, empty on a first start. When `expect_client` is
// false, the start must stop at the retry bar before the picker.
struct MigrationCase {
  const char* name;
  std::optional<std::string> stored;
  bool migrate_ok;
  bool expect_migrate;
  std::string expect_stored_after;
  bool expect_client;
};
// Its name in test output.
void PrintTo(const MigrationCase& c, std::ostream* os) {
  *os << c.name;
}

class StartupMigration : public StartupTest, public ::testing::WithParamInterface<MigrationCase> {};

TEST_P(StartupMigration, OnlyWhenTheStoredIdDiffers) {
  const MigrationCase& c = GetParam();
  net().clear_requests();
  // A first start is written as an empty string, not as a missing key, so an empty id must count
  // as nothing to migrate.
  platform::prefs::save(json{{"device_id", c.stored ? json(*c.stored) : json("")}});
  bool ok = c.migrate_ok;
  net().route("POST", "/player_migrate", [ok](const RecordedRequest&) {
    return Reply::answer(ok ? R"({"code":"success"})" : R"({"code":"error"})");
  });
  // The id is stored before `/client` goes out.
  std::string stored_at_client;
  // Reads the stored id at the moment the request is handled. Reading it after the run could not
  // show whether it was saved before or after `/client` was sent.
  net().route("POST", "/client", [&](const RecordedRequest&) {
    auto v = platform::prefs::read("device_id");
    stored_at_client = v && v->is_string() ? v->get<std::string>() : "";
    return Reply::answer(client_reply().dump());
  });
  start();
  advance(500);
  auto migrations = net().requests_to("/player_migrate");
  ASSERT_EQ(migrations.size(), c.expect_migrate ? 1u : 0u);
  if (c.expect_migrate) {
    json b = body_of(migrations[0]);
    EXPECT_EQ(b["id_saved"], "device-old");
    EXPECT_EQ(b["id_new"], kDevice);
    EXPECT_EQ(b["key"], app::parameter().migrate_key);
    // The migration names its two ids explicitly. A plain `id` beside them would leave open which
    // player is meant.
    EXPECT_FALSE(b.contains("id"));
  }
  auto v = platform::prefs::read("device_id");
  // After a failed migration the old id must still be there. Since migration depends on the stored
  // id being different, the next start can then try again.
  EXPECT_EQ(v ? v->get<std::string>() : "", c.expect_stored_after);
  if (c.expect_client) {
    pick("germany");
    advance(100);
    EXPECT_EQ(stored_at_client, kDevice);
  } else {
    // The picker is held back until the migration is settled, so a failure shows one bar and no
    // flags.
    EXPECT_EQ(retry_bars(), 1);
    EXPECT_TRUE(flags().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupMigration,
    ::testing::Values(MigrationCase{"first start", std::nullopt, true, false, kDevice, true},
                      MigrationCase{"same id", std::string(kDevice), true, false, kDevice, true},
                      MigrationCase{"new id", std::string("device-old"), true, true, kDevice, true},
                      MigrationCase{"failed migration stores nothing", std::string("device-old"),
                                    false, true, "device-old", false}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "first start"
      // becomes "first_start". The cast is needed because `isalnum` is undefined for negative
      // character values.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(StartupTest, PickerShowsFifteenFlagsAndAGermanPickSwitchesTheLanguage) {
  start();
  advance(300);
  ASSERT_EQ(flags().size(), 15u) << dump();
  // Nothing may be asked before the pick, because the request carries the chosen country.
  EXPECT_TRUE(net().requests_to("/client").empty());
  pick("germany");
  advance(50);
  auto clients = net().requests_to("/client");
  ASSERT_EQ(clients.size(), 1u);
  EXPECT_EQ(body_of(clients[0])["id"], kDevice);
  EXPECT_EQ(body_of(clients[0])["country"], "de");
  EXPECT_EQ(app::parameter().language, "german");
  EXPECT_EQ(app::parameter().country, "de");
  EXPECT_EQ(data()->country, std::optional<std::string>("de"));
  // What is drawn after the pick is German.
  EXPECT_EQ(app::text_entry("CONNECTION_RETRY").text,
            app::locale::table("german").get("CONNECTION_RETRY").text);
  // Guards the check above: if both languages had the same text here, matching the German table
  // would prove nothing.
  EXPECT_NE(app::text_entry("CONNECTION_RETRY").text,
            app::locale::table("english").get("CONNECTION_RETRY").text);
  EXPECT_TRUE(flags().empty());
}

TEST_F(StartupTest, EveryCountryMapsToItsLanguage) {
  // Fifteen entries, as many as the picker shows. Several countries share a language, so the
  // mapping has to be checked per flag and not per language.
  const std::pair<const char*, const char*> expected[] = {
      {"germany", "german"},        {"austria", "german"},    {"southafrica", "english"},
      {"unitedkingdom", "english"}, {"canada", "english"},    {"peru", "spanish"},
      {"chile", "spanish"},         {"brazil", "portuguese"}, {"mexico", "spanish"},
      {"argentina", "spanish"},     {"japan", "japanese"},    {"india", "english"},
      {"singapore", "english"},     {"hongkong", "english"},  {"australia", "english"},
  };
  for (auto [flag, language] : expected) {
    const auto* c = app::scene::init::country_by_flag(flag);
    ASSERT_TRUE(c) << flag;
    EXPECT_EQ(c->language, language) << flag;
  }
  // An unknown flag gives a null pointer, which callers must check before they read the language.
  EXPECT_EQ(app::scene::init::country_by_flag("atlantis"), nullptr);
}

TEST_F(StartupTest, HomeEditionAsksAtOnceWithTheSettingsCountry) {
  // Must be set before `start`, as the product decides whether the picker is built at all. Without
  // a pick, the country stays the "us" from the settings.
  app::parameter().product = "brimvalecasino";
  start();
  advance(300);
  EXPECT_TRUE(flags().empty());
  auto clients = net().requests_to("/client");
  ASSERT_EQ(clients.size(), 1u);
  EXPECT_EQ(body_of(clients[0])["country"], "us");
}

TEST_F(StartupTest, ClientReplyFillsTheRecordAndKeepsOnlyThisStoresProducts) {
  start();
  advance(300);
  pick("unitedkingdom");
  advance(1000);
  auto d = data();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->player.credits, 12345);
  EXPECT_EQ(d->player.level, 3);
  EXPECT_EQ(d->promotion_text, "Hello");
  const json& products = *d->product_list;
  // Four rows become two. For "amazon", `package_1` must be the amazon row and not the apple one
  // listed before it, so the store filter has to come before the rows are keyed.
  ASSERT_EQ(products.size(), 2u) << products;
  EXPECT_EQ(products["package_1"]["id"], "amazon.p1");
  EXPECT_EQ(products["package_2"]["id"], "amazon.p2");
  // The second index is keyed by the store's product id and must be filtered in the same way, or
  // another store's product could still be found through it.
  EXPECT_TRUE(d->product_list_by_id->contains("amazon.p2"));
  EXPECT_FALSE(d->product_list_by_id->contains("apple.p1"));
  EXPECT_EQ(d->game_list->at("slot").size(), 1u);
  // The server events that apply to this player are kept for the run.
  ASSERT_TRUE(d->event_process);
  // The `vip_only` event needs level 99 and the player has 3, so it is dropped. `email_award`
  // names no level and stays.
  ASSERT_EQ(d->event_process->events().size(), 1u);
  EXPECT_EQ(d->event_process->events()[0]["name"], "email_award");
  // Through the lobby loading into the lobby, which took the start-up flag.
  EXPECT_EQ(scene(), "scene.lobby");
  EXPECT_FALSE(d->startup);
  EXPECT_EQ(d->scene, app::SceneRef(app::Parameter::typeLobby));
  EXPECT_TRUE(app::hudView());
}

TEST_F(StartupTest, LobbyLoadingLoadsTheFourSharedSoundsAnewOnEveryRun) {
  app::Data* d = &app().make_data();
  std::vector<const platform::audio::Sound*> first;
  // The first round records the sound objects and the second compares against them. Equal names
  // with different addresses show that the files were loaded again.
  for (int run = 0; run < 2; ++run) {
    platform::scenes().goto_scene("scene.lobbyloading", {.params = std::any(d)});
    advance(600);
    EXPECT_EQ(scene(), "scene.lobby");
    const app::SharedSounds& a = d->audio;
    ASSERT_TRUE(a.lobby_load && a.casino_ambiance && a.dialog_award && a.button_press);
    EXPECT_EQ(a.lobby_load->name(), "assets/general/lobby_load.mp3");
    EXPECT_EQ(a.casino_ambiance->name(), "assets/general/casino_ambiance.mp3");
    EXPECT_EQ(a.dialog_award->name(), "assets/general/dialog_award.mp3");
    EXPECT_EQ(a.button_press->name(), "assets/general/button_press.mp3");
    if (run == 0) {
      first = {a.lobby_load.get(), a.button_press.get()};
      // Keep the first run's sounds alive so that new ones cannot reuse their addresses.
      kept_ = {a.lobby_load, a.button_press};
    } else {
      EXPECT_NE(a.lobby_load.get(), first[0]);
      EXPECT_NE(a.button_press.get(), first[1]);
    }
  }
}

TEST_F(StartupTest, DisabledAccountReportsShowsTheNoticeAndStillReachesTheLobbyLoading) {
  net().route("POST", "/client",
              [](const RecordedRequest&) { return Reply::answer(client_reply(true).dump()); });
  std::vector<std::string> scenes_seen;
  start();
  advance(300);
  pick("canada");
  advance(1000);
  auto errors = net().requests_to("/client_error");
  // At least one, as the notice does not promise that nothing else is reported. The disabled
  // account must be the first report.
  ASSERT_GE(errors.size(), 1u);
  EXPECT_EQ(body_of(errors[0]), (json{{"id", kDevice},
                                      {"version", app::parameter().version},
                                      {"message", "User account is disabled"}}));
  EXPECT_EQ(scene(), "scene.lobby");
  // The notice sits in front of everything and takes the touch.
  auto& top = *platform::stage().top_layer();
  ASSERT_GT(top.num_children(), 0);
  auto target = touch_target({480, 320});
  ASSERT_TRUE(target);
  bool inside_top = false;
  // Walks up from the touched object to the root. Finding the top layer on the way proves that the
  // notice receives the touch and not the lobby beneath it.
  for (auto* o = target.get(); o; o = o->parent())
    if (o == &top) inside_top = true;
  EXPECT_TRUE(inside_top) << dump();
}

TEST_F(StartupTest, OneRetryBarHoweverManyFailuresAndATouchStartsAgain) {
  // Counts the requests as well as failing them, so the test can show that two really went out
  // before it checks for a single bar.
  int client_calls = 0;
  net().route("POST", "/client", [&](const RecordedRequest&) {
    ++client_calls;
    return Reply::answer(R"({"code":"error"})");
  });
  start();
  advance(300);
  // Two quick taps send two requests; both fail, one bar shows.
  auto f = find_source("assets/general/flag-japan.png");
  ASSERT_TRUE(f);
  tap(*f);
  // No time passes between the two taps, so the second lands before the first request has been
  // answered and the picker replaced.
  tap(*f);
  advance(500);
  EXPECT_EQ(client_calls, 2);
  EXPECT_EQ(retry_bars(), 1);
  // The bar's touch rebuilds the start-up scene: the picker shows again.
  auto bar = find_if([](const platform::DisplayObject& o) { return o.name == "retry_bar"; });
  ASSERT_TRUE(bar);
  tap({480, 320});
  advance(400);
  EXPECT_EQ(retry_bars(), 0);
  EXPECT_EQ(scene(), "scene.init");
  // The touch starts the scene over and does not just repeat the request: the picker is back and a
  // country has to be chosen again.
  EXPECT_EQ(flags().size(), 15u);
}

TEST_F(StartupTest, LifeCycleOpensAndClosesTheAppSession) {
  // The first session reply is late: a suspend before it names no session.
  net().route("POST", "/session/start", [](const RecordedRequest&) {
    // The suspend comes at about 10 and this reply at about 1000, so the first end request cannot
    // know the session id.
    return Reply::answer(R"({"code":"success","id_session":77})").after(1000);
  });
  app::onSystemEvent(platform::AppEvent{platform::AppEventKind::Start});
  advance(10);
  app::onSystemEvent(platform::AppEvent{platform::AppEventKind::Suspend});
  advance(10);
  auto starts = net().requests_to("/session/start");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(body_of(starts[0]), (json{{"id", kDevice}, {"id_game", 0}}));
  auto ends = net().requests_to("/session/end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(body_of(ends[0]), (json{{"id", kDevice}, {"id_game", 0}}));
  // Takes the clock past the late reply. Its id is kept even though a suspend came in between, so
  // the next end request names session 77.
  advance(1500);
  app::onSystemEvent(platform::AppEvent{platform::AppEventKind::Suspend});
  advance(10);
  ends = net().requests_to("/session/end");
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(body_of(ends[1]), (json{{"id", kDevice}, {"id_game", 0}, {"id_session", 77}}));
  // Resume opens a session again.
  app::onSystemEvent(platform::AppEvent{platform::AppEventKind::Resume});
  advance(10);
  // Two in all: the original start and the one made by the resume.
  EXPECT_EQ(net().requests_to("/session/start").size(), 2u);
}

TEST_F(StartupTest, UnhandledErrorIsStoredForTheNextLobby) {
  app::unhandled_error(std::runtime_error("bad index"));
  auto v = platform::prefs::read("error_last");
  ASSERT_TRUE(v);
  // The stored text carries a prefix before the exception's own message, so the later report shows
  // that the error was one nobody caught.
  EXPECT_EQ(*v, "Unhandled Client Error: bad index");
}

TEST_F(StartupTest, LobbyReportsTheLastErrorOnceAfterStartUp) {
  // Saved before the start, as if an earlier run had failed. The lobby is the scene that picks it
  // up and sends it.
  platform::prefs::save(json{{"error_last", "network result: nil"}});
  start();
  advance(300);
  pick("india");
  advance(1000);
  auto errors = net().requests_to("/client_error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(body_of(errors[0])["message"], "network result: nil");
  // Emptied after sending, not removed, so the key still reads back. An empty value is what keeps
  // the next lobby from reporting the same error again.
  EXPECT_EQ(*platform::prefs::read("error_last"), "");
}

// Checks the pure lookup, with no app behind it. An unknown slot falls back to one engine, so
// "anything-else" still gets a scene, while an unknown card game such as "baccarat" gets none.
TEST(Routing, TableOfTypesAndIndexes) {
  struct Case {
    const char* type;
    const char* index;
    std::optional<std::string> scene;
  };
  const Case cases[] = {
      {"slot", "meadowslots", "engine.wistrel-slot.main"},
      {"slot", "grimparty", "engine.wistrel-slot.main"},
      {"slot", "sandvault", "engine.wistrel-slot.main"},
      {"slot", "jollyorchard", "engine.drovel-slot.main"},
      {"slot", "nightheist", "engine.drovel-slot.main"},
      {"slot", "bayrunner", "engine.korvane-slot.main"},
      {"slot", "anything-else", "engine.korvane-slot.main"},
      {"keno", "flintkeno", "engine.korvane-keno.main"},
      {"card", "twentyonestandard", "engine.nuv-blackjack.main"},
      {"card", "jacksorbetter", "engine.frenn-videopoker.main"},
      {"card", "baccarat", std::nullopt},
      {"bingo_latin", "partyhall", "engine.pimsel-bingo.main"},
      {"roulette", "x", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::scene::routing::engine_scene(c.type, c.index), c.scene)
        << c.type << "/" << c.index;
}

TEST_F(StartupTest, GameLoadingResetsTheBoostThenEntersTheEngine) {
  platform::scenes().register_scene("engine.korvane-slot.main",
                                    [] { return std::make_unique<MarkerScene>(); });
  // The engine is made known twice: to the scene manager, so it can be entered, and to the
  // routing, so that the loading scene accepts it. The other game tests show that a route without
  // this registration is refused.
  app::scene::routing::register_engine("engine.korvane-slot.main");
  app::Data* d = &app().make_data();
  // An index with no entry of its own, so the test also passes through the slot fallback on its
  // way to this engine.
  d->game = json{{"type", "slot"}, {"index", "unlisted"}, {"id", 9}};
  platform::scenes().goto_scene("scene.gameloading", {.params = std::any(d)});
  advance(1000);
  auto resets = net().requests_to("/boost_update");
  ASSERT_EQ(resets.size(), 1u);
  EXPECT_EQ(body_of(resets[0]), (json{{"id", kDevice}, {"key", app::parameter().boost_reset}}));
  EXPECT_EQ(scene(), "engine.korvane-slot.main");
}

TEST_F(StartupTest, UnroutableGameReportsAndGoesBackToTheLobby) {
  struct Case {
    const char* type;
    const char* index;
  };
  // No engine is registered in this test, so even a routed type has none to play it.
  const Case cases[] = {{"roulette", "spinner"}, {"slot", "sandvault"}, {"card", "baccarat"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    net().clear_requests();
    app::Data* d = &app().make_data();
    d->game = json{{"type", c.type}, {"index", c.index}};
    platform::scenes().goto_scene("scene.gameloading", {.params = std::any(d)});
    advance(2000);
    auto errors = net().requests_to("/client_error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(body_of(errors[0])["message"], std::string("unknown game: ") + c.index);
    // A refused game must not leave the player on the loading scene, so the report is followed by
    // a return to the lobby.
    EXPECT_EQ(scene(), "scene.lobby");
  }
}

TEST_F(StartupTest, AGameWhoseTypeOrIndexIsNoPlainNameIsRefusedUnnamed) {
  // An engine that would accept any slot title: only the name check keeps these out.
  std::vector<std::string> asked;
  platform::scenes().register_scene("engine.korvane-slot.main",
                                    [] { return std::make_unique<MarkerScene>(); });
  app::scene::routing::register_engine("engine.korvane-slot.main",
                                       [&](std::string_view index, const json&) {
                                         asked.emplace_back(index);
                                         return true;
                                       });
  struct Case {
    json type, index;
  };
  // Besides path-like names, the rows cover capitals, a line break, 65 characters, an empty name,
  // values that are not text and badly placed dots. One row has a good index but a type in
  // capitals.
  const Case cases[] = {{"slot", "../../etc"},
                        {"slot", "Bayrunner"},
                        {"slot", "bay\nrunner"},
                        {"slot", std::string(65, 'a')},
                        {"slot", ""},
                        {"slot", json::array()},
                        {"slot", nullptr},
                        {"SLOT", "bayrunner"},
                        {"slot", "bay..runner"},
                        {"slot", ".hidden"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index.dump());
    net().clear_requests();
    app::Data* d = &app().make_data();
    d->game = json{{"type", c.type}, {"index", c.index}};
    platform::scenes().goto_scene("scene.gameloading", {.params = std::any(d)});
    advance(2000);
    auto errors = net().requests_to("/client_error");
    ASSERT_EQ(errors.size(), 1u);
    // A bad index is not repeated in the report. With the type "SLOT" the index itself is a plain
    // name, so it is still shown.
    const std::string expected =
        c.type == "slot" ? "unknown game: (invalid name)" : "unknown game: bayrunner";
    EXPECT_EQ(body_of(errors[0])["message"], expected);
    EXPECT_EQ(scene(), "scene.lobby");
  }
  EXPECT_TRUE(asked.empty());
}

TEST_F(StartupTest, FailedBoostResetShowsTheRetryBarAndATouchTriesAgain) {
  int calls = 0;
  net().route("POST", "/boost_update", [&](const RecordedRequest&) {
    ++calls;
    // Fails every time, so that the touch leads to a second failure and the test can see that the
    // new bar replaces the old one.
    return Reply::answer(R"({"code":"error"})");
  });
  app::Data* d = &app().make_data();
  d->game = json{{"type", "keno"}, {"index", "flintkeno"}};
  platform::scenes().goto_scene("scene.gameloading", {.params = std::any(d)});
  advance(500);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(retry_bars(), 1);
  tap({480, 320});
  advance(500);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(retry_bars(), 1);
  // The engine is not entered until the reset has succeeded, so after two failures the loading
  // scene is still showing.
  EXPECT_EQ(scene(), "scene.gameloading");
}

TEST(Interstitial, TruthTable) {
  struct Case {
    const char* name;
    json configuration;
    int ad_enabled;
    int level;
    bool simulator;
    bool due;
  };
  // Activation starts at level 5 and includes it: the rows below expect an ad at 5 and 9 but none
  // at 4.
  const json ad = {{"ad_config", {{"game_display", 1}, {"level_activate", 5}}}};
  const Case cases[] = {
      {"all met", ad, 1, 5, false, true},
      {"above the level", ad, 1, 9, false, true},
      {"below the level", ad, 1, 4, false, false},
      {"ads off for the player", ad, 0, 9, false, false},
      {"simulator", ad, 1, 9, true, false},
      {"no ad_config", json{{"event_list", json::array()}}, 1, 9, false, false},
      {"game display off", json{{"ad_config", {{"game_display", 0}, {"level_activate", 1}}}}, 1, 9,
       false, false},
      {"ad_config of a wrong type", json{{"ad_config", "yes"}}, 1, 9, false, false},
  };
  // Missing or wrongly typed settings must come out as "not due" and not throw, since the
  // configuration comes from the server's reply.
  for (const auto& c : cases)
    EXPECT_EQ(app::scene::gameloading::interstitial_due(c.configuration, c.ad_enabled, c.level,
                                                        c.simulator),
              c.due)
        << c.name;
}

TEST_F(StartupTest, TransitionGoesToTheNamedScene) {
  app::Data* d = &app().make_data();
  // A marker scene stands under the profile's name, so the test covers the hand-over alone: the
  // transition looks up whatever name `data->scene` holds.
  platform::scenes().register_scene("scene.profile",
                                    [] { return std::make_unique<MarkerScene>(); });
  d->scene = app::SceneRef("scene.profile");
  platform::scenes().goto_scene("scene.transition", {.params = std::any(d)});
  advance(500);
  EXPECT_EQ(scene(), "scene.profile");
}

}  // namespace
