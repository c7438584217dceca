#pragma once

// The server's games, built once at start: every title's maths and the forced-outcome forms.

#include "devserver/catalogue.hpp"
#include "devserver/games/blackjack.hpp"
#include "devserver/games/bingo.hpp"
#include "devserver/games/forced.hpp"
#include "devserver/games/keno.hpp"
#include "devserver/games/slot.hpp"
#include "devserver/games/videopoker.hpp"

namespace devserver {

// What the server's games are built from at start and the operations read.
struct Games {
  // Reads and checks every title's maths and registers each game's forced forms; throws
  // std::runtime_error naming the file and field of a maths record that does not fit.
  explicit Games(const Catalogue& catalogue);
  Games(const Games&) = delete;
  Games& operator=(const Games&) = delete;
  SlotTitles slots;
  videopoker::Titles videopoker;
  BlackjackTables blackjack;
  BingoTitles bingo;
  KenoTitles keno;
  ForcedForms forms;
};

}  // namespace devserver
