#include "engine/game_core/title_files.hpp"

#include <unordered_map>

#include "app.hpp"
#include "platform/files.hpp"

namespace app::engine::game_core {

namespace {

// What title_file answered in this visit, by title and relative path.
struct FoundTitleFiles {
  std::unordered_map<std::string, std::optional<std::filesystem::path>> by_key;
};

std::optional<std::filesystem::path> look_up(std::string_view title, std::string_view relative) {
  if (!platform::files::valid_name(title)) return std::nullopt;
  const auto folder = platform::files::join_under(platform::files::documents_folder(), title);
  if (!folder) return std::nullopt;
  return platform::files::join_under(*folder, relative);
}

}  // namespace

std::optional<std::filesystem::path> title_file(std::string_view title, std::string_view relative) {
  // A reel builds its symbols' pictures again as they scroll in; the folders are walked once.
  auto& found = App::current().state<FoundTitleFiles>().by_key;
  std::string key;
  key.reserve(title.size() + relative.size() + 1);
  key.append(title).push_back('\0');
  key.append(relative);
  auto it = found.find(key);
  if (it == found.end()) it = found.emplace(std::move(key), look_up(title, relative)).first;
  return it->second;
}

void forget_title_files() {
  App::current().state<FoundTitleFiles>().by_key.clear();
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
