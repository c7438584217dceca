// A spin the player's credits do not cover opens the credit store with no kind: its boost
// texts and its red line, not the texts of a store opened for coins.

#include "slot_fixture.hpp"

namespace {

using namespace slot_test;

std::string text_of(const char* id) {
  return app::parameter().locale->get(id).text;
}

TEST_F(SlotTest, ASpinShortOfCreditsOpensTheStoreWithItsBoostTextsAndRedLine) {
  data->player.credits = 100;  // the stake is 250
  enter();
  tap_spin();
  advance(100);
  ASSERT_TRUE(find_if([](const platform::DisplayObject& o) { return o.name == "store"; }));
  EXPECT_TRUE(find_text(text_of("LIGHTNINGBOOST_TITLE")));
  EXPECT_TRUE(find_text(text_of("LIGHTNINGBOOST_DESCRIPTION")));
  EXPECT_TRUE(find_text(text_of("TAGLINE_DESCRIPTION"))) << "the red line";
  EXPECT_FALSE(find_text(text_of("INSUFFICIENTCREDIT_TITLE")));
  EXPECT_FALSE(find_text(text_of("INSUFFICIENTCREDIT_DESCRIPTION")));
  EXPECT_EQ(spins_sent(), 0u);
}

}  // namespace
