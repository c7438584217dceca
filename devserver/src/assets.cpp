// The asset host: bundles read once from the build's bundle folder, placeholder icons made on
// the fly, and the scripted faults of the test-control API (slow, cut off, no length,
// corrupt, not a zip, hostile bundles).

#include "devserver/assets.hpp"

#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>

#include "devserver/crypto.hpp"

namespace devserver {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kGamePrefix = "/assets/game/";
constexpr const char* kIconPrefix = "/assets/icon/";
constexpr const char* kZipType = "application/zip";
// 64 MiB. read_file() refuses larger files, and control() uses it as the upper end of a cut-off
// point.
constexpr std::size_t kMaxBundleBytes = 64u << 20;
constexpr int kSlowParts = 10;

[[noreturn]] void bad(const std::string& message) {
  throw RequestError(400, "invalid_request", message);
}

// Names the client accepts as title keys and file names.
bool valid_name(const std::string& name) {
  static const std::regex pattern("^[a-z0-9][a-z0-9_.-]{0,63}$");
  // The pattern takes 1 to 64 characters and no slash, yet would let "a..b" through, hence the
  // second test. The constructor builds file paths from names that pass here.
  return std::regex_match(name, pattern) && name.find("..") == std::string::npos;
}

std::optional<std::string> read_file(const fs::path& file) {
  std::error_code ec;
  // With the error code given, neither call throws. A failed file_size() returns the largest
  // uintmax_t, which is over the limit, so it ends in nullopt as well.
  if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kMaxBundleBytes)
    return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// [SECTION] placeholder icons ------------------------------------------------------------

void put_u32(std::string& out, std::uint32_t v) {
  // Big-endian, as PNG wants its numbers: 64 becomes 00 00 00 40.
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void put_chunk(std::string& out, const char* type, const std::string& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  // The length written above counts the data alone, while the CRC covers the four type bytes too,
  // so both go into one buffer.
  std::string body = std::string(type, 4) + data;
  out += body;
  put_u32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
}

// A 64 x 64 PNG: a disc of a colour taken from the name on a transparent ground.
std::string icon_png(const std::string& name) {
  constexpr int kSide = 64;
  const std::string digest = sha256_hex(name);
  // Channel i reads hex digits 2i and 2i+1 of the digest, and the OR keeps it at 64 or more: "0a"
  // becomes 0x4a, or 74.
  const auto channel = [&](int i) {
    return static_cast<unsigned char>(
        std::stoi(digest.substr(static_cast<std::size_t>(i) * 2, 2), nullptr, 16) | 0x40);
  };
  const std::array<unsigned char, 3> colour{channel(0), channel(1), channel(2)};
  std::string raw;
  for (int y = 0; y < kSide; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < kSide; ++x) {
      // 31.5 is the middle of 0..63, which keeps the disc symmetric. On row 31, x = 1 gives 930.25
      // + 0.25, over 900 and outside; x = 2 gives 870.25 + 0.25 and is inside.
      const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
      const bool inside = dx * dx + dy * dy <= 30.f * 30.f;
      for (unsigned char c : colour) raw.push_back(static_cast<char>(inside ? c : 0));
      raw.push_back(static_cast<char>(inside ? 255 : 0));
    }
  }
  // The worst case for 64 * (1 + 64 * 4) = 16448 raw bytes; compress2() overwrites packed_size
  // with the real length, to which the string is then cut.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
            reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
  packed.resize(packed_size);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put_u32(header, kSide);
  put_u32(header, kSide);
  header +=
      std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", packed);
  put_chunk(png, "IEND", "");
  return png;
}

// [SECTION] damaged and hostile bundles --------------------------------------------------

// The bundle with the data of its last stored file flipped, so that unpacking fails its check.
std::string corrupted(std::string zip) {
  const std::string signature("PK\x03\x04", 4);
  // Walks back from the last local header. `continue` runs the step expression, which looks for an
  // earlier signature and ends the loop once offset 0 has been tried.
  for (std::size_t at = zip.rfind(signature); at != std::string::npos && at + 30 <= zip.size();
       at = at == 0 ? std::string::npos : zip.rfind(signature, at - 1)) {
    const auto u16 = [&](std::size_t i) {
      return static_cast<std::size_t>(static_cast<unsigned char>(zip[at + i])) |
             static_cast<std::size_t>(static_cast<unsigned char>(zip[at + i + 1])) << 8;
    };
    const auto u32 = [&](std::size_t i) { return u16(i) | u16(i + 2) << 16; };
    // A local header has 30 fixed bytes, then the name (length at 26) and the extra field (length
    // at 28); the packed size is at 18. A header at 0 with a 10-byte name and no extra field puts
    // the data at 40.
    const std::size_t data = at + 30 + u16(26) + u16(28);
    const std::size_t size = u32(18);
    if (size == 0 || data + size > zip.size()) continue;
    // XOR with a non-zero value changes each byte of the data, while the headers and the directory
    // stay as they were, so the files can still be listed.
    for (std::size_t i = data; i < data + size; ++i) zip[i] = static_cast<char>(zip[i] ^ 0x5a);
    return zip;
  }
  if (!zip.empty()) zip[zip.size() / 2] = static_cast<char>(zip[zip.size() / 2] ^ 0x5a);
  return zip;
}

// A source of `size` zero bytes made as it is read.
struct Zeros {
  zip_uint64_t size;
  zip_uint64_t offset = 0;
};

// The libzip callback behind ZipMaker::zeros(). libzip asks for the data in pieces, so a huge
// entry need not exist in memory.
zip_int64_t zeros(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* z = static_cast<Zeros*>(user);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      z->offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const zip_uint64_t n = std::min(len, z->size - z->offset);
      std::memset(data, 0, n);
      z->offset += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = z->size;
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
      // libzip owns the Zeros once the source is made and asks for its release here.
      delete z;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

// Writes a zip into a private temporary file and reads it back.
class ZipMaker {
 public:
  ZipMaker() {
    std::string tmpl = (fs::temp_directory_path() / "brimvale-hostile-XXXXXX").string();
    // mkstemp() fills in the X's within tmpl, so the path can be stored only after this call.
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) throw std::runtime_error("cannot make a temporary file");
    ::close(fd);
    file_ = tmpl;
    int err = 0;
    za_ = zip_open(file_.c_str(), ZIP_TRUNCATE, &err);
    if (!za_) throw std::runtime_error("cannot write a zip");
  }
  ~ZipMaker() {
    // Still set if finish() was not reached or failed: the archive is dropped unwritten. The error
    // code below keeps the removal from throwing.
    if (za_) zip_discard(za_);
    std::error_code ec;
    fs::remove(file_, ec);
  }
  ZipMaker(const ZipMaker&) = delete;
  ZipMaker& operator=(const ZipMaker&) = delete;

  void file(const std::string& name, const std::string& data, unsigned mode = 0100644) {
    // The final 0 leaves the buffer with ZipMaker. libzip reads it as late as zip_close(), so it
    // must point into kept_ and not at the caller's string.
    zip_source_t* src = zip_source_buffer(za_, copy(data), data.size(), 0);
    add(name, src, mode, data.empty() ? -1 : 0);
  }
  void zeros(const std::string& name, zip_uint64_t size) {
    add(name, zip_source_function(za_, &devserver::zeros, new Zeros{size}), 0100644, 1);
  }
  std::string finish() {
    // A successful close writes the file and frees the handle, so za_ is cleared before anything
    // else can throw. After a failure the handle is still valid and the destructor discards it.
    if (zip_close(za_) != 0) throw std::runtime_error("cannot write a zip");
    za_ = nullptr;
    auto bytes = read_file(file_);
    if (!bytes) throw std::runtime_error("cannot read a zip");
    return *bytes;
  }

 private:
  const char* copy(const std::string& data) {
    // A deque keeps its elements in place on push_back; a vector could move the strings and leave
    // libzip with dangling pointers.
    kept_.push_back(data);
    return kept_.back().data();
  }
  // A negative level stores the entry, a positive one deflates at that level, and 0 leaves
  // libzip's default.
  void add(const std::string& name, zip_source_t* src, unsigned mode, int level = 0) {
    const zip_int64_t at = src ? zip_file_add(za_, name.c_str(), src, 0) : -1;
    if (at < 0) {
      if (src) zip_source_free(src);
      throw std::runtime_error("cannot add a zip entry");
    }
    const auto i = static_cast<zip_uint64_t>(at);
    // Empty entries are stored: deflating thousands of them is slow.
    if (level < 0) zip_set_file_compression(za_, i, ZIP_CM_STORE, 0);
    if (level > 0)
      zip_set_file_compression(za_, i, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level));
    // The Unix file type and permissions go in the top 16 bits: 0100644 is 0x81a4 and becomes
    // 0x81a40000. This is what marks an entry as a link or a device.
    zip_file_set_external_attributes(za_, i, 0, ZIP_OPSYS_UNIX, mode << 16);
  }
  fs::path file_;
  zip_t* za_ = nullptr;
  std::deque<std::string> kept_;
};

