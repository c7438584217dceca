// Pictures of the gift-card store for review: the category grid, the redeem form with its red
// fields and the delivery options. Written only when BRIMVALE_SHOTS_DIR names a folder.

#include <cstdlib>

#include "platform/prefs.hpp"
#include "platform/render.hpp"
#include "reward_fixture.hpp"
#include "view/card_final.hpp"

namespace {

using namespace reward_test;

class RewardShots : public RewardTest {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("BRIMVALE_SHOTS_DIR");
    // An unset and an empty variable both skip. The skip leaves SetUp here, so the store is not
    // built and the test body does not run.
    if (!dir || !*dir) GTEST_SKIP() << "BRIMVALE_SHOTS_DIR not set";
    dir_ = dir;
    RewardTest::SetUp();
    data->player.gems = 2400;
    hud->update();
    // The product values "50" and "100" are the names under which the two products are added
    // below, which is where their prices come from.
    data->configuration =
        json{{"reward",
              {{"delivery_list", json::array({{{"type", "free"}, {"value", "0"}},
                                              {{"type", "product"}, {"value", "50"}},
                                              {{"type", "product"}, {"value", "100"}}})}}}};
    add_product("50", {{"credit", 0}, {"boost", 0}, {"gem", 0}, {"price_view", "$1.99"}});
    add_product("100", {{"credit", 0}, {"boost", 0}, {"gem", 0}, {"price_view", "$3.99"}});
    json list = json::array();
    const char* names[] = {"Coffee House", "Burger Barn",  "Style Shop",
                           "Gadget World", "Fresh Market", "Book Nook"};
    // Costs run 400, 750, 1100, 1450, 1800, 2150, so the 2400 gems cover each card. Categories run
    // 0 to 4 and then 0 again, and the first three cards are featured.
    for (int i = 0; i < 6; ++i) list.push_back(card(i + 1, names[i], 400 + 350 * i, i % 5, i < 3));
    catalogue(list);
  }
  void shot(const std::string& name) {
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(dir_ + "/" + name + ".png")) << name;
  }
  std::string dir_;
};

TEST_F(RewardShots, Store) {
  platform::stage().scene_layer()->insert(reward::featured_view());
  reward::category_view();
  advance(100);
  shot("reward_category_grid");
  // Loops over a copy of the child list, because remove_self() can change the layer's own list
  // during the walk.
  for (auto& c : std::vector(platform::stage().top_layer()->children())) c->remove_self();

  reward::card_final(card(1, "Coffee House", 400, 1));
  advance(100);
  // Nothing has been saved for the form yet, so pressing redeem gives the picture with the red
  // fields.
  press(text_of("REDEEM_BUTTON"));
  advance(100);
  shot("reward_form_red_fields");
  for (auto& c : std::vector(platform::stage().top_layer()->children())) c->remove_self();

  json saved = json::object();
  const char* values[] = {"Ana", "Lima", "1 Main St", "Town", "CA", "90210", "ana@example.org", ""};
  // Saved values are keyed by the placeholder text in the current language, and `values` follows
  // the order of kFields. The eighth is left empty.
  for (std::size_t i = 0; i < 8; ++i)
    saved[text_of(std::string(app::view::card_final::kFields[i].placeholder).c_str())] = values[i];
  platform::prefs::save(json{{"redeem_data", saved}});
  // The saved data has to be stored before this form is built for the fields to come up filled.
  reward::card_final(card(1, "Coffee House", 400, 1));
  advance(100);
  press(text_of("REDEEM_BUTTON"));
  advance(100);
  shot("reward_delivery_options");
}

}  // namespace
