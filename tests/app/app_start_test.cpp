// The app as the shell starts it (`app::start`, then the Start event), on the virtual clock
// and the in-process network: the offer wall's purchase defined at start-up, a purchase left
// unconfirmed by an earlier run, and a disabled account's end of every app-wide listener.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "app.hpp"
#include "data.hpp"
#include "globals.hpp"
#include "locale/locale.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/native_ui.hpp"
#include "platform/platform.hpp"
#include "platform/prefs.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/store.hpp"
#include "platform/widgets.hpp"
#include "support/harness.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"
#include "util/debugger.hpp"
#include "util/developer_console.hpp"
#include "util/shop.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace {

using nlohmann::json;
using platform::http::RecordedRequest;
using platform::http::Reply;
namespace ps = platform::store;
namespace shop = app::util::shop;

constexpr const char* kProduct = "package_1";  // google-package.1

json player_json(std::int64_t credits, bool disabled = false) {
  return {{"id", "p-1"}, {"credits", credits},   {"gems", 2},
          {"level", 4},  {"disabled", disabled}, {"lineBetChoices", {1, 2, 5}}};
}

json client_reply(std::int64_t credits, bool disabled = false) {
  return {{"code", "success"},
          {"player", player_json(credits, disabled)},
          {"game_list", {{"slot", json::array()}}},
          {"product_list",
           {{{"key", "google-package.1"}, {"id", kProduct}, {"store", "google"}, {"credit", 50000}},
            {{"key", "amazon-package.1"}, {"id", "amazon.p1"}, {"store", "amazon"}}}},
          {"configuration", {{"event_list", json::array()}}}};
}

class AppStart : public test_support::StageTest {
 protected:
  void SetUp() override { folder_.emplace("bv-app-start"); }

  void TearDown() override {
    end_app();
    folder_.reset();
  }

  // One start of the app, as the shell does it, on a Platform and an App of its own; the
  // preferences and the store's journal (in this test's folder) stay from the start before.
  void start_app() {
    end_app();
    run_.emplace(platform::PlatformOptions{platform::Clock::Virtual});
    test_support::use_folders_in(folder_->path());
    platform::prefs::use_folder(folder_->path());
    start_net_ = &platform::http::use_in_process_backend();
    route_server(*start_net_);
    app_.emplace();
    auto& p = app::parameter();
    p.url = "http://127.0.0.1:9";
    p.device_id = "device-start";
    p.product = "brimvaleinternationalcasino";
    p.store = "google";
    p.developer_mode = developer_mode_;
    app::start();
    platform::input().app_event(platform::AppEventKind::Start);
    advance(300);
  }

  // The server of every start: it keeps the player's credits across starts.
  void route_server(platform::http::InProcessBackend& net) {
    net.route("POST", "/client", [this](const RecordedRequest&) {
      return Reply::answer(client_reply(server_credits_, disabled_).dump());
    });
    net.route("POST", "/purchase_complete", [this](const RecordedRequest&) {
      if (!confirm_) return Reply::refuse();
      server_credits_ += 50000;
      return Reply::answer(
          json{{"code", "success"}, {"player", player_json(server_credits_)}}.dump());
    });
    net.route_any([](const RecordedRequest&) { return Reply::answer(R"({"code":"success"})"); });
  }

  // The network of the running start.
  platform::http::InProcessBackend& net() { return *start_net_; }

  void end_app() {
    if (app_) {
      shop::reset();
      ps::store().reset();
    }
    app_.reset();
    run_.reset();
  }

  // Picks a country (closing a store dialog that covers the picker first) and waits for the
  // lobby.
  void reach_lobby() {
    if (auto close = find_if([](const platform::DisplayObject& o) {
          return o.source.ends_with("x-button-default.png");
        }))
      tap(*close);
    auto flag = find_source("assets/general/flag-germany.png");
    ASSERT_TRUE(flag) << dump();
    tap(*flag);
    advance(2000);
    ASSERT_EQ(platform::scenes().current_scene_name(), "scene.lobby") << dump();
  }

  std::optional<test_support::TestFolder> folder_;
  std::optional<platform::Platform> run_;  // the running start's
  std::optional<app::App> app_;
  bool developer_mode_ = false;
  platform::http::InProcessBackend* start_net_ = nullptr;
  std::int64_t server_credits_ = 1000;
  bool confirm_ = true;
  bool disabled_ = false;
};

