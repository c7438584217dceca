#pragma once
// The cards of the bingo scene: each card's numbers from the opening reply, its BET or WIN text
// and the marks of the balls drawn and of the winning paylines. The cards take no input.

#include <memory>
#include <vector>

#include "assets/gui.hpp"
#include "engine/pimsel-bingo/lib/spot.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app::engine::pimsel_bingo::lib {

class Host;

struct BingoCard {
  int index = 0;  // from 1: its entry in the reply's card list
  int spot_count = 0;
  std::vector<std::unique_ptr<Spot>> spot_list;
  platform::GroupPtr group;
  assets::gui::OutlinedTextPtr betwin_label, betwin_text;
  float betwin_label_scale = 1;  // the label's scale as built, the most it is ever drawn at
  platform::TimerId text_win_timer = 0;
  int text_win_color_index = 1;
};

class CardBoard {
 public:
  explicit CardBoard(Host& main) : main_(main) {}
  ~CardBoard();

  // Builds the cards from the last reply at (x, y); returns the board's group.
  platform::GroupPtr init(float x, float y);
  // Marks a drawn number on each enabled card that holds it.
  void list_spot_update(int ball);
  // Marks the spots of each enabled card's winning paylines as "win".
  void list_spot_match();
  // Each enabled card shows BET and its share of `stake`.
  void list_bet_update(std::int64_t stake);
  // Each enabled card that won shows WIN and its win, flashing; the others BET and their bet.
  void list_win_update();
  // Stops the flashing and clears every spot; the texts keep their values.
  void list_reset();
  // Removes every card and the group.
  void list_destroy();

  std::vector<std::unique_ptr<BingoCard>> list;
  platform::GroupPtr group;

 private:
  void set_texts(BingoCard& card, bool win, std::int64_t amount);
  void paint(BingoCard& card);
  void stop_flashing(BingoCard& card);
  Host& main_;
};

}  // namespace app::engine::pimsel_bingo::lib
