#pragma once
// One number on a card and its mark: default, "match" or "win".

#include <memory>
#include <string>

#include "assets/gui.hpp"
#include "platform/display.hpp"

namespace app::engine::pimsel_bingo {
namespace partyhall {
struct Config;
}
namespace lib {

class Spot {
 public:
  // Makes the spot of position `index` (from 1) showing `value` at (x, y) of `parent`.
  Spot(const partyhall::Config& config, platform::Group& parent, int index, int value, float x,
       float y, float width, float height);

  // Marks the spot: the state's picture under its number, in the state's colours.
  void set(const std::string& state);
  // Back to the default look.
  void clear();

  int index;
  int value;
  std::string state;  // "" when default
  platform::GroupPtr group;
  assets::gui::OutlinedTextPtr index_text;
  platform::ImagePtr background_image;

 private:
  const partyhall::Config& config_;
  float width_, height_;
};

}  // namespace lib
}  // namespace app::engine::pimsel_bingo