struct Hostile {
  const char* kind;
  void (*add)(ZipMaker&, const std::string& index);
};

// control() checks a requested kind against this table through hostile_kinds(), so a new row is
// enough to add a kind. Its name must fit the 32 characters that control() reads.
constexpr Hostile kHostile[] = {
    {"..", [](ZipMaker& z, const std::string& i) { z.file(i + "/../escaped.txt", "escaped"); }},
    {"absolute",
     [](ZipMaker& z, const std::string&) { z.file("/tmp/brimvale-escaped.txt", "escaped"); }},
    {"backslash",
     [](ZipMaker& z, const std::string& i) { z.file(i + "\\..\\escaped.txt", "escaped"); }},
    {"drive", [](ZipMaker& z, const std::string&) { z.file("C:/escaped.txt", "escaped"); }},
    {"link", [](ZipMaker& z, const std::string& i) { z.file(i + "/link", "../..", 0120777); }},
    {"device", [](ZipMaker& z, const std::string& i) { z.file(i + "/tty", "", 020644); }},
    {"outside", [](ZipMaker& z, const std::string&) { z.file("escaped.txt", "escaped"); }},
    {"entries",
     [](ZipMaker& z, const std::string& i) {
       for (int n = 0; n < 10001; ++n) z.file(i + "/many/" + std::to_string(n), "");
     }},
    {"size",
     [](ZipMaker& z, const std::string& i) { z.zeros(i + "/huge.bin", (512ull << 20) + 1); }},
};

