#pragma once
// The bonus theme's named text colours: the 147 extended colour keywords ("gray" and "grey"
// forms alike), each as red, green and blue on the 0 to 255 scale.

#include <optional>
#include <span>
#include <string_view>

#include "platform/display.hpp"

namespace app::engine::korvane_vorlanbox::pelmora::colors {

struct Rgb255 {
  int r = 255, g = 255, b = 255;
  bool operator==(const Rgb255&) const = default;
};

struct NamedColor {
  std::string_view name;
  Rgb255 rgb;
};

// Every entry, ordered by name.
std::span<const NamedColor> table();
// The named colour, or nothing for a name the table lacks.
std::optional<Rgb255> find(std::string_view name);

// One component of the named colour. A name the table lacks gives white and is logged.
int R(std::string_view name);
int G(std::string_view name);
int B(std::string_view name);
// The three components, red first; white (and a log line) for a name the table lacks.
Rgb255 RGB(std::string_view name);
// The same lookup, the one the skin uses.
Rgb255 pelmora_rgb(std::string_view name);
// The named colour for the display tree, opaque.
platform::Color color(std::string_view name);

}  // namespace app::engine::korvane_vorlanbox::pelmora::colors
