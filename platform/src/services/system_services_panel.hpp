#pragma once
// The small panels the outside services show on the top layer (purchase confirmation, pop-ups,
// the interstitial placeholder).

#include <functional>
#include <string>
#include <vector>

#include "platform/display.hpp"

namespace platform::service_panel {

struct Button {
  std::string label;
  std::function<void()> on_press;
};

struct PanelLayout {
  std::string name;     // the group's name, so tests and scripts can find it
  std::string message;  // the panel's text
  std::vector<Button> buttons;
  bool full_screen = false;  // an opaque cover of the whole screen instead of a small panel
  // A touch that ends on the panel outside its buttons; touches are swallowed either way.
  std::function<void()> on_touch = nullptr;
};

// Builds the panel on top of the top layer and returns its group; `remove_self` closes it.
GroupPtr show(PanelLayout layout);

// Presses the panel's button with this label (tests, scripts); false when there is none.
bool press(const GroupPtr& panel, const std::string& label);

}  // namespace platform::service_panel
