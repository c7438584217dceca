/*
 * Copies the push sender of the edition keyed by the product into default build settings, and
 * keeps the result in the app's state.
 */
#include "config.hpp"

#include <optional>

#include "app.hpp"
#include "assets/config.hpp"
#include "platform/settings.hpp"

namespace app::config {

BuildSettings from_settings(const platform::settings::Settings& settings) {
  BuildSettings b;
  auto edition = settings.editions.find(settings.product);
  // A product with no edition entry is not an error: the sender number stays empty.
  if (edition != settings.editions.end())
    b.notification.google_project_number = edition->second.push_sender;
  return b;
}

namespace {
struct Built {
  std::optional<BuildSettings> settings;
};
}  // namespace

const BuildSettings& build_settings() {
  auto& built = App::current().state<Built>().settings;
  if (!built) built = from_settings(app::assets::config::settings());
  return *built;
}

}  // namespace app::config
