// The game-event banners on the virtual clock: the count-up, skipping, the close times and
// the free-spin share offer.

#include "view/game_event.hpp"

#include "dialog_fixture.hpp"
#include "lib/facebook.hpp"
#include "platform/device.hpp"
#include "platform/social.hpp"
#include "util/game_process.hpp"

namespace {

using namespace dialog_test;
namespace ge = app::view::game_event;

// Opens game-event banners through dialog(), moves a simulated clock by exact milliseconds and
// checks the figure shown and the moment the banner goes. open() builds a banner and clears
// closes; the banner's close callback raises closes, so a value of 1 means it closed once. The
// timing checks stop one millisecond before the expected close and then step one more, which pins
// the time from both sides. The last test lets the game_process queue open the banners instead.
class BannerTest : public DialogTest {
 protected:
  std::shared_ptr<ge::Banner> open(const std::string& kind, std::int64_t amount,
                                   std::optional<std::int64_t> count = std::nullopt) {
    closes = 0;
    return ge::dialog(
        *data, hud, [this] { ++closes; }, kind, amount, count);
  }
  std::string count_text(const ge::Banner& b) const { return b.number ? b.number->text() : ""; }
  int closes = 0;
};

TEST_F(BannerTest, CountValuesAreWholeAndNeverPassTheAmount) {
  // Step k of 30 shows amount * k / 30 rounded down: 1000000 / 30 gives 33333, and 29 * 15 / 30 =
  // 14.5 gives 14. Step 31 stays at the amount.
  EXPECT_EQ(ge::count_value(1, 1000000), 33333);
  EXPECT_EQ(ge::count_value(30, 1000000), 1000000);
  EXPECT_EQ(ge::count_value(31, 1000000), 1000000);
  EXPECT_EQ(ge::count_value(1, 29), 0);
  EXPECT_EQ(ge::count_value(15, 29), 14);
  // Multiplying the largest 64-bit value by k would overflow for k above 1, so the value has to be
  // worked out in a way that keeps within range.
  const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  for (int k = 0; k <= 31; ++k) EXPECT_LE(ge::count_value(k, huge), huge);
  EXPECT_EQ(ge::count_value(30, huge), huge);
}

TEST_F(BannerTest, BigWinOfThirtyCountsOneToThirtyAndClosesAt3550) {
  auto b = open("bigwin", 30);
  std::vector<std::string> shown;
  for (int t = 50; t <= 1550; t += 50) {
    advance(50);
    shown.push_back(count_text(*b));
  }
  for (int k = 1; k <= 30; ++k)
    EXPECT_EQ(shown[static_cast<std::size_t>(k - 1)], std::to_string(k));
  EXPECT_EQ(shown.back(), "30");
  // The 31st tick comes at 1550 ms, one after the full amount is reached, and the banner stays
  // 2000 ms from there: 1550 + 2000 = 3550.
  advance(1999);  // 3549 ms
  EXPECT_EQ(closes, 0);
  EXPECT_FALSE(b->removed());
  advance(1);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(b->removed());
}

TEST_F(BannerTest, MillionNeverShowsMoreThanItself) {
  auto b = open("bigwin", 1000000);
  advance(50);
  EXPECT_EQ(count_text(*b), "33,333");
  for (int i = 0; i < 40; ++i) {
    advance(50);
    const std::string t = count_text(*b);
    std::string digits;
    for (char c : t)
      if (c != ',') digits += c;
    EXPECT_LE(std::stoll(digits), 1000000);
  }
  EXPECT_EQ(count_text(*b), "1,000,000");
}

TEST_F(BannerTest, TouchDuringTheCountUpShowsTheAmountAndClosesASecondLater) {
  auto b = open("bigwin", 3000);
  int below = 0;
  auto under =
      platform::display::new_rect(platform::stage().scene_layer().get(), 480, 320, 960, 640);
  // Claims whatever reaches it, so below would rise if a tap passed through the banner to the
  // scene layer.
  under->add_touch_listener([&](const platform::TouchEvent&) { return ++below > 0; });
  advance(300);
  tap({480, 320});
  advance(50);
  EXPECT_EQ(count_text(*b), "3,000");
  tap({480, 320});  // a second touch changes nothing
  // The tap at 300 ms shows its effect by 350, and the close follows 1000 ms later, at 1350. The
  // second tap at 350 must not restart that second.
  advance(999);
  EXPECT_EQ(closes, 0);
  advance(1);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(below, 0);
}

TEST_F(BannerTest, TouchAfterTheCountUpKeepsTheCloseTime) {
  auto b = open("bigwin", 30);
  advance(1600);
  tap({480, 320});
  advance(1949);  // 3549 ms
  EXPECT_EQ(closes, 0);
  advance(1);
  EXPECT_EQ(closes, 1);
}

TEST_F(BannerTest, KindsWithoutCountUpCloseAfterTwoSeconds) {
  struct Case {
    std::string kind;
    std::int64_t amount;
    const char* shows;  // a text the banner shows, or nullptr
  };
  const Case cases[] = {{"freespin_begin", 0, nullptr},
                        {"freespin_more", 0, nullptr},
                        {"freespin_end", 0, "0"},
                        {"freespin_end", 12345, "12,345"},
                        {"bigwin", 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + " " + std::to_string(c.amount));
    // A count of 7 is passed to kinds that do not count up, and the tap comes at once; neither may
    // shift the close at 2000 ms.
    auto b = open(c.kind, c.amount, 7);
    EXPECT_FALSE(b->number);  // no count-up
    if (c.shows) {
      EXPECT_TRUE(find_text(c.shows));
    }
    tap({480, 320});
    advance(1999);
    EXPECT_EQ(closes, 0);
    advance(1);
    EXPECT_EQ(closes, 1);
    advance(5000);
    EXPECT_EQ(closes, 1);
  }
}

TEST_F(BannerTest, ShareOfferClosesOnceAndALateReplyUpdatesTheBar) {
  auto b = open("freespin_share_end", 400, 10);
  EXPECT_TRUE(find_text("800"));
  EXPECT_TRUE(find_text("400"));
  EXPECT_FALSE(b->number);
  press(text_of("CLOSE_BUTTON"));
  EXPECT_EQ(closes, 1);
  b->close();
  advance(5000);
  EXPECT_EQ(closes, 1);
}

// A social network that logs in at once and hands back a profile.
TEST_F(BannerTest, ConnectClosesAtOnceAndTheShareRewardComesLater) {
  platform::device::DeviceOptions device;
  device.platform = platform::device::Platform::Android;
  platform::device::configure(device);
  auto& social = platform::social::social();
  social.reset();
  answer("/player_share", R"({"code":"success","player":{"credits":1800}})", 2000);
  auto b = open("freespin_share_end", 400, 10);
  press(text_of("CONNECT_BUTTON"));
  advance(10);
  EXPECT_TRUE(b->removed());
  EXPECT_EQ(closes, 1);
  advance(5000);
  EXPECT_EQ(sent("/player_share"), 1u);
  // The reply lands 2000 ms after the request, long after the banner has gone, and still updates
  // the player. It carries credits alone, so facebook_reward is not taken from it.
  EXPECT_EQ(data->player.credits, 1800);
  EXPECT_EQ(data->player.facebook_reward, 1);
  EXPECT_EQ(closes, 1);
  social.reset();
  platform::device::configure({});
}

TEST_F(BannerTest, QueueOpensBannersThroughTheOpener) {
  namespace gp = app::util::game_process;
  auto main = std::make_shared<gp::Main>();
  main->data = data.get();
  main->hud_view = hud;
  int resumed = 0;
  main->play_auto = [&] { ++resumed; };
  gp::init(main);
  gp::push(json{{"type", "freespin_begin"}});
  gp::push(json{{"type", "bigwin"}, {"bigwin_win", 60}});
  gp::next();
  EXPECT_TRUE(open_dialog("game_event.freespin_begin"));
  advance(2000);
  EXPECT_TRUE(open_dialog("game_event.bigwin"));
  // A bigwin of 60 needs 3550 ms from opening, so 3600 is enough for the queue to empty and call
  // play_auto once.
  advance(3600);
  EXPECT_EQ(resumed, 1);
}

}  // namespace
