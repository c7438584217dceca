/*
 * Draws one numbered spot as two buttons sharing a corner, one visible at a time. A release only
 * reports the index to the pick or drop handler; the look and `selected` change when add or remove
 * is called. The hit and miss marks are separate pictures, built just for titles with spot marks,
 * and they leave the pick itself alone.
 */
#include "engine/korvane-keno/lib/spot.hpp"

#include "engine/korvane-keno/lib/skin.hpp"

namespace app::engine::korvane_keno::lib {

// The config is kept by reference and must outlive the spot. The button handlers hold the index by
// value and no pointer to the spot.
Spot::Spot(const Config& c, int index, float x, float y, float width, float height,
           std::function<void(int)> on_pick, std::function<void(int)> on_drop)
    : index(index),
      x(x),
      y(y),
      width(width),
      height(height),
      c_(c),
      offset_(c.t->card.spot_text_offset) {
  view = platform::display::new_group();
  view->x = x;
  view->y = y;
  default_button = skin::spot_default_button(
      c, [on_pick = std::move(on_pick), index](const platform::TouchEvent&) { on_pick(index); });
  default_button->set_anchor(0, 0);
  view->insert(default_button);
  selected_button = skin::spot_selected_button(
      c, [on_drop = std::move(on_drop), index](const platform::TouchEvent&) { on_drop(index); });
  selected_button->set_anchor(0, 0);
  selected_button->visible = false;
  view->insert(selected_button);
  if (c.t->card.spot_marks) {
    match_image = skin::ball_match_image(c, 27, 22);
    match_image->visible = false;
    view->insert(match_image);
    match_animation = skin::ball_match_decoration_sprite(c, 27, 0);
    match_animation->visible = false;
    // The listener is stored in the sprite, so a strong pointer here would form a cycle and keep
    // the sprite alive for good.
    std::weak_ptr<platform::Sprite> weak = match_animation;
    match_animation->add_sprite_listener([weak](const platform::SpriteEvent& ev) {
      if (ev.phase != platform::SpritePhase::Ended) return;
      if (auto s = weak.lock()) s->visible = false;
    });
    view->insert(match_animation);
    miss_image = skin::spot_miss_image(c, 27, 27);
    miss_image->visible = false;
    view->insert(miss_image);
  }
  draw_number(c.t->card.spot_default);
}

// The text is rebuilt on each call. The card's offset moves it right and shrinks the font by the
// same amount: an offset of 6 gives size 34, set 6 further right.
void Spot::draw_number(const ColorPair& colors) {
  if (text) text->remove_self();
  const Title::Ticket& t = c_.t->ticket;
  text = assets::gui::general::text_shadow(
      {std::to_string(index), 1, 1}, width / 4 + t.pick_text_offset_x + 12 + offset_,
      height / 4 + t.pick_text_offset_y + 15, 0, 0, c_.t->font_card, 40 - offset_,
      colors.foreground, colors.background);
  skin::fit_width(*text, width);
  view->insert(text);
}

void Spot::add(bool with_sound) {
  if (with_sound) play_sound(c_.audio.spot_select);
  selected = true;
  default_button->visible = false;
  selected_button->visible = true;
  const ColorPair& d = c_.t->card.spot_default;
  draw_number({d.background, d.foreground});
}

void Spot::remove(bool with_sound) {
  if (with_sound) play_sound(c_.audio.spot_deselect);
  default_button->visible = true;
  selected_button->visible = false;
  draw_number(c_.t->card.spot_default);
  selected = false;
}

// Both buttons are switched, the hidden one too, so a pick or drop made in between shows a button
// in the same state.
void Spot::enable() {
  default_button->set_enabled(true);
  selected_button->set_enabled(true);
}

void Spot::disable() {
  default_button->set_enabled(false);
  selected_button->set_enabled(false);
}

void Spot::match() {
  // Picture and animation are built together, so this one test covers both.
  if (!match_image) return;
  match_image->visible = true;
  match_animation->visible = true;
  match_animation->set_sequence("once");
  match_animation->play();
}

void Spot::miss() {
  if (miss_image) miss_image->visible = true;
}

void Spot::clear_marks() {
  if (match_image) match_image->visible = false;
  if (match_animation) {
    match_animation->visible = false;
    match_animation->pause();
  }
  if (miss_image) miss_image->visible = false;
  if (selected) selected_button->visible = true;
}

}  // namespace app::engine::korvane_keno::lib
