// Pictures for review of screens whose art is painted by stand-ins, with the scene's own texts
// over them: the redeem form filled in. Written only when BRIMVALE_SHOTS_DIR names a folder.

#include <cstdlib>

#include "platform/prefs.hpp"
#include "platform/render.hpp"
#include "reward_fixture.hpp"
#include "view/card_final.hpp"

namespace {

using namespace reward_test;

class StandinShots : public RewardTest {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("BRIMVALE_SHOTS_DIR");
    if (!dir || !*dir) GTEST_SKIP() << "BRIMVALE_SHOTS_DIR not set";
    dir_ = dir;
    RewardTest::SetUp();
    data->player.gems = 2400;
    hud->update();
    catalogue(json::array({card(1, "Coffee House", 400, 1)}));
  }
  std::string dir_;
};

TEST_F(StandinShots, RedeemFormFilledIn) {
  json saved = json::object();
  const char* values[] = {"Ana", "Lima", "1 Main St", "Town", "CA", "90210", "ana@example.org", ""};
  for (std::size_t i = 0; i < 8; ++i)
    saved[text_of(std::string(app::view::card_final::kFields[i].placeholder).c_str())] = values[i];
  platform::prefs::save(json{{"redeem_data", saved}});
  reward::card_final(card(1, "Coffee House", 400, 1));
  advance(100);
  auto& r = renderer();
  r.draw(platform::stage());
  EXPECT_TRUE(r.save_png(dir_ + "/redeem_form_filled.png"));
}

}  // namespace
