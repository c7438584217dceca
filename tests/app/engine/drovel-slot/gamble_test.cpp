// The red-or-black gamble over the board-bonus scene: its rounds and their timings, the faces it
// reveals, its failures, Collect, the run's history and the hand-back to the scene.

#include "drovel_fixture.hpp"
#include "engine/drovel-slot/gamble/main.hpp"

namespace drovel_test {
namespace {

namespace gamble = app::engine::drovel_slot::gamble;

constexpr const char* kPath = "/the-red-and-the-black/play";
// The stake of the first round; right guesses double it to 80, 160 and so on.
constexpr std::int64_t kSpinWin = 40;

// The suit goes in twice, at the top and under the dealer, as the gamble can take it from either
// place. The win alone tells a right guess from a wrong one: 0 ends the run.
json round_reply(std::int64_t win, const char* suite = "h", std::int64_t credits = 1000) {
  return {{"code", "success"},
          {"win", win},
          {"suite", suite},
          {"dealer", {{"suite", suite}, {"index", 7}}},
          {"player", {{"credits", credits}}}};
}

class BoardGamble : public DrovelTest {
 protected:
  void SetUp() override {
    DrovelTest::SetUp();
    // The lambda supplies a losing round; tests push their own replies into `rounds` before they
    // choose a colour.
    net().route("POST", kPath, test_support::queued_replies(rounds, [] {
                  return http::Reply::answer(round_reply(0).dump());
                }));
  }
  // A winning spin, then the gamble opened over the scene.
  void spin_and_open() {
    enter();
    answer(results(1000, 0, kSpinWin));
    spin_to_end();
    open();
  }
  void open() {
    gamble::Params p;
    p.main = slot();
    // The handler counts its calls so that a test can tell one completion from two, then has the
    // scene take the gamble away.
    p.complete_handler = [this] {
      ++completed;
      slot()->gamble_game_remove();
    };
    ASSERT_TRUE(gamble::open(p, 0));
    advance(10);
    ASSERT_TRUE(g()) << dump();
  }
  // Null once the gamble has closed, so tests call this anew after time has passed and do not keep
  // the pointer.
  const gamble::Gamble* g() const { return gamble::running(); }
  void give(const json& reply) { rounds.push_back(http::Reply::answer(reply.dump())); }
  void choose_red() { tap(*g()->red->button); }
  std::string shown(const app::assets::gui::ShadowTextPtr& t) const {
    return t->text_default->text();
  }
  bool choices_enabled() const {
    return g()->red->button->enabled() && g()->black->button->enabled();
  }
  // The bodies come in the order sent, so back() is the latest round.
  std::vector<json> sent() {
    std::vector<json> out;
    for (const auto& r : net().requests_to(kPath)) out.push_back(json::parse(r.body));
    return out;
  }

  std::deque<http::Reply> rounds;
  int completed = 0;
};

TEST_F(BoardGamble, OpensOnTheSpinsWinWithTheCardFlickering) {
  spin_and_open();
  EXPECT_EQ(shown(g()->prompt), gamble::kPrompt);
  // The amount is the spin's win, and a right guess would double it: 40 and 80.
  EXPECT_EQ(shown(g()->amount), "40");
  EXPECT_EQ(shown(g()->to_win), "80");
  EXPECT_TRUE(g()->card->is_playing());
  EXPECT_EQ(g()->card->num_frames(), 2);
  EXPECT_EQ(g()->history.size(), 5u);
  // Frame 1 is what a history place shows while no card has been drawn for it.
  for (const auto& card : g()->history) EXPECT_EQ(card->sheet_frame(), 1);
  EXPECT_TRUE(choices_enabled());
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) {
    return o.source.ends_with("nightheist/gamble/image/background.png");
  }));
}

TEST_F(BoardGamble, AWrongFirstGuessClosesAfter1150MsOnNothing) {
  spin_and_open();
  give(round_reply(0, "s", 960));
  choose_red();
  advance(20);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0]["round"], 1);
  EXPECT_EQ(sent()[0]["choice"], "red");
  EXPECT_EQ(sent()[0]["id"], "dev-drovel");
  EXPECT_EQ(g()->card->sheet_frame(), 4);
  EXPECT_FALSE(g()->card->is_playing());
  EXPECT_EQ(gamble::previous_cards(), std::vector<int>({4}));
  // The first check is 1120 ms after the choice and the second 1180 ms, on either side of the 1150
  // ms pause.
  advance(1100);
  EXPECT_EQ(completed, 0);
  advance(60);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(slot()->gamble_win, 0);
  EXPECT_EQ(data->player.credits, 960);  // the last reply's player
  // The gamble outlives its completion for a moment; the extra 500 ms let it go, and show that the
  // handler is not called twice.
  advance(500);
  EXPECT_FALSE(g());
  EXPECT_FALSE(locked());
  EXPECT_TRUE(bar_enabled());
  EXPECT_EQ(completed, 1);
}

