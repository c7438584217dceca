// The title packs: parts found by title key and type, App state.

#include "engine/game_core/packs.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/app_fixture.hpp"

namespace {

namespace packs = app::engine::game_core::packs;

// Two unrelated types let the tests store different parts under one title and look for the wrong
// type under a known title.
struct Art {
  int symbols = 0;
};
struct Skin {
  std::string font;
};

class PacksTest : public app_test::AppTest {};

TEST_F(PacksTest, APartIsFoundByItsTitleAndTypeOnly) {
  // Each title gets one part of a different type, so a lookup that ignored either the title or the
  // type would return something where null is expected.
  packs::add("bayrunner", Art{13});
  packs::add("pelmora", Skin{"Gotham"});
  ASSERT_NE(packs::find<Art>("bayrunner"), nullptr);
  EXPECT_EQ(packs::find<Art>("bayrunner")->symbols, 13);
  EXPECT_EQ(packs::find<Skin>("bayrunner"), nullptr) << "another folder's part of another title";
  EXPECT_EQ(packs::find<Art>("pelmora"), nullptr);
  EXPECT_EQ(packs::find<Skin>("pelmora")->font, "Gotham");
  EXPECT_TRUE(packs::has("bayrunner"));
  EXPECT_FALSE(packs::has("sandvault"));
  EXPECT_EQ(packs::find<Art>("sandvault"), nullptr);
}

TEST_F(PacksTest, AddingAPartAgainReplacesItAndKeepsTheOthers) {
  packs::add("pelmora", Art{11});
  packs::add("pelmora", Skin{"Sign"});
  // Replaces the first Art, giving 12 in place of 11, and must leave the Skin of the same title
  // alone.
  packs::add("pelmora", Art{12});
  EXPECT_EQ(packs::find<Art>("pelmora")->symbols, 12);
  EXPECT_EQ(packs::find<Skin>("pelmora")->font, "Sign");
}

TEST_F(PacksTest, KeysThatAreNoPlainNameFindNothingAndCannotBeRegistered) {
  packs::add("pelmora", Art{12});
  // The empty key, a capital, path characters and a trailing newline are all refused. Lookups
  // answer quietly with null or false, while registration throws.
  for (const char* key : {"", "Pelmora", "../pelmora", "pel..mora", "pelmora/", "pelmora\n"}) {
    EXPECT_EQ(packs::find<Art>(key), nullptr) << key;
    EXPECT_FALSE(packs::has(key)) << key;
    EXPECT_THROW(packs::add(key, Art{1}), std::invalid_argument) << key;
  }
}

TEST_F(PacksTest, AFreshAppHasNoPacks) {
  packs::add("pelmora", Art{12});
  // The parts belong to the App, so building a new one must leave none behind.
  rebuild_app();
  EXPECT_FALSE(packs::has("pelmora"));
  EXPECT_EQ(packs::find<Art>("pelmora"), nullptr);
}

}  // namespace
