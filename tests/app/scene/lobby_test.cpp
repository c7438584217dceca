// The lobby scene on the in-process network: what each kind of visit asks and keeps, the
// first-install cover, the wheel poll and its credit, the offer-wall poll, the interstitial
// rule, the back key, and replies that arrive late or make no sense.

#include "scene/lobby.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/app_fixture.hpp"
#include "app/view/view_fixture.hpp"
#include "data.hpp"
#include "globals.hpp"
#include "parameter.hpp"
#include "platform/ads.hpp"
#include "platform/device.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/native_ui.hpp"
#include "platform/prefs.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "platform/system_services.hpp"
#include "platform/zip.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"
#include "support/zip_maker.hpp"
#include "util/functions.hpp"
#include "view/dialog.hpp"
#include "view/game.hpp"
#include "view/hud.hpp"
#include "view/notification.hpp"
#include "view/tutorial.hpp"

namespace {

using nlohmann::json;
using platform::http::RecordedRequest;
using platform::http::Reply;
namespace lobby = app::scene::lobby;

// Runs the lobby scene against scripted replies and a simulated clock in milliseconds, then judges
// it by the requests recorded, the objects on the stage, the player data and the stored
// preferences. LobbyTest::SetUp installs a harmless reply for each path; a test overrides the ones
// it cares about, calls enter(), and moves timers and delayed replies on with advance(). Because
// requests start as soon as the lobby is entered, routes and player data have to be set before
// that. Empty marker scenes take the place of the neighbouring scenes and the wheel overlay, so
// that a change is visible by name.
constexpr const char* kWheelScene = "engine.nuv-wheel.lib.wheelbonus";

// Has no content on purpose: the tests only ask which scene or overlay name is current.
class MarkerScene : public platform::Scene {};

// A reply that the lobby accepts as it stands: ten rows to match slice_count, and a winning index
// of 3 within 0 to 9. The refusal cases start from it and spoil one thing each, so a refusal can
// be put down to that one change.
json playable_round() {
  json table = json::array();
  for (int i = 0; i < 10; ++i) table.push_back({{"award_type", "credits"}, {"award_value", 100}});
  return json{{"code", "success"},   {"offer_round", true}, {"slice_count", 10},
              {"table", table},      {"slice_index", 3},    {"next_poll_time", 60},
              {"server_token", "t"}, {"round_index", 1}};
}

// The payload is dumped to text and then placed in the outer record, so "data" is JSON inside a
// JSON string. The lobby expects that form; the data_not_text case sends a plain object instead
// and must open nothing.
std::string notice(const std::string& type, const json& payload) {
  return json{{"type", type}, {"data", payload.dump()}}.dump();
}

std::string notices_reply(const std::string& title) {
  return R"({"code":"success","notification":[)" +
         notice("general", {{"title", title}, {"message", "m"}}) + "]}";
}

// For tests that need the wheel to end but do not look at the amount.
const json kSuccess{{"type", "success"}, {"awardType", "credits"}, {"awardValue", 100}};

class LobbyTest : public view_test::ViewTest {
 protected:
  void SetUp() override {
    folder_.emplace("bv-lobby");
    // Tests place their zip bundles in the "resources" folder below this path before they enter
    // the lobby.
    test_support::use_folders_in(folder_->path(), test_support::Resources::OfTheTest);
    auto& p = app::parameter();
    p.url = "https://game.example.test";
    p.device_id = "dev-1";
    p.store = "google";
    app::view::dialog::load();
    lobby::register_scene();
    // goto_scene and the wheel overlay need these names to be registered.
    for (const char* name : {"scene.gameloading", "scene.transition", "scene.profile", kWheelScene})
      platform::scenes().register_scene(name, [] { return std::make_unique<MarkerScene>(); });
    data->player.id = "player-7";
    data->player.username = "ann";
    // Anything but 1, because a login count of 1 makes the visit count as that of a new player,
    // who is asked neither for notices nor for the wheel.
    data->player.loginCount = 5;
    data->game_list = json::object();
    // A second visit unless a test says otherwise.
    if (!first_install()) platform::prefs::save(json{{"install_new", false}});
    answer("/client_update", R"({"code":"success","promotion_text":"Hi"})");
    answer("/notification_list", R"({"code":"success","notification":[]})");
    answer("/wheel_round", R"({"code":"success","offer_round":false})");
    answer("/bonus_time", R"({"code":"success","time_total":-1,"time_remaining":-1})");
    // Answers paths without a route of their own, such as /client_error.
    net().route_any([](const RecordedRequest&) { return Reply::answer(R"({"code":"success"})"); });
  }
  // The folder configuration is global, so it is reset before the next test can use this test's
  // paths.
  void TearDown() override { platform::files::configure({}); }
  // SetUp consults this, so a suite can choose a first visit before anything is stored.
  virtual bool first_install() const { return false; }

  // A later call for the same path replaces the earlier reply, which is how tests change an answer
  // in mid-visit. Body and delay are captured by value because the handler runs long after this
  // call has returned.
  void answer(const std::string& path, std::string body, double delay = 0) {
    net().route("POST", path,
                [body, delay](const RecordedRequest&) { return Reply::answer(body).after(delay); });
  }
  // Counts from the start of the test or from the last clear_requests().
  std::size_t sent(const std::string& path) { return net().requests_to(path).size(); }
  // Gives a null value when nothing was sent, since back() on an empty list is undefined.
  json last_body(const std::string& path) {
    auto r = net().requests_to(path);
    return r.empty() ? json() : json::parse(r.back().body);
  }

  // The 50 ms spent here count towards later timings: enter() followed by advance(1200) stands at
  // 1250 ms into the visit. The scene gets a raw pointer, and the fixture keeps ownership of the
  // data.
  void enter() {
    platform::scenes().goto_scene("scene.lobby", {.params = std::any(data.get())});
    advance(50);
  }
  void leave() {
    platform::scenes().goto_scene("scene.profile");
    advance(50);
  }
  bool cover() const {
    return find_if([](const platform::DisplayObject& o) { return o.name == "install_cover"; }) !=
           nullptr;
  }
  // Skips children already marked as removed, so a dialog that has closed but is still listed does
  // not count as open. A match that is not a group gives null.
  std::shared_ptr<platform::Group> top_named(const std::string& name) const {
    for (const auto& c : platform::stage().top_layer()->children())
      if (c->name == name && !c->removed()) return std::dynamic_pointer_cast<platform::Group>(c);
    return nullptr;
  }

