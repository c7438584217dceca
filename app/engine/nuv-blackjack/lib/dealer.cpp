/*
 * Drives a single Hand for the dealer, passing most calls straight to it. What it adds is the
 * face-down rule for the first card and a new Hand for each reset.
 */
#include "engine/nuv-blackjack/lib/dealer.hpp"

#include "engine/nuv-blackjack/twentyonestandard/config.hpp"

namespace app::engine::nuv_blackjack::lib {

Dealer::Dealer(const Config& config, platform::Group& parent)
    : view_parent(&parent),
      position(config.dealer_position),
      card_position(config.dealer_position),
      config_(&config) {
  reset();
}

void Dealer::reset() {
  // The old hand goes first, taking its pictures off the table. Hand::reset() would not do, as it
  // leaves card_flipped unchanged.
  hand.reset();
  hand = std::make_unique<Hand>(*config_, Owner::Dealer, *view_parent,
                                Holder{position, card_position});
}

void Dealer::deal(CardRecord record, std::function<void()> done) {
  // Overrides whatever the record says.
  record.card_back = hand->card_list.empty();
  hand->deal(record, std::move(done));
}

void Dealer::flip() {
  hand->flip();
}
void Dealer::center() {
  hand->center();
}
void Dealer::card_scale_up() {
  hand->scale_up();
}
void Dealer::card_scale_down() {
  hand->scale_down();
}
void Dealer::hand_update(std::optional<int> value, Split split, const Result& result) {
  hand->update(value, split, result, Which::None);
}

}  // namespace app::engine::nuv_blackjack::lib
