#pragma once
// The wheel's skin, on a 960 x 640 design. Each asset is a record {path, design x, design y,
// design width, design height, anchor x, anchor y}: a picture is made at its design size with its
// top-left corner at the design point and its turning point anchor x, anchor y design pixels
// from that corner. The background instead fills the visible screen around the content centre.

#include <functional>
#include <memory>
#include <string>

#include "locale/locale.hpp"
#include "platform/display.hpp"
#include "platform/widgets.hpp"

namespace app::engine::nuv_wheel::basicwheel::gui {

struct Asset {
  std::string path;  // empty for a group or a box
  float x = 0, y = 0, width = 0, height = 0;
  float anchor_x = 0, anchor_y = 0;
};

Asset background_asset();
platform::ImagePtr background_image();
Asset wheel_base_asset();
platform::ImagePtr wheel_base_image();
Asset wheel_border_asset();
platform::ImagePtr wheel_border_image();
Asset wheel_ticker_asset();
platform::ImagePtr wheel_ticker_image();
// The group the wheel turns with: its origin is the centre of the wheel base.
Asset wheel_container_asset();
platform::GroupPtr wheel_container_group();
Asset slice_highlight_asset();
platform::ImagePtr slice_highlight_image();
Asset award_coins_asset();
platform::ImagePtr award_coins_image();
Asset spin_button_enabled_asset();
platform::ImagePtr spin_button_enabled_image();
Asset spin_button_disabled_asset();
platform::ImagePtr spin_button_disabled_image();
Asset meter_result_asset();

// The prompt line: a clipping box holding one text, kept centred in the box.
struct MeterResult {
  std::shared_ptr<platform::Container> box;
  platform::TextPtr text;
  // Sets the text, shrunk to the box's width when it is wider, and centres it in the box.
  void show_prompt(const std::string& prompt) const;
  // Empties the text.
  void hide_prompt() const;
};
MeterResult meter_result();

// The SPIN button (id "spin_button"), hidden, calling `on_release` when released on it.
platform::ButtonPtr spin_button(std::function<void(const platform::TouchEvent&)> on_release);

// Slice holder number `index` (from 1) of `count`: a clipping box as wide as a slice and as
// high as the wheel's radius, standing on the wheel's centre and turned to its slice.
std::shared_ptr<platform::Container> slice_container(int index, int count);

// A prepared slice: its holder with the hidden highlight picture.
struct SliceContent {
  std::shared_ptr<platform::Container> holder;
  platform::ImagePtr highlight;
  void show_highlight() const;
  // The holder fully opaque.
  void show_winner() const;
};
// Adds the hidden highlight picture to a holder; while the wheel base's file is missing, also
// the award's figure on the slice (the base's artwork carries the figures).
SliceContent slice_content(std::shared_ptr<platform::Container> holder, double award_value,
                           const std::string& award_type);

// The coins picture for "credits", null for any other award.
platform::ImagePtr award_image(const std::string& award_type);
// A text in the title font at size 36, green, scaled by the entry's factors.
platform::TextPtr general_text(const app::locale::locale_entry& entry, float x, float y,
                               float width, float height, platform::TextAlign align);
float design_to_display_scale_x();
float design_to_display_scale_y();

}  // namespace app::engine::nuv_wheel::basicwheel::gui
