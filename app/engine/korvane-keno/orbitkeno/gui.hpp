#pragma once
// The orbitkeno skin table: the pictures, sheets and placements its skin constructors read.

#include "engine/korvane-keno/lib/config.hpp"

namespace app::engine::korvane_keno::orbitkeno {

Skin gui();

}  // namespace app::engine::korvane_keno::orbitkeno
