#pragma once
// Stateless helpers every part of the app uses: number formatting, digit lists, card suit
// names, shadowed texts, rounding, shuffling, sorting, duration texts, the no-op handler and
// debug prints. Only `shuffle` touches shared state: it reseeds the app's random generator.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/native_ui.hpp"

namespace app::locale {
struct locale_entry;
}

namespace app::assets::gui {
class ShadowText;
}

namespace app::util::functions {

// A number as text in its shortest form with up to 14 significant digits; whole values have
// no decimal point (1000 → "1000", 0.25 → "0.25").
std::string number_to_text(double value);

// The value with "," before every group of three digits of its leading run of digits (after
// an optional "-"); digits after the point are never grouped (-1000.5 → "-1,000.5").
std::string commaValue(double value);
// The same for a text, which is taken as it is ("-1000" → "-1,000"; other texts unchanged
// apart from a leading run of digits).
std::string commaValue(std::string_view text);
// The same for a whole number, exact over the whole 64-bit range (no rounding to 14 digits).
std::string commaInteger(std::int64_t value);
// The same rule as commaValue.
std::string format_comma(double value);
std::string format_comma(std::string_view text);
// The text with every "," removed.
std::string unCommaValue(std::string_view text);

// The first `n` characters of a UTF-8 text, never cutting inside a character (a byte that
// starts no valid character counts as one).
std::string cut_text(std::string_view text, std::size_t n);
// The number of characters of a UTF-8 text, counted as `cut_text` counts them.
std::size_t text_length(std::string_view text);

// Decimal digits of n, least significant first; {0} for 0 (and for negative numbers).
std::vector<int> base10_to_list(std::int64_t n);
// floor(log10(n) + 1) for n > 0, else 1.
int numberOfDigits(double n);
// 0 "", 1 "club", 2 "diamond", 3 "heart", 4 "spade"; nothing for any other value.
std::optional<std::string> int_to_suite(int i);

// `count` items (at most the list's length) from index `start` (0-based), wrapping from the
// last item to the first; an empty list gives an empty list.
template <class T>
std::vector<T> crop(const std::vector<T>& list, std::size_t start, std::size_t count) {
  std::vector<T> out;
  if (list.empty()) return out;
  count = std::min(count, list.size());
  for (std::size_t i = 0; i < count; ++i) out.push_back(list[(start + i) % list.size()]);
  return out;
}

// The part after the last "/" (the path itself when it has none).
std::string parseFileName(std::string_view path);
// The last four characters (the whole name when it is shorter).
std::string parseFileExtension(std::string_view name);

using ShadowTextPtr = std::shared_ptr<app::assets::gui::ShadowText>;
using Entry = app::locale::locale_entry;

// Two plain texts of the string anchored at their top-left corner (x, y): a grey copy 4 points
// lower and the white text on top. This form makes one-line texts.
ShadowTextPtr newShadowText(const std::string& text, float x, float y, const std::string& font,
                            float size);
// The same within a width x height box.
ShadowTextPtr newShadowText(const std::string& text, float x, float y, float width, float height,
                            const std::string& font, float size);
// As newShadowText, both texts made from the entry (with its scales), the top one red.
ShadowTextPtr newRedShadowText(const Entry& entry, float x, float y, float width, float height,
                               const std::string& font, float size);
// As newRedShadowText with a white top text.
ShadowTextPtr newRewardShadowText(const Entry& entry, float x, float y, float width, float height,
                                  const std::string& font, float size);
// Sets the string of both texts of a shadow group.
void setShadowText(const std::string& text, app::assets::gui::ShadowText& group);

// The app's one random generator.
std::mt19937& random_generator();

// Reseeds the random generator with the current time in whole seconds, then shuffles the list
// in place (the same order for two lists of one length shuffled within the same second).
template <class T>
std::vector<T>& shuffle(std::vector<T>& list);

// The record's values ordered by `name`, equal names by `cost` (both ascending).
std::vector<nlohmann::json> sort_by_2values(const nlohmann::json& map);

// The size factor of native text fields: the screen's width in device pixels over 720.
double getEditTextScale();

// The nearest whole number, halves away from zero (2.5 → 3, -0.5 → -1); NaN gives 0 and values
// beyond the 64-bit range are clamped.
std::int64_t round(double x);

// A native text field that remembers the text it shows while nothing was typed.
class DefaultTextField : public platform::TextField {
 public:
  using platform::TextField::TextField;
  std::string default_text;
};
using DefaultTextFieldPtr = std::shared_ptr<DefaultTextField>;

// The listener of the fields `createTextField` makes: editing begins → white text, emptied
// while it still shows its default text; editing ends → an empty field shows its default
// text again; submitted → the keyboard is dismissed.
void textHandler(const platform::TextInputEvent& event);

// A native text field centred at (x, y) without background, white text in the font, starting
// with (and remembering) the default text, listened to by `textHandler`. Off iOS its font size
// is `regularFontSize` times getEditTextScale(). A typed change the validator refuses is
// undone.
DefaultTextFieldPtr createTextField(float x, float y, float width, float height,
                                    const std::string& font, const std::string& default_text,
                                    platform::InputType input_type,
                                    std::function<bool(const std::string&)> validator = {});

// "<n> <unit>" in hours above 3600 s, else minutes above 60 s, else seconds; the plural unit
// when n is above 1, in the current language.
std::string time_to_text(double seconds);

// Writes the process's memory use and the cached texture counts to the log.
void memory_print();
// Writes the font names the platform maps to the log.
void font_print();
// "[" then every item (or its member `key`) followed by ",", then "]"; nothing when `list` is
// not a list.
std::optional<std::string> array_value_print(const nlohmann::json& list,
                                             std::optional<std::string_view> key = {});

// Does nothing and reports the event handled: the listener that stops touches behind modal
// backdrops, and the callback where none is needed.
struct Noop {
  template <class... Args>
  bool operator()(Args&&...) const {
    return true;
  }
};
inline constexpr Noop noop{};

// A deep copy (records are values, so a copy is already deep).
nlohmann::json table_clone(const nlohmann::json& value);

// --- template definitions ------------------------------------------------------------

namespace detail {
void reseed_from_clock();
}

template <class T>
std::vector<T>& shuffle(std::vector<T>& list) {
  detail::reseed_from_clock();
  auto& rng = random_generator();
  for (std::size_t i = list.size(); i >= 2; --i) {
    std::uniform_int_distribution<std::size_t> pick(1, i);
    std::size_t j = pick(rng);
    std::swap(list[i - 1], list[j - 1]);
  }
  return list;
}

}  // namespace app::util::functions
