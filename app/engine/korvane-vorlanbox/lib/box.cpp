/*
 * Builds one board entry as a group of two images and a text, and later gives it its revealed look
 * by switching which image is visible, so marking creates no new objects.
 */
#include "engine/korvane-vorlanbox/lib/box.hpp"

#include "engine/korvane-vorlanbox/lib/pack.hpp"
#include "engine/korvane-vorlanbox/main.hpp"
#include "engine/korvane-vorlanbox/pelmora/gui.hpp"

namespace app::engine::korvane_vorlanbox::lib {

namespace gui = pelmora::gui;

// `index` takes the multiplier, not the place on the board; `Pack::box_mark` returns it as the
// revealed value.
Box::Box(Pack& p, std::int64_t multiplier, float at_x, float at_y, float w, float h,
         const std::string& font)
    : pack(p), index(multiplier), x(at_x), y(at_y), width(w), height(h) {
  const pelmora::Config& c = *pack.main.config;
  view = platform::display::new_group();
  view->x = x;
  view->y = y;
  default_image = gui::new_image(
      c, "box-default", {.width = kBoxImageWidth, .height = kBoxImageHeight, .group = view.get()});
  matched_image = gui::new_image(
      c, "box-match", {.width = kBoxImageWidth, .height = kBoxImageHeight, .group = view.get()});
  matched_image->visible = false;
  text = gui::new_text(c, {std::to_string(multiplier) + " X", 1, 1}, 0, 0, 0, 0, font, 32,
                       platform::TextAlign::Center, "red", view.get());
}

// Works one way, as nothing here brings the default image back; a second call changes nothing.
void Box::mark() {
  box_matched = true;
  default_image->visible = false;
  matched_image->visible = true;
  text->set_color(platform::Color::rgb255(64, 64, 64));
}

}  // namespace app::engine::korvane_vorlanbox::lib
