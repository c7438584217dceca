// The offer wall on an Android device against an in-process dev server, on the virtual clock:
// GET FREE COINS opens the wall's panel, a watched video is reported to the server, which
// credits it, and the lobby's poll finds the notice and shows it with the credit. A panel
// closed without watching, or a report the server refuses, credits nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "assets/gui.hpp"
#include "data.hpp"
#include "e2e/in_process_server.hpp"
#include "lib/library_android.hpp"
#include "parameter.hpp"
#include "platform/device.hpp"
#include "platform/display.hpp"
#include "platform/files.hpp"
#include "platform/native_bridge.hpp"
#include "platform/offer_wall.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/settings.hpp"
#include "scene/lobby.hpp"
#include "util/functions.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace {

using platform::OfferWall;
using Calls = std::vector<std::vector<std::string>>;

class OfferWallEndToEnd : public e2e::InProcessServerTest {
 protected:
  // An Android phone of the Google store whose device id is the player's, with settings that
  // send the offer wall's reports to this server signed with `key` ("": the shipped key); the
  // app is rebuilt over it and brought to the lobby.
  void start_on_android(const std::string& name, const std::string& key = "") {
    start_server(name);
    const std::string player = id();
    platform::device::DeviceOptions device;
    device.platform = platform::device::Platform::Android;
    device.model = "Pixel 7";
    device.store = platform::device::Store::Google;
    device.device_id = player;
    platform::device::configure(device);
    platform::settings::Overrides overrides;
    overrides.server_url = "http://127.0.0.1:" + std::to_string(port_);
    auto settings =
        platform::settings::load(platform::files::resource_folder() / "settings.json", overrides);
    ASSERT_TRUE(settings);
    if (!key.empty()) settings->guard.offer_wall_key = key;
    platform::settings::set_current(*settings);
    rebuild_app();
    ASSERT_EQ(id(), player);
    ASSERT_EQ(app::parameter().store, "google");
    ASSERT_NE(app::lib::library_android::bridge(), nullptr);
    reach_lobby();
  }
  // Takes the notices the server holds for the player (a new player's welcome) as an earlier
  // visit would have, so that the next one the lobby finds is the offer wall's.
  void take_waiting_notices() {
    const nlohmann::json reply = post("/notification_list", {{"id", id()}});
    ASSERT_EQ(reply.value("code", ""), "success") << reply;
  }

  OfferWall& wall() { return app::lib::library_android::bridge()->offer_wall(); }
  Calls wall_log() {
    Calls out;
    for (const auto& c : wall().log()) {
      out.push_back({c.name});
      out.back().insert(out.back().end(), c.args.begin(), c.args.end());
    }
    return out;
  }
  platform::ObjectPtr named(const std::string& name) const {
    return find_if([&](const platform::DisplayObject& o) { return o.name == name; });
  }
  std::shared_ptr<platform::DisplayObject> notice(const std::string& name) const {
    for (const auto& c : platform::stage().top_layer()->children())
      if (c->name == name && !c->removed()) return c;
    return nullptr;
  }
  bool notice_open() const { return notice("incentivized_ad") != nullptr; }
  // Presses the X of the open notice of that name.
  void close_notice(const std::string& name) {
    auto open = notice(name);
    ASSERT_TRUE(open) << dump();
    platform::Button* x = nullptr;
    platform::display::walk(*open, [&](const platform::DisplayObject& o, int) {
      if (auto* f = dynamic_cast<const app::assets::gui::Frame*>(&o); f && f->button && !x)
        x = f->button.get();
    });
    ASSERT_TRUE(x);
    tap(*x);
  }
  void wait_ms(double ms) {
    const double until = now() + ms;
    ASSERT_TRUE(run_until([&] { return now() >= until; }));
  }
  // Taps GET FREE COINS and waits for the wall's panel.
  void open_panel() {
    auto coins = named("free_coins");
    ASSERT_TRUE(coins) << dump();
    tap(*coins);
    ASSERT_TRUE(run_until([&] { return named("offer_wall") != nullptr; }, 100)) << dump();
    EXPECT_TRUE(wall().showing());
  }
  // Taps the panel's button of this label; the panel is gone after it.
  void press(const std::string& label) {
    auto button = named("offer_wall.button." + label);
    ASSERT_TRUE(button) << dump();
    tap(*button);
    EXPECT_FALSE(wall().showing());
    EXPECT_FALSE(named("offer_wall")) << dump();
  }
};

