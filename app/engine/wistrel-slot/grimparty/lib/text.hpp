#pragma once
// The title's embossed text labels: the animated titles' label module.

#include "engine/wistrel-slot/lib/text.hpp"

namespace app::engine::wistrel_slot::grimparty::lib {

namespace text = wistrel_slot::lib::text;

}  // namespace app::engine::wistrel_slot::grimparty::lib
