// Device facts from the shell's options, and the installation's random device id.

#include "platform/device.hpp"

#include <openssl/rand.h>
#include <spdlog/spdlog.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <random>

#include "platform/files.hpp"
#include "platform_parts.hpp"

namespace platform::device {

namespace {

// Kept in the documents folder; holds the id followed by a newline.
constexpr std::string_view kIdFile = ".brimvale-device-id";

}  // namespace
}  // namespace platform::device

namespace platform {
// What the shell says of the device, and the installation id once read.
struct detail::Device {
  device::DeviceOptions options;
  // Empty until device_id() first needs it, then kept so that the file is read once per
  // configuration.
  std::optional<std::string> id;
};
detail::Device* detail::make_device() {
  return new Device;
}
void detail::destroy(Device* p) {
  delete p;
}
}  // namespace platform

namespace platform::device {
namespace {

using State = detail::Device;

State& state() {
  // Fully qualified because Platform on its own means the device kind in this namespace.
  return detail::need(::platform::Platform::current().parts().device, "device");
}

bool is_id(std::string_view text) {
  // Accepts 16 to 64 lowercase hex digits, a range that includes the 32 written by random_id().
  return text.size() >= 16 && text.size() <= 64 &&
         std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string random_id() {
  unsigned char bytes[16];
  // RAND_bytes returns 1 on success; otherwise each byte is the low byte of a std::random_device
  // draw.
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    std::random_device rd;
    for (auto& b : bytes) b = static_cast<unsigned char>(rd());
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    // High half first: byte 0xA7 becomes "a7", so 16 bytes give 32 digits.
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

std::string trim(std::string s) {
  // Takes unsigned char because std::isspace is undefined for negative values.
  auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  // base() turns the reverse iterator into the position just after the last non-space character.
  // Text of spaces alone becomes empty, which is_id() then rejects.
  s.erase(std::find_if_not(s.rbegin(), s.rend(), space).base(), s.end());
  s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), space));
  return s;
}

}  // namespace

void configure(const DeviceOptions& options) {
  State& s = state();
  s.options = options;
  // The new options may name another documents folder, so the id has to be looked up again.
  s.id.reset();
}

std::string model() {
  const DeviceOptions& o = state().options;
  // A configured model wins over the default for the platform.
  if (!o.model.empty()) return o.model;
  switch (o.platform) {
    case Platform::Ios:
      return "iPhone";
    case Platform::Android:
      return "Android";
    case Platform::Simulator:
      break;
  }
  return "Simulator";
}

std::string platform_name() {
  switch (state().options.platform) {
    case Platform::Ios:
      return "iPhone OS";
    case Platform::Android:
      return "Android";
    case Platform::Simulator:
      break;
  }
  // The simulator reports the host system's name, with a fixed name if uname fails.
  utsname u{};
  if (uname(&u) == 0 && u.sysname[0]) return u.sysname;
  return "Linux";
}

std::string platform_version() {
  const DeviceOptions& o = state().options;
  if (!o.os_version.empty()) return o.os_version;
  switch (o.platform) {
    case Platform::Ios:
      return "17.0";
    case Platform::Android:
      return "14";
    case Platform::Simulator:
      break;
  }
  utsname u{};
  if (uname(&u) == 0 && u.release[0]) return u.release;
  return "";
}

std::string device_id() {
  State& s = state();
  // A configured id wins and is not written to disk; only without one is the installation's file
  // used.
  if (!s.options.device_id.empty()) return s.options.device_id;
  if (!s.id) {
    std::filesystem::path folder =
        s.options.documents.empty() ? files::documents_folder() : s.options.documents;
    s.id = installation_id(folder);
  }
  return *s.id;
}

bool is_simulator() {
  return state().options.platform == Platform::Simulator;
}

Store target_store() {
  const DeviceOptions& o = state().options;
  // An explicit store applies on every platform, so the simulator can act as if it had one.
  if (o.store != Store::None) return o.store;
  switch (o.platform) {
    case Platform::Ios:
      return Store::Apple;
    case Platform::Android:
      return Store::Google;
    case Platform::Simulator:
      break;
  }
  return Store::None;
}

bool store_available(Store store) {
  // None is excluded first, as it would otherwise match a target that has no store.
  return store != Store::None && store == target_store();
}

std::string_view store_name(Store store) {
  switch (store) {
    case Store::Apple:
      return "apple";
    case Store::Google:
      return "google";
    case Store::Amazon:
      return "amazon";
    case Store::None:
      break;
  }
  return "none";
}

std::optional<Store> parse_store(std::string_view name) {
  if (name == "apple") return Store::Apple;
  if (name == "google") return Store::Google;
  if (name == "amazon") return Store::Amazon;
  // Matching is exact and case-sensitive. "none" is not accepted, although store_name() can return
  // it.
  return std::nullopt;
}

std::optional<Platform> parse_platform(std::string_view name) {
  if (name == "simulator") return Platform::Simulator;
  if (name == "ios") return Platform::Ios;
  if (name == "android") return Platform::Android;
  return std::nullopt;
}

// Returns the id stored in the folder, or makes and stores a new one when the file cannot be read
// or its content is not a valid id.
std::string installation_id(const std::filesystem::path& folder) {
  std::filesystem::path file = folder / kIdFile;
  if (auto text = files::read_file(file, 256)) {
    std::string id = trim(*text);
    if (is_id(id)) return id;
    spdlog::warn("device id file is damaged; making a new id");
  }
  std::string id = random_id();
  std::error_code ec;
  // The error is not checked here, because a folder that could not be made shows up as a failed
  // write below.
  std::filesystem::create_directories(folder, ec);
  if (!files::write_file_atomic(file, id + "\n"))
    spdlog::warn("cannot keep the device id in {}; it lasts for this run only", folder.string());
  // Returned even if it was not saved; device_id() then keeps it in memory until the next
  // configure().
  return id;
}

}  // namespace platform::device
