// The card gamble on an animated title's win: the deal and the verdict, the return of always
// picking the first card and collecting, the rounds in order with the balance after each, the
// stake a free-spin session leaves, and what is refused without touching anything.

#include <random>
#include <set>
#include <string>
#include <vector>

#include "devserver/catalogue.hpp"
#include "devserver/games/gamble.hpp"
#include "devserver/games/slot.hpp"
#include "slot_fixture.hpp"

namespace devserver::test {
namespace {

// These tests check the dealer-against-pick card rules directly, then play the two-step gamble
// through posted requests. A begin takes the whole standing win off the balance and shows the
// dealer's card; the pick reveals the four cards and pays double or nothing. Rounds therefore
// alternate begin and pick, and the balance drops to its base in between. Forced spins and deals
// fix the results, while snapshots taken just before a request show that a refusal changed
// nothing.
constexpr std::int64_t kMeadowslots = 3;
constexpr std::int64_t kGrimparty = 4;
constexpr const char* kBegin = "/gamble/begin";
constexpr const char* kRound = "/gamble/round";

// [SECTION] the deal and the verdict ------------------------------------------------------------

TEST(CardGambleServerDeck, EveryPairOfCardsReturnsExactlyFortyEightOfFiftyOne) {
  // Over every dealer's card and every other card of the deck, once each.
  std::int64_t paid = 0, wagered = 0, ties = 0;
  for (int d = 0; d < gamble::kDeckSize; ++d) {
    for (int p = 0; p < gamble::kDeckSize; ++p) {
      // The dealer's card has left the deck, so it can't be picked as well. That leaves 52 * 51 =
      // 2652 ordered pairs.
      if (p == d) continue;
      const gamble::Card dealer = gamble::deck_card(d), picked = gamble::deck_card(p);
      const std::int64_t win = gamble::judge_pick(dealer, picked, 1);
      EXPECT_TRUE(win == 0 || win == 2);
      if (dealer.index == picked.index) {
        EXPECT_EQ(win, 0) << "a tie loses";
        ++ties;
      }
      paid += win;
      wagered += 1;
    }
  }
  // Each dealer's card has three others of the same index, so 156 of the 2652 pairs tie.
  EXPECT_EQ(ties, 52 * 3);
  // Of the 2496 pairs that don't tie, half win and pay 2, so 2496 comes back for 2652 wagered.
  // Multiplying crosswise, 2496 * 51 = 2652 * 48 = 127296, keeps the check in whole numbers.
  EXPECT_EQ(paid * 51, wagered * 48);
}

TEST(CardGambleServerDeck, TheAceRanksAboveTheKingAndTheTwoLowest) {
  const gamble::Card ace{'s', 1}, king{'h', 13}, two{'c', 2};
  // The dealer's card is the first argument and the picked one the second. An ace picked against a
  // king turns a stake of 5 into 10, and the next line swaps them and loses.
  EXPECT_EQ(gamble::judge_pick(king, ace, 5), 10);
  EXPECT_EQ(gamble::judge_pick(ace, king, 5), 0);
  EXPECT_EQ(gamble::judge_pick(two, king, 5), 10);
  EXPECT_EQ(gamble::judge_pick(ace, two, 5), 0);
  EXPECT_EQ(gamble::card_rank(ace), 14);
}

TEST(CardGambleServerDeck, ADealIsFiveDifferentCardsOfOneDeck) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 2000; ++i) {
    const gamble::CardDeal d = gamble::deal_cards(random);
    // A set drops duplicates, so a card dealt twice, whether among the four or equal to the
    // dealer's, would leave fewer than five entries.
    std::set<std::pair<char, int>> seen{{d.dealer.suite, d.dealer.index}};
    for (const gamble::Card& c : d.cards) seen.insert({c.suite, c.index});
    ASSERT_EQ(seen.size(), 5u);
  }
}

TEST(CardGambleServerMaths, PickingCardOneAndCollectingReturnsFortyEightOfFiftyOne) {
  std::mt19937_64 random(2026);
  constexpr int kRounds = 1'000'000;
  std::int64_t paid = 0;
  for (int i = 0; i < kRounds; ++i) {
    const gamble::CardDeal d = gamble::deal_cards(random);
    // Choice 1 in a request is the card at position 0 here. Each deal is judged once with a stake
    // of 1, which stands for winning or losing one round and then stopping.
    paid += gamble::judge_pick(d.dealer, d.cards[0], 1);
  }
  const double ratio = static_cast<double>(paid) / kRounds;
  std::printf("card gamble, pick card 1 and collect: %.4f (48/51 = %.4f)\n", ratio, 48.0 / 51);
  // The target is about 0.9412. With payouts of 0 or 2 the mean of a million rounds strays by
  // about 0.001, so the tolerance leaves ample room, and the fixed seed repeats the stream.
  EXPECT_NEAR(ratio, 48.0 / 51, 0.005);
}

