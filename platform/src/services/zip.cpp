// Zip extraction with libzip on worker threads. Every entry is checked before anything is
// written; the archive is unpacked into a fresh staging folder and moved into place only
// when all of it succeeded.

#include "platform/zip.hpp"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/files.hpp"
#include "platform/runtime.hpp"
#include "platform_parts.hpp"

namespace fs = std::filesystem;

namespace platform {
// The unpacking threads. Event thread only: workers never touch it. Ends before the runtime,
// which the threads post to.
struct detail::ZipWorkers {
  // Destroying a std::thread that is still joinable ends the process, so every worker is joined
  // first. This blocks until the running extractions are done.
  ~ZipWorkers() { join_all(); }
  void join_all() {
    for (auto& [id, t] : threads)
      if (t.joinable()) t.join();
    threads.clear();
  }
  // Keyed by the id that extract hands out. An entry stays until its result task runs or join_all
  // clears the map.
  std::map<std::uint64_t, std::thread> threads;
  std::uint64_t next_id = 1;
};
detail::ZipWorkers* detail::make_zip_workers() {
  return new ZipWorkers;
}
void detail::destroy(ZipWorkers* p) {
  delete p;
}
}  // namespace platform

namespace platform::zip {
namespace {

using Workers = detail::ZipWorkers;

Workers& workers() {
  return detail::need(Platform::current().parts().zip_workers, "zip workers");
}

// An entry that passed list_entries. Its parts are not empty there, so later code may call front()
// without a check.
struct Entry {
  zip_uint64_t index = 0;
  std::vector<std::string> parts;
  bool is_dir = false;
  zip_uint64_t size = 0;
};

// Longest file or folder name the file system takes.
constexpr std::size_t kMaxNamePart = NAME_MAX;

// Stores the reason and returns false, so that a check can fail in a single return statement.
bool refuse(std::string& why, std::string reason) {
  why = std::move(reason);
  return false;
}

std::string too_large(const ExtractOptions& limits) {
  return "archive unpacks to more than " + std::to_string(limits.max_bytes) + " bytes";
}

// Splits an entry name into its parts, or says why the name is refused.
bool split_name(std::string_view name, std::vector<std::string>& parts, bool& is_dir,
                std::string& why) {
  // Empty and "." parts are dropped: "a//./b/" gives the parts a and b with is_dir set. A ".."
  // part is refused, not resolved, so "a/../b" fails even though it would stay inside.
  parts.clear();
  if (name.empty()) return refuse(why, "an entry has no name");
  if (name.front() == '/') return refuse(why, "absolute entry name");
  if (name.find('\\') != std::string_view::npos) return refuse(why, "backslash in entry name");
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
    return refuse(why, "drive letter in entry name");
  is_dir = name.back() == '/';
  std::size_t start = 0;
  // After a trailing slash start equals the size; the part is then empty and dropped, and the next
  // step goes past the end and stops the loop.
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) slash = name.size();
    std::string_view part = name.substr(start, slash - start);
    if (part == "..") return refuse(why, "'..' in entry name");
    if (part.size() > kMaxNamePart)
      return refuse(why,
                    "entry name has a part longer than " + std::to_string(kMaxNamePart) + " bytes");
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = slash + 1;
  }
  return true;
}

bool write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    // A write may take fewer bytes than asked, so the loop moves on by what was accepted. A call
    // interrupted by a signal is repeated.
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

fs::path under(const fs::path& root, const std::vector<std::string>& parts) {
  fs::path p = root;
  // Appending an absolute path would replace p altogether. Parts from split_name contain no slash,
  // so the result stays below root.
  for (const auto& part : parts) p /= part;
  return p;
}

// Owns the libzip handle. get() returns null after a failed open, and error() then holds the
// reason.
class Archive {
 public:
  explicit Archive(const fs::path& file) {
    int err = 0;
    // ZIP_CHECKCONS asks for extra consistency checks, so an archive whose headers disagree fails
    // here.
    za_ = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za_) {
      zip_error_t ze;
      zip_error_init_with_code(&ze, err);
      error_ = zip_error_strerror(&ze);
      zip_error_fini(&ze);
    }
  }
  ~Archive() {
    // Closes the archive and throws away any changes, which suits one that is only read.
    if (za_) zip_discard(za_);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  zip_t* get() const { return za_; }
  const std::string& error() const { return error_; }

 private:
  zip_t* za_ = nullptr;
  std::string error_;
};

