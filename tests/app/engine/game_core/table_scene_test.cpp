// A second user of the game core: a card-table scene built from `game_core` alone (a visit, a
// stake ledger, the credit refusal and the award items), over the in-process network. A hand
// debits on the deal and again on a double, the reply that ends the hand settles both, and a
// failed request of a hand gives the hand's stake back.

#include <gtest/gtest.h>

#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app.hpp"
#include "app/app_fixture.hpp"
#include "app/engine/game_core/host_scene.hpp"
#include "data.hpp"
#include "engine/game_core/awards.hpp"
#include "engine/game_core/stake_ledger.hpp"
#include "engine/game_core/visit.hpp"
#include "game_config.hpp"
#include "globals.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/net.hpp"
#include "platform/scene.hpp"
#include "scene/common.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"
#include "util/game_process.hpp"
#include "util/json.hpp"
#include "view/boost.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace {

using nlohmann::json;
namespace http = platform::http;
namespace gp = app::util::game_process;
namespace core = app::engine::game_core;

constexpr const char* kScene = "test.table";
// Serves both as the debit of one action and as the bet in the big-win rule.
constexpr std::int64_t kStake = 25;

// The table: a deal and a double, each debited; the reply with `hand_over` settles the hand.
class Table : public core::Visit {
 public:
  // The ledger works on the player of the session data, so a debit is visible at once in the
  // credits the tests read.
  Table(app::Data& data, core::VisitShape shape, std::shared_ptr<app::GameConfig> config,
        platform::Group& scene_view)
      : Visit(data, std::move(shape), 31, std::move(config), scene_view), ledger(data.player) {
    core::QueueHooks hooks;
    // Called when the queue runs empty. It hands the deal to the visit, which starts it after the
    // delay of the shape, or not at all for a shape that sets none.
    hooks.play_auto = [this] { schedule_auto([this] { deal(); }); };
    // The board builder is passed in rather than called here, because the shape decides when the
    // board is built. The counter shows how often that happened.
    open(std::move(hooks), [this] { board_builds += 1; });
  }

  void deal() { act("deal"); }
  void double_down() { act("double"); }

  core::StakeLedger ledger;
  int board_builds = 0;
  int failures = 0;

 private:
  // Shared path of the deal and the double. The credits are checked before anything is debited or
  // sent, so a refused action leaves no stake to return and no request behind.
  void act(const std::string& action) {
    if (data.player.credits < kStake) {
      core::refuse_credit(data, hud_view);
      return;
    }
    // Taken before the request, so the credits are already lower while the reply is on its way;
    // on_reply() or fail() later decides what becomes of the debit.
    ledger.take(kStake);
    api().blackjack_play(
        app::parameter().device_id, game_id, action, 1,
        [this](const json& reply) { on_reply(reply); },
        [this](const http::NetworkEvent&) { fail(); });
  }
  void on_reply(const json& reply) {
    const json& results = app::util::json::field(reply, "results");
    // While the hand goes on, its debits stay open, so a failure on the double returns the stake
    // of the deal too.
    if (!app::util::json::get_bool(results, "hand_over", false)) return;
    // Closes both debits of the hand, so a later refund cannot add them on top of the credits the
    // server reports.
    ledger.settle();
    app::view::boost::updated(results);
    // Awards are queued before the big win and the queue is started last, which gives the order
    // the test expects: gems first, then the win.
    core::push_awards(app::util::json::field(results, "awards"), [] {});
    core::push_big_win(app::util::json::get_int(results, "win", 0), kStake,
                       app::parameter().bigwin_value, core::HiLoOffer::None);
    gp::next();
  }
  void fail() {
    failures += 1;
    // Gives back whatever is still open, not just the last stake. The bar is updated afterwards
    // because the credits have changed by then.
    ledger.refund();
    hud_view->update();
  }
};

// Sets no automatic delay, so an empty queue starts no deal, and skips the boost update when the
// visit ends.
core::VisitShape card_table() {
  core::VisitShape s;
  s.hud_kind = app::Parameter::typeCard;
  s.boost_on_hide = core::BoostOnHide::Skip;
  return s;
}

// Keeps the default for the boost, which sends one update at hide, and adds a bar title and a
// delay of 1500 ms for automatic play.
core::VisitShape keno_like() {
  core::VisitShape s;
  s.hud_kind = app::Parameter::typeKeno;
  s.hud_title = "flintkeno";
  s.auto_delay_ms = 1500;
  return s;
}

std::string answer(const json& results) {
  return json{{"code", "success"}, {"results", results}}.dump();
}

class TableTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    folder_.emplace("bv-table-scene");
    test_support::use_folders_in(folder_->path());
    app::parameter().url = "http://127.0.0.1:9";
    app::parameter().device_id = "dev-table";
    data = &app().make_data();
    data->player.credits = 1000;
    data->player.lineBetChoices = {1, 2, 3};
    app::view::dialog::load();
    // These openers stand in for the real views: they note what would be shown and close it at
    // once, so the queue moves on by itself. A request with a kind is noted under that, which is
    // how "bigwin" gets into the list.
    for (const char* name : {"level_up", "gem_result", "view.game_event"})
      gp::register_opener(name, [this, name = std::string(name)](const gp::Request& r) {
        shown.push_back(r.kind.empty() ? name : r.kind);
        r.close();
        return gp::Opened(true);
      });
    // The shape is read when the scene builds its table, not here, so a test can change it until
    // it calls enter(). The running pointer is set and cleared by the host scene.
    platform::scenes().register_scene(kScene, [this] {
      return std::make_unique<game_core_test::HostScene<Table>>(
          [this](app::Data& d, platform::Group& view) {
            return std::make_unique<Table>(d, shape, std::make_shared<app::GameConfig>(), view);
          },
          [](Table& t) { t.close(); }, running);
    });
    platform::scenes().register_scene("scene.transition",
                                      [] { return std::make_unique<platform::Scene>(); });
    net().route("POST", "/session/start", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","id_session":77})");
    });
    // Replies are taken from the queue that a test fills after this point. When it is empty, the
    // play is answered with a hand that is not over.
    net().route("POST", "/blackjack_play", test_support::queued_replies(replies, [] {
                  return http::Reply::answer(answer({{"hand_over", false}}));
                }));
    // Answers the remaining requests, such as the end of a session or a boost update, with plain
    // success.
    net().route_any(
        [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
  }
  void TearDown() override {
    // The scenes hold tables that use the session data and the fixture's members, so they go
    // first.
    platform::scenes().drop_all();
    platform::files::configure({});
  }

  void enter() {
    platform::scenes().goto_scene(kScene, {platform::SceneEffect::None, 0, std::any(data)});
    advance(50);
    // Later calls go through the table pointer, so a scene that built nothing is reported here
    // with a dump of the display.
    ASSERT_TRUE(table()) << dump();
  }
  Table* table() const { return running; }
  core::VisitShape shape = card_table();  // of the next visit
  Table* running = nullptr;
  std::size_t plays_sent() { return net().requests_to("/blackjack_play").size(); }
  // Takes the action from the recorded request body; an index past the last request throws.
  std::string action_sent(std::size_t i) {
    return json::parse(net().requests_to("/blackjack_play").at(i).body).value("action", "");
  }

  app::Data* data = nullptr;
  std::deque<http::Reply> replies;
  std::vector<std::string> shown;
  std::optional<test_support::TestFolder> folder_;
};

TEST_F(TableTest, AHandSettlesItsTwoDebitsAndAFailedHandGivesItsOneBack) {
  enter();
  // The delay of 200 keeps the reply away long enough to check the debit first; the 500 that
  // follow let it arrive.
  replies.push_back(http::Reply::answer(answer({{"hand_over", false}})).after(200));
  replies.push_back(http::Reply::answer(answer({{"hand_over", true},
                                                {"win", 500},
                                                {"awards", {{{"name", "random_gem"}, {"gems", 2}}}},
                                                {"player", {{"credits", 1450}}}}))
                        .after(200));
  // The credits go 1000, 975, 950 as the two actions are debited, then to the 1450 of the final
  // reply. The second hand takes them to 1425, and its failure brings back 1450.
  table()->deal();
  EXPECT_EQ(data->player.credits, 1000 - kStake);
  advance(500);
  EXPECT_EQ(table()->ledger.open_debits(), 1u) << "the hand is not over: nothing settled yet";
  table()->double_down();
  EXPECT_EQ(data->player.credits, 1000 - 2 * kStake);
  EXPECT_EQ(table()->ledger.outstanding(), 2 * kStake);
  advance(500);
  EXPECT_EQ(action_sent(0), "deal");
  EXPECT_EQ(action_sent(1), "double");
  EXPECT_EQ(table()->ledger.outstanding(), 0);
  EXPECT_EQ(data->player.credits, 1450) << "the server's figure, no debit given back";
  EXPECT_EQ(shown, (std::vector<std::string>{"gem_result", "bigwin"}));

  // An answer that arrives but carries an error code must take the failure path like a network
  // error.
  replies.push_back(http::Reply::answer(R"({"code":"error"})").after(200));
  table()->deal();
  EXPECT_EQ(data->player.credits, 1450 - kStake);
  advance(500);
  EXPECT_EQ(table()->failures, 1);
  EXPECT_EQ(data->player.credits, 1450);
  EXPECT_EQ(table()->ledger.outstanding(), 0);
}

