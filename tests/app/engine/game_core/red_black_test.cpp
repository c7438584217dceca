// What the red-or-black gambles share: a round's reply checked before any of it is used, and the
// newest-first history that keeps its length.

#include "engine/game_core/red_black.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
namespace rb = app::engine::game_core::red_black;
using rb::SuitFrom;

TEST(RedBlackRound, RepliesAreReadOrRefusedWhole) {
  // The complete reply that the cases vary. Its top suit is "h" and the dealer's is "d", so the
  // suit in the result tells which of the two was read.
  const json both = {{"win", 40},
                     {"suite", "h"},
                     {"dealer", {{"suite", "d"}, {"index", 3}}},
                     {"player", {{"credits", 900}}}};
  // The expected round is a win and a suit; an empty optional means the whole reply must be
  // refused.
  struct Case {
    const char* what;
    json reply;
    SuitFrom from;
    bool player_needed;
    std::optional<std::pair<std::int64_t, std::string>> round;
  };
  // Both helpers change a copy, so a case differs from the complete reply by one key and no case
  // affects the next.
  auto without = [&](const char* key) {
    json j = both;
    j.erase(key);
    return j;
  };
  auto with = [&](const char* key, json v) {
    json j = both;
    j[key] = std::move(v);
    return j;
  };
  // Suits are checked for being non-empty text, not for being a known letter, so "x" passes. The
  // win must be a whole number of zero or more and is never converted from text. A player may be
  // missing when none is needed, but one that is present must still be a record.
  const Case cases[] = {
      {"the dealer's suit", both, SuitFrom::Dealer, true, {{40, "d"}}},
      {"the top suit first", both, SuitFrom::TopOrDealer, true, {{40, "h"}}},
      {"the dealer's when no top suit", without("suite"), SuitFrom::TopOrDealer, true, {{40, "d"}}},
      {"any letter is handed on",
       with("dealer", {{"suite", "x"}}),
       SuitFrom::Dealer,
       true,
       {{40, "x"}}},
      {"a win of nothing", with("win", 0), SuitFrom::Dealer, true, {{0, "d"}}},
      {"no dealer", without("dealer"), SuitFrom::Dealer, true, std::nullopt},
      {"a dealer without a suit", with("dealer", {{"index", 3}}), SuitFrom::Dealer, true,
       std::nullopt},
      {"a suit that is no text", with("dealer", {{"suite", 2}}), SuitFrom::Dealer, true,
       std::nullopt},
      {"an empty suit", with("dealer", {{"suite", ""}}), SuitFrom::Dealer, true, std::nullopt},
      {"a text win", with("win", "40"), SuitFrom::Dealer, true, std::nullopt},
      {"a fractional win", with("win", 40.5), SuitFrom::Dealer, true, std::nullopt},
      {"a negative win", with("win", -40), SuitFrom::Dealer, true, std::nullopt},
      {"no win", without("win"), SuitFrom::Dealer, true, std::nullopt},
      {"no player where one is needed", without("player"), SuitFrom::Dealer, true, std::nullopt},
      {"no player where none is needed", without("player"), SuitFrom::Dealer, false, {{40, "d"}}},
      {"a player that is no record", with("player", 5), SuitFrom::Dealer, false, std::nullopt},
      {"absurd credits", with("player", {{"credits", -1}}), SuitFrom::Dealer, true, std::nullopt},
      {"not a record", json::array({1, 2}), SuitFrom::Dealer, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = rb::read_round(c.reply, c.from, c.player_needed);
    // Stops the test on a mismatch, because the lines below dereference the expected round
    // whenever a round was read.
    ASSERT_EQ(got.has_value(), c.round.has_value());
    if (!got) continue;
    EXPECT_EQ(got->win, c.round->first);
    EXPECT_EQ(got->suite, c.round->second);
    // A win of 0 is a valid round that was guessed wrong, not a refused reply.
    EXPECT_EQ(got->right(), got->win > 0);
  }
}

TEST(RedBlackHistory, TheNewestGoesFirstAndTheOldestDropsOut) {
  std::vector<std::string> h;
  // With a limit of 2 the list goes from "a" to "b, a" and then to "c, b": it grows up to the
  // limit, and from there each new entry pushes out the last.
  for (const char* s : {"a", "b", "c"}) rb::push_front(h, std::string(s), 2);
  EXPECT_EQ(h, (std::vector<std::string>{"c", "b"}));
  std::vector<int> cards{1, 2, 3, 4, 5};
  // The list is already full at 5, so 6 goes in front and 5 drops off the end.
  rb::push_front(cards, 6, 5);
  EXPECT_EQ(cards, (std::vector<int>{6, 1, 2, 3, 4}));
}

}  // namespace
