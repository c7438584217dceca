#pragma once
// Zip extraction on a worker thread. A bundle lands in its folder whole or not at all, and no
// entry can write outside that folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace platform {
class Lifetime;
}

namespace platform::zip {

inline constexpr std::size_t kMaxEntries = 10000;
inline constexpr std::uint64_t kMaxUnpackedBytes = 512ull << 20;

struct ExtractResult {
  bool is_error = false;
  std::string error;  // readable reason when is_error
  std::filesystem::path archive;
  std::filesystem::path folder;
  std::size_t entries = 0;
  std::uint64_t bytes = 0;  // unpacked bytes written
};

using Listener = std::function<void(const ExtractResult&)>;

struct ExtractOptions {
  std::size_t max_entries = kMaxEntries;
  std::uint64_t max_bytes = kMaxUnpackedBytes;
  // When set, every entry must lie under the folder of this name (which may itself be an
  // entry); anything else fails the whole archive.
  std::string root;
  // When set, the listener runs only while the owner lives.
  Lifetime* owner = nullptr;
};

// Unpacks `archive` into `folder` on a worker thread and reports once, on the event thread.
// Entries go to a fresh folder inside `folder` first and are moved into place (replacing
// the folders that stood under the same top-level names) only when every entry was written.
// Absolute names, `..` parts, backslashes, drive letters, links, devices, encrypted entries,
// names of platform files, an entry outside `root`, a top-level name that stands in `folder`
// as anything but a folder (a bundle never replaces a file), more than `max_entries` entries
// or more than `max_bytes` unpacked fail the whole archive and leave `folder` as it was.
void extract(std::filesystem::path archive, std::filesystem::path folder, Listener listener,
             ExtractOptions options = {});

// Waits until every running extraction has finished its work; their results are then posted
// to the event thread (the shell calls it before exit, tests before `run_posted`).
void join_workers();

// Extractions started and not yet reported.
std::size_t running();

}  // namespace platform::zip