// Reads and checks the whole directory of the archive before anything is written.
bool list_entries(zip_t* za, const ExtractOptions& limits, std::vector<Entry>& out,
                  std::string& why) {
  zip_int64_t count = zip_get_num_entries(za, 0);
  if (count < 0) return refuse(why, "cannot read the archive's directory");
  if (static_cast<std::uint64_t>(count) > limits.max_entries)
    return refuse(why, "archive has more than " + std::to_string(limits.max_entries) + " entries");
  // Sum of the sizes the entries claim, so an archive that is too large is refused before anything
  // is unpacked. write_entries counts again, because the claims may not be true.
  std::uint64_t declared = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE))
      return refuse(why, "cannot read an entry");
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      return refuse(why, "encrypted entry");
    Entry e;
    e.index = i;
    e.size = st.size;
    if (!split_name(st.name, e.parts, e.is_dir, why)) return false;

    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) != 0)
      return refuse(why, "cannot read an entry's attributes");
    if (opsys == ZIP_OPSYS_UNIX) {
      // For Unix entries the upper 16 bits hold the file mode. With attributes 0xA1FF0000 the mode
      // is 0xA1FF and its type 0xA000, a symbolic link, which is refused. Type 0 means none was
      // recorded, and the entry is then judged by its name.
      unsigned type = (attributes >> 16) & S_IFMT;
      if (type == S_IFDIR)
        e.is_dir = true;
      else if (type != 0 && type != S_IFREG)
        return refuse(why, "link or device entry");
    }
    if (e.parts.empty()) {
      if (e.is_dir) continue;  // "./" names the folder itself
      return refuse(why, "an entry names no file");
    }
    // The staging folder and its "-old" folder start with this prefix, so no top-level item of the
    // archive can share a name with them.
    if (e.parts.front().rfind(files::kPlatformPrefix, 0) == 0)
      return refuse(why, "entry collides with a platform file");
    // With root "assets", "assets/a.png" and the folder "assets/" pass, while "other/a.png" and a
    // plain file called "assets" are refused. An empty root turns the check off.
    if (!limits.root.empty() &&
        (e.parts.front() != limits.root || (e.parts.size() == 1 && !e.is_dir)))
      return refuse(why, "entry outside the folder " + limits.root + "/");
    if (e.is_dir && e.size != 0) return refuse(why, "folder entry with content");
    declared += e.size;
    if (declared > limits.max_bytes) return refuse(why, too_large(limits));
    out.push_back(std::move(e));
  }
  return true;
}

