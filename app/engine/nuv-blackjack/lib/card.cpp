/*
 * Shows one card as a picture that can be moved, scaled and turned over. Turning replaces the
 * picture object, so place, scale and any flight under way are carried over to the new one. A
 * non-empty on_arrival_ is the mark that the card is flying: transition sets it, the end of the
 * flight clears it, and show tests it.
 */
#include "engine/nuv-blackjack/lib/card.hpp"

#include "engine/nuv-blackjack/twentyonestandard/config.hpp"
#include "engine/nuv-blackjack/twentyonestandard/gui.hpp"
#include "platform/transition.hpp"

namespace app::engine::nuv_blackjack::lib {

namespace {
constexpr double kScaleMs = 75;
constexpr double kFlightMs = 300;
}  // namespace

Card::Card(const Config& config, Owner o, platform::Group& parent, game_core::CardFace f)
    : owner(o), view_parent(&parent), face(f), config_(&config) {}

Card::~Card() {
  remove();
}

void Card::scale_up() {
  if (!view) return;
  platform::TweenParams p;
  p.x_scale = 1.5f;
  p.y_scale = 1.5f;
  p.time = kScaleMs;
  platform::transition::to(view, p);
}

void Card::scale_down() {
  if (!view) return;
  platform::TweenParams p;
  p.x_scale = 1;
  p.y_scale = 1;
  p.time = kScaleMs;
  platform::transition::to(view, p);
}

void Card::position(float x, float y) {
  if (!view) return;
  view->x = x;
  view->y = y;
}

void Card::transition(float x, float y, std::function<void()> done) {
  if (!view) {
    if (done) done();
    return;
  }
  // Without a callback an empty lambda is stored, because show() needs a non-empty on_arrival_ to
  // know it must continue the flight.
  on_arrival_ = done ? std::move(done) : [] {};
  fly(x, y);
}

void Card::fly(float x, float y) {
  target_ = {x, y};
  platform::TweenParams p;
  p.x = x;
  p.y = y;
  p.time = kFlightMs;
  p.on_complete = [this](platform::DisplayObject&) {
    // Emptied before the call, so the callback can start another transition without its new
    // arrival being wiped.
    auto arrived = std::move(on_arrival_);
    on_arrival_ = nullptr;
    if (arrived) arrived();
  };
  platform::transition::to(view, p);
}

void Card::remove() {
  if (view) view->remove_self();
  view.reset();
}

void Card::show(bool face_up) {
  float x = 0, y = 0, sx = 1, sy = 1;
  if (view) {
    x = view->x;
    y = view->y;
    sx = view->x_scale;
    sy = view->y_scale;
    // The old picture's flight must not complete as well; the new one flies from the place
    // reached, again for 300 ms.
    platform::transition::cancel(view.get());
    view->remove_self();
  }
  view = twentyonestandard::gui::deck(*config_, face_up ? std::optional(face) : std::nullopt, x, y);
  view->x_scale = sx;
  view->y_scale = sy;
  view_parent->insert(view);
  if (on_arrival_) fly(target_.x, target_.y);
}

void Card::show_value() {
  show(true);
}

void Card::show_back() {
  show(false);
}

}  // namespace app::engine::nuv_blackjack::lib
