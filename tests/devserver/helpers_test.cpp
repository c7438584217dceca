// The pure helpers: digests, text rules, the e-mail pattern, JSON depth, the catalogue.

#include <gtest/gtest.h>

#include "devserver/catalogue.hpp"
#include "devserver/crypto.hpp"
#include "devserver/request.hpp"

namespace devserver {
namespace {

// Checks the helper functions one at a time, with no server or database: literal inputs go in and
// results are compared with values written out here. Most groups are tables or short runs of
// calls, so a new rule is tested by adding a row or line. Refusals show up in three ways: a filled
// optional from check_text, a false result, or an exception. The catalogue tests read the shared
// built-in instance and change nothing in it.
TEST(CryptoTest, DigestsMatchPublishedVectors) {
  EXPECT_EQ(md5_hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5_hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // RFC 4231, test case 2.
  EXPECT_EQ(hmac_sha256_hex("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

// The unequal pairs cover a difference in the last character, a longer right side and an empty
// left side. Comparing only the common length would wrongly accept "abc" against "abcd", and ""
// against "a".
TEST(CryptoTest, ConstantTimeComparison) {
  EXPECT_TRUE(equal_constant_time("", ""));
  EXPECT_TRUE(equal_constant_time("abc", "abc"));
  EXPECT_FALSE(equal_constant_time("abc", "abd"));
  EXPECT_FALSE(equal_constant_time("abc", "abcd"));
  EXPECT_FALSE(equal_constant_time("", "a"));
  // The argument counts bytes and each byte becomes two hex digits, so 16 gives 32 characters.
  EXPECT_EQ(random_hex(16).size(), 32u);
  EXPECT_NE(random_hex(16), random_hex(16));
}

TEST(RequestTest, TextRules) {
  struct Case {
    std::string text;
    TextRule rule;
    bool ok;
  };
  // Length limits count characters: "名前" takes 6 bytes in UTF-8 but fits a limit of 2. The NUL row
  // gives its length of 5 explicitly, because a plain literal would end at the NUL and pass as
  // "nul".
  const Case cases[] = {
      {"device-1_A.b:c", kIdRule, true},
      {"", kIdRule, false},
      {std::string(64, 'a'), kIdRule, true},
      {std::string(65, 'a'), kIdRule, false},
      {"a b", kIdRule, false},
      {"a'b", kIdRule, false},
      {"Jürgen", {1, 6, TextKind::Name}, true},  // 6 characters, 7 bytes
      {"Jürgens", {1, 6, TextKind::Name}, false},
      {"名前", {1, 2, TextKind::Name}, true},
      {"a;b", {1, 20, TextKind::Name}, false},
      {" a", {1, 20, TextKind::Name}, false},
      {"evil\u202Etxt.exe", {1, 20, TextKind::Name}, false},  // shows reversed
      {"a\u2067b\u2069", {1, 20, TextKind::Name}, false},
      {"a\u200Fb", {1, 20, TextKind::Name}, false},
      {"a\u0085b", {1, 20, TextKind::Name}, false},        // a C1 control
      {"a\u00A0b\u2010c", {1, 20, TextKind::Name}, true},  // no-break space, hyphen
      {"\U0001F600", {1, 20, TextKind::Name}, true},
      {"ff00AA", {1, 8, TextKind::Hex}, true},
      {"fg", {1, 8, TextKind::Hex}, false},
      {"tab\there", {0, 20, TextKind::Printable}, false},
      {"line\nbreak", {0, 20, TextKind::Message}, true},
      {std::string("nul\0x", 5), {0, 20, TextKind::Message}, false},
  };
  // check_text returns a value only when it has an objection, so the result is negated before it
  // is compared with ok.
  for (const Case& c : cases) EXPECT_EQ(!check_text(c.text, c.rule).has_value(), c.ok) << c.text;
}

TEST(RequestTest, EmailPatternIsTheClients) {
  const std::pair<const char*, bool> cases[] = {
      {"a@b.cd", true},
      {"first.last+tag@mail.example.org", true},
      {"write to me at a@b.cd please", true},
      {"a@b.c", false},
      {"@b.cd", false},
      {"a@.cd", false},
      {"ab.cd", false},
      {"a@b", false},
      {"", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(is_email(text), ok) << text;
}

TEST(RequestTest, JsonDepthIgnoresBracketsInStrings) {
  EXPECT_EQ(json_depth("{}"), 1u);
  // Object, array, object, array: four levels are open at the deepest point.
  EXPECT_EQ(json_depth(R"({"a":[{"b":[]}]})"), 4u);
  // The escaped quote does not end the string, so the two brackets after it are still text and
  // only the outer object counts.
  EXPECT_EQ(json_depth(R"({"a":"[[[[\"[["})"), 1u);
  EXPECT_EQ(json_depth("1"), 0u);
}

TEST(RequestTest, BodyReaderChecksTypesAndRanges) {
  const nlohmann::json j = {
      {"n", 5},   {"big", 18446744073709551615ull}, {"f", 1.5},    {"t", true},
      {"s", "x"}, {"o", nlohmann::json::object()},  {"z", nullptr}};
  const Body b(j);
  EXPECT_EQ(b.integer("n", 0, 10), 5);
  EXPECT_THROW(b.integer("n", 6, 10), RequestError);
  // This is 2^64 - 1, which a signed 64-bit integer cannot hold, so it has to be refused even
  // under the widest upper bound.
  EXPECT_THROW(b.integer("big", 0, INT64_MAX), RequestError);
  EXPECT_THROW(b.integer("f", 0, 10), RequestError);
  EXPECT_THROW(b.integer("s", 0, 10), RequestError);
  EXPECT_TRUE(b.boolean("t"));
  EXPECT_THROW(b.boolean("n"), RequestError);
  EXPECT_FALSE(b.has("z")) << "null counts as absent";
  EXPECT_FALSE(b.optional_text("z", kIdRule).has_value());
  EXPECT_NE(b.optional_object("o"), nullptr);
  EXPECT_THROW(b.optional_object("s"), RequestError);
  try {
    b.text("missing", kIdRule);
    // Reached only if text() returned normally; without it a missing exception would let the test
    // pass.
    FAIL();
  } catch (const RequestError& e) {
    EXPECT_EQ(e.status, 400);
    EXPECT_EQ(e.code, "invalid_request");
    EXPECT_STREQ(e.what(), "field 'missing': is missing");
  }
}

TEST(CatalogueTest, BuiltinCatalogueIsConsistent) {
  const Catalogue& c = Catalogue::builtin();
  EXPECT_NE(c.find_game(1), nullptr);
  EXPECT_EQ(c.find_game(0), nullptr);
  EXPECT_NE(c.find_product("google", "package_1"), nullptr);
  EXPECT_EQ(c.find_product("apple", "package_1"), nullptr);
  EXPECT_EQ(c.achievement_for("email"), 9);
  EXPECT_EQ(c.rules().wheel_table.size(), 10u);
  // Each delivery option of type product must be on sale in all three stores. The key joins store
  // and value with a hyphen, so a value of package_1 is looked up as "apple-package_1", then with
  // google and amazon.
  for (const auto& store : {"apple", "google", "amazon"}) {
    for (const auto& option : c.configuration()["reward"]["delivery_list"]) {
      if (option["type"] != "product") continue;
      const std::string key = std::string(store) + "-" + option["value"].get<std::string>();
      EXPECT_NE(c.find_product_by_key(key), nullptr) << key;
    }
  }
}

TEST(CatalogueTest, MalformedCatalogueIsRefused) {
  // The first text does not parse, while the second is valid JSON without the catalogue's content.
  // The JSON library's own parse error is not a std::runtime_error, so the constructor has to
  // translate it.
  EXPECT_THROW(Catalogue("not json"), std::runtime_error);
  EXPECT_THROW(Catalogue("{}"), std::runtime_error);
}

}  // namespace
}  // namespace devserver
