#include "support/test_folder.hpp"

#include <unistd.h>

#include <string>

#include "platform/prefs.hpp"
#include "support/names.hpp"

namespace test_support {

TestFolder::TestFolder(std::string_view prefix)
    : path_(std::filesystem::temp_directory_path() /
            (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + test_tag())) {
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  platform::prefs::use_folder(path_);
}

TestFolder::~TestFolder() {
  platform::prefs::use_folder(path_ / "closed");
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace test_support