// Writes every entry under `root`, counting the bytes actually unpacked.
bool write_entries(zip_t* za, const std::vector<Entry>& entries, const fs::path& root,
                   const ExtractOptions& limits, std::uint64_t& written, std::string& why) {
  std::vector<char> buf(1 << 16);
  for (const Entry& e : entries) {
    fs::path target = under(root, e.parts);
    std::error_code ec;
    if (e.is_dir) {
      fs::create_directories(target, ec);
      if (ec) return refuse(why, "cannot make a folder: " + ec.message());
      if (!fs::is_directory(target, ec)) return refuse(why, "cannot make a folder");
      continue;
    }
    // An archive need not list a folder before the files in it, so missing parents are made here.
    fs::create_directories(target.parent_path(), ec);
    if (ec) return refuse(why, "cannot make a folder: " + ec.message());
    // The staging folder starts empty, so a file that already exists must come from this archive.
    // O_EXCL turns that into an error instead of overwriting the first one.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      // Saved at once, since later calls may change errno.
      const int err = errno;
      if (err == EEXIST) return refuse(why, "two entries have the same name");
      if (err == ENAMETOOLONG) return refuse(why, "entry name is too long");
      return refuse(why, std::string("cannot write an entry: ") + std::strerror(err));
    }
    zip_file_t* zf = zip_fopen_index(za, e.index, 0);
    if (!zf) {
      ::close(fd);
      return refuse(why, "cannot read an entry");
    }
    std::uint64_t entry_bytes = 0;
    bool ok = true;
    for (;;) {
      zip_int64_t n = zip_fread(zf, buf.data(), buf.size());
      if (n < 0) {
        why = std::string("cannot read an entry: ") + zip_error_strerror(zip_file_get_error(zf));
        ok = false;
        break;
      }
      if (n == 0) break;
      // Both limits are checked before the block is written, so the bytes that go over them do not
      // reach the disk.
      entry_bytes += static_cast<std::uint64_t>(n);
      written += static_cast<std::uint64_t>(n);
      if (written > limits.max_bytes) {
        why = too_large(limits);
        ok = false;
        break;
      }
      if (entry_bytes > e.size) {
        why = "entry is larger than it declares";
        ok = false;
        break;
      }
      if (!write_all(fd, buf.data(), static_cast<std::size_t>(n))) {
        why = "cannot write an entry";
        ok = false;
        break;
      }
    }
    zip_fclose(zf);
    // Closing can report a write error that came late. It is taken up only if nothing failed
    // before, which keeps the first reason.
    if (::close(fd) != 0 && ok) {
      why = "cannot write an entry";
      ok = false;
    }
    if (ok && entry_bytes != e.size) {
      why = "entry is shorter than it declares";
      ok = false;
    }
    // Files written so far stay where they are; run deletes the whole staging folder.
    if (!ok) return false;
  }
  return true;
}

// Moves the staged top-level items over `folder`, putting back what was there on failure.
bool move_into_place(const fs::path& staging, const fs::path& folder,
                     const std::vector<std::string>& names, std::string& why) {
  // Replaced folders are parked inside staging, so run's final clean-up deletes them after a
  // success. The name uses the reserved prefix and cannot clash with a staged item.
  fs::path old = staging / (std::string(files::kPlatformPrefix) + "-old");
  if (::mkdir(old.c_str(), 0700) != 0) return refuse(why, "cannot move the bundle into place");
  struct Moved {
    std::string name;
    bool had_old;
  };
  std::vector<Moved> moved;
  // Undoes the finished swaps, last one first. The new item must go back to staging before the old
  // one can take its name again. Errors are ignored here, so this is a best effort.
  auto roll_back = [&] {
    std::error_code ec;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      fs::rename(folder / it->name, staging / it->name, ec);
      if (it->had_old) fs::rename(old / it->name, folder / it->name, ec);
    }
  };
  for (const std::string& name : names) {
    std::error_code ec;
    fs::path dst = folder / name;
    // symlink_status does not follow links, so a link to a folder counts as something other than a
    // folder and is refused. run made the same check, but the target may have changed during
    // unpacking.
    const fs::file_type type = fs::symlink_status(dst, ec).type();
    const bool had_old = type != fs::file_type::not_found;
    if (had_old && type != fs::file_type::directory) {
      roll_back();
      return refuse(why, "the bundle would replace the file " + name);
    }
    if (had_old) {
      // The existing folder is swapped out whole and not merged: a file that was in it but is not
      // in the archive is gone afterwards.
      fs::rename(dst, old / name, ec);
      if (ec) {
        roll_back();
        return refuse(why, "cannot move the bundle into place");
      }
    }
    fs::rename(staging / name, dst, ec);
    if (ec) {
      // This name is not in moved yet, so roll_back would miss it and its old folder is put back
      // here.
      if (had_old) fs::rename(old / name, dst, ec);
      roll_back();
      return refuse(why, "cannot move the bundle into place");
    }
    moved.push_back({name, had_old});
  }
  return true;
}

