#include "config.hpp"

#include "assets/config.hpp"
#include "platform/settings.hpp"

namespace app::config {

BuildSettings from_settings(const platform::settings::Settings& settings) {
  BuildSettings b;
  auto edition = settings.editions.find(settings.product);
  if (edition != settings.editions.end())
    b.notification.google_project_number = edition->second.push_sender;
  return b;
}

const BuildSettings& build_settings() {
  static const BuildSettings b = from_settings(app::assets::config::settings());
  return b;
}

}  // namespace app::config
