/*
 * Formats values as display text and builds shadowed labels and native input fields, with helpers
 * for sorting, randomness and logging. Numbers become text first and are grouped by commas as
 * text, so one grouping routine serves doubles, strings and 64-bit integers. Cutting and counting
 * characters rest on the same UTF-8 step, which keeps their results consistent. Shadow labels of
 * either source end in one pairing routine, while an input field's listener runs the validator
 * before the default-text handling. The random generator lives in the current App's state, and the
 * font size and unit names come from the app's parameters.
 */
#include "util/functions.hpp"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "assets/gui.hpp"
#include "locale/locale.hpp"
#include "parameter.hpp"
#include "platform/device.hpp"
#include "platform/display.hpp"
#include "platform/native_ui.hpp"
#include "platform/runtime.hpp"
#include "util/json.hpp"

namespace app::util::functions {

namespace gui = app::assets::gui;

std::string number_to_text(double value) {
  char buf[40];
  // %.14g switches to exponent form once the value needs more than 14 integer digits, so 1e15
  // becomes "1e+15". Even with sign, point and exponent the result fits the 40 bytes.
  std::snprintf(buf, sizeof buf, "%.14g", value);
  return buf;
}

std::string commaInteger(std::int64_t value) {
  // Going through std::to_string avoids double, which would lose digits of large integers. The
  // temporary string lives until the call returns, so the view stays valid.
  return commaValue(std::string_view(std::to_string(value)));
}

std::string commaValue(std::string_view text) {
  std::string out(text);
  // The sign is stepped over so that it never counts as a digit: "-123" stays as it is instead of
  // becoming "-,123".
  std::size_t begin = (!out.empty() && out[0] == '-') ? 1 : 0;
  // `end` stops at the first non-digit, such as a decimal point. For "1234567" the loop below
  // inserts at 4, giving "1234,567", then at 1, giving "1,234,567". Working leftwards keeps the
  // remaining positions valid, and the strict comparison prevents a comma before the first digit.
  std::size_t end = begin;
  while (end < out.size() && out[end] >= '0' && out[end] <= '9') ++end;
  // Insert from the right end of the leading run, every three digits.
  for (std::size_t at = end; at > begin + 3; at -= 3) out.insert(at - 3, 1, ',');
  return out;
}

std::string commaValue(double value) {
  return commaValue(number_to_text(value));
}
std::string format_comma(double value) {
  return commaValue(value);
}
std::string format_comma(std::string_view text) {
  return commaValue(text);
}

std::string unCommaValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ',') out += c;
  return out;
}

namespace {

// The byte length of the character starting at `i` (1 for a byte that starts none).
std::size_t char_length(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // The leading bits of the first byte give the length: 110 means two bytes, 1110 three and 11110
  // four. Stray continuation bytes fall through to 1. The caller must pass an `i` inside the text.
  std::size_t len = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xe  ? 3
                    : (c >> 3) == 0x1e ? 4
                                       : 1;
  // A sequence cut off by the end of the text counts as a single byte, so callers never step past
  // the end. The result is at least 1, which guarantees that their loops finish.
  if (len == 1 || i + len > s.size()) return 1;
  // Continuation bytes must have the form 10xxxxxx. If one does not, only the first byte is
  // consumed and scanning resumes right behind it.
  for (std::size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return 1;
  return len;
}

}  // namespace

std::string cut_text(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  // `i` is a byte offset and `count` a character count. With n = 2, "aéb" advances by 1 and then 2
  // bytes, so the cut falls at byte 3, after the "é".
  for (std::size_t count = 0; count < n && i < text.size(); ++count) i += char_length(text, i);
  return std::string(text.substr(0, i));
}

std::size_t text_length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += char_length(text, i)) ++count;
  return count;
}

std::vector<int> base10_to_list(std::int64_t n) {
  std::vector<int> digits;
  // Without this case zero would skip the loop and return an empty list. A positive number such as
  // 120 yields {0, 2, 1}.
  if (n <= 0) return {0};
  while (n > 0) {
    digits.push_back(static_cast<int>(n % 10));
    n /= 10;
  }
  return digits;
}

int numberOfDigits(double n) {
  // Written as a negated comparison so that NaN is caught too. Infinity needs its own test because
  // its logarithm could not be converted to int.
  if (!(n > 0) || !std::isfinite(n)) return 1;
  return static_cast<int>(std::floor(std::log10(n) + 1));
}

std::optional<std::string> int_to_suite(int i) {
  switch (i) {
    case 0:
      // Zero is a valid input with an empty name, which callers can tell apart from the nullopt of
      // an unknown value.
      return "";
    case 1:
      return "club";
    case 2:
      return "diamond";
    case 3:
      return "heart";
    case 4:
      return "spade";
    default:
      return std::nullopt;
  }
}

