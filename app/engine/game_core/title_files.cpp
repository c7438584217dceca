#include "engine/game_core/title_files.hpp"

#include "platform/files.hpp"

namespace app::engine::game_core {

std::optional<std::filesystem::path> title_file(std::string_view title, std::string_view relative) {
  if (!platform::files::valid_name(title)) return std::nullopt;
  const auto folder = platform::files::join_under(platform::files::documents_folder(), title);
  if (!folder) return std::nullopt;
  return platform::files::join_under(*folder, relative);
}

platform::audio::SoundPtr SoundCache::sound(const std::string& path) {
  if (path.empty()) return nullptr;
  auto it = sounds_.find(path);
  if (it != sounds_.end()) return it->second;
  auto loaded = platform::audio::load_sound(path);
  sounds_.emplace(path, loaded);
  return loaded;
}

}  // namespace app::engine::game_core