TEST(CardGambleServerMaths, BothAnimatedTitlesGambleTenRoundsAndOnlyMeadowslotsAfterFreeSpins) {
  const SlotMaths meadow = title_maths(Catalogue::builtin(), "meadowslots");
  const SlotMaths grim = title_maths(Catalogue::builtin(), "grimparty");
  EXPECT_EQ(meadow.gamble_rounds, 10);
  EXPECT_EQ(grim.gamble_rounds, 10);
  // This pair of flags is the setting behind the session test further down, where one title leaves
  // its total as a stake and the other leaves none.
  EXPECT_TRUE(meadow.gamble_after_freespins);
  EXPECT_FALSE(grim.gamble_after_freespins);
}

// [SECTION] the operations ----------------------------------------------------------------------

json card(const char* suite, int index) {
  // Each inner pair starts with a string, so the JSON library builds an object from the braces.
  // The function has to stand above the constants that call it while they are initialised.
  return {{"suite", suite}, {"index", index}};
}

class CardGambleServerTest : public SlotPlayTest {
 protected:
  // A paid spin of the title with a forced line win; returns its win.
  std::int64_t winning_spin(const std::string& d, std::int64_t title = kMeadowslots) {
    // Forcing comes first, so the spin below uses the line win. That spin costs 20 credits, the
    // amount later tests subtract for a play.
    force(d, {{"kind", "line"}});
    return spin(d, 1, 20, title)["results"]["win"];
  }
  // Queues the next deal: the dealer's card and the four to pick from.
  void force_deal(const std::string& d, const json& dealer, const json& cards) {
    // The deal is queued for the begin path, not for the pick, because all five cards are settled
    // when the round begins even though four of them are shown later.
    call("/_control/force",
         {{"id", d}, {"path", kBegin}, {"outcome", {{"dealer", dealer}, {"cards", cards}}}});
  }
  Reply begin(const std::string& d, std::int64_t round, const std::string& request_id = "") {
    const json body = {{"id", d}, {"round", round}};
    // With no id given, the request goes out without a chosen one. Tests pass an id only to send
    // the same request twice.
    return request_id.empty() ? post(kBegin, body) : post(kBegin, body, request_id);
  }
  Reply pick(const std::string& d, std::int64_t round, std::int64_t choice,
             const std::string& request_id = "") {
    // The choice counts from 1 to 4. It is sent as given, so a test can also post one outside that
    // range.
    const json body = {{"id", d}, {"round", round}, {"choice", choice}};
    return request_id.empty() ? post(kRound, body) : post(kRound, body, request_id);
  }
  std::int64_t credits(const std::string& d) { return player(d)["credits"]; }
  // A refused request: its code, and the database as it was.
  void expect_refused(const Reply& r, const char* code, const std::string& before) {
    // The caller has to take the snapshot right before the request and after any forcing or
    // spinning, or those changes would be blamed on the refusal.
    EXPECT_EQ(r.code(), code) << r.body;
    EXPECT_EQ(database_snapshot(), before);
  }
};

// A hand where card 1 beats the dealer's seven, card 2 ties it and cards 3 and 4 lose.
const json kSeven = card("h", 7);
const json kHand = {card("s", 1), card("d", 7), card("c", 2), card("s", 6)};

