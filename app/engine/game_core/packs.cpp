/*
 * A two-level registry in the App's state leads from title key to part type to value. The
 * templates erase each part to `shared_ptr<const void>` under its `typeid`, and the cast back in
 * `find<T>` is right because the same type serves as key on both sides.
 */
#include "engine/game_core/packs.hpp"

#include <map>
#include <stdexcept>

#include "app.hpp"
#include "platform/files.hpp"

namespace app::engine::game_core::packs {

namespace {

using Parts = std::map<std::type_index, std::shared_ptr<const void>>;

struct Packs {
  std::map<std::string, Parts, std::less<>> table;
};

std::map<std::string, Parts, std::less<>>& table() {
  return App::current().state<Packs>().table;
}

}  // namespace

void detail::add(std::string_view title, std::type_index part, std::shared_ptr<const void> value) {
  if (!platform::files::valid_name(title))
    throw std::invalid_argument("a pack's title key must be a plain name");
  auto& packs = table();
  auto it = packs.find(title);
  if (it == packs.end()) it = packs.emplace(std::string(title), Parts{}).first;
  it->second.insert_or_assign(part, std::move(value));
}

// The pointer is borrowed: it holds until the same part is added again under this title or the
// registry goes.
const void* detail::find(std::string_view title, std::type_index part) {
  const auto& packs = table();
  const auto it = packs.find(title);
  if (it == packs.end()) return nullptr;
  const auto p = it->second.find(part);
  return p == it->second.end() ? nullptr : p->second.get();
}

bool has(std::string_view title) {
  return table().contains(title);
}

}  // namespace app::engine::game_core::packs
