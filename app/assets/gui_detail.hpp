#pragma once
// Shared pieces of the factory's implementation files.

#include <string>
#include <string_view>

#include "assets/gui.hpp"

namespace app::assets::gui::detail {

// The row of a named image or sprite constructor (they are all in the tables).
const ImageRow& image_row(std::string_view sub_table, std::string_view name);
const SpriteRow& sprite_row(std::string_view sub_table, std::string_view name);

// The piece of a row, centred at (x, y).
ImagePtr image(std::string_view sub_table, std::string_view name, float x, float y,
               std::string_view key = {});
SpritePtr sprite(std::string_view sub_table, std::string_view name, float x, float y,
                 int loops = 0);

// A two-state button of two image files with its top-left corner at (left, top); a size of 0
// keeps the images' natural size.
ButtonPtr image_button(std::string default_path, std::string pressed_path, float left, float top,
                       float width, float height);
// A two-state button of a face: "assets/general/<face>-button-default.png" / "-pressed.png".
ButtonPtr face_button(const std::string& face, float left, float top, float width, float height);
// The centre of a button in its parent's coordinates.
platform::Point centre_of(const Button& b);

// A frame image of a size with its close button's top-left corner at the given offset from
// the frame's top-right corner (minus) and top edge (plus).
FramePtr frame(const std::string& path, float x, float y, float width, float height,
               const std::string& close_face, float close_from_right, float close_from_top,
               Handler close);

// The current language's name.
const std::string& language();

platform::Color color(Rgb c, float alpha = 1);

}  // namespace app::assets::gui::detail
