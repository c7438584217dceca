#pragma once
// The title's three-state image button: an idle, a pressed and a disabled layer, each an
// optional background image and an optional embossed label. It presses where a touch begins on
// it, keeps the rest of that touch, and releases only inside its hit ellipse (102 by 85 local
// points around its origin), whatever its images' size.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/wistrel-slot/lib/text.hpp"
#include "platform/display.hpp"

namespace app::engine::wistrel_slot::meadowslots::lib::button {

// An image of the title's bundle: `filename` (from "/") of the bundle folder at (x, y).
struct Background {
  std::string filename;
  float width = 0, height = 0;
  float x = 0, y = 0;
};

enum Layer { kDefault = 0, kOver = 1, kDisable = 2 };

using Handler = std::function<void(const platform::TouchEvent&)>;

struct Button {
  platform::GroupPtr view;
  platform::GroupPtr default_view, over_view, disable_view;
  Handler release_function;
  Handler press_function;
  bool enabled = false;
  bool held = false;  // holds the touch focus of a touch that began on it
  platform::ListenerId touch_listener = 0;
  std::weak_ptr<Button> self;  // what the touch listener reaches the button by
};
using ButtonPtr = std::shared_ptr<Button>;

// A button of the title folder `game_path` with every layer showing and no touch handling
// until `enable`.
ButtonPtr new_(const std::string& game_path,
               const std::array<std::optional<Background>, 3>& backgrounds,
               const std::array<std::optional<wistrel_slot::lib::text::Spec>, 3>& labels,
               Handler release_function, Handler press_function = {});

// Shows or hides the whole button; a hidden one receives no touches.
void visible(Button& b, bool flag);
// Enabled: the idle layer, touches handled. Disabled: the disabled layer, touches ignored.
void enable(Button& b, bool flag);
// The touch handling; consumes every touch it gets while enabled.
bool touch(Button& b, const platform::TouchEvent& ev);
// Whether the touch point lies in the hit ellipse.
bool hasCollided(const Button& b, const platform::TouchEvent& ev);

platform::ImagePtr create_background(const std::string& game_path, const Background& spec);

}  // namespace app::engine::wistrel_slot::meadowslots::lib::button
