#pragma once
// The skin of grimparty's intro: its background, CONTINUE, the "don't show" checkbox and texts
// with drop-shadow copies, read from the title's intro folder.

#include <functional>
#include <string>

#include "engine/wistrel-slot/grimparty/lib/button.hpp"
#include "engine/wistrel-slot/lib/pack.hpp"

namespace app::engine::wistrel_slot::grimparty::intro::gui {

namespace wl = wistrel_slot::lib;

// A checkbox drawn from a two-frame sheet (unticked, ticked); each press flips it and then
// calls `on_press` with the new state.
struct Checkbox {
  platform::GroupPtr view;
  platform::ImagePtr unticked, ticked;
  bool on = false;
  std::function<void(bool ticked)> on_press;
};
using CheckboxPtr = std::shared_ptr<Checkbox>;

platform::ImagePtr background_image(const wl::Config& c, float x, float y);
// CONTINUE at (x, y), enabled; no disabled look.
lib::button::ButtonPtr continue_button(const wl::Config& c, float x, float y,
                                       lib::button::Handler release);
// The checkbox with its top-left corner at (x, y), unticked.
CheckboxPtr checkbox(const wl::Config& c, float x, float y, std::function<void(bool)> on_press);
// A text in `color` at (x, y) over two black copies `offset` up-left and down-right (none at 0).
platform::GroupPtr create_text(const std::string& text, float x, float y, const std::string& font,
                               float size, platform::Color color, float offset);

}  // namespace app::engine::wistrel_slot::grimparty::intro::gui
