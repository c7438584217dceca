#pragma once
// The title's number display: one embossed text in the body face, yellow with a black highlight
// and a white shadow, placed by its kind; no background, plain digits of any length.

#include <memory>
#include <string>

#include "engine/wistrel-slot/meadowslots/lib/led.hpp"

namespace app::engine::wistrel_slot::grimparty::lib::led {

namespace wl = wistrel_slot::lib;
using Led = meadowslots::lib::led::Led;

// Where a kind's text stands inside the display; `game_l` is the screen's left edge.
platform::Point text_position(const std::string& kind, float game_l);

// The displays' look.
const meadowslots::lib::led::Style& style();

// A display of the spec's kind; the background it is handed is not drawn.
std::unique_ptr<Led> new_(const wl::LedSpec& spec);

}  // namespace app::engine::wistrel_slot::grimparty::lib::led
