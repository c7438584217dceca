#pragma once
// The partyhall skin: every picture and button of the title, from its bundle folder. Images are
// centred on the point given; buttons are placed by their top-left corner.

#include <functional>
#include <memory>
#include <string>

#include "platform/display.hpp"
#include "platform/widgets.hpp"

namespace app::engine::pimsel_bingo::partyhall {

struct Config;

namespace gui {

using Handler = std::function<void(const platform::TouchEvent&)>;

// "background-<kind>.jpg" ("game" or "loading"), the size of the content area.
platform::ImagePtr bingo_background_image(const Config& c, const std::string& kind, float x,
                                          float y);
// The file of the launcher's mask, "background-mask.png" ("" when the folder is unsafe).
std::string bingo_mask(const Config& c);
// A black filled square of width by height centred on (x, y); the callback is the caller's to
// attach.
std::shared_ptr<platform::Rect> extraball_button(float x, float y, float width, float height);
// "card/card-<kind>.png", 178 x 140.
platform::ImagePtr card_image(const Config& c, const std::string& kind, float x, float y);
// "card/spot-<state>.png", 33 x 32.
platform::ImagePtr spot_image(const Config& c, const std::string& state, float x, float y);
// "pattern/background.png", 60 x 48.
platform::ImagePtr pattern_image(const Config& c, const std::string& kind, float x, float y);
// "pattern/cell-<state>.png", 11 x 11.
platform::ImagePtr cell_image(const Config& c, const std::string& state, float x, float y);
// "ball/ball-<NN>.png", 128 x 128; NN has a leading 0 below 10.
platform::ImagePtr ball_image(const Config& c, int number, float x, float y);
// "ball/ball-<letter>.png", 128 x 128.
platform::ImagePtr ball_letter_image(const Config& c, const std::string& letter, float x, float y);
// The ball picture's file name: "ball-07.png" for 7.
std::string ball_file(int number);

platform::ButtonPtr bet_decrease_button(const Config& c, float left, float top, Handler release);
platform::ButtonPtr bet_increase_button(const Config& c, float left, float top, Handler release);
platform::ImagePtr bet_decrease_button_disabled(const Config& c, float x, float y);
platform::ImagePtr bet_increase_button_disabled(const Config& c, float x, float y);
platform::ButtonPtr play_button(const Config& c, float left, float top, Handler press,
                                Handler release);
platform::ImagePtr play_button_disabled(const Config& c, float x, float y);
platform::ButtonPtr auto_button(const Config& c, float left, float top, Handler release);

}  // namespace gui
}  // namespace app::engine::pimsel_bingo::partyhall
