#pragma once
// The console of the title grimparty: the animated titles' console with this title's layout,
// skin, faces and displays. GAMBLE fades in where it stands and is never disabled.

#include <memory>

#include "engine/wistrel-slot/lib/pack.hpp"
#include "engine/wistrel-slot/meadowslots/lib/console.hpp"

namespace app::engine::wistrel_slot::grimparty::lib::console {

namespace wl = wistrel_slot::lib;
using Console = meadowslots::lib::console::Console;
using Places = meadowslots::lib::console::Places;

inline constexpr double kGambleFadeMs = 400;

// The pieces' centres for a screen edge `game_r` (W) and height factor `s`; d is 20 on a screen
// wider than the content's shape.
Places layout_places(float game_r, float s);

// What this title makes the console of.
const meadowslots::lib::console::Style& style();

// Builds the console at (x, y): every button enabled but AUTO (hidden) and GAMBLE (hidden),
// the WIN display at 0.
std::unique_ptr<Console> init(wl::ConsoleMain main, wl::Config& config, float x, float y);

}  // namespace app::engine::wistrel_slot::grimparty::lib::console
