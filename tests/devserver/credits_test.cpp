// No credit is lost or invented: every operation that credits or debits moves a player's credits
// and gems by exactly its stake, its win and what it paid besides, and the reply's player is the
// one record the request left in the database.

#include <functional>
#include <set>

#include "devserver/catalogue.hpp"
#include "devserver/operations.hpp"
#include "slot_fixture.hpp"

namespace devserver::test {
namespace {

// What one request moves, for credits or for gems.
struct Parts {
  // The three amounts are held as positive numbers. The test subtracts the stake and adds the
  // other two, so a debit goes in stake and never as a negative win.
  std::int64_t stake = 0;    // taken by this request
  std::int64_t win = 0;      // the request's own win or award
  std::int64_t besides = 0;  // paid beside it: level and gem awards, a double-up left standing
  // Joins what the reply states with what the set-up knows. An amount may stand on one of those
  // two sides only: put on both, it is counted twice and the case fails.
  Parts operator+(const Parts& o) const {
    return {stake + o.stake, win + o.win, besides + o.besides};
  }
};

// Cases fill this as an aggregate, credits first and gems second, each in the order stake, win,
// besides. So {{100, 0, 0}, {}} is a debit of 100 credits and no change in gems.
struct Ledger {
  Parts credits;
  Parts gems;
  Ledger operator+(const Ledger& o) const { return {credits + o.credits, gems + o.gems}; }
};

// A request made ready on a fresh device: its body, and what its set-up knows it moves.
struct Prepared {
  // Sent by the test and not by the set-up, because the starting balance is read between the two.
  json body;
  // Holds the amounts the case's reader does not take from the reply. It stays empty where the
  // reply tells the whole story.
  Ledger known;
};

// The test runs one of these in a fixed order: prepare, read the balance, call path with the
// prepared body, then read the reply. What prepare itself wins or loses therefore does not count.
struct Crediting {
  // Shown in the failure trace to tell apart cases that share a path.
  const char* what;
  // Also matched as text against the operation table at the end of the test, so it must be spelled
  // just as the operation's own path.
  const char* path;
  std::function<Prepared(const std::string& device)> prepare;
  std::function<Ledger(const json& reply)> read;  // what the reply says it moved
};

const Catalogue& catalogue() {
  return Catalogue::builtin();
}

// What the double-up pays for a stake after `correct` right guesses of four.
std::int64_t stood(std::int64_t stake, std::int64_t correct) {
  // Each right guess adds a quarter of the stake: 1000 after one right guess is 1000 * 5 / 4 =
  // 1250, and four right guesses double it. Multiplying before dividing keeps the quarters; the
  // integer division then drops any fraction, so 5 after one guess is 6.
  return stake * (4 + correct) / 4;
}

// A slot round's parts: its stake unless it was a free spin, its win, and its awards.
Ledger slot_round(const json& reply) {
  const json& results = reply["results"];
  const int session = results["freespin_session"];
  // In these session states the round is expected to cost nothing, so its bet must not be counted
  // as a debit.
  const bool free = session == 1 || session == 3 || session == 4;
  Ledger l;
  l.credits.stake = free ? 0 : results["bet"].get<std::int64_t>();
  l.credits.win = results["win"];
  for (const auto& award : results["awards"]) {
    // An award may hold credits, gems or both, and a missing key counts as zero. The default is a
    // 64-bit zero because value() returns the type of its default; a plain 0 would read the amount
    // as an int.
    l.credits.besides += award.value("credits", std::int64_t{0});
    l.gems.besides += award.value("gems", std::int64_t{0});
  }
  return l;
}

// A video-poker request's parts: a deal's stake, or a draw's win and awards.
Ledger poker_round(const json& reply) {
  const json& result = reply["jacksorbetter_result"];
  Ledger l;
  // A deal returns before win and awards are looked at. If it also settles an older hand, that
  // payment has to come from the case's known part. Any other status is read as a draw, which has
  // no stake because its deal already took it.
  if (result["status"] == "deal") {
    l.credits.stake = result["bet"];
    return l;
  }
  l.credits.win = result["win"];
  for (const auto& award : result["awards"]) {
    l.credits.besides += award.value("credits", std::int64_t{0});
    l.gems.besides += award.value("gems", std::int64_t{0});
  }
  return l;
}

// A keno round's parts: its stake, its win and its awards.
Ledger keno_round(const json& reply) {
  const json& result = reply["keno_result"];
  Ledger l;
  // Keno is staked and settled by one request, so a single reply gives both the debit and the
  // credit.
  l.credits.stake = result["bet"];
  l.credits.win = result["win"];
  for (const auto& award : result["awards"]) {
    l.credits.besides += award.value("credits", std::int64_t{0});
    l.gems.besides += award.value("gems", std::int64_t{0});
  }
  return l;
}

// Reader for cases whose whole movement is fixed by the set-up. With an empty known part as well,
// the case demands that the balance does not move at all.
Ledger nothing(const json&) {
  return {};
}

class CreditsTest : public SlotPlayTest {
 protected:
  // A member function because the set-ups use the fixture's own helpers, such as force, call, spin
  // and player.
  std::vector<Crediting> cases();

