// The store's dialogs: the category dialog and its grid, the card view, the description
// dialog and the forced redemption.

#include "platform/widgets.hpp"
#include "reward_fixture.hpp"

namespace {

using namespace reward_test;

class RewardDialogTest : public RewardTest {
 protected:
  // The category button of a list.
  platform::Button* category_button(std::string_view list) const {
    // Category buttons carry the list's name as their id. When none matches, the cast of a null
    // pointer gives null, so callers can test the result. The returned pointer does not own the
    // button and is good only while the button exists.
    auto b = find_if([list](const platform::DisplayObject& o) {
      auto* button = dynamic_cast<const platform::Button*>(&o);
      return button && button->id == list;
    });
    return dynamic_cast<platform::Button*>(b.get());
  }
  // The ids of the grid's cards, in grid order.
  std::vector<std::string> grid_cards() const {
    // Cards are named "reward_card." plus the id, and that prefix is 12 characters long, so
    // substr(12) leaves the id. Children with other names are passed over, so a grid that shows
    // only a text gives an empty list, as does having no grid.
    std::vector<std::string> out;
    auto grid = reward::view_scroller();
    if (!grid) return out;
    for (const auto& c : grid->content().children())
      if (c->name.rfind("reward_card.", 0) == 0) out.push_back(c->name.substr(12));
    return out;
  }
  // Counts down from the topmost object, which is 0. An index past the bottom gives null and does
  // not read outside the list.
  std::shared_ptr<platform::DisplayObject> top_child(std::size_t from_top) const {
    const auto& kids = platform::stage().top_layer()->children();
    return kids.size() > from_top ? kids[kids.size() - 1 - from_top] : nullptr;
  }
};

TEST_F(RewardDialogTest, CategoryDialogShowsAllThenTheChosenList) {
  catalogue(json::array({card(1, "Zed", 10, 1), card(2, "Ann", 10, 3), card(3, "Bob", 10, 1)}));
  auto d = reward::category_view();
  ASSERT_TRUE(d);
  ASSERT_TRUE(close_button(*d));
  for (auto name : reward::kListNames) EXPECT_TRUE(category_button(name)) << name;
  EXPECT_TRUE(find_text(text_of("REWARD_CATEGORIES")));
  // The first grid holds the full list sorted by name: Ann (2), Bob (3), Zed (1). Dining then
  // keeps Bob and Zed in that order.
  EXPECT_EQ(grid_cards(), (std::vector<std::string>{"2", "3", "1"}));
  // The grid is its own object above the dialog, not inside it.
  auto grid = reward::view_scroller();
  EXPECT_EQ(top_child(0), grid);
  EXPECT_EQ(top_child(1), d);
  EXPECT_FLOAT_EQ(grid->width(), 625);

  // Choosing a list removes the old grid and builds a new one. Pressing the same category again
  // does so too, with the same cards.
  tap(*category_button("dining_list"));
  EXPECT_TRUE(grid->removed());
  EXPECT_EQ(grid_cards(), (std::vector<std::string>{"3", "1"}));
  auto dining = reward::view_scroller();
  tap(*category_button("dining_list"));
  EXPECT_TRUE(dining->removed());
  EXPECT_EQ(grid_cards(), (std::vector<std::string>{"3", "1"}));

  tap(*category_button("clothing_list"));
  EXPECT_TRUE(grid_cards().empty());
  EXPECT_TRUE(find_text(text_of("REWARD_DEFAUT_CARD1")));

  // The grid in use now is not the one opened first, so it is fetched again. Being an object
  // beside the dialog, it has to be removed by the close as well or it would stay on the stage.
  auto shown = reward::view_scroller();
  close_button(*d)->on_release({});
  EXPECT_TRUE(d->removed());
  EXPECT_TRUE(shown->removed());
}

// Card i stands in column i % 2, 320 apart, and in row i / 2, 170 apart. The fifth card has index
// 4, so it starts row 2 at 340 below the first.
TEST_F(RewardDialogTest, GridCardsTwoPerRow) {
  json list = json::array();
  for (int i = 1; i <= 5; ++i) list.push_back(card(i, "C" + std::to_string(i), 10, 1));
  catalogue(list);
  reward::category_view();
  const auto& kids = reward::view_scroller()->content().children();
  ASSERT_EQ(kids.size(), 5u);
  EXPECT_FLOAT_EQ(kids[1]->x - kids[0]->x, 320);
  EXPECT_FLOAT_EQ(kids[2]->x, kids[0]->x);
  EXPECT_FLOAT_EQ(kids[2]->y - kids[0]->y, 170);
  EXPECT_FLOAT_EQ(kids[4]->y - kids[0]->y, 340);
}

TEST_F(RewardDialogTest, RedeemOnAGridCardOpensTheCardViewWhenAffordable) {
  catalogue(json::array({card(1, "Cafe", 1500, 1)}));
  // Gems equal to the cost are enough to open the card view.
  data->player.gems = 1500;
  reward::category_view();
  press(text_of("REDEEM_BUTTON"));
  ASSERT_TRUE(open_dialog("reward_card_view")) << dump();
  EXPECT_TRUE(find_text("About Cafe"));
  EXPECT_TRUE(find_text("1,500"));
  EXPECT_TRUE(find_text(view_test::text_of("REWARD_CURRENCY")));

  press(text_of("ACCEPT_BUTTON"));
  EXPECT_FALSE(open_dialog("reward_card_view"));
  EXPECT_TRUE(open_dialog("reward_form"));
  // The category dialog stays under the form.
  EXPECT_TRUE(open_dialog("reward_category"));
}

TEST_F(RewardDialogTest, CardViewCloseButtonOnlyCloses) {
  const json record = card(1, "Cafe", 10, 1);
  auto view = reward::card(record);
  close_button(*view)->on_release({});
  EXPECT_TRUE(view->removed());
  EXPECT_FALSE(open_dialog("reward_form"));
}

// OK and X both close the description and open the card view again.
TEST_F(RewardDialogTest, DescriptionDialogLeadsBackToTheCardView) {
  const json record = card(1, "Cafe", 10, 1);
  for (bool by_ok : {true, false}) {
    SCOPED_TRACE(by_ok ? "OK" : "X");
    auto details = reward::card_details(record);
    EXPECT_TRUE(find_text("About Cafe"));
    if (by_ok)
      press(text_of("OK_BUTTON"));
    else
      close_button(*details)->on_release({});
    EXPECT_TRUE(details->removed());
    auto view = open_dialog("reward_card_view");
    ASSERT_TRUE(view);
    // Taken away so that the second pass cannot find the view left by the first.
    view->remove_self();
  }
}

// Three conditions have to hold together: country "za", at least 500 gems, and a card the player
// can pay for. With 499 gems a card at 100 does not help, and with 900 gems a cheapest card at
// 1000 does not either. The second card costs 20000, out of reach in each case, so `cheapest`
// decides.
TEST_F(RewardDialogTest, ForcedRedemptionRule) {
  struct Case {
    const char* country;
    int gems;
    int cheapest;
    bool forced;
  };
  const Case cases[] = {
      {"za", 500, 500, true},   {"za", 499, 100, false},
      {"us", 5000, 100, false}, {"za", 900, 1000, false},  // nothing affordable: nothing to redeem
      {"za", 5000, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.country) + " " + std::to_string(c.gems));
    app::parameter().country = c.country;
    data->player.gems = c.gems;
    catalogue(json::array({card(1, "A", c.cheapest, 1), card(2, "B", 20000, 2)}));
    reward::redeem_force(*data, hud, nullptr);
    EXPECT_EQ(reward::redeem_required(), c.forced);
    EXPECT_EQ(open_dialog("reward_category") != nullptr, c.forced);
    EXPECT_EQ(open_dialog("reward_force_notice") != nullptr, c.forced);
    // Clean up for the next case.
    for (const char* name : {"reward_force_notice", "reward_category"})
      if (auto d = open_dialog(name)) d->remove_self();
    // The grid is not a child of the dialog, so removing the dialog by hand leaves it on the
    // layer.
    if (auto g = reward::view_scroller()) g->remove_self();
    // The flag lives in the app's state, which the cases share. It is cleared so that a forced
    // case does not colour the check of the next one.
    app::App::current().state<app::view::reward::State>().redeem_required = false;
  }
}

