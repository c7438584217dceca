#pragma once
// A fresh folder for the running test that also holds the preference store.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace test_support {

// Makes <temp>/<prefix>-<pid>-<test name> anew and points the preference store at it; on
// destruction points the store elsewhere and removes the folder.
class TestFolder {
 public:
  explicit TestFolder(std::string_view prefix);
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Every path under `root`, relative to it, with what it holds: a file's bytes, "<dir>" for a
// folder, "link:<target>" for a link (never followed) and "<other>" for anything else.
std::map<std::string, std::string> folder_snapshot(const std::filesystem::path& root);

}  // namespace test_support