TEST_F(CardGambleServerTest, RoundsRunInOrderAndSettleTheBalanceAfterEachStep) {
  const std::string d = "card-rounds";
  player(d);
  const std::int64_t w = winning_spin(d);
  ASSERT_GT(w, 0);
  const std::int64_t base = credits(d) - w;  // the balance without the win

  enum class Kind { Begin, Pick, RedBlack };
  struct Step {
    const char* what;
    Kind kind;
    std::int64_t round;
    std::int64_t choice;     // of a pick
    bool forced;             // the deal is kSeven and kHand
    const char* code;        // "success" or the refusal
    std::int64_t balance;    // after the step, in wins over the base
    std::int64_t shown_win;  // of a pick, in wins
    const char* request_id;  // sent with this X-Request-Id, or ""
  };
  // The rows form one continuous game, so each relies on the state left by those before it. A
  // balance of 1 means the win is untouched, 0 means it is wagered and 2 means it has doubled. The
  // repeat with choice 3 would lose if it were judged again, so its unchanged win shows that the
  // stored result is used.
  std::vector<Step> steps = {
      {"a pick before any begin", Kind::Pick, 1, 1, false, "wrong_round", 1, 0, ""},
      {"a begin out of order", Kind::Begin, 2, 0, false, "wrong_round", 1, 0, ""},
      {"round 1 begins with the stake", Kind::Begin, 1, 0, true, "success", 0, 0, "begin-1"},
      {"resent: answered, not dealt again", Kind::Begin, 1, 0, false, "success", 0, 0, "begin-1"},
      {"a repeat gets its stored reply", Kind::Begin, 1, 0, false, "success", 0, 0, ""},
      {"choice 5", Kind::Pick, 1, 5, false, "invalid_request", 0, 0, ""},
      {"a pick of the wrong round", Kind::Pick, 2, 1, false, "wrong_round", 0, 0, ""},
      {"the next begin before the pick", Kind::Begin, 2, 0, false, "wrong_round", 0, 0, ""},
      {"red or black on the begun round", Kind::RedBlack, 1, 0, false, "wrong_round", 0, 0, ""},
      {"the ace beats the seven", Kind::Pick, 1, 1, false, "success", 2, 2, "pick-1"},
      {"resent pick", Kind::Pick, 1, 1, false, "success", 2, 2, "pick-1"},
      {"a repeat with another choice", Kind::Pick, 1, 3, false, "success", 2, 2, ""},
  };
  // Rounds 2 to 10 won with card 1, each wagering the last win.
  for (std::int64_t r = 2; r <= 10; ++r) {
    // Each begin brings the balance down to the base, because the whole of the last win is
    // wagered.
    steps.push_back({"begin", Kind::Begin, r, 0, true, "success", 0, 0, ""});
    // Shifting 2 by one less than the round gives the win in stakes: 4 after round 2, and 2 << 9 =
    // 1024 after round 10.
    steps.push_back({"won", Kind::Pick, r, 1, false, "success", std::int64_t{2} << (r - 1),
                     std::int64_t{2} << (r - 1), ""});
  }
  // The tenth win stays in the balance when an eleventh round is refused, so 1024 is expected here
  // and in the row after it.
  steps.push_back({"round 11", Kind::Begin, 11, 0, false, "wrong_round", 1024, 0, ""});
  steps.push_back(
      {"round 1 again after the end", Kind::Begin, 1, 0, false, "wrong_round", 1024, 0, ""});

  json last_begin, last_pick;
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.what) + " (round " + std::to_string(s.round) + ")");
    // Only rows that really deal queue a hand. This happens before the snapshots, so it isn't
    // taken for a change made by the request.
    if (s.forced) force_deal(d, kSeven, kHand);
    const std::string before = database_snapshot();
    // A refusal must match the full snapshot, while a repeat is compared without credit moves, so
    // the two need separate copies.
    const std::string before_moves = snapshot_without_credit_moves();
    const Reply reply = s.kind == Kind::Begin ? begin(d, s.round, s.request_id)
                        : s.kind == Kind::Pick
                            ? pick(d, s.round, s.choice, s.request_id)
                            : post("/the-red-and-the-black/play",
                                   {{"id", d}, {"round", s.round}, {"choice", "red"}});
    // The label's opening words decide whether a row is checked as a repeat, so a new row that
    // expects a stored reply must begin in one of these two ways.
    const bool repeat =
        std::string(s.what).starts_with("resent") || std::string(s.what).starts_with("a repeat");
    if (s.code != std::string("success")) {
      expect_refused(reply, s.code, before);
      // Choice 5 is a malformed value and gets 400. The other refusals are well formed but come at
      // the wrong moment and get 409; rows without a pick hold choice 0.
      EXPECT_EQ(reply.status, s.choice == 5 ? 400 : 409);
    } else if (repeat) {
      EXPECT_EQ(reply.code(), "success") << reply.body;
      // Begins and picks are remembered apart, since a repeated begin must return the begin's
      // reply and not that of the latest request.
      EXPECT_EQ(reply.data, s.kind == Kind::Begin ? last_begin : last_pick);
      EXPECT_EQ(snapshot_without_credit_moves(), before_moves) << "a repeat moves nothing";
    } else if (s.kind == Kind::Begin) {
      ASSERT_EQ(reply.code(), "success") << reply.body;
      // From round 2 on the wager is the previous win: round 3 stakes 4 wins, the amount round 2
      // paid.
      EXPECT_EQ(reply.data["wager"], s.round == 1 ? w : w * (std::int64_t{1} << (s.round - 1)));
      EXPECT_EQ(reply.data["dealer"], kSeven);
      EXPECT_FALSE(reply.data.contains("cards")) << "the four stay hidden until the pick";
      expect_full_player(reply.data["player"]);
      last_begin = reply.data;
    } else {
      ASSERT_EQ(reply.code(), "success") << reply.body;
      EXPECT_EQ(reply.data["cards"], kHand);
      EXPECT_EQ(reply.data["win"], w * s.shown_win);
      expect_full_player(reply.data["player"]);
      last_pick = reply.data;
    }
    EXPECT_EQ(credits(d), base + w * s.balance);
    // Replies kept from earlier are included: nothing has moved since they were stored, so the
    // balance inside them must still equal a fresh read.
    if (reply.data.contains("player") && reply.code() == "success") {
      EXPECT_EQ(reply.data["player"]["credits"], credits(d));
    }
  }
}