TEST_F(RewardDialogTest, ForcedDialogHasNoCloseButtonAndStillChangesLists) {
  app::parameter().country = "za";
  data->player.gems = 600;
  catalogue(json::array({card(1, "A", 500, 1), card(2, "B", 500, 2)}));
  reward::redeem_force(*data, hud, nullptr);
  auto forced = reward::redeem_required_view();
  ASSERT_TRUE(forced);
  // Without a close button the player cannot dismiss the forced dialog the way the ordinary one is
  // dismissed.
  EXPECT_FALSE(close_button(*forced));
  EXPECT_TRUE(find_text(text_of("REWARD_CONGRATULATIONS")));
  // The notice is above the dialog and its grid; OK closes the notice only.
  press(text_of("OK_BUTTON"));
  EXPECT_FALSE(open_dialog("reward_force_notice"));
  EXPECT_FALSE(forced->removed());
  tap(*category_button("clothing_list"));
  EXPECT_EQ(grid_cards(), (std::vector<std::string>{"2"}));
  // A second lobby visit while it is still open opens no second one.
  reward::redeem_force(*data, hud, nullptr);
  // The same object comes back, so the second call kept the open dialog and did not replace it.
  EXPECT_EQ(reward::redeem_required_view(), forced);
}

}  // namespace