  // Optional because the folder is created in SetUp, not with the fixture object.
  std::optional<test_support::TestFolder> folder_;
};

// --- create --------------------------------------------------------------------------------

struct CreateCase {
  const char* name;
  // False leaves the preference absent, which is what marks the first visit after an install.
  bool install_new_stored;
  bool hostile_orbitkeno;  // its zip holds an entry outside its folder
  // Optional like the player's own field, into which it is copied unchanged.
  std::optional<std::int64_t> login_count;
  bool server_up;
  bool expect_player_new;
  bool expect_cover_at_create;
};
void PrintTo(const CreateCase& c, std::ostream* os) {
  *os << c.name;
}
class LobbyCreate : public LobbyTest, public ::testing::WithParamInterface<CreateCase> {
 protected:
  // The reverse of the case's flag: SetUp stores "install_new" as false only when this returns
  // false.
  bool first_install() const override { return !GetParam().install_new_stored; }
};

TEST_P(LobbyCreate, WhatAVisitAsksAndKeeps) {
  const CreateCase& c = GetParam();
  const auto resources = folder_->path() / "resources";
  // The version comes from the file name: bayrunner-1.0.zip must leave "1.0" in the preference
  // bayrunner.version.
  test_support::make_zip(resources / "bayrunner-1.0.zip", {{"bayrunner/game.txt", "b"}});
  test_support::make_zip(
      resources / "orbitkeno-1.0.zip",
      {{c.hostile_orbitkeno ? "elsewhere/game.txt" : "orbitkeno/game.txt", "o"}});
  data->player.loginCount = c.login_count;
  // Replaces the default answer with a refused connection.
  if (!c.server_up)
    net().route("POST", "/client_update", [](const RecordedRequest&) { return Reply::refuse(); });
  // Not enter(), which would let 50 ms pass: the cover has to be there as soon as the scene is
  // created.
  platform::scenes().goto_scene("scene.lobby", {.params = std::any(data.get())});
  EXPECT_EQ(cover(), c.expect_cover_at_create);
  advance(100);
  // The unpacking runs on worker threads, which the simulated clock does not drive. They are
  // joined first, and the advance that follows then lets the lobby take in their results and gives
  // a refused refresh time to end.
  platform::zip::join_workers();
  advance(60000);
  EXPECT_EQ(data->player_new, c.expect_player_new);
  // Holds for each case: a first visit clears the mark even when a bundle or the server failed.
  EXPECT_EQ(platform::prefs::read("install_new"), json(false));
  // Only the first visit after install unpacks; a bundle that fails gets no version.
  const auto docs = platform::files::documents_folder();
  const bool unpacks = !c.install_new_stored;
  EXPECT_EQ(std::filesystem::exists(docs / "bayrunner" / "game.txt"), unpacks);
  EXPECT_EQ(platform::prefs::read("bayrunner.version"),
            unpacks ? std::optional<json>("1.0") : std::nullopt);
  // The bad bundle must not hold back the good one: bayrunner is still expected to unpack beside a
  // failing orbitkeno.
  const bool orbit = unpacks && !c.hostile_orbitkeno;
  EXPECT_EQ(std::filesystem::exists(docs / "orbitkeno" / "game.txt"), orbit);
  EXPECT_EQ(platform::prefs::read("orbitkeno.version"),
            orbit ? std::optional<json>("1.0") : std::nullopt);
  // The entry outside its own folder must not have reached the disk.
  EXPECT_FALSE(std::filesystem::exists(docs / "elsewhere"));
  int unzip_reports = 0;
  // Other error reports may go to the same path, so only those with the unpacking message are
  // counted.
  for (const auto& r : net().requests_to("/client_error"))
    unzip_reports += json::parse(r.body).value("message", "") == lobby::kUnzipErrorMessage;
  EXPECT_EQ(unzip_reports, unpacks && c.hostile_orbitkeno ? 1 : 0);
  // The cover goes once the unpackings and the refresh ended, whatever their result.
  EXPECT_FALSE(cover());
  // A lower bound only, as the number of attempts against a refusing server is not fixed here.
  EXPECT_GE(sent("/client_update"), 1u);
  // Notices and the wheel are asked for only after a refresh that succeeded, and not for a new
  // player. So first_install sends neither, although its server answers.
  const bool asks = c.server_up && !c.expect_player_new;
  EXPECT_EQ(sent("/notification_list"), asks ? 1u : 0u);
  EXPECT_EQ(sent("/wheel_round"), asks ? 1u : 0u);
  if (c.login_count == 1) {
    // The first visit raises the count from 1 to 2, which is what makes the following visit an
    // ordinary one.
    EXPECT_EQ(data->player.loginCount, 2);
    // The next visit of the run is an ordinary one.
    net().clear_requests();
    leave();
    enter();
    advance(2000);
    EXPECT_EQ(sent("/notification_list"), 1u);
    EXPECT_EQ(sent("/wheel_round"), 1u);
  }
  if (asks) {
    EXPECT_EQ(last_body("/wheel_round").value("id", ""), "player-7");
  }
  EXPECT_EQ(data->scene, app::SceneRef(app::Parameter::typeLobby));
  EXPECT_TRUE(data->scene_active);
}

// login_count_one separates the two ideas of "new": the player is new, yet there is no cover,
// since nothing has to be unpacked. server_down is the opposite check: the player is not new and
// still nothing more is asked.
INSTANTIATE_TEST_SUITE_P(
    Visits, LobbyCreate,
    ::testing::Values(CreateCase{"first_install", false, false, 5, true, true, true},
                      CreateCase{"first_install_hostile_bundle", false, true, 5, true, true, true},
                      CreateCase{"first_install_without_server", false, false, 5, false, true,
                                 true},
                      CreateCase{"second_visit", true, false, 2, true, false, false},
                      CreateCase{"login_count_one", true, false, 1, true, true, false},
                      CreateCase{"server_down", true, false, 5, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

class LobbyFirstInstall : public LobbyTest {
 protected:
  bool first_install() const override { return true; }
};

TEST_F(LobbyFirstInstall, TheCoverWaitsForTheRefreshThenTheTilesShowTheBundles) {
  const auto resources = folder_->path() / "resources";
  test_support::make_zip(resources / "bayrunner-1.0.zip", {{"bayrunner/game.txt", "b"}});
  test_support::make_zip(resources / "orbitkeno-1.0.zip", {{"orbitkeno/game.txt", "o"}});
  // The refresh is made much slower than the unpacking, so that the cover can be seen waiting for
  // the refresh alone.
  answer("/client_update", R"({"code":"success"})", 5000);
  data->category_index = "slot";
  // The braces make "slot" an array holding a single game object.
  data->game_list = json{{"slot",
                          {{{"index", "bayrunner"},
                            {"version", "1.0"},
                            {"level_required", 1},
                            {"enabled", {{"mobile", true}}},
                            {"display", {{"mobile", true}}}}}}};
  enter();
  // Searches again on each call, so the state is read from the tile that is on the stage now, even
  // if the list was rebuilt in between.
  auto tile = [&] {
    auto t = find_if([](const platform::DisplayObject& o) {
      auto* g = dynamic_cast<const app::view::game::GameTile*>(&o);
      return g && g->index == "bayrunner";
    });
    // Only objects that passed the dynamic_cast above get here, so the static cast is valid; a
    // null result stays null.
    return std::static_pointer_cast<app::view::game::GameTile>(t);
  };
  ASSERT_TRUE(tile());
  // The zip lies in the resources but has not been unpacked yet.
  EXPECT_EQ(tile()->state, app::view::game::TileState::Download);
  platform::zip::join_workers();
  // About 1050 ms into the visit: the unpacking is over while the refresh answer is still some
  // four seconds away.
  advance(1000);
  EXPECT_TRUE(cover());
  // The cover takes every touch meanwhile.
  EXPECT_EQ(touch_target({480, 320})->parent()->name, "install_cover");
  // The clock now stands past 6000 ms, so the 5000 ms answer has come in.
  advance(5000);
  EXPECT_FALSE(cover());
  EXPECT_EQ(tile()->state, app::view::game::TileState::Playable) << dump();
}

TEST_F(LobbyTest, TheRefreshKeepsThePromotionText) {
  enter();
  EXPECT_EQ(data->promotion_text, "Hi");
}

struct ErrorLastCase {
  const char* name;
  // No value means the preference is never written, which is kept apart from an empty text;
  // neither is reported.
  std::optional<std::string> stored;
  bool sends;
};
void PrintTo(const ErrorLastCase& c, std::ostream* os) {
  *os << c.name;
}
class LobbyErrorLast : public LobbyTest, public ::testing::WithParamInterface<ErrorLastCase> {};

TEST_P(LobbyErrorLast, ReportedOnceOnTheFirstVisitOfARun) {
  const ErrorLastCase& c = GetParam();
  if (c.stored) platform::prefs::save(json{{"error_last", *c.stored}});
  // Marks the first visit of a run. The lobby has to clear it, and the second half of the test
  // depends on that.
  data->startup = true;
  enter();
  advance(100);
  ASSERT_EQ(sent("/client_error"), c.sends ? 1u : 0u);
  if (c.sends) {
    const json body = last_body("/client_error");
    EXPECT_EQ(body["message"], *c.stored);
    EXPECT_EQ(body["id"], "dev-1");
    EXPECT_EQ(body["version"], app::parameter().version);
    // The text is blanked once it has been sent, so the next run does not report it again.
    EXPECT_EQ(platform::prefs::read("error_last"), json(""));
  }
  EXPECT_FALSE(data->startup);
  // A new text stored during the run stays unreported on the second visit, because the startup
  // mark is gone by then.
  platform::prefs::save(json{{"error_last", "later"}});
  leave();
  enter();
  EXPECT_EQ(sent("/client_error"), c.sends ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Texts, LobbyErrorLast,
                         ::testing::Values(ErrorLastCase{"absent", std::nullopt, false},
                                           ErrorLastCase{"empty", "", false},
                                           ErrorLastCase{"a_failure", "Unhandled: boom", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the wheel -----------------------------------------------------------------------------

struct PollCase {
  const char* name;
  std::string username;
  // True for a player who declined to give a name; that counts as an answer, so the wheel may be
  // asked for.
  bool is_default_player;
  json reply;
  bool opens;
};
void PrintTo(const PollCase& c, std::ostream* os) {
  *os << c.name;
}
class LobbyWheelPoll : public LobbyTest, public ::testing::WithParamInterface<PollCase> {};

// A null in the patch removes the key, which is how offer_absent is made. An array replaces the
// whole old array, so short_table ends with one row against a slice_count of 10.
json with(json base, const json& patch) {
  base.merge_patch(patch);
  return base;
}

TEST_P(LobbyWheelPoll, AskedOnceAVisitAndOpenedOnlyForAPlayableOffer) {
  const PollCase& c = GetParam();
  data->player.username = c.username;
  data->player.is_default_player = c.is_default_player;
  answer("/wheel_round", c.reply.dump());
  enter();
  // Long enough for several poll ticks, so a second request within the visit would show up in the
  // count.
  advance(5000);
  const bool asks = !c.username.empty() || c.is_default_player;
  EXPECT_EQ(sent("/wheel_round"), asks ? 1u : 0u);
  // With no overlay open the name is empty, so this also covers the cases that must open nothing.
  EXPECT_EQ(platform::scenes().overlay_name() == kWheelScene, c.opens);
}

// Only false or a missing offer_round means "no offer": the number 0 still opens the wheel. The
// slice index counts from 0, so 10 is the first value past the ten rows.
INSTANTIATE_TEST_SUITE_P(
    Rounds, LobbyWheelPoll,
    ::testing::Values(
        PollCase{"offered", "ann", false, playable_round(), true},
        PollCase{"declined_name_counts", "", true, playable_round(), true},
        PollCase{"no_name_waits", "", false, playable_round(), false},
        PollCase{"offer_zero_opens", "ann", false, with(playable_round(), {{"offer_round", 0}}),
                 true},
        PollCase{"offer_false", "ann", false, with(playable_round(), {{"offer_round", false}}),
                 false},
        PollCase{"offer_absent", "ann", false, with(playable_round(), {{"offer_round", nullptr}}),
                 false},
        PollCase{"nine_slices", "ann", false, with(playable_round(), {{"slice_count", 9}}), false},
        PollCase{"short_table", "ann", false,
                 with(playable_round(), {{"table", json::array({{{"award_value", 1}}})}}), false},
        PollCase{"winning_slice_10", "ann", false, with(playable_round(), {{"slice_index", 10}}),
                 false},
        PollCase{"negative_award", "ann", false,
                 [] {
                   // Row 4 is not the winning row 3, so this passes only if the whole table is
                   // checked and not just the award to be paid.
                   json r = playable_round();
                   r["table"][4]["award_value"] = -5;
                   return r;
                 }(),
                 false},
        PollCase{"fractional_award", "ann", false,
                 [] {
                   json r = playable_round();
                   r["table"][0]["award_value"] = 2.5;
                   return r;
                 }(),
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// A poll tick that finds no name sends nothing and must not use up the visit's one request.
TEST_F(LobbyTest, TheNameStoredLateLetsTheNextTickAsk) {
  data->player.username = "";
  answer("/wheel_round", playable_round().dump());
  enter();
  advance(10000);
  EXPECT_EQ(sent("/wheel_round"), 0u);
  data->player.username = "bob";
  // One tick later the name is seen; the ten seconds after that show that the poll stops once it
  // has asked.
  advance(1000);
  EXPECT_EQ(sent("/wheel_round"), 1u);
  advance(10000);
  EXPECT_EQ(sent("/wheel_round"), 1u);
}

TEST_F(LobbyTest, AWheelAnswerAfterTheLobbyWasLeftOpensNothing) {
  answer("/wheel_round", playable_round().dump(), 3000);
  enter();
  advance(1500);
  // Makes sure that the request is under way before the lobby is left; otherwise the test would
  // pass without any late answer.
  ASSERT_EQ(sent("/wheel_round"), 1u);
  leave();
  // The answer is due about 3 seconds after the request, so it arrives well after the scene has
  // changed.
  advance(5000);
  EXPECT_EQ(platform::scenes().overlay_name(), "");
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.profile");
}

struct CreditCase {
  const char* name;
  json event;
  // The expected change of the balance, where 0 means that the event is ignored.
  std::int64_t gained;
};
void PrintTo(const CreditCase& c, std::ostream* os) {
  *os << c.name;
}
class LobbyWheelCredit : public LobbyTest, public ::testing::WithParamInterface<CreditCase> {};

TEST_P(LobbyWheelCredit, FiveHundredMsAfterTheEvent) {
  answer("/wheel_round", playable_round().dump());
  data->player.credits = 1000;
  enter();
  // The first poll tick comes about a second into the visit, and the undelayed answer opens the
  // wheel straight away.
  advance(1200);
  ASSERT_EQ(platform::scenes().overlay_name(), kWheelScene);
  // Calls the lobby's handler directly, as the marker overlay never ends by itself.
  lobby::wheel_bonus_ended(GetParam().event);
  // The two advances pin the moment: nothing at 499 ms, and the full amount at 500 ms.
  advance(499);
  EXPECT_EQ(data->player.credits, 1000);
  advance(1);
  EXPECT_EQ(data->player.credits, 1000 + GetParam().gained);
  advance(600);
  EXPECT_EQ(platform::scenes().overlay_name(), "");
  // No second offer within the visit.
  advance(120000);
  // Even the credits case, whose event names a nextPoll of 60000, leads to no second request in
  // two minutes.
  EXPECT_EQ(sent("/wheel_round"), 1u);
}

// The reply in this suite carries no player record, so the event's figure is what gets paid: 500,
// although the winning row says 100. Gems, an error type and an amount that is too large each
// leave the credits alone.
INSTANTIATE_TEST_SUITE_P(
    Events, LobbyWheelCredit,
    ::testing::Values(
        CreditCase{"credits",
                   {{"type", "success"},
                    {"awardType", "credits"},
                    {"awardValue", 500},
                    {"nextPoll", 60000}},
                   500},
        CreditCase{"gems", {{"type", "success"}, {"awardType", "gems"}, {"awardValue", 500}}, 0},
        CreditCase{"error", {{"type", "error"}, {"awardType", ""}, {"awardValue", 0}}, 0},
        CreditCase{"error_with_credits",
                   {{"type", "error"}, {"awardType", "credits"}, {"awardValue", 500}},
                   0},
        CreditCase{
            "absurd_award",
            {{"type", "success"}, {"awardType", "credits"}, {"awardValue", std::int64_t{1} << 53}},
            0}),
    [](const auto& info) { return std::string(info.param.name); });

// A round whose reply carries the player's balance after it: the count-up runs to that
// balance, whatever the table or the overlay's event say.
TEST_F(LobbyTest, TheWheelsCreditFollowsTheServersBalance) {
  json round = playable_round();
  // Row 3 is the winning one: the 1000 held plus 5000 makes the 6000 that the player record
  // states. The event below names a far larger amount, which must have no effect.
  round["table"][3]["award_value"] = 5000;
  round["player"] = {{"credits", 6000}, {"gems", 3}};
  answer("/wheel_round", round.dump());
  data->player.credits = 1000;
  enter();
  advance(1200);
  ASSERT_EQ(platform::scenes().overlay_name(), kWheelScene);
  // Nothing is paid before the wheel has ended.
  EXPECT_EQ(data->player.credits, 1000);
  lobby::wheel_bonus_ended({{"type", "success"},
                            {"awardType", "credits"},
                            {"awardValue", std::int64_t{1} << 53},
                            {"nextPoll", 1000}});
  // Leaves time for the count-up: from 1000 to 6000 in steps of 25 takes 200 steps.
  advance(5000);
  EXPECT_EQ(data->player.credits, 6000);
  EXPECT_EQ(data->player.gems, 3);
  // The label is checked as well as the record, since the header bar counts up on its own and
  // could stop short.
  EXPECT_EQ(app::hudView()->credit_text->text(), app::util::functions::commaInteger(6000));
}

struct HostileRoundCase {
  const char* name;
  // A function instead of a patch, because some cases change one row inside the table, and a merge
  // patch would replace the whole array.
  std::function<void(json&)> change;
};
void PrintTo(const HostileRoundCase& c, std::ostream* os) {
  *os << c.name;
}
class LobbyHostileRound : public LobbyTest,
                          public ::testing::WithParamInterface<HostileRoundCase> {};

TEST_P(LobbyHostileRound, IsRefusedAndTheBalanceStays) {
  json round = playable_round();
  GetParam().change(round);
  answer("/wheel_round", round.dump());
  data->player.credits = 1000;
  enter();
  advance(1200);
  // Without this, a wheel that was never asked for would look like one that was refused.
  ASSERT_EQ(sent("/wheel_round"), 1u);
  EXPECT_EQ(platform::scenes().overlay_name(), "");
  // The minute gives a late payment or count-up the chance to show itself.
  advance(60000);
  EXPECT_EQ(data->player.credits, 1000);
  EXPECT_EQ(app::hudView()->credit_text->text(), app::util::functions::commaInteger(1000));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LobbyHostileRound,
    ::testing::Values(
        HostileRoundCase{"negative_credits",
                         [](json& r) {
                           r["player"] = {{"credits", -5}};
                         }},
        HostileRoundCase{"absurd_credits",
                         [](json& r) {
                           // Far outside the 64-bit range, so it has to be refused before it is
                           // converted to an integer.
                           r["player"] = {{"credits", 1e30}};
                         }},
        HostileRoundCase{"credits_beyond_the_largest_amount",
                         [](json& r) {
                           // Fits a 64-bit integer with ease, so this case needs a check against
                           // the largest amount and not just one on the type.
                           r["player"] = {{"credits", std::int64_t{1} << 53}};
                         }},
        HostileRoundCase{"fractional_credits",
                         [](json& r) {
                           r["player"] = {{"credits", 2.5}};
                         }},
        HostileRoundCase{"credits_as_text",
                         [](json& r) {
                           r["player"] = {{"credits", "9"}};
                         }},
        HostileRoundCase{"negative_gems",
                         [](json& r) {
                           // The credits are valid by themselves. Because the gems are not, the
                           // whole reply is refused and the balance stays at 1000 instead of
                           // becoming 10.
                           r["player"] = {{"credits", 10}, {"gems", -1}};
                         }},
        HostileRoundCase{"player_not_a_record", [](json& r) { r["player"] = json::array(); }},
        HostileRoundCase{"award_beyond_the_largest_amount",
                         [](json& r) { r["table"][3]["award_value"] = std::int64_t{1} << 53; }},
        HostileRoundCase{"multiplier_zero", [](json& r) { r["multiplier"] = 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the wheel and the notices -------------------------------------------------------------

TEST_F(LobbyTest, TheWheelIsAskedOnlyOnceTheOpenNoticeClosed) {
  answer("/notification_list", notices_reply("One"));
  answer("/wheel_round", playable_round().dump());
  enter();
  advance(5000);
  ASSERT_TRUE(find_text("One")) << dump();
  // Five seconds of ticks have passed, so the open notice is what holds the request back.
  EXPECT_EQ(sent("/wheel_round"), 0u);
  EXPECT_EQ(platform::scenes().overlay_name(), "");
  tap(*find_text(view_test::text_of("OK_BUTTON")));
  // Just over one tick after the notice was closed; the poll was only waiting, not stopped.
  advance(1100);
  EXPECT_EQ(sent("/wheel_round"), 1u);
  EXPECT_EQ(platform::scenes().overlay_name(), kWheelScene);
}

TEST_F(LobbyTest, NoticesThatComeWhileTheWheelIsAskedOrOpenWaitBehindIt) {
  // The request goes out at about 1000 ms, so the answer comes at about 3000 ms. The notices for
  // "Two" are fetched in between, while the wheel's answer is still pending.
  answer("/wheel_round", playable_round().dump(), 2000);
  enter();
  advance(1100);
  ASSERT_EQ(sent("/wheel_round"), 1u);
  // Asked: a notice answer waits.
  answer("/notification_list", notices_reply("Two"));
  // Makes the lobby ask for notices again, which lets a test bring in new ones in the middle of a
  // visit.
  app::globals().tapjoy_action_update();
  advance(200);
  EXPECT_FALSE(find_text("Two"));
  // Moves past the delayed answer, so the wheel is open from here on.
  advance(2000);
  ASSERT_EQ(platform::scenes().overlay_name(), kWheelScene);
  // Open: the next one waits too, behind the first.
  answer("/notification_list", notices_reply("Three"));
  app::globals().tapjoy_action_update();
  advance(200);
  EXPECT_FALSE(find_text("Two"));
  EXPECT_FALSE(find_text("Three"));
  EXPECT_FALSE(app::view::notification::showing());
  lobby::wheel_bonus_ended(kSuccess);
  advance(1000);
  EXPECT_EQ(platform::scenes().overlay_name(), "");
  // The notices open in the order of arrival, one at a time.
  ASSERT_TRUE(find_text("Two")) << dump();
  EXPECT_FALSE(find_text("Three"));
  // Closing one notice opens the next at once, with no time advanced in between.
  tap(*find_text(view_test::text_of("OK_BUTTON")));
  EXPECT_TRUE(find_text("Three")) << dump();
}

// The other way out of the wait: the wheel's answer brings no round, so there is no overlay whose
// end could release the notices. The answer itself has to do it.
TEST_F(LobbyTest, AWheelThatIsNotOfferedLetsTheWaitingNoticesOpen) {
  answer("/wheel_round", R"({"code":"success","offer_round":false})", 2000);
  enter();
  advance(1100);
  answer("/notification_list", notices_reply("Two"));
  app::globals().tapjoy_action_update();
  advance(200);
  EXPECT_FALSE(find_text("Two"));
  advance(2000);
  EXPECT_TRUE(find_text("Two")) << dump();
}

// Without a username the lobby opens the name dialog, and that has to hold back both notices and
// the wheel poll.
TEST_F(LobbyTest, AnOpenNameDialogCountsAsAnOpenNotice) {
  data->player.username = "";
  enter();
  advance(200);
  ASSERT_TRUE(top_named("player_name")) << dump();
  answer("/notification_list", notices_reply("Two"));
  app::globals().tapjoy_action_update();
  advance(200);
  EXPECT_FALSE(find_text("Two"));
  // Waiting behind the dialog, and the name is not asked twice.
  ASSERT_TRUE(data->notification->is_array());
  // Exactly one entry: the notice is kept, and the name dialog is not queued beside it.
  ASSERT_EQ(data->notification->size(), 1u) << *data->notification;
  // Declined: the poll may ask now; no round, so the notice opens.
  tap(*find_text(view_test::text_of("OK_BUTTON")));
  EXPECT_TRUE(data->player.is_default_player);
  // One tick lets the poll ask. The default reply offers no round, and that is what frees the
  // waiting notice.
  advance(1100);
  EXPECT_EQ(sent("/wheel_round"), 1u);
  EXPECT_FALSE(top_named("player_name"));
  EXPECT_TRUE(find_text("Two")) << dump();
}

// --- replies for a lobby that is going -----------------------------------------------------

struct LateCase {
  const char* name;
  std::string username;
  std::string notices;  // the notice answer, which arrives during the change away
  const char* dialog;   // what it would have opened
};
void PrintTo(const LateCase& c, std::ostream* os) {
  *os << c.name;
}
class LobbyLeaving : public LobbyTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LobbyLeaving, ANoticeAnswerDuringTheChangeAwayOpensNothingAndWaits) {
  const LateCase& c = GetParam();
  data->player.username = c.username;
  // The notices are requested on entry and the answer takes 300 ms, so it falls within the
  // one-second fade that starts 50 ms after entry.
  answer("/notification_list", c.notices, 300);
  enter();
  platform::scenes().goto_scene("scene.profile",
                                {.effect = platform::SceneEffect::Fade, .time = 1000});
  // The fade is still running here while the answer is already in. The second check comes after
  // the fade has ended.
  advance(600);
  ASSERT_EQ(net().requests_to("/notification_list").size(), 1u);
  EXPECT_FALSE(top_named(c.dialog)) << dump();
  advance(2000);
  EXPECT_FALSE(top_named(c.dialog)) << dump();
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.profile");
  // The next visit shows it.
  answer("/notification_list", R"({"code":"success","notification":[]})");
  enter();
  advance(200);
  // The last reply lists nothing, so what opens now must have been kept from the first visit or,
  // for the name dialog, be asked for afresh.
  EXPECT_TRUE(top_named(c.dialog)) << dump();
}

// The second case shows that an empty list also leads to a dialog when the player has no name, so
// it needs the same guard.
INSTANTIATE_TEST_SUITE_P(
    Answers, LobbyLeaving,
    ::testing::Values(
        LateCase{"achievement", "ann",
                 R"({"code":"success","notification":[)" +
                     notice("achievement", {{"title", "t"}, {"description", "d"}, {"badge", "b"}}) +
                     "]}",
                 "achievement"},
        LateCase{"name_dialog", "", R"({"code":"success","notification":[]})", "player_name"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LobbyTest, AWheelAnswerDuringTheChangeAwayOpensNothing) {
  // The request leaves at about 1000 ms and its answer comes at about 1300 ms, inside the fade
  // that runs from 1150 to 2150 ms.
  answer("/wheel_round", playable_round().dump(), 300);
  enter();
  advance(1100);
  ASSERT_EQ(sent("/wheel_round"), 1u);
  platform::scenes().goto_scene("scene.profile",
                                {.effect = platform::SceneEffect::Fade, .time = 1000});
  advance(3000);
  EXPECT_EQ(platform::scenes().overlay_name(), "");
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.profile");
}

TEST_F(LobbyTest, ANoticeOpenWhenTheLobbyIsLeftGoesWithItAndTheNextWaits) {
  answer("/notification_list", R"({"code":"success","notification":[)" +
                                   notice("general", {{"title", "One"}, {"message", "m"}}) + "," +
                                   notice("general", {{"title", "Two"}, {"message", "m"}}) + "]}");
  enter();
  advance(200);
  ASSERT_TRUE(find_text("One")) << dump();
  // "One" was open and "Two" was waiting. Leaving must close the first without the closing opening
  // the second over the next scene.
  leave();
  advance(1000);
  EXPECT_FALSE(find_text("One"));
  EXPECT_FALSE(find_text("Two"));
  EXPECT_FALSE(app::view::notification::showing());
  answer("/notification_list", R"({"code":"success","notification":[]})");
  enter();
  advance(200);
  // A notice shown is not shown again; the one behind it is.
  EXPECT_FALSE(find_text("One"));
  // The new reply is empty, so "Two" can only come from the list kept in the player data.
  EXPECT_TRUE(find_text("Two")) << dump();
}

// --- offer wall ----------------------------------------------------------------------------

TEST_F(LobbyTest, OfferWallAsksEveryTenSecondsUntilANoticeComes) {
  enter();
  // Drops the request made on entry, so the counts below belong to the offer wall alone.
  net().clear_requests();
  app::globals().tapjoy_action_update();
  advance(100);
  EXPECT_EQ(sent("/notification_list"), 1u);
  // 9900 ms after the call there is still one request; the advance below passes the ten-second
  // mark and brings the second.
  advance(9800);
  EXPECT_EQ(sent("/notification_list"), 1u);
  advance(300);
  EXPECT_EQ(sent("/notification_list"), 2u);
  answer("/notification_list", R"({"code":"success","notification":[)" +
                                   notice("incentivized_ad", {{"credit", 1}, {"reward", 250}}) +
                                   "]}");
  advance(10000);
  EXPECT_EQ(sent("/notification_list"), 3u);
  EXPECT_TRUE(top_named("incentivized_ad")) << dump();
  // Three more periods go by without a request, because the notice has ended the wait.
  advance(30000);
  EXPECT_EQ(sent("/notification_list"), 3u);
}

TEST_F(LobbyTest, FreeCoinsAndLeavingStopTheOfferWallWait) {
  enter();
  net().clear_requests();
  app::globals().tapjoy_action_update();
  advance(100);
  auto coins = find_if([](const platform::DisplayObject& o) { return o.name == "free_coins"; });
  ASSERT_TRUE(coins) << dump();
  // Tapping the free coins button ends the wait, so the next 30 seconds bring nothing after the
  // first request.
  tap(*coins);
  advance(30000);
  EXPECT_EQ(sent("/notification_list"), 1u);

  // A stopped wait can be started again and asks at once; this time leaving the lobby stops it.
  app::globals().tapjoy_action_update();
  advance(100);
  EXPECT_EQ(sent("/notification_list"), 2u);
  leave();
  advance(30000);
  EXPECT_EQ(sent("/notification_list"), 2u);
  // Outside the lobby the offer wall's call sends nothing.
  app::globals().tapjoy_action_update();
  advance(100);
  EXPECT_EQ(sent("/notification_list"), 2u);
}

// --- notices -------------------------------------------------------------------------------

TEST_F(LobbyTest, APlayerWithoutANameIsAskedForOne) {
  data->player.username = "";
  enter();
  advance(200);
  EXPECT_TRUE(top_named("player_name")) << dump();
  // The name dialog comes from the missing username and must not appear in the list of notices.
  EXPECT_TRUE(data->notification->empty());
}

TEST_F(LobbyTest, ASecondAnswerAppendsAndOpensNothingWhileANoticeIsOpen) {
  answer("/notification_list", R"({"code":"success","notification":[)" +
                                   notice("general", {{"title", "One"}, {"message", "m"}}) + "]}");
  enter();
  advance(200);
  ASSERT_TRUE(find_text("One")) << dump();
  answer("/notification_list", R"({"code":"success","notification":[)" +
                                   notice("general", {{"title", "Two"}, {"message", "m"}}) + "]}");
  app::globals().tapjoy_action_update();
  advance(200);
  EXPECT_FALSE(find_text("Two"));
  // "One" left the list when it opened, so the single entry is "Two".
  ASSERT_EQ(data->notification->size(), 1u);
  tap(*find_text(view_test::text_of("OK_BUTTON")));
  EXPECT_FALSE(find_text("One"));
  EXPECT_TRUE(find_text("Two")) << dump();
}

TEST_F(LobbyTest, NoticesAnsweredAfterTheLobbyWasLeftWaitForTheNextVisit) {
  answer("/notification_list",
         R"({"code":"success","notification":[)" +
             notice("general", {{"title", "Late"}, {"message", "m"}}) + "]}",
         2000);
  enter();
  leave();
  advance(3000);
  EXPECT_FALSE(find_text("Late"));
  // The answer is stored although the lobby has gone; only the showing is put off.
  EXPECT_EQ(data->notification->size(), 1u);
  answer("/notification_list", R"({"code":"success","notification":[]})");
  enter();
  advance(200);
  EXPECT_TRUE(find_text("Late")) << dump();
}

struct BadReplyCase {
  const char* name;
  std::string client_update;
  std::string notification_list;
};
void PrintTo(const BadReplyCase& c, std::ostream* os) {
  *os << c.name;
}
class LobbyBadReply : public LobbyTest, public ::testing::WithParamInterface<BadReplyCase> {};

TEST_P(LobbyBadReply, TheLobbyStaysUsable) {
  answer("/client_update", GetParam().client_update);
  answer("/notification_list", GetParam().notification_list);
  enter();
  advance(3000);
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.lobby");
  EXPECT_FALSE(app::view::notification::showing());
  // The category button shows that the lobby was still drawn after the bad reply.
  EXPECT_TRUE(find_source("assets/game_list/slot-button-default.png")) << dump();
  // Whatever the reply held, the list must stay an array or null, as other code walks through it.
  // The text "yes" must not get in.
  EXPECT_TRUE(data->notification->is_array() || data->notification->is_null());
}

// Each entry carries an object where text is expected, so none of the ten thousand may open, and
// going through them must not disturb the scene.
std::string many_bad_entries() {
  std::string s = R"({"code":"success","notification":[)";
  for (int i = 0; i < 10000; ++i) {
    if (i) s += ",";
    s += R"({"type":"general","data":{"title":"not text"}})";
  }
  return s + "]}";
}

// The cases range from text that is not JSON, through the wrong outer type, to single fields of
// the wrong type, such as a promotion text of 7. Both replies are varied, as the notices are asked
// for after the refresh.
INSTANTIATE_TEST_SUITE_P(
    Replies, LobbyBadReply,
    ::testing::Values(
        BadReplyCase{"update_not_json", "<html>", R"({"code":"success","notification":[]})"},
        BadReplyCase{"update_refused", R"({"code":"failure"})", "{}"},
        BadReplyCase{"update_list", R"([1,2])", "{}"},
        BadReplyCase{"no_list", R"({"code":"success","promotion_text":7})",
                     R"({"code":"success"})"},
        BadReplyCase{"list_not_a_list", R"({"code":"success"})",
                     R"({"code":"success","notification":"yes","player":[1]})"},
        BadReplyCase{
            "data_not_text", R"({"code":"success"})",
            R"({"code":"success","notification":[{"type":"general","data":{"title":"t","message":"m"}}]})"},
        BadReplyCase{"ten_thousand", R"({"code":"success"})", many_bad_entries()}),
    [](const auto& info) { return std::string(info.param.name); });

// --- interstitial and back key -------------------------------------------------------------

struct AdCase {
  const char* name;
  // A null is not sent on as a value: the test leaves the key out of the configuration altogether.
  json ad_config;  // null: absent
  int ad_enabled;
  std::int64_t level;
  bool simulator;
  bool shows;
};
void PrintTo(const AdCase& c, std::ostream* os) {
  *os << c.name;
}
class LobbyInterstitial : public LobbyTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(LobbyInterstitial, ShownByTheServersRule) {
  const AdCase& c = GetParam();
  // The default device options count as a simulator here, so the other cases have to name a real
  // platform.
  if (!c.simulator) {
    platform::device::DeviceOptions o;
    o.platform = platform::device::Platform::Android;
    platform::device::configure(o);
  }
  platform::ads::ads().reset();
  platform::ads::ads().init("id", "sig", [](const platform::ads::Event&) {});
  // An ad has to be ready before the lobby is entered. This call also goes into the log and
  // accounts for one of the cache calls counted below.
  platform::ads::ads().cache();
  advance(10);
  json configuration = json::object();
  if (!c.ad_config.is_null()) configuration["ad_config"] = c.ad_config;
  data->configuration = configuration;
  data->player.ad_enabled = c.ad_enabled;
  data->player.level = c.level;
  enter();
  int shows = 0, caches = 0;
  for (const auto& call : platform::ads::ads().log()) {
    shows += call.name == "show";
    caches += call.name == "cache";
  }
  EXPECT_EQ(shows, c.shows ? 1 : 0);
  // Two when an ad was shown: the test's own call and the lobby's, which fetches the next ad.
  // Otherwise only the test's own.
  EXPECT_EQ(caches, c.shows ? 2 : 1);
  // The device options are global, so later tests get the defaults back.
  platform::device::configure({});
}

// The level bound is inclusive: level 5 shows the ad and level 4 does not.
const json kAds{{"lobby_display", 1}, {"level_activate", 5}};
INSTANTIATE_TEST_SUITE_P(
    Rules, LobbyInterstitial,
    ::testing::Values(
        AdCase{"shown", kAds, 1, 5, false, true},
        AdCase{"no_ad_config", nullptr, 1, 5, false, false},
        AdCase{"ads_off_for_player", kAds, 0, 5, false, false},
        AdCase{"not_in_lobby", {{"lobby_display", 0}, {"level_activate", 1}}, 1, 5, false, false},
        AdCase{"level_too_low", kAds, 1, 4, false, false},
        AdCase{"simulator", kAds, 1, 5, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LobbyTest, BackKeyAsksBeforeExiting) {
  // Clears an exit request that an earlier test may have left behind.
  platform::system_services().reset();
  enter();
  key("back");
  EXPECT_EQ(platform::native::open_alerts(), 1u);
  ASSERT_TRUE(find_text(view_test::text_of("EXIT_TITLE")));
  tap(*find_text(view_test::text_of("CANCEL_BUTTON")));
  EXPECT_EQ(platform::native::open_alerts(), 0u);
  // Cancel must close the alert without asking for the exit; the second press then shows that the
  // key still works.
  EXPECT_FALSE(platform::system_services().exit_requested());
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.lobby");
  key("back");
  tap(*find_text(view_test::text_of("OK_BUTTON")));
  EXPECT_TRUE(platform::system_services().exit_requested());
  // Other keys are not the lobby's; after the lobby is left "back" is not either.
  EXPECT_FALSE(platform::input().key({"a"}));
  leave();
  // key() tells whether the key was taken, so false means that the lobby's listener went away with
  // the scene.
  EXPECT_FALSE(platform::input().key({"back"}));
}

// --- pictures for review (written only when BRIMVALE_SHOTS_DIR names a folder) -------------

class LobbyShots : public LobbyTest {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("BRIMVALE_SHOTS_DIR");
    // Skips before the base set-up has run. TearDown is still called, so it must not depend on
    // anything that SetUp creates.
    if (!dir || !*dir) GTEST_SKIP() << "BRIMVALE_SHOTS_DIR not set";
    dir_ = dir;
    LobbyTest::SetUp();
    data->player.credits = 125000;
    data->player.gems = 42;
    data->player.level = 4;
    data->player.level_game_requirement = 1;
  }
  void shot(const std::string& name) {
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(dir_ + "/lobby-" + name + ".png")) << name;
  }
  std::string dir_;
};

TEST_F(LobbyShots, CategoryListAndNotice) {
  // The extra record overrides the defaults, giving one tile that is hidden on mobile and one that
  // needs level 12 while the player has level 4.
  auto game = [](const std::string& index, json extra) {
    json g{{"index", index},
           {"version", "1.0"},
           {"title", index},
           {"level_required", 1},
           {"enabled", {{"mobile", true}}},
           {"display", {{"mobile", true}}}};
    g.merge_patch(extra);
    return g;
  };
  // The folder and the stored version together make bayrunner look installed, so the picture shows
  // a playable tile beside ones still to be downloaded.
  std::filesystem::create_directories(platform::files::documents_folder() / "bayrunner");
  platform::prefs::save(json{{"bayrunner.version", "1.0"}});
  data->game_list =
      json{{"slot",
            {game("bayrunner", json::object()), game("pelmora", json::object()),
             game("nightheist", {{"display", {{"mobile", false}}}}),
             game("jollyorchard", {{"level_required", 12}}), game("meadowslots", json::object())}}};
  enter();
  advance(1000);
  shot("category");
  tap(*find_source("assets/game_list/slot-button-default.png"));
  advance(500);
  shot("list");
  answer("/notification_list", R"({"code":"success","notification":[)" +
                                   notice("competition_winner", {{"placement", 2}, {"gem", 25}}) +
                                   "]}");
  app::globals().tapjoy_action_update();
  advance(1000);
  shot("notice");
}

}  // namespace

namespace {

// --- the guided tutorial ---------------------------------------------------------------------

TEST_F(LobbyFirstInstall, WithTheTutorialRunningTheCoverLiftsWhenTheUnpackingsEnd) {
  const auto resources = folder_->path() / "resources";
  test_support::make_zip(resources / "bayrunner-1.0.zip", {{"bayrunner/game.txt", "b"}});
  test_support::make_zip(resources / "orbitkeno-1.0.zip", {{"orbitkeno/game.txt", "o"}});
  // Must come before enter(), because the lobby decides on entry whether to hold back its refresh.
  // The cover then has only the unpackings to wait for.
  app::view::tutorial::init();
  enter();
  platform::zip::join_workers();
  advance(1000);
  EXPECT_FALSE(cover()) << "no refresh is waited for";
  EXPECT_EQ(sent("/client_update"), 0u);
}

TEST_F(LobbyTest, WithTheTutorialRunningTheLobbyHoldsItsRequestsAndTakesTheWalkOn) {
  app::view::tutorial::init();
  auto& t = app::view::tutorial::module();
  t.achievement_click = true;
  t.achievement_group = std::make_shared<platform::Group>();
  // A second reference, so the group can still be examined after the lobby has let go of its own.
  auto old_group = t.achievement_group;
  platform::stage().top_layer()->insert(old_group);
  enter();
  advance(5000);
  EXPECT_TRUE(old_group->removed());
  EXPECT_FALSE(t.achievement_group);
  ASSERT_TRUE(t.view);
  // The walk goes on from the achievement step to the lobby's own first step.
  EXPECT_EQ(t.view->name, "tutorial.lobby2.lobby2_start");
  EXPECT_EQ(sent("/client_update"), 0u);
  EXPECT_EQ(sent("/wheel_round"), 0u) << "the wheel poll waits";
  // The tutorial's state is shared by the whole program, so it is ended here.
  app::view::tutorial::destroy();
}

TEST_F(LobbyTest, IdleTheTutorialFlagsChangeNothing) {
  // The flag is set without init(), so it looks like a step in progress while no tutorial runs.
  // The visit must open no view and send its refresh as usual.
  app::view::tutorial::module().achievement_click = true;
  enter();
  advance(3000);
  EXPECT_FALSE(app::view::tutorial::module().view);
  EXPECT_EQ(sent("/client_update"), 1u);
}

}  // namespace
