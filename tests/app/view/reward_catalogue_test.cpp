// The gift-card catalogue: sorting into the seven lists, the order and filter of a list view,
// the featured strip's paging and the redeem press against the player's gems.

#include <cmath>

#include "reward_fixture.hpp"

namespace {

using namespace reward_test;
using Strings = std::vector<std::string>;

// The fourth argument of card() is the category: 4 lands in supermarket, 1 in dining, 0 in misc.
// Categories 2 to 7 without a match here still reach `all_list`, and the featured flag adds a
// record to a second list. The record with category "4" as text stays out of supermarket, yet is
// kept in `all_list` although it has no cost or sku.
TEST_F(RewardTest, LoadSortsRecordsIntoTheirLists) {
  catalogue(json::array({card(1, "A", 10, 4, true), card(2, "B", 10, 7, false),
                         card(3, "C", 10, 7, true), card(4, "D", 10, 1), card(5, "E", 10, 0),
                         json{{"id", 6}, {"name", "string category"}, {"category", "4"}}}));
  EXPECT_EQ(ids(reward::list("supermarket_list")), (Strings{"1"}));
  EXPECT_EQ(ids(reward::list("featured_list")), (Strings{"1", "3"}));
  EXPECT_EQ(ids(reward::list("dining_list")), (Strings{"4"}));
  EXPECT_EQ(ids(reward::list("misc_list")), (Strings{"5"}));
  EXPECT_TRUE(reward::list("clothing_list").empty());
  EXPECT_EQ(ids(reward::list("all_list")), (Strings{"1", "2", "3", "4", "5", "6"}));
  EXPECT_TRUE(reward::list("no_such_list").empty());
}

TEST_F(RewardTest, LoadAppendsUntilUnload) {
  catalogue(json::array({card(1, "A", 10, 1)}));
  // The fixture's catalogue() unloads before it loads, so init() is called directly here to load
  // on top of the first load. The same record is then listed twice.
  reward::init(*data, hud);
  EXPECT_EQ(ids(reward::list("all_list")), (Strings{"1", "1"}));
  reward::unload();
  for (auto name : reward::kListNames) EXPECT_TRUE(reward::list(name).empty()) << name;
}

TEST_F(RewardTest, BadCatalogueLoadsWhatIsUsable) {
  // Null, text, a number and an object in place of the list load as an empty store. In the mixed
  // list further down, the members that are not records are passed over and the card is kept.
  for (json bad : {json(), json("cards"), json(12), json::object()}) {
    SCOPED_TRACE(bad.dump());
    catalogue(bad);
    EXPECT_TRUE(reward::list("all_list").empty());
  }
  catalogue(json::array({nullptr, 3, "x", card(1, "A", 10, 1)}));
  EXPECT_EQ(ids(reward::list("all_list")), (Strings{"1"}));
}

// Name decides before cost: Apple comes first at 2000, then Cafe at 300 before Cafe at 900, then
// Mall. The three altered records lack a sku, have a cost that is text, or have a null value, and
// are left out of the view though loading would keep them.
TEST_F(RewardTest, ListViewSortsByNameThenCostAndDropsIncompleteRecords) {
  json missing_sku = card(5, "B", 1, 1);
  missing_sku.erase("sku");
  json text_cost = card(6, "B", 1, 1);
  text_cost["cost"] = "lots";
  json null_value = card(7, "A", 1, 1);
  null_value["value"] = nullptr;
  const json list =
      json::array({card(1, "Mall", 500, 1), card(2, "Cafe", 900, 1), card(3, "Cafe", 300, 1),
                   missing_sku, text_cost, null_value, card(4, "Apple", 2000, 1)});
  EXPECT_EQ(ids(reward::listed(list)), (Strings{"4", "3", "2", "1"}));
}

// A page is 1020 wide, three cards 340 apart, so seven cards make pages at 0, -1020 and -2040 and
// three cards make one page that stays put. An offset between pages counts as the nearest page:
// -1000 going left ends at -2040, as -1020 does. A direction other than left or right changes
// nothing.
TEST_F(RewardTest, StripPagesWrapBothWays) {
  struct Case {
    float x;
    std::size_t cards;
    const char* direction;
    float to;
  };
  const Case cases[] = {
      {0, 7, "left", -1020},  {-1020, 7, "left", -2040},  {-2040, 7, "left", 0},
      {0, 7, "right", -2040}, {-2040, 7, "right", -1020}, {-1020, 7, "right", 0},
      {0, 3, "left", 0},      {0, 3, "right", 0},         {0, 0, "left", 0},
      {0, 0, "right", 0},     {-1020, 7, "up", -1020},    {-1000, 7, "left", -2040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.cards) + " " + c.direction);
    EXPECT_FLOAT_EQ(reward::strip_page_offset(c.x, c.cards, c.direction), c.to);
  }
}

