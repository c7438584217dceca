#pragma once
// The skin of grimparty's red-or-black gamble: its background, its sheets' sprites (the logo,
// the card faces and backs), BACK, the two choice buttons and its embossed texts, read from the
// title's `gamble/image/`.

#include <functional>
#include <optional>
#include <string>

#include "engine/wistrel-slot/grimparty/gamble/config.hpp"
#include "engine/wistrel-slot/grimparty/gamble/lib/button.hpp"
#include "engine/wistrel-slot/grimparty/lib/button.hpp"
#include "engine/wistrel-slot/lib/text.hpp"
#include "platform/display.hpp"

namespace app::engine::wistrel_slot::grimparty::gamble::gui {

using ChoiceRelease = std::function<void(const std::string& key)>;

// The face frame of a suit letter: "c" 1, "d" 2, "h" 3, any other 4 (spades).
int suit_frame(const std::string& suite);

class Gui {
 public:
  explicit Gui(const config::Config& config) : config_(config) {}

  // "background.png" at the screen's size.
  platform::ImagePtr background_image(float x, float y) const;
  // A sprite of `sheet` with one sequence over all its frames, 60 ms a frame (60 - speed with
  // a speed), played `loop_count` times (0: for ever); null for a sheet the table lacks.
  platform::SpritePtr get_sprite(const std::string& sheet, float x, float y, int loop_count,
                                 platform::SpriteDirection direction,
                                 std::optional<double> speed = std::nullopt) const;
  // A card sheet's sprite, paused on frame 1.
  platform::SpritePtr cards_sprite(float x, float y, const std::string& sheet) const;
  // Shows the face of `suite` on a face sprite.
  static void set_card(platform::Sprite& sprite, const std::string& suite);
  // The text button BACK at (x, y), not yet enabled.
  grimparty::lib::button::ButtonPtr back_button(float x, float y,
                                                grimparty::lib::button::Handler release) const;
  // The choice button of `key` ("red" or "black") at (x, y) with `label`; its release hands
  // the key over. Not yet enabled.
  lib::button::ChoiceButtonPtr play_button(float x, float y, const std::string& key,
                                           ChoiceRelease release, const std::string& label) const;
  // One embossed text centred at (x, y).
  static std::shared_ptr<platform::EmbossedText> create_text(
      const std::string& text, float x, float y, const std::string& font, float size,
      platform::Color color, const wistrel_slot::lib::text::ColorEffects& effects);

 private:
  const config::Config& config_;
};

}  // namespace app::engine::wistrel_slot::grimparty::gamble::gui
