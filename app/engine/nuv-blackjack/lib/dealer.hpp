#pragma once
// The table's dealer: one hand at the dealer's anchor, its first card of each hand face down.

#include <functional>
#include <memory>
#include <optional>

#include "engine/nuv-blackjack/lib/hand.hpp"

namespace app::engine::nuv_blackjack::lib {

class Dealer {
 public:
  // Forgets any earlier hand; the anchor is the configuration's dealer position.
  Dealer(const Config& config, platform::Group& view_parent);

  // A fresh empty hand at the anchor.
  void reset();
  // Deals the card (face down when the hand has none yet), then calls `done`.
  void deal(CardRecord record, std::function<void()> done);
  void flip();
  void center();
  void card_scale_up();
  void card_scale_down();
  void hand_update(std::optional<int> value, Split split, const Result& result);
  std::size_t card_count() const { return hand->card_list.size(); }

  platform::Group* view_parent;
  platform::Point position, card_position;
  std::unique_ptr<Hand> hand;

 private:
  const Config* config_;
};

}  // namespace app::engine::nuv_blackjack::lib
