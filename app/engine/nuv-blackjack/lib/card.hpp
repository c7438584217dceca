#pragma once
// One card picture of the table: it flies in from above the dealer, grows, shrinks and turns.
// The card is the server's: its face is known even while its back shows.

#include <functional>
#include <string>

#include "engine/game_core/card_face.hpp"
#include "platform/display.hpp"

namespace app::engine::nuv_blackjack {
namespace twentyonestandard {
struct Config;
}
namespace lib {

using twentyonestandard::Config;

// Whose card it is.
enum class Owner { Player, Dealer };

// A card as a reply deals it: its face, whose it is, the player's hand it goes to and whether
// it is dealt face down.
struct CardRecord {
  game_core::CardFace face;
  Owner owner = Owner::Player;
  int hand_index = 0;
  bool card_back = false;
};

class Card {
 public:
  Card(const Config& config, Owner owner, platform::Group& view_parent, game_core::CardFace face);
  ~Card();
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;

  // Grows to 1.5 times its size, or back to 1, in 75 ms.
  void scale_up();
  void scale_down();
  // Places the picture at once.
  void position(float x, float y);
  // Moves the picture in 300 ms, then calls `done`.
  void transition(float x, float y, std::function<void()> done);
  // Removes the picture, if any.
  void remove();
  // Replaces the picture by the face, or by the back, at the same place.
  void show_value();
  void show_back();

  Owner owner;
  platform::Group* view_parent;
  platform::ImagePtr view;  // the face or the back; none until shown
  game_core::CardFace face;

 private:
  void show(bool face_up);
  void fly(float x, float y);
  const Config* config_;
  // While the card flies: where to, and what to call on arrival (a turn-over mid-flight
  // replaces the picture and flies the new one on, so the arrival is never lost).
  platform::Point target_{};
  std::function<void()> on_arrival_;
};

}  // namespace lib
}  // namespace app::engine::nuv_blackjack