// The title's own placeholder and one hostile entry of the kind.
std::string hostile_bundle(const std::string& file_name, const std::string& kind) {
  // "reef-3.zip" gives "reef"; a name without a dash is taken whole.
  const std::string index = file_name.substr(0, file_name.find('-'));
  ZipMaker z;
  z.file(index + "/README.txt", "hostile bundle\n");
  for (const Hostile& h : kHostile)
    if (kind == h.kind) h.add(z, index);
  return z.finish();
}

AssetFault::Kind fault_kind(const std::string& name) {
  static const std::map<std::string, AssetFault::Kind> kinds{
      {"slow", AssetFault::Kind::Slow},          {"cut_off", AssetFault::Kind::CutOff},
      {"no_length", AssetFault::Kind::NoLength}, {"corrupt", AssetFault::Kind::Corrupt},
      {"not_zip", AssetFault::Kind::NotZip},     {"hostile", AssetFault::Kind::Hostile}};
  auto it = kinds.find(name);
  if (it == kinds.end())
    bad("field 'fault': must be slow, cut_off, no_length, corrupt, not_zip or hostile");
  return it->second;
}

}  // namespace

// The build may fix the folder through the macro; otherwise the path is relative to the working
// directory of the process.
std::string default_bundles_dir() {
#ifdef BRIMVALE_DEVSERVER_BUNDLES
  return BRIMVALE_DEVSERVER_BUNDLES;
#else
  return "bundles";
#endif
}

const std::vector<std::string>& hostile_kinds() {
  static const std::vector<std::string> kinds = [] {
    std::vector<std::string> out;
    for (const Hostile& h : kHostile) out.emplace_back(h.kind);
    return out;
  }();
  return kinds;
}

// Loads the `index-version.zip` of the listed titles into memory. A bundle that cannot be read is
// noted in missing_ and does not stop the start. serve() and hash_list() read bundles_ without the
// mutex, so it must not change afterwards.
AssetHost::AssetHost(const std::string& folder, const Catalogue& catalogue) {
  for (const auto& [type, games] : catalogue.game_list().items()) {
    if (!games.is_array()) continue;
    for (const json& game : games) {
      const std::string index = game.value("index", "");
      const std::string version = game.value("version", "");
      // An absent field comes back as an empty string, which valid_name() refuses; such a title is
      // passed over without entering missing_.
      if (!valid_name(index) || !valid_name(version)) continue;
      const std::string name = index + "-" + version + ".zip";
      if (auto bytes = read_file(fs::path(folder) / name))
        bundles_[name] = std::move(*bytes);
      else
        missing_.push_back(name);
    }
  }
}

// Only a prefix test: /assets/other/x passes here and gets its 404 from serve().
bool AssetHost::is_asset_path(const std::string& path) {
  return path.rfind("/assets/", 0) == 0;
}

// Hashes the bundles as loaded, so a reply changed by a Corrupt fault does not match its entry
// here.
json AssetHost::hash_list() const {
  json out = json::object();
  for (const auto& [name, bytes] : bundles_) out[name] = sha256_hex(bytes);
  return out;
}

