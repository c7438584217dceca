/*
 * Checks how a tiled background fills its parent and how it is taken down again, using exact tile
 * counts and positions. The stage is emptied before and after each test, so the child indexes and
 * the final zero count see only what the test itself put there.
 */
#include "util/tilebg.hpp"

#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "platform/display.hpp"

namespace {

namespace tb = app::util::tilebg;

class TileBg : public app_test::AppTest {
 protected:
  void SetUp() override { platform::stage().clear(); }
  void TearDown() override { platform::stage().clear(); }
};

TEST_F(TileBg, StarTileOverreachesTheContentArea) {
  auto parent = platform::display::new_group();
  auto other = platform::display::new_rect(parent.get(), 0, 0, 10, 10);
  auto bg = tb::tileBG("assets/general/star-tile.png", 35, 38, parent.get());
  ASSERT_EQ(bg->num_children(), 35 * 21);
  EXPECT_EQ(parent->child(0), bg) << "behind everything else of its parent";
  EXPECT_EQ(parent->child(1), other);
  // With steps of 35 and 38, the last of the 35 by 21 tiles is column 34, row 20, so it sits at
  // 1190, 760.
  const auto& last = *bg->child(bg->num_children() - 1);
  EXPECT_FLOAT_EQ(last.x, 34 * 35);
  EXPECT_FLOAT_EQ(last.y, 20 * 38);
  EXPECT_FLOAT_EQ(last.anchor_x, 0);
  EXPECT_FLOAT_EQ(last.anchor_y, 0);
  EXPECT_EQ(last.source, "assets/general/star-tile.png");
}

TEST_F(TileBg, DefaultsAndRemoval) {
  auto bg = tb::tileBG();
  EXPECT_EQ(bg->parent(), platform::stage().scene_layer().get());
  EXPECT_EQ(bg->num_children(), 12 * 8);
  EXPECT_EQ(bg->child(0)->source, "tileBG.jpg");
  auto first = bg->child(0);
  bg->removeBG();
  EXPECT_EQ(bg->num_children(), 0);
  EXPECT_TRUE(bg->removed());
  EXPECT_TRUE(first->removed());
  EXPECT_EQ(platform::stage().scene_layer()->num_children(), 0);
}

}  // namespace