TEST_F(BoardGamble, ElevenRightGuessesEndAfter1150AndThen1500Ms) {
  spin_and_open();
  std::int64_t win = kSpinWin;
  // The win doubles in each of the 11 rounds, from 40 to 81920.
  for (int round = 1; round <= gamble::kRounds; ++round) {
    SCOPED_TRACE(round);
    win *= 2;
    // Even rounds choose black while the reply shows a diamond, yet they count as right: the
    // reply's win decides, not a comparison of suit and choice.
    give(round_reply(win, round % 2 ? "h" : "d"));
    ASSERT_TRUE(choices_enabled());
    tap(round % 2 ? *g()->red->button : *g()->black->button);
    advance(20);
    EXPECT_FALSE(choices_enabled());
    EXPECT_EQ(sent().back()["round"], round);
    EXPECT_EQ(sent().back()["choice"], round % 2 ? "red" : "black");
    // 20 and 1140 ms pass the 1150 ms pause by 10, so the next round's choices are open again at
    // the top of the loop.
    advance(1140);
    EXPECT_EQ(shown(g()->amount), std::to_string(win));
    EXPECT_EQ(shown(g()->to_win), std::to_string(2 * win));
  }
  EXPECT_EQ(g()->stage, gamble::Stage::FinalPause);
  EXPECT_FALSE(choices_enabled());
  // With those 10 ms the final pause stands at 1410 ms here and at 1530 ms after the next step, on
  // either side of 1500.
  advance(1400);
  EXPECT_EQ(completed, 0);
  advance(120);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(slot()->gamble_win, win);
  EXPECT_EQ(sent().size(), 11u);
  advance(500);
  EXPECT_FALSE(g());
  EXPECT_EQ(test_support::shown(*console().win_widget), std::to_string(win));
}

TEST_F(BoardGamble, EachFaceMatchesTheSuitSent) {
  struct Case {
    json reply;
    int frame;
  };
  // The last case has the suit under the dealer only and no player record, and must still be
  // taken.
  const std::vector<Case> cases = {
      {round_reply(80, "c"), 3},
      {round_reply(80, "s"), 4},
      {round_reply(80, "h"), 5},
      {round_reply(80, "d"), 6},
      {json{{"code", "success"}, {"win", 80}, {"dealer", {{"suite", "d"}, {"index", 2}}}}, 6},
  };
  spin_and_open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    give(c.reply);
    choose_red();
    advance(20);
    EXPECT_EQ(g()->card->sheet_frame(), c.frame);
    EXPECT_EQ(gamble::previous_cards().front(), c.frame);
    // The win of 80 keeps the run going, and this wait ends the pause so that the next case can
    // choose again.
    advance(1150);
  }
}

TEST_F(BoardGamble, AFailedRoundLeavesOnlyCollect) {
  // The last entry has a good win and suit but negative credits; the whole reply is refused, so
  // neither the win nor the player is taken from it.
  const std::vector<std::pair<const char*, http::Reply>> failures = {
      {"refused", http::Reply::refuse()},
      {"not success", http::Reply::answer(R"({"code":"error"})")},
      {"not JSON", http::Reply::answer("<html>")},
      {"a bad suite", http::Reply::answer(round_reply(80, "x").dump())},
      {"a text win", http::Reply::answer(R"({"code":"success","win":"80","suite":"h"})")},
      {"no suite", http::Reply::answer(R"({"code":"success","win":80})")},
      {"a bad player", http::Reply::answer(round_reply(80, "h", -5).dump())},
  };
  for (const auto& [what, reply] : failures) {
    SCOPED_TRACE(what);
    spin_and_open();
    const std::int64_t credits = data->player.credits;
    // Five copies make a repeated request meet the same failure; whatever is left over is cleared
    // at the end of the pass.
    for (int i = 0; i < 5; ++i) rounds.push_back(reply);
    choose_red();
    advance(8000);
    ASSERT_TRUE(g());
    EXPECT_EQ(g()->stage, gamble::Stage::Stuck);
    EXPECT_FALSE(choices_enabled());
    EXPECT_TRUE(g()->card->is_playing());
    EXPECT_TRUE(g()->collect->button->enabled());
    tap(*g()->collect->button);
    EXPECT_EQ(completed, 1);
    // An empty gamble_win means that no round was settled, which differs from 0, a lost gamble.
    // The spin's own win therefore stays on the console.
    EXPECT_FALSE(slot()->gamble_win);
    EXPECT_EQ(data->player.credits, credits);
    advance(500);
    EXPECT_FALSE(g());
    EXPECT_EQ(test_support::shown(*console().win_widget), std::to_string(kSpinWin));
    rounds.clear();
    completed = 0;
    // The scene is dropped and registered again so that the next failure starts from a fresh
    // entry.
    platform::scenes().drop_all();
    app::engine::drovel_slot::main::register_scene();
  }
}

