// Digests against published test vectors (RFC 1321, FIPS 180-2, RFC 4231).

#include "platform/digest.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace platform::digest;

namespace {

// Compares the digest functions with known answers and then with each other. The text versions are
// checked against fixed tables first. The file versions are then held against the text versions on
// the same content, so an error in the tables' tests should be cleared up before the file tests
// are trusted to mean anything.
struct Vector {
  std::string text;
  const char* hex;
};

TEST(Digest, Md5KnownAnswers) {
  // The lengths matter as much as the letters. MD5 works on blocks of 64 bytes and adds at least 9
  // bytes of padding, so the 62-character text spills into a second block, and the 80 digits fill
  // more than one block by themselves.
  const Vector cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
       "0",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Vector& v : cases) EXPECT_EQ(md5_hex(v.text), v.hex) << v.text;
}

TEST(Digest, Sha256KnownAnswers) {
  // The third text has 56 characters. With 9 bytes of padding that makes 65, one more than a block
  // holds, so a second block is needed. The million letters run through thousands of blocks.
  const Vector cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // Only the first 40 characters go into a failure message, since one text is a million long.
  for (const Vector& v : cases) EXPECT_EQ(sha256_hex(v.text), v.hex) << v.text.substr(0, 40);
}

TEST(Digest, HmacSha256KnownAnswers) {
  // HMAC fills a key shorter than the 64-byte block with zeros and hashes a longer one first. The
  // keys of 20, 4 and 25 bytes take the first way and those of 131 bytes the second. The last row
  // has neither key nor text.
  struct Case {
    std::string key;
    std::string text;
    const char* hex;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15"
       "\x16\x17\x18\x19",
       std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {std::string(131, '\xaa'),
       "This is a test using a larger than block-size key and a larger than block-size data. "
       "The key needs to be hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
      {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
  };
  for (const Case& c : cases) EXPECT_EQ(hmac_sha256_hex(c.key, c.text), c.hex) << c.text;
}

TEST(Digest, TextsWithZeroBytesAreHashedWhole) {
  // The length 3 is needed, since the literal alone would end at its zero byte. A digest that
  // stopped there too would equal that of "a".
  EXPECT_NE(md5_hex(std::string("a\0b", 3)), md5_hex("a"));
  EXPECT_NE(sha256_hex(std::string("a\0b", 3)), sha256_hex("a"));
}

class DigestFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("brimvale-digest-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path put(const std::string& name, const std::string& content) {
    // The stream is a temporary and closes at the end of this statement, so the content is on file
    // before the path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return dir_ / name;
  }
  fs::path dir_;
};

TEST_F(DigestFile, FileDigestsMatchTheTextDigestsOfTheirContent) {
  // The contents cover an empty file, a file too large for a small buffer, and bytes that a text
  // mode or a zero-ended string could spoil.
  const std::string contents[] = {"", "abc", std::string(1000000, 'a'),
                                  std::string("\0\x01\xff", 3)};
  int i = 0;
  for (const std::string& c : contents) {
    fs::path f = put("f" + std::to_string(i++), c);
    EXPECT_EQ(md5_file_hex(f), md5_hex(c));
    EXPECT_EQ(sha256_file_hex(f), sha256_hex(c));
  }
  // f2 is the third content, the million letters. Comparing it with the published value does not
  // depend on sha256_hex being right.
  EXPECT_EQ(sha256_file_hex(dir_ / "f2"),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST_F(DigestFile, UnreadableFileGivesEmptyText) {
  EXPECT_EQ(md5_file_hex(dir_ / "missing"), "");
  EXPECT_EQ(sha256_file_hex(dir_ / "missing"), "");
  // A folder can be named but not read as a file. It gives empty text, which differs from the
  // digest of an empty file.
  EXPECT_EQ(sha256_file_hex(dir_), "");
}

}  // namespace
