#pragma once
// A title's files in its bundle folder, and the sounds a configuration record loads from it.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio.hpp"

namespace app::engine::game_core {

// `<documents>/<title>/<relative>`, or nothing when the title key is not a plain name or the
// path would leave the title's folder. The folders are looked at once per visit: the answer
// for a title and path is kept until `forget_title_files`.
std::optional<std::filesystem::path> title_file(std::string_view title, std::string_view relative);
// Forgets what title_file found; each game visit starts afresh.
void forget_title_files();

// Sounds by path, each loaded once and kept as long as the cache.
class SoundCache {
 public:
  // The sound at `path`, loaded on the first ask; null (silent) for "".
  platform::audio::SoundPtr sound(const std::string& path);

 private:
  std::map<std::string, platform::audio::SoundPtr, std::less<>> sounds_;
};

}  // namespace app::engine::game_core
