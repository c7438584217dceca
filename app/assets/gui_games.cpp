// The factory's game sub-tables: game, hilo, console, boost, slot.
#include "assets/gui.hpp"
#include "assets/gui_detail.hpp"

namespace app::assets::gui {

namespace {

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
ImagePtr level_title_image(float x, float y) {
  return detail::image("game", "level_title_image", x, y);
}
ImagePtr level_horseshoe_image(float x, float y) {
  return detail::image("game", "level_horseshoe_image", x, y);
}
ImagePtr bigwin_banner_image(float x, float y) {
  return detail::image("game", "bigwin_banner_image", x, y);
}
ImagePtr freespin_banner_image(float x, float y) {
  return detail::image("game", "freespin_banner_image", x, y);
}
ImagePtr freespin_banner_share_image(float x, float y) {
  return detail::image("game", "freespin_banner_share_image", x, y);
}
ImagePtr freespin_title_image(float x, float y) {
  return detail::image("game", "freespin_title_image", x, y);
}
SpritePtr freespin_sprite(float x, float y) {
  return detail::sprite("game", "freespin_sprite", x, y);
}
SpritePtr freespin_more_sprite(float x, float y) {
  return detail::sprite("game", "freespin_more_sprite", x, y);
}
}  // namespace game

namespace hilo {
FramePtr dialog_image(float x, float y, Handler close) {
  return general::dialog_image("large", x, y, std::move(close));
}
ImagePtr logo_image(float x, float y) {
  return detail::image("hilo", "logo_image", x, y);
}
ImagePtr deck_icon_image(float x, float y) {
  return detail::image("hilo", "deck_icon_image", x, y);
}
ImagePtr card_icon_image(float x, float y) {
  return detail::image("hilo", "card_icon_image", x, y);
}
ImagePtr strike_image(float x, float y) {
  return detail::image("hilo", "strike_image", x, y);
}
SpritePtr card_question_sprite(float x, float y) {
  return detail::sprite("hilo", "card_question_sprite", x, y);
}
SpritePtr card_flip_sprite(int loops, float x, float y) {
  return detail::sprite("hilo", "card_flip_sprite", x, y, loops);
}
ImagePtr card_image(const std::string& card, float x, float y) {
  return detail::image("hilo", "card_image", x, y, card);
}
ImagePtr cardframe_default_image(float x, float y) {
  return detail::image("hilo", "cardframe_default_image", x, y);
}
SpritePtr cardframe_correct_sprite(float x, float y) {
  return detail::sprite("hilo", "cardframe_correct_sprite", x, y);
}
SpritePtr cardframe_incorrect_sprite(float x, float y) {
  return detail::sprite("hilo", "cardframe_incorrect_sprite", x, y);
}
ImagePtr coin_plus_image(float x, float y) {
  return detail::image("hilo", "coin_plus_image", x, y);
}
SpritePtr arrow_up_sprite(float x, float y) {
  return detail::sprite("hilo", "arrow_up_sprite", x, y);
}
SpritePtr arrow_down_sprite(float x, float y) {
  return detail::sprite("hilo", "arrow_down_sprite", x, y);
}
SpritePtr youwin_sprite(float x, float y) {
  return detail::sprite("hilo", "youwin_sprite", x, y);
}
SpritePtr gameover_sprite(float x, float y) {
  return detail::sprite("hilo", "gameover_sprite", x, y);
}
}  // namespace hilo

namespace console {
ImagePtr freespin_background_image(float x, float y) {
  return detail::image("console", "freespin_background_image", x, y);
}
ButtonPtr competition_button(float left, float top, Handler on_release) {
  return console_pair("competition", left, top, std::move(on_release));
}
ImagePtr competition_button_disabled(float x, float y) {
  return detail::image("console", "competition_button_disabled", x, y);
}
ButtonPtr boost_button(float left, float top, Handler on_release) {
  return console_pair("boost", left, top, std::move(on_release));
}
ImagePtr boost_button_disabled(float x, float y) {
  return detail::image("console", "boost_button_disabled", x, y);
}
ButtonPtr promotion_button(float left, float top, Handler on_release) {
  return console_pair("boost", left, top, std::move(on_release));
}
ImagePtr promotion_button_disabled(float x, float y) {
  return detail::image("console", "promotion_button_disabled", x, y);
}
ButtonPtr paytable_button(float left, float top, Handler on_release) {
  return console_pair("paytable", left, top, std::move(on_release));
}
ImagePtr paytable_button_disabled(float x, float y) {
  return detail::image("console", "paytable_button_disabled", x, y);
}
ButtonPtr play_button(float left, float top, Handler on_press, Handler on_release) {
  auto b = console_pair("spin", left, top, std::move(on_release));
  b->on_press = std::move(on_press);
  return b;
}
}  // namespace console

namespace boost {
FramePtr dialog_image(float x, float y, Handler close) {
  return detail::frame("assets/boost/background.png", x, y, 753, 503, "x", 80, 70,
                       std::move(close));
}
ImagePtr banner_image(float x, float y) {
  return detail::image("boost", "banner_image", x, y);
}
ImagePtr giftcard_image(float x, float y) {
  return detail::image("boost", "giftcard_image", x, y);
}
ImagePtr sale_image(float x, float y) {
  return detail::image("boost", "sale_image", x, y);
}
SpritePtr gem_meter_sprite(float x, float y) {
  return detail::sprite("boost", "gem_meter_sprite", x, y);
}
ImagePtr bolt_small_image(float x, float y) {
  return detail::image("boost", "bolt_small_image", x, y);
}
ImagePtr bolt_flash_image(float x, float y) {
  return detail::image("boost", "bolt_flash_image", x, y);
}
ImagePtr bolt_big_image(float x, float y) {
  return detail::image("boost", "bolt_big_image", x, y);
}
}  // namespace boost

namespace slot {
ImagePtr reelline_left_image(float x, float y) {
  return detail::image("slot", "reelline_left_image", x, y);
}
ImagePtr reelline_right_image(float x, float y) {
  return detail::image("slot", "reelline_right_image", x, y);
}
ImagePtr line_win_image(float x, float y) {
  return detail::image("slot", "line_win_image", x, y);
}
SpritePtr symbol_border_sprite(float x, float y) {
  return detail::sprite("slot", "symbol_border_sprite", x, y);
}
}  // namespace slot

}  // namespace app::assets::gui
