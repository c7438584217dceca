#pragma once
// The orbitkeno title pack: its configuration table (layout, timings, fonts, texts, sounds) with
// its skin table.

#include "engine/korvane-keno/lib/config.hpp"

namespace app::engine::korvane_keno::orbitkeno {

// The title's configuration, its skin included.
Title pack();

}  // namespace app::engine::korvane_keno::orbitkeno
