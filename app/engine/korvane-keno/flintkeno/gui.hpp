#pragma once
// The flintkeno skin table: the pictures, sheets and placements its skin constructors read.

#include "engine/korvane-keno/lib/config.hpp"

namespace app::engine::korvane_keno::flintkeno {

Skin gui();

}  // namespace app::engine::korvane_keno::flintkeno
