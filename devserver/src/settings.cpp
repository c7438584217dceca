/*
 * Reads the "guard" section of the settings file into a Guard, or throws a runtime_error that
 * names the file. All eight entries must be non-empty text, so a returned Guard has no blank
 * member. The messages give an entry's name, not its value.
 */
#include "devserver/settings.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#ifndef BRIMVALE_DEVSERVER_SETTINGS
// Used when the build defines no path; being relative, it depends on the working directory.
#define BRIMVALE_DEVSERVER_SETTINGS "assets/settings.json"
#endif

namespace devserver {

Guard load_guard(const std::string& settings_path) {
  std::ifstream in(settings_path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read settings file " + settings_path);
  // With exceptions off, broken JSON comes back as a discarded value, so the error below can name
  // the file.
  const auto doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object())
    throw std::runtime_error("settings file " + settings_path + " is not a JSON object");
  const auto guard = doc.find("guard");
  if (guard == doc.end() || !guard->is_object())
    throw std::runtime_error("settings file " + settings_path + " has no \"guard\" section");

  auto read = [&](const char* name) {
    const auto it = guard->find(name);
    // The type is tested before get_ref, which throws its own error on anything but a string.
    if (it == guard->end() || !it->is_string() || it->get_ref<const std::string&>().empty())
      throw std::runtime_error("settings file " + settings_path + ": guard." + name +
                               " is missing or empty");
    return it->get<std::string>();
  };
  Guard g;
  g.migrate_key = read("migrate_key");
  g.email_award_key = read("email_award_key");
  g.friend_check = read("friend_check");
  g.boost_reset = read("boost_reset");
  g.boost_update = read("boost_update");
  g.request_salt = read("request_salt");
  g.store_receipt_key = read("store_receipt_key");
  g.offer_wall_key = read("offer_wall_key");
  if (g.boost_reset == g.boost_update)
    throw std::runtime_error("settings file " + settings_path +
                             ": guard.boost_reset and guard.boost_update must differ");
  return g;
}

std::string default_settings_path() {
  return BRIMVALE_DEVSERVER_SETTINGS;
}

}  // namespace devserver
