#pragma once
// Labels of one or several embossed texts in one group: the captions of the animated titles'
// buttons, consoles and banners.

#include <optional>
#include <string>
#include <vector>

#include "platform/display.hpp"

namespace app::engine::wistrel_slot::lib::text {

// Highlight and shadow of an embossed text; by default a black highlight and a white shadow.
struct ColorEffects {
  platform::Color highlight{0, 0, 0, 1};
  platform::Color shadow{1, 1, 1, 1};
};

// One text per entry of `label`, at the entry of `x`, `y` and `font_size` of its position (the
// last entry stands for missing ones), turned by its entry of `rotate` when it has one.
struct Spec {
  std::vector<std::string> label;
  std::vector<float> x, y, font_size;
  std::string font;
  platform::Color font_color{1, 1, 1, 1};
  ColorEffects color_effects;
  std::vector<std::optional<float>> rotate;
};

// A single text as a spec.
Spec single(std::string label, float x, float y, std::string font, float size,
            platform::Color color, std::optional<float> rotate = std::nullopt);

struct Label {
  platform::GroupPtr view;
  // Shows or hides every text of the label.
  void visible(bool flag) { view->visible = flag; }
};

// Makes the label's texts in a new group, in list order.
Label new_(const Spec& spec);

// One embossed text filled with `color`, centred at (x, y).
std::shared_ptr<platform::EmbossedText> create(const std::string& text, float x, float y,
                                               const std::string& font, float size,
                                               platform::Color color, const ColorEffects& effects);

}  // namespace app::engine::wistrel_slot::lib::text