std::string parseFileName(std::string_view path) {
  auto at = path.rfind('/');
  // A path ending in "/" gives an empty name, because substr accepts a start equal to the length.
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string parseFileExtension(std::string_view name) {
  // The dot is included for three-letter extensions: "card.png" gives ".png", but "a.jpeg" gives
  // "jpeg".
  return std::string(name.size() <= 4 ? name : name.substr(name.size() - 4));
}

namespace {

// Two top-left anchored texts, the shadow 4 points lower in grey, the text on top.
ShadowTextPtr shadow_pair(platform::TextPtr shadow, platform::TextPtr text, float x, float y,
                          platform::Color top_color) {
  auto g = std::make_shared<gui::ShadowText>();
  // The list holds copies of the shared pointers, so both parameters remain usable after the loop.
  for (const auto& t : {shadow, text}) {
    t->anchor_x = 0;
    t->anchor_y = 0;
    t->x = x;
    t->y = y;
  }
  // Must follow the loop, which has just set both texts to the same y.
  shadow->y = y + 4;
  shadow->set_color({0.25f, 0.25f, 0.25f, 1});
  text->set_color(top_color);
  g->text_shadow = std::move(shadow);
  g->text_default = std::move(text);
  // The shadow is inserted before the text so that the text lies over it.
  g->insert(g->text_shadow);
  g->insert(g->text_default);
  return g;
}

ShadowTextPtr plain_shadow(const std::string& text, float x, float y, float width, float height,
                           const std::string& font, float size) {
  platform::TextOptions opt{text, font, size, width, height, platform::TextAlign::Left};
  // Two separate objects are needed because each one carries its own position and colour.
  return shadow_pair(std::make_shared<platform::Text>(opt), std::make_shared<platform::Text>(opt),
                     x, y, {1, 1, 1, 1});
}

ShadowTextPtr entry_shadow(const Entry& entry, float x, float y, float width, float height,
                           const std::string& font, float size, platform::Color top) {
  return shadow_pair(gui::general::text(entry, x, y, width, height, font, size),
                     gui::general::text(entry, x, y, width, height, font, size), x, y, top);
}

}  // namespace

ShadowTextPtr newShadowText(const std::string& text, float x, float y, const std::string& font,
                            float size) {
  return plain_shadow(text, x, y, 0, 0, font, size);
}

ShadowTextPtr newShadowText(const std::string& text, float x, float y, float width, float height,
                            const std::string& font, float size) {
  return plain_shadow(text, x, y, width, height, font, size);
}

ShadowTextPtr newRedShadowText(const Entry& entry, float x, float y, float width, float height,
                               const std::string& font, float size) {
  return entry_shadow(entry, x, y, width, height, font, size, {1, 0, 0, 1});
}

ShadowTextPtr newRewardShadowText(const Entry& entry, float x, float y, float width, float height,
                                  const std::string& font, float size) {
  return entry_shadow(entry, x, y, width, height, font, size, {1, 1, 1, 1});
}

void setShadowText(const std::string& text, gui::ShadowText& group) {
  if (group.text_shadow) group.text_shadow->set_text(text);
  if (group.text_default) group.text_default->set_text(text);
}

namespace {
struct RandomState {
  // Seeded from the system's entropy source when the state is created; a later `shuffle` replaces
  // that seed with the clock.
  std::mt19937 rng{std::random_device{}()};
};
}  // namespace

std::mt19937& random_generator() {
  return App::current().state<RandomState>().rng;
}

namespace detail {
void reseed_from_clock() {
  // Only the low 32 bits of the whole seconds are kept. Other users of the generator continue from
  // this seed as well.
  random_generator().seed(static_cast<std::uint32_t>(
      static_cast<std::int64_t>(std::floor(platform::wall_time_s())) & 0xffffffff));
}
}  // namespace detail

std::vector<nlohmann::json> sort_by_2values(const nlohmann::json& map) {
  // Iterating an object visits its values and drops the keys. Anything that is neither object nor
  // array gives an empty result.
  std::vector<nlohmann::json> out;
  if (map.is_object() || map.is_array())
    for (const auto& v : map) out.push_back(v);
  // Stable sorting keeps records with equal name and cost in their input order. A missing cost
  // sorts as 0.
  std::stable_sort(out.begin(), out.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
    auto na = json::get_str(a, "name"), nb = json::get_str(b, "name");
    if (na != nb) return na < nb;
    return json::get_num(a, "cost", 0) < json::get_num(b, "cost", 0);
  });
  return out;
}

double getEditTextScale() {
  const auto& m = platform::stage().metrics();
  // A negative origin widens the content by the margin on both sides. With width 720, origin -40
  // and scale 1.5 the result is 800 * 1.5 / 720, about 1.67.
  return (m.content_width - 2 * m.screen_origin_x) * m.scale / 720.0;
}

