#pragma once
// The gamble's skin: its background and the card sheet's sprites, from the title's bundle under
// `gamble/image/`.

#include "platform/display.hpp"

namespace app::engine::drovel_slot {
namespace generic_5x5 {
struct Config;
}
namespace gamble::gui {

// The card sheet: ten frames of 210 by 299 in a sheet of 1260 by 598. Frame 1 is the back,
// 1 and 2 the hidden card's flicker, 3 to 6 the faces of "c", "s", "h" and "d".
inline constexpr int kCardW = 210, kCardH = 299, kCardFrames = 10;
inline constexpr double kLoopMs = 250;

struct Offset {
  float x = 1;
  float y = 1;
};
// The skin's scales, fixed at its first use in a run: y 0.95 on a screen taller than 641.
Offset offset(const generic_5x5::Config& c);

// `gamble/image/background.png`, screen_w / 1.37 by screen_h / 1.5, at (x, y), scaled.
platform::ImagePtr background_image(const generic_5x5::Config& c, float x, float y);
// A sprite of the card sheet playing `count` frames from `first` in 250 ms, repeating; a still
// card with a count of 1.
platform::SpritePtr card_sprite(const generic_5x5::Config& c, float x, float y, int first,
                                int count, float x_scale, float y_scale);

}  // namespace gamble::gui
}  // namespace app::engine::drovel_slot
