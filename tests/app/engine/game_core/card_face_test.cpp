// Cards read from replies: only the four suit letters and indexes 1..13 pass, since both name
// picture files.

#include "engine/game_core/card_face.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

namespace core = app::engine::game_core;
using nlohmann::json;

TEST(CardFace, ReadsTheFourSuitsAndTheThirteenIndexes) {
  // All 52 pairs are read back, and the assertion guards the dereferences that follow it.
  for (char s : std::string("hdcs"))
    for (int i = 1; i <= 13; ++i) {
      auto card = core::read_card_face(json{{"suite", std::string(1, s)}, {"index", i}});
      ASSERT_TRUE(card);
      EXPECT_EQ(card->suite, s);
      EXPECT_EQ(card->index, i);
    }
  // A whole number stored as floating point is accepted and gives the stem "d12" without a decimal
  // part, while 1.5 is refused in the test below.
  auto card = core::read_card_face(json{{"suite", "d"}, {"index", 12.0}});
  ASSERT_TRUE(card);
  EXPECT_EQ(card->stem(), "d12");
  EXPECT_TRUE(card->red());
  EXPECT_FALSE(core::read_card_face(json{{"suite", "s"}, {"index", 1}})->red());
}

TEST(CardFace, RefusesWhatCouldNameAnotherFile) {
  // The suit must be text of exactly one known lower-case letter, and the index a whole number
  // from 1 to 13, so 0 and 14 fail just outside the range. A missing key, null or an array gives
  // no card either.
  const json bad[] = {
      json{{"suite", "../x"}, {"index", 1}},
      json{{"suite", "x"}, {"index", 1}},
      json{{"suite", "H"}, {"index", 1}},
      json{{"suite", ""}, {"index", 1}},
      json{{"suite", "hd"}, {"index", 1}},
      json{{"suite", 1}, {"index", 1}},
      json{{"suite", "h"}, {"index", 0}},
      json{{"suite", "h"}, {"index", 14}},
      json{{"suite", "h"}, {"index", 1.5}},
      json{{"suite", "h"}, {"index", "1"}},
      json{{"suite", "h"}},
      json{{"index", 1}},
      json(nullptr),
      json::array({"h", 1}),
  };
  for (const auto& v : bad) EXPECT_FALSE(core::read_card_face(v)) << v.dump();
}

}  // namespace
