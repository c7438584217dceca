/*
 * Builds the pieces of the intro screen and hands each back for the caller to place in its own
 * group. Images are found through the title's configuration, and positions are in the coordinates
 * of whatever group the caller inserts into. The checkbox is the one piece here with state of its
 * own: its touch listener flips that state, swaps the two frames and then reports to the caller.
 */
#include "engine/wistrel-slot/grimparty/intro/gui.hpp"

#include "engine/wistrel-slot/grimparty/gui.hpp"
#include "parameter.hpp"

namespace app::engine::wistrel_slot::grimparty::intro::gui {

namespace button = lib::button;
namespace text = lib::text;

platform::ImagePtr background_image(const wl::Config& c, float x, float y) {
  const Parameter& p = parameter();
  auto img = platform::display::new_image(nullptr, c.title_file("intro/image/background.png"),
                                          p.screen_w, p.screen_h);
  img->x = x;
  img->y = y;
  return img;
}

button::ButtonPtr continue_button(const wl::Config& c, float x, float y, button::Handler release) {
  // Pressing shrinks the caption from 30 to 25 and lifts it by 2, and the two backgrounds share
  // one size, so only the look changes under the finger.
  text::Spec idle = text::single("CONTINUE", 0, 0, grimparty::gui::kDisplayFont, 30, {1, 1, 1, 1});
  text::Spec pressed =
      text::single("CONTINUE", 0, -2, grimparty::gui::kDisplayFont, 25, {1, 1, 1, 1});
  auto b = button::new_(
      c.game_path,
      {button::Background{"/intro/image/continue-button-default.png", 235, 88},
       button::Background{"/intro/image/continue-button-pressed.png", 235, 88}, std::nullopt},
      {idle, pressed, std::nullopt}, std::move(release));
  b->view->x = x;
  b->view->y = y;
  button::enable(*b, true);
  return b;
}

CheckboxPtr checkbox(const wl::Config& c, float x, float y, std::function<void(bool)> on_press) {
  auto box = std::make_shared<Checkbox>();
  box->on_press = std::move(on_press);
  box->view = platform::display::new_group(nullptr);
  // The group's origin is the middle of the box, so half of the 55 by 56 frame is added to the
  // corner: (-390, 215) puts the group at (-362.5, 243).
  box->view->x = x + 55 / 2.f;
  box->view->y = y + 56 / 2.f;
  const auto sheet =
      platform::ImageSheet::grid(c.title_file("intro/image/checkbox.png"), 55, 56, 2);
  box->unticked = platform::display::new_image(box->view.get(), sheet, 1, 55, 56);
  box->ticked = platform::display::new_image(box->view.get(), sheet, 2, 55, 56);
  // Must agree with `on`, which starts false; the listener changes both together from here on.
  box->ticked->visible = false;
  // The box owns the view and the view holds this listener, so capturing a shared pointer would
  // form a cycle that never frees. Once the box is gone the touch is reported as not handled.
  box->view->add_touch_listener(
      [weak = std::weak_ptr<Checkbox>(box)](const platform::TouchEvent& ev) {
        const auto self = weak.lock();
        if (!self) return false;
        // Only the start of a touch flips the box; the later phases of the same touch are consumed
        // without flipping it back.
        if (ev.phase == platform::TouchPhase::Began) {
          self->on = !self->on;
          self->ticked->visible = self->on;
          self->unticked->visible = !self->on;
          if (self->on_press) self->on_press(self->on);
        }
        return true;
      });
  return box;
}

platform::GroupPtr create_text(const std::string& label, float x, float y, const std::string& font,
                               float size, platform::Color color, float offset) {
  auto group = platform::display::new_group(nullptr);
  const text::ColorEffects none{{0, 0, 0, 0}, {0, 0, 0, 0}};
  // The copies go in first so that the coloured text is drawn over them. With an offset of 3 they
  // stand at (x - 3, y - 3) and (x + 3, y + 3); a negative offset draws none, like 0.
  if (offset > 0) {
    for (const float d : {-offset, offset})
      group->insert(text::create(label, x + d, y + d, font, size, {0, 0, 0, 1}, none));
  }
  group->insert(text::create(label, x, y, font, size, color, none));
  return group;
}

}  // namespace app::engine::wistrel_slot::grimparty::intro::gui
