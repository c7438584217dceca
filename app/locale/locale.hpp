#pragma once
// The five locale tables: every text shown to the player, by upper-case text id, with the
// scale factors its drawn text takes. Each language is one JSON file under `locale/` in the
// resource folder, loaded once and shared.

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>


namespace app::locale {

// A text to draw and the horizontal and vertical scale applied to the drawn text.
struct locale_entry {
  std::string text;
  double scale_x = 1;
  double scale_y = 1;
};

// The language names, in the order of the settings; "english" is the fallback.
inline constexpr std::array<std::string_view, 5> kLanguages = {"english", "german", "spanish",
                                                               "portuguese", "japanese"};

// What a substitution does with the scales of the entry it starts from.
enum class ScalePolicy {
  Reset,  // the new entry has both scales 1
  Keep,   // the new entry keeps the scales of the original
};

// One language's table: text id to entry.
class LocaleTable {
 public:
  using Entries = std::map<std::string, locale_entry, std::less<>>;

  LocaleTable() = default;
  explicit LocaleTable(Entries entries) : entries_(std::move(entries)) {}

  // The entry of `id`; for an id the table lacks, an entry showing the id itself at scale 1.
  locale_entry get(std::string_view id) const;
  // Whether the table holds `id`.
  bool contains(std::string_view id) const;
  // Number of ids held.
  std::size_t size() const { return entries_.size(); }
  // Every entry, ordered by id.
  const Entries& entries() const { return entries_; }

 private:
  Entries entries_;
};

// Builds a table from the JSON text of a table file: an object of id to
// {"text", "scale_x", "scale_y"}. Broken JSON gives an empty table; an entry that is not an
// object or whose text is not a string is left out; a scale that is missing or not a positive
// number reads as 1. Never throws.
LocaleTable parse_table(std::string_view json_text);

// The table of `language`, read from `resource_folder`/locale/<language>.json on first use and
// kept for the rest of the run (an empty folder means the platform's resource folder); an
// unknown language name gives the English table, and a file that cannot be read gives an empty
// table. Never throws.
const LocaleTable& table(std::string_view language, std::string_view resource_folder = {});

// A new entry whose text is `entry`'s with every `placeholder` replaced by `value`, inserted
// verbatim; the original entry is never changed.
locale_entry replace(const locale_entry& entry, std::string_view placeholder,
                     std::string_view value, ScalePolicy scales = ScalePolicy::Reset);

// As the single replacement, for several placeholders in one pass over the text: a value
// that holds a placeholder is still inserted as it is.
locale_entry replace(const locale_entry& entry,
                     std::initializer_list<std::pair<std::string_view, std::string_view>> pairs,
                     ScalePolicy scales = ScalePolicy::Reset);

}  // namespace app::locale
