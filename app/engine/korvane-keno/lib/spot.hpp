#pragma once
// One numbered spot of the keno card: picked or not, hit or not in the draw on show, and, for
// titles that mark their spots, the hit and miss marks of that draw.

#include <functional>

#include "assets/gui.hpp"
#include "engine/korvane-keno/lib/config.hpp"
#include "platform/display.hpp"
#include "platform/widgets.hpp"

namespace app::engine::korvane_keno::lib {

class Spot {
 public:
  // Builds the spot's group at (x, y) of the card; its buttons' releases go to the handlers.
  Spot(const Config& c, int index, float x, float y, float width, float height,
       std::function<void(int)> on_pick, std::function<void(int)> on_drop);

  // Picks the spot (with the select sound when asked).
  void add(bool with_sound);
  // Drops the pick (with the deselect sound when asked).
  void remove(bool with_sound);
  void enable();
  void disable();
  // The draw's marks: a hit shows the match picture and plays the hit animation once; a miss
  // shows the miss picture.
  void match();
  void miss();
  // Hides the draw's marks and shows the picked face again.
  void clear_marks();

  const int index;
  const float x, y, width, height;
  bool selected = false;
  bool matched = false;
  platform::GroupPtr view;
  platform::ButtonPtr default_button, selected_button;
  platform::ImagePtr match_image, miss_image;
  platform::SpritePtr match_animation;
  assets::gui::ShadowTextPtr text;

 private:
  void draw_number(const ColorPair& colors);
  const Config& c_;
  const float offset_;
};

}  // namespace app::engine::korvane_keno::lib
