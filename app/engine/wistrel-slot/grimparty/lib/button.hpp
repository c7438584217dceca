#pragma once
// The title's three-state button and its labels: the animated titles' button and embossed text
// label, under this title's name.

#include "engine/wistrel-slot/lib/text.hpp"
#include "engine/wistrel-slot/meadowslots/lib/button.hpp"

namespace app::engine::wistrel_slot::grimparty::lib {

namespace button = meadowslots::lib::button;
namespace text = wistrel_slot::lib::text;

}  // namespace app::engine::wistrel_slot::grimparty::lib
