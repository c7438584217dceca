// Reading the settings file. Messages name fields, never their values.

#include "platform/settings.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "platform/ads.hpp"
#include "platform/files.hpp"
#include "platform/json_text.hpp"
#include "platform/social.hpp"
#include "platform/store.hpp"
#include "platform_parts.hpp"

namespace platform::settings {

namespace {

// Lets edition() return a reference with empty fields when the product has no entry.
const Edition kNoEdition{};

using nlohmann::json;

constexpr std::size_t kMaxFileBytes = 1u << 20;

// A missing key and a value of another type both read as empty, so {"id": 5} gives "" for "id".
std::string text_of(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string without_trailing_slash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

StoreIds read_store(const json& obj) {
  StoreIds s;
  if (!obj.is_object()) return s;
  s.kochava_id = text_of(obj, "kochava_id");
  s.chartboost_id = text_of(obj, "chartboost_id");
  s.chartboost_signature = text_of(obj, "chartboost_signature");
  s.facebook_link = text_of(obj, "facebook_link");
  return s;
}

Edition read_edition(const json& obj) {
  Edition e;
  e.id = text_of(obj, "id");
  e.apple_id = text_of(obj, "apple_id");
  e.facebook_id = text_of(obj, "facebook_id");
  e.push_sender = text_of(obj, "push_sender");
  if (auto it = obj.find("stores"); it != obj.end() && it->is_object())
    for (const auto& [name, ids] : it->items()) e.stores[name] = read_store(ids);
  return e;
}

// Lets load report and refuse in one return statement; error may be null when the caller wants no
// message.
std::nullopt_t fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return std::nullopt;
}

Settings& current_settings() {
  return detail::need(Platform::current().parts().settings, "settings");
}

}  // namespace

const Edition& Settings::edition() const {
  auto it = editions.find(product);
  return it != editions.end() ? it->second : kNoEdition;
}

StoreIds Settings::store_ids(std::string_view store) const {
  const Edition& e = edition();
  auto it = e.stores.find(std::string(store));
  return it != e.stores.end() ? it->second : StoreIds{};
}

// Stops at the first problem and returns nothing but the message. A successful load changes no
// shared state: set_current installs the result and apply_services passes its services on.
std::optional<Settings> load(const std::filesystem::path& file, const Overrides& overrides,
                             std::string* error) {
  auto text = files::read_file(file, kMaxFileBytes);
  if (!text) return fail(error, "cannot read " + file.string());
  // Depth is measured on the raw text before parsing, so a file nested too deeply gets a message
  // of its own.
  if (json_text::nesting_depth(*text) > json_text::kMaxDepth)
    return fail(error, file.string() + " is nested deeper than " +
                           std::to_string(json_text::kMaxDepth) + " levels");
  json root = json_text::parse(*text);
  if (root.is_discarded() || !root.is_object())
    return fail(error, file.string() + " is not a JSON object");

  Settings s;
  s.server_url = text_of(root, "server_url");
  s.assets_url = text_of(root, "assets_url");
  s.product = text_of(root, "product");
  s.website_url = text_of(root, "website_url");
  if (s.product.empty()) return fail(error, "settings lack \"product\"");
  // Overrides come before the trimming and the empty checks, so a file without "server_url" still
  // loads if an override supplies one. An empty override leaves the file's value.
  if (!overrides.server_url.empty()) s.server_url = overrides.server_url;
  if (!overrides.assets_url.empty()) s.assets_url = overrides.assets_url;
  s.server_url = without_trailing_slash(s.server_url);
  s.assets_url = without_trailing_slash(s.assets_url);
  if (s.server_url.empty()) return fail(error, "settings lack \"server_url\"");
  if (s.assets_url.empty()) return fail(error, "settings lack \"assets_url\"");

  // An entry that is not an object is skipped; if it is the one "product" names, the check below
  // fails.
  if (auto it = root.find("editions"); it != root.end() && it->is_object())
    for (const auto& [key, obj] : it->items())
      if (obj.is_object()) s.editions[key] = read_edition(obj);
  if (!s.editions.count(s.product))
    return fail(error, "settings lack the edition named by \"product\"");

  // A missing or mistyped "guard" is treated as an empty object: the load goes on, with a warning
  // for each key.
  json guard = root.value("guard", json::object());
  if (!guard.is_object()) guard = json::object();
  // Pairs a JSON key with the field it fills. A new guard value needs a row in the table as well
  // as a member in Guards, or it is neither read nor warned about.
  struct Field {
    const char* key;
    std::string Guards::*member;
  };
  static constexpr Field kGuards[] = {
      {"migrate_key", &Guards::migrate_key},
      {"email_award_key", &Guards::email_award_key},
      {"friend_check", &Guards::friend_check},
      {"boost_reset", &Guards::boost_reset},
      {"boost_update", &Guards::boost_update},
      {"request_salt", &Guards::request_salt},
      {"store_receipt_key", &Guards::store_receipt_key},
      {"offer_wall_key", &Guards::offer_wall_key},
  };
  for (const Field& f : kGuards) {
    s.guard.*f.member = text_of(guard, f.key);
    if ((s.guard.*f.member).empty()) spdlog::warn("settings: guard value \"{}\" is missing", f.key);
  }

  // Kept as text and parsed again by apply_services; "{}" stands in for a missing or mistyped
  // section.
  if (auto it = root.find("services"); it != root.end() && it->is_object())
    s.services = it->dump();
  else
    s.services = "{}";
  return s;
}

// Each service gets the whole object and picks out its own part, as the social one does with
// "facebook".
void apply_services(const Settings& settings) {
  json services = json_text::parse(settings.services);
  if (!services.is_object()) return;
  store::store().configure(services);
  ads::ads().configure(services);
  social::social().configure(services);
}

// Assigns into the existing object, so a reference obtained from current() sees the new values.
void set_current(Settings settings) {
  current_settings() = std::move(settings);
}

const Settings& current() {
  return current_settings();
}

}  // namespace platform::settings
