#pragma once
// The player's side of the table: one hand, two after a split. An operation on the second hand
// does nothing while there is none.

#include <functional>
#include <memory>
#include <vector>

#include "engine/nuv-blackjack/lib/hand.hpp"

namespace app::engine::nuv_blackjack::lib {

class Player {
 public:
  Player(const Config& config, platform::Group& view_parent);

  // Every hand goes; one new empty hand at the player's anchor.
  void reset();
  // Deals the card to hand `hand_index` + 1, then calls `done`.
  void deal(const CardRecord& record, std::function<void()> done);
  // Splits the first hand into two.
  void split();
  void hand_update(const std::vector<std::optional<int>>& values, Split split,
                   const Result& result);
  void clear_results_1();
  void clear_results_2();
  void hand_1_scale_up();
  void hand_2_scale_up();
  void both_hands_scale_down();
  void both_hands_scale_up();
  void center();
  std::size_t hand_count() const { return hand_list.size(); }

  platform::Group* view_parent;
  platform::Point position;
  platform::Point bet_position;
  platform::Point card_position;  // the unsplit hand's anchor
  platform::Point split_offset{140, 0};
  std::vector<std::unique_ptr<Hand>> hand_list;

 private:
  Hand* hand(std::size_t k) { return k < hand_list.size() ? hand_list[k].get() : nullptr; }
  const Config* config_;
};

}  // namespace app::engine::nuv_blackjack::lib