TEST_F(BoardGamble, CollectBeforeAnyReplyDropsTheLateReply) {
  spin_and_open();
  // The reply is due 2000 ms after the request, and Collect comes at 100 ms, so the later wait of
  // 3000 ms runs well past its arrival.
  rounds.push_back(http::Reply::answer(round_reply(80, "h", 1040).dump()).after(2000));
  choose_red();
  advance(100);
  tap(*g()->collect->button);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(slot()->gamble_win);
  advance(3000);
  EXPECT_FALSE(g());
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(slot()->gamble_win);
  EXPECT_TRUE(gamble::previous_cards().empty());
  EXPECT_EQ(data->player.credits, 1000);
  EXPECT_EQ(test_support::shown(*console().win_widget), std::to_string(kSpinWin));
}

TEST_F(BoardGamble, CollectAfterRightGuessesHandsBackTheLastWin) {
  spin_and_open();
  give(round_reply(80, "h", 1040));
  choose_red();
  advance(1200);
  give(round_reply(160, "d", 1120));
  choose_red();
  // The second reply has been taken but its 1150 ms pause is still running, so Collect must
  // already hand back 160, not 80.
  advance(300);  // revealing
  tap(*g()->collect->button);
  EXPECT_EQ(slot()->gamble_win, 160);
  EXPECT_EQ(data->player.credits, 1120);
  // Long enough for the interrupted pause to have run out, which must not complete the gamble a
  // second time.
  advance(2000);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(g());
  EXPECT_EQ(test_support::shown(*console().win_widget), std::to_string(160));
}

TEST_F(BoardGamble, TheHistoryLastsTheRunAndKeepsTheNewestFive) {
  spin_and_open();
  const char* suites[] = {"c", "s", "h", "d", "c", "s", "h"};
  for (int i = 0; i < 3; ++i) {
    // Shifting doubles the win each round: 80, 160, 320, up to 5120 for the seventh.
    give(round_reply(80 << i, suites[i]));
    choose_red();
    advance(1200);
  }
  tap(*g()->collect->button);
  advance(500);
  open();
  // The newest card comes first: after c, s, h the places show 5, 4, 3, and the two unused ones
  // show 1.
  EXPECT_EQ(g()->history[0]->sheet_frame(), 5);
  EXPECT_EQ(g()->history[2]->sheet_frame(), 3);
  EXPECT_EQ(g()->history[3]->sheet_frame(), 1);
  for (int i = 3; i < 7; ++i) {
    give(round_reply(80 << i, suites[i]));
    choose_red();
    advance(1200);
  }
  // Seven cards were drawn over two openings. The newest five are h, s, c, d, h, so the first club
  // and spade have dropped out.
  EXPECT_EQ(gamble::previous_cards(), std::vector<int>({5, 4, 3, 6, 5}));
  for (std::size_t i = 0; i < gamble::kHistory; ++i)
    EXPECT_EQ(g()->history[i]->sheet_frame(), gamble::previous_cards()[i]);
}

TEST_F(BoardGamble, TheSlotsSoundsPlayAfterTheGamble) {
  spin_and_open();
  // A copy taken before the gamble ends, to compare with the list the scene holds afterwards.
  const auto sounds = slot()->config_ptr->audio.bet_list;
  give(round_reply(0, "c"));
  choose_red();
  advance(2000);
  ASSERT_FALSE(g());
  EXPECT_EQ(slot()->config_ptr->audio.bet_list, sounds);
  // Clears what the first spin and the gamble played, so the sounds checked below belong to the
  // next spin.
  platform::audio::clear_log();
  answer(results(1000));
  spin_to_end();
  EXPECT_FALSE(sounds_played().empty());
}

}  // namespace
}  // namespace drovel_test
