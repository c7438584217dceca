// Folders of the app and careful file access.

#include "platform/files.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform_parts.hpp"

namespace fs = std::filesystem;

namespace platform::files {

namespace {}  // namespace
}  // namespace platform::files

namespace platform {
// The folders' options; worker threads read them too.
struct detail::Files {
  // Guards options; configure and current_options both take it.
  std::mutex mutex;
  files::FolderOptions options;
};
detail::Files* detail::make_files() {
  return new Files;
}
void detail::destroy(Files* p) {
  delete p;
}
}  // namespace platform

namespace platform::files {
namespace {

using State = detail::Files;

State& state() {
  return detail::need(Platform::current().parts().files, "files");
}

// Returns a copy made under the lock, so the folder functions do their slow file system work
// without holding it.
FolderOptions current_options() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.options;
}

std::string product_name(const FolderOptions& o) {
  return o.product.empty() ? std::string("default") : o.product;
}

// Tries HOME, then the user's entry in the password database, then the temporary folder. Relative
// values are passed over, because they would depend on the working directory.
fs::path home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/')
    return pw->pw_dir;
  return fs::temp_directory_path();
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback.
fs::path xdg_folder(const char* variable, const char* fallback) {
  if (const char* v = std::getenv(variable); v && *v == '/') return v;
  return home_folder() / fallback;
}

// Makes `folder` (and its parents); the folder itself gets mode 0700 when made here.
void make_private_folder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return;
  // Parents get the usual mode under the process umask; only the last folder is made by mkdir with
  // 0700. Errors are not reported here, so a caller learns of them when it uses the folder.
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
  ::mkdir(folder.c_str(), 0700);
}

// Compares whole path components, so /data/app2 is not within /data/app although the text begins
// alike. A path counts as within itself.
bool within(const fs::path& inner, const fs::path& base) {
  auto i = inner.begin();
  for (auto b = base.begin(); b != base.end(); ++b, ++i) {
    if (b->empty()) continue;  // a trailing separator
    if (i == inner.end() || *i != *b) return false;
  }
  return true;
}

// write may take only part of the data, so the rest is offered again until nothing is left.
bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool valid_name_char(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '.' ||
         ch == '-';
}

}  // namespace

void configure(const FolderOptions& options) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.options = options;
}

// The first match wins: the configured folder, then assets beside the program, then assets one
// level up. A program at /opt/app/bin/run thus tries /opt/app/bin/assets before /opt/app/assets.
fs::path resource_folder() {
  FolderOptions o = current_options();
  if (!o.resources.empty()) return o.resources;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path dir = exe.parent_path();
    if (fs::is_directory(dir / "assets", ec)) return dir / "assets";
    if (fs::is_directory(dir.parent_path() / "assets", ec)) return dir.parent_path() / "assets";
  }
#ifdef BRIMVALE_SOURCE_ASSETS
  return fs::path(BRIMVALE_SOURCE_ASSETS);
#else
  return ec ? fs::path("assets") : exe.parent_path() / "assets";
#endif
}

// A configured folder is used as it stands, without the product name. Otherwise, with
// HOME=/home/me and no options or XDG variable, the result is
// /home/me/.local/share/brimvale/default.
fs::path documents_folder() {
  FolderOptions o = current_options();
  fs::path folder = !o.documents.empty() ? o.documents
                                         : xdg_folder("XDG_DATA_HOME", ".local/share") /
                                               "brimvale" / product_name(o);
  make_private_folder(folder);
  return folder;
}

fs::path temporary_folder() {
  FolderOptions o = current_options();
  fs::path folder = !o.temporary.empty()
                        ? o.temporary
                        : xdg_folder("XDG_CACHE_HOME", ".cache") / "brimvale" / product_name(o);
  make_private_folder(folder);
  return folder;
}

// A file that is already gone counts as removed. symlink_status does not follow links, so a link
// is removed itself and its target stays; directories are refused.
bool remove_file(const fs::path& file) {
  std::error_code ec;
  fs::file_status st = fs::symlink_status(file, ec);
  if (st.type() == fs::file_type::not_found) return true;
  if (ec || st.type() == fs::file_type::directory) return false;
  return fs::remove(file, ec) && !ec;
}

