/*
 * Supplies the values behind the app's settings table. `settings` picks the source, `store_rule`
 * turns two availability flags into a store name, and `fill` copies the general fields, then those
 * of the product's edition, then the ids that edition lists for the store. The table belongs to
 * the current `App`, so `table` needs one to be built, as does `settings` when it falls back to
 * the resource folder.
 */
#include "assets/config.hpp"

#include <optional>

#include "app.hpp"
#include "platform/files.hpp"
#include "platform/settings.hpp"

namespace app::assets::config {

Parameter& table() {
  return app::parameter();
}

std::string store_rule(bool apple_available, bool google_available) {
  if (apple_available) return "apple";
  if (google_available) return "google";
  return "amazon";
}

void fill(Parameter& p, const platform::settings::Settings& settings, const std::string& store) {
  p.url = settings.server_url;
  p.assetsUrl = settings.assets_url;
  p.product = settings.product;
  p.country = "us";
  p.language = "english";
  // The language is the lookup key, so it must be set before this line.
  p.locale = &locale::table(p.language, platform::files::resource_folder().string());
  auto edition = settings.editions.find(settings.product);
  if (edition != settings.editions.end()) {
    p.id = edition->second.id;
    p.apple_id = edition->second.apple_id;
    p.facebook_id = edition->second.facebook_id;
  }
  p.store = store;
  p.website = settings.website_url;
  // Starting from default ids means a missing edition or store overwrites the ids of an earlier
  // fill.
  platform::settings::StoreIds ids;
  if (edition != settings.editions.end()) {
    auto found = edition->second.stores.find(store);
    if (found != edition->second.stores.end()) ids = found->second;
  }
  p.kochava_id = ids.kochava_id;
  p.facebook_link = ids.facebook_link;
  p.chartboost_id = ids.chartboost_id;
  p.chartboost_signature = ids.chartboost_signature;
}

namespace {
// The resource folder's settings, read once when the shell loaded none.
struct Fallback {
  std::optional<platform::settings::Settings> settings;
};
}  // namespace

const platform::settings::Settings& settings() {
  const auto& current = platform::settings::current();
  if (!current.product.empty()) return current;
  auto& fallback = App::current().state<Fallback>().settings;
  if (!fallback) {
    auto loaded = platform::settings::load(platform::files::resource_folder() / "settings.json");
    // A failed load is kept as default settings, so the file is tried once per `App`.
    fallback = loaded ? *loaded : platform::settings::Settings{};
  }
  return *fallback;
}

}  // namespace app::assets::config
