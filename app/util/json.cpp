/*
 * Turns loosely typed JSON values into C++ values without throwing on a wrong type. The `get_`
 * readers look a member up with `field`, which gives a null for anything missing, and pass it to
 * the matching `as_` reader, where a null falls through to the default. Texts go through
 * `parse_int` or `parse_number`, which must use up the whole text. `as_whole` is a separate,
 * stricter path that shares neither the text parsing nor the clamping.
 */
#include "util/json.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace app::util::json {
namespace {

// `field` returns references, so the null it hands out must outlive the call; a static does.
const Json& null_value() {
  static const Json v = nullptr;
  return v;
}

constexpr double kInt64Limit = 9223372036854775808.0;     // 2^63
constexpr double kExactDoubleLimit = 9007199254740992.0;  // 2^53

// A finite double clamped and truncated into the 64-bit range.
std::int64_t clamp_to_int(double d) {
  // The largest 64-bit integer has no exact double, so the test is against 2^63 itself, which no
  // longer fits. Casting a double outside the range is undefined, hence both tests come before the
  // cast. Inside the range, -2.9 becomes -2.
  if (d >= kInt64Limit) return std::numeric_limits<std::int64_t>::max();
  if (d <= -kInt64Limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::trunc(d));
}

// Where the digits of a number text start: after one optional sign. from_chars takes a '-'
// but no '+', so a '+' is skipped here and must not be followed by another sign.
const char* after_plus(std::string_view s) {
  // The first character is read without a length check, so callers must refuse an empty text
  // before this. A lone "+" gives a null pointer, like "+-7".
  const char* first = s.data();
  if (*first != '+') return first;
  ++first;
  if (first == s.data() + s.size() || *first == '-' || *first == '+') return nullptr;
  return first;
}

// Parses the whole text as a decimal number; false when anything is left over.
bool parse_number(std::string_view s, double& out) {
  if (s.empty() || s.size() > 64) return false;
  const char* first = after_plus(s);
  const char* last = s.data() + s.size();
  if (!first) return false;
  // The fixed format takes no exponent: for "1e5" parsing stops at the "e", so `ptr` is not at the
  // end and the text is refused. `from_chars` does accept "inf" and "nan", which is why the result
  // is also tested for being finite.
  auto [ptr, ec] = std::from_chars(first, last, out, std::chars_format::fixed);
  return ec == std::errc() && ptr == last && std::isfinite(out);
}

bool parse_int(std::string_view s, std::int64_t& out) {
  if (s.empty() || s.size() > 32) return false;
  const char* first = after_plus(s);
  const char* last = s.data() + s.size();
  if (!first) return false;
  auto [ptr, ec] = std::from_chars(first, last, out);
  // This test comes before the range test so that an overlong number with trailing text is refused
  // and not clamped.
  if (ptr != last) return false;
  // On overflow `from_chars` leaves `out` unchanged, so the limit is set here by sign: twenty
  // nines give the 64-bit maximum, and the same with a leading minus gives the minimum.
  if (ec == std::errc::result_out_of_range) {
    out = (s.front() == '-') ? std::numeric_limits<std::int64_t>::min()
                             : std::numeric_limits<std::int64_t>::max();
    return true;
  }
  return ec == std::errc();
}

}  // namespace

// The result refers into `j`, so it must not be used after `j` is changed or destroyed. A missing
// key and a stored null look the same to the caller.
const Json& field(const Json& j, std::string_view key) {
  if (!j.is_object()) return null_value();
  auto it = j.find(key);
  return it == j.end() ? null_value() : *it;
}

const Json& at_path(const Json& j, std::initializer_list<std::string_view> path) {
  const Json* cur = &j;
  // After a missing step `cur` is the shared null, and looking up further keys in it gives null
  // again, so no early exit is needed. An empty path returns `j` itself.
  for (std::string_view key : path) cur = &field(*cur, key);
  return *cur;
}

std::int64_t as_int(const Json& v, std::int64_t def) {
  switch (v.type()) {
    case Json::value_t::number_integer:
      return v.get<std::int64_t>();
    // The JSON parser stores non-negative integers as unsigned, so an ordinary 12 from a reply
    // arrives here.
    case Json::value_t::number_unsigned: {
      auto u = v.get<std::uint64_t>();
      return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? std::numeric_limits<std::int64_t>::max()
                 : static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float: {
      double d = v.get<double>();
      return std::isfinite(d) ? clamp_to_int(d) : def;
    }
    case Json::value_t::string: {
      std::int64_t out = 0;
      return parse_int(v.get_ref<const std::string&>(), out) ? out : def;
    }
    default:
      return def;
  }
}

double as_num(const Json& v, double def) {
  switch (v.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
      double d = v.get<double>();
      return std::isfinite(d) ? d : def;
    }
    case Json::value_t::string: {
      double out = 0;
      return parse_number(v.get_ref<const std::string&>(), out) ? out : def;
    }
    default:
      return def;
  }
}