TEST_F(OfferWallEndToEnd, AWatchedVideoIsCreditedByTheServerAndThePollShowsItsNotice) {
  start_on_android("offer-wall");
  app::Data* data = app::data();
  auto hud = app::hudView();
  ASSERT_TRUE(data && hud);
  take_waiting_notices();
  const std::int64_t before = server_credits();
  ASSERT_GE(before, 0);
  ASSERT_EQ(data->player.credits, before);
  const std::int64_t reward = OfferWall::kVideoReward;

  open_panel();
  press("WATCH");

  // The report reaches the server after its delay; the lobby's poll brings the notice.
  ASSERT_TRUE(run_until([&] { return notice_open() && data->player.credits == before + reward; }))
      << data->player.credits << dump();
  EXPECT_EQ(server_credits(), before + reward);
  EXPECT_EQ(wall_log(),
            (Calls{{"report", std::to_string(reward)}, {"credited", std::to_string(reward)}}));
  EXPECT_TRUE(find_text(app::view::dialog::replaced("INCENTIVIZEDAD_DESCRIPTION", "<credit_reward>",
                                                    std::to_string(reward))))
      << dump();
  const std::string figure = app::util::functions::commaInteger(before + reward);
  EXPECT_TRUE(run_until([&] { return hud->credit_text->text() == figure; }))
      << hud->credit_text->text() << " " << figure;

  // The reward is counted once: later polls and reports add nothing.
  wait_ms(OfferWall::kReportDelayMs + 3 * app::scene::lobby::kOfferWallPollMs);
  EXPECT_EQ(server_credits(), before + reward);
  EXPECT_EQ(data->player.credits, before + reward);
  EXPECT_EQ(wall_log().size(), 2u);
}

// A new player's first look finds the welcome achievement waiting, and naming may earn the
// name achievement before the reward is credited: the notices come in the order they were
// earned, and the reward's opens once those before it are closed.
TEST_F(OfferWallEndToEnd, ANoticeAlreadyWaitingDoesNotHideTheReward) {
  start_on_android("offer-wall-waiting");
  app::Data* data = app::data();
  ASSERT_TRUE(data);
  const std::int64_t before = server_credits();
  ASSERT_GE(before, 0);

  open_panel();
  press("WATCH");
  ASSERT_TRUE(run_until([&] { return notice("achievement") != nullptr; })) << dump();
  close_notice("achievement");
  // A new player is asked for a name next; the reward waits behind that dialog.
  ASSERT_TRUE(run_until([&] { return named("player_name") != nullptr || notice_open(); }))
      << dump();
  if (auto field = named("player_name")) {
    tap(*field);
    ASSERT_TRUE(type("tester"));
    auto ok = find_text(app::text_entry("OK_BUTTON").text);
    ASSERT_TRUE(ok) << dump();
    tap(*ok);
  }

  // The name achievement, earned meanwhile, may stand before the reward.
  for (int closed = 0; closed < 2 && !notice_open(); ++closed) {
    ASSERT_TRUE(run_until([&] { return notice("achievement") != nullptr || notice_open(); }))
        << dump();
    if (!notice_open()) close_notice("achievement");
  }
  EXPECT_TRUE(run_until([&] {
    return notice_open() && data->player.credits == before + OfferWall::kVideoReward;
  })) << data->player.credits
      << " waiting " << data->notification->dump() << dump();
  EXPECT_EQ(server_credits(), before + OfferWall::kVideoReward);
  EXPECT_TRUE(data->notification->empty());
}

struct Unpaid {
  const char* what;
  const char* button;  // pressed on the panel
  const char* key;     // signs the report ("": the shipped key)
  Calls log;           // the offer wall's reports and their outcome
};

class OfferWallUnpaid : public OfferWallEndToEnd, public ::testing::WithParamInterface<Unpaid> {};

TEST_P(OfferWallUnpaid, CreditsNothingOnEitherSide) {
  const Unpaid& c = GetParam();
  start_on_android(std::string("offer-wall-") + c.what, c.key);
  app::Data* data = app::data();
  ASSERT_TRUE(data);
  take_waiting_notices();
  const std::int64_t before = server_credits();
  ASSERT_GE(before, 0);

  open_panel();
  press(c.button);

  // Past the report, its answer and the lobby's next poll.
  wait_ms(OfferWall::kReportDelayMs + 2 * app::scene::lobby::kOfferWallPollMs);
  EXPECT_EQ(wall_log(), c.log);
  EXPECT_EQ(server_credits(), before);
  EXPECT_EQ(data->player.credits, before);
  EXPECT_FALSE(notice_open()) << dump();
}

INSTANTIATE_TEST_SUITE_P(OfferWall, OfferWallUnpaid,
                         ::testing::Values(Unpaid{"closed", "CLOSE", "", {}},
                                           Unpaid{
                                               "foreign_key",
                                               "WATCH",
                                               "0123456789abcdef0123456789abcdef",
                                               {{"report", std::to_string(OfferWall::kVideoReward)},
                                                {"refused", "403"}}}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
