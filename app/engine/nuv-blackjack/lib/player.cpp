/*
 * Keeps the player's hands as a list of one or two Hand objects and passes each call on to the
 * right one. Slot 0 exists from construction on; slot 1 appears only through split() and goes
 * again with reset(). The single-hand calls look their hand up through hand(), which gives null
 * past the end, so a call for a second hand that isn't there has no effect.
 */
#include "engine/nuv-blackjack/lib/player.hpp"

#include "engine/nuv-blackjack/twentyonestandard/config.hpp"

namespace app::engine::nuv_blackjack::lib {

Player::Player(const Config& config, platform::Group& parent)
    : view_parent(&parent),
      position(config.player_position),
      bet_position(config.player_position),
      card_position{config.player_position.x - 26, config.player_position.y - 60},
      config_(&config) {
  reset();
}

void Player::reset() {
  hand_list.clear();
  hand_list.push_back(std::make_unique<Hand>(*config_, Owner::Player, *view_parent,
                                             Holder{position, card_position}));
}

void Player::deal(const CardRecord& record, std::function<void()> done) {
  Hand* h = hand(static_cast<std::size_t>(record.hand_index));
  // A card for a hand that does not exist is dropped, but `done` still runs: the caller's chain of
  // cards continues from it and would otherwise stop here.
  if (!h) {
    if (done) done();
    return;
  }
  h->deal(record, std::move(done));
}

void Player::split() {
  // Only an unsplit table can be split, so a repeated call changes nothing and there are never
  // more than two hands.
  if (hand_list.size() != 1) return;
  Hand& first = *hand_list[0];
  // With the anchor at x = 300 and an offset of 140, the hands are anchored at 136 and 436.
  const platform::Point a1{card_position.x - (split_offset.x + 24), card_position.y};
  const platform::Point a2{card_position.x + (split_offset.x - 4), card_position.y};
  first.position_set({position, a1});
  hand_list.push_back(
      std::make_unique<Hand>(*config_, Owner::Player, *view_parent, Holder{position, a2}));
  Hand& second = *hand_list[1];
  second.adopt(first.take_second());
  // position_set() moves only the anchor, so each hand's first card has to be placed by hand.
  for (Hand* h : {&first, &second})
    if (!h->card_list.empty())
      h->card_list[0]->position(h->card_position.x + 60, h->card_position.y);
  first.value_text->visible = false;
  first.value_text->x -= 150;
}

void Player::hand_update(const std::vector<std::optional<int>>& values, Split split,
                         const Result& result) {
  // A missing value is passed as none, which leaves the hand's shown value as it was.
  if (Hand* h = hand(0))
    h->update(values.empty() ? std::nullopt : values[0], split, result,
              split == Split::Yes ? Which::Hand1 : Which::None);
  if (Hand* h = hand(1))
    h->update(values.size() < 2 ? std::nullopt : values[1], split, result, Which::Hand2);
}

void Player::clear_results_1() {
  if (Hand* h = hand(0)) h->clear_results();
}
void Player::clear_results_2() {
  if (Hand* h = hand(1)) h->clear_results();
}
void Player::hand_1_scale_up() {
  if (Hand* h = hand(0)) h->scale_up();
  if (Hand* h = hand(1)) h->scale_down();
}
void Player::hand_2_scale_up() {
  if (Hand* h = hand(0)) h->scale_down();
  if (Hand* h = hand(1)) h->scale_up();
}
void Player::both_hands_scale_down() {
  for (auto& h : hand_list) h->scale_down();
}
void Player::both_hands_scale_up() {
  for (auto& h : hand_list) h->scale_up();
}
void Player::center() {
  for (auto& h : hand_list) h->center();
}

}  // namespace app::engine::nuv_blackjack::lib
