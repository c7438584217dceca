#include "engine/slot_core/bonus.hpp"

#include <map>

#include "app.hpp"

namespace app::engine::slot_core {

namespace {
struct BonusThemes {
  std::map<std::string, BonusTheme, std::less<>> table;
};
}  // namespace

void register_bonus(const std::string& title, BonusTheme theme) {
  App::current().state<BonusThemes>().table[title] = std::move(theme);
}

const BonusTheme* find_bonus(std::string_view title) {
  auto& table = App::current().state<BonusThemes>().table;
  auto it = table.find(title);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace app::engine::slot_core
