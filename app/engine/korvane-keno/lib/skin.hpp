#pragma once
// The skin constructors every keno module builds its title pictures with, read from the title's
// skin table. A skin keeps no state: every call builds a new display object. Pictures come from
// the title's folder; a title without a sprite of a kind gets the empty sprite.

#include <functional>
#include <string>

#include "engine/korvane-keno/lib/config.hpp"
#include "platform/display.hpp"
#include "platform/widgets.hpp"

namespace app::engine::korvane_keno::skin {

using Handler = std::function<void(const platform::TouchEvent&)>;

// A picture of the title's folder centred at (x, y).
platform::ImagePtr picture(const Config& c, const Picture& p, float x, float y);
// A sprite of a sheet row at (x, y) with its scale and shift, not playing; `special` numbers a
// "%d" in the file.
platform::SpritePtr sprite(const Config& c, const SheetRow& row, float x, float y, int special = 1);
// The sprite of a row when the title has one, else the empty sprite.
platform::SpritePtr sprite_or_empty(const Config& c, const std::optional<SheetRow>& row, float x,
                                    float y);

// [SECTION] console
platform::ObjectPtr bet_total_background(float x, float y);
platform::ObjectPtr win_background(float x, float y);
// One of the console's buttons ("play", "auto", "bet_max", ...) by its top-left corner.
platform::ButtonPtr console_button(const Config& c, const std::string& name, float left, float top,
                                   Handler on_release, Handler on_press = {});
// The disabled look laid over a button, centred at (x, y).
platform::ImagePtr console_button_disabled(const Config& c, const std::string& name, float x,
                                           float y);

// [SECTION] scene
platform::ImagePtr keno_background_image(const Config& c, float x, float y);
platform::ImagePtr keno_logo_image(const Config& c, float x, float y);
platform::SpritePtr keno_special_sprite(const Config& c, float x, float y);
platform::SpritePtr keno_win_alert_sprite(const Config& c, float x, float y);
platform::ImagePtr pan_top(const Config& c, float x, float y);
platform::ImagePtr pan_bottom(const Config& c, float x, float y);

// [SECTION] card and spots
struct MessageWidget {
  platform::GroupPtr view;
  platform::ImagePtr image;
};
MessageWidget card_message_widget(const Config& c, float x, float y);
platform::GroupPtr card_split_indicator_widget(const Config& c, const std::string& text_id, float x,
                                               float y);
platform::ButtonPtr spot_default_button(const Config& c, Handler on_release);
platform::ButtonPtr spot_selected_button(const Config& c, Handler on_release);
platform::ImagePtr spot_miss_image(const Config& c, float x, float y);

// [SECTION] ticket
platform::ImagePtr ticket_image(const Config& c, float x, float y);
platform::ImagePtr pick_int_image(const Config& c, int count, float x, float y);
platform::ImagePtr pick_text_image(const Config& c, float x, float y);
platform::SpritePtr pick_marker_sprite(const Config& c, float x, float y);
struct SplitPanel {
  platform::GroupPtr view;
  // The value texts of 18, 19 and 20 balls, each its shadow and its face.
  std::array<assets::gui::ShadowTextPtr, 3> values;  // [0] 18, [1] 19, [2] 20
};
SplitPanel ticket_card_split(const Config& c, float x, float y);

// [SECTION] launcher and balls
struct Device {
  platform::SpritePtr default_, special;
};
Device launcher_device(const Config& c, float x, float y);
platform::ImagePtr ball_default_image(const Config& c, float x, float y);
platform::ImagePtr ball_match_image(const Config& c, float x, float y);
platform::SpritePtr ball_match_decoration_sprite(const Config& c, float x, float y);
platform::ImagePtr ball_special_image(const Config& c, int index, float x, float y);
platform::SpritePtr ball_special_match_decoration_sprite(const Config& c, int index, float x,
                                                         float y);
platform::SpritePtr ball_fire_sprite(const Config& c, float x, float y);
platform::SpritePtr ball_explode_sprite(const Config& c, float x, float y);

// Narrows an object drawn wider than `width` so that it fits (a long text in a fixed box).
void fit_width(platform::DisplayObject& object, float width);

// The number of the special-ball pictures for a draw position: 2 for the 20th, else 1.
int special_number(int index);

}  // namespace app::engine::korvane_keno::skin