std::int64_t round(double x) {
  if (std::isnan(x)) return 0;
  double r = std::round(x);
  // Converting an out-of-range double to an integer is undefined, so the limits are tested first.
  // The bound lies slightly below 2^63, and values from there up, infinity included, become the
  // maximum.
  if (r >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

void textHandler(const platform::TextInputEvent& event) {
  // Events whose target is null or another kind of field are ignored, since only this type has a
  // default text to restore.
  auto* field = dynamic_cast<DefaultTextField*>(event.target);
  if (!field) return;
  switch (event.phase) {
    case platform::TextInputPhase::Began:
      field->set_text_color({1, 1, 1, 1});
      // Equality with the default text is the only sign that nothing was typed, so the same words
      // typed by the user are cleared too.
      if (field->text() == field->default_text) field->set_text("");
      break;
    case platform::TextInputPhase::Ended:
      if (field->text().empty()) field->set_text(field->default_text);
      break;
    case platform::TextInputPhase::Submitted:
      platform::set_keyboard_focus(nullptr);
      break;
    case platform::TextInputPhase::Editing:
      break;
  }
}

DefaultTextFieldPtr createTextField(float x, float y, float width, float height,
                                    const std::string& font, const std::string& default_text,
                                    platform::InputType input_type,
                                    std::function<bool(const std::string&)> validator) {
  auto field = std::make_shared<DefaultTextField>(width, height);
  field->x = x;
  field->y = y;
  field->set_has_background(false);
  field->set_text_color({1, 1, 1, 1});
  const bool ios = platform::device::platform_name() == "iPhone OS";
  field->set_font(
      font, ios ? 0.f : static_cast<float>(app::parameter().regularFontSize * getEditTextScale()));
  field->input_type = input_type;
  field->set_text(default_text);
  field->default_text = default_text;
  // The closure owns the validator and reaches the field through the event's target. Capturing the
  // shared pointer instead would make the field keep itself alive.
  field->on_input = [validator = std::move(validator)](const platform::TextInputEvent& ev) {
    // Only changes during editing are validated, so the default text need not satisfy the
    // validator. An empty validator accepts everything. A refusal restores the previous text and
    // skips `textHandler`.
    if (ev.phase == platform::TextInputPhase::Editing && validator && ev.target &&
        !validator(ev.text)) {
      ev.target->set_text(ev.old_text);
      return;
    }
    textHandler(ev);
  };
  return field;
}

std::string time_to_text(double seconds) {
  // NaN and infinity are shown as zero seconds.
  if (!std::isfinite(seconds)) seconds = 0;
  double n;
  const char* singular;
  const char* plural;
  // The comparison is strict, so exactly 3600 gives 60 minutes, and 7250 gives 2 hours because the
  // remainder is dropped.
  if (seconds > 3600) {
    n = std::floor(seconds / 3600);
    singular = "HOUR_SINGULAR";
    plural = "HOUR_PLURAL";
  } else if (seconds > 60) {
    n = std::floor(seconds / 60);
    singular = "MINUTE_SINGULAR";
    plural = "MINUTE_PLURAL";
  } else {
    n = std::floor(seconds);
    singular = "SECOND_SINGULAR";
    plural = "SECOND_PLURAL";
  }
  const auto* table = app::parameter().locale;
  // Zero takes the singular unit, as does one.
  std::string id = n > 1 ? plural : singular;
  // Without a locale table the identifier itself serves as the unit.
  std::string unit = table ? table->get(id).text : id;
  return number_to_text(n) + " " + unit;
}

void memory_print() {
  long pages = 0, resident = 0;
  // The first two fields of statm are the total and resident sizes in pages. If the file cannot be
  // opened, both stay 0 and 0KB is logged.
  if (std::ifstream statm("/proc/self/statm"); statm) statm >> pages >> resident;
  // Pages are converted to kilobytes: 2560 pages of 4096 bytes make 10240KB.
  const double kb =
      static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
  spdlog::info("");
  spdlog::info("[memory usage]");
  spdlog::info("system memory : {:.0f}KB", kb);
  spdlog::info("texture memory: not reported by this platform");
}

void font_print() {
  const Parameter& p = app::parameter();
  for (const auto* f : {&p.hudFont, &p.thinFont, &p.boldFont}) spdlog::info("font: {}", *f);
}

std::optional<std::string> array_value_print(const nlohmann::json& list,
                                             std::optional<std::string_view> key) {
  if (!list.is_array()) return std::nullopt;
  std::string out = "[";
  for (const auto& item : list) {
    // Strings are added without quotes, and numbers pass through double with 14 significant
    // digits. Booleans and nested values are dumped as JSON. The last comma stays, so [1, "a",
    // null] gives "[1,a,nil,]".
    const nlohmann::json& v = key ? json::field(item, *key) : item;
    if (v.is_string())
      out += v.get<std::string>();
    else if (v.is_number())
      out += number_to_text(v.get<double>());
    else if (v.is_null())
      out += "nil";
    else
      out += v.dump();
    out += ",";
  }
  return out + "]";
}

nlohmann::json table_clone(const nlohmann::json& value) {
  return value;
}

}  // namespace app::util::functions