std::string as_str(const Json& v, std::string_view def) {
  switch (v.type()) {
    case Json::value_t::string:
      return v.get<std::string>();
    case Json::value_t::number_integer:
      return std::to_string(v.get<std::int64_t>());
    // Printed as unsigned, so a number above the signed maximum keeps its digits where `as_int`
    // would clamp it.
    case Json::value_t::number_unsigned:
      return std::to_string(v.get<std::uint64_t>());
    case Json::value_t::number_float: {
      double d = v.get<double>();
      if (!std::isfinite(d)) return std::string(def);
      // A whole float (12.0) reads as the integer it is, as long as it is exact.
      if (std::trunc(d) == d && std::fabs(d) <= kExactDoubleLimit)
        return std::to_string(static_cast<std::int64_t>(d));
      return v.dump();
    }
    default:
      return std::string(def);
  }
}

bool as_bool(const Json& v, bool def) {
  if (v.is_boolean()) return v.get<bool>();
  // True for signed and unsigned integers but not for floats, so 1.0 gives the default, as does 2.
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if (i == 0) return false;
    if (i == 1) return true;
  }
  return def;
}

std::int64_t get_int(const Json& j, std::string_view key, std::int64_t def) {
  return as_int(field(j, key), def);
}

double get_num(const Json& j, std::string_view key, double def) {
  return as_num(field(j, key), def);
}

std::string get_str(const Json& j, std::string_view key, std::string_view def) {
  return as_str(field(j, key), def);
}

bool get_bool(const Json& j, std::string_view key, bool def) {
  return as_bool(field(j, key), def);
}

const Json& get_obj(const Json& j, std::string_view key) {
  static const Json empty = Json::object();
  const Json& v = field(j, key);
  return v.is_object() ? v : empty;
}

const Json& get_arr(const Json& j, std::string_view key) {
  static const Json empty = Json::array();
  const Json& v = field(j, key);
  return v.is_array() ? v : empty;
}

bool has_int_in(const Json& j, std::string_view key, std::int64_t lo, std::int64_t hi) {
  const Json& v = field(j, key);
  // Two different defaults tell a usable value from a missing or mistyped one.
  std::int64_t a = as_int(v, 0), b = as_int(v, 1);
  // A missing value reads as 0 and then 1, so the two differ; a stored 5 reads as 5 both times.
  // Floats are truncated before the bounds are tested, so 2.9 passes as 2 when `hi` is 2.
  return a == b && a >= lo && a <= hi;
}

std::int64_t get_int_in(const Json& j, std::string_view key, std::int64_t lo, std::int64_t hi,
                        std::int64_t def) {
  // `def` is returned as given, even when it lies outside the bounds.
  return has_int_in(j, key, lo, hi) ? get_int(j, key, def) : def;
}

std::optional<std::int64_t> as_whole(const Json& v, std::int64_t lo, std::int64_t hi) {
  std::int64_t n = 0;
  switch (v.type()) {
    case Json::value_t::number_integer:
      n = v.get<std::int64_t>();
      break;
    case Json::value_t::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
      n = static_cast<std::int64_t>(u);
      break;
    }
    case Json::value_t::number_float: {
      const double d = v.get<double>();
      // 2^63 is the first double past the 64-bit range; the cast below stays defined.
      constexpr double kLimit = 9223372036854775808.0;
      // The lower limit itself is allowed because -2^63 fits in 64 bits, while 2^63 does not. 3.0
      // passes as 3, and 3.5 gives nothing.
      if (!std::isfinite(d) || d != std::floor(d) || d < -kLimit || d >= kLimit)
        return std::nullopt;
      n = static_cast<std::int64_t>(d);
      break;
    }
    default:
      return std::nullopt;
  }
  if (n < lo || n > hi) return std::nullopt;
  return n;
}

std::optional<std::int64_t> get_whole(const Json& j, std::string_view key, std::int64_t lo,
                                      std::int64_t hi) {
  return as_whole(field(j, key), lo, hi);
}

}  // namespace app::util::json
