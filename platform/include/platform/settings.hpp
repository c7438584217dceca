#pragma once
// The settings file `settings.json` of the resource folder: addresses, the editions' and
// stores' service ids and the guard values. Guard values are never logged or shown.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::settings {

// Ids of the outside services for one edition on one store.
struct StoreIds {
  std::string kochava_id;
  std::string chartboost_id;
  std::string chartboost_signature;
  std::string facebook_link;
};

struct Edition {
  std::string id;  // package id
  std::string apple_id;
  std::string facebook_id;
  std::string push_sender;
  std::map<std::string, StoreIds> stores;  // "apple", "google", "amazon"
};

// Keys and salts shared with the server.
struct Guards {
  std::string migrate_key;
  std::string email_award_key;
  std::string friend_check;
  std::string boost_reset;
  std::string boost_update;
  std::string request_salt;
  std::string store_receipt_key;
  std::string offer_wall_key;  // the offer wall's server signs its reward reports with it
};

struct Settings {
  std::string server_url;  // no trailing "/"
  std::string assets_url;  // no trailing "/"
  std::string product;     // edition key of this build
  std::string website_url;  // the product's web site, put into shared posts ("" when none)
  std::map<std::string, Edition> editions;
  Guards guard;
  std::string services;  // the outside services' record, as JSON text

  // The edition named by `product` (always present in loaded settings).
  const Edition& edition() const;
  // This edition's ids on `store`; empty texts when the file has none.
  StoreIds store_ids(std::string_view store) const;
};

// Values of the shell's options that replace the file's; empty keeps the file's.
struct Overrides {
  std::string server_url;
  std::string assets_url;
};

// Reads and checks a settings file. On failure returns nothing and, when `error` is given,
// says which part is wrong (never a value).
std::optional<Settings> load(const std::filesystem::path& file, const Overrides& overrides = {},
                             std::string* error = nullptr);

// Hands the "services" section to the sandbox store, the ads and the social network, whose
// `configure` read their own entries of it.
void apply_services(const Settings& settings);

// Makes `settings` the ones `current` returns.
void set_current(Settings settings);
// The settings of this run (empty until set).
const Settings& current();

}  // namespace platform::settings
