// The stand-in painter's file cache: one file per picture, named by the digest of its key.

#include "core/standin_cache.hpp"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/digest.hpp"

namespace platform::standin {

namespace fs = std::filesystem;

namespace {

// What a file starts with: its mark, the digest of its key, the size and the pixels' checksum.
constexpr char kMark[8] = {'B', 'V', 'S', 'T', 'A', 'N', 'D', '1'};
// A SHA-256 digest in hex is 32 bytes at two characters each, 64 in all; it is stored without a
// closing null.
constexpr std::size_t kDigestChars = 64;
// Written and read as raw bytes, so the order and types of the fields are the file format: 8 + 64
// + 4 + 4 + 8 = 88 bytes, with the numbers in the machine's own byte order. A new layout of the
// same size needs a new mark, or older files would pass the size check and be read under the wrong
// meaning.
struct Head {
  char mark[8];
  char digest[kDigestChars];
  std::uint32_t w, h;
  std::uint64_t checksum;
};
constexpr std::size_t kHeadBytes = sizeof(Head);
constexpr const char* kSuffix = ".px";
// The largest picture the painter makes is 4096 x 4096.
constexpr std::size_t kMaxSide = 4096;

// A checksum of the pixels, eight bytes at a time (a damaged file, not an attacker, is what it
// guards against).
std::uint64_t checksum(const std::uint8_t* data, std::size_t n) {
  // The length goes into the seed, so buffers of different lengths start from different values.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v;
    // Copied rather than cast, since the data need not be aligned for a 64-bit load.
    std::memcpy(&v, data + i, 8);
    h = (h ^ v) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  // The tail that fills no group of eight: a 3 x 1 picture has 12 bytes, one group and then four
  // single bytes.
  for (; i < n; ++i) h = (h ^ data[i]) * 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

// One write call may take fewer bytes than asked, so the loop moves on by what was taken and tries
// again after a signal. On false, part of the data may already be in the file.
bool write_all(int fd, const void* data, std::size_t n) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool read_all(int fd, void* data, std::size_t n) {
  auto* p = static_cast<char*>(data);
  while (n > 0) {
    ssize_t r = ::read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    // Zero means the end of the file, so a file that is too short fails here instead of looping
    // forever.
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// Temporary files end in six random characters instead of the suffix, so they are neither counted
// nor removed while a write is under way.
bool is_picture_file(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_regular_file(ec) && e.path().extension() == kSuffix;
}

}  // namespace

// Touches nothing on disk. Dropping the count makes the next write measure the new folder instead
// of carrying over the old one's total.
void DiskCache::set_folder(fs::path folder, std::size_t budget_bytes) {
  folder_ = std::move(folder);
  budget_ = budget_bytes;
  used_ = 0;
  counted_ = false;
}

fs::path DiskCache::file_of(std::string_view key) const {
  return folder_ / (digest::sha256_hex(key) + kSuffix);
}

SDL_Surface* DiskCache::read(std::string_view key, int w, int h) const {
  if (!enabled() || w <= 0 || h <= 0 || static_cast<std::size_t>(w) > kMaxSide ||
      static_cast<std::size_t>(h) > kMaxSide)
    return nullptr;
  const std::string digest = digest::sha256_hex(key);
  const fs::path file = folder_ / (digest + kSuffix);
  // A symbolic link in the file's place is refused, not followed.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  struct stat st {};
  Head head{};
  SDL_Surface* s = nullptr;
  // The checks run from cheap to costly and stop at the first that fails, so no surface is made
  // for a file that cannot match. The size must be exact: a 10 x 10 picture takes 88 + 400 = 488
  // bytes.
  const bool fits =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::size_t>(st.st_size) == kHeadBytes + bytes &&
      read_all(fd, &head, kHeadBytes) && std::memcmp(head.mark, kMark, sizeof kMark) == 0 &&
      std::memcmp(head.digest, digest.data(), kDigestChars) == 0 &&
      head.w == static_cast<std::uint32_t>(w) && head.h == static_cast<std::uint32_t>(h);
  if (fits) s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  bool ok = s != nullptr;
  if (ok) {
    auto* px = static_cast<std::uint8_t*>(s->pixels);
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // SDL may pad rows, while the file holds them packed, so a padded surface is filled row by
    // row.
    if (static_cast<std::size_t>(s->pitch) == row) {
      ok = read_all(fd, px, bytes);
    } else {
      for (int y = 0; ok && y < h; ++y)
        ok = read_all(fd, px + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch),
                      row);
    }
    if (ok && static_cast<std::size_t>(s->pitch) == row) ok = checksum(px, bytes) == head.checksum;
    // The checksum was taken over packed rows, so the padding has to be left out before comparing.
    if (ok && static_cast<std::size_t>(s->pitch) != row) {
      std::vector<std::uint8_t> packed(bytes);
      for (int y = 0; y < h; ++y)
        std::memcpy(packed.data() + static_cast<std::size_t>(y) * row,
                    px + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch), row);
      ok = checksum(packed.data(), bytes) == head.checksum;
    }
  }
  ::close(fd);
  if (!ok) {
    if (s) SDL_FreeSurface(s);
    if (fits) spdlog::debug("stand-in cache: {} is damaged; painting it again", file.string());
    return nullptr;
  }
  return s;
}

bool DiskCache::write(std::string_view key, const SDL_Surface* s) {
  if (!enabled() || !s || s->format->format != SDL_PIXELFORMAT_RGBA32 || s->w <= 0 || s->h <= 0 ||
      static_cast<std::size_t>(s->w) > kMaxSide || static_cast<std::size_t>(s->h) > kMaxSide)
    return false;
  const std::size_t row = static_cast<std::size_t>(s->w) * 4;
  const std::size_t bytes = row * static_cast<std::size_t>(s->h);
  // A picture that could never fit is turned away before room is made, or the whole folder would
  // be emptied for nothing.
  if (bytes + kHeadBytes > budget_) return false;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) return false;
  ::chmod(folder_.c_str(), 0700);
  // Room is made before the file is written, so the old files plus the new one stay within the
  // budget.
  keep_within_budget(bytes + kHeadBytes);