TEST_F(TableTest, AHandShortOfCreditsOpensTheCoinStoreAndSendsNothing) {
  // One credit below the stake, the closest value that must still be refused.
  data->player.credits = kStake - 1;
  enter();
  table()->deal();
  advance(100);
  EXPECT_EQ(plays_sent(), 0u);
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) { return o.name == "store"; }));
  EXPECT_EQ(data->player.credits, kStake - 1);
}

TEST_F(TableTest, ALateFailureAfterHideGivesNothingBack) {
  enter();
  // The reply is due at 800, well after the back key has ended the visit and inside the 2000
  // waited below. The callback must not run any more, so the credits stay at 975.
  replies.push_back(http::Reply::answer(R"({"code":"error"})").after(800));
  table()->deal();
  key("back");
  advance(2000);
  EXPECT_FALSE(table());
  EXPECT_EQ(data->player.credits, 1000 - kStake) << "a closed visit changes nothing";
}

// The visit as each shape makes it: header bar, scene kind, automatic play, boost at hide.
struct ShapeCase {
  std::string name;
  core::VisitShape shape;
  std::string title;
  std::size_t boost_updates;
  std::size_t auto_plays;  // deals the queue's empty `next` starts by itself
};

class VisitShapes : public TableTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(VisitShapes, BuildTheBarAndLeaveAsTheShapeSays) {
  const auto& c = GetParam();
  // Has to come before enter(), which builds the table from it.
  shape = c.shape;
  enter();
  const auto& bar = table()->hud_view;
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->kind, c.shape.hud_kind);
  EXPECT_EQ(bar->title, c.title);
  // The visit publishes its bar in the App; leaving must clear that entry and the global
  // configuration, as the end of the test checks.
  EXPECT_EQ(app::App::current().hudView(), bar);
  EXPECT_EQ(data->scene.code(), c.shape.hud_kind);
  EXPECT_EQ(table()->session_id, 77);
  EXPECT_EQ(table()->board_builds, 1);

  // With a delay of 1500 no play may be sent at 1400, and one must be by 1600. The shape without a
  // delay sends none at either time.
  gp::next();  // the queue runs empty
  advance(1400);
  EXPECT_EQ(plays_sent(), 0u);
  advance(200);
  EXPECT_EQ(plays_sent(), c.auto_plays);

  key("back");
  advance(300);
  EXPECT_FALSE(table());
  EXPECT_EQ(data->scene.name(), "scene.lobby");
  EXPECT_EQ(net().requests_to("/session/end").size(), 1u);
  EXPECT_EQ(net().requests_to("/boost_update").size(), c.boost_updates);
  EXPECT_FALSE(app::App::current().hudView());
  EXPECT_FALSE(app::globals().config);
}

INSTANTIATE_TEST_SUITE_P(Cases, VisitShapes,
                         ::testing::Values(ShapeCase{"card_table", card_table(), "", 0, 0},
                                           ShapeCase{"keno_like", keno_like(), "flintkeno", 1, 1}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TableTest, ABoardWaitingForTheOpeningReplyIsBuiltOnce) {
  shape.board = core::BoardBuilt::OnOpeningReply;
  enter();
  EXPECT_EQ(table()->board_builds, 0);
  EXPECT_TRUE(table()->hud_view) << "the header bar does not wait";
  // The table has no opening reply of its own, so the test makes the call. The second call must do
  // nothing.
  table()->build_board();
  table()->build_board();
  EXPECT_EQ(table()->board_builds, 1);
}

TEST_F(TableTest, HideLeavesABarAndAConfigurationThatAreNoLongerItsOwn) {
  enter();
  auto other_config = std::make_shared<app::GameConfig>();
  // Another owner's configuration and bar take the place of the visit's before it is left. The
  // visit must compare before it clears, or it would wipe what its successor has just set.
  app::globals().config = other_config;
  auto other_bar = app::view::hud::init(app::Parameter::typeGame, *data);
  app::App::current().set_hudView(other_bar);
  platform::scenes().goto_scene("scene.transition");
  advance(600);
  ASSERT_FALSE(table());
  EXPECT_EQ(app::globals().config, other_config);
  EXPECT_EQ(app::App::current().hudView(), other_bar);
}

TEST_F(TableTest, SuspendEndsThePlaySessionAndResumeOpensANewOne) {
  enter();
  // Suspending must close the running session under the id the server gave it, 77. Resuming sends
  // a second start request, the first being the one from enter().
  platform::input().app_event(platform::AppEventKind::Suspend);
  advance(100);
  ASSERT_EQ(net().requests_to("/session/end").size(), 1u);
  EXPECT_EQ(json::parse(net().requests_to("/session/end")[0].body)["id_session"], 77);
  platform::input().app_event(platform::AppEventKind::Resume);
  advance(100);
  EXPECT_EQ(net().requests_to("/session/start").size(), 2u);
}

}  // namespace
