#pragma once
// A fresh folder for the running test that also holds the preference store.

#include <filesystem>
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

}  // namespace test_support