  json slot_body(const std::string& d) {
    return {{"id", d}, {"id_game", kBayrunner}, {"line_bet", 1}, {"lines", 25}};
  }
  // The level is sent as the bet index. A draw also needs held_indexes, which the case adds
  // itself.
  json poker_body(const std::string& d, const char* action, int level) {
    return {{"id", d}, {"id_game", 12}, {"action", action}, {"bet_index", level}};
  }
  // A pair of jacks.
  static json poker_cards() {
    json cards = json::array();
    // Besides the pair, the indexes 2, 5 and 8 and the mixed suites make no better hand. The first
    // entry names its type so that the element type of the list can be deduced for the others.
    for (const auto& [suite, index] : {std::pair{"h", 11}, {"s", 11}, {"c", 2}, {"d", 5}, {"h", 8}})
      cards.push_back({{"suite", suite}, {"index", index}});
    return cards;
  }
  // The card and choice are the same for all guesses. Cases that need a certain result script the
  // verdicts beforehand; the others read the verdict from the reply.
  json guess(const std::string& d, int round) {
    return {{"id", d}, {"index", 7}, {"choice", 1}, {"round", round}};
  }
  // A forced big win, a first guess on it that debits it and is judged, and a second forced big
  // win: what the left double-up stood at is paid by the second spin. Returns that pay and the
  // second win, which is the stake left standing.
  std::pair<std::int64_t, std::int64_t> big_win_left_for_a_big_win(const std::string& d) {
    // The order matters: the first win must exist before it can be guessed on, and the guess must
    // come before the second spin, which would otherwise find no double-up in play.
    force(d, {{"kind", "bigwin"}});
    const std::int64_t first = spin(d)["results"]["win"];
    // No verdict is scripted here, so the guess may go either way and the result is taken from the
    // reply.
    const int verdict = call("/hilo_round", guess(d, 1))["hilo_result"];
    force(d, {{"kind", "bigwin"}});
    const std::int64_t second = spin(d)["results"]["win"];
    // The verdict works as a factor: a first win of 1000 gives 1250 for a verdict of 1 and 0 for a
    // verdict of 0.
    return {stood(first, 1) * verdict, second};
  }
};

std::vector<Crediting> CreditsTest::cases() {
  // The set-ups run after this function has returned, so what they capture by reference must
  // outlive it. A local value declared here and captured that way would be gone by then.
  const Rules& rules = catalogue().rules();
  return {
      {"a drawn spin", "/slot_play",
       [&](const std::string& d) {
         return Prepared{slot_body(d), {}};
       },
       slot_round},
      {"a forced big win with a level and gems", "/slot_play",
       [&](const std::string& d) {
         // The level and the gems make the reply carry awards, so the besides part is tested for
         // both credits and gems.
         force(d, {{"kind", "bigwin"}, {"level_up", true}, {"gems", 3}});
         return Prepared{slot_body(d), {}};
       },
       slot_round},
      {"a free spin", "/slot_play",
       [&](const std::string& d) {
         force(d, {{"kind", "freespin_begin"}});
         // The spin that opens the session is played in the set-up, which keeps its stake and win
         // out of the measured change. The next spin is the free one, and it is expected to take
         // no stake.
         spin(d);
         force(d, {{"kind", "line"}});
         return Prepared{slot_body(d), {}};
       },
       slot_round},
      {"a spin after a double-up left mid-game", "/slot_play",
       [&](const std::string& d) {
         // A stake of 1000 with one right guess stands at 1250. The measured spin pays that beside
         // its own result, and the slot reader does not see it in the win, so it is given as
         // known.
         call("/_control/hilo", {{"id", d}, {"stake", 1000}, {"verdicts", {1}}});
         call("/hilo_round", guess(d, 1));
         force(d, {{"kind", "none"}});
         return Prepared{slot_body(d), {{0, 0, stood(1000, 1)}, {}}};
       },
       slot_round},
      {"a big win after a double-up left on a big win", "/slot_play",
       [&](const std::string& d) {
         force(d, {{"kind", "bigwin"}});
         const std::int64_t first = spin(d)["results"]["win"];
         const int verdict = call("/hilo_round", guess(d, 1))["hilo_result"];
         // The second big win is only forced here and not spun, because that spin is the request
         // being measured. This is why the shared helper, which plays both spins, does not fit
         // this case.
         force(d, {{"kind", "bigwin"}});
         return Prepared{slot_body(d), {{0, 0, stood(first, 1) * verdict}, {}}};
       },
       slot_round},
      {"a video-poker deal", "/jacksorbetter_play",
       [&](const std::string& d) {
         return Prepared{poker_body(d, "deal", 3), {}};
       },
       poker_round},
      {"a video-poker draw with a level and gems", "/jacksorbetter_play",
       [&](const std::string& d) {
         call("/_control/force",
              {{"id", d},
               {"path", "/jacksorbetter_play"},
               {"outcome", {{"cards", poker_cards()}, {"level_up", true}, {"gems", 2}}}});
         // The deal belongs to the set-up, so its stake is gone before the balance is read and
         // only the draw's win and awards are left to count.
         call("/jacksorbetter_play", poker_body(d, "deal", 2));
         json body = poker_body(d, "draw", 2);
         // Holding all five positions, counted from 1, keeps the forced pair whatever else would
         // be drawn.
         body["held_indexes"] = {1, 2, 3, 4, 5};
         return Prepared{body, {}};
       },
       poker_round},
      {"a video-poker deal over an undrawn pair of jacks", "/jacksorbetter_play",
       [&](const std::string& d) {
         call(
             "/_control/force",
             {{"id", d}, {"path", "/jacksorbetter_play"}, {"outcome", {{"cards", poker_cards()}}}});
         call("/jacksorbetter_play", poker_body(d, "deal", 4));
         // The new deal at level 1 takes its own stake, which the reader finds, and settles the
         // pair left from level 4. The 400 is the old hand's pay and does not depend on the new
         // bet.
         return Prepared{poker_body(d, "deal", 1), {{0, 0, 400}, {}}};
       },
       poker_round},
      {"a bingo game and its extra ball", "/bingo_latin_play",
       [&](const std::string& d) {
         json b = {{"id", d}, {"id_game", 13}, {"action", "game"}, {"bet_index", 1}};
         // The game must be opened and played before an extra ball can be asked for. These two
         // calls move credits of their own, but only the extra ball's bet, win and awards are
         // measured.
         call("/bingo_latin_play", b);
         b["action"] = "play";
         call("/bingo_latin_play", b);
         b["action"] = "play_extraball";
         return Prepared{b, {}};
       },
       [](const json& reply) {
         const json& result = reply["bingo_result"];
         Ledger l;
         l.credits.stake = result["bet"];
         l.credits.win = result["win"];
         for (const auto& award : result["awards"]) {
           l.credits.besides += award.value("credits", std::int64_t{0});
           l.gems.besides += award.value("gems", std::int64_t{0});
         }
         return l;
       }},
      {"a drawn keno play", "/keno_play",
       [&](const std::string& d) {
         return Prepared{{{"id", d}, {"id_game", 9}, {"bet_index", 2}, {"pick_list", {3, 7, 59}}},
                         {}};
       },
       keno_round},
      {"a forced keno split win with a level and gems", "/keno_play",
       [&](const std::string& d) {
         json balls = json::array();
         // The balls are 1 to 20 while the picks below are 71 and 72, so no pick is among the
         // balls.
         for (int n = 1; n <= 20; ++n) balls.push_back(n);
         call("/_control/force",
              {{"id", d},
               {"path", "/keno_play"},
               {"outcome", {{"balls", balls}, {"level_up", true}, {"gems", 3}}}});
         return Prepared{{{"id", d}, {"id_game", 10}, {"bet_index", 1}, {"pick_list", {71, 72}}},
                         {}};
       },
       keno_round},
      {"a board-bonus spin with its board", "/drovel_slot_play",
       [&](const std::string& d) {
         // The whole board, a robber's move and a cop's move that ends it, is scripted in the
         // outcome of one spin. The slot reader can then take the stake, win and awards from a
         // single reply.
         call("/_control/force",
              {{"id", d},
               {"path", "/drovel_slot_play"},
               {"outcome",
                {{"kind", "board"},
                 {"symbol_count", 3},
                 {"play_list",
                  {{{"character", "robber"}, {"roll", 4}},
                   {{"character", "cop"}, {"roll", 1}, {"result", "busted"}}}}}}});
         return Prepared{json{{"id", d}, {"id_game", 6}, {"line_bet", 1}, {"lines", 20}}, {}};
       },
       slot_round},
      {"a right red-or-black round on a board-bonus win", "/the-red-and-the-black/play",
       [&](const std::string& d) {
         call("/_control/force",
              {{"id", d}, {"path", "/drovel_slot_play"}, {"outcome", {{"kind", "line"}}}});
         // The win is kept because it is the stake of the round that follows, and the reader takes
         // only the win from that round's reply.
         const std::int64_t win =
             call("/drovel_slot_play",
                  {{"id", d}, {"id_game", 6}, {"line_bet", 1}, {"lines", 20}})["results"]["win"];
         call("/_control/force", {{"id", d},
                                  {"path", "/the-red-and-the-black/play"},
                                  {"outcome", {{"suite", "h"}, {"index", 4}}}});
         // The forced card is a heart, so red is right. The round is expected to take the spin's
         // win and pay the win it reports.
         return Prepared{{{"id", d}, {"round", 1}, {"choice", "red"}}, {{win, 0, 0}, {}}};
       },
       [](const json& reply) {
         Ledger l;
         l.credits.win = reply["win"];
         return l;
       }},
      {"a card gamble's first round takes the stake", "/gamble/begin",
       [&](const std::string& d) {
         call("/_control/force",
              {{"id", d}, {"path", "/slot_play"}, {"outcome", {{"kind", "line"}}}});
         // The gamble needs a win to play for, so a line win is made first. Its own stake and win
         // fall before the starting balance.
         call("/slot_play", {{"id", d}, {"id_game", 3}, {"line_bet", 1}, {"lines", 20}});
         return Prepared{{{"id", d}, {"round", 1}}, {}};
       },
       [](const json& reply) {
         Ledger l;
         l.credits.stake = reply["wager"];
         return l;
       }},
      {"a right pick of the card gamble", "/gamble/round",
       [&](const std::string& d) {
         call("/_control/force",
              {{"id", d}, {"path", "/slot_play"}, {"outcome", {{"kind", "line"}}}});
         call("/slot_play", {{"id", d}, {"id_game", 3}, {"line_bet", 1}, {"lines", 20}});
         json cards = json::array();
         for (const int index : {1, 3, 4, 5}) cards.push_back({{"suite", "s"}, {"index", index}});
         // The cards are forced on the begin path, not on the round path, so this must come before
         // the begin call below.
         call("/_control/force",
              {{"id", d},
               {"path", "/gamble/begin"},
               {"outcome", {{"dealer", {{"suite", "h"}, {"index", 9}}}, {"cards", cards}}}});
         // Beginning takes the wager, as the case before this one checks. Done here, it leaves the
         // pick with a win and no debit.
         call("/gamble/begin", {{"id", d}, {"round", 1}});
         return Prepared{{{"id", d}, {"round", 1}, {"choice", 1}}, {}};
       },
       [](const json& reply) {
         Ledger l;
         l.credits.win = reply["win"];
         return l;
       }},
      {"the first guess takes the stake", "/hilo_round",
       [&](const std::string& d) {
         call("/_control/hilo", {{"id", d}, {"stake", 100}, {"verdicts", {1}}});
         // The guess is right, yet only the debit of 100 is expected: what it wins stays in the
         // double-up until it is completed or left.
         return Prepared{guess(d, 1), {{100, 0, 0}, {}}};
       },
       nothing},
      {"the first guess on the big win a big win left standing", "/hilo_round",
       [&](const std::string& d) {
         // Just the second win is needed. What the first double-up paid was credited by the second
         // spin, before the starting balance is read.
         const std::int64_t standing = big_win_left_for_a_big_win(d).second;
         return Prepared{guess(d, 1), {{standing, 0, 0}, {}}};
       },
       nothing},
      {"a later guess takes nothing", "/hilo_round",
       [&](const std::string& d) {
         call("/_control/hilo", {{"id", d}, {"stake", 100}, {"verdicts", {1, 1}}});
         call("/hilo_round", guess(d, 1));
         // The stake went with round 1, so a right second guess must leave both balances as they
         // were.
         return Prepared{guess(d, 2), {}};
       },
       nothing},
      {"completing after two right guesses", "/hilo_complete",
       [&](const std::string& d) {
         call("/_control/hilo", {{"id", d}, {"stake", 100}, {"verdicts", {1, 1}}});
         call("/hilo_round", guess(d, 1));
         // Both guesses are made in the set-up and the first has already taken the 100. Completing
         // is therefore a pure credit of the amount the reply names.
         call("/hilo_round", guess(d, 2));
         return Prepared{{{"id", d}, {"round", 3}}, {}};
       },
       [](const json& r) {
         return Ledger{{0, r["hilo_win"], 0}, {}};
       }},
      {"completing before any guess", "/hilo_complete",
       [&](const std::string& d) {
         call("/_control/hilo", {{"id", d}, {"stake", 100}});
         // With no guess made, the stake has not been taken yet. Completing takes it and pays the
         // reported win in one request, so both sides are counted: a win of 100 would leave the
         // balance unchanged.
         return Prepared{{{"id", d}, {"round", 0}}, {{100, 0, 0}, {}}};
       },
       [](const json& r) {
         return Ledger{{0, r["hilo_win"], 0}, {}};
       }},
      {"completing the double-up a big win left standing", "/hilo_complete",
       [&](const std::string& d) {
         const std::int64_t standing = big_win_left_for_a_big_win(d).second;
         // As with the scripted stake above, the untouched big win is taken and paid back within
         // this one request.
         return Prepared{{{"id", d}, {"round", 0}}, {{standing, 0, 0}, {}}};
       },
       [](const json& r) {
         return Ledger{{0, r["hilo_win"], 0}, {}};
       }},
      {"sharing an ended session", "/player_share",
       [&](const std::string& d) {
         call("/_control/freespin_session", {{"id", d}, {"total_win", 40}, {"freespin_count", 5}});
         // The share is expected to pay the session's total win of 40; the count of five spins
         // does not enter into it.
         return Prepared{{{"id", d}, {"share_type", "facebook_reward"}}, {{0, 40, 0}, {}}};
       },
       nothing},
      {"an e-mail with its award", "/player_email",
       [&](const std::string& d) {
         const Award award = catalogue().email_award();
         // The award comes from the catalogue and not from the reply, so a server that paid
         // another amount and reported it faithfully would still fail.
         return Prepared{{{"id", d},
                          {"email", "ana@example.org"},
                          {"email_opt_out", false},
                          {"award_key", guard_.email_award_key}},
                         {{0, award.credits, 0}, {0, award.gems, 0}}};
       },
       nothing},
      {"a welcome code", "/welcome_reward",
       [&](const std::string& d) {
         return Prepared{{{"id", d}, {"reward_code", "WELCOME"}}, {}};
       },
       [](const json& r) {
         const json& award = r["welcome_award"];
         return Ledger{{0, award["credit_award"], 0}, {0, award["gem_award"], 0}};
       }},
      {"the daily bonus", "/bonus_collect",
       [&](const std::string& d) {
         return Prepared{{{"id", d}}, {}};
       },
       [](const json& r) {
         return Ledger{{0, r["credit"], 0}, {0, r["gem"], 0}};
       }},
      {"an earned achievement", "/achievement_collect",
       [&](const std::string& d) {
         player(d);  // joining earns achievement 1
         // The lookup is dereferenced unchecked, so achievement 1 has to stay in the catalogue.
         const json& a = *catalogue().find_achievement(1);
         return Prepared{{{"id", d}, {"id_achievement", 1}},
                         {{0, a["credit_award"], 0}, {0, a["gem_award"], 0}}};
       },
       nothing},
      {"a recruit's friend code", "/friend_add",
       [&](const std::string& d) {
         // The code belongs to a second player, made under its own device name. Only the recruit's
         // balance is checked by this case.
         const json owner = player(d + "-owner");
         return Prepared{{{"id", d}, {"code", owner["code"]}, {"abe8dade", guard_.friend_check}},
                         {{0, rules.recruit_credit, 0}, {}}};
       },
       nothing},
      {"a purchase", "/purchase_complete",
       [&](const std::string& d) {
         const json& product = *catalogue().find_product("google", "package_2");
         // The order name is built from the device, so it differs from that of any other player.
         return Prepared{purchase_request(guard_, d, "google", "package_2", "GPA." + d),
                         {{0, product["credit"], 0}, {0, product["gem"], 0}}};
       },
       nothing},
      {"a gift card", "/reward_redeem",
       [&](const std::string& d) {
         // The gems are set before the balance is read, so they are not part of the change. They
         // must cover the cost of the gift card, which is the one debit of gems among these cases.
         set_player(d, {{"gems", 1000}});
         const std::int64_t cost = (*catalogue().find_reward(1))["cost"];
         return Prepared{{{"id", d},
                          {"id_reward", 1},
                          {"first_name", "Ana"},
                          {"last_name", "Lima"},
                          {"address", "1 Main St"},
                          {"state", "CA"},
                          {"city", "Town"},
                          {"zip", "90210"},
                          {"email", "ana@example.org"},
                          {"phone", ""},
                          {"delivery_option", "0"},
                          {"id_product", 0}},
                         {{}, {cost, 0, 0}}};
       },
       nothing},
      {"a wheel round", "/wheel_round",
       [&](const std::string& d) {
         const json p = player(d);
         // The slice is fixed so that the round does not depend on chance.
         call("/_control/force",
              {{"id", d}, {"path", "/wheel_round"}, {"outcome", {{"slice_index", 3}}}});
         return Prepared{{{"id", p["id"]}}, {}};
       },
       [](const json& r) {
         // The prize is looked up in the table the reply itself carries, at the index it says was
         // hit.
         const json& slice = r["table"][r["slice_index"].get<std::size_t>()];
         // At most one of the two amounts is set, as a slice has one award type; for any other
         // type both stay 0. json(0) gives both branches of the choice the same type.
         return Ledger{{0, slice["award_type"] == "credits" ? slice["award_value"] : json(0), 0},
                       {0, slice["award_type"] == "gems" ? slice["award_value"] : json(0), 0}};
       }},
      {"an offer-wall reward report", "/offer_wall_reward",
       [&](const std::string& d) {
         // The report's name is made from the device, and 250 is both the amount reported and the
         // credit expected.
         return Prepared{offer_wall_report(guard_, d, "tj." + d, 250), {{0, 250, 0}, {}}};
       },
       nothing},
      {"an offer-wall video", "/_control/offer_wall",
       [&](const std::string& d) {
         return Prepared{{{"id", d}, {"reward", 250}}, {{0, 250, 0}, {}}};
       },
       nothing},
      {"a blackjack dealt", "/blackjack_play",
       [&](const std::string& d) {
         json cards = json::array();
         for (const auto& [suite, index] :
              {std::pair{"s", 1}, std::pair{"c", 9}, std::pair{"h", 13}, std::pair{"d", 7}})
           cards.push_back({{"suite", suite}, {"index", index}});
         call("/_control/force",
              {{"id", d}, {"path", "/blackjack_play"}, {"outcome", {{"cards", cards}}}});
         return Prepared{{{"id", d}, {"id_game", 11}, {"action", "deal"}, {"bet_index", 1}}, {}};
       },
       [](const json& r) {
         const json& hand = r["blackjack_result"];
         Ledger l;
         // This hand is read as both staked and settled by the deal, so bet, win and awards all
         // come from one reply.
         l.credits.stake = hand["bet"];
         l.credits.win = hand["win"];
         for (const auto& award : hand["awards"]) {
           l.credits.besides += award.value("credits", std::int64_t{0});
           l.gems.besides += award.value("gems", std::int64_t{0});
         }
         return l;
       }},
  };
}

TEST_F(CreditsTest, EveryCreditingRequestMovesExactlyItsStakeWinAndWhatItPaidBesides) {
  std::set<std::string> covered;
  const std::vector<Crediting> all = cases();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Crediting& c = all[i];
    SCOPED_TRACE(std::string(c.path) + ": " + c.what);
    covered.insert(c.path);
    // A device of its own for each case keeps a double-up, session or forced outcome left by one
    // from reaching the next.
    const std::string d = "ledger-" + std::to_string(i);
    // Must run before the balance is read, or its own stakes and wins would be blamed on the
    // measured request.
    const Prepared prepared = c.prepare(d);
    // This also makes a device that has not been used yet join, so that whatever joining gives is
    // already in the starting balance.
    const json before = player(d);
    const json reply = call(c.path, prepared.body);
    const Ledger l = c.read(reply) + prepared.known;
    // Asked for afresh instead of taken from the reply, so the sums below test what was saved and
    // not what was shown.
    const json stored = player(d);
    // For the spin after a left double-up, a bet of 25, no win and 1250 besides must raise the
    // credits by exactly 1225.
    EXPECT_EQ(stored["credits"].get<std::int64_t>(), before["credits"].get<std::int64_t>() -
                                                         l.credits.stake + l.credits.win +
                                                         l.credits.besides);
    EXPECT_EQ(stored["gems"].get<std::int64_t>(),
              before["gems"].get<std::int64_t>() - l.gems.stake + l.gems.win + l.gems.besides);
    // The reply shows the one record the request saved.
    const json& shown = reply.contains("results") ? reply["results"]["player"] : reply["player"];
    // Catches a reply built from a copy of the player made before the last credit or debit.
    EXPECT_EQ(shown["credits"], stored["credits"]);
    EXPECT_EQ(shown["gems"], stored["gems"]);
  }

  // A new operation that credits or debits gets its own case above.
  for (const Operation& op : operations()) {
    // Operations with another effect need no case. Those that have it need at least one with the
    // same path, and a second case for a path adds nothing to this check.
    if (op.effect != Effect::Credits) continue;
    EXPECT_TRUE(covered.count(op.path)) << op.path << " credits but has no case here";
  }
}

}  // namespace
}  // namespace devserver::test
