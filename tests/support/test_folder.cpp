/*
 * Gives a test a private directory for its lifetime, and flattens a directory tree into a sorted
 * map, so two snapshots can be compared with ==.
 */
#include "support/test_folder.hpp"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/prefs.hpp"
#include "support/names.hpp"

namespace test_support {

TestFolder::TestFolder(std::string_view prefix)
    : path_(std::filesystem::temp_directory_path() /
            (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + test_tag())) {
  // A reused pid could find an earlier run's files here.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  platform::prefs::use_folder(path_);
}

TestFolder::~TestFolder() {
  platform::prefs::use_folder(path_ / "closed");
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor, which
  // would end the program.
  std::filesystem::remove_all(path_, ec);
}

std::map<std::string, std::string> folder_snapshot(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = it->path().lexically_relative(root).string();
    // Looks at the link itself; status() would follow it, and a link to a file would be recorded
    // as that file's bytes.
    const fs::file_status st = it->symlink_status();
    if (fs::is_symlink(st)) {
      out[rel] = "link:" + fs::read_symlink(it->path()).string();
    } else if (fs::is_regular_file(st)) {
      std::ifstream in(it->path(), std::ios::binary);
      out[rel] = std::string((std::istreambuf_iterator<char>(in)), {});
    } else if (fs::is_directory(st)) {
      out[rel] = "<dir>";
    } else {
      out[rel] = "<other>";
    }
  }
  return out;
}

}  // namespace test_support