TEST_F(RewardTest, StripPlacesFeaturedCardsAndPagesOnLimitReports) {
  json list = json::array();
  for (int i = 1; i <= 7; ++i) list.push_back(card(i, "Card " + std::to_string(i), 10, 1, true));
  list.push_back(card(8, "Not featured", 10, 1, false));
  catalogue(list);
  auto strip = reward::featured_view();
  ASSERT_TRUE(strip);
  EXPECT_EQ(reward::view_scroller(), strip);
  // Free scrolling is off on both axes, so the content moves by whole pages when a limit is
  // reported.
  EXPECT_TRUE(strip->horizontal_scroll_disabled());
  EXPECT_TRUE(strip->vertical_scroll_disabled());
  EXPECT_FLOAT_EQ(strip->y, app::parameter().game_b - 80);
  ASSERT_EQ(strip->content().children().size(), 7u);
  EXPECT_FLOAT_EQ(strip->content().children()[1]->x, 340);
  EXPECT_FLOAT_EQ(strip->content().children()[1]->y, app::parameter().game_b - 630);

  platform::ScrollEvent ev;
  ev.limit_reached = true;
  ev.direction = "left";
  strip->on_scroll(ev);
  advance(400);
  EXPECT_LT(strip->content().x, -900);  // an exponential ease-out is nearly there halfway
  advance(400);
  EXPECT_FLOAT_EQ(strip->content().x, -1020);
  // The direction is still "left", so without the check on `limit_reached` this report would page
  // on to -2040.
  ev.limit_reached = false;
  strip->on_scroll(ev);
  advance(800);
  EXPECT_FLOAT_EQ(strip->content().x, -1020);
}

TEST_F(RewardTest, ASwipeOnTheStripPagesInsteadOfScrolling) {
  json list = json::array();
  for (int i = 1; i <= 7; ++i) list.push_back(card(i, "Card " + std::to_string(i), 10, 1, true));
  catalogue(list);
  auto strip = reward::featured_view();
  // The strip has to be on the stage for the drags to reach it.
  platform::stage().scene_layer()->insert(strip);
  const platform::Point from{700, app::parameter().game_b - 150};
  // A swipe of 300 moves the content a whole page of 1020. The last swipe, to the right from the
  // first page, wraps round to -2040.
  drag(from, {from.x - 300, from.y}, 6, Pace::FramePerStep);
  advance(800);
  EXPECT_FLOAT_EQ(strip->content().x, -1020);
  drag(from, {from.x + 300, from.y}, 6, Pace::FramePerStep);
  advance(800);
  EXPECT_FLOAT_EQ(strip->content().x, 0);
  drag(from, {from.x + 300, from.y}, 6, Pace::FramePerStep);
  advance(800);
  EXPECT_FLOAT_EQ(strip->content().x, -2040);
}

TEST_F(RewardTest, StripOnAnIpadSitsHigher) {
  // The guard must exist before the strip is built, since the card height depends on the model.
  // Here it is 678 above the bottom edge, against 630 otherwise.
  view_test::ModelGuard ipad("iPad");
  catalogue(json::array({card(1, "A", 10, 1, true)}));
  auto strip = reward::featured_view();
  ASSERT_EQ(strip->content().children().size(), 1u);
  EXPECT_FLOAT_EQ(strip->content().children()[0]->y, app::parameter().game_b - 678);
}

TEST_F(RewardTest, EmptyFeaturedListGivesAnEmptyStrip) {
  catalogue(json::array({card(1, "A", 10, 1, false)}));
  auto strip = reward::featured_view();
  EXPECT_TRUE(strip->content().children().empty());
}

// The limit is inclusive: with a cost of 500, 499 gems bring up the requirement dialog and 500 do
// not.
TEST_F(RewardTest, RedeemPressNeedsGemsAtLeastTheCost) {
  const json record = card(1, "A", 500, 1);
  catalogue(json::array({record}));
  data->player.gems = 499;
  reward::redeem_press(record);
  ASSERT_TRUE(open_dialog("gem_requirement"));
  EXPECT_FALSE(open_dialog("reward_card_view"));
  // The first refusal is closed so that the last check can only find a dialog opened by the second
  // press.
  close_button(*open_dialog("gem_requirement"))->on_release({});
  data->player.gems = 500;
  reward::redeem_press(record);
  EXPECT_FALSE(open_dialog("gem_requirement"));
}

}  // namespace

namespace {

using namespace reward_test;

// A path that climbs up, an absolute path, a file that does not exist and a path with a backslash
// each give the default picture. The walk gathers the sources under "assets/reward/", and none of
// them may contain "..".
TEST_F(RewardTest, UnsafeOrMissingLogosShowTheDefaultPicture) {
  for (const char* logo : {"../../../etc/passwd", "/abs/card.png", "rewards/NoSuch.png", "a\\b"}) {
    SCOPED_TRACE(logo);
    json record = card(1, "A", 10, 1);
    record["logo"] = logo;
    auto item = reward::list_item(record);
    std::vector<std::string> pictures;
    platform::display::walk(*item, [&](const platform::DisplayObject& o, int) {
      if (o.source.find("assets/reward/") == 0) pictures.push_back(o.source);
    });
    EXPECT_NE(
        std::find(pictures.begin(), pictures.end(), "assets/reward/rewards/reward-all-default.png"),
        pictures.end());
    for (const auto& p : pictures) EXPECT_EQ(p.find(".."), std::string::npos) << p;
  }
}

}  // namespace
