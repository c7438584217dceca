#pragma once
// One cell of a pattern picture: three hidden images, "match", "anticipation" and "win".

#include <array>
#include <string>

#include "platform/display.hpp"

namespace app::engine::pimsel_bingo {
namespace partyhall {
struct Config;
}
namespace lib {

class Cell {
 public:
  // The cell of position `index` (from 1), a group at (x, y) of `parent` with its images at the
  // same offset inside it.
  Cell(const partyhall::Config& config, platform::Group& parent, int index, float x, float y);
  // Shows the image of a state, hiding the others.
  void set(const std::string& state);
  // Hides every image.
  void clear();
  // The state shown, or "" when none.
  std::string shown() const;

  int index;
  platform::GroupPtr group;
  std::array<platform::ImagePtr, 3> image_list;  // match, anticipation, win
};

}  // namespace lib
}  // namespace app::engine::pimsel_bingo
