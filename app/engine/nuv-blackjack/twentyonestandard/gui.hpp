#pragma once
// The blackjack table's skin: one constructor per piece, each building a new display object
// that the caller inserts. Pictures come from the title's folder (the two display backgrounds
// from the shared resources). Images are centred on (x, y); buttons are placed by their
// top-left corner.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/game_core/card_face.hpp"
#include "locale/locale.hpp"
#include "platform/display.hpp"
#include "platform/widgets.hpp"

namespace app::engine::nuv_blackjack::twentyonestandard {

struct Config;

namespace gui {

using Handler = std::function<void(const platform::TouchEvent&)>;

// The console's buttons, in the order the console builds them.
enum class ButtonName { deal, hit, stand, double_, split, insurance, bet_increase, bet_decrease };
inline constexpr ButtonName kButtons[] = {
    ButtonName::deal,  ButtonName::hit,       ButtonName::stand,        ButtonName::double_,
    ButtonName::split, ButtonName::insurance, ButtonName::bet_increase, ButtonName::bet_decrease};
// "deal", "double", ... as the pictures name them.
std::string button_file_name(ButtonName name);
// The button's size (its disabled picture's): 126 x 86 for Deal and Insurance, else 86 x 86.
platform::Point button_size(ButtonName name);

// A white text of the entry in the table's font, in a box (0: fit), scaled by the entry.
platform::TextPtr general_text(const Config& c, const locale::locale_entry& entry, float x, float y,
                               float width, float height, platform::TextAlign align, float size);
platform::ImagePtr blackjack_background_image(const Config& c, float x, float y);
platform::ImagePtr hud_background(const Config& c, float x, float y);
platform::ImagePtr bet_total_background(float x, float y);
platform::ImagePtr win_background(float x, float y);
platform::ButtonPtr button(const Config& c, ButtonName name, float left, float top,
                           Handler on_release);
platform::ImagePtr button_disabled(const Config& c, ButtonName name, float x, float y);
// A card's face, 70 x 110; no face gives the card's back.
platform::ImagePtr deck(const Config& c, const std::optional<game_core::CardFace>& face, float x,
                        float y);
// The large count holder `number` (1 black, 2 green, 3 red, 4 blue), 70 x 70.
platform::ImagePtr count_holder_large(const Config& c, int number, float x, float y);
// The badge label of a colour ("green", "red", "blue", "black"), 135 x 40.
platform::ImagePtr textbox(const Config& c, const std::string& colour, float x, float y);
platform::ImagePtr chip(const Config& c, int denomination, float x, float y);
// A stack of chips for `value` whole credits at (x, y), largest chips at the bottom.
platform::GroupPtr chip_view(const Config& c, std::int64_t value, float x, float y);

// The chip denominations, largest first.
inline constexpr int kChipDenominations[] = {500, 100, 25, 5, 1};

}  // namespace gui
}  // namespace app::engine::nuv_blackjack::twentyonestandard
