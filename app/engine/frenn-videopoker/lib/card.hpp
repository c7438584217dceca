#pragma once
// One card of the video-poker hand: face down when made, turned face up once, a hold mark that a
// tap toggles while the card is tappable, and the winner mark of the draw's evaluation.

#include <functional>

#include "engine/game_core/card_face.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app::engine::frenn_videopoker {

namespace jacksorbetter {
struct Config;
}

namespace lib {

class Card {
 public:
  // Builds the card's view at (x, y) in the hand's group, face down, unmarked, not tappable;
  // `on_toggle` runs after each hold toggle (the hand's sound).
  Card(const jacksorbetter::Config& config, platform::Group& hand_view, float x, float y,
       game_core::CardFace face, std::function<void()> on_toggle);
  ~Card();
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;

  // Removes the card's view; its flip and taps end with it.
  void remove();
  // Shows the face `delay` + 500 ms from now, with the card sound.
  void flip_transition(double delay);
  // Makes a tap on the card toggle its hold mark; `tap_listener_clear` ends that.
  void buttonize();
  void tap_listener_clear();
  // The winner mark: the face raised, the red panel and the WIN tag (over a HELD tag).
  void winner_background();

  bool tappable() const { return tap_event_listener != 0; }
  bool face_up() const { return front_image->visible; }

  float x = 0, y = 0;
  game_core::CardFace face;  // `suit` and `number` of the face shown
  bool isheld = false;
  platform::ListenerId tap_event_listener = 0;

  platform::GroupPtr view;
  std::shared_ptr<platform::RoundedRect> held_background, win_background;
  platform::GroupPtr inner;  // the back, the shadow and the face
  platform::ImagePtr back_image, shadow_image, front_image;
  platform::GroupPtr held_rect, win_rect;

 private:
  void toggle();
  const jacksorbetter::Config& config_;
  std::function<void()> on_toggle_;
  float face_y_ = 0;
};

}  // namespace lib
}  // namespace app::engine::frenn_videopoker
