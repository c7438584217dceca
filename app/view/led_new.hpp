#pragma once
// LED number fields of the game consoles: a row of seven-segment digit sprites over a
// background, showing a whole number right-aligned without leading zeros.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.hpp"

namespace app::view::led_new {

// Makes a field's background at a position inside the field's group.
using Background = std::function<platform::ObjectPtr(float x, float y)>;

// Points between two digits (the sprite's width less 2).
inline constexpr float kDigitSpacing = 18;

// One LED field.
struct led_widget {
  std::string type;  // the kind: fixes the digit offset and the background placement
  float x = 0, y = 0;
  float width = 0, height = 0;  // kept as given; the display does not use them
  int led_count = 1;
  // The digit sprites; index 0 is the units place, each higher index one place further left.
  std::vector<platform::SpritePtr> led_list;
  platform::GroupPtr view;               // background and digits, at (x, y); the caller inserts it
  float led_x = 0, led_y = 0;            // position of digit 0 inside `view`
  platform::ObjectPtr background_image;  // first child of `view`, or null

  // Shows a whole number from 0 up; a number with more digits than the field leaves it blank.
  void set(std::int64_t value);
  // Puts every digit on "off".
  void clear();
  // Takes the field's view off the display; the field is not used afterwards.
  void remove();
};

using LedPtr = std::shared_ptr<led_widget>;

// Builds a field of a kind ("bet_line", "payline", "bet_total", "win", "freespin"; "time",
// "datetime" and unknown kinds have no layout: digit 0 at the origin, no background) with
// `led_count` digits (at least 1), every digit on "off". `background` may be empty.
LedPtr new_(const std::string& kind, int led_count, float x, float y, float width, float height,
            const Background& background);

}  // namespace app::view::led_new