TEST_F(CardGambleServerTest, ATieOrALowerCardLosesAndEndsTheGamble) {
  // Choice 2 ties the seven, and 3 and 4 are lower. Each gets its own device name, so one lost
  // gamble can't affect the next.
  for (const std::int64_t choice : {2, 3, 4}) {
    const std::string d = "card-lose-" + std::to_string(choice);
    SCOPED_TRACE(d);
    player(d);
    const std::int64_t w = winning_spin(d);
    const std::int64_t base = credits(d) - w;
    force_deal(d, kSeven, kHand);
    ASSERT_EQ(begin(d, 1).code(), "success");
    const Reply lost = pick(d, 1, choice);
    ASSERT_EQ(lost.code(), "success") << lost.body;
    EXPECT_EQ(lost.data["win"], 0);
    EXPECT_EQ(credits(d), base);
    // Taken after the loss has been settled, so it isolates the attempt to begin round 2.
    const std::string before = database_snapshot();
    expect_refused(begin(d, 2), "wrong_round", before);
  }
}

TEST_F(CardGambleServerTest, ABegunRoundWithoutItsPickIsGivenBackAtTheNextPlay) {
  const std::string d = "card-give-back";
  player(d);
  const std::int64_t w = winning_spin(d);
  const std::int64_t with_win = credits(d);
  // No deal is forced, because nobody picks and the cards can't matter.
  ASSERT_EQ(begin(d, 1).code(), "success");
  EXPECT_EQ(credits(d), with_win - w);
  // A spin that wins nothing leaves only the returned wager, the cost of the play and any level
  // credits to explain the new balance.
  force(d, {{"kind", "none"}});
  const json results = spin(d, 1, 20, kMeadowslots)["results"];
  ASSERT_EQ(results["win"], 0);
  // With 1000 credits of which 50 were won, the begin leaves 950. The next play returns 50 and
  // costs 20, giving 980 plus whatever a level brings.
  EXPECT_EQ(credits(d), with_win - 20 + level_credits(results))
      << "the wager came back with the next play";
  EXPECT_EQ(results["player"]["credits"], credits(d));
  const std::string before = database_snapshot();
  // The wager is back as plain credits and is no longer a stake, so neither a new begin nor the
  // late pick can use it.
  expect_refused(begin(d, 1), "no_stake", before);
  expect_refused(pick(d, 1, 1), "no_stake", before);
}

TEST_F(CardGambleServerTest, APlayedRoundIsNotGivenBackAgain) {
  const std::string d = "card-played";
  player(d);
  const std::int64_t w = winning_spin(d);
  const std::int64_t base = credits(d) - w;
  force_deal(d, kSeven, kHand);
  ASSERT_EQ(begin(d, 1).code(), "success");
  ASSERT_EQ(pick(d, 1, 1).data["win"], 2 * w);
  force(d, {{"kind", "none"}});
  const json results = spin(d, 1, 20, kMeadowslots)["results"];
  // The round was settled by its pick, so the play only costs 20. Returning the wager again would
  // show up as one extra w.
  EXPECT_EQ(credits(d), base + 2 * w - 20 + level_credits(results));
}

