#pragma once
// What the device tells the app: model, platform, device id, simulator or not, app stores.
// The desktop shell decides all of it from its options.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::device {

enum class Platform { Simulator, Ios, Android };
enum class Store { None, Apple, Google, Amazon };

struct DeviceOptions {
  Platform platform = Platform::Simulator;
  std::string model;       // empty: "Simulator", "iPhone" or "Android"
  std::string os_version;  // empty: the desktop's release in the simulator, else a default
  // The store the app is built for, which is then the one available. None: the platform's
  // own (Apple on iOS, Google on Android, no store in the simulator).
  Store store = Store::None;
  std::string device_id;            // empty: the installation id kept in the documents folder
  std::filesystem::path documents;  // empty: the app's documents folder
};

// Sets what the device reports; later calls replace earlier ones.
void configure(const DeviceOptions& options);

// The device model, e.g. "iPad".
std::string model();
// "iPhone OS", "Android", or in the simulator the desktop system's name (e.g. "Linux").
std::string platform_name();
std::string platform_version();
// The device id: the option when given, else the installation id of the documents folder.
std::string device_id();
bool is_simulator();
// The store the app targets (None in the simulator unless an option names one).
Store target_store();
// Whether a store's services are present on this device.
bool store_available(Store store);

// "apple", "google", "amazon" or "none".
std::string_view store_name(Store store);
// The store named by an option value ("apple", "google", "amazon").
std::optional<Store> parse_store(std::string_view name);
// The platform named by an option value ("simulator", "ios", "android").
std::optional<Platform> parse_platform(std::string_view name);

// The random id of the installation whose documents are in `folder` (32 hex digits), made and
// kept in a platform file there on first use, so it stays the same on every start.
std::string installation_id(const std::filesystem::path& folder);

}  // namespace platform::device
