/*
 * Plays a safe's sprite sequences and turns the end of each into the next step of the bonus.
 * `animate` attaches one sprite listener, whose `Ended` event leads to `animation_end`; that
 * returns a glow to the still picture or shows the next multiplier of the pack. A winner then
 * reports to the main object, while another opened safe holds its multiplier for a while before
 * the next step. Taps enter separately, through the listener set by `buttonize`.
 */
#include "engine/korvane-vorlanbox/lib/safe.hpp"

#include "engine/korvane-vorlanbox/lib/pack.hpp"
#include "engine/korvane-vorlanbox/lib/vault.hpp"
#include "engine/korvane-vorlanbox/main.hpp"
#include "engine/korvane-vorlanbox/pelmora/colors.hpp"
#include "engine/korvane-vorlanbox/pelmora/config.hpp"
#include "platform/transition.hpp"

namespace app::engine::korvane_vorlanbox::lib {

namespace gui = pelmora::gui;

Safe::Safe(MainObject& m, int number, float at_x, float at_y)
    : main(m), index(number), x(at_x), y(at_y) {
  const pelmora::Config& c = *main.config;
  view = platform::display::new_group();
  view->x = x;
  view->y = y;
  view->name = "safe " + std::to_string(number);
  sprite = gui::safe_sprite(c, 0, 0, kSafeScale, kSafeScale);
  view->insert(sprite);
  number_text =
      gui::new_outline_text(c, {std::to_string(number), 1, 1}, 0, 0, 0, 0, c.font_default, 35,
                            platform::TextAlign::Center, "black", std::nullopt, view.get());
  content_text = gui::new_text(c, {"", 1, 1}, 0, 0, 0, 0, c.font_default, 25,
                               platform::TextAlign::Center, "yellow", view.get());
  content_text->visible = false;
}

Safe::~Safe() {
  remove();
}

void Safe::animate(const std::string& sequence, Advance advance, OpenMode mode) {
  // A non-zero id means a sequence is still being listened to, and the new request is dropped with
  // its `advance` and `mode`. A glowing safe therefore opens only after its glow has ended or
  // `animation_listener_clear` was called.
  if (animation_event_listener) return;
  sprite->set_sequence(sequence);
  sprite->play();
  if (sequence == "opensafe") {
    number_text->visible = false;
    if (mode == OpenMode::Last) {
      platform::TweenParams p;
      p.x_scale = 0.6f;
      p.y_scale = 0.6f;
      platform::transition::to(sprite, p);
    }
  } else if (sequence == "winsafe") {
    number_text->visible = false;
    platform::TweenParams p;
    p.x_scale = 1.2f;
    p.y_scale = 1.2f;
    platform::transition::to(sprite, p);
  }
  animation_event_listener =
      sprite->add_sprite_listener([this, sequence, advance, mode](const platform::SpriteEvent& e) {
        if (e.phase == platform::SpritePhase::Ended) animation_end(sequence, advance, mode);
      });
}

void Safe::animation_end(const std::string& sequence, Advance advance, OpenMode mode) {
  animation_listener_clear();
  if (sequence == "glowsafe") {
    sprite->set_sequence("onesafe");
    return;
  }
  const bool winner = sequence == "winsafe";
  content_text->set_color(pelmora::colors::color(winner ? "green" : "yellow"));
  content_text->set_size(winner ? 60 : 25);
  content_text->visible = true;
  // Each opening takes one multiplier when its animation ends, so the order of endings, not of
  // taps, decides which safe shows which value. The won multiplier is the pack's last, so the
  // winner has to end after all the others.
  main.pack->safe_pick(*main.vault, index);
  if (winner) {
    main.selection_complete();
    return;
  }
  platform::timer::perform_with_delay(
      kRevealHoldMs,
      [this, advance, mode](const platform::TimerEvent&) {
        // The next step is requested before this safe starts to slide away; a safe opened as
        // `Last` stays in place.
        if (advance == Advance::Yes) main.safe_selection_next();
        if (mode != OpenMode::Last) transition_out();
      },
      1, &main.lifetime());
}

void Safe::animation_listener_clear() {
  if (!animation_event_listener) return;
  sprite->remove_sprite_listener(animation_event_listener);
  animation_event_listener = 0;
}

void Safe::tap_listener_clear() {
  if (!tap_event_listener) return;
  view->remove_listener(tap_event_listener);
  tap_event_listener = 0;
}

void Safe::buttonize(int position) {
  // Drops the earlier listener first, so that one tap reports one position, the latest.
  tap_listener_clear();
  tap_event_listener = view->add_tap_listener([this, position](const platform::TapEvent&) {
    main.safe_selection_next(position);
    return true;
  });
}

void Safe::transition(float to_x, float to_y, float x_scale, float y_scale, double time,
                      std::function<void()> on_complete) {
  // `x` and `y` take the target at once, not the moving position, so a later `transition_out` aims
  // from where the safe comes to rest: from 100, 200 it goes to 1000, 244.
  x = to_x;
  y = to_y;
  platform::TweenParams p;
  p.x = to_x;
  p.y = to_y;
  p.x_scale = x_scale;
  p.y_scale = y_scale;
  p.time = time;
  if (on_complete) p.on_complete = [f = std::move(on_complete)](platform::DisplayObject&) { f(); };
  platform::transition::to(view, p);
}

void Safe::transition_out() {
  transition(x + 900, y + 44, view->x_scale, view->y_scale, kSlideOutMs, [this] { remove(); });
}

// May run twice, at the end of a slide-out and again from the destructor.
void Safe::remove() {
  tap_event_listener = 0;
  animation_event_listener = 0;
  if (view) view->remove_self();
}

}  // namespace app::engine::korvane_vorlanbox::lib
