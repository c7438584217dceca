// The settings file and the locale tables as a damaged or hostile file would hold them: the
// loaders refuse or read them, never crash, and loaded settings keep what load promises.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "locale/locale.hpp"
#include "platform/ads.hpp"
#include "platform/platform.hpp"
#include "platform/settings.hpp"
#include "platform/social.hpp"
#include "platform/store.hpp"

using fuzz_support::check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::quiet();
  return 0;
}

// Feeds the same bytes to both loaders, first as a settings file on disk and then directly as a
// locale table.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::Platform running(platform::PlatformOptions{platform::Clock::Virtual});

  const std::filesystem::path file = fuzz_support::scratch() / "settings.json";
  fuzz_support::write_file(file, text);
  std::string error;
  auto settings = platform::settings::load(file, {}, &error);
  if (settings) {
    check(!settings->product.empty(), "a product");
    check(!settings->server_url.empty() && settings->server_url.back() != '/', "server address");
    check(!settings->assets_url.empty() && settings->assets_url.back() != '/', "asset address");
    check(settings->editions.count(settings->product) == 1, "the product's edition");
    // The results are dropped; the calls only have to return, for whatever ids the file gave.
    for (const char* store : {"apple", "google", "amazon", "other"})
      (void)settings->store_ids(store);
    // Applying the settings scripts services that belong to the whole process. The resets that
    // follow keep one input's script from reaching the next, so that a finding can be repeated
    // from its input alone.
    platform::settings::apply_services(*settings);
    platform::store::store().reset();
    platform::ads::ads().reset();
    platform::social::social().reset();
  } else {
    check(!error.empty(), "a refused file says why");
  }

  const app::locale::LocaleTable table = app::locale::parse_table(text);
  // The table may hold none of these ids, so get has to give an entry with usable scales for an
  // unknown or empty id as well.
  for (const char* id : {"OK_BUTTON", "BACK_BUTTON", ""}) {
    const app::locale::locale_entry e = table.get(id);
    check(e.scale_x > 0 && e.scale_y > 0, "scales above 0");
    (void)app::locale::replace(e, {{"%s", "x"}, {"%d", "12"}}, app::locale::ScalePolicy::Keep);
  }
  return 0;
}
