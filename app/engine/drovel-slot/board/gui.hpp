#pragma once
// The board's skin: constructors that build one display object from the title's bundle under
// `<game_path>/board/image/`, centred on (x, y). Full screen is `screen_w` x `screen_h`.

#include <string>

#include "platform/display.hpp"

namespace app::engine::drovel_slot {
namespace generic_5x5 {
struct Config;
}
namespace board::gui {

// The skin's scale of the board pictures: x 0.7 (0.8 when `game_r` is below 1000), y 0.7.
struct Offset {
  float x = 0.7f, y = 0.7f;
};
Offset offset(float game_r);

platform::ImagePtr background_image(const generic_5x5::Config& c, float x, float y);
platform::ImagePtr board_image(const generic_5x5::Config& c, float x, float y);
platform::ImagePtr multiplier_image(const generic_5x5::Config& c, float x, float y, int board);
platform::ImagePtr background_parade(const generic_5x5::Config& c, float x, float y);
// "x2", "jail-cell", "bofin-d", "bofin", "kesk-d", "kesk", "zub-d", "zub": 130 x 147.
platform::ImagePtr character_image(const generic_5x5::Config& c, float x, float y,
                                   const std::string& name);
// Eight frames of 150 x 170 in 500 ms, repeating: "idle" for the standing sheets, "run" for the
// running ones.
platform::SpritePtr robber_sprite(const generic_5x5::Config& c, float x, float y);
platform::SpritePtr robber_run_sprite(const generic_5x5::Config& c, float x, float y);
platform::SpritePtr copper_sprite(const generic_5x5::Config& c, float x, float y);
platform::SpritePtr copper_run_sprite(const generic_5x5::Config& c, float x, float y);
// A die of `colour` ("red", "blue"): sequences "dice1" ... "dice6" (frames 1 to n once in
// (n - 1) x 100 ms, resting on face n) and "loop" (the six faces in 500 ms, repeating).
platform::SpritePtr dice_sprite(const generic_5x5::Config& c, float x, float y,
                                const std::string& colour);
// The jail fight: 20 frames of 224 x 208 in 1000 ms, played once ("once").
platform::SpritePtr jail_fight_sprite(const generic_5x5::Config& c, float x, float y);

}  // namespace board::gui
}  // namespace app::engine::drovel_slot
