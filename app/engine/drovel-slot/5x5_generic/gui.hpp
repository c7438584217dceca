#pragma once
// The board-bonus family's skin: one constructor per piece, each building a new display object
// that the caller inserts into its own group, from the title's folder of the configuration
// given. Images are centred on (x, y). The console's pieces are the shared ones of slot_core's
// console skin (assets/console/).

#include <functional>
#include <string>

#include "engine/slot_core/symbol.hpp"
#include "platform/display.hpp"
#include "platform/widgets.hpp"

namespace app::engine::drovel_slot::generic_5x5 {

struct Config;

namespace gui {

using Handler = std::function<void(const platform::TouchEvent&)>;

platform::ImagePtr slot_background_image(const Config& c, float x, float y);
platform::ImagePtr slot_background_freespin_image(const Config& c, float x, float y);
platform::ImagePtr slot_reel_image(const Config& c, float x, float y);
// The reel mask's file in the title's folder (empty when the folder name is unusable).
std::string slot_reel_mask(const Config& c);
platform::ImagePtr slot_reelline_left_image(const Config& c, float x, float y);
platform::ImagePtr slot_reelline_right_image(const Config& c, float x, float y);
platform::ButtonPtr slot_paytable_image(const Config& c, int page, float left, float top,
                                        Handler on_release);
// The still picture of art entry `index` (1-based) of the title's list, at the entry's size.
platform::ImagePtr symbol_image(const Config& c, int index, const std::string& file, float x,
                                float y);
// The entry's animation: one sequence "loop" over all frames in `frame_time`, played once;
// returned stopped.
// A symbol's sprite sheet, played `loops` times (0: without end).
platform::SpritePtr symbol_sprite(const Config& c, int index, const std::string& file, float x,
                                  float y, int loops = 1);

}  // namespace gui
}  // namespace app::engine::drovel_slot::generic_5x5
