#pragma once
// Checked reading of JSON records that come from outside (server replies, settings files).
//
// Every accessor returns the caller's default for a missing key, a null, a value of the wrong
// type or an absurd number; none of them throws. The rules per type:
// - get_int: integers as they are; a finite float is truncated toward zero; a text that is a
//   whole decimal number with at most one sign ("42", "-7", "+7"; not "+-7") is read as that
//   number. Values beyond the 64-bit range are clamped to it. Booleans, other texts, NaN and
//   infinities give the default.
// - get_num: integers and finite floats; a text that is a decimal number ("2.5", one sign at
//   most) is read. NaN and infinities give the default.
// - get_str: texts as they are; a number gives its decimal text (whole numbers without a
//   point, so an id sent as 12 reads "12"). Booleans, null, records and lists give the default.
// - get_bool: booleans; the integers 0 and 1 read as false and true. Anything else: default.
// - get_obj / get_arr: a reference to the record or list, or to a shared empty one.
// - get_int_in: get_int checked against bounds; a value outside them is the default (the
//   bounds checks that replies need before a value is used as an index or count).
// - as_whole / get_whole: the strict reader for amounts, stops, counts and indexes of game
//   replies: an integer, or a finite float with no fraction, within the bounds. Texts,
//   booleans, fractions and values out of bounds are nothing; nothing is truncated or clamped.

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace app::util::json {

using Json = nlohmann::json;

// The member `key` of `j`, or a shared null when `j` is not a record or lacks it.
const Json& field(const Json& j, std::string_view key);
// Follows a path of member names (`at_path(reply, {"results", "bonus_award"})`); a shared null
// when any step is missing.
const Json& at_path(const Json& j, std::initializer_list<std::string_view> path);

// Reads one value by the rules above (for list entries and values found by `at_path`).
std::int64_t as_int(const Json& v, std::int64_t def);
double as_num(const Json& v, double def);
std::string as_str(const Json& v, std::string_view def);
bool as_bool(const Json& v, bool def);

// The member `key` of `j` read by the rules above.
std::int64_t get_int(const Json& j, std::string_view key, std::int64_t def);
double get_num(const Json& j, std::string_view key, double def);
std::string get_str(const Json& j, std::string_view key, std::string_view def = {});
bool get_bool(const Json& j, std::string_view key, bool def);
// The member `key` when it is a record / a list, else a shared empty record / list.
const Json& get_obj(const Json& j, std::string_view key);
const Json& get_arr(const Json& j, std::string_view key);

// The member `key` as a whole number within [lo, hi]; anything else gives `def`.
std::int64_t get_int_in(const Json& j, std::string_view key, std::int64_t lo, std::int64_t hi,
                        std::int64_t def);
// Whether `key` is present and holds a usable whole number within [lo, hi].
bool has_int_in(const Json& j, std::string_view key, std::int64_t lo, std::int64_t hi);

// `v` when it is a JSON number with no fraction within [lo, hi]; never a text or a boolean.
std::optional<std::int64_t> as_whole(const Json& v, std::int64_t lo, std::int64_t hi);
// The member `key` of `j` read by `as_whole`.
std::optional<std::int64_t> get_whole(const Json& j, std::string_view key, std::int64_t lo,
                                      std::int64_t hi);

}  // namespace app::util::json
