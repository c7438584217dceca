#pragma once

#include <string>
#include <string_view>

namespace devserver {

// Lower-case hexadecimal MD5 digest of the text.
std::string md5_hex(std::string_view text);

// Lower-case hexadecimal HMAC-SHA-256 of the message under the key.
std::string hmac_sha256_hex(std::string_view key, std::string_view message);

// Lower-case hexadecimal SHA-256 digest of the text.
std::string sha256_hex(std::string_view text);

// True when both texts are equal; the time taken does not depend on where they differ.
bool equal_constant_time(std::string_view a, std::string_view b);

// Lower-case hexadecimal text of `bytes` random bytes from the system's generator.
std::string random_hex(std::size_t bytes);

}  // namespace devserver
