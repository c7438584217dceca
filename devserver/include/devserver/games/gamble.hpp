#pragma once

// The double-up gambles played on a slot win after the spin.
//
// Red or black (`/the-red-and-the-black/play`): the stake is the win of the player's last paid
// play on a title with `gamble_rounds`, kept by the stake record the play writes. Each round
// draws one card from a full deck; the right colour doubles the win at stake, a wrong one ends
// at 0, the title's last round ends it. Every round settles the balance itself, so taking the
// win needs no request.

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

// Registers the forms `/the-red-and-the-black/play` takes: {"suite": S, "index": 1-13}.
void add_forms(ForcedForms& forms);

nlohmann::json op_red_and_black_play(Context& c, const Body& b);

}  // namespace gamble
}  // namespace devserver
