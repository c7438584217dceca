#pragma once
// The build settings the platform reads when it launches the app: content area, scale mode,
// frame rate, anti-aliasing and the push-notification kinds.

#include <string>
#include <vector>

namespace platform::settings {
struct Settings;
}

namespace app::config {

struct Content {
  int width = 640;  // portrait order; the app runs in landscape as 960 x 640
  int height = 960;
  std::string scale = "letterBox";
  int fps = 60;
  bool antialias = true;
};

struct Notification {
  std::vector<std::string> iphone_types{"badge", "sound", "alert"};
  std::string google_project_number;  // the edition's push sender number (a setting)
};

struct BuildSettings {
  Content content;
  Notification notification;
};

// The build settings of the edition the settings file names.
BuildSettings from_settings(const platform::settings::Settings& settings);
// The build settings of this build, read once.
const BuildSettings& build_settings();

}  // namespace app::config
