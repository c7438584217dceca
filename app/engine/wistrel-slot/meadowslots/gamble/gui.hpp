#pragma once
// The card gamble's skin: the constructors of the overlay's images, sprites, texts and buttons,
// every file read from the title's bundle folder. Nothing it builds is inserted anywhere.

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/wistrel-slot/lib/text.hpp"
#include "engine/wistrel-slot/meadowslots/gamble/config.hpp"
#include "engine/wistrel-slot/meadowslots/lib/button.hpp"
#include "platform/display.hpp"
#include "platform/widgets.hpp"

namespace app::engine::wistrel_slot::lib {
struct Config;
}

namespace app::engine::wistrel_slot::meadowslots::gamble::gui {

inline constexpr const char* kFont = "CharlemagneStd-Bold";

// The frame of the 52-frame card sheet that shows `card_face` ({suite, index}): diamonds 1 to
// 13, hearts 14 to 26, clubs 27 to 39, spades 40 to 52, each from the two to the ace. A suit
// other than "s", "c" or "h" is diamonds; a card without a suit or without an index from 1 to
// 13 shows frame 1.
int card_frame(const nlohmann::json& card_face);

// Which way a sprite's one sequence runs.
enum class Direction { Forward, Bounce };

class Gui {
 public:
  Gui(const config::Config& gamble, const wistrel_slot::lib::Config& running);

  // "gamble/image/background.jpg" stretched over the screen, at (x, y).
  platform::ImagePtr background_image(float x, float y) const;
  // The path of the cards' mask image.
  std::string cards_mask() const;
  // A card face standing on its frame, never played.
  platform::SpritePtr cards_sprite(float x, float y, const nlohmann::json& card_face) const;
  // BACK: the title's three-state button, 198 x 77, "BACK" 3 below its origin.
  lib::button::ButtonPtr back_button(float x, float y, lib::button::Handler release) const;
  // GAMBLE: the console's GAMBLE art and labels, with no disabled state.
  lib::button::ButtonPtr gamble_button(float x, float y, lib::button::Handler release) const;
  // A card's push button, its top-left corner at (left, top).
  platform::ButtonPtr card_button(float left, float top, std::function<void()> release) const;
  // An embossed text centred at (x, y), turned by `rotation`.
  std::shared_ptr<platform::EmbossedText> create_text(const std::string& text, float x, float y,
                                                      float size, platform::Color fill,
                                                      float rotation = 0) const;
  // A sprite of the gamble entry `name` at (x, y), not started: one sequence over its frames,
  // `loops` passes (0: endless), (60 - speed_up) ms a frame.
  platform::SpritePtr get_sprite(std::string_view name, float x, float y, int loops,
                                 Direction direction = Direction::Forward, int speed_up = 0) const;
  // The sequence `get_sprite` gives an entry.
  static platform::SpriteSequence sequence(const config::Entry& entry, int loops,
                                           Direction direction, int speed_up);

 private:
  const config::Config& gamble_;
  const wistrel_slot::lib::Config& running_;
};

}  // namespace app::engine::wistrel_slot::meadowslots::gamble::gui
