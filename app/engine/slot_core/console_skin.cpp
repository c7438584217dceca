/*
 * Builds the images and buttons of a reel console from files under assets/console/. The public
 * constructors supply a file name or a button face, with fixed sizes for the images, and pass
 * position and handlers to two private helpers that make the platform calls. The boost button
 * comes from the GUI factory instead. Objects are made with a null parent, so putting them in a
 * group is left to the caller.
 */
#include "engine/slot_core/console_skin.hpp"

#include <string>

#include "assets/gui.hpp"

namespace app::engine::slot_core::console_skin {

namespace {

// The name is appended as it stands, so it must include the extension, unlike the face given to
// console_button().
platform::ImagePtr console_image(const char* name, float x, float y, float w, float h) {
  auto img = platform::display::new_image(nullptr, std::string("assets/console/") + name, w, h);
  img->x = x;
  img->y = y;
  return img;
}

// One face string is both the button's id and the stem of its two pictures: "bet" gives
// bet-button-default.png and bet-button-pressed.png. A new face needs both files under such names.
platform::ButtonPtr console_button(const char* face, float left, float top, Handler on_press,
                                   Handler on_release) {
  platform::ButtonOptions opt;
  opt.id = face;
  opt.default_file = std::string("assets/console/") + face + "-button-default.png";
  opt.over_file = std::string("assets/console/") + face + "-button-pressed.png";
  opt.left = left;
  opt.top = top;
  auto b = platform::widget::new_button(nullptr, opt);
  b->on_press = std::move(on_press);
  b->on_release = std::move(on_release);
  return b;
}

}  // namespace

platform::ImagePtr bet_line_background(float x, float y) {
  return console_image("bet_line-background.png", x, y, 76, 69);
}
platform::ImagePtr payline_background(float x, float y) {
  return console_image("payline-background.png", x, y, 60, 69);
}
platform::ImagePtr bet_total_background(float x, float y) {
  return console_image("bet_total-background.png", x, y, 97, 69);
}
platform::ImagePtr win_background(float x, float y) {
  return console_image("win-background.png", x, y, 131, 69);
}
platform::ButtonPtr bet_button(float left, float top, Handler on_release) {
  return console_button("bet", left, top, nullptr, std::move(on_release));
}
platform::ImagePtr bet_button_disabled(float x, float y) {
  return console_image("bet-button-disabled.png", x, y, 86, 86);
}
platform::ButtonPtr payline_button(float left, float top, Handler on_release) {
  return console_button("payline", left, top, nullptr, std::move(on_release));
}
platform::ImagePtr payline_button_disabled(float x, float y) {
  return console_image("payline-button-disabled.png", x, y, 86, 86);
}
platform::ButtonPtr bet_max_button(float left, float top, Handler on_release) {
  return console_button("bet_max", left, top, nullptr, std::move(on_release));
}
platform::ImagePtr bet_max_button_disabled(float x, float y) {
  return console_image("bet_max-button-disabled.png", x, y, 126, 86);
}
// Unlike the other buttons it takes a press handler too, so Skin gives it its own pointer type
// instead of Button. Its pictures carry the "spin" stem.
platform::ButtonPtr play_button(float left, float top, Handler on_press, Handler on_release) {
  return console_button("spin", left, top, std::move(on_press), std::move(on_release));
}
platform::ImagePtr play_button_disabled(float x, float y) {
  return console_image("spin-button-disabled.png", x, y, 126, 86);
}
platform::ButtonPtr auto_button(float left, float top, Handler on_release) {
  return console_button("spin_auto", left, top, nullptr, std::move(on_release));
}
platform::ImagePtr auto_button_disabled(float x, float y) {
  return console_image("spin_auto-button-disabled.png", x, y, 126, 86);
}
platform::ButtonPtr boost_button(float left, float top, Handler on_release) {
  return assets::gui::console::boost_button(left, top, std::move(on_release));
}

}  // namespace app::engine::slot_core::console_skin