// Does the whole extraction on the worker thread: check the directory, unpack into staging, swap
// into place, clean up. Expected failures come back in the result. Anything thrown is caught in
// extract.
ExtractResult run(const fs::path& archive, const fs::path& folder, const ExtractOptions& limits) {
  ExtractResult r;
  r.archive = archive;
  r.folder = folder;
  auto fail = [&r](std::string why) {
    r.is_error = true;
    r.error = std::move(why);
    return r;
  };

  Archive za(archive);
  if (!za.get()) return fail("cannot open " + archive.filename().string() + ": " + za.error());
  std::vector<Entry> entries;
  std::string why;
  if (!list_entries(za.get(), limits, entries, why)) return fail(why);

  std::vector<std::string> names;
  {
    // Collects the distinct top-level names in order of appearance: "a/x", "b" and "a/y" give a
    // and b. These are the items move_into_place renames.
    std::set<std::string> seen;
    for (const Entry& e : entries)
      if (seen.insert(e.parts.front()).second) names.push_back(e.parts.front());
  }
  std::error_code ec;
  // Finding a conflict now saves unpacking an archive that could not be moved into place.
  for (const std::string& name : names) {
    const fs::file_type type = fs::symlink_status(folder / name, ec).type();
    if (type != fs::file_type::not_found && type != fs::file_type::directory)
      return fail("the bundle would replace the file " + name);
  }
  fs::create_directories(folder, ec);
  // Staging lies inside the target folder so that the final renames normally stay on one file
  // system. mkdtemp writes the real name over the X characters, which is why it gets the string's
  // own buffer.
  std::string tmpl = (folder / (std::string(files::kPlatformPrefix) + "-unpack-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) return fail("cannot make a staging folder");
  fs::path staging = tmpl;

  std::uint64_t written = 0;
  bool ok = write_entries(za.get(), entries, staging, limits, written, why);
  if (ok) ok = move_into_place(staging, folder, names, why);
  // Needed after success and failure alike. By now any rollback has run, so only leftovers are
  // deleted, including the folders that were replaced.
  fs::remove_all(staging, ec);
  if (!ok) return fail(why);
  r.entries = entries.size();
  r.bytes = written;
  return r;
}

}  // namespace

void extract(fs::path archive, fs::path folder, Listener listener, ExtractOptions options) {
  // The owner is used here, on the calling thread, and then cleared, so the options copied to the
  // worker carry no pointer to it.
  if (options.owner) listener = options.owner->guard(std::move(listener));
  options.owner = nullptr;
  Workers& w = workers();
  std::uint64_t id = w.next_id++;
  // Looked up before the thread starts and used there only to post. The workers are joined before
  // the runtime ends, which keeps the pointer valid.
  Runtime* rt = &runtime();
  std::thread worker([rt, id, archive = std::move(archive), folder = std::move(folder),
                      listener = std::move(listener), options]() mutable {
    ExtractResult result;
    // An exception that left the thread function would end the process, so it becomes an error
    // result. run takes the paths by const reference, so they are still intact in the handler.
    try {
      result = run(archive, folder, options);
    } catch (const std::exception& e) {
      result.is_error = true;
      result.error = std::string("unexpected failure: ") + e.what();
      result.archive = archive;
      result.folder = folder;
    }
    rt->post([id, result = std::move(result), listener = std::move(listener)] {
      Workers& ws = workers();
      // The worker has nothing left to do after posting, so this join is short. The entry is
      // removed before the listener runs, so running() no longer counts this extraction there.
      // After join_all the id is missing and the step is skipped.
      if (auto it = ws.threads.find(id); it != ws.threads.end()) {
        if (it->second.joinable()) it->second.join();
        ws.threads.erase(it);
      }
      if (result.is_error)
        spdlog::warn("unzip of {} failed: {}", result.archive.string(), result.error);
      if (listener) listener(result);
    });
  });
  // The worker may post its result before this line, but the task runs on the event thread, which
  // is still busy here, so it finds the entry.
  w.threads.emplace(id, std::move(worker));
}

// Blocks until the unpacking is done. Results posted by the workers are still delivered through
// the runtime queue and not from this call.
void join_workers() {
  workers().join_all();
}

// Counts extractions whose thread has not been joined, including those that are unpacked but whose
// result task is still waiting.
std::size_t running() {
  return workers().threads.size();
}

}  // namespace platform::zip
