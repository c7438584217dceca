/*
 * Turns a bonus award from JSON into an Award, or into nothing when its shape or any number is
 * wrong. read checks the object and the list length first, then passes each multiplier and the
 * index through whole, so one bad entry rejects the entire award. check runs the same parse and
 * keeps only the verdict.
 */
#include "engine/korvane-slot/bonus_award.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/slot_core/record.hpp"

namespace app::engine::korvane_slot::bonus_award {

namespace {

// A whole number within 0 ... max, written as an integer or as a float with no fraction.
std::optional<std::int64_t> whole(const nlohmann::json& v, std::int64_t max) {
  // Unsigned comes first because is_number_integer is also true for unsigned values; comparing as
  // uint64 stops a value above INT64_MAX from turning negative in the cast.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(max)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i < 0 || i > max) return std::nullopt;
    return i;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // With max 10, 3.0 passes as 3, while 3.5, -1.0 and 11.0 are refused; NaN and infinity fail
    // the first test.
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > static_cast<double>(max))
      return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Award> read(const nlohmann::json& award) {
  if (!award.is_object()) return std::nullopt;
  const auto list = award.find("list");
  const auto index = award.find("index");
  if (list == award.end() || index == award.end() || !list->is_array() ||
      list->size() != kMultiplierCount)
    return std::nullopt;
  Award out;
  out.list.reserve(kMultiplierCount);
  for (const auto& v : *list) {
    const auto m = whole(v, slot_core::kMaxAmount);
    if (!m) return std::nullopt;
    out.list.push_back(*m);
  }
  // The index is zero-based, so the last multiplier is the highest it may name.
  const auto i = whole(*index, kMultiplierCount - 1);
  if (!i) return std::nullopt;
  out.index = static_cast<int>(*i);
  return out;
}

bool check(const nlohmann::json& award) {
  return read(award).has_value();
}

}  // namespace app::engine::korvane_slot::bonus_award
