#pragma once
// The skin of the title `jacksorbetter`: one constructor per piece, each building a new display
// object from the title's folder that the caller inserts into its own group. Pieces are centred
// on (x, y); buttons are placed by their top-left corner.

#include <functional>
#include <string>

#include "locale/locale.hpp"
#include "platform/display.hpp"
#include "platform/widgets.hpp"

namespace app::engine::frenn_videopoker::jacksorbetter {

struct Config;

namespace gui {

using Handler = std::function<void(const platform::TouchEvent&)>;

inline constexpr const char* kFont = "systemFontBold";

// An opaque rectangle over the whole screen in the table's blue.
platform::ObjectPtr background(const Config& c);
platform::ImagePtr console_background(const Config& c, float x, float y);
// A two-state button `console/<name>-button-default.png` / `-pressed.png`.
platform::ButtonPtr button(const Config& c, const std::string& name, float left, float top,
                           Handler on_release);
// `console/<name>-button-disabled.png`, 86 x 86 for the bet buttons, else 126 x 86.
platform::ImagePtr button_disabled(const Config& c, const std::string& name, float x, float y);
platform::ImagePtr bet_total_background(float x, float y);
platform::ImagePtr win_background(float x, float y);
// `deck/<suit><rank>.png` at the card size.
platform::ImagePtr card_front_image(const Config& c, float x, float y, char suit, int rank);
platform::ImagePtr card_back_image(const Config& c, float x, float y);
platform::ImagePtr card_shadow_image(const Config& c, float x, float y);
// `awards/award_<name>.png`, 400 x 70.
platform::ImagePtr award_image(const Config& c, float x, float y, const std::string& name);
// The HELD tag: a yellow 77 x 30 box with a black outline and the locale's HELD in black.
platform::GroupPtr held_group(float x, float y);
// The WIN tag: the same in red with the locale's WIN in white.
platform::GroupPtr win_group(float x, float y);
// `paytable/<name>.png` at the pay table's size.
platform::ImagePtr paytable_background_image(const Config& c, float x, float y,
                                             const std::string& name);
// A pay-table win-level line in `parent`.
std::shared_ptr<platform::Line> paytable_line(platform::Group& parent, float x1, float y1, float x2,
                                              float y2);
// A yellow text in a box, inserted into `group` when given.
platform::TextPtr newtext(const std::string& text, float x, float y, float width, float height,
                          const std::string& font, float size, platform::TextAlign align,
                          platform::Group* group = nullptr);
// The same from a locale entry, scaled by its factors.
platform::TextPtr newtextawards(const locale::locale_entry& entry, float x, float y, float width,
                                float height, const std::string& font, float size,
                                platform::TextAlign align, platform::Group* group = nullptr);

}  // namespace gui
}  // namespace app::engine::frenn_videopoker::jacksorbetter
