/*
 * Loads language tables from JSON on demand, caches them by folder and language, and makes
 * substituted copies of their entries. `table` settles the name and folder, then takes the lock
 * and has `load` read and parse a file the cache lacks. Lookups and replacements need no lock,
 * since they work on finished tables and return entries by value.
 */
#include "locale/locale.hpp"

#include <spdlog/spdlog.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "platform/files.hpp"
#include "platform/json_text.hpp"

namespace app::locale {
namespace {

// Far above the size of any table file; a larger file is not read.
constexpr std::size_t kMaxTableBytes = 4 * 1024 * 1024;

double read_scale(const nlohmann::json& entry, const char* key) {
  const auto it = entry.find(key);
  if (it == entry.end() || !it->is_number()) return 1;
  const double value = it->get<double>();
  // Zero or a negative scale would hide or mirror the text, so 0 and -2 both read as 1, while 0.8
  // stays 0.8.
  return std::isfinite(value) && value > 0 ? value : 1;
}

bool known_language(std::string_view language) {
  for (const auto name : kLanguages) {
    if (name == language) return true;
  }
  return false;
}

LocaleTable load(std::string_view language, std::string_view resource_folder) {
  const std::filesystem::path file =
      std::filesystem::path(resource_folder) / "locale" / (std::string(language) + ".json");
  const auto text = platform::files::read_file(file, kMaxTableBytes);
  if (!text) {
    spdlog::warn("locale: cannot read {}", file.string());
    return {};
  }
  LocaleTable table = parse_table(*text);
  if (table.size() == 0) spdlog::warn("locale: no entries in {}", file.string());
  return table;
}

}  // namespace

locale_entry LocaleTable::get(std::string_view id) const {
  const auto it = entries_.find(id);
  if (it == entries_.end()) return locale_entry{std::string(id)};
  return it->second;
}

bool LocaleTable::contains(std::string_view id) const {
  return entries_.find(id) != entries_.end();
}

LocaleTable parse_table(std::string_view json_text) {
  // A table nested deeper than a reply may be is refused whole.
  const auto root = platform::json_text::parse(json_text);
  LocaleTable::Entries entries;
  if (!root.is_object()) return LocaleTable(std::move(entries));
  for (const auto& [id, value] : root.items()) {
    // A malformed entry is skipped alone and the others are kept; lookups of its id then show the
    // id itself.
    if (!value.is_object()) continue;
    const auto text = value.find("text");
    if (text == value.end() || !text->is_string()) continue;
    entries.emplace(id, locale_entry{text->get<std::string>(), read_scale(value, "scale_x"),
                                     read_scale(value, "scale_y")});
  }
  return LocaleTable(std::move(entries));
}

namespace {
// The tables loaded so far, by resource folder and language.
struct Tables {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, std::unique_ptr<LocaleTable>> cache;
};
}  // namespace

const LocaleTable& table(std::string_view language, std::string_view resource_folder) {
  auto& [mutex, cache] = App::current().state<Tables>();

  // Only listed names become part of the file path and the cache key: "french" turns into
  // "english" and shares its table.
  const std::string_view name = known_language(language) ? language : kLanguages[0];
  const std::string folder = resource_folder.empty() ? platform::files::resource_folder().string()
                                                     : std::string(resource_folder);
  const std::lock_guard lock(mutex);
  auto& slot = cache[{folder, std::string(name)}];
  // Loading under the lock means two threads asking for the same table read it once. An empty
  // table from a failed read is cached as well, so the file is not tried again. The map holds
  // pointers, so references handed out earlier stay valid as it grows.
  if (!slot) slot = std::make_unique<LocaleTable>(load(name, folder));
  return *slot;
}

locale_entry replace(const locale_entry& entry, std::string_view placeholder,
                     std::string_view value, ScalePolicy scales) {
  return replace(entry, {{placeholder, value}}, scales);
}

locale_entry replace(const locale_entry& entry,
                     std::initializer_list<std::pair<std::string_view, std::string_view>> pairs,
                     ScalePolicy scales) {
  locale_entry result;
  if (scales == ScalePolicy::Keep) {
    result.scale_x = entry.scale_x;
    result.scale_y = entry.scale_y;
  }
  const std::string_view text = entry.text;
  result.text.reserve(text.size());
  std::size_t pos = 0;
  // At each position the pairs are tried in order and the first match wins. Inserted values are
  // not scanned again: "A B" with A to B and B to C gives "B C", where two passes in turn would
  // give "C C".
  while (pos < text.size()) {
    bool replaced = false;
    for (const auto& [placeholder, value] : pairs) {
      // An empty placeholder would match everywhere without moving `pos`, and the loop would never
      // end.
      if (!placeholder.empty() && text.substr(pos, placeholder.size()) == placeholder) {
        result.text.append(value);
        pos += placeholder.size();
        replaced = true;
        break;
      }
    }
    // Unmatched text is copied byte by byte, which leaves multi-byte characters intact.
    if (!replaced) result.text.push_back(text[pos++]);
  }
  return result;
}

}  // namespace app::locale
