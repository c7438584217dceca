// The settings table: store rule, device-id rule, screen geometry and the settings file.
#include "parameter.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app.hpp"
#include "app/app_fixture.hpp"
#include "assets/config.hpp"
#include "config.hpp"
#include "data.hpp"
#include "platform/display.hpp"
#include "platform/settings.hpp"

namespace {

using app::Parameter;

// Builds the parameter table from the settings file in the source tree and checks it against that
// file, against literals and against hand-worked screen geometry. The file is loaded once and
// shared; table_for passes it to app::build_parameter with a store name, a constant device id and
// optional screen metrics, so a test varies just the input it is about. The store and device-id
// rules are called directly, without a table. Geometry changes the window size of the shared stage
// and puts it back afterwards, while the last test writes to the app-wide table.
const platform::settings::Settings& dev_settings() {
  static const platform::settings::Settings s = [] {
    // A failed load is recorded as a test failure and replaced by default settings, so the empty
    // result is not dereferenced. As the value is static, the failure is reported just once, in
    // the first test that asks.
    auto loaded =
        platform::settings::load(std::filesystem::path(BRIMVALE_SOURCE_ASSETS) / "settings.json");
    EXPECT_TRUE(loaded);
    return loaded ? *loaded : platform::settings::Settings{};
  }();
  return s;
}

Parameter table_for(const std::string& store, const platform::ContentMetrics& m = {}) {
  return app::build_parameter(dev_settings(), store, "device-1", m);
}

TEST(StoreRule, AppleThenGoogleElseAmazon) {
  struct Case {
    bool apple, google;
    const char* store;
  };
  // The first row fixes the order: with both flags set, apple wins over google.
  const Case cases[] = {{true, true, "apple"},
                        {true, false, "apple"},
                        {false, true, "google"},
                        {false, false, "amazon"}};
  for (const auto& c : cases) {
    EXPECT_EQ(app::assets::config::store_rule(c.apple, c.google), c.store) << c.apple << c.google;
  }
}

TEST(DeviceIdRule, SimulatorIosAndroidOthers) {
  const app::parameter_detail::NativeDeviceIdHook bridge = [] {
    return std::optional<std::string>("bridge-id");
  };
  // A hook that is present but returns no id, which is a different case from having no hook at
  // all.
  const app::parameter_detail::NativeDeviceIdHook silent = [] {
    return std::optional<std::string>();
  };
  struct Case {
    const char* what;
    bool simulator;
    const char* platform_name;
    // Null stands for "no hook"; the loop then passes a default-constructed one.
    const app::parameter_detail::NativeDeviceIdHook* hook;
    const char* expected;
  };
  // The simulator flag is tested before the platform name, so "Android" on a simulator still
  // yields "platform-id" although the bridge could answer. An unknown or empty name yields sixteen
  // zeros.
  const Case cases[] = {
      {"simulator on any system", true, "Linux", &bridge, "platform-id"},
      {"simulator that says Android", true, "Android", &bridge, "platform-id"},
      {"iOS", false, "iPhone OS", &bridge, "platform-id"},
      {"Android asks the bridge", false, "Android", &bridge, "bridge-id"},
      {"Android bridge gives nothing", false, "Android", &silent, "platform-id"},
      {"Android without a bridge", false, "Android", nullptr, "platform-id"},
      {"unknown platform", false, "WinPhone", &bridge, "0000000000000000"},
      {"empty platform name", false, "", nullptr, "0000000000000000"},
  };
  for (const auto& c : cases) {
    const app::parameter_detail::NativeDeviceIdHook none;
    EXPECT_EQ(
        app::device_id_rule(c.simulator, c.platform_name, "platform-id", c.hook ? *c.hook : none),
        c.expected)
        << c.what;
  }
}

using SettingsTable = app_test::AppTest;

TEST_F(SettingsTable, FixedFieldsAndFonts) {
  const Parameter p = table_for("apple");
  EXPECT_EQ(p.version, "5.0.8");
  EXPECT_FALSE(p.developer_mode);
  EXPECT_EQ(p.country, "us");
  EXPECT_EQ(p.language, "english");
  // Fatal on null, because the next line dereferences the locale.
  ASSERT_NE(p.locale, nullptr);
  EXPECT_EQ(p.locale->get("GENERAL_CREDITS").text, "credits");
  EXPECT_EQ(p.hudFont, "SignPainterNoOS");
  EXPECT_EQ(p.thinFont, "GothamBookCondensed");
  EXPECT_EQ(p.boldFont, "GothamBoldCondensed");
  EXPECT_EQ(p.coinSpeed, 1);
  EXPECT_EQ(p.coinIncrement, 25);
  EXPECT_EQ(p.regularFontSize, 10);
  EXPECT_EQ(p.bigwin_value, 10);
  EXPECT_EQ(p.hilo_multiplier, 2);
  EXPECT_DOUBLE_EQ(p.hilo_bet, 0.25);
  EXPECT_EQ(p.hilo_round_count, 4);
  EXPECT_EQ(p.hilo_swipe_length, 16);
  EXPECT_FALSE(p.enableInGameCompetitions);
  EXPECT_EQ(p.inGameCompetitionUpdateRate, 4);
  EXPECT_EQ(app::data(), nullptr);
  EXPECT_EQ(app::hudView(), nullptr);
  EXPECT_EQ((std::vector<int>{p.typeLobby, p.typeProfile, p.typeGame, p.typeKeno, p.typeCard}),
            (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(p.device_id, "device-1");
}

TEST_F(SettingsTable, EditionAndStoreIdsComeFromTheSettingsFile) {
  const auto& s = dev_settings();
  // The expectations below, such as the empty store link, hold for this edition alone, so another
  // product ends the test here.
  ASSERT_EQ(s.product, "brimvaleinternationalcasino");
  for (const char* store : {"apple", "google", "amazon"}) {
    SCOPED_TRACE(store);
    const Parameter p = table_for(store);
    const auto ids = s.store_ids(store);
    EXPECT_EQ(p.store, store);
    EXPECT_EQ(p.product, "brimvaleinternationalcasino");
    EXPECT_EQ(p.url, s.server_url);
    EXPECT_EQ(p.assetsUrl, s.assets_url);
    EXPECT_EQ(p.id, s.edition().id);
    EXPECT_EQ(p.apple_id, s.edition().apple_id);
    EXPECT_EQ(p.facebook_id, s.edition().facebook_id);
    EXPECT_EQ(p.kochava_id, ids.kochava_id);
    EXPECT_EQ(p.chartboost_id, ids.chartboost_id);
    EXPECT_EQ(p.chartboost_signature, ids.chartboost_signature);
    EXPECT_EQ(p.facebook_link, "") << "the international edition has no store link";
  }
  // Two empty strings would also have compared equal in the loop.
  EXPECT_FALSE(table_for("google").kochava_id.empty());
  EXPECT_EQ(table_for("apple").apple_id.size(), 9u);
}

TEST_F(SettingsTable, InternationalAmazonHasEmptyServiceIds) {
  const Parameter p = table_for("amazon");
  EXPECT_EQ(p.kochava_id, "");
  EXPECT_EQ(p.chartboost_id, "");
  EXPECT_EQ(p.chartboost_signature, "");
}

TEST_F(SettingsTable, GuardValuesAreSettings) {
  const Parameter p = table_for("google");
  const auto& g = dev_settings().guard;
  EXPECT_EQ(p.boost_reset, g.boost_reset);
  EXPECT_EQ(p.boost_update, g.boost_update);
  EXPECT_EQ(p.requestSalt, g.request_salt);
  EXPECT_EQ(p.migrate_key, g.migrate_key);
  EXPECT_EQ(p.email_award_key, g.email_award_key);
  EXPECT_EQ(p.friend_check, g.friend_check);
  // The lengths rule out a match between two empty values.
  EXPECT_EQ(p.boost_update.size(), 32u);
  EXPECT_EQ(p.requestSalt.size(), 13u);
}

TEST_F(SettingsTable, MissingEditionLeavesEmptyIds) {
  // A copy, since the loaded settings are shared with the other tests.
  platform::settings::Settings s = dev_settings();
  // The product name picks the edition. One that is not in the file must give empty ids instead of
  // a failure.
  s.product = "otheredition";
  const Parameter p = app::build_parameter(s, "apple", "d", {});
  EXPECT_EQ(p.product, "otheredition");
  EXPECT_EQ(p.id, "");
  EXPECT_EQ(p.kochava_id, "");
  EXPECT_EQ(app::config::from_settings(s).notification.google_project_number, "");
}

class Geometry : public app_test::AppTest {
 protected:
  void TearDown() override { platform::stage().set_window_size(960, 640); }
};

TEST_F(Geometry, EdgesFollowTheScreenRatio) {
  struct Case {
    const char* what;
    int w, h;
    float screen_w, screen_h, game_l, game_t;
  };
  // For 1920 x 1080 the scale is the smaller of 1920/960 = 2 and 1080/640 = 1.6875. The visible
  // width is 1920/1.6875 = 1137.78, and half of the surplus 177.78 lies left of the content, hence
  // -88.89. For 1024 x 768 the scale is 1.0667, the height 720 and the top -40.
  const Case cases[] = {
      {"3:2 fills the content area", 960, 640, 960, 640, 0, 0},
      {"3:2 at a larger size", 1440, 960, 960, 640, 0, 0},
      {"16:9 is wider", 1136, 640, 1136, 640, -88, 0},
      {"16:9 at 1920 x 1080", 1920, 1080, 1137.7778f, 640, -88.8889f, 0},
      {"4:3 is taller (iPad)", 1024, 768, 960, 720, 0, -40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::stage().set_window_size(c.w, c.h);
    const Parameter p = table_for("apple", platform::stage().metrics());
    EXPECT_NEAR(p.screen_w, c.screen_w, 0.01);
    EXPECT_NEAR(p.screen_h, c.screen_h, 0.01);
    EXPECT_NEAR(p.game_l, c.game_l, 0.01);
    EXPECT_NEAR(p.game_t, c.game_t, 0.01);
    // The surplus is split evenly, so the right edge mirrors the left one: with game_l at -88,
    // game_r is 1048.
    EXPECT_NEAR(p.game_r, 960 - c.game_l, 0.01);
    EXPECT_NEAR(p.game_b, 640 - c.game_t, 0.01);
    // The content size and its centre stay the same whatever the window is.
    EXPECT_FLOAT_EQ(p.screenW, 960);
    EXPECT_FLOAT_EQ(p.screen_width, 960);
    EXPECT_FLOAT_EQ(p.screenH, 640);
    EXPECT_FLOAT_EQ(p.screen_height, 640);
    EXPECT_FLOAT_EQ(p.halfW, 480);
    EXPECT_FLOAT_EQ(p.halfH, 320);
    EXPECT_FLOAT_EQ(p.center_x, 480);
    EXPECT_FLOAT_EQ(p.center_y, 320);
  }
}

TEST(BuildSettings, ContentAreaAndPush) {
  const auto b = app::config::from_settings(dev_settings());
  // Stored in portrait, 640 by 960, while the table's screenW and screenH are 960 and 640.
  EXPECT_EQ(b.content.width, 640);
  EXPECT_EQ(b.content.height, 960);
  EXPECT_EQ(b.content.scale, "letterBox");
  EXPECT_EQ(b.content.fps, 60);
  EXPECT_TRUE(b.content.antialias);
  EXPECT_EQ(b.notification.iphone_types, (std::vector<std::string>{"badge", "sound", "alert"}));
  EXPECT_EQ(b.notification.google_project_number, dev_settings().edition().push_sender);
  EXPECT_EQ(b.notification.google_project_number.size(), 12u);
}

using CurrentApp = app_test::AppTest;

TEST_F(CurrentApp, BothModulesGiveTheOneTable) {
  // Compares addresses, as two equal copies would pass a comparison of values.
  EXPECT_EQ(&app::parameter(), &app::assets::config::table());
  app::parameter().country = "de";
  EXPECT_EQ(app::assets::config::table().country, "de");
}

}  // namespace