// Works in two passes: the first resolves "." and ".." in the text alone, the second checks the
// links on disk. "a/../b.png" gives base/b.png, while "../x" and "a/.." give nothing.
std::optional<fs::path> join_under(const fs::path& base, std::string_view relative) {
  // A NUL byte would end the path early once it is passed on as a C string.
  if (relative.empty() || relative.find('\0') != std::string_view::npos) return std::nullopt;
  fs::path rel{std::string(relative)};
  if (rel.has_root_name() || rel.has_root_directory()) return std::nullopt;

  std::vector<fs::path> parts;
  for (const fs::path& part : rel) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // With nothing left to drop, ".." would climb above the base.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return std::nullopt;

  std::error_code ec;
  fs::path abs_base = fs::absolute(base, ec);
  if (ec) return std::nullopt;
  // The weak form accepts a base whose last folders don't exist yet.
  fs::path real_base = fs::weakly_canonical(abs_base, ec);
  if (ec) return std::nullopt;
  // Follow every link that exists on the way; each must land inside the base.
  fs::path cur = real_base;
  for (const fs::path& part : parts) {
    cur /= part;
    fs::file_status st = fs::symlink_status(cur, ec);
    // Nothing can exist below a missing part, so there are no more links to check. This test
    // precedes the one of ec, which a missing file may set too.
    if (st.type() == fs::file_type::not_found) break;
    if (ec) return std::nullopt;
    if (st.type() == fs::file_type::symlink) {
      // canonical follows a whole chain of links and fails on a dangling one, which is then
      // refused.
      fs::path target = fs::canonical(cur, ec);
      if (ec || !within(target, real_base)) return std::nullopt;
      // Later parts are looked up below the real target, where the system would find them.
      cur = target;
    }
  }

  // Built from the caller's base and the cleaned parts, so the result is not the resolved path and
  // may still run through links.
  fs::path out = base;
  for (const fs::path& part : parts) out /= part;
  return out;
}

// Gives the whole file or nothing: a file over max_bytes is refused, not cut short.
std::optional<std::string> read_file(const fs::path& file, std::size_t max_bytes) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // Asks about the open descriptor rather than the path, so the facts belong to the file that is
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // The file may have grown since fstat, so the limit is checked again before each append.
    if (n < 0 || out.size() + static_cast<std::size_t>(n) > max_bytes) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

// Readers see the old content or the new, not a half-written file: the data goes to a temporary
// file, is synced and then renamed over the target.
bool write_file_atomic(const fs::path& file, std::string_view data) {
  if (file.filename().empty()) return false;
  fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  // Lies in the target's folder because rename can't cross file systems. For save.json the pattern
  // is ".save.json.XXXXXX", and mkostemp overwrites the X's in place, so tmpl then holds the real
  // name.
  std::string tmpl = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return false;
  bool ok = write_all(fd, data) && ::fsync(fd) == 0;
  // close stands first so that it runs even after a failed write; its own error counts as well.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmpl.c_str(), file.c_str()) == 0;
  if (!ok) {
    ::unlink(tmpl.c_str());
    return false;
  }
  // Syncs the folder so that the rename itself lasts through a power cut. A failure is ignored,
  // since the new file is already in place.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// Takes 1 to 64 characters, starting with a lowercase letter or digit, so no name is hidden or
// begins with a dash. "a.b" passes, "a..b" does not.
bool valid_name(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  char first = name.front();
  if (!((first >= 'a' && first <= 'z') || (first >= '0' && first <= '9'))) return false;
  for (char ch : name)
    if (!valid_name_char(ch)) return false;
  return name.find("..") == std::string_view::npos;
}

// Each part between slashes must be a valid name by itself, so "teams/red.png" passes while "/a",
// "a/" and "a//b" fail on an empty part. The 64-character limit holds for each part, not for the
// whole.
bool valid_logo_name(std::string_view name) {
  if (name.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = name.find('/', start);
    std::string_view part = name.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!valid_name(part)) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

BackupResult exclude_from_backup(const fs::path&) {
  return {};
}

}  // namespace platform::files
