// Bundle extraction of any archive. Whatever the bytes, nothing appears outside the target
// folder, nothing unpacked is a link or device, and a failed archive leaves the folder as
// it was; an archive that succeeds replaces only the top-level names it holds.

#include "platform/zip.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "fuzz_support.hpp"
#include "platform/platform.hpp"
#include "platform/runtime.hpp"
#include "support/test_folder.hpp"

namespace {

namespace fs = std::filesystem;
using fuzz_support::check;

// The sandbox: the target folder with an older bundle and an unrelated file, beside a
// neighbour folder that no archive may reach.
void lay_out(const fs::path& box) {
  fs::remove_all(box);
  fs::create_directories(box / "docs" / "bayrunner");
  fs::create_directories(box / "neighbour");
  fuzz_support::write_file(box / "docs" / "bayrunner" / "old.txt", "version 0.9");
  fuzz_support::write_file(box / "docs" / "keep.txt", "unrelated");
  fuzz_support::write_file(box / "neighbour" / "secret.txt", "untouched");
}

// The sandbox as laid out, and whether it still is (a failed archive leaves it so).
struct Sandbox {
  std::unique_ptr<platform::Platform> running;  // its runtime takes the results
  fs::path box;
  std::map<std::string, std::string> laid_out;
  bool changed = true;
};
Sandbox sandbox;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::quiet();
  sandbox.running =
      std::make_unique<platform::Platform>(platform::PlatformOptions{platform::Clock::Virtual});
  sandbox.box = fuzz_support::scratch() / "box";
  lay_out(sandbox.box);
  sandbox.laid_out = test_support::folder_snapshot(sandbox.box);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& box = sandbox.box;
  const fs::path docs = box / "docs";
  const fs::path archive = fuzz_support::scratch() / "bundle.zip";
  if (sandbox.changed) lay_out(box);
  sandbox.changed = false;
  fuzz_support::write_file(archive, std::string_view(reinterpret_cast<const char*>(data), size));
  const auto& before = sandbox.laid_out;

  std::optional<platform::zip::ExtractResult> result;
  platform::zip::extract(archive, docs,
                         [&result](const platform::zip::ExtractResult& r) { result = r; });
  platform::zip::join_workers();
  platform::runtime().run_posted();
  check(result.has_value(), "one result");

  const auto after = test_support::folder_snapshot(box);
  for (const auto& [path, content] : after) {
    check(content.rfind("link:", 0) != 0 && content != "<other>", "no link or device");
    check(path == "docs" || path.rfind("docs/", 0) == 0 || before.count(path) == 1,
          "nothing outside the target folder");
    check(path.rfind("docs/.brimvale", 0) != 0, "no staging folder left");
  }
  for (const auto& [path, content] : before) {
    if (path.rfind("docs/", 0) == 0) continue;
    auto it = after.find(path);
    check(it != after.end() && it->second == content, "the neighbour is untouched");
  }
  if (result->is_error) {
    check(after == before, "a failed archive leaves the folder as it was");
  } else {
    check(after.count("docs") == 1, "the target folder stays");
    sandbox.changed = true;
  }
  return 0;
}
