#pragma once
// Creates the settings table: version, edition, the store and its ids of the outside services,
// the default country and language, fonts. `app::parameter()` completes the same table.

#include <string>

#include "parameter.hpp"

namespace platform::settings {
struct Settings;
}

namespace app::assets::config {

// The one settings table (the same object as `app::parameter()`).
Parameter& table();

// The store of the build: "apple" when the Apple store is available, else "google" when the
// Google store is, else "amazon".
std::string store_rule(bool apple_available, bool google_available);

// Fills the fields of this module from the settings for the given store; the edition is the
// settings' `product`. Settings the file lacks read as empty texts.
void fill(Parameter& p, const platform::settings::Settings& settings, const std::string& store);

// The settings of this run: those the shell loaded, else the resource folder's file, else
// empty ones.
const platform::settings::Settings& settings();

}  // namespace app::assets::config
