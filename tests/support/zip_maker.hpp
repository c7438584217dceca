#pragma once
// Zip files made for tests, entries named exactly as given (hostile names too).

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct ZipEntry {
  std::string name;
  std::string data;
  enum Kind { File, Folder, Symlink, CharDevice, Fifo } kind = File;
};

// Writes a zip with libzip; fails the running test when it cannot.
void make_zip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries);

}  // namespace test_support