TEST_F(AppStart, TheOfferWallBuysOnlyListedProductsAndRefreshesTheRunningBar) {
  start_app();
  ASSERT_TRUE(app::globals().tapjoy_purchase);
  // Before the start-up reply there is nothing to buy from.
  app::globals().tapjoy_purchase(kProduct);
  advance(500);
  EXPECT_TRUE(net().requests_to("/ping").empty());
  reach_lobby();
  auto hud = app::hudView();
  ASSERT_TRUE(hud);
  ps::store().set_outcome(ps::Outcome::Purchased);

  // Another store's product, and one no store lists, are refused.
  app::globals().tapjoy_purchase("amazon.p1");
  app::globals().tapjoy_purchase("google.unknown");
  advance(500);
  EXPECT_TRUE(net().requests_to("/purchase_complete").empty());

  app::globals().tapjoy_purchase(kProduct);
  advance(3000);
  auto confirmations = net().requests_to("/purchase_complete");
  ASSERT_EQ(confirmations.size(), 1u);
  json body = json::parse(confirmations[0].body);
  EXPECT_EQ(body["store"], "google");
  EXPECT_EQ(body["id_product"], kProduct);
  EXPECT_EQ(app::data()->player.credits, 51000);
  EXPECT_EQ(hud->credit_text->text(), "51,000");
}

TEST_F(AppStart, APurchaseLeftUnconfirmedIsConfirmedAtTheNextStartOnce) {
  start_app();
  reach_lobby();
  ps::store().set_outcome(ps::Outcome::Purchased);
  confirm_ = false;  // the server cannot be reached when the store delivers
  app::globals().tapjoy_purchase(kProduct);
  advance(3000);
  ASSERT_FALSE(net().requests_to("/purchase_complete").empty());
  EXPECT_EQ(server_credits_, 1000);

  // The next start: the store hands the transaction over before the first screen, and the
  // app confirms it while the start-up scene asks for the country.
  confirm_ = true;
  start_app();
  auto confirmations = net().requests_to("/purchase_complete");
  ASSERT_EQ(confirmations.size(), 1u);
  EXPECT_EQ(json::parse(confirmations.back().body)["id_product"], kProduct);
  EXPECT_EQ(server_credits_, 51000);
  EXPECT_TRUE(net().requests_to("/client").empty());  // before the country is picked
  reach_lobby();
  EXPECT_EQ(app::data()->player.credits, 51000);
  EXPECT_EQ(app::hudView()->credit_text->text(), "51,000");
  // The Google store consumed and finished it: a third start confirms nothing.
  start_app();
  advance(1000);
  EXPECT_TRUE(net().requests_to("/purchase_complete").empty());
}

TEST_F(AppStart, ADisabledAccountEndsEveryAppWideListener) {
  developer_mode_ = true;
  disabled_ = true;
  start_app();
  const auto without_overlay = platform::runtime().frame_listener_count();
  app::util::debugger::load();
  ASSERT_EQ(platform::runtime().frame_listener_count(), without_overlay + 1);
  reach_lobby();
  EXPECT_FALSE(net().requests_to("/client_error").empty());

  // Keys: the console does not open.
  ASSERT_TRUE(app::util::developer_console::closed());
  key("`");
  EXPECT_TRUE(app::util::developer_console::closed());
  // Frames: the memory overlay no longer refreshes (removing it removes no listener).
  const auto frame_listeners = platform::runtime().frame_listener_count();
  app::util::debugger::unload();
  EXPECT_EQ(platform::runtime().frame_listener_count(), frame_listeners);
  // Life cycle: a resume opens no session.
  const auto sessions = net().requests_to("/session/start").size();
  platform::input().app_event(platform::AppEventKind::Resume);
  advance(500);
  EXPECT_EQ(net().requests_to("/session/start").size(), sessions);
}

// The name dialog asked to go on to recruiting opens the friends panel's recruitment dialog
// once the name is stored.
TEST_F(AppStart, NamingOnTheWayToRecruitingOpensTheRecruitmentDialog) {
  start_app();
  reach_lobby();
  app::Data& data = *app::data();
  data.player.username = "";
  app::view::dialog::player_name(data, app::App::current().hudView(),
                                 static_cast<int>(app::view::dialog::NameNext::FriendAdd));
  auto field = find_if([](const platform::DisplayObject& o) { return o.name == "player_name"; });
  ASSERT_TRUE(field) << dump();
  auto text_field = std::dynamic_pointer_cast<platform::TextField>(field);
  ASSERT_TRUE(text_field) << dump();
  tap(*text_field);
  ASSERT_TRUE(type("Bo"));
  // The OK button is the button beside its label.
  auto label = find_text(app::parameter().locale->get("OK_BUTTON").text);
  ASSERT_TRUE(label) << dump();
  platform::Button* ok = nullptr;
  for (const auto& c : label->parent()->children())
    if (auto b = dynamic_cast<platform::Button*>(c.get())) ok = b;
  ASSERT_TRUE(ok) << dump();
  tap(*ok);
  advance(500);
  EXPECT_EQ(data.player.username, "Bo");
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) { return o.name == "friend_new"; }))
      << dump();
}

}  // namespace