  std::vector<std::uint8_t> packed;
  const auto* px = static_cast<const std::uint8_t*>(s->pixels);
  if (static_cast<std::size_t>(s->pitch) != row) {
    packed.resize(bytes);
    for (int y = 0; y < s->h; ++y)
      std::memcpy(packed.data() + static_cast<std::size_t>(y) * row,
                  px + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch), row);
    px = packed.data();
  }
  const std::string digest = digest::sha256_hex(key);
  Head head{};
  std::memcpy(head.mark, kMark, sizeof kMark);
  std::memcpy(head.digest, digest.data(), kDigestChars);
  head.w = static_cast<std::uint32_t>(s->w);
  head.h = static_cast<std::uint32_t>(s->h);
  head.checksum = checksum(px, bytes);

  const fs::path file = folder_ / (digest + kSuffix);
  // The temporary file lies in the same folder because a rename replaces its target in one step
  // only within one file system.
  std::string tmpl = (folder_ / ("." + digest + ".XXXXXX")).string();
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return false;
  // No sync: a file cut short by a crash fails its size or checksum and is painted again.
  bool ok = write_all(fd, &head, kHeadBytes) && write_all(fd, px, bytes);
  // Close comes first in the expression so that the descriptor is released even after a failed
  // write; an error from close counts as a failed write too.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(tmpl.c_str(), file.c_str()) == 0;
  if (!ok) {
    ::unlink(tmpl.c_str());
    return false;
  }
  used_ += bytes + kHeadBytes;
  return true;
}

// Makes room for `adding` bytes. With a budget of 1000, 900 used and 300 to add, files go until at
// most 700 remain; if the oldest has 250 bytes, 650 are left and the loop stops.
void DiskCache::keep_within_budget(std::size_t adding) {
  std::error_code ec;
  if (!counted_) {
    counted_ = true;
    used_ = 0;
    for (const auto& e : fs::directory_iterator(folder_, ec))
      if (is_picture_file(e)) used_ += static_cast<std::size_t>(e.file_size(ec));
  }
  if (used_ + adding <= budget_) return;
  struct Kept {
    fs::path path;
    fs::file_time_type at;
    std::size_t bytes;
  };
  std::vector<Kept> kept;
  // The running total is replaced by a fresh count before anything is removed, so files that came
  // or went by other means are taken into account.
  used_ = 0;
  for (const auto& e : fs::directory_iterator(folder_, ec)) {
    if (!is_picture_file(e)) continue;
    Kept k{e.path(), e.last_write_time(ec), static_cast<std::size_t>(e.file_size(ec))};
    used_ += k.bytes;
    kept.push_back(std::move(k));
  }
  // Age is the time of the last write; reading a picture back does not renew it.
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.at < b.at; });
  for (const Kept& k : kept) {
    if (used_ + adding <= budget_) break;
    // A file that could not be removed still counts, and the next oldest is tried. The min keeps
    // the unsigned total from wrapping below zero.
    if (fs::remove(k.path, ec)) used_ -= std::min(used_, k.bytes);
  }
}

}  // namespace platform::standin
