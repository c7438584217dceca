#pragma once
// The title packs this build has, keyed by title. Each folder that serves a title (an engine's
// art table, a bonus theme, a skin) adds its part under the title key when the app registers its
// scenes; routing's checks, the bonus registry and the engines find the parts here, so no engine
// names a title in code. The registry is App state: a fresh App starts with none.

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace app::engine::game_core::packs {

namespace detail {
void add(std::string_view title, std::type_index part, std::shared_ptr<const void> value);
const void* find(std::string_view title, std::type_index part);
}  // namespace detail

// Adds part `T` to the pack of `title`, replacing an earlier one; throws std::invalid_argument
// for a title key that is not a plain name (it also names the title's bundle folder).
template <class T>
void add(std::string_view title, T part) {
  detail::add(title, typeid(T), std::make_shared<const T>(std::move(part)));
}

// Part `T` of the pack of `title`, or nullptr when the build has none (any key, also one that is
// not a plain name, may be asked).
template <class T>
const T* find(std::string_view title) {
  return static_cast<const T*>(detail::find(title, typeid(T)));
}

// Whether any folder added a part under `title`.
bool has(std::string_view title);

}  // namespace app::engine::game_core::packs
