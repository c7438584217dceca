#pragma once
// Message digests as lower-case hexadecimal text.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::digest {

// MD5 of `text`.
std::string md5_hex(std::string_view text);
// SHA-256 of `text`.
std::string sha256_hex(std::string_view text);
// MD5 of a file's whole content; "" when the file cannot be read.
std::string md5_file_hex(const std::filesystem::path& file);
// SHA-256 of a file's whole content; "" when the file cannot be read.
std::string sha256_file_hex(const std::filesystem::path& file);
// HMAC-SHA-256 of `text` under `key`.
std::string hmac_sha256_hex(std::string_view key, std::string_view text);

}  // namespace platform::digest
