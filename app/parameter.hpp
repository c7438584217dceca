#pragma once
// The settings table: edition and store settings, screen geometry, fonts, the current
// language, game constants, the device id and the scene type codes. One table for the whole
// app, shared by `app::parameter()` and `app::assets::config::table()`.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "locale/locale.hpp"

namespace platform {
struct ContentMetrics;
namespace settings {
struct Settings;
}
}  // namespace platform

namespace app {

struct Data;  // the session data record
namespace view::hud {
struct Hud;  // the header bar
}

struct Parameter {
  // --- set by assets.config -------------------------------------------------
  std::string version = "5.0.8";
  std::string url;        // game-server base address (a setting)
  std::string assetsUrl;  // asset host base address (a setting)
  bool developer_mode = false;
  std::string product;  // edition key
  std::string country = "us";
  std::string language = "english";
  const locale::LocaleTable* locale = nullptr;  // the table of `language`
  std::string id;                               // the edition's package id
  std::string apple_id;                         // Apple store app id
  std::string facebook_id;                      // social-network app id
  std::string store;                            // "apple", "google" or "amazon"
  std::string kochava_id;
  std::string facebook_link;
  std::string website;  // the product's web site (a setting)
  std::string chartboost_id;
  std::string chartboost_signature;
  std::string hudFont = "SignPainterNoOS";
  std::string thinFont = "GothamBookCondensed";
  std::string boldFont = "GothamBoldCondensed";
  // Never set: texts that name them take the platform's default font.
  std::string codeFont, nativeFont, meadowFont;

  // --- added by parameter -----------------------------------------------------
  std::string device_id;
  // Guard values shared with the server. Never log, show or store them.
  std::string boost_reset;
  std::string boost_update;
  std::string requestSalt;
  std::string migrate_key;
  std::string email_award_key;
  std::string friend_check;
  std::string store_receipt_key;

  float center_x = 480, center_y = 320;
  float screen_w = 960, screen_h = 640;  // the visible screen in content units
  float game_t = 0, game_l = 0, game_r = 960, game_b = 640;
  float screenW = 960, screen_width = 960;
  float screenH = 640, screen_height = 640;
  float halfW = 480, halfH = 320;
  int coinSpeed = 1;
  int coinIncrement = 25;
  int regularFontSize = 10;
  int bigwin_value = 10;
  int hilo_multiplier = 2;
  double hilo_bet = 0.25;
  int hilo_round_count = 4;
  int hilo_swipe_length = 16;
  bool enableInGameCompetitions = false;
  int inGameCompetitionUpdateRate = 4;
  static constexpr int typeLobby = 1;
  static constexpr int typeProfile = 2;
  static constexpr int typeGame = 3;
  static constexpr int typeKeno = 4;
  static constexpr int typeCard = 5;
};

// The settings table of the current app (see app.hpp).
Parameter& parameter();

// The table for the device and stage the platform reports; the app builds its own with it.
Parameter parameter_for_device();

// The entry of `id` in the current language: the settings table's `locale`, or the table of
// its `language` before one is set.
locale::locale_entry text_entry(std::string_view id);

namespace parameter_detail {
// Where the device id on a non-simulator Android device comes from; set by the native bridge.
using NativeDeviceIdHook = std::function<std::optional<std::string>()>;
}  // namespace parameter_detail

// Installs the native bridge's `device_id`, read when the table is built on Android.
void set_native_device_id_hook(parameter_detail::NativeDeviceIdHook hook);

// The device-id rule: the platform's id in the simulator and on "iPhone OS", the native
// bridge's on "Android", else sixteen zeros (also when the bridge gives nothing).
std::string device_id_rule(bool simulator, const std::string& platform_name,
                           const std::string& platform_device_id,
                           const parameter_detail::NativeDeviceIdHook& native_device_id);

// Fills the geometry fields from the platform's content metrics.
void apply_geometry(Parameter& p, const platform::ContentMetrics& m);

// Completes a table made by assets.config: device id, guard values, geometry.
void complete(Parameter& p, const platform::settings::Settings& settings, std::string device_id,
              const platform::ContentMetrics& m);

// The store of this device by the store rule (Apple, else Google, else Amazon); the one
// answer the settings table, the kept products and the purchase flow all follow.
std::string store_for_device();

// Builds a table from settings and device facts, as `parameter()` does for this device.
Parameter build_parameter(const platform::settings::Settings& settings, const std::string& store,
                          std::string device_id, const platform::ContentMetrics& m);

}  // namespace app
