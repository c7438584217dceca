#pragma once

#include <string>

namespace devserver {

// The guard values the client and the server share, read from the "guard" section of the
// client's settings file. Never logged.
struct Guard {
  std::string migrate_key;
  std::string email_award_key;
  std::string friend_check;
  std::string boost_reset;
  std::string boost_update;
  std::string request_salt;
  std::string store_receipt_key;
  std::string offer_wall_key;  // signs the offer wall's reward reports
};

// Reads the guard section of a settings file; throws std::runtime_error naming the file and the
// missing entry (never a value) when the file cannot be read or a value is absent or empty.
Guard load_guard(const std::string& settings_path);

// The settings file of the source tree, the default of --settings.
std::string default_settings_path();

}  // namespace devserver
