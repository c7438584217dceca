/*
 * Builds the title's pictures and buttons, composing each file name from a kind, state, letter or
 * number and resolving it through the Config's `title_file`. The public builders go through the
 * local `image` and `button` helpers, apart from the plain black rectangle and the two that return
 * only a name. Cards, spots, patterns, cells and balls take their size from the Config, while
 * console pieces have theirs written here, so a button and its disabled face must be changed
 * together. No builder inserts its object into a group; that is left to the caller.
 */
#include "engine/pimsel-bingo/partyhall/gui.hpp"

#include <cstdio>

#include "engine/pimsel-bingo/partyhall/config.hpp"

namespace app::engine::pimsel_bingo::partyhall::gui {

namespace {

// A path that `title_file` refuses becomes an empty string, so the builders pass on a string in
// either case.
std::string file(const Config& c, const std::string& relative) {
  const auto p = c.title_file(relative);
  return p ? p->string() : std::string();
}

platform::ImagePtr image(const std::string& path, float x, float y, float w, float h) {
  auto img = platform::display::new_image(nullptr, path, w, h);
  img->x = x;
  img->y = y;
  return img;
}

// The name is both the button's id and the stem of its two files: "play" gives
// "console/play-button-default.png" and "console/play-button-pressed.png". No handler is set here;
// each caller attaches the ones its button needs.
platform::ButtonPtr button(const Config& c, const std::string& name, float left, float top, float w,
                           float h) {
  platform::ButtonOptions opt;
  opt.id = name;
  opt.default_file = file(c, "console/" + name + "-button-default.png");
  opt.over_file = file(c, "console/" + name + "-button-pressed.png");
  opt.left = left;
  opt.top = top;
  opt.width = w;
  opt.height = h;
  return platform::widget::new_button(nullptr, opt);
}

}  // namespace

platform::ImagePtr bingo_background_image(const Config& c, const std::string& kind, float x,
                                          float y) {
  return image(file(c, "background-" + kind + ".jpg"), x, y, c.screen_width, c.screen_height);
}

std::string bingo_mask(const Config& c) {
  return file(c, "background-mask.png");
}

std::shared_ptr<platform::Rect> extraball_button(float x, float y, float width, float height) {
  auto r = platform::display::new_rect(nullptr, x, y, width, height);
  r->fill = {0, 0, 0, 1};
  r->name = "extraball_button";
  return r;
}

platform::ImagePtr card_image(const Config& c, const std::string& kind, float x, float y) {
  return image(file(c, "card/card-" + kind + ".png"), x, y, c.card.width, c.card.height);
}

platform::ImagePtr spot_image(const Config& c, const std::string& state, float x, float y) {
  return image(file(c, "card/spot-" + state + ".png"), x, y, c.spot.width, c.spot.height);
}

platform::ImagePtr pattern_image(const Config& c, const std::string& kind, float x, float y) {
  (void)kind;  // the one kind, "background"
  return image(file(c, "pattern/background.png"), x, y, c.pattern.width, c.pattern.height);
}

platform::ImagePtr cell_image(const Config& c, const std::string& state, float x, float y) {
  return image(file(c, "pattern/cell-" + state + ".png"), x, y, c.cell.width, c.cell.height);
}

std::string ball_file(int number) {
  char name[32];
  // The padding is a minimum width, so 7 gives "07" and 100 stays "100". The longest int takes 11
  // characters, which makes 21 bytes with the fixed parts and the terminator, within the 32 of the
  // buffer.
  std::snprintf(name, sizeof name, "ball-%02d.png", number);
  return name;
}

platform::ImagePtr ball_image(const Config& c, int number, float x, float y) {
  return image(file(c, "ball/" + ball_file(number)), x, y, c.ball.width, c.ball.height);
}

platform::ImagePtr ball_letter_image(const Config& c, const std::string& letter, float x, float y) {
  return image(file(c, "ball/ball-" + letter + ".png"), x, y, c.ball.width, c.ball.height);
}

platform::ButtonPtr bet_decrease_button(const Config& c, float left, float top, Handler release) {
  auto b = button(c, "bet_decrease", left, top, 86, 86);
  b->on_release = std::move(release);
  return b;
}

platform::ButtonPtr bet_increase_button(const Config& c, float left, float top, Handler release) {
  auto b = button(c, "bet_increase", left, top, 86, 86);
  b->on_release = std::move(release);
  return b;
}

// This face is placed by its centre but the button by its corner: over a button at left 100, top
// 50 it belongs at (143, 93), half of 86 further on each axis.
platform::ImagePtr bet_decrease_button_disabled(const Config& c, float x, float y) {
  return image(file(c, "console/bet_decrease-button-disabled.png"), x, y, 86, 86);
}

platform::ImagePtr bet_increase_button_disabled(const Config& c, float x, float y) {
  return image(file(c, "console/bet_increase-button-disabled.png"), x, y, 86, 86);
}

platform::ButtonPtr play_button(const Config& c, float left, float top, Handler press,
                                Handler release) {
  auto b = button(c, "play", left, top, 126, 86);
  b->on_press = std::move(press);
  b->on_release = std::move(release);
  return b;
}

platform::ImagePtr play_button_disabled(const Config& c, float x, float y) {
  return image(file(c, "console/play-button-disabled.png"), x, y, 126, 86);
}

// Has the size of the play button, so the same left and top make it cover that button exactly.
platform::ButtonPtr auto_button(const Config& c, float left, float top, Handler release) {
  auto b = button(c, "auto", left, top, 126, 86);
  b->on_release = std::move(release);
  return b;
}

}  // namespace app::engine::pimsel_bingo::partyhall::gui