// Queues a fault for one path. The whole request is checked before the lock is taken, so a refused
// one leaves the queues as they were.
json AssetHost::control(const Body& b) {
  const std::string path = b.text("path", {1, 256, TextKind::Printable});
  if (path.rfind(kGamePrefix, 0) != 0 && path.rfind(kIconPrefix, 0) != 0)
    bad("field 'path': must name an asset under /assets/game/ or /assets/icon/");
  AssetFault f;
  f.kind = fault_kind(b.text("fault", {1, 32, TextKind::Token}));
  f.count = static_cast<int>(b.optional_integer("count", 1, 1000).value_or(1));
  f.delay_ms = b.optional_integer("delay_ms", 0, 60000).value_or(f.delay_ms);
  if (f.kind == AssetFault::Kind::CutOff) f.bytes = b.integer("bytes", 0, kMaxBundleBytes);
  if (f.kind == AssetFault::Kind::Hostile) {
    f.hostile = b.optional_text("kind", {1, 32, TextKind::Printable}).value_or("..");
    const auto& kinds = hostile_kinds();
    if (std::find(kinds.begin(), kinds.end(), f.hostile) == kinds.end())
      bad("field 'kind': not a known hostile entry");
  }
  std::lock_guard lock(mutex_);
  faults_[path].push_back(f);
  return json::object();
}

void AssetHost::reset() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

// Faults on one path are used in the order they were queued. With count 2, the first call leaves 1
// and the second removes the entry. The caller gets a copy made before the countdown.
std::optional<AssetFault> AssetHost::take(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto it = faults_.find(path);
  // A used-up queue stays in the map, so an empty one is handled like none.
  if (it == faults_.end() || it->second.empty()) return std::nullopt;
  AssetFault f = it->second.front();
  if (--it->second.front().count <= 0) it->second.pop_front();
  return f;
}

void AssetHost::serve(const std::string& path, httplib::Response& res,
                      const std::function<bool(std::int64_t)>& wait) {
  std::string body;
  std::string type = kZipType;
  const bool game = path.rfind(kGamePrefix, 0) == 0;
  const bool icon = path.rfind(kIconPrefix, 0) == 0;
  const std::string name = path.substr(std::strlen(game ? kGamePrefix : kIconPrefix));
  if (game && bundles_.count(name) != 0) {
    body = bundles_.at(name);
  } else if (icon && name.size() > 4 && name.substr(name.size() - 4) == ".png" &&
             valid_name(name.substr(0, name.size() - 4))) {
    body = icon_png(name);
    type = "image/png";
  } else {
    throw RequestError(404, "unknown_asset", "no asset has this path");
  }

  // Taken only once the asset is known to exist, so a 404 does not use up a fault.
  const std::optional<AssetFault> fault = take(path);
  if (!fault) {
    res.set_content(body, type);
    return;
  }
  // The content providers below run after this method has returned, so they share ownership of the
  // bytes; the Slow one copies `wait` for the same reason.
  auto shared = std::make_shared<std::string>(std::move(body));
  switch (fault->kind) {
    case AssetFault::Kind::Corrupt:
      res.set_content(corrupted(*shared), type);
      return;
    case AssetFault::Kind::NotZip:
      res.set_content("<html><body>The asset is being updated.</body></html>", "text/html");
      return;
    case AssetFault::Kind::Hostile:
      res.set_content(hostile_bundle(name, fault->hostile), type);
      return;
    case AssetFault::Kind::NoLength:
      // A chunked reply carries no Content-Length. The step rounds down, so 1005 bytes go out as
      // ten parts of 100 and one of 5; the lower bound of 1 keeps small bodies moving.
      res.set_chunked_content_provider(type, [shared](std::size_t offset, httplib::DataSink& sink) {
        const std::size_t step = std::max<std::size_t>(1, shared->size() / kSlowParts);
        if (offset >= shared->size()) {
          sink.done();
          return true;
        }
        return sink.write(shared->data() + offset, std::min(step, shared->size() - offset));
      });
      return;
    case AssetFault::Kind::CutOff: {
      const auto cut = static_cast<std::size_t>(fault->bytes);
      // The full size is announced but the provider gives up at the cut: with 1000 bytes and a cut
      // of 300, the client gets 300 and then the transfer fails. A cut at or past the size sends
      // the whole body.
      res.set_content_provider(
          shared->size(), type,
          [shared, cut](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset >= cut || offset >= shared->size()) return false;
            return sink.write(shared->data() + offset, std::min(cut, shared->size()) - offset);
          });
      return;
    }
    case AssetFault::Kind::Slow: {
      const std::int64_t delay = fault->delay_ms;
      res.set_content_provider(
          shared->size(), type,
          [shared, delay, wait](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // Runs before each part, the first included; true gives up the transfer.
            if (wait(delay)) return false;
            // Rounds up, so that at most ten parts are sent: 1005 bytes make nine of 101 and one
            // of 96.
            const std::size_t step =
                std::max<std::size_t>(1, (shared->size() + kSlowParts - 1) / kSlowParts);
            return sink.write(shared->data() + offset, std::min(step, shared->size() - offset));
          });
      return;
    }
  }
}

}  // namespace devserver
