#pragma once
// The app's folders (resources, documents, temporary), checked path joins and whole-file
// reads and writes.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::files {

// Platform files in the documents folder begin with this; bundles may not bring such names.
inline constexpr std::string_view kPlatformPrefix = ".brimvale";

struct FolderOptions {
  std::filesystem::path resources;  // empty: found beside the program
  std::filesystem::path documents;  // empty: $XDG_DATA_HOME/brimvale/<product>
  std::filesystem::path temporary;  // empty: $XDG_CACHE_HOME/brimvale/<product>
  std::string product;              // edition key naming the per-user folders
};

// Sets where the folders are; later calls replace earlier ones.
void configure(const FolderOptions& options);

// The install's `assets/` folder: set by option, else beside the program (exe dir/assets or
// exe dir/../assets), else the source tree's.
std::filesystem::path resource_folder();
// The per-user documents folder, made (mode 0700) when first asked for.
std::filesystem::path documents_folder();
// The per-user temporary folder, made (mode 0700) when first asked for.
std::filesystem::path temporary_folder();

// Deletes one file (not a folder); true when it is gone afterwards.
bool remove_file(const std::filesystem::path& file);

// `base`/`relative`, or nothing when the result would lie outside `base`: an absolute or
// empty `relative`, a `..` that climbs out, or a symbolic link on the way that points out.
std::optional<std::filesystem::path> join_under(const std::filesystem::path& base,
                                                std::string_view relative);

// The whole content of a file, or nothing when it is missing, unreadable or over `max_bytes`.
std::optional<std::string> read_file(const std::filesystem::path& file, std::size_t max_bytes);

// Replaces `file` with `data` all at once (a temporary file in the same folder, synced, then
// renamed over it); the file gets mode 0600. False when it could not be written.
bool write_file_atomic(const std::filesystem::path& file, std::string_view data);

// Whether a server-given key or name is safe as a path part and a lookup key:
// ^[a-z0-9][a-z0-9_.-]{0,63}$ with no "..".
bool valid_name(std::string_view name);
// Whether a logo name is one or more "/"-separated parts, each a valid name.
bool valid_logo_name(std::string_view name);

struct BackupResult {
  bool ok = true;
  std::string error;
};
// Keeps a folder out of cloud backup. Nothing on this desktop backs up, so it always succeeds.
BackupResult exclude_from_backup(const std::filesystem::path& folder);

}  // namespace platform::files
