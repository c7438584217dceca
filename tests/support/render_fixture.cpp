/*
 * Gives rendering tests a headless renderer and image files to load. write_png builds the whole
 * PNG in memory, using put32 for big-endian numbers and chunk for framing, then saves it under a
 * path from temp_path, which also records it for deletion at exit. The pixel data is stored
 * uncompressed, so no compression library is needed.
 */
#include "support/render_fixture.hpp"

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

namespace test_support {

void RenderTest::SetUp() {
  r = platform::Renderer::create_headless(960, 640);
  ASSERT_TRUE(r);
}

void RenderTest::TearDown() {
  platform::stage().clear();
  r.reset();
}

namespace {
// Passing an earlier result as crc continues it over more bytes, because the inversion at the end
// is undone at the start.
std::uint32_t crc32(const unsigned char* p, std::size_t n, std::uint32_t crc = 0) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put32(std::string& s, std::uint32_t v) {
  for (int k = 3; k >= 0; --k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so these two are joined first.
  std::string body = std::string(type, 4) + data;
  out += body;
  put32(out, crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
}

// Files the tests wrote, removed when the program ends.
struct TempFiles {
  std::vector<std::string> paths;
  ~TempFiles() {
    for (const auto& p : paths) std::remove(p.c_str());
  }
};
}  // namespace

// A path in the temp folder unique to this process (test programs may run side by side).
std::string temp_path(const std::string& name) {
  // Static, so the files outlive the single test; a repeated name gives the same path and
  // overwrites the earlier file.
  static TempFiles files;
  std::string path =
      ::testing::TempDir() + "brimvale_render_" + std::to_string(::getpid()) + "_" + name;
  files.paths.push_back(path);
  return path;
}

// Writes an RGBA PNG (pixels given as 0xRRGGBBAA) into the test's temp folder; returns its
// absolute path.
std::string write_png(const std::string& name, int w, int h,
                      const std::function<std::uint32_t(int, int)>& rgba) {
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < w; ++x) put32(raw, rgba(x, y));
  }
  // zlib stream of stored deflate blocks.
  std::string z = "\x78\x01";
  // A stored block holds at most 65535 bytes. A 960 x 640 image has 2458240 raw bytes and takes 38
  // blocks; empty input still gets one final block.
  for (std::size_t off = 0; off < raw.size() || off == 0; off += 65535) {
    std::size_t len = std::min<std::size_t>(65535, raw.size() - off);
    bool last = off + len >= raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<char>(len & 0xFF));
    z.push_back(static_cast<char>(len >> 8));
    // The length is repeated with its bits inverted, low byte first, as the format requires.
    z.push_back(static_cast<char>(~len & 0xFF));
    z.push_back(static_cast<char>((~len >> 8) & 0xFF));
    z.append(raw, off, len);
    if (last) break;
  }
  std::uint32_t a = 1, b = 0;
  // Adler-32 of the raw bytes; b must add the already updated a, so a single byte 5 gives a = 6
  // and b = 6.
  for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  put32(z, (b << 16) | a);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  put32(ihdr, static_cast<std::uint32_t>(w));
  put32(ihdr, static_cast<std::uint32_t>(h));
  // 8 bits per channel, RGBA. The explicit length keeps the zero bytes, which would otherwise end
  // the string.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  std::string path = temp_path(name);
  std::ofstream(path, std::ios::binary) << png;
  return path;
}

// Compares red, green and blue separately and ignores alpha.
bool near(platform::Color a, platform::Color b, float tol) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

}  // namespace test_support
