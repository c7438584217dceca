/*
 * Turns the `bonus_award` JSON of a reply into a typed `Award`, or into nothing at the first value
 * that does not fit; `check` runs the same parse and drops the result, so the two cannot disagree.
 */
#include "engine/korvane-vorlanbox/bonus_award.hpp"

#include <nlohmann/json.hpp>

#include "engine/slot_core/record.hpp"
#include "util/json.hpp"

namespace app::engine::korvane_vorlanbox::bonus_award {

std::optional<Award> read(const nlohmann::json& award) {
  if (!award.is_object()) return std::nullopt;
  const auto list = award.find("list");
  const auto index = award.find("index");
  // Both iterators are compared with `end()` before `list` is dereferenced, so these tests must
  // keep their order.
  if (list == award.end() || index == award.end() || !list->is_array() ||
      list->size() != kMultiplierCount)
    return std::nullopt;
  Award out;
  out.list.reserve(kMultiplierCount);
  for (const auto& v : *list) {
    const auto m = util::json::as_whole(v, 0, slot_core::kMaxAmount);
    if (!m) return std::nullopt;
    out.list.push_back(*m);
  }
  const auto i = util::json::as_whole(*index, 0, kMultiplierCount - 1);
  if (!i) return std::nullopt;
  out.index = static_cast<int>(*i);
  return out;
}

bool check(const nlohmann::json& award) {
  return read(award).has_value();
}

}  // namespace app::engine::korvane_vorlanbox::bonus_award
