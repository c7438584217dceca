// The real client against an in-process dev server: blackjack hands played by taps (a stand, a
// double, split eights stood out), each from cards forced on top of the shoe; afterwards the
// client's credits are the server's. With BRIMVALE_SHOTS_DIR set the table is pictured dealt,
// split and settled.

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data.hpp"
#include "e2e/in_process_server.hpp"
#include "engine/nuv-blackjack/lib/console.hpp"
#include "engine/nuv-blackjack/lib/player.hpp"
#include "engine/nuv-blackjack/main.hpp"
#include "platform/net.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "support/harness.hpp"
#include "util/game_process.hpp"

namespace {

using nlohmann::json;
namespace bj = app::engine::nuv_blackjack;
using bj::lib::ButtonName;

class BlackjackEndToEnd : public e2e::InProcessServerTest {
 protected:
  void SetUp() override { start_server("blackjack", 21); }

  bj::main::MainObject* table() const { return bj::main::running(); }
  bool live(ButtonName n) const {
    auto* t = table();
    if (!t) return false;
    auto& b = t->console->button(n);
    return b.visible && b.enabled();
  }
  // Closes what the post-play queue opened over the table, as a player would.
  void close_dialogs() {
    for (const char* label : {"COLLECT", "Collect", "CLOSE", "Close", "NO THANKS", "No Thanks"})
      if (auto o = find_text(label)) tap(*o);
  }
  // Taps the button once it responds, then waits until `then` responds.
  void press(ButtonName n, ButtonName then) {
    ASSERT_TRUE(run_until([&] { return live(n) && platform::http::in_flight() == 0; })) << dump();
    tap(table()->console->button(n));
    ASSERT_TRUE(run_until([&] {
      close_dialogs();
      return live(then) && platform::http::in_flight() == 0;
    })) << dump();
  }
  void force(const std::vector<std::string>& cards) {
    json list = json::array();
    for (const auto& c : cards)
      list.push_back({{"suite", c.substr(0, 1)}, {"index", std::stoi(c.substr(1))}});
    control("/_control/force", {{"path", "/blackjack_play"}, {"outcome", {{"cards", list}}}});
  }
  void shot(const std::string& name) {
    const char* dir = std::getenv("BRIMVALE_SHOTS_DIR");
    if (dir == nullptr || dir[0] == '\0') return;
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(std::string(dir) + "/" + name + ".png"));
  }
};

TEST_F(BlackjackEndToEnd, HandsPlayedByTapsLeaveTheClientWithTheServersCredits) {
  open_title("card", "twentyonestandard", 10000, std::string(bj::main::kSceneName));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(table());

  // A stand: 19 against the dealer's 17.
  force({"h10", "s10", "d9", "c7"});
  press(ButtonName::deal, ButtonName::stand);
  shot("blackjack_dealt");
  press(ButtonName::stand, ButtonName::deal);
  EXPECT_EQ(app::data()->player.credits, server_credits());

  // A double: 11 takes a ten against the dealer's 17.
  force({"h5", "s10", "d6", "c7", "h10"});
  press(ButtonName::deal, ButtonName::double_);
  const std::int64_t before = server_credits();
  press(ButtonName::double_, ButtonName::deal);
  EXPECT_EQ(server_credits(), before - table()->bet_value / 2 + 2 * table()->bet_value);
  EXPECT_EQ(app::data()->player.credits, server_credits());

  // Split eights, each taking a ten, both stood against the dealer's 17.
  force({"h8", "s10", "d8", "c7", "h10", "c10"});
  press(ButtonName::deal, ButtonName::split);
  press(ButtonName::split, ButtonName::stand);
  ASSERT_EQ(table()->player->hand_count(), 2u);
  shot("blackjack_split");
  press(ButtonName::stand, ButtonName::stand);
  tap(table()->console->button(ButtonName::stand));
  ASSERT_TRUE(run_until([&] {
    close_dialogs();
    return table()->result.complete && platform::http::in_flight() == 0;
  })) << dump();
  for (int i = 0; i < 130; ++i) step();  // the results and win effects
  shot("blackjack_settled");
  ASSERT_TRUE(run_until([&] {
    close_dialogs();
    return live(ButtonName::deal);
  })) << dump();
  EXPECT_EQ(table()->result.whole_win(), 4 * 25 * table()->bet_index);
  EXPECT_EQ(app::data()->player.credits, server_credits());
}

}  // namespace
