/*
 * Keeps one card's pictures, marks and tap listener together under a single view. The constructor
 * builds all pieces at once and hides those not yet due, so later steps mostly switch visibility
 * and move the face. The usual path is flip_transition(), then buttonize() while holding is
 * allowed, then winner_background() for a winning card. Held and winning looks both start from the
 * face's resting height stored at construction.
 */
#include "engine/frenn-videopoker/lib/card.hpp"

#include "engine/frenn-videopoker/jacksorbetter/config.hpp"
#include "engine/frenn-videopoker/jacksorbetter/gui.hpp"
#include "platform/audio.hpp"
#include "platform/transition.hpp"

namespace app::engine::frenn_videopoker::lib {

namespace gui = jacksorbetter::gui;

namespace {

constexpr float kRaise = 20;  // how far a held or winning face rises
constexpr float kTagY = 75;   // the tags and the shadow, below the centre
constexpr double kFlipMs = 500;

}  // namespace

Card::Card(const jacksorbetter::Config& c, platform::Group& hand_view, float cx, float cy,
           game_core::CardFace f, std::function<void()> on_toggle)
    : x(cx), y(cy), face(f), config_(c), on_toggle_(std::move(on_toggle)) {
  view = platform::display::new_group(&hand_view);
  view->name = "card";
  view->x = x;
  view->y = y;
  // The panels are inserted before the face and stay hidden behind it until it rises. With a card
  // height of 200 they span -100 to 100, while a face raised by 20 spans -120 to 80, leaving a
  // coloured strip of 20 at the bottom.
  const float panel_w = c.card.width - 15;
  held_background =
      platform::display::new_rounded_rect(view.get(), 0, 0, panel_w, c.card.height, 12);
  held_background->fill = {1, 1, 0, 1};
  held_background->visible = false;
  win_background =
      platform::display::new_rounded_rect(view.get(), 0, 0, panel_w, c.card.height, 12);
  win_background->fill = {1, 0, 0, 1};
  win_background->visible = false;
  inner = platform::display::new_group(view.get());
  back_image = gui::card_back_image(c, 0, 0);
  inner->insert(back_image);
  shadow_image = gui::card_shadow_image(c, 0, kTagY);
  shadow_image->visible = false;
  inner->insert(shadow_image);
  front_image = gui::card_front_image(c, 0, 0, face.suite, face.index);
  front_image->visible = false;
  inner->insert(front_image);
  face_y_ = front_image->y;
  held_rect = gui::held_group(0, kTagY);
  held_rect->name = "held_rect";
  held_rect->visible = false;
  view->insert(held_rect);
  win_rect = gui::win_group(0, kTagY);
  win_rect->name = "win_rect";
  win_rect->visible = false;
  view->insert(win_rect);
}

Card::~Card() {
  remove();
}

// Can be called again after the view is gone, which happens when the destructor follows an
// explicit call. The listener goes first, while the view still exists.
void Card::remove() {
  tap_listener_clear();
  if (view && !view->removed()) view->remove_self();
}

void Card::flip_transition(double delay) {
  platform::TweenParams p;
  // The target is the face's present height, so nothing moves and the tween acts as a timer: a
  // delay of 200 swaps back and face after 700 ms.
  p.y = front_image->y;
  p.delay = delay;
  p.time = kFlipMs;
  p.on_complete = [this](platform::DisplayObject&) {
    back_image->visible = false;
    front_image->visible = true;
    if (config_.audio.card_flip) platform::audio::play(config_.audio.card_flip);
  };
  platform::transition::to(front_image, p);
}

void Card::buttonize() {
  // Keeps a single listener per card; with two, one tap would toggle the hold twice and leave it
  // unchanged.
  if (tap_event_listener) return;
  tap_event_listener = view->add_tap_listener([this](const platform::TapEvent&) {
    toggle();
    return true;
  });
}

void Card::tap_listener_clear() {
  if (tap_event_listener && view) view->remove_listener(tap_event_listener);
  tap_event_listener = 0;
}

void Card::toggle() {
  if (config_.audio.card_hold) platform::audio::play(config_.audio.card_hold);
  isheld = !isheld;
  // Set from the resting height rather than the current one, so repeated taps cannot make the face
  // drift.
  front_image->y = isheld ? face_y_ - kRaise : face_y_;
  held_background->visible = isheld;
  held_rect->visible = isheld;
  shadow_image->visible = isheld;
  back_image->visible = false;
  if (on_toggle_) on_toggle_();
}

// Leaves isheld as it is, so the hold choice can still be read after the mark is shown. A HELD tag
// is not hidden either, hence the WIN tag is brought to the front.
void Card::winner_background() {
  back_image->visible = false;
  front_image->visible = true;
  front_image->y = face_y_ - kRaise;
  win_background->visible = true;
  held_background->visible = false;
  shadow_image->visible = true;
  win_rect->visible = true;
  win_rect->to_front();
}

}  // namespace app::engine::frenn_videopoker::lib