TEST_F(CardGambleServerTest, AMeadowslotsSessionLeavesItsTotalAsTheStakeAndGrimpartyNone) {
  struct Title {
    const char* name;
    std::int64_t id;
    std::int64_t lines;
    bool stake;
  };
  // The titles are played with different line counts, 20 and 10, so those are kept in the row
  // along with the expected result.
  for (const Title& t :
       {Title{"meadowslots", kMeadowslots, 20, true}, Title{"grimparty", kGrimparty, 10, false}}) {
    SCOPED_TRACE(t.name);
    const std::string d = std::string("card-session-") + t.name;
    player(d);
    force(d, {{"kind", "freespin_begin"}});
    ASSERT_EQ(spin(d, 1, t.lines, t.id)["results"]["freespin_session"], 2);
    // A win inside the session is forced so that the total can't be zero. Without it there would
    // be nothing to tell a refused stake from an empty one.
    force(d, {{"kind", "line"}});
    ASSERT_GT(spin(d, 1, t.lines, t.id)["results"]["win"], 0);
    force(d, {{"kind", "freespin_end"}});
    const json end = spin(d, 1, t.lines, t.id)["results"];
    ASSERT_EQ(end["freespin_session"], 4);
    // The total is read from the spin that ends the session, and the balance below only after
    // that, so taking the wager can be measured alone.
    const std::int64_t total = end["freespin_win"];
    ASSERT_GT(total, 0);
    const std::int64_t after = credits(d);
    if (t.stake) {
      const Reply r = begin(d, 1);
      ASSERT_EQ(r.code(), "success") << r.body;
      EXPECT_EQ(r.data["wager"], total);
      EXPECT_EQ(credits(d), after - total);
    } else {
      const std::string before = database_snapshot();
      expect_refused(begin(d, 1), "no_stake", before);
      EXPECT_EQ(credits(d), after);
    }
  }
}

TEST_F(CardGambleServerTest, NoStakeIsRefusedAndTouchesNothing) {
  player("card-none");
  const std::string before = database_snapshot();
  expect_refused(begin("card-none", 1), "no_stake", before);
  // Both refusals are compared with the same snapshot, so neither the begin nor the pick may have
  // left a trace.
  expect_refused(pick("card-none", 1, 1), "no_stake", before);
}

TEST_F(CardGambleServerTest, BadForcedDealsAreRefusedWhenQueued) {
  player("card-force");
  // Each entry has one fault: a missing half, a bad suite or index, three or five cards, or
  // something that is no list. Two entries hold the same card twice, once among the four and once
  // matching the dealer's, which a single deck can't deal.
  const std::vector<json> bad = {
      {{"cards", kHand}},
      {{"dealer", kSeven}},
      {{"dealer", card("x", 7)}, {"cards", kHand}},
      {{"dealer", card("h", 14)}, {"cards", kHand}},
      {{"dealer", kSeven}, {"cards", {card("s", 1), card("d", 7), card("c", 2)}}},
      {{"dealer", kSeven},
       {"cards", {card("s", 1), card("d", 7), card("c", 2), card("s", 6), card("s", 9)}}},
      {{"dealer", kSeven}, {"cards", {card("s", 1), card("s", 1), card("c", 2), card("s", 6)}}},
      {{"dealer", kSeven}, {"cards", {card("h", 7), card("d", 7), card("c", 2), card("s", 6)}}},
      {{"dealer", kSeven}, {"cards", {card("s", 1), card("d", 0), card("c", 2), card("s", 6)}}},
      {{"dealer", kSeven}, {"cards", "four"}},
  };
  for (const json& outcome : bad) {
    SCOPED_TRACE(outcome.dump());
    const Reply r =
        post("/_control/force", {{"id", "card-force"}, {"path", kBegin}, {"outcome", outcome}});
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.code(), "invalid_request");
  }
  // The good hand passes with the same player and path, so the refusals above depend on the
  // outcome only.
  EXPECT_EQ(post("/_control/force", {{"id", "card-force"},
                                     {"path", kBegin},
                                     {"outcome", {{"dealer", kSeven}, {"cards", kHand}}}})
                .status,
            200);
}

}  // namespace
}  // namespace devserver::test
