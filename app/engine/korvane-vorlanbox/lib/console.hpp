#pragma once
// The bonus console: four button pairs LEFT, TOP, BOTTOM, RIGHT, each a normal and a
// highlighted button at one place, both choosing their group.

#include <array>

#include "engine/korvane-vorlanbox/pelmora/gui.hpp"
#include "platform/display.hpp"

namespace app::engine::korvane_vorlanbox {
class MainObject;
}

namespace app::engine::korvane_vorlanbox::lib {

inline constexpr int kButtonCount = 4;
inline constexpr float kButtonSpacing = 180;
inline constexpr float kButtonScale = 0.85f;
inline constexpr float kLabelSize = 34;

struct ButtonPair {
  pelmora::gui::LabelButtonPtr normal;
  pelmora::gui::LabelButtonPtr highlight;  // hidden unless the guide lights the group
};

class Console {
 public:
  Console(MainObject& main, float x, float y);
  ~Console();

  MainObject& main;
  platform::GroupPtr view;
  int button_count = kButtonCount;
  std::array<ButtonPair, kButtonCount> button_list;  // pair n at n - 1

  void button_default(int n);
  void button_guide(int n);
  void disable();
  void enable();
  void remove();

 private:
  void set_enabled(bool on);
};

}  // namespace app::engine::korvane_vorlanbox::lib
