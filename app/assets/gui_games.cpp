// The factory's game sub-tables: game, hilo, console, boost, slot.
#include "assets/gui.hpp"
#include "assets/gui_detail.hpp"

namespace app::assets::gui {

namespace {

// Builds the frames, card pieces and buttons of the game, hilo, console and boost namespaces by
// handing fixed names and sizes to shared builders. Most dialogs go through general::dialog_image,
// while boost gives detail::frame its own background; hilo's card pieces are looked up in the
// tables by sub-table and name. Console buttons come from console_pair, which derives both file
// paths from one name and passes a size of 0 to keep the natural size. Handlers are taken by value
// and moved along, so each ends up in one piece.
ButtonPtr console_pair(const std::string& name, float left, float top, Handler on_release) {
  auto b = detail::image_button("assets/console/" + name + "-button-default.png",
                                "assets/console/" + name + "-button-pressed.png", left, top, 0, 0);
  b->on_release = std::move(on_release);
  return b;
}

}  // namespace

namespace game {
FramePtr dialog_blue_image(float x, float y, Handler close) {
  return general::dialog_image("large", x, y, std::move(close));
}
FramePtr dialog_green_image(float x, float y, Handler close) {
  return general::dialog_image("large", x, y, std::move(close));
}
}  // namespace game

namespace hilo {
FramePtr dialog_image(float x, float y, Handler close) {
  return general::dialog_image("large", x, y, std::move(close));
}
SpritePtr card_flip_sprite(int loops, float x, float y) {
  return detail::sprite("hilo", "card_flip_sprite", x, y, loops);
}
ImagePtr card_image(const std::string& card, float x, float y) {
  return detail::image("hilo", "card_image", x, y, card);
}
}  // namespace hilo

namespace console {
ButtonPtr competition_button(float left, float top, Handler on_release) {
  return console_pair("competition", left, top, std::move(on_release));
}
ButtonPtr boost_button(float left, float top, Handler on_release) {
  return console_pair("boost", left, top, std::move(on_release));
}
ButtonPtr promotion_button(float left, float top, Handler on_release) {
  return console_pair("boost", left, top, std::move(on_release));
}
ButtonPtr paytable_button(float left, float top, Handler on_release) {
  return console_pair("paytable", left, top, std::move(on_release));
}
// The images are the pair named spin. console_pair takes a release handler only, so the press
// handler is added afterwards.
ButtonPtr play_button(float left, float top, Handler on_press, Handler on_release) {
  auto b = console_pair("spin", left, top, std::move(on_release));
  b->on_press = std::move(on_press);
  return b;
}
}  // namespace console

namespace boost {
// The close button's left edge is 753 - 80 = 673 from the frame's left edge.
FramePtr dialog_image(float x, float y, Handler close) {
  return detail::frame("assets/boost/background.png", x, y, 753, 503, "x", 80, 70,
                       std::move(close));
}
}  // namespace boost

}  // namespace app::assets::gui
