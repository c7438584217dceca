// Digests through OpenSSL's EVP interface.

#include "platform/digest.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace platform::digest {

namespace {

// Each byte becomes two lowercase digits, high half first, so 0x4f gives "4f" and an empty input
// gives "".
std::string to_hex(const unsigned char* data, std::size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (std::size_t i = 0; i < n; ++i) {
    out[2 * i] = kDigits[data[i] >> 4];
    out[2 * i + 1] = kDigits[data[i] & 0xF];
  }
  return out;
}

// Lets Ctx free the context on each early return of digest_with.
struct CtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_MD_CTX, CtxFree>;

// Feeds `feed` into a digest of kind `md`; "" when anything fails.
template <class Feed>
std::string digest_with(const EVP_MD* md, Feed feed) {
  Ctx ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) return "";
  if (!feed(ctx.get())) return "";
  // Large enough for any digest OpenSSL makes; len tells how much was filled, so MD5's 16 bytes
  // become 32 digits and SHA-256's 32 become 64.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), out, &len) != 1) return "";
  return to_hex(out, len);
}

std::string text_digest(const EVP_MD* md, std::string_view text) {
  return digest_with(
      md, [text](EVP_MD_CTX* c) { return EVP_DigestUpdate(c, text.data(), text.size()) == 1; });
}

// Hashes in 64 KiB steps, so memory use doesn't grow with the file. A failed open or read gives
// "", whereas an empty file gives the digest of no bytes.
std::string file_digest(const EVP_MD* md, const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string out = digest_with(md, [fd](EVP_MD_CTX* c) {
    unsigned char buf[65536];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      // A signal came before any byte was read, so the read is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      if (EVP_DigestUpdate(c, buf, static_cast<std::size_t>(n)) != 1) return false;
    }
  });
  ::close(fd);
  return out;
}

}  // namespace

std::string md5_hex(std::string_view text) {
  return text_digest(EVP_md5(), text);
}
std::string sha256_hex(std::string_view text) {
  return text_digest(EVP_sha256(), text);
}
std::string md5_file_hex(const std::filesystem::path& file) {
  return file_digest(EVP_md5(), file);
}
std::string sha256_file_hex(const std::filesystem::path& file) {
  return file_digest(EVP_sha256(), file);
}

// One-shot keyed digest, 64 hex digits long; "" means that HMAC failed, since an empty text still
// has a digest.
std::string hmac_sha256_hex(std::string_view key, std::string_view text) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // An empty key still needs a valid pointer.
  static const unsigned char kEmpty = 0;
  const void* k = key.empty() ? static_cast<const void*>(&kEmpty) : key.data();
  if (!HMAC(EVP_sha256(), k, static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(text.data()), text.size(), out, &len))
    return "";
  return to_hex(out, len);
}

}  // namespace platform::digest
