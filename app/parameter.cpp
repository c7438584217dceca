/*
 * Builds the app's settings table from the settings file, the device and the stage's measurements.
 * `parameter_for_device` gathers these and hands them to `build_parameter`, which fills the table
 * for the store and then completes it with the device id, keys, server address and geometry. The
 * device id is copied in at that point, so a native id source has to be installed earlier to have
 * an effect.
 */
#include "parameter.hpp"

#include "app.hpp"
#include "assets/config.hpp"
#include "platform/device.hpp"
#include "platform/display.hpp"
#include "platform/settings.hpp"

namespace app {

namespace {

// Where the settings table of this app asks for the Android device id.
struct NativeHook {
  parameter_detail::NativeDeviceIdHook hook;
};

parameter_detail::NativeDeviceIdHook& native_hook() {
  return App::current().state<NativeHook>().hook;
}

}  // namespace

Parameter parameter_for_device() {
  namespace device = platform::device;
  return build_parameter(assets::config::settings(), store_for_device(),
                         device_id_rule(device::is_simulator(), device::platform_name(),
                                        device::device_id(), native_hook()),
                         platform::stage().metrics());
}

std::string store_for_device() {
  namespace device = platform::device;
  return assets::config::store_rule(device::store_available(device::Store::Apple),
                                    device::store_available(device::Store::Google));
}

locale::locale_entry text_entry(std::string_view id) {
  const Parameter& p = parameter();
  // A table set on the parameters takes precedence; with a null pointer the current language name
  // picks one from the shared cache.
  if (p.locale) return p.locale->get(id);
  return locale::table(p.language).get(id);
}

Parameter& parameter() {
  return App::current().parameter();
}

void set_native_device_id_hook(parameter_detail::NativeDeviceIdHook hook) {
  native_hook() = std::move(hook);
}

std::string device_id_rule(bool simulator, const std::string& platform_name,
                           const std::string& platform_device_id,
                           const parameter_detail::NativeDeviceIdHook& native_device_id) {
  // The simulator test comes first, so a simulator keeps the platform's id whatever platform name
  // it reports.
  if (simulator || platform_name == "iPhone OS") return platform_device_id;
  if (platform_name == "Android") {
    // A bridge that is missing or answers nothing leaves the platform's own id, so that no
    // request goes out without one.
    if (native_device_id) {
      // With a bridge that answers "ab12" the result is "ab12"; with no answer or an empty one,
      // control falls through to the platform's id.
      if (auto id = native_device_id(); id && !id->empty()) return *id;
    }
    return platform_device_id;
  }
  return "0000000000000000";
}

// Mind the near-identical names: `screenW` and `screen_width` hold the content size, `screen_w`
// the actual size. The right and bottom edges mirror the origin, which assumes equal margins on
// both sides: a content width of 960 with origin -44 gives edges at -44 and 1004.
void apply_geometry(Parameter& p, const platform::ContentMetrics& m) {
  p.screenW = p.screen_width = m.content_width;
  p.screenH = p.screen_height = m.content_height;
  p.halfW = m.content_width / 2;
  p.halfH = m.content_height / 2;
  p.center_x = m.content_width / 2;
  p.center_y = m.content_height / 2;
  p.screen_w = m.actual_content_width;
  p.screen_h = m.actual_content_height;
  p.game_l = m.screen_origin_x;
  p.game_t = m.screen_origin_y;
  p.game_r = m.content_width - m.screen_origin_x;
  p.game_b = m.content_height - m.screen_origin_y;
}

void complete(Parameter& p, const platform::settings::Settings& settings, std::string device_id,
              const platform::ContentMetrics& m) {
  p.device_id = std::move(device_id);
  const auto& guard = settings.guard;
  p.boost_reset = guard.boost_reset;
  p.boost_update = guard.boost_update;
  p.requestSalt = guard.request_salt;
  p.migrate_key = guard.migrate_key;
  p.email_award_key = guard.email_award_key;
  p.friend_check = guard.friend_check;
  p.store_receipt_key = guard.store_receipt_key;
  p.url = settings.server_url;
  apply_geometry(p, m);
}

Parameter build_parameter(const platform::settings::Settings& settings, const std::string& store,
                          std::string device_id, const platform::ContentMetrics& m) {
  Parameter p;
  // The order matters: `complete` runs second, so its values stand for any field that both calls
  // set.
  assets::config::fill(p, settings, store);
  complete(p, settings, std::move(device_id), m);
  return p;
}

}  // namespace app
