// grimparty in the real client against an in-process dev server over HTTP, with the intro
// ticked off beforehand: the visit starts on the slot screen, and 200 automatic spins from a
// held SPIN, one /slot_play at a time, end on the server's credits.

#include <string>

#include "app.hpp"
#include "data.hpp"
#include "e2e/e2e.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "engine/wistrel-slot/meadowslots/lib/console.hpp"
#include "platform/prefs.hpp"

namespace {

namespace ws = app::engine::wistrel_slot;

constexpr int kAutoSpins = 200;

class GrimpartyEndToEnd : public e2e::AnimatedSlotEndToEnd {
 protected:
  void SetUp() override {
    start_server("grimparty", 27);
    count_spins();
  }
};

TEST_F(GrimpartyEndToEnd, WithTheIntroTickedOffTwoHundredAutomaticSpinsEndOnTheServersCredits) {
  ASSERT_TRUE(platform::prefs::save({{"grimparty.intro_show", false}}));
  open_title("slot", "grimparty", 5'000'000, std::string(ws::main::kSceneName));
  if (HasFatalFailure()) return;
  app::Data* data = app::data();
  on_step = [&] { close_dialogs(); };
  wait_ms(1500);
  on_step = nullptr;
  EXPECT_FALSE(find_text("FEATURE PREVIEW")) << "the intro stays away";

  auto_play(kAutoSpins);
  if (HasFatalFailure()) return;
  EXPECT_EQ(spins_->most_out(), 1) << "one /slot_play at a time";
  EXPECT_EQ(data->player.credits, server_credits());
  EXPECT_FALSE(console().play_auto());
}

}  // namespace
