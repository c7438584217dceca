#pragma once
// The Tumble Run screen's skin: the feature backdrop, the feature image, the logo, the reel mask
// and the symbol pictures, each built from the folder of the configuration given (the family's,
// in force while the screen runs). Images are centred on (x, y). The console's pieces are the
// shared ones of slot_core's console skin (assets/console/).
//
// (The module is `engine.drovel-slot.tumble-run.5x5_generic.gui`.)

#include <functional>
#include <string>

#include "platform/display.hpp"
#include "platform/widgets.hpp"

namespace app::engine::drovel_slot {
namespace generic_5x5 {
struct Config;
}
namespace tumble_run::generic_5x5::gui {

using Config = drovel_slot::generic_5x5::Config;
using Handler = std::function<void(const platform::TouchEvent&)>;

// The folder the skin's first load in a run points the configuration at: the bundle of the
// title the feature screen was drawn for.
inline constexpr const char* kFirstLoadFolder = "jollyorchard";

// The skin's load: its first in a run sets the configuration's `game_path` to
// `kFirstLoadFolder`, whatever game is in play; later loads change nothing.
void load(Config& c);

platform::ImagePtr slot_background_image(const Config& c, float x, float y);
platform::ImagePtr slot_feature_image(const Config& c, float x, float y);
platform::ImagePtr logo_image(const Config& c, float x, float y);
platform::ImagePtr slot_background_freespin_image(const Config& c, float x, float y);
// The reel mask's file in the title's folder (empty when the folder name is unusable).
std::string slot_reel_mask(const Config& c);
platform::ButtonPtr slot_paytable_image(const Config& c, int page, float left, float top,
                                        Handler on_release);
// The still picture of art entry `index` (1-based) of the configuration's `symbol` list.
platform::ImagePtr symbol_image(const Config& c, int index, const std::string& file, float x,
                                float y);
// The entry's animation: one sequence "loop" over all frames in `frame_time`, repeating without
// end; returned stopped.
platform::SpritePtr symbol_sprite(const Config& c, int index, const std::string& file, float x,
                                  float y);

}  // namespace tumble_run::generic_5x5::gui
}  // namespace app::engine::drovel_slot
