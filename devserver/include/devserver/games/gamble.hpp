#pragma once

// The double-up gambles played on a slot win after the spin.
//
// Both gambles play the one stake record: the win of the player's last paid play on a title
// with `gamble_rounds` (or, on a title with `gamble_after_freespins`, the total of the free-spin
// session that just ended).
//
// Red or black (`/the-red-and-the-black/play`): the stake is the win of the player's last paid
// play on a title with `gamble_rounds`, kept by the stake record the play writes. Each round
// draws one card from a full deck; the right colour doubles the win at stake, a wrong one ends
// at 0, the title's last round ends it. Every round settles the balance itself, so taking the
// win needs no request.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "devserver/operations.hpp"

namespace devserver {

class ForcedForms;

namespace gamble {

// A card as the replies show it: `suite` "c", "s", "h" or "d", `index` 1 to 13 (1 the ace).
struct Card {
  char suite = 'c';
  int index = 1;
};

inline constexpr int kDeckSize = 52;
// The card at place 0..51 of a full deck, by suit then rank.
Card deck_card(int place);
// One card drawn from a full deck.
Card draw_card(std::mt19937_64& random);
// Hearts and diamonds are red.
bool is_red(const Card& card);
// What a round pays on the win at stake: twice it for the right colour, else 0.
std::int64_t judge(bool red_chosen, const Card& card, std::int64_t at_stake);

// Registers the forms `/the-red-and-the-black/play` takes, {"suite": S, "index": 1-13}, and
// those `/gamble/begin` takes, {"dealer": card, "cards": [four cards]}: real cards, all five
// different.
void add_forms(ForcedForms& forms);

nlohmann::json op_red_and_black_play(Context& c, const Body& b);

// The card gamble (`/gamble/begin`, `/gamble/round`): each round takes the win at stake as its
// wager (round 1 the stake itself) and deals the dealer's card and four cards from a fresh
// deck; the card the player picks wins twice the wager when it ranks strictly above the
// dealer's (the ace high, a tie loses). Rounds run in order up to the title's `gamble_rounds`;
// a won round may be gambled again, a lost one ends the gamble.

// A round's five cards: the dealer's and the four the player picks from.
struct CardDeal {
  Card dealer;
  std::array<Card, 4> cards;
};
// Five different cards from a fresh deck.
CardDeal deal_cards(std::mt19937_64& random);
// A card's rank: 2 to 13, the ace 14.
int card_rank(const Card& card);
// What a pick pays on its wager: twice it when the card ranks above the dealer's, else 0.
std::int64_t judge_pick(const Card& dealer, const Card& picked, std::int64_t wager);

// Opens the stake of a free-spin session that ended with `total_win` on a title whose maths
// gamble after free spins; nothing for a session that won nothing.
void open_session_stake(Context& c, const std::string& player_id, std::int64_t rounds,
                        std::int64_t total_win);
// Gives a begun round's wager back when its pick never came, and forgets the round: called by
// every play before it closes the gamble. The caller saves the player.
void give_back_begun(Context& c, Player& player);

nlohmann::json op_gamble_begin(Context& c, const Body& b);
nlohmann::json op_gamble_round(Context& c, const Body& b);

}  // namespace gamble
}  // namespace devserver
