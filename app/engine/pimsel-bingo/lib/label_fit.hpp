#pragma once
// Keeps a left-aligned label clear of the amount that shares its row.

#include "assets/gui.hpp"

namespace app::engine::pimsel_bingo::lib {

// The room left between the drawn label and the drawn amount, outlines included.
inline constexpr float kLabelGap = 6;

// Narrows `label` horizontally, its left edge kept, so that its outlined characters end
// kLabelGap before those of `amount`; its scale is never more than `scale`. A label with no
// room at all is hidden until it has some again.
void fit_label(assets::gui::OutlinedText& label, float scale,
               const assets::gui::OutlinedText& amount);

}  // namespace app::engine::pimsel_bingo::lib
