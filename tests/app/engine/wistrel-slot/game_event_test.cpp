// The engine's banners with the meadowslots skin on the virtual clock: each closes once, by its
// button or its timer; the big win waits for COLLECT; touches around a banner reach nothing
// under it; the texts show plain digits; the free-spin banners show the spin's award.

#include "engine/wistrel-slot/view/game_event.hpp"

#include "wistrel_fixture.hpp"

namespace wistrel_test {
namespace {

namespace ge = ws::view::game_event;

class WistrelBanner : public WistrelTest {
 protected:
  void SetUp() override {
    WistrelTest::SetUp();
    config->game_path = "meadowslots";
    skin = ws::lib::find_pack("meadowslots")->gui(*config);
  }
  std::shared_ptr<ge::Banner> open(const std::string& kind, std::int64_t amount,
                                   std::optional<std::int64_t> count = std::nullopt) {
    return ge::dialog(
        *skin, [this] { ++closes; }, kind, amount, count);
  }
  std::shared_ptr<ws::lib::Config> config = ws::meadowslots::config::build(960);
  std::unique_ptr<ws::lib::Skin> skin;
  int closes = 0;
};

TEST_F(WistrelBanner, AFreeSpinBannerClosesOnceByItsTimerOrEarlierByItsButton) {
  struct Case {
    const char* kind;
    const char* button;  // nullptr: none
    bool press;
  };
  for (const Case c :
       {Case{"freespin_begin", "START", false}, Case{"freespin_begin", "START", true},
        Case{"freespin_more", nullptr, false}, Case{"freespin_end", "CONTINUE", true}}) {
    SCOPED_TRACE(std::string(c.kind) + (c.press ? " pressed" : ""));
    closes = 0;
    auto banner = open(c.kind, 0, 5);
    EXPECT_EQ(find_text(c.button ? c.button : "START") != nullptr, c.button != nullptr);
    if (c.press) {
      advance(500);
      tap(*find_text(c.button));
      EXPECT_EQ(closes, 1);
    }
    advance(1999);
    EXPECT_EQ(closes, c.press ? 1 : 0);
    advance(2);
    EXPECT_EQ(closes, 1) << "once, whichever came first";
    EXPECT_TRUE(banner->removed());
  }
}

TEST_F(WistrelBanner, ABigWinWaitsForCollectAndTouchesAroundItReachNothing) {
  enter();
  auto banner = open("bigwin", 12500);
  EXPECT_TRUE(find_text("12500")) << "plain digits, at once";
  advance(10000);
  EXPECT_EQ(closes, 0);
  const std::size_t before = spins_sent();
  tap(spin_button());
  EXPECT_EQ(spins_sent(), before) << "the backdrop swallows the touch";
  tap(*find_text("COLLECT"));
  EXPECT_EQ(closes, 1);
  banner->close();
  EXPECT_EQ(closes, 1);
}

TEST_F(WistrelBanner, TheTextsLeaveAnAbsentValueEmpty) {
  auto banner = open("freespin_begin", 0);
  EXPECT_TRUE(find_text("YOU WON"));
  EXPECT_TRUE(find_text("FREE SPINS!"));
  EXPECT_FALSE(find_text("0"));
  EXPECT_EQ(skin->banner_info("other", {})->num_children(), 0);
}

TEST_F(WistrelTest, TheFreeSpinBannersOfTheQueueShowTheSpinsAward) {
  // The engine's own banners, not the recorder.
  ge::register_banners([this]() -> std::optional<std::int64_t> {
    return slot() && slot()->result ? std::optional(slot()->result->freespin_award) : std::nullopt;
  });
  enter();
  json r = results(1000, 2);
  r["freespin_award"] = 7;
  answer(r);
  tap_spin();
  ASSERT_TRUE(run_for([&] { return find_text("FREE SPINS!") != nullptr; }));
  EXPECT_TRUE(find_text("7"));
}

}  // namespace
}  // namespace wistrel_test
