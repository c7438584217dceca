#pragma once
// One entry of the bonus board: a multiplier on a box that is marked once it has been revealed.

#include <cstdint>
#include <string>

#include "platform/display.hpp"

namespace app::engine::korvane_vorlanbox::lib {

class Pack;

inline constexpr float kBoxImageWidth = 120, kBoxImageHeight = 37;

class Box {
 public:
  Box(Pack& pack, std::int64_t multiplier, float x, float y, float width, float height,
      const std::string& font);

  Pack& pack;
  std::int64_t index;  // the multiplier it shows
  float x, y, width, height;
  bool box_matched = false;
  platform::GroupPtr view;
  platform::ImagePtr default_image;
  platform::ImagePtr matched_image;
  platform::TextPtr text;

  // Shows the box as revealed: the matched image and a dark grey text.
  void mark();
};

}  // namespace app::engine::korvane_vorlanbox::lib
