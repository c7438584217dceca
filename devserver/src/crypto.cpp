/*
 * Turns text and random bytes into lowercase hex strings through OpenSSL. The hash functions share
 * one path: digest into a stack buffer, throw std::runtime_error if OpenSSL reports failure, then
 * pass the bytes written to the hex encoder.
 */
#include "devserver/crypto.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace devserver {
namespace {

// The high half of a byte comes first, so 0xa7 becomes "a7" and the output is twice as long as the
// input.
std::string to_hex(const unsigned char* data, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 0x0f]);
  }
  return out;
}

std::string digest_hex(const EVP_MD* md, std::string_view text) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), out, &size, md, nullptr) != 1)
    throw std::runtime_error("digest failed");
  return to_hex(out, size);
}

}  // namespace

std::string md5_hex(std::string_view text) {
  return digest_hex(EVP_md5(), text);
}

std::string sha256_hex(std::string_view text) {
  return digest_hex(EVP_sha256(), text);
}

std::string hmac_sha256_hex(std::string_view key, std::string_view message) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(message.data()), message.size(), out,
           &size) == nullptr)
    throw std::runtime_error("hmac failed");
  return to_hex(out, size);
}

// CRYPTO_memcmp takes the same time wherever the bytes differ. Unequal lengths return at once, so
// the length itself is not hidden.
bool equal_constant_time(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Counts bytes, not digits: 16 gives 32 characters, and 0 gives an empty string.
std::string random_hex(std::size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  if (bytes > 0 && RAND_bytes(buf.data(), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("random generator failed");
  return to_hex(buf.data(), buf.size());
}

}  // namespace devserver
