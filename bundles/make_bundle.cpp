// Builds a title's bundle from its manifest, byte for byte the same on every run:
//
//   brimvale-bundle MANIFEST OUTPUT.zip
//
// The manifest `<index>-<version>.txt` lists, one a line, the folders (ending in "/") and the
// placeholder files of the bundle, each under `<index>/`; "#" starts a comment line. Entries
// go in manifest order with a fixed time and fixed permissions; a placeholder holds one line
// naming the bundle.

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 1980-01-01 00:00:00, the first time a zip can hold.
constexpr zip_uint16_t kDosTime = 0;
// A DOS date packs the years since 1980 from bit 9 up, the month in bits 5 to 8 and the day in the
// low five bits, so this is 0 + 32 + 1 = 33.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
// Unix modes with the file type bits included: 0100000 marks a regular file, 040000 a directory.
constexpr zip_uint32_t kFileMode = 0100644;
constexpr zip_uint32_t kFolderMode = 040755;

int fail(const std::string& why) {
  std::fprintf(stderr, "brimvale-bundle: %s\n", why.c_str());
  return 1;
}

// Checks the text of the name alone. With index "abc", "abc/img/" passes: the last slash moves
// start to the end of the name, so no empty part is examined. "abc/../x" fails at its second part.
bool safe_entry(const std::string& name, const std::string& index) {
  if (name.rfind(index + "/", 0) != 0) return false;
  if (name.find('\\') != std::string::npos || name.find("//") != std::string::npos) return false;
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    const std::string part = name.substr(start, slash - start);
    if (part == "." || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: brimvale-bundle MANIFEST OUTPUT.zip");
  const fs::path manifest = argv[1];
  const fs::path output = argv[2];
  const std::string stem = manifest.stem().string();
  // The first dash splits the stem, so "abc-1-2" gives index "abc" and version "1-2".
  const auto dash = stem.find('-');
  if (manifest.extension() != ".txt" || dash == std::string::npos || dash == 0)
    return fail(manifest.string() + " is not named <index>-<version>.txt");
  const std::string index = stem.substr(0, dash);
  const std::string version = stem.substr(dash + 1);

  std::ifstream in(manifest);
  if (!in) return fail("cannot read " + manifest.string());
  std::vector<std::string> names;
  // Only finds repeats; the vector keeps the manifest's order, which a set would lose.
  std::set<std::string> seen;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    if (!safe_entry(line, index)) return fail(line + " does not lie under " + index + "/");
    if (!seen.insert(line).second) return fail(line + " is listed twice");
    names.push_back(line);
  }
  if (names.empty()) return fail(manifest.string() + " lists nothing");

  // Written beside the output and renamed last, so a failed run leaves an earlier bundle
  // untouched.
  const fs::path partial = output.string() + ".part";
  int err = 0;
  zip_t* za = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) return fail("cannot write " + partial.string());
  // libzip keeps a pointer to this text and reads it in zip_close, so it must outlive that call.
  const std::string note = "Placeholder of the " + index + " " + version + " bundle.\n";
  for (const std::string& name : names) {
    const bool folder = name.back() == '/';
    zip_int64_t at;
    if (folder) {
      at = zip_dir_add(za, name.c_str(), 0);
    } else {
      zip_source_t* src = zip_source_buffer(za, note.data(), note.size(), 0);
      at = src ? zip_file_add(za, name.c_str(), src, 0) : -1;
      // zip_file_add takes over the source only when it succeeds.
      if (at < 0 && src) zip_source_free(src);
    }
    const auto i = static_cast<zip_uint64_t>(at);
    // A negative index stops the chain before i is used. The Unix mode belongs in the upper 16
    // bits of the attributes.
    if (at < 0 || zip_file_set_dostime(za, i, kDosTime, kDosDate, 0) != 0 ||
        zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX,
                                         (folder ? kFolderMode : kFileMode) << 16) != 0) {
      // The message belongs to the archive, so it is copied before zip_discard frees it.
      const std::string why = zip_strerror(za);
      zip_discard(za);
      return fail("cannot add " + name + ": " + why);
    }
  }
  // The entries are written here; on failure the archive stays open and must still be discarded.
  if (zip_close(za) != 0) {
    const std::string why = zip_strerror(za);
    zip_discard(za);
    return fail("cannot write " + output.string() + ": " + why);
  }
  std::error_code ec;
  fs::rename(partial, output, ec);
  if (ec) return fail("cannot write " + output.string() + ": " + ec.message());
  return 0;
}
