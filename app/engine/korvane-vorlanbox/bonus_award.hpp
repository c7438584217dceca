#pragma once
// The case-picking bonus's form of a spin's `bonus_award`: its 24 multipliers and the 0-based
// position of the won one.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace app::engine::korvane_vorlanbox::bonus_award {

inline constexpr int kMultiplierCount = 24;

struct Award {
  std::vector<std::int64_t> list;  // kMultiplierCount whole multipliers >= 0
  int index = 0;                   // 0 ... kMultiplierCount - 1
};

// The award when it is usable: an object whose `list` holds exactly 24 whole numbers from 0 to
// the largest amount a reply may carry and whose `index` is a whole number 0 to 23. Otherwise
// nothing.
std::optional<Award> read(const nlohmann::json& award);
// Whether `read` accepts the award; the check a spin's reply passes before anything is shown.
bool check(const nlohmann::json& award);

}  // namespace app::engine::korvane_vorlanbox::bonus_award
