// The real client against an in-process dev server over HTTP: jacksorbetter is opened from the
// lobby's game list, hands are dealt, two cards held by taps and drawn, and the credits the
// client shows are then the server's. A forced hand shows the server's cards and winners. The
// client's pay table is the server's maths.
//
// With BRIMVALE_SHOTS_DIR set it writes pictures of a held hand and of its drawn winners there.

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "data.hpp"
#include "e2e/in_process_server.hpp"
#include "engine/frenn-videopoker/jacksorbetter/config.hpp"
#include "engine/frenn-videopoker/lib/card.hpp"
#include "engine/frenn-videopoker/lib/console.hpp"
#include "engine/frenn-videopoker/lib/hand.hpp"
#include "engine/frenn-videopoker/lib/paytable.hpp"
#include "engine/frenn-videopoker/main.hpp"
#include "platform/net.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "support/test_support.hpp"
#include "util/game_process.hpp"

namespace {

namespace vp = app::engine::frenn_videopoker;
using nlohmann::json;

class VideoPokerEndToEnd : public e2e::InProcessServerTest {
 protected:
  void SetUp() override {
    start_server("videopoker", 31);
    if (const char* dir = std::getenv("BRIMVALE_SHOTS_DIR"); dir && *dir) shots_ = dir;
  }
  vp::MainObject* poker() const { return vp::running(); }
  void shot(const std::string& name) {
    if (shots_.empty()) return;
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(shots_ + "/" + name + ".png")) << name;
  }
  void wait_ms(double ms) {
    const double until = now() + ms;
    run_until([&] { return now() >= until; });
  }
  bool ready() const {
    vp::MainObject* m = poker();
    return m && m->console->deal_button->visible && m->console->deal_button->enabled() &&
           platform::http::in_flight() == 0 && app::util::game_process::queue_size() == 0 &&
           !platform::scenes().busy();
  }
  bool holding() const {
    vp::MainObject* m = poker();
    return m && m->console->draw_button->visible && m->console->draw_button->enabled() &&
           m->hand->card(1) && m->hand->card(1)->tappable();
  }
  std::vector<json> plays() {
    return test_support::player_requests(post("/_control/requests", json::object()), id(),
                                         "/jacksorbetter_play");
  }
  // DEAL, then holds the cards at `held` by taps once holding begins, then DRAW, until the
  // table is ready again and the draw's rank has shown.
  void play_hand(const std::vector<int>& held, const std::string& held_shot = "",
                 const std::string& drawn_shot = "") {
    ASSERT_TRUE(run_until([&] { return ready(); })) << dump();
    tap(*poker()->console->deal_button);
    ASSERT_TRUE(run_until([&] { return holding(); })) << dump();
    for (int k : held) tap(*poker()->hand->card(k)->view);
    EXPECT_EQ(poker()->hand->card_held_indexes(), held);
    if (!held_shot.empty()) shot(held_shot);
    tap(*poker()->console->draw_button);
    ASSERT_TRUE(run_until([&] { return ready(); })) << dump();
    wait_ms(400);  // the rank shows 1300 ms after the reply
    if (!drawn_shot.empty()) shot(drawn_shot);
  }

  std::string shots_;
};

TEST_F(VideoPokerEndToEnd, HandsHoldingTwoCardsLeaveTheClientWithTheServersCredits) {
  open_title("card", "jacksorbetter", 50000, std::string(vp::kSceneName));
  if (HasFatalFailure()) return;
  control("/_control/force", {{"path", "/jacksorbetter_play"},
                              {"outcome",
                               {{"cards",
                                 {{{"suite", "h"}, {"index", 11}},
                                  {{"suite", "s"}, {"index", 11}},
                                  {{"suite", "c"}, {"index", 2}},
                                  {{"suite", "d"}, {"index", 5}},
                                  {{"suite", "h"}, {"index", 8}},
                                  {{"suite", "c"}, {"index", 11}},
                                  {{"suite", "d"}, {"index", 9}},
                                  {{"suite", "s"}, {"index", 4}}}}}}});
  play_hand({1, 2}, "videopoker_e2e_held", "videopoker_e2e_drawn");
  if (HasFatalFailure()) return;
  vp::lib::Hand& hand = *poker()->hand;
  EXPECT_EQ(hand.card(3)->face, (app::engine::game_core::CardFace{'c', 11}));
  std::vector<int> marks;
  for (int k = 1; k <= 5; ++k)
    if (hand.card(k)->win_rect->visible) marks.push_back(k);
  EXPECT_EQ(marks, (std::vector<int>{1, 2, 3})) << "three jacks";
  EXPECT_TRUE(poker()->paytable->winline_list[6]->visible) << "row 7, three of a kind";
  EXPECT_EQ(app::data()->player.credits, 50000 - 100 + 300);
  EXPECT_EQ(app::data()->player.credits, server_credits());

  // Drawn hands at level 2, each holding two cards.
  tap(*poker()->console->bet_increase_button);
  for (int hand_no = 0; hand_no < 3; ++hand_no) {
    SCOPED_TRACE(hand_no);
    play_hand({2, 5});
    if (HasFatalFailure()) return;
    EXPECT_EQ(app::data()->player.credits, server_credits());
  }
  const std::vector<json> sent = plays();
  ASSERT_EQ(sent.size(), 8u);
  EXPECT_EQ(sent[7]["body"]["held_indexes"], json({2, 5}));
  EXPECT_EQ(sent[7]["body"]["bet_index"], 2);
}

TEST_F(VideoPokerEndToEnd, TheClientsPayTableIsTheServersMaths) {
  std::ifstream in(std::string(BRIMVALE_DEVSERVER_DATA) + "/games/jacksorbetter.json");
  std::stringstream text;
  text << in.rdbuf();
  const json maths = json::parse(text.str());
  namespace title = vp::jacksorbetter;
  for (int row = 1; row <= title::kRows; ++row) {
    const char* name = vp::lib::kRankArt[static_cast<std::size_t>(10 - row)].award_image;
    SCOPED_TRACE(name);
    ASSERT_TRUE(maths["pays"].contains(name)) << "the award picture names the maths' rank";
    for (int level = 1; level <= title::kLevels; ++level)
      EXPECT_EQ(
          maths["pays"][name][level - 1],
          title::kPays[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(level - 1)]);
  }
  EXPECT_EQ(maths["stake_per_level"], title::config()->bet.modifier);
  EXPECT_EQ(maths["levels"], title::kLevels);
}

}  // namespace
